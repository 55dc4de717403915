// Seeks and start-at in the page, as in the window: the run is replayed from
// the start up to the target and plays on there, showing what the native
// run showed at the same frame.
'use strict';
const assert = require('node:assert/strict');
const { describe, it } = require('node:test');
const { browserAndSite, withPage, waitForHeldFrame } = require('./browser.js');
const { kTimeOfDay, nativeReference } = require('./native.js');
const { differingPixels } = require('./picture.js');

const machineTime = (page) => page.evaluate(() => intro.machineTime);

describe('seeking', () => {
  const context = browserAndSite();

  const starts = [
    // Paused a little after the start, where the picture is lit.
    { what: 'a moment', startAt: '3.5', from: 3.5, pauseAfter: 0.3 },
    { what: 'a scene', startAt: 'mirrored-lines', from: 10.9, pauseAfter: 1 },
  ];
  for (const start of starts) {
    it(`start-at ${start.what} plays from there, showing the native run's frames`, async () => {
      const reference = await nativeReference();
      const url = `${context.site.url}?autostart&start-at=${start.startAt}&time-of-day=${kTimeOfDay}`;
      const asked = Date.now();
      await withPage(context.browser, url, async (page) => {
        await page.waitForFunction(() => intro.frame >= 0, { polling: 10, timeout: 5000 });
        assert.ok(Date.now() - asked < 2500, 'starts there without playing the way there');
        await page.waitForFunction(
          (at) => intro.machineTime >= at,
          { polling: 10, timeout: 5000 },
          start.from + start.pauseAfter,
        );
        await page.keyboard.press('p');
        await waitForHeldFrame(page);
        const shown = await page.evaluate(() => ({
          frame: intro.frame,
          time: intro.machineTime,
          console: intro.console,
        }));
        // Paused on the frame shown, which began at most a frame or two before.
        assert.ok(
          shown.time >= start.from + start.pauseAfter - 0.05 && shown.time < start.from + 2,
          `at ${shown.time} s`,
        );
        assert.equal(shown.console, '');
        const difference = await differingPixels(page, reference.framePath(shown.frame));
        assert.ok(difference.lit, `frame ${shown.frame} of the native run shows something`);
        assert.equal(difference.count, 0, `frame ${shown.frame} differs from the native one`);
      });
    });
  }

  const seeks = [
    { key: 'ArrowRight', what: '5 s forward', after: (t) => [t + 4.8, t + 5.6] },
    { key: 'Home', what: 'to the start', after: () => [0, 0.6] },
    { key: 'PageDown', what: 'to the next scene, the first caption', after: () => [2.3, 3.0] },
  ];
  for (const seek of seeks) {
    it(`${seek.key} seeks ${seek.what} and plays on`, async () => {
      await withPage(context.browser, `${context.site.url}?autostart&time-of-day=${kTimeOfDay}`, async (page) => {
        await page.waitForFunction(() => intro.machineTime >= 1, { polling: 10 });
        const before = await machineTime(page);
        await page.keyboard.press(seek.key);
        await new Promise((resolve) => setTimeout(resolve, 300));
        const after = await machineTime(page);
        const [low, high] = seek.after(before);
        assert.ok(after >= low && after <= high, `from ${before} s to ${after} s, not within ${low}..${high}`);
        await new Promise((resolve) => setTimeout(resolve, 300));
        assert.ok((await machineTime(page)) > after + 0.15, 'plays on after the seek');
      });
    });
  }

  // Faster than a replay: each seek goes on from where the one before it goes.
  const quick = [
    { keys: ['PageDown', 'PageDown', 'PageDown'], what: 'three PgDn land on the third scene', scene: 3 },
    { keys: ['ArrowRight', 'ArrowRight', 'ArrowRight', 'ArrowRight'], what: 'four \u2192 land 20 s on', by: 20 },
    {
      keys: ['ArrowRight', 'ArrowRight', 'ArrowRight', 'ArrowRight'],
      focus: '#timeline',
      what: 'four \u2192 on the timeline land 20 s on',
      by: 20,
    },
  ];
  for (const seek of quick) {
    it(`seeks within 100 ms add up: ${seek.what}`, async () => {
      await withPage(context.browser, `${context.site.url}?autostart&time-of-day=${kTimeOfDay}`, async (page) => {
        await page.waitForFunction(() => intro.machineTime >= 1 && intro.timeline.end > 0, {
          polling: 10,
          timeout: 20000,
        });
        if (seek.focus) await page.focus(seek.focus);
        await page.keyboard.press('p');
        await page.waitForFunction(() => intro.paused, { timeout: 2000 });
        const before = await machineTime(page);
        const started = Date.now();
        // Sent at once, each press's events in order, without a round trip to the browser for each: on a
        // busy machine those alone took more than 100 ms.
        await Promise.all(seek.keys.flatMap((key) => [page.keyboard.down(key), page.keyboard.up(key)]));
        assert.ok(Date.now() - started < 100, `pressed within ${Date.now() - started} ms`);
        const want =
          seek.scene !== undefined
            ? await page.evaluate(
                (i, t) =>
                  intro.timeline.scenes
                    .map((s) => s.start)
                    .filter((s) => s > t + 0.1)
                    .sort((a, b) => a - b)[i - 1],
                seek.scene,
                before,
              )
            : before + seek.by;
        await page
          .waitForFunction((t) => Math.abs(intro.machineTime - t) < 0.1, { polling: 10, timeout: 5000 }, want)
          .catch(() => {});
        const after = await machineTime(page);
        assert.ok(Math.abs(after - want) < 0.1, `from ${before} s to ${after} s, not ${want} s`);
      });
    });
  }

  it('"," and "." step paused frames back and forward exactly, by the replay', async () => {
    const reference = await nativeReference();
    // In the triple chase, whose frames are lit and black by turns.
    const url = `${context.site.url}?autostart&start-at=41.5&time-of-day=${kTimeOfDay}`;
    await withPage(context.browser, url, async (page) => {
      await page.waitForFunction(() => intro.frame >= 0, { polling: 10, timeout: 5000 });
      await new Promise((resolve) => setTimeout(resolve, 300));
      await page.keyboard.press('p');
      await waitForHeldFrame(page);
      const n = await page.evaluate(() => intro.frame);
      const steps = [
        [',', n - 1],
        ['.', n],
      ];
      for (let k = 1; k <= 10; ++k) steps.push([',', n - k]);
      // The chase lights a few spokes at a time; some of its frames are black.
      let lit = 0;
      for (const [key, frame] of steps) {
        await page.keyboard.press(key);
        await page.waitForFunction((f) => intro.frame === f && intro.paused, { polling: 10, timeout: 5000 }, frame);
        const difference = await differingPixels(page, reference.framePath(frame));
        if (difference.lit) ++lit;
        assert.equal(difference.count, 0, `after "${key}", frame ${frame} differs from the native one`);
      }
      assert.ok(lit >= 3, `only ${lit} of the frames stepped to show something`);
    });
  });
});
