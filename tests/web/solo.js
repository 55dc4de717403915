// Voices heard alone or muted from the inspector: only what the page hands
// its audio output (the AudioWorklet's input) changes. The music's two
// voices are panned hard left and hard right, so voice 1 alone is the whole
// mix's right channel with a silent left, sample for sample, and voice 0
// alone its left. The inspector's buttons choose, and show, what is heard.
'use strict';
const assert = require('node:assert/strict');
const { describe, it } = require('node:test');
const { browserAndSite, withPage, waitForState } = require('./browser.js');
const { kTimeOfDay } = require('./native.js');

const kRecorded = 3.6; // seconds: the music starts 2.34 s in

// A paced run from the cover's click, `choose` called on the page before it,
// and what the page handed its audio output, interleaved left and right.
async function heardWith(browser, url, choose) {
  return withPage(browser, `${url}?time-of-day=${kTimeOfDay}&record-audio=${kRecorded}`, async (page) => {
    await waitForState(page, ['ready']);
    await page.evaluate(choose);
    await page.click('#cover');
    await page.waitForFunction((s) => intro.machineTime >= s, { timeout: 30000, polling: 20 }, kRecorded + 0.1);
    return page.evaluate(() => intro.recordedAudio());
  });
}

const channel = (samples, side) => samples.filter((_, i) => i % 2 === side);
const silent = (samples) => samples.every((sample) => sample === 0);

describe('voices heard alone', () => {
  const context = browserAndSite();

  it('hands the output one voice alone, exactly as the whole mix has it on its side', async () => {
    const url = context.site.url;
    const every = await heardWith(context.browser, url, () => {});
    const right = await heardWith(context.browser, url, () => Module._intro_solo_voice(1));
    const left = await heardWith(context.browser, url, () => Module._intro_solo_voice(0));
    assert.ok(!silent(channel(every, 0)) && !silent(channel(every, 1)), 'the music plays on both sides');
    assert.equal(right.length, every.length);
    assert.ok(silent(channel(right, 0)), 'voice 1 alone: the left is silent');
    assert.deepEqual(channel(right, 1), channel(every, 1), "voice 1 alone: the right is the whole mix's");
    assert.ok(silent(channel(left, 1)), 'voice 0 alone: the right is silent');
    assert.deepEqual(channel(left, 0), channel(every, 0), "voice 0 alone: the left is the whole mix's");
  });

  it("the inspector's buttons solo, mute and hear every voice again, and show it", async () => {
    const url = `${context.site.url}?autostart&inspect&run-to=3.5&time-of-day=${kTimeOfDay}`;
    await withPage(context.browser, url, async (page) => {
      await waitForState(page, ['held']);
      await page.waitForSelector('#inspector .voice[data-voice="1"] .solo');
      const shown = () =>
        page.evaluate(() => ({
          heard: Module._intro_heard_voices() >>> 0,
          pressed: [...document.querySelectorAll('#inspector .voice')].map((row) => [
            Number(row.dataset.voice),
            row.querySelector('.solo').getAttribute('aria-pressed'),
            row.querySelector('.mute').getAttribute('aria-pressed'),
            row.classList.contains('unheard'),
          ]),
          every: !document.querySelector('#inspector .hear-every').hidden,
        }));
      const click = (selector) => page.click(`#inspector ${selector}`);
      await click('.voice[data-voice="1"] .solo');
      assert.deepEqual(await shown(), {
        heard: 0b10,
        pressed: [
          [0, 'false', 'true', true],
          [1, 'true', 'false', false],
        ],
        every: true,
      });
      await page.waitForFunction(() => document.title.endsWith(' - voice 1 alone'), { polling: 20 });
      await click('.voice[data-voice="1"] .solo');
      assert.equal((await shown()).heard, 0xffffffff, 'soloed again: every voice');
      await click('.voice[data-voice="0"] .mute');
      assert.deepEqual(await shown(), {
        heard: 0xfffffffe,
        pressed: [
          [0, 'false', 'true', true],
          [1, 'false', 'false', false],
        ],
        every: true,
      });
      await click('.hear-every');
      assert.deepEqual(await shown(), {
        heard: 0xffffffff,
        pressed: [
          [0, 'false', 'false', false],
          [1, 'false', 'false', false],
        ],
        every: false,
      });
    });
  });
});
