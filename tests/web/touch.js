// The page on touch screens: the picture takes the phone's whole width
// (portrait) or height (landscape) with sharp pixels, the bar below it in
// portrait and over at most a quarter of it otherwise; scale=whole keeps
// whole device pixels; a tap on the picture shows or hides the bar and
// reaches no control, and a second tap on a side seeks 10 s.
'use strict';
const assert = require('node:assert/strict');
const { describe, it } = require('node:test');
const { browserAndSite, waitForState } = require('./browser.js');
const { kTimeOfDay, nativeReference } = require('./native.js');
const { sampledDifference } = require('./sampled.js');
const { assertInside } = require('./placed.js');

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const kPhones = [
  { width: 360, height: 780, ratio: 3 },
  { width: 412, height: 915, ratio: 2.625 },
  { width: 768, height: 1024, ratio: 2 },
];
const turned = (view, landscape) => (landscape ? { ...view, width: view.height, height: view.width } : view);

async function openOn(browser, view, url) {
  const page = await browser.newPage();
  await page.setViewport({
    width: view.width,
    height: view.height,
    deviceScaleFactor: view.ratio,
    hasTouch: true,
    isMobile: true,
  });
  await page.goto(url);
  return page;
}

// The picture's box and the boxes of the bar's visible controls, in CSS pixels.
const boxes = (page) =>
  page.evaluate(() => {
    const box = (e) => e.getBoundingClientRect().toJSON();
    return {
      picture: box(document.getElementById('screen')),
      bar: box(document.getElementById('bar')),
      controls: [...document.querySelectorAll('#bar button, #bar input, #timeline')]
        .filter((e) => e.getClientRects().length > 0)
        .map((e) => ({ id: e.id, ...box(e) })),
      scale: intro.scale,
      rendering: getComputedStyle(document.getElementById('screen')).imageRendering,
    };
  });
const overlap = (a, b) =>
  Math.max(0, Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top)) *
  (Math.min(a.right, b.right) > Math.max(a.left, b.left) ? 1 : 0);

describe('touch', () => {
  const context = browserAndSite();
  const kMoment = 3.5; // a caption, fully lit

  for (const phone of kPhones) {
    for (const landscape of [false, true]) {
      const view = turned(phone, landscape);
      it(`${view.width}x${view.height} at ${view.ratio}: the picture ${landscape ? 'as high' : 'as wide'} as the screen, sharp, the bar ${landscape ? 'over a quarter of it at most' : 'below it'}`, async () => {
        const reference = await nativeReference();
        const page = await openOn(
          context.browser,
          view,
          `${context.site.url}?autostart&run-to=${kMoment}&time-of-day=${kTimeOfDay}`,
        );
        try {
          await waitForState(page, ['held']);
          // The time showing the run's length: the bar at its widest.
          await page.waitForFunction(() => intro.timeline.end > 0, { polling: 10 });
          await sleep(150);
          const placed = await boxes(page);
          const { picture } = placed;
          const filled = landscape ? picture.height / view.height : picture.width / view.width;
          assert.ok(filled >= 0.95, `the picture ${picture.width}x${picture.height} takes ${filled} of the screen`);
          assertInside(picture, view.width, view.height, 'screen');
          if (landscape) {
            assert.ok(
              overlap(placed.bar, picture) <= picture.height / 4,
              `the bar ${JSON.stringify(placed.bar)} covers more than a quarter of the picture`,
            );
          } else {
            const over = placed.controls.filter((c) => overlap(c, picture) > 0.5).map((c) => c.id);
            assert.deepEqual(over, [], 'no control over the picture');
            assert.ok(placed.bar.bottom <= view.height, 'the bar is on the screen');
          }
          const outside = placed.controls.filter((c) => c.left < 0 || c.right > view.width || c.bottom > view.height);
          assert.deepEqual(
            outside.map((c) => c.id),
            [],
            'every control on the screen',
          );
          const small = placed.controls.filter((c) => c.width < 44 || c.height < 44).map((c) => c.id);
          assert.deepEqual(small, [], 'touch targets are at least 44 CSS px');
          assert.equal(placed.rendering, 'pixelated');
          // Each machine pixel a block of one colour: the native one at its centre, no blend anywhere.
          await page.evaluate(() => {
            document.getElementById('bar').style.visibility = 'hidden';
          });
          const frame = await page.evaluate(() => intro.frame);
          const shot = await page.screenshot({ type: 'png' });
          const at = {
            x: Math.round(picture.left * view.ratio),
            y: Math.round(picture.top * view.ratio),
            width: Math.round(picture.width * view.ratio),
            height: Math.round(picture.height * view.ratio),
          };
          const difference = await sampledDifference(page, shot, reference.framePath(frame), {
            ...at,
            scale: at.width / 640,
          });
          assert.ok(difference.lit > 1000, `frame ${frame} of the native run shows the caption`);
          assert.deepEqual(
            { count: difference.count, first: difference.first, blended: difference.blended },
            { count: 0, first: null, blended: 0 },
            `the picture differs from native frame ${frame} at scale ${placed.scale}`,
          );
        } finally {
          await page.close();
        }
      });
    }
  }

  it('scale=whole keeps whole device pixels on a phone', async () => {
    const page = await openOn(context.browser, kPhones[0], `${context.site.url}?autostart&run-to=0&scale=whole`);
    try {
      await waitForState(page, ['held']);
      assert.equal((await boxes(page)).scale, 1);
    } finally {
      await page.close();
    }
  });

  for (const landscape of [false, true]) {
    const view = turned(kPhones[0], landscape);
    it(`a tap on the picture's centre at ${view.width}x${view.height} shows or hides the bar and reaches no control; a double tap on a side seeks 10 s`, async () => {
      const page = await openOn(context.browser, view, `${context.site.url}?autostart&time-of-day=${kTimeOfDay}`);
      try {
        await page.waitForFunction(() => intro.machineTime >= 0.5 && intro.timeline.end > 0, { polling: 10 });
        const sound = () =>
          page.evaluate(() => ({ muted: intro.muted, volume: document.getElementById('volume').value }));
        const idle = () => page.$eval('#player', (e) => e.classList.contains('idle'));
        const before = await sound();
        const { picture } = await boxes(page);
        const centre = { x: picture.left + picture.width / 2, y: picture.top + picture.height / 2 };
        const seen = [];
        for (let tap = 0; tap < 3; ++tap) {
          await page.touchscreen.tap(centre.x, centre.y);
          await sleep(400); // not a double tap
          seen.push(await idle());
        }
        assert.deepEqual(seen, [seen[0], !seen[0], seen[0]], 'each tap shows or hides the bar');
        assert.deepEqual(await sound(), before, 'the tap reached neither mute nor the volume');
        assert.equal(await page.evaluate(() => intro.paused), false, 'a tap does not pause');
        const from = await page.evaluate(() => intro.machineTime);
        const right = { x: picture.left + picture.width * 0.85, y: centre.y };
        await page.touchscreen.tap(right.x, right.y);
        await page.touchscreen.tap(right.x, right.y);
        await page.waitForFunction((t) => intro.machineTime >= t + 9, { polling: 10, timeout: 5000 }, from);
        const to = await page.evaluate(() => intro.machineTime);
        assert.ok(to < from + 11.5, `from ${from} s to ${to} s`);
      } finally {
        await page.close();
      }
    });
  }
});
