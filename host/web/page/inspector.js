// The page's inspector: the machine's state at the frame on the canvas, beside
// the picture (below it on narrow screens). The palette's 16 entries, a beam
// strip beside the picture marking the line of each palette write, the
// running voices over their sample's waveform (each heard alone or muted at a
// click), the output's oscilloscope and level meters, the scene and the last
// graphics call. Loaded by the player
// (page.js) only when first opened. What it shows of each frame is the
// program's state of it, computed into a view by the inspector's model that
// the window draws too (in the page's models module): this only draws it.

const kLines = 480;
const kEntries = 16;
const kLowestDb = -60; // the meters' left end
const kCardMemory = 1 << 20; // the card's memory as its mixer reads it, in bytes
// While playing, the panels follow the picture this often (as the bar's text
// moves ten times a second): faster than a person reads them, and the main
// thread stays with the picture and sound. A held frame shows at once.
const kShowEveryMs = 66;

const element = (tag, className, parent) => {
  const made = document.createElement(tag);
  if (className) made.className = className;
  if (parent) parent.appendChild(made);
  return made;
};
const cssColour = (rgb) => `#${rgb.toString(16).padStart(6, '0')}`;
const hex2 = (value) => value.toString(16).toUpperCase().padStart(2, '0');
// A level in dB as text; null is silence.
export const dbText = (db) => (db === null ? '\u2212\u221e dB' : `${db.toFixed(1).replace('-', '\u2212')} dB`);
export const panText = (pan) => `${pan}` + (pan === 0 ? ' (left)' : pan === 15 ? ' (right)' : '');
export const pitchText = (hz) => `${hz.toFixed(1)} Hz`;

// Sets a text or an attribute only when it changes: most of the state stays
// the same from one frame to the next, and an unchanged DOM costs nothing.
function put(node, text) {
  if (node.textContent !== text) node.textContent = text;
}

// Columns from their least to their greatest 16-bit sample, across a canvas, in one fill.
function drawColumns(context, columns, width, top, height) {
  const count = columns.lowest.length;
  context.beginPath();
  for (let i = 0; i < count; ++i) {
    const high = top + ((1 - columns.highest[i] / 32768) * height) / 2;
    const low = top + ((1 - columns.lowest[i] / 32768) * height) / 2;
    context.rect((i * width) / count, high, Math.max(1, width / count), Math.max(1, low - high));
  }
  context.fill();
}

// The 16 palette entries: each one's colour register and the DAC levels it
// selects, marked when this frame wrote the entry or the register it selects.
function paletteView(parent) {
  const grid = element('div', 'palette', parent);
  const swatches = [];
  for (let entry = 0; entry < kEntries; ++entry) {
    const swatch = element('div', 'swatch', grid);
    swatch.dataset.entry = String(entry);
    const colour = element('div', 'colour', swatch);
    const text = element('div', 'values', swatch);
    swatches.push({ swatch, colour, text });
  }
  return (view) => {
    swatches.forEach((shown, entry) => {
      const swatch = view.swatches[entry];
      const background = cssColour(swatch.rgb);
      if (shown.colour.dataset.rgb !== background) {
        shown.colour.style.backgroundColor = background;
        shown.colour.dataset.rgb = background;
      }
      put(shown.text, `${entry} \u2192 ${hex2(swatch.register)}h\n${swatch.levels.join(' ')}`);
      shown.swatch.dataset.register = String(swatch.register);
      shown.swatch.dataset.dac = swatch.levels.join(',');
      shown.swatch.classList.toggle('changed', swatch.changed);
    });
  };
}

// The beam strip: a tick at each line a palette write of the frame tore,
// laid beside the picture and scaled with it, so a tick lies level with the
// line. Writes the whole picture shows tear nothing and are counted instead.
function beamView(strip, summary) {
  const marks = [];
  return (view) => {
    while (marks.length < view.beam_marks.length) marks.push(element('div', 'beam-mark', strip));
    marks.forEach((mark, i) => {
      const line = view.beam_marks[i];
      mark.hidden = line === undefined;
      if (line === undefined) return;
      mark.dataset.line = String(line);
      mark.style.top = `${(100 * line) / kLines}%`;
    });
    put(
      summary,
      `${view.writes} palette writes in this frame` +
        (view.writes_in_blank ? `, ${view.writes_in_blank} in the retrace` : '') +
        ` \u00b7 ${view.graphics_calls} graphics calls so far`,
    );
  };
}

// The running voices, each a bar over its sample's waveform with the loop
// and the voice's place, an oscilloscope of its own output, and its volume,
// pan and pitch; and buttons that choose what the listener hears: a voice
// alone (solo again: every voice), a voice muted, every voice again. The
// program keeps the choice (`module`), across seeks and replays.
function voicesView(parent, module) {
  const list = element('div', 'voices', parent);
  const rows = new Map(); // voice number -> its row
  const every = element('button', 'hear-every', list);
  every.type = 'button';
  every.textContent = 'hear every voice';
  // The buttons as the program has the voices heard, at once: a held frame shows no new view.
  function showHeard() {
    const heard = module._intro_heard_voices() >>> 0;
    every.hidden = heard === 0xffffffff;
    for (const [number, row] of rows) {
      const bit = (1 << number) >>> 0;
      row.solo.setAttribute('aria-pressed', String(heard === bit));
      row.mute.setAttribute('aria-pressed', String((heard & bit) === 0));
      row.row.classList.toggle('unheard', (heard & bit) === 0);
    }
  }
  const chooser = (call) => () => {
    call();
    showHeard();
  };
  every.addEventListener(
    'click',
    chooser(() => module._intro_hear_every_voice()),
  );
  const kWidth = 320;
  const kHeight = 40;
  const kScopeHeight = 24; // the voice's own output over the frame
  // A waveform drawn once for each stretch of memory shown: the samples stay as the intro loaded them.
  const waveforms = new Map();
  function waveform(voice) {
    const key = `${voice.first}-${voice.last}-${voice.sixteen_bit}`;
    if (!waveforms.has(key)) {
      const canvas = new OffscreenCanvas(kWidth, kHeight);
      const context = canvas.getContext('2d');
      context.fillStyle = '#4a8';
      drawColumns(context, voice.waveform, kWidth, 0, kHeight);
      waveforms.set(key, canvas);
    }
    return waveforms.get(key);
  }
  function rowFor(number) {
    if (rows.has(number)) return rows.get(number);
    const row = element('div', 'voice', list);
    row.dataset.voice = String(number);
    const heading = element('div', 'voice-heading', row);
    const title = element('span', 'voice-title', heading);
    const button = (name, label, call) => {
      const made = element('button', name, heading);
      made.type = 'button';
      made.textContent = name;
      made.title = label;
      made.setAttribute('aria-pressed', 'false');
      made.addEventListener('click', chooser(call));
      return made;
    };
    const solo = button('solo', 'hear this voice alone (again: every voice)', () => module._intro_solo_voice(number));
    const mute = button('mute', 'mute this voice, or hear it again', () => module._intro_mute_voice(number));
    const canvas = element('canvas', 'wave', row);
    canvas.width = kWidth;
    canvas.height = kHeight;
    const scope = element('canvas', 'voice-scope', row);
    scope.width = kWidth;
    scope.height = kScopeHeight;
    const fields = element('div', 'voice-fields', row);
    const field = (name) => {
      const span = element('span', name, fields);
      span.dataset.field = name;
      return span;
    };
    const made = {
      row,
      title,
      solo,
      mute,
      context: canvas.getContext('2d'),
      scope: scope.getContext('2d'),
      volume: field('volume'),
      pan: field('pan'),
      pitch: field('pitch'),
      loop: field('loop'),
    };
    rows.set(number, made);
    showHeard();
    return made;
  }
  return (voices) => {
    showHeard();
    const numbers = new Set(voices.map((voice) => voice.voice));
    for (const [number, row] of rows) row.row.hidden = !numbers.has(number);
    for (const voice of voices) {
      const row = rowFor(voice.voice);
      put(row.title, `voice ${voice.voice}`);
      put(
        row.volume,
        dbText(voice.volume_db) +
          (voice.ramp === 'stopped' ? '' : ` \u2192 ${dbText(voice.ramp_target_db)} (${voice.ramp})`),
      );
      put(row.pan, `pan ${panText(voice.pan)}`);
      put(row.pitch, pitchText(voice.pitch_hz));
      const flags = [
        voice.looping ? (voice.bidirectional ? 'loops both ways' : 'loops') : 'one shot',
        voice.backward ? 'backward' : '',
        voice.sixteen_bit ? '16-bit' : '8-bit',
      ]
        .filter(Boolean)
        .join(', ');
      put(row.loop, `at ${voice.address.toFixed(1)} in ${voice.loop_start}\u2013${voice.loop_end}, ${flags}`);
      const context = row.context;
      context.clearRect(0, 0, kWidth, kHeight);
      context.drawImage(waveform(voice), 0, 0);
      context.fillStyle = 'rgba(255, 255, 255, .12)';
      context.fillRect(voice.loop_from * kWidth, 0, (voice.loop_to - voice.loop_from) * kWidth, kHeight);
      context.fillStyle = '#fc3';
      context.fillRect(Math.floor(voice.loop_from * kWidth), 0, 1, kHeight);
      context.fillRect(Math.floor(voice.loop_to * kWidth), 0, 1, kHeight);
      context.fillStyle = '#f44';
      context.fillRect(Math.floor(voice.place * kWidth) - 1, 0, 3, kHeight);
      row.scope.clearRect(0, 0, kWidth, kScopeHeight);
      row.scope.fillStyle = '#6c8';
      drawColumns(row.scope, voice.scope, kWidth, 0, kScopeHeight);
    }
  };
}

// The output over the frame, left and right, and a level meter for each.
function outputView(parent) {
  const box = element('div', 'output', parent);
  const canvas = element('canvas', 'scope', box);
  const kWidth = 320;
  const kHeight = 80;
  canvas.width = kWidth;
  canvas.height = kHeight;
  const context = canvas.getContext('2d');
  const meters = ['left', 'right'].map((side) => {
    const meter = element('div', 'meter', box);
    meter.dataset.side = side;
    const bar = element('div', 'level', meter);
    const text = element('span', 'peak', meter);
    return { bar, text };
  });
  return (card) => {
    context.clearRect(0, 0, kWidth, kHeight);
    context.fillStyle = '#333';
    context.fillRect(0, kHeight / 4, kWidth, 1);
    context.fillRect(0, (3 * kHeight) / 4, kWidth, 1);
    ['#6cf', '#f96'].forEach((colour, side) => {
      context.fillStyle = colour;
      drawColumns(context, card.output[side].scope, kWidth, (side * kHeight) / 2, kHeight / 2);
    });
    card.output.forEach((output, i) => {
      meters[i].bar.style.transform = `scaleX(${Math.max(0, 1 - output.peak_db / kLowestDb)})`;
      meters[i].bar.dataset.level = output.level;
      put(meters[i].text, `${i ? 'R' : 'L'} ${dbText(output.peak_db)}`);
    });
  };
}

// Its style sheet, before the inspector first shows.
await new Promise((resolve, reject) => {
  const sheet = element('link', '', document.head);
  sheet.onload = resolve;
  sheet.onerror = () => reject(new Error('inspector.css could not be loaded'));
  sheet.rel = 'stylesheet';
  sheet.href = new URL('inspector.css', import.meta.url).href;
});

// Builds the inspector beside `player` (the beam strip inside it, against the
// picture's edge); `module` is the running program and `models` the page's
// models module (page-models.js), which computes the view.
export function createInspector(player, module, models) {
  // The inspector's view of the frame on the canvas (null while the program
  // has no state for it): the program's state of it and the card's memory
  // copied to the models, which compute the view. Each room is asked for
  // before the heaps are read: a module's memory may grow, and its heap
  // with it, when it makes room.
  const viewOf = () => {
    const state = module._intro_inspector_state();
    if (!state) return null;
    const size = module._intro_inspector_state_size();
    const stateRoom = models._inspector_state_room(size);
    models.HEAPU8.set(module.HEAPU8.subarray(state, state + size), stateRoom);
    const memory = module._intro_card_memory();
    if (memory) {
      const memoryRoom = models._inspector_card_memory_room();
      models.HEAPU8.set(module.HEAPU8.subarray(memory, memory + kCardMemory), memoryRoom);
    }
    const view = models._inspector_view(memory ? 1 : 0);
    return view ? JSON.parse(models.UTF8ToString(view)) : null;
  };
  const panel = element('aside', '', document.body);
  panel.id = 'inspector';
  panel.setAttribute('aria-label', 'inspector');
  const strip = element('div', '', player);
  strip.id = 'beam';
  strip.setAttribute('aria-hidden', 'true');
  const heading = (words) => {
    element('h2', '', panel).textContent = words;
  };
  const where = element('div', 'where', panel);
  const scene = element('div', 'scene', where);
  const call = element('div', 'call', where);
  const moment = element('div', 'moment', where);
  const none = element('div', 'none', panel);
  heading('palette');
  const showPalette = paletteView(panel);
  const beamSummary = element('div', 'beam-summary', panel);
  const showBeam = beamView(strip, beamSummary);
  heading('card');
  const cardSummary = element('div', 'card-summary', panel);
  const showOutput = outputView(panel);
  const showVoices = voicesView(panel, module);
  let shownFrame = null;
  let shownAt = -Infinity;

  return {
    // The model's view of the frame on the canvas, as the panels draw it (for automation).
    view: viewOf,
    open(open) {
      document.body.classList.toggle('inspecting', open);
      shownFrame = null;
      shownAt = -Infinity;
    },
    // Shows the state of the frame on the canvas, once: a frame stays there
    // for several animation frames.
    show(frame) {
      const now = performance.now();
      if (frame === shownFrame || frame < 0 || now - shownAt < kShowEveryMs) return;
      shownAt = now;
      const view = viewOf();
      put(none, view ? '' : 'no state for this frame: it was shown before the inspector opened');
      if (!view) return;
      shownFrame = view.frame;
      panel.dataset.frame = String(view.frame);
      put(scene, view.scene);
      put(call, view.last_call === '' ? 'no graphics call yet' : view.last_call);
      put(moment, `frame ${view.frame} \u00b7 ${(view.time_ns / 1e9).toFixed(3)} s`);
      showPalette(view);
      showBeam(view);
      if (view.card) {
        put(
          cardSummary,
          `${view.card.active_voices} active voices \u00b7 mixing at ${view.card.mixing_rate_hz} Hz` +
            ` \u00b7 ${view.card.port_accesses} port accesses in this frame`,
        );
        showOutput(view.card);
        showVoices(view.card.voices);
      } else {
        put(cardSummary, 'no sound card');
        showVoices([]);
      }
    },
  };
}
