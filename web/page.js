// page.js - the page around its programs: runs one of them in a fresh WebAssembly
// module, shows its screen (a canvas in the graphics modes, a text panel in text mode),
// hands it the keys typed while the screen has the focus, and keeps the files a run
// writes (font.dat) in the browser's IndexedDB. The platform's side of all this is
// pc/backends/web/web.cpp.
//
// What the page runs comes from window.pageConfig, set by index.html (made from
// index.html.in by the build, for this project's page and for every program's own):
//   programs: [{ name, module }]  each program's name (its NAME.js) and the function
//                                 that NAME.js defines (its EXPORT_NAME); one button each
//   driver:   true                 pcvga.drv is fetched into the programs' folder
//   font:     'font.dat' or null   a font the page carries, in the folder for any run
//                                 when the browser's storage has none of its own
//
// Address parameters: every one but `run` is a platform setting, `speed=host` becoming
// PCSIM_SPEED=host and so on (the platform checks the values and warns of bad ones);
// `run=<name>` starts that program, one of the page's own, as the page loads.
'use strict';

(() => {
  // The programs' current directory: an IndexedDB file system, whose database has the
  // directory's name and keeps each file under its path in the store FILE_DATA.
  const DIR = '/pc';
  const STORE = 'FILE_DATA';
  const FONT = DIR + '/font.dat';
  const config = window.pageConfig || {};
  // A Map: `?run=` names only the page's own programs, never an inherited property.
  const PROGRAMS = new Map((config.programs || []).map(p => [p.name, p.module]));
  const TEXT_ROWS = 25;
  const REFRESH_MS = 1000 / 70;  // the VGA's refresh: the canvas changes at most this often
  const KEY_NAME_BYTES = 32;     // web_key_name_buffer()'s size

  const $ = id => document.getElementById(id);
  const screen = $('screen'), text = $('text'), canvas = $('canvas');
  const context = canvas.getContext('2d');
  const buttons = { stop: $('stop'), forget: $('forget') };
  const runButtons = new Map();
  for (const name of PROGRAMS.keys()) {
    const button = document.createElement('button');
    button.type = 'button';
    button.id = 'run-' + name;
    button.textContent = 'Run ' + name;
    button.addEventListener('click', () => start(name));
    buttons.stop.before(button);
    runButtons.set(name, button);
  }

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
        tx.oncomplete = () => { db.close(); resolve(request ? request.result : null); };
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
    const own = await pageFont().catch(() => null);
    const size = entry && entry.contents ? entry.contents.length : own && !entry ? own.length : 0;
    $('font-status').textContent = entry
      ? `font.dat: in this browser's storage (${size} bytes).`
      : own ? `font.dat: the page's own (${own.length} bytes).`
      : PROGRAMS.has('fontsnatch') ? 'font.dat: not stored yet; fontsnatch captures it.'
      : 'font.dat: none; text draws nothing.';
    $('font-status').dataset.size = String(size);
    buttons.forget.disabled = !entry || running !== null;
    return entry;
  }

  async function forgetFont() {
    if (running) return;
    await withStore('readwrite', store => store.delete(FONT));
    await showFontStatus();
  }

  // The regular files of the programs' folder as this run sees them: path -> { mtime,
  // mode, contents }. Sub-folders are not kept.
  function folderFiles(FS) {
    const files = new Map();
    for (const name of FS.readdir(DIR)) {
      const path = DIR + '/' + name;
      const st = FS.stat(path);
      if (FS.isFile(st.mode)) {
        files.set(path, { mtime: st.mtime.getTime(), mode: st.mode, contents: FS.readFile(path) });
      }
    }
    return files;
  }
  const sameBytes = (a, b) => a.length === b.length && a.every((v, i) => v === b[i]);

  // What this run wrote into IndexedDB, one write after the other: each file it made or
  // changed put, each it deleted removed, entry by entry. Never a mirror of the whole
  // folder: another tab may have stored or forgotten font.dat since this run began, and
  // what this run did not touch stays as that tab left it.
  function store(run) {
    run.storing = run.storing.then(async () => {
      const now = folderFiles(run.module.FS);
      const puts = [...now].filter(([path, f]) => {
        const was = run.files.get(path);
        return !was || was.mtime !== f.mtime || !sameBytes(was.contents, f.contents);
      });
      const gone = [...run.files.keys()].filter(path => !now.has(path));
      if (puts.length || gone.length) {
        await withStore('readwrite', s => {
          for (const [path, f] of puts) {
            s.put({ timestamp: new Date(f.mtime), mode: f.mode, contents: f.contents }, path);
          }
          for (const path of gone) s.delete(path);
          return null;
        });
      }
      run.files = now;
    }).catch(err => console.warn('font.dat could not be kept in the browser storage:', err));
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

  // A file of the page's own, fetched once; null when the page has none.
  function pageFile(wanted, path) {
    let loaded = null;
    return () => {
      if (!wanted) return Promise.resolve(null);
      if (!loaded) {
        loaded = fetch(path).then(async response => {
          if (!response.ok) throw new Error(`cannot load ${path}: ${response.status}`);
          return new Uint8Array(await response.arrayBuffer());
        });
        loaded.catch(() => { loaded = null; });
      }
      return loaded;
    };
  }
  const driverFile = pageFile(config.driver, 'pcvga.drv');
  const pageFont = pageFile(config.font, config.font);

  function setRunning(on) {
    for (const button of runButtons.values()) button.disabled = on;
    buttons.stop.disabled = !on;
    if (on) buttons.forget.disabled = true;
  }

  async function finished(run, status) {
    await store(run);
    offerRecording(run);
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
    let drv, font;
    try {
      [, drv, font] = await Promise.all([loadScript(name + '.js'), driverFile(), pageFont()]);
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
        replaySettings(m);
        const FS = m.FS;
        FS.mkdir(DIR);
        FS.mount(FS.filesystems.IDBFS, {}, DIR);
        m.addRunDependency('storage');
        FS.syncfs(true, err => {
          if (err) console.warn('the browser storage cannot be read:', err);
          if (drv) FS.writeFile(DIR + '/pcvga.drv', drv);
          if (font && !FS.analyzePath(FONT).exists) FS.writeFile(FONT, font);
          // What the run finds; store() keeps only what it changes from here.
          run.files = folderFiles(FS);
          FS.chdir(DIR);
          m.removeRunDependency('storage');
        });
      }],
      // main is called here rather than by the runtime: when main has waited, the
      // runtime learns nothing of its end, but an async call answers main's status.
      noInitialRun: true,
    };
    const run = { name, module: m, ready: false, storing: Promise.resolve(), said: '',
                  files: new Map() };
    running = run;
    setStatus(`${name} is running. Click the screen and type; Ctrl-C or Stop ends it.`);
    screen.focus();
    try {
      await window[PROGRAMS.get(name)](m);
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

  buttons.stop.addEventListener('click', () => {
    if (running && running.ready) running.module._web_stop();
    screen.focus();
  });
  buttons.forget.addEventListener('click', () => { forgetFont(); });

  // ---- Replay files (docs/replay.md) ----

  // Every run the page starts is recorded, in a folder of the module's own (never kept in
  // the browser's storage), and offered as a download when it ends. A file the visitor
  // chooses is replayed by the program it names, every frame checked; the platform says
  // why when it cannot be. An address's own ?record= or ?replay= is left alone.
  const RUNS = '/runs';
  const RECORDED = RUNS + '/recorded.replay';
  const replayControls = { choose: $('replay-file'), download: $('replay-download') };
  let chosenReplay = null;  // { path, bytes }: the next run replays it
  let downloadUrl = null;

  function replaySettings(m) {
    const chosen = chosenReplay;
    chosenReplay = null;
    if ('PCSIM_RECORD' in settings || 'PCSIM_REPLAY' in settings) return;
    m.FS.mkdir(RUNS);
    if (chosen) {
      m.FS.writeFile(chosen.path, chosen.bytes);
      m.ENV.PCSIM_REPLAY = chosen.path;
    } else {
      m.ENV.PCSIM_RECORD = RECORDED;
    }
  }

  function offerRecording(run) {
    const link = replayControls.download;
    if (!link) return;
    // A replay, or a run the platform did not record: nothing new to offer.
    link.hidden = !run.module.FS || !run.module.FS.analyzePath(RECORDED).exists;
    if (link.hidden) return;
    if (downloadUrl) URL.revokeObjectURL(downloadUrl);
    const bytes = run.module.FS.readFile(RECORDED);
    downloadUrl = URL.createObjectURL(new Blob([bytes], { type: 'text/plain' }));
    link.href = downloadUrl;
    link.download = run.name + '.replay';
    link.textContent = `Download this run of ${run.name} (${bytes.length} bytes)`;
    link.hidden = false;
  }

  async function replayChosen(file) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    if (running) { setStatus(`Stop ${running.name} first, then choose the file again.`); return; }
    // The program named on the file's second line; any other file goes to the first
    // program, whose platform says what is wrong with it.
    const named = new TextDecoder().decode(bytes.subarray(0, 256)).split('\n')[1] || '';
    const name = named.startsWith('program ') ? named.slice(8) : '';
    const program = PROGRAMS.has(name) ? name : PROGRAMS.keys().next().value;
    if (!program) return;
    chosenReplay = { path: RUNS + '/' + (file.name.replace(/[^\w.-]/g, '_') || 'chosen.replay'), bytes };
    await start(program);
    chosenReplay = null;  // not taken when the program could not be loaded
  }

  if (replayControls.choose) {
    replayControls.choose.addEventListener('change', () => {
      const file = replayControls.choose.files[0];
      replayControls.choose.value = '';
      if (file) replayChosen(file);
    });
  }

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
    if (PROGRAMS.has(autorun)) start(autorun);
  });
  requestAnimationFrame(tick);
})();
