// The picture fits every desktop screen: in each viewport the whole 640x480
// picture is inside it, and at a whole scale each machine pixel is a square
// of whole device pixels: the screenshot, sampled back at each machine
// pixel's centre, is the native run's frame. Below one device pixel per
// machine pixel it is scaled down smoothly; "fill" takes the largest scale,
// with sharp pixels. The bar lies over the picture's bottom quarter at most.
'use strict';
const assert = require('node:assert/strict');
const { describe, it } = require('node:test');
const { browserAndSite, waitForState } = require('./browser.js');
const { kTimeOfDay, nativeReference } = require('./native.js');
const { sampledDifference } = require('./sampled.js');
const { assertInside } = require('./placed.js');

// Where the picture is, in CSS and device pixels, and how it is drawn.
const placement = (page) =>
  page.evaluate(() => {
    const box = document.getElementById('screen').getBoundingClientRect();
    const ratio = devicePixelRatio;
    return {
      left: box.left,
      top: box.top,
      right: box.right,
      bottom: box.bottom,
      width: box.width,
      height: box.height,
      viewportWidth: innerWidth,
      viewportHeight: innerHeight,
      ratio,
      scale: intro.scale,
      x: Math.round(box.left * ratio),
      y: Math.round(box.top * ratio),
      rendering: getComputedStyle(document.getElementById('screen')).imageRendering,
    };
  });

describe('fit', () => {
  const context = browserAndSite();
  const kMoment = 3.5; // a caption, fully lit

  // Touch screens: see touch.js.
  const viewports = [
    { width: 667, height: 375, ratio: 1, scale: 375 / 480 },
    { width: 640, height: 480, ratio: 1, scale: 1 },
    { width: 1366, height: 768, ratio: 1, scale: 1 },
    { width: 1280, height: 800, ratio: 1.25, scale: 2 },
    { width: 2560, height: 1440, ratio: 1.5, scale: 4 },
    { width: 3840, height: 2160, ratio: 1, scale: 4 },
  ];
  for (const view of viewports) {
    const what = `${view.width}x${view.height} at device scale ${view.ratio}`;
    it(`shows the whole picture in ${what}, ${Number.isInteger(view.scale) ? 'each pixel a square of device pixels' : 'scaled down smoothly'}`, async () => {
      const reference = await nativeReference();
      const page = await context.browser.newPage();
      try {
        await page.setViewport({ width: view.width, height: view.height, deviceScaleFactor: view.ratio });
        await page.goto(`${context.site.url}?autostart&run-to=${kMoment}&time-of-day=${kTimeOfDay}`);
        await waitForState(page, ['held']);
        // With the bar shown too, its time showing the run's length (its
        // widest): it lies over the picture and moves nothing.
        await page.waitForFunction(() => intro.timeline.end > 0, { polling: 10 });
        await page.mouse.move(view.width / 2, view.height - 5);
        const placed = await placement(page);
        assert.ok(Math.abs(placed.scale - view.scale) < 1e-9, `scale ${placed.scale}, not ${view.scale}`);
        assertInside(placed, placed.viewportWidth, placed.viewportHeight, 'viewport');
        assert.ok(Math.abs(placed.width / placed.height - 4 / 3) < 0.01, `4:3, not ${placed.width}x${placed.height}`);
        // Centred, its corner on a CSS pixel that is a whole device pixel too (every 2nd at 1.5).
        assert.ok(
          Math.abs(placed.left - (placed.viewportWidth - placed.right)) <= 2 &&
            Math.abs(placed.top - (placed.viewportHeight - placed.bottom)) <= 2,
          'centred',
        );
        // Over at most a quarter of the picture's height.
        const bar = await page.$eval('#bar', (e) => e.getBoundingClientRect().toJSON());
        assert.ok(
          bar.left >= placed.left - 0.5 &&
            bar.right <= placed.right + 0.5 &&
            bar.bottom <= placed.bottom + 0.5 &&
            bar.top >= placed.bottom - placed.height / 4,
          `the bar ${JSON.stringify(bar)} lies over the picture's bottom quarter`,
        );
        // The volume slider grows with the buttons.
        const [slider, button] = await page.evaluate(() =>
          ['volume', 'play'].map((id) => document.getElementById(id).getBoundingClientRect().width),
        );
        assert.ok(Math.abs(slider / button - 5 / 2.2) < 0.15, `the slider ${slider} px beside ${button} px buttons`);
        if (!Number.isInteger(view.scale)) {
          assert.equal(placed.rendering, 'auto', 'scaled down smoothly');
          return;
        }
        assert.equal(placed.rendering, 'pixelated');
        const frame = await page.evaluate(() => intro.frame);
        // The bar off the picture for the picture's own pixels.
        await page.evaluate(() => {
          document.getElementById('bar').style.visibility = 'hidden';
        });
        const shot = await page.screenshot({ type: 'png' });
        const difference = await sampledDifference(page, shot, reference.framePath(frame), {
          x: placed.x,
          y: placed.y,
          scale: view.scale,
        });
        assert.ok(difference.lit > 1000, `frame ${frame} of the native run shows the caption`);
        assert.deepEqual(
          { count: difference.count, first: difference.first },
          { count: 0, first: null },
          `the screen's device pixels differ from native frame ${frame}`,
        );
      } finally {
        await page.close();
      }
    });
  }

  it('fills the viewport with sharp pixels with scale=fill, and the F key and the fill button toggle it', async () => {
    const page = await context.browser.newPage();
    try {
      await page.setViewport({ width: 1366, height: 768 });
      await page.goto(`${context.site.url}?autostart&run-to=0&scale=fill`);
      await waitForState(page, ['held']);
      const filled = await placement(page);
      assert.deepEqual(
        { width: filled.width, height: filled.height, rendering: filled.rendering },
        { width: 1024, height: 768, rendering: 'pixelated' },
      );
      await page.keyboard.press('f');
      assert.deepEqual(
        await page.evaluate(() => [intro.scale, document.getElementById('fill').getAttribute('aria-pressed')]),
        [1, 'false'],
      );
      await page.click('#fill');
      assert.equal((await placement(page)).width, 1024);
    } finally {
      await page.close();
    }
  });
});
