// One model for both inspectors: what the page's panels show, read from
// their DOM, is the inspector model's output for the frame on the canvas,
// the JSON the program hands the page (the window draws the same model's
// output: tests/window/InspectorWindowTest.cpp).
'use strict';
const assert = require('node:assert/strict');
const { describe, it } = require('node:test');
const { browserAndSite, withPage, waitForState } = require('./browser.js');
const { kTimeOfDay } = require('./native.js');

// The number a panel's text gives, its minus sign and infinity as the page writes them.
const numberIn = (text) =>
  Number(
    text
      .replace('\u2212', '-')
      .replace('\u221e', 'Infinity')
      .match(/-?(\d+(\.\d+)?|Infinity)/)[0],
  );

describe('one inspector model', () => {
  const context = browserAndSite();
  for (const runTo of [3.5, 30.0]) {
    it(`the page's panels show the model's view of the frame held at ${runTo} s`, async () => {
      const url = `${context.site.url}?autostart&inspect&run-to=${runTo}&time-of-day=${kTimeOfDay}`;
      await withPage(context.browser, url, async (page) => {
        await waitForState(page, ['held']);
        await page.waitForFunction(
          () => Number(document.getElementById('inspector')?.dataset.frame) === intro.frame,
          { polling: 20, timeout: 30000 },
        );
        const { view, shown } = await page.evaluate(() => {
          const panel = document.getElementById('inspector');
          const text = (selector, within = panel) => within.querySelector(selector).textContent;
          return {
            view: JSON.parse(UTF8ToString(Module._intro_inspector_view())),
            shown: {
              frame: Number(panel.dataset.frame),
              scene: text('.scene'),
              call: text('.call'),
              swatches: [...panel.querySelectorAll('.swatch')].map((swatch) => ({
                register: Number(swatch.dataset.register),
                levels: swatch.dataset.dac.split(',').map(Number),
                colour: swatch.querySelector('.colour').dataset.rgb,
                changed: swatch.classList.contains('changed'),
              })),
              marks: [...document.querySelectorAll('#beam .beam-mark:not([hidden])')].map((mark) =>
                Number(mark.dataset.line),
              ),
              meters: [...panel.querySelectorAll('.meter')].map((meter) => ({
                peak: meter.querySelector('.peak').textContent,
                level: meter.querySelector('.level').dataset.level,
              })),
              voices: [...panel.querySelectorAll('.voice:not([hidden])')].map((row) => ({
                voice: Number(row.dataset.voice),
                volume: text('.volume', row),
                pan: text('.pan', row),
                pitch: text('.pitch', row),
                loop: text('.loop', row),
              })),
            },
          };
        });
        assert.equal(shown.frame, view.frame);
        assert.equal(shown.scene, view.scene);
        assert.equal(shown.call, view.last_call === '' ? 'no graphics call yet' : view.last_call);
        assert.deepEqual(
          shown.swatches,
          view.swatches.map((swatch) => ({
            register: swatch.register,
            levels: swatch.levels,
            colour: `#${swatch.rgb.toString(16).padStart(6, '0')}`,
            changed: swatch.changed,
          })),
        );
        assert.deepEqual(shown.marks, view.beam_marks);
        assert.ok(view.card, 'the machine has its card');
        shown.meters.forEach((meter, side) => {
          assert.equal(meter.level, view.card.output[side].level);
          assert.ok(Math.abs(numberIn(meter.peak) - view.card.output[side].peak_db) <= 0.05, meter.peak);
        });
        assert.deepEqual(
          shown.voices.map((voice) => voice.voice),
          view.card.voices.map((voice) => voice.voice),
        );
        shown.voices.forEach((voice, i) => {
          const model = view.card.voices[i];
          assert.ok(Math.abs(numberIn(voice.volume) - (model.volume_db ?? -Infinity)) <= 0.05, voice.volume);
          assert.equal(numberIn(voice.pan), model.pan);
          assert.ok(Math.abs(numberIn(voice.pitch) - model.pitch_hz) <= 0.05, voice.pitch);
          assert.ok(Math.abs(numberIn(voice.loop) - model.address) <= 0.05, voice.loop);
        });
      });
    });
  }
});
