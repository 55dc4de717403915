// The page around the intro: the player (cover, picture, bar with timeline,
// volume, fill, link, help and fullscreen), the audio output, the keys and
// window.intro for automation. Linked after the web host's module code, so
// `Module` is the running program; what the host knows (the parameters, the
// scenes, the keys, the volume, the scale, the exit codes) is asked of it.
// In a worker the same script learns the run's scenes and end instead.
(() => {
  'use strict';

  function withString(text, use) {
    const size = lengthBytesUTF8(text) + 1;
    const pointer = Module._malloc(size);
    stringToUTF8(text, pointer, size);
    try {
      return use(pointer);
    } finally {
      Module._free(pointer);
    }
  }
  function putFile(name, bytes) {
    const pointer = Module._malloc(bytes.length || 1);
    HEAPU8.set(bytes, pointer);
    withString(name, (n) => Module._intro_put_file(n, pointer, bytes.length));
    Module._free(pointer);
  }
  const sceneCount = () => Module._intro_scene_count();

  // ---- in a worker: the whole run unseen, for the timeline's marks and end

  if (typeof document === 'undefined') {
    Module.onRuntimeInitialized = () => {
      const job = self.introJob;
      withString(job.query, (q) => Module._intro_read_parameters(q));
      Module._intro_prepare(job.seed[0], job.seed[1], job.seed[2], job.seed[3]);
      for (const file of job.files) putFile(file.name, file.bytes);
      const end = Module._intro_learn();
      const starts = [];
      for (let i = 0; i < sceneCount(); ++i) starts.push(Module._intro_scene_start(i));
      postMessage({ end, starts });
    };
    return;
  }

  const kWidth = 640;
  const kHeight = 480;
  const kIdleMs = 2500; // the bar hides after this long without activity while playing
  const $ = (id) => document.getElementById(id);
  const player = $('player');
  const screen = $('screen');
  const cover = $('cover');
  const bar = $('bar');
  const timeline = $('timeline');
  const tip = $('tip');
  const help = $('help');
  const volumeInput = $('volume');
  // Desynchronized: a new picture goes to the screen from the canvas itself,
  // not with the page's next frame through the compositor's queue, which
  // took a third of the main thread's time in a chase. Where the browser
  // draws such a canvas into the screen's front buffer (ChromeOS), a picture
  // may tear; elsewhere each is shown whole.
  const picture = screen.getContext('2d', { alpha: false, desynchronized: true });
  const load = window.introLoad;

  const intro = {
    // 'failed' already when the loader could not get the program.
    state: window.intro.state,
    exitCode: null,
    console: '',
    frame: -1,
    // latency: seconds from handing a sample to the output until it is heard.
    audio: { sampleRate: 0, framesPlayed: 0, peak: 0, latency: 0 },
    // The run's end and scenes in machine time, once a worker has learnt them.
    timeline: { end: 0, scenes: [] },
    link: null,
    get scale() {
      return load.layout.scale;
    },
    get machineTime() {
      return runtimeReady ? Module._intro_machine_seconds() : 0;
    },
    get paused() {
      return runtimeReady && Module._intro_paused() === 1;
    },
    get muted() {
      return runtimeReady && Module._intro_muted() === 1;
    },
  };
  window.intro = intro;

  let runtimeReady = false;
  let monitor = null; // the monitor look, once first shown
  let monitorLoad = null;
  let runsTo = false;
  let fill = false;
  let hasRun = false;
  const fileProblems = [];
  let audioContext = null;
  let output = null; // the worklet node
  let gain = null;
  let recording = null;
  let lastActivity = performance.now();
  // While the timeline is dragged (or its arrow keys held): where its thumb is
  // (0 to 1), where the picture was last asked to show, and whether the run
  // played before, which the release resumes.
  let scrub = null;
  // The bar's text moves in tenths of a second: ten updates a second are
  // enough, and leave the main thread to the picture; events show at once.
  let stateShownAt = -Infinity;
  let tappedIdle = false; // the bar hidden by a tap on the picture
  let learnTheRunLater = null; // once the first frame is shown, so the two do not compete
  const failed = () => intro.state === 'failed';

  // ---- the page's clock: the audio output's once it plays, the browser's before

  const audible = () => output !== null && audioContext.state === 'running';
  const outputLatency = () => audioContext.outputLatency || audioContext.baseLatency || 0;
  const clock = { source: 'browser', base: performance.now() / 1000, sourceBase: performance.now() / 1000, last: 0 };
  function clockSeconds() {
    const playing = audible();
    const source = playing ? 'audio' : 'browser';
    const value = playing ? audioContext.currentTime : performance.now() / 1000;
    if (source !== clock.source) {
      clock.source = source;
      clock.base = clock.last;
      clock.sourceBase = value;
    }
    clock.last = Math.max(clock.last, clock.base + (value - clock.sourceBase));
    return clock.last;
  }

  // ---- sound: the loader's AudioWorklet (index.html), fed by messages

  async function openAudio() {
    audioContext = await load.audio;
    intro.audio.sampleRate = audioContext.sampleRate;
    const node = new AudioWorkletNode(audioContext, 'intro-output', { outputChannelCount: [2] });
    node.port.onmessage = (event) => {
      intro.audio.framesPlayed = event.data.played;
      intro.audio.latency = event.data.waiting / audioContext.sampleRate + outputLatency();
    };
    gain = audioContext.createGain();
    node.connect(gain).connect(audioContext.destination);
    output = node;
  }
  // A run-to page closes it again.
  const audioOpening = openAudio();
  audioOpening.catch(() => {});

  function handAudio(view) {
    const samples = view.slice();
    let peak = intro.audio.peak;
    for (let i = 0; i < samples.length; ++i) peak = Math.max(peak, Math.abs(samples[i]));
    intro.audio.peak = peak;
    if (recording && recording.frames < recording.capacity) {
      const frames = Math.min(samples.length / 2, recording.capacity - recording.frames);
      recording.samples.set(samples.subarray(0, 2 * frames), 2 * recording.frames);
      recording.frames += frames;
    }
    if (output) output.port.postMessage(samples, [samples.buffer]);
  }
  // Browsers let sound start only after a gesture; the first one resumes it.
  const resumeSound = () => {
    if (audioContext && audioContext.state === 'suspended') audioContext.resume();
  };

  // ---- the picture, placed by whole device pixels

  function showFrame() {
    const pixels = Module._intro_take_frame(audible() ? outputLatency() : 0);
    const number = Module._intro_shown_frame();
    if (pixels) {
      // Straight from the program's memory, without a copy of our own.
      const view = new Uint8ClampedArray(HEAPU8.buffer, pixels, 4 * kWidth * kHeight);
      picture.putImageData(new ImageData(view, kWidth, kHeight), 0, 0);
      if (monitor) monitor.show(view);
    }
    // Marks for measuring: the first picture, the run's start and end.
    if (intro.frame < 0 && number >= 0) {
      performance.mark('intro-first-frame');
      if (learnTheRunLater) setTimeout(learnTheRunLater, 0);
      learnTheRunLater = null;
    }
    intro.frame = number;
    if (inspector && inspecting) inspector.show(number);
  }

  // The loader's placement (index.html), again once the fill or the room changes.
  function fit() {
    load.layout.fill = fill;
    load.layout.place();
    if (monitor) monitor.fit();
  }
  document.addEventListener('fullscreenchange', () => {
    const full = !!document.fullscreenElement;
    name('fullscreen', full ? 'leave fullscreen' : 'fullscreen', 'F11', 'full');
  });

  // ---- the controls

  // A button's name and hover text, with its key, and its icon.
  function name(id, label, key, icon) {
    const button = $(id);
    button.setAttribute('aria-label', label);
    button.title = key ? label + ' (' + key + ')' : label;
    button.firstChild.firstChild.setAttribute('href', '#i-' + icon);
  }

  const playing = () => intro.state === 'running' && !intro.paused;
  const live = () => intro.state === 'running' || intro.state === 'ended';

  // On a phone, fullscreen turns the picture to landscape where the browser lets a page lock it.
  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else {
      document.documentElement
        .requestFullscreen()
        .then(() => {
          const turn = window.screen.orientation;
          if (load.layout.touch && turn && turn.lock) return turn.lock('landscape');
        })
        .catch(() => {});
    }
  }
  function toggleFill() {
    fill = !fill;
    $('fill').setAttribute('aria-pressed', String(fill));
    fit();
  }
  let focusBeforeHelp = null;
  // The keys' table, as the program's key table lists them, made when first
  // shown: none of it needs to be ready before the first frame.
  function listKeys() {
    const keys = $('keys');
    if (keys.rows.length) return;
    for (const row of UTF8ToString(Module._intro_key_help()).trim().split('\n')) {
      const line = keys.insertRow();
      for (const text of row.split('\t')) line.insertCell().textContent = text;
    }
  }
  function showHelp(open) {
    if (open === !help.hidden) return;
    if (open) listKeys();
    help.hidden = !open;
    $('help-button').setAttribute('aria-expanded', String(open));
    if (open) {
      focusBeforeHelp = document.activeElement;
      $('close-help').focus();
    } else if (focusBeforeHelp) {
      focusBeforeHelp.focus();
    }
  }
  function leaveHelpOrFullscreen() {
    if (!help.hidden) showHelp(false);
    else if (document.fullscreenElement) document.exitFullscreen();
  }
  function showVolume() {
    const muted = intro.muted;
    const db = Module._intro_volume_db();
    if (gain) gain.gain.value = Module._intro_volume_gain();
    volumeInput.value = db;
    volumeInput.setAttribute('aria-valuetext', muted ? 'muted' : db + ' dB');
    name('mute', muted ? 'unmute' : 'mute', 'M', muted ? 'muted' : 'sound');
  }
  function togglePause() {
    if (intro.state === 'ended') replay();
    else if (intro.state === 'running') Module._intro_set_paused(intro.paused ? 0 : 1);
  }
  // A seek asked after the end starts the next run there.
  function afterSeek() {
    if (intro.state === 'ended') replay();
  }

  let saidTimer = 0;
  function say(text) {
    $('said').textContent = text;
    clearTimeout(saidTimer);
    saidTimer = setTimeout(() => {
      $('said').textContent = '';
    }, 5000);
  }
  // Copies a link to the frame shown. Where the browser refuses the
  // clipboard, the link shows selected in a field with a copy button of its
  // own (and Ctrl+C copies it there too: see the keys).
  const share = $('share');
  const shareLink = $('share-link');
  async function copyLink() {
    const scale = fill === load.layout.touch ? -1 : fill ? 1 : 0;
    const query = UTF8ToString(Module._intro_link_query(scale, inspecting ? 1 : 0));
    const link = location.origin + location.pathname + query;
    intro.link = link;
    try {
      await navigator.clipboard.writeText(link);
      share.hidden = true;
      say('link copied: ' + link);
    } catch {
      shareLink.value = link;
      share.hidden = false;
      shareLink.focus();
      shareLink.select();
    }
  }
  // Should the browser refuse that too, the link stays there, selected.
  $('share-copy').addEventListener('click', () => {
    shareLink.select();
    if (!document.execCommand('copy')) return;
    shareLink.blur();
    share.hidden = true;
    say('link copied: ' + shareLink.value);
  });

  // The models that only the inspector and the monitor look need (the
  // module page-models.js), loaded when either is first shown.
  let modelsLoad = null;
  const loadModels = () => {
    modelsLoad = modelsLoad || import(new URL('page-models.js', location.href).href).then((script) => script.default());
    return modelsLoad;
  };

  // The inspector's script is loaded when it is first opened; the program
  // keeps the machine's states only while it is open.
  let inspecting = false;
  let inspector = null;
  let inspectorLoad = null;
  intro.inspectorView = () => (inspector ? inspector.view() : null);
  function setInspecting(open) {
    inspecting = open;
    $('inspect').setAttribute('aria-pressed', String(open));
    Module._intro_set_inspecting(open ? 1 : 0);
    // The page's address, not this script's (which runs from memory).
    inspectorLoad =
      inspectorLoad ||
      Promise.all([import(new URL('inspector.js', location.href).href), loadModels()]).then(([script, models]) => {
        inspector = script.createInspector(player, Module, models);
      });
    inspectorLoad.then(
      () => {
        inspector.open(inspecting);
        fit();
        if (inspecting) inspector.show(intro.frame);
      },
      (error) => say('the inspector could not be loaded: ' + error.message),
    );
  }

  // The monitor look (monitor-look.js, loaded when first shown) over the
  // exact picture, which stays drawn beneath it; without WebGL2 the page
  // says so once and stays exact.
  intro.look = 'exact';
  function showLook(on) {
    monitorLoad =
      monitorLoad ||
      Promise.all([import(new URL('monitor-look.js', location.href).href), loadModels()]).then(
        ([script, models]) => {
          monitor = script.createMonitorLook(player, screen, models, lookAsked(), () => load.layout.scale);
          if (!monitor) say('the monitor look needs WebGL2, which this browser does not give; the picture stays exact');
          else fit();
        },
        (error) => say('the monitor look could not be loaded: ' + error.message),
      );
    monitorLoad.then(() => {
      if (!monitor) return;
      if (on) monitor.show(picture.getImageData(0, 0, kWidth, kHeight).data);
      monitor.shown(on);
      intro.look = on ? 'monitor' : 'exact';
      Module._intro_set_look(on ? 1 : 0);
    });
    return monitorLoad;
  }
  function lookAsked() {
    const parts = UTF8ToString(Module._intro_look_asked()).split(',');
    return { mask: parts.includes('mask'), curvature: parts.includes('curvature') };
  }
  // What intro_key asks of the page, by its number (PageAction in host/web/PageKeys.h); 0 is nothing.
  const actions = [
    null,
    toggleFill,
    toggleFullscreen,
    () => showHelp(help.hidden),
    leaveHelpOrFullscreen,
    () => setInspecting(!inspecting),
    () => replay(),
    showVolume,
    () => showLook(intro.look !== 'monitor'),
  ];
  $('play').addEventListener('click', togglePause);
  $('mute').addEventListener('click', () => {
    Module._intro_set_muted(intro.muted ? 0 : 1);
    showVolume();
  });
  volumeInput.addEventListener('input', () => {
    Module._intro_set_muted(0);
    Module._intro_set_volume_db(Number(volumeInput.value));
    showVolume();
  });
  $('fill').addEventListener('click', toggleFill);
  $('link').addEventListener('click', copyLink);
  $('inspect').addEventListener('click', () => setInspecting(!inspecting));
  $('help-button').addEventListener('click', () => showHelp(help.hidden));
  $('close-help').addEventListener('click', () => showHelp(false));
  $('fullscreen').addEventListener('click', toggleFullscreen);
  // A clicked button takes no focus, so Space and K go on pausing the run
  // (a button reached with Tab keeps Space as its own).
  document.addEventListener('mousedown', (event) => {
    if (event.target.closest('button')) event.preventDefault();
  });
  // A tap between the bar's controls is the bar's: it reaches none of them.
  bar.addEventListener('click', () => {});

  // On the picture, as a video site's player has it: a click pauses and a
  // double-click is fullscreen; a tap shows or hides the bar, and a second
  // tap soon after on the left or right third seeks 10 s back or on.
  let idleAtTouch = false;
  let lastTap = { at: -Infinity, side: 0 };
  let touched = false;
  screen.addEventListener('pointerdown', (event) => {
    touched = event.pointerType === 'touch';
    idleAtTouch = !!shown.idle;
  });
  screen.addEventListener('pointerup', (event) => {
    if (event.pointerType !== 'touch') {
      togglePause();
      return;
    }
    const box = screen.getBoundingClientRect();
    const third = Math.floor((3 * (event.clientX - box.left)) / box.width);
    const side = third <= 0 ? -1 : third >= 2 ? 1 : 0;
    const now = performance.now();
    const second = now - lastTap.at < 300 && side !== 0 && side === lastTap.side; // ms
    lastTap = { at: second ? -Infinity : now, side };
    if (second) {
      if (live() && intro.timeline.end) {
        seekTo(Math.min(intro.timeline.end, Math.max(0, shownTarget() + 10 * side)));
        afterSeek();
      }
      tappedIdle = idleAtTouch;
      return;
    }
    tappedIdle = !idleAtTouch;
    if (tappedIdle) lastActivity = -Infinity;
    stateShownAt = -Infinity;
  });
  screen.addEventListener('dblclick', () => {
    if (!touched) toggleFullscreen();
  });

  // Activity shows the bar at once: before a Tab moves the focus, whose
  // controls a hidden bar would not take.
  function wake() {
    lastActivity = performance.now();
    tappedIdle = false;
    stateShownAt = -Infinity;
    if (shown.idle) {
      shown.idle = false;
      player.classList.remove('idle');
    }
  }
  // What a key does, as the program's key table says; false when it leaves the key to the browser.
  function pressKey(key, ctrl, repeated) {
    const effect = withString(key, (k) =>
      Module._intro_key(
        k,
        ctrl ? 1 : 0,
        repeated ? 1 : 0,
        live() ? 1 : 0,
        intro.state === 'running' || intro.state === 'held' ? 1 : 0,
      ),
    );
    if (effect < 0) return false;
    const action = actions[effect];
    if (action) action();
    else afterSeek();
    return true;
  }
  // Ctrl+C is the browser's copy while text is selected or a text field has the focus.
  const copying = () =>
    String(getSelection()).length > 0 || document.activeElement.matches('input:not([type=range]), textarea');
  window.addEventListener('keydown', (event) => {
    resumeSound();
    wake();
    if (event.altKey || event.metaKey || !runtimeReady) return;
    const target = event.target;
    const activates = event.key === ' ' || event.key === 'Enter';
    if (target === cover && activates) {
      event.preventDefault();
      activate();
      return;
    }
    // A focused button's, the link field's and the volume slider's own keys.
    if ((activates && target.matches('button')) || target === shareLink) return;
    if (target === volumeInput && /^(Arrow|Home|End|Page)/.test(event.key)) return;
    if (event.ctrlKey && (event.key === 'c' || event.key === 'C') && copying()) return;
    if (target === timeline && scrubByKey(event)) {
      event.preventDefault();
      return;
    }
    if (pressKey(event.key, event.ctrlKey, event.repeat)) event.preventDefault();
  });
  window.addEventListener('keyup', (event) => {
    if (scrub && scrub.byKey && /^Arrow(Left|Right)$/.test(event.key)) endScrub(seekToReleased);
  });
  window.addEventListener('pointerdown', resumeSound);
  for (const type of ['pointermove', 'pointerdown', 'focusin']) {
    window.addEventListener(type, wake, { passive: true });
  }

  // ---- the timeline: the run's machine time, a mark at each scene

  const sceneAt = (t) => {
    let found = null;
    for (const scene of intro.timeline.scenes) if (scene.start >= 0 && scene.start <= t) found = scene;
    return found;
  };
  const sceneTitle = (scene) => (scene ? scene.title : 'start-up');
  // Where a pointer stands on the timeline, 0 to 1.
  const along = (event) => {
    const box = timeline.getBoundingClientRect();
    return Math.min(1, Math.max(0, (event.clientX - box.left) / box.width));
  };
  // The scene whose mark lies within a finger's or a pointer's reach of `fraction`.
  function markNear(fraction, pointerType) {
    const reach = (pointerType === 'touch' ? 16 : 6) / timeline.getBoundingClientRect().width;
    let best = null;
    intro.timeline.scenes.forEach((scene, index) => {
      const distance = Math.abs(scene.start / intro.timeline.end - fraction);
      if (scene.start >= 0 && distance <= reach && (!best || distance < best.distance)) best = { index, distance };
    });
    return best;
  }
  function showTip(fraction) {
    const t = fraction * intro.timeline.end;
    tip.textContent = sceneTitle(sceneAt(t)) + ' \u00b7 ' + t.toFixed(1) + ' s';
    tip.style.left = 100 * fraction + '%';
    tip.hidden = false;
  }
  const seekable = () => live() && intro.timeline.end > 0;

  // Scrubbing: while the thumb moves, the run pauses and shows the frame under
  // it (a seek each animation frame it moved; a seek asked while a replay
  // runs retargets it); the release seeks there and plays on if it played.
  // A seek not yet shown is where the next one starts from, so quick ones add up.
  function shownTarget() {
    return Module._intro_seek_base();
  }
  function seekTo(seconds) {
    Module._intro_seek_to(seconds);
  }
  const seekToThumb = () => seekTo(scrub.at * intro.timeline.end);
  // The release's seek: none where the picture was already asked for the thumb's moment.
  const seekToReleased = () => {
    if (scrub.at !== scrub.asked) seekToThumb();
  };
  function beginScrub(at, byKey) {
    scrub = { at, asked: null, byKey, played: playing() };
    if (intro.state === 'running') Module._intro_set_paused(1);
  }
  function followThumb() {
    if (!scrub || scrub.at === scrub.asked || intro.state !== 'running') return;
    scrub.asked = scrub.at;
    seekToThumb();
  }
  function endScrub(seek) {
    seek();
    if (scrub.played) Module._intro_set_paused(0);
    scrub = null;
    afterSeek();
  }
  // The focused timeline's arrows: 5 s a press; held, a second a repeat, the picture following.
  function scrubByKey(event) {
    const back = event.key === 'ArrowLeft';
    if ((!back && event.key !== 'ArrowRight') || event.ctrlKey || event.shiftKey || !seekable()) return false;
    const end = intro.timeline.end;
    const from = scrub ? scrub.at * end : shownTarget();
    const at = Math.min(1, Math.max(0, (from + (event.repeat ? 1 : 5) * (back ? -1 : 1)) / end));
    if (!scrub) beginScrub(at, true);
    scrub.at = at;
    showTip(at);
    return true;
  }
  timeline.addEventListener('pointerdown', (event) => {
    if (!seekable() || scrub) return;
    timeline.setPointerCapture(event.pointerId);
    beginScrub(along(event), false);
    showTip(scrub.at);
  });
  timeline.addEventListener('pointermove', (event) => {
    if (!intro.timeline.end) return;
    if (scrub && !scrub.byKey) scrub.at = along(event);
    showTip(along(event));
  });
  timeline.addEventListener('pointerup', (event) => {
    if (!scrub || scrub.byKey) return;
    const fraction = along(event);
    const mark = markNear(fraction, event.pointerType);
    endScrub(() => {
      scrub.at = fraction;
      if (mark) Module._intro_seek_to_scene(mark.index);
      else seekToReleased();
    });
  });
  timeline.addEventListener('pointercancel', () => {
    if (scrub && !scrub.byKey) endScrub(seekToReleased);
  });
  timeline.addEventListener('pointerleave', () => {
    if (!scrub) tip.hidden = true;
  });
  timeline.addEventListener('focus', () => {
    if (intro.timeline.end) showTip(intro.machineTime / intro.timeline.end);
  });
  timeline.addEventListener('blur', () => {
    tip.hidden = true;
    if (scrub && scrub.byKey) endScrub(seekToReleased);
  });

  function learnTheRun(files, seed) {
    // The worker runs this same script with the module compiled here.
    const source =
      'var Module={instantiateWasm:function(i,d){var m=self.introJob.module;' +
      'WebAssembly.instantiate(m,i).then(function(x){d(x,m)});return{}}};' +
      'onmessage=function(e){self.introJob=e.data;importScripts(e.data.script)}';
    const url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
    const worker = new Worker(url);
    URL.revokeObjectURL(url);
    worker.onmessage = (event) => {
      worker.terminate();
      const scenes = intro.timeline.scenes;
      scenes.forEach((scene, i) => {
        scene.start = event.data.starts[i];
      });
      intro.timeline.end = event.data.end;
      Module._intro_set_length(event.data.end);
      timeline.setAttribute('aria-valuemax', event.data.end.toFixed(1));
      const marks = $('marks');
      for (const scene of scenes) {
        if (scene.start < 0) continue;
        const mark = document.createElement('div');
        mark.className = 'mark';
        mark.style.left = (100 * scene.start) / event.data.end + '%';
        marks.appendChild(mark);
      }
    };
    // The program's script and module as the page fetched them, not fetched again.
    Promise.all([load.wasm, load.script]).then(([module, script]) =>
      worker.postMessage({ module, script, query: location.search, seed, files: files.filter((file) => file.bytes) }),
    );
  }

  // ---- what the page shows of the state, each animation frame, written only when it changes

  const shown = {};
  function set(key, value, apply) {
    if (shown[key] === value) return;
    shown[key] = value;
    apply(value);
  }
  function showState() {
    const state = intro.state;
    const paused = intro.paused;
    const end = intro.timeline.end;
    // While scrubbing, the moment under the thumb.
    const t = scrub ? scrub.at * end : intro.machineTime;
    set('bar', !hasRun || failed() || state === 'ready', (waiting) => bar.classList.toggle('waiting', waiting));
    const button = state === 'ended' ? 'replay' : paused || state !== 'running' ? 'play' : 'pause';
    set('play', button, (label) => name('play', label, label === 'replay' ? '' : 'K, space', label));
    // The bar stays while paused or ended, while in use, and hides after a
    // while of playing, or at a tap on the picture.
    const inUse =
      scrub !== null ||
      !help.hidden ||
      bar.matches(':hover') ||
      (bar.contains(document.activeElement) && document.activeElement.matches(':focus-visible'));
    const idle = !inUse && (tappedIdle || (playing() && performance.now() - lastActivity > kIdleMs));
    set('idle', idle, (value) => player.classList.toggle('idle', value));
    // Hidden, the bar's look waits until it shows; its slider's value does not.
    if (!idle)
      set('time', t.toFixed(1) + (end ? ' / ' + end.toFixed(1) : '') + ' s', (text) => {
        $('time').textContent = text;
      });
    const at = end ? Math.min(1, t / end) : 0;
    if (!idle)
      set('at', at.toFixed(4), () => {
        $('played').style.transform = 'scaleX(' + at + ')';
        $('thumb').style.transform = 'translateX(' + 100 * at + '%)';
      });
    // Before the worker has learnt the moments, the scene the machine is in.
    const current = Module._intro_current_scene();
    const scene = end ? sceneAt(t) : current >= 0 ? intro.timeline.scenes[current] : null;
    set('value', t.toFixed(1), (value) => {
      timeline.setAttribute('aria-valuenow', value);
      timeline.setAttribute('aria-valuetext', value + ' s, ' + sceneTitle(scene));
      if (document.activeElement === timeline && end && !scrub) showTip(at);
    });
    set('label', 'picture: ' + sceneTitle(scene), (label) => screen.setAttribute('aria-label', label));
    const inRun = state === 'running' || state === 'held';
    const title = state === 'ended' ? 'plomf - ended' : inRun ? UTF8ToString(Module._intro_title()) : 'plomf';
    set('title', title, (text) => {
      document.title = text;
    });
    if (embedded) {
      const said = state === 'running' ? (paused ? 'paused' : 'playing') : state;
      set('told-state', said, () => tell({ event: 'state', state: said }));
      set('told-time', t.toFixed(1), () => tell({ event: 'time', time: Number(t.toFixed(3)) }));
    }
  }
  function animate(now) {
    if (failed()) return;
    showFrame();
    followThumb();
    if (now - stateShownAt >= 100 || scrub) {
      stateShownAt = now;
      showState();
    }
    requestAnimationFrame(animate);
  }

  // ---- the text over the picture

  function write(text) {
    intro.console += text;
    $('console').textContent = intro.console;
  }
  function ended(code) {
    intro.state = 'ended';
    intro.exitCode = code;
    $('exit-code').textContent = 'exit code ' + code;
    $('notice').textContent = fileProblems.join('\n');
    showState();
    if (embedded) tell({ event: 'ended', exitCode: code });
  }

  // ---- inside another page: its events told to it, its commands taken from it

  let embedded = false;
  const tell = (message) => window.parent.postMessage(Object.assign({ source: 'plomf' }, message), '*');
  const commands = {
    play() {
      if (intro.state === 'ready') activate();
      else if (intro.paused || intro.state === 'ended') togglePause();
    },
    pause() {
      if (playing()) togglePause();
    },
    seek(message) {
      if (typeof message.time !== 'number' || !live()) return;
      seekTo(Math.max(0, message.time));
      afterSeek();
    },
  };
  window.addEventListener('message', (event) => {
    // Only the page this one is embedded in commands it.
    if (!embedded || event.source !== window.parent || !event.data) return;
    const command = commands[event.data.command];
    if (command) command(event.data);
  });

  // ---- the run

  async function run() {
    hasRun = true;
    showState();
    performance.mark('intro-running');
    let code;
    try {
      code = await Module.ccall('intro_run', 'number', ['number'], [intro.audio.sampleRate || 48000], { async: true });
    } catch (error) {
      load.fail('the intro stopped: ' + error.message);
      return;
    }
    performance.mark('intro-ended');
    showFrame();
    ended(code);
  }
  function replay() {
    if (intro.state !== 'ended' || !hasRun) return;
    intro.console = '';
    intro.exitCode = null;
    for (const id of ['console', 'exit-code', 'notice']) $(id).textContent = '';
    intro.state = 'running';
    run();
  }
  // The cover's click, or Enter or Space on it.
  function activate() {
    if (intro.state !== 'ready') return;
    cover.hidden = true;
    resumeSound();
    intro.state = 'running';
    wake();
    if (runsTo) run();
    else Module._intro_set_paused(0);
  }
  cover.addEventListener('click', activate);

  async function start() {
    runtimeReady = true;
    const problem = withString(location.search, (query) => Module._intro_read_parameters(query));
    if (problem) {
      cover.hidden = true;
      // A long name or value (a pasted text, say) shows by its first 80 characters.
      let message = UTF8ToString(problem);
      for (const pair of new URLSearchParams(location.search)) {
        for (const text of pair) {
          const characters = [...text];
          if (characters.length > 80) message = message.split(text).join(characters.slice(0, 80).join('') + '\u2026');
        }
      }
      write(message + '\n');
      ended(Module._intro_usage_exit_code());
      return;
    }
    for (let i = 0; i < sceneCount(); ++i) {
      intro.timeline.scenes.push({
        name: UTF8ToString(Module._intro_scene_name(i)),
        title: UTF8ToString(Module._intro_scene_title(i)),
        start: -1,
      });
    }
    volumeInput.min = Module._intro_volume_lowest_db();
    volumeInput.step = Module._intro_volume_step_db();
    const fills = Module._intro_fills();
    fill = fills < 0 ? load.layout.touch : fills === 1;
    embedded = Module._intro_embeds() === 1 && window.parent !== window;
    document.body.classList.toggle('embed', Module._intro_embeds() === 1);
    $('fill').setAttribute('aria-pressed', String(fill));
    runsTo = Module._intro_runs_to() === 1;
    if (Module._intro_inspects() === 1) setInspecting(true);
    if (UTF8ToString(Module._intro_look_asked()) !== 'exact') showLook(true);
    fit();
    const files = await load.files;
    for (const file of files) {
      if (file.bytes) putFile(file.name, file.bytes);
      else fileProblems.push(file.problem);
    }
    const now = new Date();
    const seed = [now.getHours(), now.getMinutes(), now.getSeconds(), Math.floor(now.getMilliseconds() / 10)];
    Module._intro_prepare(seed[0], seed[1], seed[2], seed[3]);
    learnTheRunLater = () => learnTheRun(files, seed);
    try {
      await audioOpening;
    } catch (error) {
      console.warn('plomf: no sound: ' + error.message);
    }
    if (runsTo && audioContext) {
      // Unpaced to a moment: silent.
      audioContext.close();
      output = null;
      intro.audio.sampleRate = 0;
    }
    showVolume();
    const keep = Module._intro_record_audio_seconds();
    if (keep >= 0 && intro.audio.sampleRate) {
      const capacity = Math.round(keep * intro.audio.sampleRate);
      recording = { capacity, frames: 0, samples: new Float32Array(2 * capacity) };
      intro.recordedAudio = () => Array.from(recording.samples.subarray(0, 2 * recording.frames));
    }
    if (failed()) return;
    requestAnimationFrame(animate);
    if (Module._intro_autostart() === 1) {
      cover.hidden = true;
      intro.state = 'running';
      run();
      return;
    }
    // Under the cover the run waits, paused on its first frame (start-at's
    // when given), for the click that starts it with sound.
    if (!runsTo) {
      Module._intro_set_paused(1);
      run();
    }
    intro.state = 'ready';
    $('cover-text').textContent = 'click to start';
    cover.setAttribute('aria-label', 'start the intro');
    $('progress').classList.add('done');
  }

  Module.introPage = {
    clockSeconds,
    audio: handAudio,
    console: write,
    held() {
      intro.state = 'held';
      showFrame();
      showState();
    },
  };
  Module.onRuntimeInitialized = () => {
    if (!failed()) start();
  };
})();
