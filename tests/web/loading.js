// Loading: each of the program's files is transferred once a visit, as the
// server counts them (the worker that learns the run, whose requests the
// page's own network events do not show, gets the script and module from
// the page), the
// cover's progress counts decompressed bytes against the build's sizes and
// reaches 100% under brotli, nothing on the page moves while it loads, and
// the files every visit loads stay within the page's weight.
'use strict';
const assert = require('node:assert/strict');
const { describe, it } = require('node:test');
const { browserAndSite } = require('./browser.js');
const { kTimeOfDay } = require('./native.js');
const { kVisitFiles, kMostGzipped, kMostBrotli, weigh } = require('./weight.js');

describe('loading', () => {
  const context = browserAndSite();

  it(`the files every visit loads weigh at most ${kMostBrotli} bytes with brotli and ${kMostGzipped} gzipped, as sent`, async () => {
    const visit = await weigh(context.site.url, kVisitFiles);
    assert.ok(visit.brotli <= kMostBrotli && visit.gzipped <= kMostGzipped, visit.text);
  });

  const views = [
    { what: 'a desktop', viewport: { width: 1366, height: 768 } },
    {
      what: 'a phone, the bar below the picture',
      viewport: { width: 360, height: 780, deviceScaleFactor: 3, hasTouch: true, isMobile: true },
    },
  ];
  for (const view of views) {
    it(`on ${view.what}: the script and the module once each, the progress to 100% under brotli, no layout shift`, async () => {
      const page = await context.browser.newPage();
      const asked = [];
      const count = (request) => asked.push(new URL(request.url, 'http://x').pathname.slice(1));
      context.site.server.on('request', count);
      try {
        await page.setViewport(view.viewport);
        const cdp = await page.createCDPSession();
        await cdp.send('Network.enable');
        // Slow enough for the progress to be seen on its way.
        await cdp.send('Network.emulateNetworkConditions', {
          offline: false,
          latency: 20,
          downloadThroughput: 400 * 1024,
          uploadThroughput: 400 * 1024,
        });
        const responses = [];
        cdp.on('Network.responseReceived', (event) => {
          const name = new URL(event.response.url).pathname.slice(1);
          const headers = Object.fromEntries(
            Object.entries(event.response.headers).map(([k, v]) => [k.toLowerCase(), v]),
          );
          responses.push({ name, encoding: headers['content-encoding'] });
        });
        // Every shift from the first paint on (with what moved), the progress bar's widths as they change.
        await page.evaluateOnNewDocument(() => {
          window.shifts = [];
          new PerformanceObserver((list) => {
            for (const entry of list.getEntries()) {
              window.shifts.push({
                value: entry.value,
                moved: entry.sources.map((s) => s.node && (s.node.id || s.node.nodeName)),
              });
            }
          }).observe({ type: 'layout-shift', buffered: true });
          window.widths = [];
          addEventListener('DOMContentLoaded', () => {
            const bar = document.querySelector('#progress > div');
            new MutationObserver(() => window.widths.push(bar.style.width)).observe(bar, { attributes: true });
          });
        });
        await page.goto(`${context.site.url}?time-of-day=${kTimeOfDay}`);
        // Under the cover, the worker done: every file a visit fetches has been fetched.
        // (Polled from here: a throttled page's own polling stalls.)
        const loaded = () =>
          page.evaluate(() => !!window.intro && intro.state === 'ready' && intro.timeline.end > 0 && intro.frame >= 0);
        for (const asked = Date.now(); !(await loaded()); ) {
          assert.ok(Date.now() - asked < 20000, 'loaded within 20 s');
          await new Promise((resolve) => setTimeout(resolve, 20));
        }
        await new Promise((resolve) => setTimeout(resolve, 200));
        const times = (name) => asked.filter((n) => n === name).length;
        assert.deepEqual({ script: times('plomf.js'), module: times('plomf.wasm') }, { script: 1, module: 1 });
        assert.equal(responses.find((r) => r.name === 'plomf.wasm').encoding, 'br', 'served with brotli');
        const seen = await page.evaluate(() => ({ widths: window.widths, shifts: window.shifts }));
        assert.equal(seen.widths.at(-1), '100%', `the progress went ${seen.widths.join(' ')}`);
        assert.ok(seen.widths.length >= 3, `the progress moved on the way: ${seen.widths.join(' ')}`);
        assert.deepEqual(seen.shifts, [], 'no layout shift');
      } finally {
        context.site.server.off('request', count);
        await page.close();
      }
    });
  }
});
