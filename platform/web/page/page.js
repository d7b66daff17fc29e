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
  const fullscreenButton = document.getElementById('fullscreen');

  // What each file name holds in the program's file system: the bytes and
  // where they came from; null leaves the file out, as a missing file.
  const media = {};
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

  async function fetchBytes(name) {
    try {
      const response = await fetch(name);
      return response.ok ? new Uint8Array(await response.arrayBuffer()) : null;
    } catch (error) {
      return null;
    }
  }

  async function compileProgram() {
    if (WebAssembly.compileStreaming) {
      try {
        return await WebAssembly.compileStreaming(fetch('drifnox.wasm'));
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
      // The program's sound output plays on this context and closes it.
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
      audioContext.resume();
      run(audioContext);
    });
  }

  // --- the visitor's own files ---

  function isOgg(bytes) {
    return bytes.length >= 4 && bytes[0] === 0x4f && bytes[1] === 0x67 && bytes[2] === 0x67 &&
           bytes[3] === 0x53;
  }

  // Files named as the show names them take that place; otherwise an Ogg
  // stream is the tune and anything else a picture, in the order given.
  async function useFiles(fileList) {
    const files = Array.from(fileList);
    if (files.length === 0) return;
    const chosen = {};
    const pictures = [];
    for (const file of files) {
      const entry = { bytes: new Uint8Array(await file.arrayBuffer()), from: file.name };
      if (mediaNames.includes(file.name) && !chosen[file.name]) {
        chosen[file.name] = entry;
      } else if (isOgg(entry.bytes)) {
        if (!chosen[tuneName]) chosen[tuneName] = entry;
      } else {
        pictures.push(entry);
      }
    }
    for (const name of pictureNames) {
      if (!chosen[name] && pictures.length > 0) chosen[name] = pictures.shift();
    }
    Object.assign(media, chosen);
    showFiles();
    restart();
  }

  function showFiles() {
    filesLine.textContent = mediaNames.map((name) => {
      const entry = media[name];
      return `${name}: ${entry ? entry.from : 'none'}`;
    }).join(' · ');
  }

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
  document.addEventListener('pointermove', () => {
    body.classList.add('pointer');
    clearTimeout(pointerTimer);
    pointerTimer = setTimeout(() => body.classList.remove('pointer'), pointerShownMs);
  });

  canvas.focus();
  start();
})();
