// cdp.js: a small DevTools-protocol client of our own for headless Chromium, over the
// browser's debugging pipe (--remote-debugging-pipe: JSON messages ended by a NUL byte on
// file descriptors 3 and 4). It needs no package, no port and no WebSocket, and Chromium
// ends with the pipe. On top of it, the page helpers the browser tests share: the tests tap
// through run.js's t.tap alone.
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

function chromiumPath() {
  if (process.env.CHROMIUM)
    return process.env.CHROMIUM;
  for (const p of ['/usr/lib/chromium/chromium', '/usr/bin/chromium', '/usr/bin/chromium-browser'])
    if (fs.existsSync(p))
      return p;
  return 'chromium';
}

// Starts Chromium with a fresh profile and attaches to one new page. log: a file for
// Chromium's own messages; width and height: the page's viewport; mobile: a phone's
// viewport (its scale is scale); touch: a touch screen of five points. Resolves to
// { browser, page }.
async function launch({ log, width = 960, height = 540, mobile = false, touch = false, scale = 1 } = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'bd-chromium-'));
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
    '--disable-backgrounding-occluded-windows',
    // A container's /dev/shm is often too small for Chromium; /tmp serves instead.
    '--disable-dev-shm-usage',
    `--user-data-dir=${profile}`, `--window-size=${width},${height}`,
    '--remote-debugging-pipe', 'about:blank',
  ];
  // The sandbox cannot start as root; only then is it left out.
  if (process.getuid && process.getuid() === 0)
    args.unshift('--no-sandbox');
  const errFd = log ? fs.openSync(log, 'w') : 'ignore';
  const proc = spawn(chromiumPath(), args, { stdio: ['ignore', errFd, errFd, 'pipe', 'pipe'] });
  if (typeof errFd === 'number')
    fs.closeSync(errFd);
  const toBrowser = proc.stdio[3];
  const fromBrowser = proc.stdio[4];
  fromBrowser.setEncoding('utf8');

  let nextId = 1;
  const pending = new Map();
  const listeners = [];
  let buffered = '';
  let closed = false;
  const fail = err => {
    for (const p of pending.values())
      p.reject(err);
    pending.clear();
  };
  fromBrowser.on('data', chunk => {
    buffered += chunk;
    let end;
    while ((end = buffered.indexOf('\0')) >= 0) {
      const msg = JSON.parse(buffered.slice(0, end));
      buffered = buffered.slice(end + 1);
      if (msg.id && pending.has(msg.id)) {
        const p = pending.get(msg.id);
        pending.delete(msg.id);
        if (msg.error)
          p.reject(new Error(`${p.method}: ${msg.error.message}`));
        else
          p.resolve(msg.result);
      } else if (msg.method) {
        for (const l of listeners.slice())
          l(msg);
      }
    }
  });
  proc.on('exit', () => {
    closed = true;
    fail(new Error('Chromium ended'));
  });
  toBrowser.on('error', () => {});

  function send(method, params = {}, sessionId) {
    if (closed)
      return Promise.reject(new Error('Chromium ended'));
    const id = nextId++;
    const msg = { id, method, params };
    if (sessionId)
      msg.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      pending.set(id, { resolve, reject, method });
      toBrowser.write(JSON.stringify(msg) + '\0');
    });
  }

  const { targetId } = await send('Target.createTarget', { url: 'about:blank' });
  const { sessionId } = await send('Target.attachToTarget', { targetId, flatten: true });
  const page = {
    send: (method, params) => send(method, params, sessionId),
    // Calls fn(params) for every event of that name on this page.
    on: (method, fn) => listeners.push(m => { if (m.sessionId === sessionId && m.method === method) fn(m.params); }),
  };
  await page.send('Page.enable');
  await page.send('Runtime.enable');
  // A headless page that is not focused gets no key events.
  await page.send('Emulation.setFocusEmulationEnabled', { enabled: true });
  await page.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: scale, mobile });
  if (touch)
    await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });

  const browser = {
    proc,
    // A command to the browser itself (Target.*), not to the page.
    send: (method, params) => send(method, params),
    close: async () => {
      if (!closed) {
        try { await send('Browser.close'); } catch (e) { /* it may end before answering */ }
      }
      await new Promise(r => (closed ? r() : proc.on('exit', r)));
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
  return { browser, page };
}

// The value of a JavaScript expression in the page (promises awaited).
async function evaluate(page, expression) {
  const r = await page.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
  if (r.exceptionDetails)
    throw new Error(`${expression.slice(0, 60)}: ${r.exceptionDetails.exception ? r.exceptionDetails.exception.description : r.exceptionDetails.text}`);
  return r.result.value;
}

const sleep = ms => new Promise(r => setTimeout(r, ms));

// How long a wait for something the page must do may take before it counts as a failure.
// Long: a loaded machine can stall a page for seconds, and a passing test never waits it
// out. A test that measures time measures it in the page, never with this.
const PATIENCE_MS = 20000;

// Polls the expression every 50 ms until it is true; fails after ms with what. The last
// look is taken after the deadline, so a stall of this process or of the page while
// waiting cannot fail what the page did in the end.
async function waitFor(page, expression, ms, what) {
  const until = Date.now() + ms;
  for (;;) {
    const late = Date.now() > until;
    if (await evaluate(page, expression))
      return;
    if (late)
      throw new Error(`timed out after ${ms} ms waiting for ${what || expression}`);
    await sleep(50);
  }
}

// The keys the tests press, by the X keysym names the desktop tests use:
// DOM key, DOM code and the key code the browser's SDL reads.
const KEYS = {
  Escape: ['Escape', 'Escape', 27],
  Return: ['Enter', 'Enter', 13],
  space: [' ', 'Space', 32],
  Up: ['ArrowUp', 'ArrowUp', 38],
  Down: ['ArrowDown', 'ArrowDown', 40],
  Left: ['ArrowLeft', 'ArrowLeft', 37],
  Right: ['ArrowRight', 'ArrowRight', 39],
  a: ['a', 'KeyA', 65],
  f: ['f', 'KeyF', 70],
  x: ['x', 'KeyX', 88],
  Tab: ['Tab', 'Tab', 9],
  s: ['s', 'KeyS', 83],
};

async function keyEvent(page, type, name, modifiers = 0) {
  const k = KEYS[name];
  if (!k)
    throw new Error(`no key ${name}`);
  const [key, code, keyCode] = k;
  const params = { type, key, code, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode, modifiers };
  // A character key types its character; Enter types a return, which is what presses a
  // focused button.
  if (type === 'keyDown' && (key.length === 1 || key === 'Enter'))
    params.text = key === 'Enter' ? '\r' : key;
  await page.send('Input.dispatchKeyEvent', params);
}

// modifiers: DevTools' bits (8 Shift).
const keyDown = (page, name, modifiers) => keyEvent(page, 'keyDown', name, modifiers);
const keyUp = (page, name, modifiers) => keyEvent(page, 'keyUp', name, modifiers);

// The canvas as { width, height, data } with data its RGBA bytes (the backing store, not
// the scaled picture on the page).
async function frame(page) {
  const b64 = await evaluate(page, `(() => {
    const c = document.getElementById('canvas');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let s = '';
    for (let i = 0; i < d.length; i += 0x8000)
      s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
    return btoa(s);
  })()`);
  const data = Buffer.from(b64, 'base64');
  return { width: 640, height: 480, data };
}

// Writes the canvas as a PNG, encoded by the browser itself.
async function savePng(page, file) {
  const url = await evaluate(page, `document.getElementById('canvas').toDataURL('image/png')`);
  fs.writeFileSync(file, Buffer.from(url.slice(url.indexOf(',') + 1), 'base64'));
}

// "R G B" at (x, y), as e2e_pixel prints it.
function pixel(f, x, y) {
  const i = (y * f.width + x) * 4;
  return `${f.data[i]} ${f.data[i + 1]} ${f.data[i + 2]}`;
}

// How many pixels of the rectangle are not black, as e2e_ink counts them.
function ink(f, x, y, w, h) {
  let n = 0;
  for (let j = y; j < y + h; j++)
    for (let i = x; i < x + w; i++) {
      const k = (j * f.width + i) * 4;
      if (f.data[k] || f.data[k + 1] || f.data[k + 2])
        n++;
    }
  return n;
}

// Touches: points is every finger now on the screen, [{ x, y, id }] in CSS pixels; the
// browser makes the events of the fingers that came, moved or left since the last call.
async function touch(page, points) {
  const type = points.length ? 'touchMove' : 'touchEnd';
  await page.send('Input.dispatchTouchEvent', { type, touchPoints: points.map(p => ({ x: p.x, y: p.y, id: p.id })) });
}
async function touchStart(page, points) {
  await page.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: points.map(p => ({ x: p.x, y: p.y, id: p.id })) });
}

// run.js's own tests in its shapes, the benchmark's too: see watchScript.
// What the tests watch, installed in the page before it starts (run.js's t.start, bench.js): the page itself
// keeps nothing for them. The page's call of createBrambledash is wrapped on its way through:
// the test's files are written into the game's file system before the game starts (its
// preRun), and every pass and every byte of the error stream are seen on their way to the
// page. In the page, bdtest.game is the running game, bdtest.passes every pass as
// [screen, ms, time], bdtest.after(fn) runs fn(screen, ms) after every pass until it returns
// true (one hook serves every watcher, so one that ends cannot unhook another), and
// bdtest.fires, with record, every pass's [alarm firings so far, time, screen] (the probe's
// game alone counts firings). The rest reads what the page shows.
function watchScript({ files = {}, record = false } = {}) {
  const list = Object.entries(files).map(([n, b]) => [n, b.toString('base64')]);
  return `(() => {
    const files = ${JSON.stringify(list)}, record = ${record};
    const $ = id => document.getElementById(id);
    const watchers = new Set();
    const T = window.bdtest = {
      game: null, passes: [], fires: [], stderr: '',
      after: fn => watchers.add(fn),
      ended: () => (document.body && document.body.classList.contains('over') ? ($('again').hidden ? -1 : 0) : null),
      failure: () => ($('failure') && $('failure').classList.contains('on') ? $('failure-text').textContent : null),
      paused: () => (T.game ? T.game._web_paused() === 1 : null),
      build: () => $('build').textContent.replace(/^Build /, ''),
      scale: () => $('canvas').getBoundingClientRect().width / 640,
      // The product's own tap of a touch control, by its name in the game's table: down,
      // then up; the game's layer keeps it down until the game has read it, once.
      control: name => {
        const g = T.game;
        for (let i = 0, n = g._web_touch_controls(); i < n; i++)
          if (g.UTF8ToString(g._web_touch_name(i)) === name) return i;
        throw new Error('no touch control ' + name);
      },
      tap: name => { const i = T.control(name); T.game._web_touch_control(i, 1); T.game._web_touch_control(i, 0); },
    };
    // The size the page last laid itself out for: its own resize handler has run by then.
    T.fitted = null;
    addEventListener('resize', () => setTimeout(() => { T.fitted = innerWidth + 'x' + innerHeight; }));
    let real;
    Object.defineProperty(window, 'createBrambledash', { configurable: true,
      set: f => { real = f; },
      get: () => real && (config => {
        T.game = config;
        config.preRun = [].concat(config.preRun || [], m => {
          for (const [n, b] of files) m.FS.writeFile(n, Uint8Array.from(atob(b), c => c.charCodeAt(0)));
        });
        const pass = config.onPass, err = config.stderr, printErr = config.printErr;
        config.onPass = (screen, ms) => {
          if (pass) pass(screen, ms);
          T.passes.push([screen, ms, performance.now()]);
          if (record) T.fires.push([config._web_timer_fires(), performance.now(), screen]);
          for (const w of Array.from(watchers))
            if (w(screen, ms)) watchers.delete(w);
        };
        config.stderr = c => { T.stderr += String.fromCharCode(c); if (err) err(c); };
        config.printErr = text => { T.stderr += text + '\\n'; if (printErr) printErr(text); };
        return real(config);
      }) });
  })();`;
}

module.exports = {
  watchScript, PATIENCE_MS, touch, touchStart, launch, evaluate, waitFor, sleep, keyDown, keyUp, frame, savePng, pixel, ink, KEYS };
