// The page's weight: the bytes of its files as the server sends them
// (scripts/serve-web.js: the site's compressed copies while they are fresh,
// else compressed as asked), and what the files every visit loads must stay
// within.
'use strict';
const http = require('http');

const kVisitFiles = ['index.html', 'plomf.js', 'plomf.wasm', 'EGAVGA.BGI', 'Lame.Snd'];
const kMostGzipped = 113800;
const kMostBrotli = 95900;

function sentBytes(siteUrl, name, encoding) {
  return new Promise((resolve, reject) => {
    http
      .get(`${siteUrl}${name}`, { headers: { 'Accept-Encoding': encoding } }, (response) => {
        let length = 0;
        response.on('data', (chunk) => {
          length += chunk.length;
        });
        response.on('end', () => resolve(length));
      })
      .on('error', reject);
  });
}

// Each file's bytes as they are, gzipped and with brotli, and the sums.
async function weigh(siteUrl, names) {
  const files = [];
  for (const name of names) {
    const [plain, gzipped, brotli] = await Promise.all(
      ['identity', 'gzip', 'br'].map((encoding) => sentBytes(siteUrl, name, encoding)),
    );
    files.push({ name, plain, gzipped, brotli });
  }
  const gzipped = files.reduce((sum, file) => sum + file.gzipped, 0);
  const brotli = files.reduce((sum, file) => sum + file.brotli, 0);
  return {
    files,
    gzipped,
    brotli,
    text: `${gzipped} bytes gzipped (${(gzipped / 1000).toFixed(1)} kB), ${brotli} with brotli`,
  };
}

module.exports = { kVisitFiles, kMostGzipped, kMostBrotli, weigh };
