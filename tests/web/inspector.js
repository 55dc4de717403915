// The inspector: held at moments of each kind of scene, its panels show the
// native run's --state line of the frame on the canvas, and the beam strip's
// marks lie level with the lines of that frame's palette writes; they show
// the inspector model's view of the frame, the JSON the page's models hand the
// page (the window's panel draws the same: tests/window). Opened on a
// paused run, it replays to the frame shown. On a phone it sits below the
// picture, which stays whole and exact.
'use strict';
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { describe, it } = require('node:test');
const { browserAndSite, withPage, waitForState, waitForHeldFrame } = require('./browser.js');
const { kBuild, kTimeOfDay, runNative, nativeReference } = require('./native.js');
const { sampledDifference } = require('./sampled.js');

const states = new Map();
// The native run's state lines by frame number, with these machine options.
function nativeStates(options = {}) {
  const optionArgs = Object.entries(options).flatMap((option) => [`--${option[0]}`, option[1]]);
  const key = optionArgs.join(' ');
  if (!states.has(key)) {
    const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'intro-states-')), 'states.jsonl');
    states.set(
      key,
      runNative(['--dos-directory', kBuild, '--state', file, ...optionArgs]).then((run) => {
        if (run.code !== 0) throw new Error(`the native run with --state ended with ${run.code}: ${run.stderr}`);
        // Each frame's whole state: a line lists only the voices' fields, the
        // card's count and rate, the last call and the count of calls that changed.
        const byFrame = new Map();
        const voices = {};
        let before = null;
        for (const line of fs.readFileSync(file, 'utf8').split('\n').filter(Boolean)) {
          const state = JSON.parse(line);
          if (!('frame' in state)) continue; // the header and the end
          if (before) {
            state.last_call = 'last_call' in state ? state.last_call : before.last_call;
            state.display.graphics_calls ??= before.display.graphics_calls;
            state.card = {
              active_voices: before.card.active_voices,
              mixing_rate_hz: before.card.mixing_rate_hz,
              ...state.card,
            };
          }
          before = state;
          for (const [number, fields] of Object.entries(state.card.voices))
            voices[number] = { ...voices[number], ...fields };
          state.card.voices = Object.entries(voices).map(([number, voice]) => ({ voice: Number(number), ...voice }));
          byFrame.set(state.frame, state);
        }
        return byFrame;
      }),
    );
  }
  return states.get(key);
}

// What the inspector shows, read from its DOM, and where the beam marks lie
// against the picture (CSS pixels from its top, and its height).
const shownState = (page) =>
  page.evaluate(() => {
    const panel = document.getElementById('inspector');
    const text = (selector, within = panel) => within.querySelector(selector).textContent;
    const screen = document.getElementById('screen').getBoundingClientRect();
    return {
      frame: Number(panel.dataset.frame),
      scene: text('.scene'),
      call: text('.call'),
      palette: [...panel.querySelectorAll('.swatch')].map((swatch) => ({
        register: Number(swatch.dataset.register),
        dac: swatch.dataset.dac,
        changed: swatch.classList.contains('changed'),
      })),
      beam: text('.beam-summary'),
      card: text('.card-summary'),
      meters: [...panel.querySelectorAll('.meter .peak')].map((peak) => peak.textContent),
      // The frame's output as the page holds it, interleaved left and right.
      output: [
        ...new Int16Array(
          Module.HEAPU8.buffer,
          Module._intro_inspector_output(),
          2 * Module._intro_inspector_output_samples(),
        ),
      ],
      voices: [...panel.querySelectorAll('.voice:not([hidden])')].map((row) => ({
        voice: Number(row.dataset.voice),
        volume: text('.volume', row),
        pan: text('.pan', row),
        pitch: text('.pitch', row),
        loop: text('.loop', row),
      })),
      marks: [...document.querySelectorAll('#beam .beam-mark:not([hidden])')].map((mark) => ({
        line: Number(mark.dataset.line),
        top: mark.getBoundingClientRect().top - screen.top,
        width: mark.getBoundingClientRect().width,
        stripWidth: document.getElementById('beam').getBoundingClientRect().width,
      })),
      // Each meter's peak in dB (as its text gives it) and the colour its bar is drawn in.
      meterColours: [...panel.querySelectorAll('.meter')].map((meter) => ({
        db: Number(
          meter
            .querySelector('.peak')
            .textContent.replace('\u2212', '-')
            .replace('\u221e', 'Infinity')
            .replace(/^[LR] /, '')
            .replace(' dB', ''),
        ),
        colour: getComputedStyle(meter.querySelector('.level')).backgroundColor,
      })),
      pictureHeight: screen.height,
    };
  });

// The card's 12-bit volume in dB: 2^E * (256 + M) of full level 2^15 * 511.
const db = (volume) => {
  if (volume === 0) return '\u2212\u221e dB';
  return (
    (20 * Math.log10((2 ** (volume >> 8) * (256 + (volume & 0xff))) / (2 ** 15 * 511)))
      .toFixed(1)
      .replace('-', '\u2212') + ' dB'
  );
};

// The meters' texts for a frame's output, interleaved left and right: the
// peak in dB of full scale, no lower than the floor of -96 dB.
function metersOf(output) {
  const peaks = [0, 0];
  output.forEach((sample, i) => {
    peaks[i % 2] = Math.max(peaks[i % 2], Math.abs(sample));
  });
  const text = (value) =>
    (value > 0 ? Math.max(-96, 20 * Math.log10(value / 32768)) : -96).toFixed(1).replace('-', '\u2212') + ' dB';
  return [`L ${text(peaks[0])}`, `R ${text(peaks[1])}`];
}

// What the inspector must show for a native state line.
function expectedFrom(line) {
  const { display, card } = line;
  const written = (entry) =>
    display.writes.some((write) =>
      write.kind === 'entry' ? write.index === entry : write.index === display.entries[entry],
    );
  const inPicture = display.writes.filter((write) => write.line !== null);
  const retrace = display.writes.length - inPicture.length;
  return {
    frame: line.frame,
    scene: line.scene === null ? 'start-up' : line.scene,
    call: line.last_call === null ? 'no graphics call yet' : line.last_call,
    palette: display.entries.map((register, entry) => ({
      register,
      dac: display.colours[entry].join(','),
      changed: written(entry),
    })),
    beam:
      `${display.writes.length} palette writes in this frame` +
      (retrace ? `, ${retrace} in the retrace` : '') +
      ` \u00b7 ${display.graphics_calls} graphics calls so far`,
    card: `${card.active_voices} active voices \u00b7 mixing at ${card.mixing_rate_hz} Hz \u00b7 ${card.port_accesses} port accesses in this frame`,
    voices: card.voices
      .filter((voice) => voice.running)
      .map((voice) => ({
        voice: voice.voice,
        volume: db(voice.volume) + (voice.ramp === 'stopped' ? '' : ` \u2192 ${db(voice.ramp_target)} (${voice.ramp})`),
        pan: `pan ${voice.pan}${voice.pan === 0 ? ' (left)' : voice.pan === 15 ? ' (right)' : ''}`,
        pitch: `${voice.pitch_hz.toFixed(1)} Hz`,
        loop:
          `at ${voice.address.toFixed(1)} in ${voice.loop_start}\u2013${voice.loop_end}, ` +
          [
            voice.looping ? (voice.bidirectional ? 'loops both ways' : 'loops') : 'one shot',
            voice.backward ? 'backward' : '',
            voice.sixteen_bit ? '16-bit' : '8-bit',
          ]
            .filter(Boolean)
            .join(', '),
      })),
    lines: inPicture.map((write) => write.line),
  };
}

// Waits until the inspector shows the frame on the canvas.
const inspectorShowsFrame = (page) =>
  page.waitForFunction(
    () => {
      const panel = document.getElementById('inspector');
      return panel && Number(panel.dataset.frame) === intro.frame;
    },
    { polling: 20, timeout: 30000 },
  );

describe('inspector', () => {
  const context = browserAndSite();

  const moments = [
    { what: 'a caption', runTo: 3.5 },
    { what: 'the mirrored lines', runTo: 12.2 },
    { what: 'the spoke chase', runTo: 30.0 },
    { what: 'the triple spoke chase', runTo: 38.0 },
    // Palette changes at once: they tear the picture at the beam's line.
    { what: 'the chase with the palette changed at once', runTo: 11.91, options: { 'palette-timing': 'immediate' } },
  ];
  for (const moment of moments) {
    it(`shows the native state of the frame held at ${moment.what} (run-to=${moment.runTo}), the beam marks at its lines`, async () => {
      const byFrame = await nativeStates(moment.options);
      const options = new URLSearchParams(moment.options || {}).toString();
      const url = `${context.site.url}?autostart&inspect&run-to=${moment.runTo}&time-of-day=${kTimeOfDay}&${options}`;
      await withPage(context.browser, url, async (page) => {
        await waitForState(page, ['held']);
        await inspectorShowsFrame(page);
        const shown = await shownState(page);
        const line = byFrame.get(shown.frame);
        assert.ok(line, `the native run has a state for frame ${shown.frame}`);
        const expected = expectedFrom(line);
        const { lines, ...panels } = expected;
        const { marks, pictureHeight, meters, meterColours, output, ...shownPanels } = shown;
        assert.deepEqual(shownPanels, panels);
        assert.deepEqual(meters, metersOf(output), "the meters show the peaks of the frame's output");
        assert.deepEqual(
          marks.map((mark) => mark.line),
          lines,
          'a mark for each write in the picture, at its line',
        );
        for (const mark of marks) {
          const level = (mark.line * pictureHeight) / 480;
          assert.ok(
            Math.abs(mark.top - level) < 0.5,
            `the mark of line ${mark.line} lies at ${mark.top}, not ${level}`,
          );
          assert.ok(
            mark.width >= 8 && mark.width === mark.stripWidth,
            `the mark of line ${mark.line} is ${mark.width} px wide, not across the strip`,
          );
        }
        // Green below -6 dB, yellow to -1 dB, red above: a quiet frame shows no red.
        for (const { db, colour } of meterColours) {
          const expectedColour = db < -6 ? 'rgb(34, 170, 102)' : db <= -1 ? 'rgb(204, 204, 51)' : 'rgb(238, 51, 51)';
          assert.equal(colour, expectedColour, `the meter at ${db} dB`);
        }
        if (moment.options) assert.ok(lines.length > 0, 'some writes of this frame tear the picture');
      });
    });
  }

  for (const runTo of [3.5, 30.0]) {
    it(`shows the inspector model's view of the frame held at ${runTo} s, as the program hands it`, async () => {
      const url = `${context.site.url}?autostart&inspect&run-to=${runTo}&time-of-day=${kTimeOfDay}`;
      await withPage(context.browser, url, async (page) => {
        await waitForState(page, ['held']);
        await inspectorShowsFrame(page);
        const shown = await shownState(page);
        const view = await page.evaluate(() => intro.inspectorView());
        // The number a panel's text gives, with the page's minus sign and infinity.
        const numberIn = (text) =>
          Number(
            text
              .replace('\u2212', '-')
              .replace('\u221e', 'Infinity')
              .match(/-?(\d+(\.\d+)?|Infinity)/)[0],
          );
        const near = (text, value) => Math.abs(numberIn(text) - (value ?? -Infinity)) <= 0.05;
        assert.equal(shown.frame, view.frame);
        assert.equal(shown.scene, view.scene);
        assert.equal(shown.call, view.last_call === '' ? 'no graphics call yet' : view.last_call);
        assert.deepEqual(
          shown.palette,
          view.swatches.map((swatch) => ({
            register: swatch.register,
            dac: swatch.levels.join(','),
            changed: swatch.changed,
          })),
        );
        assert.deepEqual(
          shown.marks.map((mark) => mark.line),
          view.beam_marks,
        );
        shown.meters.forEach((meter, side) => {
          assert.ok(near(meter, view.card.output[side].peak_db), meter);
        });
        assert.deepEqual(
          shown.voices.map((voice) => voice.voice),
          view.card.voices.map((voice) => voice.voice),
        );
        shown.voices.forEach((voice, i) => {
          const model = view.card.voices[i];
          assert.ok(near(voice.volume, model.volume_db), voice.volume);
          assert.ok(near(voice.pan, model.pan) && near(voice.pitch, model.pitch_hz), `${voice.pan}, ${voice.pitch}`);
          assert.ok(near(voice.loop, model.address), voice.loop);
        });
      });
    });
  }

  it('opened with I on a paused run, shows the frame held and its native state; closed, it shows none', async () => {
    const byFrame = await nativeStates();
    await withPage(
      context.browser,
      `${context.site.url}?autostart&time-of-day=${kTimeOfDay}&start-at=25`,
      async (page) => {
        await page.waitForFunction(() => intro.machineTime >= 25.5, { polling: 20, timeout: 30000 });
        await page.keyboard.press('p');
        await waitForHeldFrame(page);
        const paused = await page.evaluate(() => intro.frame);
        await page.keyboard.press('i');
        await inspectorShowsFrame(page);
        const shown = await shownState(page);
        assert.deepEqual(
          { frame: shown.frame, paused: await page.evaluate(() => intro.paused) },
          { frame: paused, paused: true },
          'replayed to the frame held, still paused',
        );
        assert.deepEqual(shown.palette, expectedFrom(byFrame.get(paused)).palette);
        await page.click('#link');
        assert.match(await page.evaluate(() => intro.link), /&inspect$/, 'the link opens the inspector again');
        await page.keyboard.press('i');
        const closed = await page.evaluate(() => ({
          shown: getComputedStyle(document.getElementById('inspector')).display,
          pressed: document.getElementById('inspect').getAttribute('aria-pressed'),
        }));
        assert.deepEqual(closed, { shown: 'none', pressed: 'false' });
      },
    );
  });

  it('sits below the picture on a phone (375x667 at scale 2), the picture whole and exact', async () => {
    const reference = await nativeReference();
    const page = await context.browser.newPage();
    try {
      await page.setViewport({ width: 375, height: 667, deviceScaleFactor: 2, hasTouch: true, isMobile: true });
      // Whole device pixels, as a phone shows them when asked.
      await page.goto(`${context.site.url}?autostart&inspect&run-to=3.5&scale=whole&time-of-day=${kTimeOfDay}`);
      await waitForState(page, ['held']);
      await inspectorShowsFrame(page);
      const boxes = await page.evaluate(() => {
        const box = (id) => document.getElementById(id).getBoundingClientRect().toJSON();
        const bar = box('bar');
        document.getElementById('bar').style.visibility = 'hidden';
        return {
          bar,
          screen: box('screen'),
          inspector: box('inspector'),
          beam: box('beam'),
          scale: intro.scale,
          frame: intro.frame,
          width: innerWidth,
          height: innerHeight,
        };
      });
      assert.equal(boxes.scale, 1);
      assert.deepEqual({ width: boxes.screen.width, height: boxes.screen.height }, { width: 320, height: 240 });
      assert.ok(
        boxes.screen.left >= 0 && boxes.screen.top >= 0 && boxes.beam.right <= boxes.width,
        `the picture ${JSON.stringify(boxes.screen)} and its beam strip are inside the viewport`,
      );
      // The player's bar between them, over neither.
      assert.ok(
        boxes.bar.top >= boxes.screen.bottom - 0.5 && boxes.inspector.top >= boxes.bar.bottom - 0.5,
        `the bar ${JSON.stringify(boxes.bar)} lies between the picture and the inspector`,
      );
      assert.ok(
        boxes.inspector.height > boxes.height / 3,
        `the inspector ${JSON.stringify(boxes.inspector)} lies below the picture`,
      );
      const shot = await page.screenshot({ type: 'png' });
      const difference = await sampledDifference(page, shot, reference.framePath(boxes.frame), {
        x: Math.round(boxes.screen.left * 2),
        y: Math.round(boxes.screen.top * 2),
        scale: 1,
      });
      assert.ok(difference.lit > 1000);
      assert.deepEqual({ count: difference.count, first: difference.first }, { count: 0, first: null });
    } finally {
      await page.close();
    }
  });
});
