// The server of ./run --web: brotli or gzip as the browser asks, the site's
// precompressed copies while they are newer than their files, the file as it
// is otherwise.
'use strict';
const assert = require('node:assert/strict');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { describe, it, before, after } = require('node:test');
const { serve, precompress } = require('../../scripts/serve-web.js');

function get(port, name, acceptEncoding) {
  return new Promise((resolve, reject) => {
    const headers = acceptEncoding === undefined ? {} : { 'Accept-Encoding': acceptEncoding };
    http.get({ port, host: '127.0.0.1', path: `/${name}`, headers }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ status: response.statusCode, encoding: response.headers['content-encoding'],
        type: response.headers['content-type'], body: Buffer.concat(chunks) }));
    }).on('error', reject);
  });
}
const decoded = (response) => (response.encoding === 'br' ? zlib.brotliDecompressSync(response.body)
  : response.encoding === 'gzip' ? zlib.gunzipSync(response.body) : response.body);

describe('serving', () => {
  let folder;
  let server;
  const text = Buffer.from('the intro '.repeat(500));
  before(async () => {
    folder = fs.mkdtempSync(path.join(os.tmpdir(), 'intro-serve-'));
    fs.writeFileSync(path.join(folder, 'intro.js'), text);
    fs.writeFileSync(path.join(folder, 'tiny.wasm'), 'ab');
    server = await serve(folder, 0);
  });
  after(() => {
    server.close();
    fs.rmSync(folder, { recursive: true, force: true });
  });

  it('compresses with what the browser accepts, brotli first, and never makes a file larger', async () => {
    const port = server.address().port;
    const cases = [
      { accept: 'gzip, deflate, br', encoding: 'br' },
      { accept: 'gzip', encoding: 'gzip' },
      { accept: 'br;q=0, gzip;q=0.5', encoding: 'gzip' },
      { accept: 'identity', encoding: undefined },
      { accept: undefined, encoding: undefined },
    ];
    for (const test of cases) {
      const response = await get(port, 'intro.js', test.accept);
      assert.equal(response.encoding, test.encoding, `Accept-Encoding: ${test.accept}`);
      assert.ok(decoded(response).equals(text));
      if (test.encoding) assert.ok(response.body.length < text.length / 10);
    }
    const tiny = await get(port, 'tiny.wasm', 'br, gzip');
    assert.deepEqual({ encoding: tiny.encoding, type: tiny.type, body: tiny.body.toString() },
      { encoding: undefined, type: 'application/wasm', body: 'ab' });
  });

  it('serves the precompressed copies while they are newer than their file', async () => {
    const port = server.address().port;
    precompress(folder);
    assert.deepEqual(fs.readdirSync(folder).sort(), ['intro.js', 'intro.js.br', 'intro.js.gz', 'tiny.wasm']);
    // A copy marked as it would be on a host, distinguishable from what the server would make.
    const marked = zlib.gzipSync(Buffer.from('from the copy'));
    fs.writeFileSync(path.join(folder, 'intro.js.gz'), marked);
    const later = new Date(Date.now() + 5000);
    fs.utimesSync(path.join(folder, 'intro.js.gz'), later, later);
    assert.equal(decoded(await get(port, 'intro.js', 'gzip')).toString(), 'from the copy');
    // The file changed after its copy was made: the copy is stale.
    const changed = Buffer.from('a new intro '.repeat(400));
    fs.writeFileSync(path.join(folder, 'intro.js'), changed);
    const evenLater = new Date(Date.now() + 10000);
    fs.utimesSync(path.join(folder, 'intro.js'), evenLater, evenLater);
    assert.ok(decoded(await get(port, 'intro.js', 'gzip')).equals(changed));
  });
});
