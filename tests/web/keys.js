// The window's keys in the page: Esc and Ctrl+C end the run at once with
// 255; Ctrl+Pause is only recorded, and the end then becomes "^C" and 255;
// P (or the pause button) stops the machine and goes on where it stopped.
'use strict';
const assert = require('node:assert/strict');
const { describe, it, before, after } = require('node:test');
const { launchBrowser, serveSite, waitForState } = require('./browser.js');
const { kTimeOfDay } = require('./native.js');

async function press(page, modifier, key) {
  if (modifier) await page.keyboard.down(modifier);
  await page.keyboard.press(key);
  if (modifier) await page.keyboard.up(modifier);
}

describe('keys', () => {
  let browser;
  let site;
  before(async () => {
    [browser, site] = await Promise.all([launchBrowser(), serveSite()]);
  });
  after(async () => {
    await browser.close();
    site.server.close();
  });

  for (const key of [{ name: 'Esc', key: 'Escape' }, { name: 'Ctrl+C', modifier: 'Control', key: 'c' }]) {
    it(`${key.name} ends a paced run at once with 255 and no text`, async () => {
      const page = await browser.newPage();
      try {
        await page.goto(`${site.url}?autostart&time-of-day=${kTimeOfDay}`);
        await page.waitForFunction(() => intro.machineTime >= 0.5, { polling: 10 });
        await press(page, key.modifier, key.key);
        await waitForState(page, ['ended'], 2000);
        const end = await page.evaluate(() => ({ exitCode: intro.exitCode, console: intro.console, time: intro.machineTime }));
        assert.deepEqual({ exitCode: end.exitCode, console: end.console }, { exitCode: 255, console: '' });
        assert.ok(end.time < 1.5, `ended at ${end.time} s`);
      } finally {
        await page.close();
      }
    });
  }

  const pauses = [
    { what: 'P', toggle: (page) => press(page, null, 'p') },
    { what: 'the pause button', toggle: (page) => page.click('#pause') },
  ];
  for (const pause of pauses) {
    it(`${pause.what} stops the machine's time and goes on from there`, async () => {
      const page = await browser.newPage();
      const machineTime = () => page.evaluate(() => intro.machineTime);
      try {
        await page.goto(`${site.url}?autostart&time-of-day=${kTimeOfDay}`);
        await page.waitForFunction(() => intro.machineTime >= 0.5, { polling: 10 });
        await pause.toggle(page);
        assert.equal(await page.evaluate(() => intro.paused), true);
        const paused = await machineTime();
        await new Promise((resolve) => setTimeout(resolve, 700));
        const stillPaused = await machineTime();
        assert.ok(stillPaused - paused < 0.06, `went on from ${paused} to ${stillPaused} s while paused`);
        await pause.toggle(page);
        await new Promise((resolve) => setTimeout(resolve, 500));
        const resumed = await machineTime();
        assert.ok(resumed - stillPaused > 0.3 && resumed - stillPaused < 0.7,
          `went from ${stillPaused} to ${resumed} s in half a second after the pause`);
        assert.equal(await page.evaluate(() => intro.state), 'running');
      } finally {
        await page.close();
      }
    });
  }

  it('Ctrl+Pause is only recorded: the run goes on to its end, then "^C" and 255', async () => {
    const page = await browser.newPage();
    try {
      // Unpaced, so the whole run takes about a second; the page takes keys between stretches.
      await page.goto(`${site.url}?autostart&run-to=60&time-of-day=${kTimeOfDay}`);
      await waitForState(page, ['running']);
      await press(page, 'Control', 'Pause');
      await waitForState(page, ['ended']);
      const end = await page.evaluate(() => ({ exitCode: intro.exitCode, console: intro.console, time: intro.machineTime }));
      assert.deepEqual({ exitCode: end.exitCode, console: end.console }, { exitCode: 255, console: '^C\n' });
      assert.ok(end.time > 47, `ended at ${end.time} s, before the intro's end`);
    } finally {
      await page.close();
    }
  });
});
