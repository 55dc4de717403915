#!/usr/bin/env node
// Serves a folder as a plain static site on the loopback, compressed with
// brotli or gzip when the browser asks for it:
//   node scripts/serve-web.js FOLDER [PORT]
// prints the address and serves until stopped. The web tests start it
// themselves with port 0 (any free port).
//   node scripts/serve-web.js --precompress FOLDER
// writes FILE.br and FILE.gz (by zopfli) beside each file they make smaller,
// for static hosts that serve such copies; this server uses them too while
// they are newer than their file.
// Every response carries a validator (ETag) and asks the browser to check
// it before using its copy (no-cache): a page opened again is answered
// "304 Not Modified", and a rebuilt site is never served stale.
'use strict';
const { execFileSync } = require('child_process');
const crypto = require('crypto');
const http = require('http');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
};
// Best first.
const kEncodings = [
  {
    name: 'br',
    suffix: '.br',
    compress: (bytes) =>
      zlib.brotliCompressSync(bytes, {
        params: {
          [zlib.constants.BROTLI_PARAM_QUALITY]: zlib.constants.BROTLI_MAX_QUALITY,
          [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
        },
      }),
  },
  {
    name: 'gzip',
    suffix: '.gz',
    compress: (bytes) => zlib.gzipSync(bytes, { level: 9 }),
    // The site's copies by zopfli: the same format, some 5% smaller, too
    // slow to make while a browser waits (Debian's zopfli,
    // scripts/install-packages).
    precompress: (file) => execFileSync('zopfli', ['--gzip', '-c', file], { maxBuffer: 1 << 30 }),
  },
];
const isCopy = (name) => kEncodings.some((encoding) => name.endsWith(encoding.suffix));

// The encodings an Accept-Encoding header allows (a q of 0 refuses one).
function accepted(header) {
  const names = new Set();
  for (const part of (header || '').split(',')) {
    const [name, ...options] = part
      .trim()
      .split(';')
      .map((s) => s.trim());
    const q = options.find((option) => option.startsWith('q='));
    if (!q || Number(q.slice(2)) > 0) names.add(name.toLowerCase());
  }
  return kEncodings.filter((encoding) => names.has(encoding.name) || names.has('*'));
}

// The file's bytes in `encoding`: its precompressed copy while that is newer
// than the file (a copy from the same instant may be older: file times are
// coarse), else compressed here (kept while the file is unchanged);
// null when compressing does not make it smaller.
const compressed = new Map();
function encodedBytes(file, stat, bytes, encoding) {
  try {
    const copy = fs.statSync(file + encoding.suffix);
    if (copy.mtimeMs > stat.mtimeMs) return fs.readFileSync(file + encoding.suffix);
  } catch {
    /* no copy */
  }
  const key = `${file} ${encoding.name} ${stat.mtimeMs} ${stat.size}`;
  if (!compressed.has(key)) {
    const smaller = encoding.compress(bytes);
    compressed.set(key, smaller.length < bytes.length ? smaller : null);
  }
  return compressed.get(key);
}

// Starts serving `folder`; resolves to the server once it listens.
function serve(folder, port) {
  const root = path.resolve(folder);
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const file = path.join(root, name.endsWith('/') ? name + 'index.html' : name);
    if (!file.startsWith(root + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    fs.readFile(file, (error, contents) => {
      if (error) {
        response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
        return;
      }
      const headers = {
        'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
        Vary: 'Accept-Encoding',
      };
      let body = contents;
      if (!isCopy(file)) {
        const stat = fs.statSync(file);
        for (const encoding of accepted(request.headers['accept-encoding'])) {
          const bytes = encodedBytes(file, stat, contents, encoding);
          if (!bytes) continue;
          body = bytes;
          headers['Content-Encoding'] = encoding.name;
          break;
        }
      }
      // The bytes sent, as they are sent: each encoding has its own tag.
      headers.ETag = `"${crypto.createHash('sha256').update(body).digest('base64url').slice(0, 16)}"`;
      const tags = (request.headers['if-none-match'] || '').split(',').map((tag) => tag.trim().replace(/^W\//, ''));
      if (tags.includes(headers.ETag) || tags.includes('*')) {
        delete headers['Content-Type'];
        response.writeHead(304, headers).end();
        return;
      }
      headers['Content-Length'] = body.length;
      response.writeHead(200, headers);
      response.end(request.method === 'HEAD' ? undefined : body);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

// Writes the compressed copies of every file in `folder` that they make smaller.
function precompress(folder) {
  for (const name of fs.readdirSync(folder)) {
    const file = path.join(folder, name);
    if (isCopy(name) || !fs.statSync(file).isFile()) continue;
    const bytes = fs.readFileSync(file);
    for (const encoding of kEncodings) {
      const smaller = encoding.precompress ? encoding.precompress(file) : encoding.compress(bytes);
      if (smaller.length < bytes.length) fs.writeFileSync(file + encoding.suffix, smaller);
      else fs.rmSync(file + encoding.suffix, { force: true });
    }
  }
}

module.exports = { serve, precompress };

if (require.main === module) {
  if (process.argv[2] === '--precompress' && process.argv[3]) {
    precompress(process.argv[3]);
    process.exit(0);
  }
  const folder = process.argv[2];
  const port = Number(process.argv[3] || 8000);
  if (!folder) {
    console.error('usage: serve-web.js FOLDER [PORT] | serve-web.js --precompress FOLDER');
    process.exit(64);
  }
  serve(folder, port).then(
    (server) => {
      console.log(
        `Serving the intro on http://127.0.0.1:${server.address().port}/, compressed with brotli or gzip ` +
          'when the browser asks (Ctrl+C stops)',
      );
    },
    (error) => {
      console.error(`serve-web: ${error.message}`);
      process.exit(1);
    },
  );
}
