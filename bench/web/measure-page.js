#!/usr/bin/env node
// Measures the web page in Debian's headless Chromium (not a test: nothing
// here passes or fails). Build and install first with scripts/test-web, then:
//   node bench/web/measure-page.js
// Prints the unpaced speed of the whole intro, the time from navigation to
// the first frame, the main thread's busy fraction while paced, and the
// gzipped sizes of the .wasm and .js.
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { kSite, launchBrowser, serveSite, withPage, waitForState } = require('../../tests/web/browser.js');

const kRuns = 5;
const kPacedSeconds = 10;
// Captions (mostly still frames), then a spoke chase (a new picture every frame).
const kPacedStretches = [1, 20];

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

const mark = (page, name) => page.evaluate((n) => performance.getEntriesByName(n)[0].startTime / 1000, name);

async function main() {
  const [browser, site] = await Promise.all([launchBrowser(), serveSite()]);
  try {
    const speeds = [];
    for (let run = 0; run < kRuns; ++run) {
      speeds.push(await withPage(browser, `${site.url}?autostart&run-to=60&time-of-day=12:00:00.00`, async (page) => {
        await waitForState(page, ['ended'], 60000);
        const machine = await page.evaluate(() => intro.machineTime);
        return machine / ((await mark(page, 'intro-ended')) - (await mark(page, 'intro-running')));
      }));
    }
    console.log(`unpaced whole intro (run-to=60, unseen up to its last frames): ${median(speeds).toFixed(0)}x real time (median of ${kRuns}: ${speeds.map((s) => s.toFixed(0)).join(' ')})`);

    const firstFrames = [];
    for (let run = 0; run < kRuns; ++run) {
      firstFrames.push(await withPage(browser, `${site.url}?autostart`, async (page) => {
        await page.waitForFunction(() => performance.getEntriesByName('intro-first-frame').length > 0, { polling: 5 });
        return mark(page, 'intro-first-frame');
      }));
    }
    console.log(`navigation to first frame: ${(1000 * median(firstFrames)).toFixed(0)} ms (median of ${kRuns}: ${firstFrames.map((s) => (1000 * s).toFixed(0)).join(' ')})`);

    await withPage(browser, `${site.url}?autostart`, async (page) => {
      const cdp = await page.createCDPSession();
      await cdp.send('Performance.enable');
      const metrics = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
      for (const from of kPacedStretches) {
        await page.waitForFunction((s) => intro.machineTime >= s, { polling: 50, timeout: 60000 }, from);
        const before = await metrics();
        await new Promise((resolve) => setTimeout(resolve, kPacedSeconds * 1000));
        const after = await metrics();
        const busy = (after.TaskDuration - before.TaskDuration) / (after.Timestamp - before.Timestamp);
        console.log(`paced main thread busy from ${from} s: ${(100 * busy).toFixed(1)}% (TaskDuration over ${kPacedSeconds} s)`);
      }
    });

    for (const name of ['intro.wasm', 'intro.js']) {
      const bytes = fs.readFileSync(path.join(kSite, name));
      console.log(`${name}: ${bytes.length} bytes, ${zlib.gzipSync(bytes, { level: 9 }).length} gzipped`);
    }
  } finally {
    await browser.close();
    site.server.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
