// Makes the site's two always-loaded scripts small, once the program is
// linked: plomf.js minified in place (the module's glue and the page's
// player, names shortened throughout: `Module`, which the loader and the
// worker hand in, keeps its name), then index.html written from the page's
// with the sizes of the files a visit downloads, as the browser has them
// decompressed, for the loading progress (a compressed response tells only
// its compressed length), its loader script minified, and without what a
// browser does not read (comments, indentation, the style sheet's spaces).
//   node SitePage.js PAGE SITE
// PAGE is the page's index.html, SITE the folder with the linked program.
// Uses Debian's terser (scripts/install-packages).
'use strict';
const fs = require('fs');
const path = require('path');

const terser = require(require.resolve('terser', { paths: [...module.paths, '/usr/share/nodejs'] }));
const kDownloads = ['plomf.js', 'plomf.wasm', 'EGAVGA.BGI', 'Lame.Snd'];

// The style sheet without comments, and no space after a colon, comma or
// semicolon, nor around braces.
function smallStyle(style) {
  return style
    .replace(/\/\*[\s\S]*?\*\//g, '')
    .replace(/([:,;{}])\s+/g, '$1')
    .replace(/\s+([{}])/g, '$1')
    .trim();
}

async function main() {
  const [pageFile, site] = process.argv.slice(2);
  const programFile = path.join(site, 'plomf.js');
  const program = await terser.minify(fs.readFileSync(programFile, 'utf8'), {
    compress: { passes: 2, toplevel: true },
    mangle: { toplevel: true, reserved: ['Module'] },
  });
  fs.writeFileSync(programFile, program.code);

  const sizes = kDownloads.map((name) => `'${name}': ${fs.statSync(path.join(site, name)).size}`).join(', ');
  let page = fs.readFileSync(pageFile, 'utf8');
  const placeholder = "{ /* the files' sizes, written by the build */ }";
  if (!page.includes(placeholder)) throw new Error(`${pageFile} has no place for the files' sizes`);
  page = page.replace(placeholder, `{ ${sizes} }`);
  const scripts = [];
  for (const [whole, body] of page.matchAll(/<script>([\s\S]*?)<\/script>/g)) {
    scripts.push([
      whole,
      `<script>${(await terser.minify(body, { compress: { passes: 2 }, mangle: true })).code}</script>`,
    ]);
  }
  for (const [whole, small] of scripts) page = page.replace(whole, () => small);
  page = page.replace(/<style>([\s\S]*?)<\/style>/, (_, style) => `<style>${smallStyle(style)}</style>`);
  // Indentation and empty lines, outside the scripts (already on one line).
  page = page.replace(/[ \t]*\n[ \t]*/g, '\n').replace(/\n\n+/g, '\n');
  fs.writeFileSync(path.join(site, 'index.html'), page);
}

main().catch((error) => {
  console.error(`SitePage.js: ${error.message}`);
  process.exit(1);
});
