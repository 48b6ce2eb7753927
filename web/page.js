// page.js - the page around the two programs: runs one of them in a fresh WebAssembly
// module, shows its screen (a canvas in the graphics modes, a text panel in text mode),
// hands it the keys typed while the screen has the focus, and keeps font.dat in the
// browser's IndexedDB. The platform's side of all this is pc/backends/web/web.cpp.
//
// Address parameters: every one but `run` is a platform setting, `speed=host` becoming
// PCSIM_SPEED=host and so on (the platform checks the values and warns of bad ones);
// `run=fontsnatch` or `run=graphdemo` starts that program as the page loads.
'use strict';

(() => {
  // The programs' current directory: an IndexedDB file system, whose database has the
  // directory's name and keeps each file under its path in the store FILE_DATA.
  const DIR = '/pc';
  const STORE = 'FILE_DATA';
  const FONT = DIR + '/font.dat';
  const PROGRAMS = { fontsnatch: 'Fontsnatch', graphdemo: 'Graphdemo' };
  const TEXT_ROWS = 25;
  const REFRESH_MS = 1000 / 70;
  const KEY_NAME_BYTES = 32;     // web_key_name_buffer()'s size  // the VGA's refresh: the canvas changes at most this often

  const $ = id => document.getElementById(id);
  const screen = $('screen'), text = $('text'), canvas = $('canvas');
  const context = canvas.getContext('2d');
  const buttons = { fontsnatch: $('run-fontsnatch'), graphdemo: $('run-graphdemo'),
                    stop: $('stop'), forget: $('forget') };

  const params = new URLSearchParams(location.search);
  const settings = {};
  for (const [name, value] of params) {
    if (name !== 'run' && /^[A-Za-z_]+$/.test(name)) settings['PCSIM_' + name.toUpperCase()] = value;
  }

  // What the tests read: when things happened, in ms since the page began to load.
  const timings = {};
  const mark = name => { if (!(name in timings)) timings[name] = performance.now(); };

  let running = null;  // { name, module, ready, storing }
  let lastModule = null;
  let image = null;
  let lastRefresh = -Infinity;

  const setStatus = message => { $('status').textContent = message; };

  // ---- The text screen: 80 x 25, the latest lines ----

  let lines = [];
  function writeLine(line) {
    lines.push(line);
    if (lines.length > TEXT_ROWS) lines.splice(0, lines.length - TEXT_ROWS);
    text.textContent = lines.join('\n');
  }
  function showText() { text.hidden = false; canvas.hidden = true; }
  function showCanvas() { text.hidden = true; canvas.hidden = false; }

  // ---- font.dat in the browser's storage ----

  // Runs `use(store)` on the store of the programs' files; answers its request's result,
  // or null when nothing was ever stored. The store itself is made by the programs' file
  // system, never here.
  function withStore(mode, use) {
    return new Promise((resolve, reject) => {
      const open = indexedDB.open(DIR);
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const db = open.result;
        if (!db.objectStoreNames.contains(STORE)) { db.close(); resolve(null); return; }
        const tx = db.transaction(STORE, mode);
        const request = use(tx.objectStore(STORE));
        tx.oncomplete = () => { db.close(); resolve(request.result); };
        tx.onerror = () => { db.close(); reject(tx.error); };
      };
    });
  }

  async function showFontStatus() {
    let entry = null;
    try {
      entry = await withStore('readonly', store => store.get(FONT));
    } catch (e) {
      console.warn('font.dat: the browser storage cannot be read:', e);
    }
    const size = entry && entry.contents ? entry.contents.length : 0;
    $('font-status').textContent = entry
      ? `font.dat: in this browser's storage (${size} bytes).`
      : 'font.dat: not stored yet; fontsnatch captures it.';
    $('font-status').dataset.size = String(size);
    buttons.forget.disabled = !entry || running !== null;
    return entry;
  }

  async function forgetFont() {
    if (running) return;
    await withStore('readwrite', store => store.delete(FONT));
    await showFontStatus();
  }

  // The programs' files to IndexedDB, one write after the other.
  function store(run) {
    run.storing = run.storing.then(() => new Promise(resolve => {
      run.module.FS.syncfs(false, err => {
        if (err) console.warn('font.dat could not be kept in the browser storage:', err);
        resolve();
      });
    }));
    return run.storing;
  }

  // ---- The screen ----

  function refresh() {
    const m = running ? running.module : lastModule;
    if (!m || !m._web_refresh || !m._web_refresh()) return;
    const w = m._web_width(), h = m._web_height();
    if (w === 0) { showText(); return; }
    if (canvas.width !== w || canvas.height !== h || !image) {
      canvas.width = w;
      canvas.height = h;
      image = context.createImageData(w, h);
    }
    const from = m._web_pixels();
    image.data.set(m.HEAPU8.subarray(from, from + w * h * 4));
    context.putImageData(image, 0, 0);
    showCanvas();
    mark('firstPicture');
  }

  function tick(now) {
    if (now - lastRefresh >= REFRESH_MS - 1) {
      lastRefresh = now;
      if (running && running.ready) refresh();
    }
    requestAnimationFrame(tick);
  }

  // ---- Keys ----

  // A string into the module's key name buffer; its address, or 0 when it does not fit.
  // (Not through ccall: while main waits, ccall would take any call for an asynchronous
  // one and answer main's end to it.)
  function keyName(m, text) {
    const bytes = new TextEncoder().encode(text);
    if (bytes.length >= KEY_NAME_BYTES) return 0;
    const at = m._web_key_name_buffer();
    m.HEAPU8.set(bytes, at);
    m.HEAPU8[at + bytes.length] = 0;
    return at;
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (screen.requestFullscreen) screen.requestFullscreen().catch(e => setStatus(String(e)));
  }

  screen.addEventListener('keydown', event => {
    if (!running || !running.ready || event.metaKey) return;
    const m = running.module;
    const name = keyName(m, event.key);
    // The display's own keys first (speed, pause, fullscreen), as in the window.
    const own = name ? m._web_hotkey(name, +event.ctrlKey, +event.altKey, +event.shiftKey) : 0;
    if (own) {
      event.preventDefault();
      if (own === 2) toggleFullscreen();
      return;
    }
    if (event.altKey) return;  // the browser's own shortcuts
    let taken = 0;
    if ([...event.key].length === 1) {
      taken = m._web_key_char(event.key.codePointAt(0), event.ctrlKey ? 1 : 0);
    } else if (!event.ctrlKey && name) {
      taken = m._web_key_name(keyName(m, event.key));
    }
    if (taken) event.preventDefault();
  });
  screen.addEventListener('keyup', event => {
    if (!running || !running.ready) return;
    const m = running.module;
    const name = keyName(m, event.key);
    if (name) m._web_key_up(name);
  });
  screen.addEventListener('mousedown', () => screen.focus());

  // ---- Running a program ----

  function loadScript(src) {
    return new Promise((resolve, reject) => {
      if (document.querySelector(`script[src="${src}"]`)) { resolve(); return; }
      const s = document.createElement('script');
      s.src = src;
      s.onload = resolve;
      s.onerror = () => reject(new Error('cannot load ' + src));
      document.head.appendChild(s);
    });
  }

  let driver = null;
  async function driverFile() {
    if (!driver) {
      const response = await fetch('pcvga.drv');
      if (!response.ok) throw new Error('cannot load pcvga.drv: ' + response.status);
      driver = new Uint8Array(await response.arrayBuffer());
    }
    return driver;
  }

  function setRunning(on) {
    buttons.fontsnatch.disabled = on;
    buttons.graphdemo.disabled = on;
    buttons.stop.disabled = !on;
    if (on) buttons.forget.disabled = true;
  }

  async function finished(run, status) {
    await store(run);
    refresh();
    lastModule = run.module;
    running = null;
    setRunning(false);
    setStatus(`${run.name} ended with status ${status}` + (run.said ? ` (${run.said}).` : '.'));
    mark(run.name + 'Ended');
    await showFontStatus();
  }

  async function start(name) {
    if (running) return;
    setRunning(true);
    setStatus(`Loading ${name}\u2026`);
    let drv;
    try {
      [, drv] = await Promise.all([loadScript(name + '.js'), driverFile()]);
    } catch (e) {
      setRunning(false);
      setStatus(String(e.message || e));
      console.warn(e);
      return;
    }
    lines = [];
    text.textContent = '';
    showText();
    image = null;
    // A test of the page (tests/web/page_test.py) may hook frame copies and key reads.
    const hooks = window.pageTest;
    const m = {
      print: writeLine,                    // the text screen is standard output
      printErr: line => { console.warn(line); run.said = line; setStatus(line); },
      locateFile: path => path,
      pageModeSet: mode => {
        if (mode === 3) { lines = []; text.textContent = ''; showText(); }
      },
      pageWriteLine: writeLine,
      pageStatus: setStatus,
      pagePersist: () => { if (running && running.module === m) store(running); },
      pageOnFrame: hooks && hooks.frame ? count => hooks.frame(count) : undefined,
      pageOnKeyRead: hooks && hooks.keyRead ? value => hooks.keyRead(value) : undefined,
      preRun: [() => {
        Object.assign(m.ENV, settings);
        const FS = m.FS;
        FS.mkdir(DIR);
        FS.mount(FS.filesystems.IDBFS, {}, DIR);
        m.addRunDependency('storage');
        FS.syncfs(true, err => {
          if (err) console.warn('the browser storage cannot be read:', err);
          FS.writeFile(DIR + '/pcvga.drv', drv);
          FS.chdir(DIR);
          m.removeRunDependency('storage');
        });
      }],
      // main is called here rather than by the runtime: when main has waited, the
      // runtime learns nothing of its end, but an async call answers main's status.
      noInitialRun: true,
    };
    const run = { name, module: m, ready: false, storing: Promise.resolve(), said: '' };
    running = run;
    setStatus(`${name} is running. Click the screen and type; Ctrl-C or Stop ends it.`);
    screen.focus();
    try {
      await window[PROGRAMS[name]](m);
      run.ready = true;
      m._web_set_program(keyName(m, name));
      mark(name + 'Started');
      const status = await m.ccall('main', 'number', ['number', 'number'], [0, 0], { async: true });
      await finished(run, status);
    } catch (e) {
      console.error(`${name} failed:`, e);
      await finished(run, 'unknown (it failed)');
    }
  }

  buttons.fontsnatch.addEventListener('click', () => start('fontsnatch'));
  buttons.graphdemo.addEventListener('click', () => start('graphdemo'));
  buttons.stop.addEventListener('click', () => {
    if (running && running.ready) running.module._web_stop();
    screen.focus();
  });
  buttons.forget.addEventListener('click', () => { forgetFont(); });

  // For tests and for a look from the console.
  window.page = {
    timings,
    refresh,
    fontStatus: showFontStatus,
    running: () => (running ? running.name : null),
    module: () => (running ? running.module : lastModule),
  };

  setStatus('Choose a program.');
  showText();
  showFontStatus().then(() => {
    mark('ready');
    const autorun = params.get('run');
    if (autorun in PROGRAMS) start(autorun);
  });
  requestAnimationFrame(tick);
})();
