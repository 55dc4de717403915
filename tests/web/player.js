// The page as a video player: the timeline (a tap on a scene mark, a drag,
// its keys), seeks while paused, replay after the end, Esc, the keyboard
// alone, the copied link, and the bar that hides while playing.
'use strict';
const assert = require('node:assert/strict');
const { describe, it } = require('node:test');
const { browserAndSite, withPage, waitForState, frameStart, waitForHeldFrame } = require('./browser.js');
const { kTimeOfDay, nativeReference } = require('./native.js');
const { differingPixels } = require('./picture.js');

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const firstFrameFrom = (seconds) => {
  let n = Math.floor(seconds / frameStart(1));
  while (frameStart(n) < seconds - 1e-9) ++n;
  return n;
};

// Plays paced with the timeline learnt, then pauses at `seconds`.
async function pausedAt(page, seconds) {
  await page.waitForFunction(
    (s) => intro.machineTime >= s && intro.timeline.end > 0,
    { polling: 10, timeout: 20000 },
    seconds,
  );
  await page.keyboard.press('p');
  // The run stops at its next step, on the frame shown then.
  await waitForHeldFrame(page);
}

// The frame shown stays, paused, and is the native run's frame of that number
// (which shows something unless `black`: a scene's first frame may not).
async function assertPausedOnNativeFrame(page, reference, frame, black = false) {
  await page.waitForFunction((f) => intro.frame === f, { polling: 10, timeout: 5000 }, frame);
  const before = await page.evaluate(() => intro.machineTime);
  await sleep(300);
  const after = await page.evaluate(() => ({
    paused: intro.paused,
    time: intro.machineTime,
    frame: intro.frame,
    state: intro.state,
  }));
  assert.deepEqual(after, { paused: true, time: before, frame, state: 'running' }, 'stays paused on the frame');
  const difference = await differingPixels(page, reference.framePath(frame));
  assert.ok(black || difference.lit, `native frame ${frame} shows something`);
  assert.equal(difference.count, 0, `frame ${frame} differs from the native one`);
}

// Where the timeline shows machine time `seconds`, in CSS pixels.
const timelinePoint = (page, seconds) =>
  page.evaluate((s) => {
    const box = document.getElementById('timeline').getBoundingClientRect();
    return { x: box.left + (box.width * s) / intro.timeline.end, y: box.top + box.height / 2 };
  }, seconds);

describe('player', () => {
  const context = browserAndSite();
  const paced = (extra = '') => `${context.site.url}?autostart&time-of-day=${kTimeOfDay}${extra}`;

  it("a tap on a scene mark while paused shows that scene's first frame, still paused", async () => {
    const reference = await nativeReference();
    const page = await context.browser.newPage();
    try {
      await page.setViewport({ width: 1280, height: 800, hasTouch: true, isMobile: true });
      await page.goto(paced());
      await pausedAt(page, 1);
      const scene = await page.evaluate(() => intro.timeline.scenes.find((s) => s.name === 'spoke-wheels'));
      assert.ok(scene.start > 21.9 && scene.start < 22.2, `the spoke wheels begin at ${scene.start} s`);
      // A little beside the mark: within a finger's reach.
      const point = await timelinePoint(page, scene.start);
      await page.touchscreen.tap(point.x + 6, point.y);
      await assertPausedOnNativeFrame(page, reference, firstFrameFrom(scene.start), true);
      // The window's title: seconds with the milliseconds, cut, not rounded.
      const shownMs = Math.floor(Math.floor((firstFrameFrom(scene.start) * 525 * 32000000) / 1007) / 1e6);
      assert.equal(await page.title(), `plomf - spoke wheels - paused at ${(shownMs / 1000).toFixed(3)} s`);
      assert.equal(await page.$eval('#screen', (e) => e.getAttribute('aria-label')), 'picture: spoke wheels');
    } finally {
      await page.close();
    }
  });

  it('a drag along the timeline while paused shows the frame of the moment it ends at', async () => {
    const reference = await nativeReference();
    await withPage(context.browser, paced(), async (page) => {
      await pausedAt(page, 1);
      const from = await timelinePoint(page, 8);
      const to = await timelinePoint(page, 19.5);
      await page.mouse.move(from.x, from.y);
      await page.mouse.down();
      await page.mouse.move((from.x + to.x) / 2, from.y, { steps: 5 });
      await page.mouse.move(to.x, to.y, { steps: 5 });
      await page.mouse.up();
      const moment = await page.evaluate((x) => {
        const box = document.getElementById('timeline').getBoundingClientRect();
        return ((x - box.left) / box.width) * intro.timeline.end;
      }, to.x);
      // The machine reaches the moment before the next animation frame puts its picture on the canvas.
      await page.waitForFunction((s) => intro.machineTime >= s - 0.05, { polling: 10, timeout: 5000 }, moment);
      await page.waitForFunction(
        (first) => intro.frame >= first,
        { polling: 10, timeout: 5000 },
        firstFrameFrom(moment) - 2,
      );
      const frame = await page.evaluate(() => intro.frame);
      assert.ok(
        frameStart(frame) >= moment && frameStart(frame) < moment + 0.04,
        `frame ${frame} at ${frameStart(frame)} s for a drag to ${moment} s`,
      );
      await assertPausedOnNativeFrame(page, reference, frame);
    });
  });

  it('scrubbing: while the thumb is dragged the picture and the time follow it; the release plays on', async () => {
    const reference = await nativeReference();
    await withPage(context.browser, paced('&start-at=4.5'), async (page) => {
      await page.waitForFunction(() => intro.machineTime >= 5 && intro.timeline.end > 0, {
        polling: 10,
        timeout: 20000,
      });
      const from = await timelinePoint(page, 5);
      const to = await timelinePoint(page, 30);
      await page.mouse.move(from.x, from.y);
      await page.mouse.down();
      await page.mouse.move(to.x, to.y, { steps: 25 });
      const moved = Date.now();
      const moment = await page.evaluate((x) => {
        const box = document.getElementById('timeline').getBoundingClientRect();
        return ((x - box.left) / box.width) * intro.timeline.end;
      }, to.x);
      const frame = firstFrameFrom(moment);
      // Not released: the frame under the thumb, give or take one.
      await page.waitForFunction((f) => Math.abs(intro.frame - f) <= 1, { polling: 10, timeout: 5000 }, frame);
      const shownAfter = Date.now() - moved;
      const shown = await page.evaluate(() => ({
        frame: intro.frame,
        time: document.getElementById('time').textContent,
      }));
      const difference = await differingPixels(page, reference.framePath(shown.frame));
      assert.equal(difference.count, 0, `frame ${shown.frame} differs from the native one`);
      assert.ok(shown.time.startsWith(`${moment.toFixed(1)} / `), `the readout says ${shown.time} at ${moment} s`);
      assert.ok(shownAfter <= 500, `the frame under the thumb showed ${shownAfter} ms after the drag reached it`);
      await page.mouse.up();
      await sleep(500);
      const after = await page.evaluate(() => ({ paused: intro.paused, time: intro.machineTime }));
      assert.equal(after.paused, false, 'plays on, as before the drag');
      assert.ok(after.time > moment + 0.2 && after.time < moment + 1.5, `plays on from ${moment} s: ${after.time} s`);
    });
  });

  it('the timeline is a keyboard slider in seconds; while paused an arrow seeks 5 s, held it goes on a second a repeat', async () => {
    const reference = await nativeReference();
    await withPage(context.browser, paced(), async (page) => {
      await pausedAt(page, 3);
      await page.focus('#timeline');
      const slider = () =>
        page.$eval('#timeline', (e) => ({
          role: e.getAttribute('role'),
          label: e.getAttribute('aria-label'),
          now: Number(e.getAttribute('aria-valuenow')),
          max: Number(e.getAttribute('aria-valuemax')),
        }));
      const before = await slider();
      assert.deepEqual({ role: before.role, label: before.label }, { role: 'slider', label: 'timeline' });
      assert.ok(Math.abs(before.max - 47.1) < 0.2, `ends at ${before.max} s`);
      // Held: 5 s, then a second each repeat.
      await page.keyboard.down('ArrowRight');
      await page.keyboard.down('ArrowRight');
      await page.keyboard.down('ArrowRight');
      await page.keyboard.up('ArrowRight');
      await page.waitForFunction((s) => intro.machineTime >= s - 0.1, { polling: 10, timeout: 5000 }, before.now + 7);
      // The machine reaches the moment before the next animation frame puts its picture on the canvas.
      await waitForHeldFrame(page);
      await sleep(300);
      const after = await slider();
      assert.ok(Math.abs(after.now - (before.now + 7)) <= 0.15, `from ${before.now} s to ${after.now} s`);
      await assertPausedOnNativeFrame(page, reference, await page.evaluate(() => intro.frame));
      await page.keyboard.press('Home');
      await page.waitForFunction(() => intro.frame === 0, { polling: 10, timeout: 5000 });
      await sleep(100);
      assert.equal((await slider()).now, 0);
      assert.equal(await page.evaluate(() => intro.paused), true);
    });
  });

  it('after the end the button replays, and the replay shows the native frames again', async () => {
    const reference = await nativeReference();
    await withPage(context.browser, paced('&start-at=46.8'), async (page) => {
      await waitForState(page, ['ended'], 10000);
      assert.deepEqual(
        await page.evaluate(() => [
          intro.exitCode,
          document.getElementById('play').getAttribute('aria-label'),
          document.title,
        ]),
        [0, 'replay', 'plomf - ended'],
      );
      await page.click('#play');
      await page.waitForFunction(() => intro.state === 'running' && intro.exitCode === null, { timeout: 2000 });
      await pausedAt(page, 3.3);
      await assertPausedOnNativeFrame(page, reference, await page.evaluate(() => intro.frame));
    });
  });

  it('Esc leaves fullscreen or closes the help, and never ends the run', async () => {
    await withPage(context.browser, paced(), async (page) => {
      await page.waitForFunction(() => intro.machineTime >= 0.3, { polling: 10 });
      await page.mouse.move(300, 300);
      await page.click('#fullscreen');
      await page.waitForFunction(() => !!document.fullscreenElement, { timeout: 2000 });
      await page.keyboard.press('Escape');
      await page.waitForFunction(() => !document.fullscreenElement, { timeout: 2000 });
      await page.keyboard.press('?');
      assert.equal(await page.$eval('#help', (e) => !e.hidden && e.querySelectorAll('tr').length), 19);
      await page.keyboard.press('Escape');
      assert.equal(await page.$eval('#help', (e) => e.hidden), true);
      const at = await page.evaluate(() => intro.machineTime);
      await page.keyboard.press('Escape');
      await sleep(400);
      const later = await page.evaluate(() => ({
        state: intro.state,
        time: intro.machineTime,
        exitCode: intro.exitCode,
      }));
      assert.deepEqual({ state: later.state, exitCode: later.exitCode }, { state: 'running', exitCode: null });
      assert.ok(later.time > at + 0.25, `went on from ${at} s to ${later.time} s`);
    });
  });

  it('keyboard only: Tab reaches the cover, Enter starts, and Tab reaches every control, named and ringed', async () => {
    await withPage(context.browser, `${context.site.url}?time-of-day=${kTimeOfDay}`, async (page) => {
      await waitForState(page, ['ready']);
      await page.keyboard.press('Tab');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'cover');
      await page.keyboard.press('Enter');
      await waitForState(page, ['running'], 2000);
      await page.waitForFunction(() => intro.machineTime > 0.2 && !intro.paused, { polling: 10 });
      const reached = new Map();
      for (let i = 0; i < 12; ++i) {
        await page.keyboard.press('Tab');
        const focused = await page.evaluate(() => {
          const e = document.activeElement;
          return {
            id: e.id,
            name: e.getAttribute('aria-label') || e.textContent.trim(),
            ring: getComputedStyle(e).outlineStyle !== 'none' && e.matches(':focus-visible'),
          };
        });
        reached.set(focused.id, focused);
      }
      for (const id of ['timeline', 'play', 'mute', 'volume', 'fill', 'link', 'help-button', 'fullscreen']) {
        assert.ok(reached.has(id), `Tab reaches #${id} (reached ${[...reached.keys()].join(', ')})`);
        assert.ok(reached.get(id).name, `#${id} has an accessible name`);
        assert.ok(reached.get(id).ring, `#${id} shows a focus ring`);
      }
      // Each button's hover text names it and its key.
      const titles = await page.evaluate(() =>
        [...document.querySelectorAll('#bar button')].map((b) => [b.id, b.title, b.getAttribute('aria-label')]),
      );
      const keys = { play: 'K, space', mute: 'M', fill: 'F', inspect: 'I', 'help-button': '?', fullscreen: 'F11' };
      for (const [id, title, label] of titles) {
        assert.equal(title, keys[id] ? `${label} (${keys[id]})` : label, `#${id}'s title`);
      }
      assert.equal(await page.evaluate(() => intro.state), 'running');
    });
  });

  it('copy link: the copied address opened in a new page shows the same frame', async () => {
    const reference = await nativeReference();
    await context.browser
      .defaultBrowserContext()
      .overridePermissions(context.site.url, ['clipboard-read', 'clipboard-sanitized-write']);
    // Started near the moment paused at, so the test need not play there.
    const copied = await withPage(context.browser, paced('&start-at=18.5'), async (page) => {
      await pausedAt(page, 19);
      await page.mouse.move(300, 300);
      await page.click('#link');
      await page.waitForFunction(() => intro.link !== null);
      const link = await page.evaluate(() => navigator.clipboard.readText());
      return { link, frame: await page.evaluate(() => intro.frame) };
    });
    assert.match(copied.link, /^http:\/\/127\.0\.0\.1:\d+\/\?time-of-day=12:00:00\.00&start-at=\d+\.\d{3}&autostart$/);
    await withPage(context.browser, copied.link.replace('&autostart', ''), async (page) => {
      // Under the cover, paused on the frame linked.
      await waitForState(page, ['ready']);
      await page.waitForFunction((f) => intro.frame === f, { polling: 10, timeout: 5000 }, copied.frame);
      const difference = await differingPixels(page, reference.framePath(copied.frame));
      assert.ok(difference.lit);
      assert.equal(difference.count, 0, `frame ${copied.frame} differs from the native one`);
    });
  });

  it("the volume keys, the mute button and the volume slider set the level in the window's 3 dB steps", async () => {
    await withPage(context.browser, paced(), async (page) => {
      await page.waitForFunction(() => intro.machineTime >= 0.2, { polling: 10 });
      const volume = () =>
        page.evaluate(() => ({
          value: document.getElementById('volume').value,
          said: document.getElementById('volume').getAttribute('aria-valuetext'),
          muted: intro.muted,
          button: document.getElementById('mute').getAttribute('aria-label'),
        }));
      await page.keyboard.press('-');
      await page.keyboard.press('-');
      assert.deepEqual(await volume(), { value: '-6', said: '-6 dB', muted: false, button: 'mute' });
      await page.click('#mute');
      assert.deepEqual(await volume(), { value: '-6', said: 'muted', muted: true, button: 'unmute' });
      await page.focus('#volume');
      await page.waitForFunction(() => intro.machineTime >= 1, { polling: 10 });
      const before = await page.evaluate(() => intro.machineTime);
      await page.keyboard.press('ArrowLeft');
      assert.deepEqual(await volume(), { value: '-9', said: '-9 dB', muted: false, button: 'mute' });
      await sleep(300);
      assert.ok((await page.evaluate(() => intro.machineTime)) > before, "the slider's arrow keys do not seek");
    });
  });

  it('the bar hides while playing, shows on pointer movement, and stays while paused', async () => {
    await withPage(context.browser, paced(), async (page) => {
      const idle = () => page.$eval('#player', (e) => e.classList.contains('idle'));
      await page.waitForFunction(() => intro.machineTime >= 0.2, { polling: 10 });
      await page.mouse.move(200, 200);
      assert.equal(await idle(), false);
      await page.waitForFunction(() => document.getElementById('player').classList.contains('idle'), {
        polling: 50,
        timeout: 4000,
      });
      await sleep(400); // the fade
      assert.equal(await page.$eval('#bar', (e) => getComputedStyle(e).opacity), '0');
      await page.mouse.move(220, 210);
      await page.waitForFunction(() => !document.getElementById('player').classList.contains('idle'), { timeout: 500 });
      await page.keyboard.press('p');
      await sleep(3000);
      assert.equal(await idle(), false, 'stays while paused');
    });
  });
});
