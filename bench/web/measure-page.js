#!/usr/bin/env node
// Measures the web page in Debian's headless Chromium (not a test: nothing
// here passes or fails). Build and install first with scripts/test-web, then:
//   node bench/web/measure-page.js
// Prints medians: the unpaced speed of the whole intro, the time from
// navigation to the first frame (autostart, each load cold: a fresh browser
// context, nothing cached), the main thread's busy share while paced
// (captions, then a spoke chase with the player's bar shown, then the chase
// with the inspector open, then in the monitor look) and while the timeline is scrubbed back and
// forth, and the page's weight: every file a visit downloads, gzipped and
// with brotli as the server sends them, against what it must stay within,
// and the inspector's and the monitor look's own files, which load only when
// first shown.
'use strict';
const { launchBrowser, serveSite, withPage, waitForState } = require('../../tests/web/browser.js');
const { kVisitFiles, kMostGzipped, kMostBrotli, weigh } = require('../../tests/web/weight.js');

const kRuns = 5;
const kColdLoads = 10;
const kPacedRuns = 3;
const kPacedSeconds = 10;
// Captions (mostly still frames), then a spoke chase (a new picture every frame).
const kPacedStretches = [
  { from: 1, what: 'captions' },
  { from: 22.5, what: 'a spoke chase, the bar shown', barShown: true },
  { from: 22.5, what: 'a spoke chase, the inspector open', query: '&inspect' },
  // At device scale 2 (a 1300x980 viewport): the shader draws 1280x960 device pixels a frame.
  {
    from: 22.5,
    what: 'a spoke chase, the monitor look at scale 2',
    query: '&look=monitor',
    viewport: { width: 1300, height: 980 },
  },
];
// Loaded when first shown; the models' module (page-models) once for either.
const kModelFiles = ['page-models.js', 'page-models.wasm'];
const kInspectorFiles = ['inspector.js', 'inspector.css', ...kModelFiles];
const kLookFiles = ['monitor-look.js', ...kModelFiles];

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}
const list = (values, digits = 0, scale = 1) => values.map((v) => (scale * v).toFixed(digits)).join(' ');

const mark = (page, name) => page.evaluate((n) => performance.getEntriesByName(n)[0].startTime / 1000, name);

// The main thread's busy share over kPacedSeconds of a paced run from `from` s
// (reached by start-at, so it is played from there).
async function pacedBusy(browser, url, from, barShown, query = '', viewport = null) {
  return withPage(browser, 'about:blank', async (page) => {
    if (viewport) await page.setViewport({ ...viewport, deviceScaleFactor: 1 });
    await page.goto(`${url}?autostart&start-at=${from}${query}`);
    const cdp = await page.createCDPSession();
    await cdp.send('Performance.enable');
    const metrics = async () =>
      Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
    await page.waitForFunction((s) => intro.machineTime >= s + 0.5, { polling: 50, timeout: 60000 }, from);
    // Over the bar, the pointer keeps it shown.
    if (barShown) {
      const box = await page.$eval('#buttons', (e) => {
        const r = e.getBoundingClientRect();
        return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
      });
      await page.mouse.move(box.x, box.y);
    }
    const before = await metrics();
    await new Promise((resolve) => setTimeout(resolve, kPacedSeconds * 1000));
    const after = await metrics();
    const shown = await page.$eval('#player', (e) => !e.classList.contains('idle'));
    if (barShown && !shown) throw new Error('the bar hid during the measurement');
    // Task time counts a task's waits too (WebGL's frames wait on the GPU
    // process, SwiftShader's in headless Chromium); thread time only what the
    // main thread computed.
    const span = after.Timestamp - before.Timestamp;
    return {
      task: (after.TaskDuration - before.TaskDuration) / span,
      thread: (after.ThreadTime - before.ThreadTime) / span,
    };
  });
}

// The main thread's busy share while the mouse drags the timeline's thumb
// back and forth between 5 and 40 s without letting go, each way in a second.
async function scrubbingBusy(browser, url) {
  return withPage(browser, `${url}?autostart&start-at=5`, async (page) => {
    const cdp = await page.createCDPSession();
    await cdp.send('Performance.enable');
    const metrics = async () =>
      Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
    await page.waitForFunction(() => intro.machineTime >= 5.5 && intro.timeline.end > 0, {
      polling: 50,
      timeout: 60000,
    });
    const at = (seconds) =>
      page.evaluate((s) => {
        const box = document.getElementById('timeline').getBoundingClientRect();
        return { x: box.left + (box.width * s) / intro.timeline.end, y: box.top + box.height / 2 };
      }, seconds);
    const [from, to] = [await at(5), await at(40)];
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    const before = await metrics();
    for (let sweep = 0; sweep < kPacedSeconds; ++sweep) {
      const [start, end] = sweep % 2 ? [to, from] : [from, to];
      for (let step = 1; step <= 30; ++step) {
        await page.mouse.move(start.x + ((end.x - start.x) * step) / 30, start.y);
        await new Promise((resolve) => setTimeout(resolve, 1000 / 30));
      }
    }
    const after = await metrics();
    await page.mouse.up();
    return (after.TaskDuration - before.TaskDuration) / (after.Timestamp - before.Timestamp);
  });
}

async function main() {
  const [browser, site] = await Promise.all([launchBrowser(), serveSite()]);
  try {
    const speeds = [];
    for (let run = 0; run < kRuns; ++run) {
      speeds.push(
        await withPage(browser, `${site.url}?autostart&run-to=60&time-of-day=12:00:00.00`, async (page) => {
          await waitForState(page, ['ended'], 60000);
          const machine = await page.evaluate(() => intro.machineTime);
          return machine / ((await mark(page, 'intro-ended')) - (await mark(page, 'intro-running')));
        }),
      );
    }
    console.log(
      `unpaced whole intro (run-to=60, unseen up to its last frames): ${median(speeds).toFixed(0)}x real time (median of ${kRuns}: ${list(speeds)})`,
    );

    const firstFrames = [];
    for (let run = 0; run < kColdLoads; ++run) {
      const cold = await browser.createBrowserContext();
      try {
        firstFrames.push(
          await withPage(cold, `${site.url}?autostart`, async (page) => {
            await page.waitForFunction(() => performance.getEntriesByName('intro-first-frame').length > 0, {
              polling: 5,
            });
            return mark(page, 'intro-first-frame');
          }),
        );
      } finally {
        await cold.close();
      }
    }
    console.log(
      `navigation to first frame (autostart, cold): ${(1000 * median(firstFrames)).toFixed(0)} ms (median of ${kColdLoads}: ${list(firstFrames, 0, 1000)})`,
    );

    for (const stretch of kPacedStretches) {
      const shares = [];
      for (let run = 0; run < kPacedRuns; ++run) {
        shares.push(
          await pacedBusy(browser, site.url, stretch.from, !!stretch.barShown, stretch.query, stretch.viewport),
        );
      }
      const tasks = shares.map((s) => s.task),
        threads = shares.map((s) => s.thread);
      console.log(
        `paced main thread busy from ${stretch.from} s (${stretch.what}): ${(100 * median(tasks)).toFixed(1)}% (TaskDuration over ${kPacedSeconds} s, median of ${kPacedRuns}: ${list(tasks, 1, 100)}), computing ${(100 * median(threads)).toFixed(1)}% (ThreadTime: ${list(threads, 1, 100)})`,
      );
    }

    const scrubs = [];
    for (let run = 0; run < kPacedRuns; ++run) scrubs.push(await scrubbingBusy(browser, site.url));
    console.log(
      `main thread busy while scrubbing the timeline between 5 and 40 s: ${(100 * median(scrubs)).toFixed(1)}% (TaskDuration over ${kPacedSeconds} s, median of ${kPacedRuns}: ${list(scrubs, 1, 100)})`,
    );

    const weighed = async (names) => {
      const weight = await weigh(site.url, names);
      for (const file of weight.files)
        console.log(`${file.name}: ${file.plain} bytes, ${file.gzipped} gzipped, ${file.brotli} with brotli`);
      return weight;
    };
    const visit = await weighed(kVisitFiles);
    const within = visit.gzipped <= kMostGzipped && visit.brotli <= kMostBrotli;
    console.log(
      `page weight: ${visit.text}: ${within ? 'within' : 'MORE than'} ${kMostGzipped} gzipped and ${kMostBrotli} with brotli`,
    );
    console.log(
      `the inspector's own files, loaded when it is opened (the models' module with them): ${(await weighed(kInspectorFiles)).text}`,
    );
    console.log(
      `the monitor look's own files, loaded when it is first shown (the models' module with them, once for both): ${(await weighed(kLookFiles)).text}`,
    );
  } finally {
    await browser.close();
    site.server.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
