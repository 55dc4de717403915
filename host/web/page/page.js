// The page around the intro: URL parameters, data files, the cover, the
// canvas, the audio output, the keys and window.intro for automation. Linked
// after the web host's module code, so `Module` is the running program.
(function () {
  'use strict';

  const kWidth = 640;
  const kHeight = 480;
  const kDataFiles = ['EGAVGA.BGI', 'Lame.Snd'];
  // Parameters of the page itself; every other one must be a machine option.
  const kPageParameters = ['autostart', 'run-to', 'record-audio', 'start-at'];
  // The seeking keys, as the host's player controls number them.
  const kSeekKeys = { ArrowLeft: 1, ArrowRight: 2, Home: 3, PageUp: 4, PageDown: 5 };
  // A bad option or value, as on the command line.
  const kExitBadOption = 64;

  const params = new URLSearchParams(location.search);
  const screen = document.getElementById('screen');
  const cover = document.getElementById('cover');
  const consoleText = document.getElementById('console');
  const exitText = document.getElementById('exit-code');
  const picture = screen.getContext('2d', { alpha: false });

  const intro = {
    state: 'ready',
    exitCode: null,
    console: '',
    frame: -1,
    paused: false,
    muted: false,
    // latency: seconds from handing a sample to the output until it is heard.
    audio: { sampleRate: 0, framesPlayed: 0, peak: 0, latency: 0 },
    get machineTime() { return runtimeReady ? Module._intro_machine_seconds() : 0; },
  };
  window.intro = intro;

  let runtimeReady = false;
  let audioContext = null;
  let output = null;   // the worklet node
  let volume = null;   // its gain, for mute
  let recording = null;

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

  // ---- sound: an AudioWorklet fed by messages, so no shared memory is needed

  function workletMain() {
    class IntroOutput extends AudioWorkletProcessor {
      constructor() {
        super();
        this.queue = [];
        this.queued = 0;      // frames
        this.offset = 0;      // frames used of queue[0]
        this.played = 0;
        this.reported = 0;
        // More than this waiting (a stall of the page) is dropped, oldest first.
        this.mostQueued = Math.round(sampleRate * 0.1);
        this.port.onmessage = (event) => {
          this.queue.push(event.data);
          this.queued += event.data.length / 2;
          while (this.queued - this.offset > this.mostQueued && this.queue.length > 1) {
            this.queued -= this.queue.shift().length / 2;
            this.offset = 0;
          }
        };
      }
      process(inputs, outputs) {
        const left = outputs[0][0];
        const right = outputs[0][1];
        for (let i = 0; i < left.length && this.queue.length; ++i) {
          const chunk = this.queue[0];
          left[i] = chunk[2 * this.offset];
          right[i] = chunk[2 * this.offset + 1];
          ++this.played;
          if (++this.offset * 2 === chunk.length) {
            this.queue.shift();
            this.queued -= chunk.length / 2;
            this.offset = 0;
          }
        }
        if (this.played - this.reported >= sampleRate / 20) {
          this.reported = this.played;
          this.port.postMessage({ played: this.played, waiting: this.queued - this.offset });
        }
        return true;
      }
    }
    registerProcessor('intro-output', IntroOutput);
  }

  async function openAudio() {
    audioContext = new AudioContext({ latencyHint: 'interactive' });
    intro.audio.sampleRate = audioContext.sampleRate;
    const source = new Blob(['(' + workletMain.toString() + ')()'], { type: 'text/javascript' });
    const url = URL.createObjectURL(source);
    try {
      await audioContext.audioWorklet.addModule(url);
    } finally {
      URL.revokeObjectURL(url);
    }
    const node = new AudioWorkletNode(audioContext, 'intro-output', { outputChannelCount: [2] });
    node.port.onmessage = (event) => {
      intro.audio.framesPlayed = event.data.played;
      intro.audio.latency = event.data.waiting / audioContext.sampleRate + outputLatency();
    };
    volume = audioContext.createGain();
    volume.gain.value = intro.muted ? 0 : 1;
    node.connect(volume).connect(audioContext.destination);
    output = node;
  }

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

  // ---- the picture

  function showFrame() {
    if (!runtimeReady) return;
    const pixels = Module._intro_take_frame(audible() ? outputLatency() : 0);
    const number = Module._intro_shown_frame();
    if (pixels) {
      // Straight from the program's memory, without a copy of our own.
      const view = new Uint8ClampedArray(HEAPU8.buffer, pixels, 4 * kWidth * kHeight);
      picture.putImageData(new ImageData(view, kWidth, kHeight), 0, 0);
    }
    // Marks for measuring: the first picture, the run's start and end.
    if (intro.frame < 0 && number >= 0) performance.mark('intro-first-frame');
    intro.frame = number;
  }
  function animate() {
    showFrame();
    if (intro.state !== 'ended') requestAnimationFrame(animate);
  }

  function fitPicture() {
    const stage = screen.parentElement;
    const factor = runtimeReady ? Module._intro_scale_factor(stage.clientWidth, stage.clientHeight) : 1;
    screen.style.width = kWidth * factor + 'px';
    screen.style.height = kHeight * factor + 'px';
  }
  window.addEventListener('resize', fitPicture);
  document.addEventListener('fullscreenchange', fitPicture);

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen().catch(() => {});
  }

  // ---- controls

  function setPaused(paused) {
    if (intro.state !== 'running') return;
    intro.paused = paused;
    document.getElementById('pause').textContent = paused ? 'play' : 'pause';
  }
  function setMuted(muted) {
    intro.muted = muted;
    if (volume) volume.gain.value = muted ? 0 : 1;
    document.getElementById('mute').textContent = muted ? 'unmute' : 'mute';
  }
  document.getElementById('pause').addEventListener('click', () => setPaused(!intro.paused));
  document.getElementById('mute').addEventListener('click', () => setMuted(!intro.muted));
  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);
  screen.addEventListener('dblclick', toggleFullscreen);

  window.addEventListener('keydown', (event) => {
    const live = intro.state === 'running' || intro.state === 'held';
    let handled = true;
    if (event.key === 'F11') toggleFullscreen();
    else if (!live) handled = false;
    else if (event.key === 'Escape' || (event.ctrlKey && (event.key === 'c' || event.key === 'C'))) Module._intro_press_ctrl_c();
    else if (event.ctrlKey && (event.code === 'Pause' || event.key === 'Pause' || event.key === 'Cancel')) Module._intro_press_ctrl_break();
    else if (event.key === 'p' || event.key === 'P' || event.key === ' ') setPaused(!intro.paused);
    else if (event.key === 'm' || event.key === 'M') setMuted(!intro.muted);
    else if (event.key in kSeekKeys && intro.state === 'running' && !params.has('run-to')) {
      Module._intro_seek(kSeekKeys[event.key]);
    }
    else handled = false;
    if (handled) event.preventDefault();
  });
  // Browsers let sound start only after a gesture; the first one resumes it.
  const resumeSound = () => { if (audioContext && audioContext.state !== 'running') audioContext.resume(); };
  window.addEventListener('pointerdown', resumeSound);
  window.addEventListener('keydown', resumeSound);

  // ---- the text under the picture

  function write(text) {
    intro.console += text;
    consoleText.textContent = intro.console;
  }
  function ended(code) {
    intro.state = 'ended';
    intro.exitCode = code;
    intro.paused = false;
    exitText.textContent = 'exit code ' + code;
  }

  // ---- the run

  // What the page fetched, by DOS name; a missing or unreadable file stays
  // off the drive, so the program sees it missing as on a PC.
  const dataFiles = Promise.all(kDataFiles.map(async (name) => {
    try {
      const response = await fetch(name);
      return response.ok ? [name, new Uint8Array(await response.arrayBuffer())] : null;
    } catch (error) {
      return null;
    }
  }));
  const runtime = new Promise((resolve) => { Module.onRuntimeInitialized = resolve; });

  // The machine options from the URL; false (the message written) for a bad one.
  function applyOptions() {
    // No destructuring: the build's minifier mangles it.
    for (const parameter of params) {
      const name = parameter[0];
      const value = parameter[1];
      if (kPageParameters.includes(name)) continue;
      // Other parameters (a link's tracking, say) are not the page's.
      if (!withString(name, (n) => Module._intro_is_machine_option(n))) continue;
      const problem = withString(name, (n) => withString(value, (v) => Module._intro_set_option(n, v)));
      if (problem) {
        write(UTF8ToString(problem) + '\n');
        return false;
      }
    }
    return true;
  }
  function applyStartAt() {
    if (!params.has('start-at')) return true;
    const problem = withString(params.get('start-at'), (text) => Module._intro_set_start_at(text));
    if (problem) write(UTF8ToString(problem) + '\n');
    return !problem;
  }
  function withString(text, use) {
    const size = lengthBytesUTF8(text) + 1;
    const pointer = Module._malloc(size);
    stringToUTF8(text, pointer, size);
    try { return use(pointer); } finally { Module._free(pointer); }
  }
  function putFile(name, bytes) {
    const pointer = Module._malloc(bytes.length || 1);
    HEAPU8.set(bytes, pointer);
    withString(name, (n) => Module._intro_put_file(n, pointer, bytes.length));
    Module._free(pointer);
  }

  // The moment to run to, from run-to=SECONDS; -1 paced; null when malformed.
  function runToSeconds() {
    if (!params.has('run-to')) return -1;
    const text = params.get('run-to');
    const seconds = Number(text);
    if (text.trim() === '' || !Number.isFinite(seconds) || seconds < 0) {
      write("run-to: '" + text + "' is not a number of seconds\n");
      return null;
    }
    return seconds;
  }

  async function start() {
    const runTo = runToSeconds();
    if (runTo === null) return ended(kExitBadOption);
    if (runTo < 0) {
      try {
        await openAudio();
      } catch (error) {
        console.warn('intro: no sound: ' + error.message);
      }
    }
    if (params.has('record-audio') && intro.audio.sampleRate) {
      const seconds = Math.max(0, Number(params.get('record-audio')) || 0);
      const capacity = Math.round(seconds * intro.audio.sampleRate);
      recording = { capacity, frames: 0, samples: new Float32Array(2 * capacity) };
      intro.recordedAudio = () => Array.from(recording.samples.subarray(0, 2 * recording.frames));
    }
    await runtime;
    for (const file of await dataFiles) if (file) putFile(file[0], file[1]);
    if (!applyOptions() || !applyStartAt()) return ended(kExitBadOption);
    intro.state = 'running';
    requestAnimationFrame(animate);
    performance.mark('intro-running');
    const now = new Date();
    const code = await Module.ccall('intro_run', 'number',
      ['number', 'number', 'number', 'number', 'number', 'number'],
      [runTo, now.getHours(), now.getMinutes(), now.getSeconds(), Math.floor(now.getMilliseconds() / 10),
       intro.audio.sampleRate || 48000], { async: true });
    performance.mark('intro-ended');
    showFrame();
    ended(code);
  }

  Module.introPage = {
    clockSeconds,
    get paused() { return intro.paused; },
    audio: handAudio,
    console: write,
    held() {
      intro.state = 'held';
      showFrame();
    },
  };

  runtime.then(() => { runtimeReady = true; fitPicture(); });
  if (params.has('autostart')) {
    start();
  } else {
    cover.hidden = false;
    cover.addEventListener('click', () => { cover.hidden = true; start(); }, { once: true });
  }
})();
