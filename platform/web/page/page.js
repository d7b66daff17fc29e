// The page around the show: fetches the program and the three media files,
// asks for a gesture where the browser wants one before sound, runs the show
// (a fresh instance of the program for every run), and offers the visitor's
// own files, a restart and full screen. <body data-state> follows it:
// loading (until the first run starts, the Play control included), playing,
// ended; <body data-runs> counts the runs started.
'use strict';

(() => {
  const mediaNames = ['ka.jp', 'lo.jp', 'music.ogg'];
  const pictureNames = ['ka.jp', 'lo.jp'];
  const tuneName = 'music.ogg';
  const pointerShownMs = 2500;

  const body = document.body;
  const stage = document.getElementById('stage');
  const canvas = document.getElementById('canvas');
  const panel = document.getElementById('panel');
  const panelTitle = document.getElementById('panel-title');
  const panelText = document.getElementById('panel-text');
  const panelButton = document.getElementById('panel-button');
  const filesLine = document.getElementById('files');
  const picker = document.getElementById('picker');
  const restartButton = document.getElementById('restart');
  const endButton = document.getElementById('end');
  const samplesButton = document.getElementById('samples');
  const saveButton = document.getElementById('save');
  const toldLine = document.getElementById('told');
  const controls = document.getElementById('controls');
  const fullscreenButton = document.getElementById('fullscreen');

  // What each file name holds in the program's file system: the bytes and
  // where they came from; null leaves the file out, as a missing file.
  const media = {};
  const samples = {};       // the page's own media, as fetched
  let program = null;       // the compiled WebAssembly module
  let show = null;          // the running program's module object
  let restartPending = false;

  function setState(state) {
    body.dataset.state = state;
  }

  // --- the panel over the canvas ---

  let panelAction = null;
  panelButton.addEventListener('click', () => {
    const action = panelAction;
    closePanel();
    if (action) action();
  });

  function openPanel(title, text, button, action) {
    panelTitle.textContent = title;
    panelText.textContent = text;
    panelButton.textContent = button;
    panelAction = action;
    panel.classList.add('open');
    panelButton.focus();
  }

  function closePanel() {
    panel.classList.remove('open');
    panelAction = null;
    canvas.focus();
  }

  // The program's message boxes: modal until OK.
  function showMessage(title, text) {
    return new Promise((resolve) => openPanel(title, text, 'OK', resolve));
  }

  // --- loading ---

  // What index.html asked for as soon as it was read, else nothing.
  const early = window.drifnoxEarly || { media: {} };

  async function fetchBytes(name) {
    try {
      const response = await (early.media[name] || fetch(name));
      return response.ok ? new Uint8Array(await response.arrayBuffer()) : null;
    } catch (error) {
      return null;
    }
  }

  async function compileProgram() {
    if (WebAssembly.compileStreaming) {
      try {
        return await (early.program || WebAssembly.compileStreaming(fetch('drifnox.wasm')));
      } catch (error) {
        // A server that does not say application/wasm: compile the bytes.
      }
    }
    const response = await fetch('drifnox.wasm');
    if (!response.ok) throw new Error(`drifnox.wasm: ${response.status} ${response.statusText}`);
    return WebAssembly.compile(await response.arrayBuffer());
  }

  function loadScript(src) {
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = src;
      script.onload = resolve;
      script.onerror = () => reject(new Error(`${src} did not load`));
      document.head.appendChild(script);
    });
  }

  // All at once: the program compiles while its glue and the media arrive.
  async function load() {
    const compiling = compileProgram();
    const glue = loadScript('drifnox.js');
    const fetched = await Promise.all(mediaNames.map(fetchBytes));
    mediaNames.forEach((name, index) => {
      media[name] = fetched[index] && { bytes: fetched[index], from: 'sample' };
      samples[name] = media[name];
    });
    showFiles();
    [program] = await Promise.all([compiling, glue]);
  }

  // --- running ---

  // A sound output for one run (the program closes it at its end), and
  // whether the browser lets it play now.
  function makeAudioContext() {
    const Context = window.AudioContext || window.webkitAudioContext;
    return Context ? new Context() : null;
  }

  function soundAllowed(context) {
    return !context || context.state === 'running';
  }

  function run(audioContext) {
    closePanel();
    body.dataset.runs = String(Number(body.dataset.runs || 0) + 1);
    setState('playing');
    const module = {
      canvas,
      // The program's sound output starts on this context and closes it,
      // or moves to one at the tune's own rate (Module.audioContext) and
      // closes that.
      audioContext: audioContext || makeAudioContext(),
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(program, imports).then((instance) => receive(instance),
                                                       (error) => failed(module, error));
        return {};
      },
      preRun: [() => {
        for (const name of mediaNames) {
          if (media[name]) module.FS.writeFile(name, media[name].bytes);
        }
      }],
      print: () => {},
      printErr: (text) => console.warn(text),
      showMessage,
      onShowEvent: (event) => {
        if (event === 'ended') ended(module);
      },
      onAbort: (reason) => failed(module, reason),
    };
    show = module;
    createDrifnox(module).catch((error) => failed(module, error));
  }

  function ended(module) {
    if (show !== module) return;
    show = null;
    if (restartPending) {
      restartPending = false;
      run();
      return;
    }
    setState('ended');
    openPanel('The show has ended', '', 'Play again', () => run(makeAudioContext()));
  }

  function failed(module, error) {
    if (show !== module) return;
    show = null;
    // A program that stopped half-way no longer fills its sound.
    if (module.audioContext && module.audioContext.state !== 'closed') module.audioContext.close();
    restartPending = false;
    setState('ended');
    openPanel('The show stopped', String(error && error.message || error), 'Try again',
              () => run(makeAudioContext()));
  }

  // Ends the running show as Escape does (the page on a phone has no
  // Escape, and the show never ends by itself).
  function end() {
    if (!show) return;
    restartPending = false;
    show.stopRequested = true;
  }

  // Ends the running show as Escape does and starts it again with the
  // current files; with no show running, starts one.
  function restart() {
    if (!program) return;
    if (show) {
      restartPending = true;
      show.stopRequested = true;
    } else if (body.dataset.state !== 'loading') {
      run(makeAudioContext());
    }
  }

  async function start() {
    const loading = load();
    // Making a context can hold the page up a while: meanwhile the program
    // and the media load.
    const audioContext = makeAudioContext();
    try {
      await loading;
    } catch (error) {
      if (audioContext) audioContext.close();
      setState('ended');
      openPanel('The show could not load', String(error && error.message || error), 'Reload',
                () => location.reload());
      return;
    }
    if (soundAllowed(audioContext)) {
      run(audioContext);
      return;
    }
    // The browser starts sound only after a gesture: ask for one.
    openPanel('', '', 'Play', () => {
      // The program may close the context (for one at the tune's rate)
      // before this resume completes.
      audioContext.resume().catch(() => {});
      run(audioContext);
    });
  }

  // --- the visitor's own files ---

  // What a file holds, from its first bytes: 'picture' (JPEG, PNG, GIF,
  // WebP, AVIF, BMP), 'sound' (Ogg, MP3, FLAC, WAV, AAC, MP4 audio) or
  // 'other'.
  function kindOf(bytes) {
    const text = (at, word) => Array.from(word).every((c, i) => bytes[at + i] === c.charCodeAt(0));
    if (bytes[0] === 0xff && bytes[1] === 0xd8) return 'picture';
    if (bytes[0] === 0x89 && text(1, 'PNG')) return 'picture';
    if (text(0, 'GIF8') || text(0, 'BM') || (text(0, 'RIFF') && text(8, 'WEBP'))) return 'picture';
    if (text(4, 'ftyp') && ['avif', 'avis', 'heic', 'mif1'].some((brand) => text(8, brand))) {
      return 'picture';
    }
    if (text(0, 'OggS') || text(0, 'ID3') || text(0, 'fLaC') || (text(0, 'RIFF') && text(8, 'WAVE')) ||
        text(4, 'ftyp') || (bytes[0] === 0xff && (bytes[1] & 0xe0) === 0xe0)) {
      return 'sound';
    }
    return 'other';
  }

  // The converter runs in workers, fetched when the first file is picked:
  // one for pictures and one for tunes, so a photo and a song convert side
  // by side.
  const converters = {};
  const pending = new Map();
  let nextJob = 0;

  function converterFor(kind) {
    if (!converters[kind]) {
      const worker = new Worker('convert_worker.js');
      worker.onmessage = ({ data }) => {
        const waiting = pending.get(data.id);
        pending.delete(data.id);
        if (data.error) waiting.reject(new Error(data.error));
        else waiting.resolve(data);
      };
      worker.onerror = (event) => {
        event.preventDefault();
        for (const [id, waiting] of pending) {
          if (waiting.worker !== worker) continue;
          waiting.reject(new Error('the converter did not load'));
          pending.delete(id);
        }
        delete converters[kind];
      };
      converters[kind] = worker;
    }
    return converters[kind];
  }

  function askConverter(job, transfer) {
    const worker = converterFor(job.kind === 'picture' ? 'picture' : 'tune');
    const id = nextJob++;
    return new Promise((resolve, reject) => {
      pending.set(id, { resolve, reject, worker });
      worker.postMessage({ id, ...job }, transfer);
    });
  }

  const convertPicture = (bytes) =>
    askConverter({ kind: 'picture', bytes, fit: 'cover', focus: 0.5 }, [bytes.buffer]);

  // The browser decodes the tune and resamples it to 22050 Hz, mixed down
  // to mono (a 5.1 mix leaves out its low-frequency channel); the worker
  // then filters and encodes it.
  async function resampledTune(bytes) {
    const decoded = await new OfflineAudioContext(1, 1, 22050).decodeAudioData(bytes.slice().buffer);
    const channels = Array.from({ length: decoded.numberOfChannels }, (_, c) => c)
      .filter((c) => !(decoded.numberOfChannels === 6 && c === 3));
    const mono = new Float32Array(decoded.length);
    for (const c of channels) {
      const data = decoded.getChannelData(c);
      for (let i = 0; i < mono.length; ++i) mono[i] += data[i] / channels.length;
    }
    return mono;
  }

  async function convertTune(bytes) {
    const { asMeant, told: what } = await askConverter({ kind: 'tune-check', bytes: bytes.slice() }, []);
    if (asMeant) return { bytes, told: what };
    let samples;
    try {
      samples = await resampledTune(bytes);
    } catch (error) {
      throw new Error('the browser can\'t decode it');
    }
    return askConverter({ kind: 'tune', samples }, [samples.buffer]);
  }

  // What became of each file picked, for the line under the files.
  let told = [];

  // A picture is fitted to what the show shows, a tune made 22050 Hz mono
  // Ogg Vorbis (each used as it is when it already suits the show); a sound
  // never goes into a picture's place.
  async function prepare(file, bytes) {
    const kind = kindOf(bytes);
    if (kind === 'other') return { kind, told: `${file.name}: not used: not a picture or a tune` };
    try {
      const { bytes: made, told: what } =
        kind === 'picture' ? await convertPicture(bytes) : await convertTune(bytes);
      return { kind, entry: { bytes: made, from: file.name }, told: `${file.name}: ${what}` };
    } catch (error) {
      return { kind: 'other', told: `${file.name}: not used (${error.message})` };
    }
  }

  // Files named as the show names them take that place when they hold what
  // it holds; otherwise pictures take ka.jp and lo.jp in the order given and
  // the first sound the tune.
  async function useFiles(fileList) {
    const files = Array.from(fileList);
    if (files.length === 0) return;
    toldLine.textContent = 'Fitting your files…';
    const prepared = await Promise.all(files.map(async (file) =>
      ({ file, ...(await prepare(file, new Uint8Array(await file.arrayBuffer()))) })));
    const chosen = {};
    const pictures = [];
    for (const { file, kind, entry } of prepared) {
      const slot = kind === 'picture' ? pictureNames : kind === 'sound' ? [tuneName] : [];
      if (slot.includes(file.name) && !chosen[file.name]) {
        chosen[file.name] = entry;
      } else if (kind === 'sound') {
        if (!chosen[tuneName]) chosen[tuneName] = entry;
      } else if (kind === 'picture') {
        pictures.push(entry);
      }
    }
    for (const name of pictureNames) {
      if (!chosen[name] && pictures.length > 0) chosen[name] = pictures.shift();
    }
    told = prepared.map(({ told: what }) => what);
    toldLine.textContent = told.join(' · ');
    if (Object.keys(chosen).length === 0) return;
    Object.assign(media, chosen);
    showFiles();
    restart();
  }

  function showFiles() {
    filesLine.textContent = mediaNames.map((name) => {
      const entry = media[name];
      return `${name}: ${entry ? entry.from : 'none'}`;
    }).join(' · ');
    samplesButton.disabled = mediaNames.every((name) => media[name] === samples[name]);
  }

  // Back to our own media.
  samplesButton.addEventListener('click', () => {
    Object.assign(media, samples);
    told = [];
    toldLine.textContent = '';
    showFiles();
    restart();
  });

  // Saves the three files the show now uses, under their own names, for the
  // native programs.
  saveButton.addEventListener('click', () => {
    for (const name of mediaNames) {
      if (!media[name]) continue;
      const link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([media[name].bytes]));
      link.download = name;
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    }
  });

  picker.addEventListener('change', () => {
    useFiles(picker.files);
    picker.value = '';
  });

  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    body.classList.add('dragging');
  });
  document.addEventListener('dragleave', (event) => {
    if (!event.relatedTarget) body.classList.remove('dragging');
  });
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    body.classList.remove('dragging');
    if (event.dataTransfer) useFiles(event.dataTransfer.files);
  });

  restartButton.addEventListener('click', restart);
  endButton.addEventListener('click', end);

  // --- full screen ---

  fullscreenButton.addEventListener('click', () => {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch(() => {});
    }
  });

  document.addEventListener('fullscreenchange', () => {
    const full = document.fullscreenElement === stage;
    fullscreenButton.textContent = full ? 'Leave full screen' : 'Full screen';
    // Escape belongs to the show: where the browser allows it, a short press
    // reaches the page and a long one leaves full screen.
    if (navigator.keyboard && navigator.keyboard.lock) {
      if (full) {
        navigator.keyboard.lock(['Escape']).catch(() => {});
      } else {
        navigator.keyboard.unlock();
      }
    }
    canvas.focus();
  });

  // --- keys and pointer ---

  // The show reads only Escape; the browser's own keys (focus moves,
  // shortcuts, function keys) and keys typed on the page's controls stay the
  // page's and never reach the program, which would swallow them.
  const browserKeys = new Set(['Tab', 'Backspace', 'ArrowLeft', 'ArrowRight', 'ArrowUp',
                               'ArrowDown', 'Enter', ' ']);
  function keepBrowserKeys(event) {
    if (event.key === 'Escape') return;
    const onControl = event.target instanceof Element &&
                      event.target.closest('#controls, #panel');
    if (onControl || event.ctrlKey || event.metaKey || event.altKey ||
        browserKeys.has(event.key) || /^F\d+$/.test(event.key)) {
      event.stopImmediatePropagation();
    }
  }
  // keypress too: a control's Enter acts on it, which the program would cancel.
  for (const type of ['keydown', 'keypress', 'keyup']) {
    window.addEventListener(type, keepBrowserKeys, true);
  }

  let pointerTimer = 0;
  document.addEventListener('pointermove', (event) => {
    if (event.pointerType === 'touch') return;  // a touch's drag: taps decide
    body.classList.add('pointer');
    clearTimeout(pointerTimer);
    pointerTimer = setTimeout(() => body.classList.remove('pointer'), pointerShownMs);
  });

  // A touch screen sends no pointer moves between taps: a tap outside the
  // controls shows them, the next one outside hides them again.
  document.addEventListener('pointerdown', (event) => {
    if (event.pointerType !== 'touch') return;
    const onControls = event.target instanceof Element &&
                       event.target.closest('#controls, #panel');
    if (!onControls) body.classList.toggle('tapped');
  });

  // --- where the controls stand ---

  // Least room, in CSS pixels, beside or below the canvas that takes the
  // controls without covering it.
  const besideRoom = 130;
  const belowRoom = 80;

  function placeControls() {
    const box = canvas.getBoundingClientRect();
    const right = window.innerWidth - box.right;
    const below = window.innerHeight - box.bottom;
    let place = 'over';
    if (!document.fullscreenElement && right >= besideRoom) {
      place = 'beside';
      controls.style.width = `${right}px`;
    } else if (!document.fullscreenElement && below >= belowRoom) {
      place = 'below';
      controls.style.width = '';
      controls.style.maxHeight = `${below}px`;
    }
    if (place !== 'below') controls.style.maxHeight = '';
    if (place === 'over') controls.style.width = '';
    body.dataset.controls = place;
  }
  window.addEventListener('resize', placeControls);
  document.addEventListener('fullscreenchange', placeControls);
  placeControls();

  canvas.focus();
  start();
})();
