// run.js: the browser tests: the real game page (build-web/site/index.html) in headless
// Chromium, driven over the DevTools protocol and checked on the canvas's pixels, in the
// shapes of the desktop's end-to-end tests, and the page's own: touch, window sizes, focus,
// failures, offline visits, plain static hosting. Each test runs in a browser of its own, a
// few at a time, once: a test waits for what the page shows, never for a fixed time alone.
// Frames of a failed test stay in WEB_DIR/tests/<test>/.
// usage: node tests/web/run.js WEB_DIR DATA_DIR TOOLS_DIR [TEST...]
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const cdp = require('./cdp');
const { serve } = require('../../web/serve');

const [webDir, dataDir, toolsDir, ...only] = process.argv.slice(2);
if (!webDir || !dataDir || !toolsDir) {
  console.error('usage: node run.js WEB_DIR DATA_DIR TOOLS_DIR [TEST...]');
  process.exit(2);
}

// Pictures of the data tree ------------------------------------------------------------

// A 24-bit bottom-up BMP as { width, height, rgb(x, y) }.
function readBmp(file) {
  const b = fs.readFileSync(file);
  const offset = b.readUInt32LE(10), width = b.readInt32LE(18), height = b.readInt32LE(22);
  if (b.readUInt16LE(28) !== 24)
    throw new Error(`${file}: not a 24-bit BMP`);
  const stride = Math.ceil(width * 3 / 4) * 4;
  return {
    width, height,
    rgb: (x, y) => {
      const i = offset + (height - 1 - y) * stride + x * 3;
      return `${b[i + 2]} ${b[i + 1]} ${b[i]}`;
    },
  };
}

// A 24-bit BMP's pixels as RGB bytes, top row first.
function bmpRgb(file) {
  const b = readBmp(file);
  const out = Buffer.alloc(b.width * b.height * 3);
  for (let y = 0; y < b.height; y++)
    for (let x = 0; x < b.width; x++) {
      const [r, g, bl] = b.rgb(x, y).split(' ').map(Number);
      out.set([r, g, bl], (y * b.width + x) * 3);
    }
  return out;
}

// RGB bytes, top row first, as a 24-bit BMP for a look.
function writeBmp(file, rgb, width, height) {
  const stride = Math.ceil(width * 3 / 4) * 4;
  const b = Buffer.alloc(54 + stride * height);
  b.write('BM', 0);
  b.writeUInt32LE(b.length, 2);
  b.writeUInt32LE(54, 10);
  b.writeUInt32LE(40, 14);
  b.writeInt32LE(width, 18);
  b.writeInt32LE(height, 22);
  b.writeUInt16LE(1, 26);
  b.writeUInt16LE(24, 28);
  b.writeUInt32LE(stride * height, 34);
  for (let y = 0; y < height; y++)
    for (let x = 0; x < width; x++) {
      const i = (y * width + x) * 3, o = 54 + (height - 1 - y) * stride + x * 3;
      b[o] = rgb[i + 2];
      b[o + 1] = rgb[i + 1];
      b[o + 2] = rgb[i];
    }
  fs.writeFileSync(file, b);
}

// Reading the screen ----------------------------------------------------------------------

const { pixel, ink } = cdp;

// The rows (0 to 2) whose cursor place at x 100, y 175 + 50 * row has ink; the row texts
// start at x 125, so only the cursor can ink there.
function cursorRows(f) {
  return [0, 1, 2].filter(r => ink(f, 100, 175 + 50 * r, 24, 25) > 0).join(' ');
}

// How many pixels of the region have the colour "R G B".
function countColour(f, x, y, w, h, rgb) {
  let n = 0;
  for (let j = y; j < y + h; j++)
    for (let i = x; i < x + w; i++)
      if (pixel(f, i, j) === rgb)
        n++;
  return n;
}

// How many pixels of the w x h region at (x1, y1) differ from the one at (x2, y2).
function diff(f, x1, y1, x2, y2, w, h) {
  let n = 0;
  for (let j = 0; j < h; j++)
    for (let i = 0; i < w; i++)
      if (pixel(f, x1 + i, y1 + j) !== pixel(f, x2 + i, y2 + j))
        n++;
  return n;
}

// The play screen's view cells, as play_levels.sh has them.
const cellX = c => 75 + 16 * c;
const cellY = r => 75 + 16 * r;
// 0 when the hero's figure at view column c (rows 16 to 19) shows only sky.
const heroArea = (f, c) => diff(f, cellX(c), cellY(16), cellX(c), cellY(8), 32, 64);
// The top row of the hero's figure in the view, -1 when none shows: the first row from 8 down
// with a cell unlike the sky of row 7 (which the highest jump does not reach; the sky's
// blocks are above it, the walls in view columns 0 and 1).
const heroTop = f => {
  for (let r = 8; r < 20; r++)
    for (let c = 2; c < 30; c++)
      if (diff(f, cellX(c), cellY(r), cellX(c), cellY(7), 16, 16) > 20) return r;
  return -1;
};
// The view column of the hero's figure, -1 when none shows.
const heroColumn = f => { for (let c = 0; c < 29; c++) if (heroArea(f, c) > 100) return c; return -1; };
const isPlay = f => ink(f, 350, 250, 200, 40) > 7000;
const isIntro = f => ink(f, 350, 250, 200, 40) < 50 && ink(f, 150, 198, 330, 18) > 200;

// The desktop tests' flat level: stone walls two columns thick at both ends, a grass floor
// from row 20, blocks in the sky every ten columns, the hero on the floor at column 4.
function flatLevel(name, cols) {
  const lines = [`name ${name}`, 'tile . 3 0', 'tile G 1 1', 'tile B 4 0', 'tile W 10 1', 'tile D 14 0',
    'hero H 3', 'enemy X 3', 'item * 3', 'map'];
  for (let r = 0; r < 24; r++) {
    let line = '';
    for (let c = 0; c < cols; c++) {
      let ch = '.';
      if (c < 2 || c >= cols - 2) ch = 'W';
      else if (r >= 20) ch = 'G';
      else if (c % 10 === 0 && r < 6) ch = 'B';
      if (r === 16 && c === 4) ch = 'H';
      line += ch;
    }
    lines.push(line);
  }
  lines.push('end');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'bd-level-'));
  fs.writeFileSync(path.join(dir, `${name}.txt`), lines.join('\n') + '\n');
  execFileSync(path.join(toolsDir, 'grdc'), ['build', path.join(dir, `${name}.txt`), path.join(dir, `${name}.grd`)]);
  const bytes = fs.readFileSync(path.join(dir, `${name}.grd`));
  fs.rmSync(dir, { recursive: true, force: true });
  return bytes;
}

// In the page: bd.afterPasses(fn) runs fn(screen, ms) after every pass of the game until it
// returns true. One hook on Module.onPass serves every watcher, so a watcher that ends can
// never take another out of the chain, as hooks that put back what they found could.
const AFTER_PASSES = `
  if (!bd.afterPasses) {
    const watchers = new Set(), pass = Module.onPass;
    Module.onPass = (screen, ms) => {
      if (pass) pass(screen, ms);
      for (const w of Array.from(watchers))
        if (w(screen, ms)) watchers.delete(w);
    };
    bd.afterPasses = fn => watchers.add(fn);
  }
`;

// Starts the game on a flat test level and goes from the title to play: "Single Player ",
// a level set (--run plays its own file instead), Enter on the intro. Gives the intro's frame.
async function playFlatLevel(t) {
  await t.start({ run: 'flat.grd', files: { 'flat.grd': flatLevel('flat', 120) } });
  await t.waitShot(isMenu, 'the menu');
  await t.tapUntil('space', f => ink(f, 125, 275, 60, 20) === 0, 'Space did not open the level-set page');
  await t.tapUntil('space', isIntro, 'Space on the level-set page did not open the intro');
  const intro = await t.shot('intro');
  await t.tapUntil('Return', isPlay, 'Enter on the intro did not start play');
  await cdp.sleep(300);
  return intro;
}

// The menu's panel is drawn (the title delay is over).
const isMenu = f => ink(f, 300, 120, 280, 40) === 0 && ink(f, 125, 175, 40, 20) > 0;

// The tests ---------------------------------------------------------------------------------

// Each test gets t: t.page, t.shot(name) (the canvas, also saved as name.png), t.fail(msg),
// t.tap(keys...), t.hold(key, ms), t.tapUntil(key, cond), t.ended().
const tests = {};
// Options of a test's browser where it needs its own: its window, touch, a phone's viewport.
const launchOptions = {};

// The title picture alone right after start-up, then the menu's panel around it, and no
// error line.
tests.title_then_menu = async t => {
  const logo = readBmp(path.join(dataDir, 'img/logo.bmp'));
  await t.start();
  const spots = [[10, 10], [320, 20], [630, 470], [20, 240], [600, 300], [100, 100], [320, 240], [126, 176]];
  const title = await t.waitShot(f => pixel(f, 10, 10) === logo.rgb(10, 10), 'the title picture');
  for (const [x, y] of spots)
    if (pixel(title, x, y) !== logo.rgb(x, y))
      t.fail(`title pixel at ${x} ${y} is ${pixel(title, x, y)}, the picture has ${logo.rgb(x, y)}`);
  const main = await t.waitShot(isMenu, 'the menu panel');
  if (pixel(main, 10, 10) !== logo.rgb(10, 10)) t.fail('main page: the frame is not the title picture');
  if (ink(main, 300, 120, 280, 40) !== 0) t.fail('main page: the panel is not black');
  if (!(ink(main, 75, 75, 60, 20) > 0)) t.fail('main page: no title text');
  for (const y of [175, 225, 275])
    if (!(ink(main, 125, y, 40, 20) > 0)) t.fail(`main page: no row text at y ${y}`);
  if (cursorRows(main) !== '0') t.fail(`main page: cursor on rows "${cursorRows(main)}", not 0`);
  const stderr = await cdp.evaluate(t.page, 'bd.stderr');
  if (stderr) t.fail(`error lines with the shipped data: ${stderr}`);
  // The game's caption names the page (the browser trims its spaces).
  if (await cdp.evaluate(t.page, 'document.title') !== 'Brambledash') t.fail('the game did not name the page');
  if (!await cdp.evaluate(t.page, "document.activeElement === document.getElementById('canvas')"))
    t.fail('the canvas does not have the keyboard focus');
  // The 960 x 540 window holds the picture once, unscaled and unsmoothed.
  const box = await pictureBox(t.page);
  if (box.w !== 640 || box.h !== 480 || box.rendering !== 'pixelated') t.fail(`the picture at 960 x 540: ${JSON.stringify(box)}`);
  // The server sends the data gzipped, and the page takes it so.
  const sizes = await cdp.evaluate(t.page, `(() => {
    const e = performance.getEntriesByType('resource').find(r => r.name.endsWith('/brambledash.data'));
    return e ? [e.encodedBodySize, e.decodedBodySize] : null; })()`);
  if (!sizes || !(sizes[0] * 3 < sizes[1])) t.fail(`the data did not come compressed: ${sizes}`);
};

// Down, Down, Up, Up move the cursor; Space opens the level-set page and Space there the
// first level's intro: the background's frame, the white lives line, the crest.
tests.menu_pages = async t => {
  await t.start();
  await t.waitShot(isMenu, 'the menu');
  for (const [key, row] of [['Down', '1'], ['Down', '2'], ['Up', '1'], ['Up', '0']])
    await t.tapUntil(key, f => cursorRows(f) === row, `${key} did not reach row ${row}`);
  await t.tapUntil('space', f => ink(f, 125, 275, 60, 20) === 0, 'Space did not open the level-set page');
  const sets = await t.shot('sets');
  if (cursorRows(sets) !== '0') t.fail('level-set page: cursor not on row 0');
  if (!(ink(sets, 125, 175, 60, 15) > 0)) t.fail('level-set page: no first row');
  const bg = readBmp(path.join(dataDir, 'img/bg.bmp'));
  await t.tapUntil('space', f => pixel(f, 10, 10) === bg.rgb(10, 10), 'Space on the level-set page did not open the intro');
  const intro = await t.waitShot(isIntro, 'the intro\'s texts');
  if (pixel(intro, 630, 10) !== bg.rgb(630, 10)) t.fail('intro: no background frame');
  if (!(countColour(intro, 150, 175, 200, 20, '255 255 255') > 20)) t.fail('intro: no white lives line');
  if (!(ink(intro, 150, 100, 300, 20) > 0)) t.fail('intro: no level title line');
  if (!(ink(intro, 150, 200, 300, 20) > 0)) t.fail('intro: no prompt line');
  const crest = readBmp(path.join(dataDir, 'img/crest.bmp'));
  for (const [cx, cy] of [[2, crest.height - 3], [5, crest.height >> 1]])
    if (pixel(intro, cx, 480 - crest.height + cy) !== crest.rgb(cx, cy))
      t.fail(`intro: crest pixel ${cx},${cy} not at the bottom-left`);
};

// "Credits" opens the credits (the mixed background, the black panel with the hero, the
// mirrored enemy and two lines); Enter leads back to the menu with the cursor where it was.
tests.credits_and_back = async t => {
  await t.start();
  await t.waitShot(isMenu, 'the menu');
  await t.tapUntil('Down', f => cursorRows(f) === '1', 'Down did not reach "Credits"');
  await t.tapUntil('space', f => ink(f, 300, 120, 280, 40) > 5000, 'Space on "Credits" did not open the credits');
  const c = await t.waitShot(f => ink(f, 170, 380, 200, 15) > 0 && ink(f, 125, 315, 60, 40) > 0, 'the credits\' lines');
  if (!(ink(c, 0, 0, 640, 40) > 10000)) t.fail('credits: no mixed background at the top');
  if (ink(c, 240, 302, 150, 10) !== 0) t.fail('credits: the panel is not black');
  if (!(ink(c, 125, 315, 60, 40) > 0)) t.fail('credits: no hero at (125, 315)');
  if (!(ink(c, 470, 315, 50, 40) > 0)) t.fail('credits: no enemy left of column 520');
  if (ink(c, 520, 315, 19, 60) !== 0) t.fail('credits: the enemy reaches past column 519');
  if (!(countColour(c, 170, 360, 200, 18, '255 255 255') > 20)) t.fail('credits: the name line is not white');
  if (!(ink(c, 170, 380, 200, 15) > 0)) t.fail('credits: no motto line');
  // Sprites keyed white: the panel around the hero and the enemy stays black.
  // Sprites keyed white: no white around the hero, nor around the enemy above the name line.
  if (countColour(c, 125, 315, 32, 64, '255 255 255') > 0) t.fail('credits: a white box around the hero');
  if (countColour(c, 488, 315, 32, 40, '255 255 255') > 0) t.fail('credits: a white box around the enemy');
  await t.tapUntil('Return', f => ink(f, 300, 120, 280, 40) === 0, 'Enter did not lead back to the menu');
  const back = await t.shot('back');
  if (ink(back, 300, 120, 280, 40) !== 0) t.fail('Enter did not lead back to the menu');
  if (!(ink(back, 125, 275, 60, 20) > 0)) t.fail('back on the menu: not the main page');
  if (cursorRows(back) !== '1') t.fail(`back on the menu: the cursor is on rows "${cursorRows(back)}"`);
};

// A level walked, jumped and shot in: the hero walks right across the view until column 15
// and the view then scrolls, 'a' jumps and lands, 's' fires along the hero's second row,
// Left turns the hero (drawn mirrored, still keyed white).
tests.play_walk_jump_shoot = async t => {
  if (!isIntro(await playFlatLevel(t))) t.fail('no level intro before play');
  const stand = await t.shot('stand');
  if (!isPlay(stand)) t.fail('Enter on the intro did not start play');
  if (!(heroArea(stand, 4) > 100)) t.fail('the hero is not at its start');
  const feetY = cellY(18), skyY = cellY(8), heroX = cellX(4);
  if (!(diff(stand, heroX, feetY, heroX, skyY, 32, 32) > 50)) t.fail('the hero is not standing');
  if (countColour(stand, heroX, cellY(16), 32, 64, '255 255 255') > 0) t.fail('a white box around the hero');

  // Each key is held until what it does shows (a tick may come late on a busy machine),
  // then let go.
  const air = await t.holdUntil('a', f => heroTop(f) >= 0 && heroTop(f) < 15, 'the hero rising after a');
  if (diff(air, heroX, feetY, heroX, skyY, 32, 32) !== 0) t.fail(`the hero did not rise (its top at row ${heroTop(air)}, column ${heroColumn(air)})`);
  const landed = await t.waitShot(f => heroTop(f) === 16, 'the hero landing', cdp.PATIENCE_MS);

  const rowY = cellY(17), bandX = cellX(7);
  if (diff(landed, bandX, rowY, bandX, skyY, 320, 16) !== 0) t.fail('something flies before the shot');
  await t.holdUntil('s', f => diff(f, bandX, rowY, bandX, skyY, 320, 16) > 0, 'a bullet in flight after s');
  await t.waitShot(f => diff(f, bandX, rowY, bandX, skyY, 320, 16) === 0, 'the bullet gone', cdp.PATIENCE_MS);

  // Left walks the hero a step or two back and turns it: drawn mirrored, still keyed white.
  await t.holdUntil('Left', f => heroColumn(f) >= 0 && heroColumn(f) < 4, 'the hero walking left');
  await cdp.sleep(300);
  const left = await t.shot('left');
  if (!(diff(left, cellX(2), cellY(16), cellX(2), cellY(8), 64, 64) > 100)) t.fail('no left-facing hero');
  if (countColour(left, cellX(2), cellY(16), 64, 64, '255 255 255') > 0) t.fail('a white box around the left-facing hero');

  await t.holdUntil('Right', f => heroColumn(f) >= 6 && heroColumn(f) <= 12, 'the hero walking right');
  await cdp.sleep(300);
  const walked = await t.shot('walked');
  if (heroArea(walked, 4) !== 0) t.fail('the hero did not walk away from its start');
  if (!(diff(walked, 75, 203, 123, 203, 16, 64) > 100)) t.fail('the view scrolled too early');
  await t.holdUntil('Right', f => diff(f, 75, 203, 123, 203, 16, 64) === 0, 'the view scrolling', 8000);
  await cdp.sleep(300);
  const scrolled = await t.shot('scrolled');
  if (!(heroArea(scrolled, 15) > 100)) t.fail('the hero is not at view column 15');
};

// Escape ends the game and the page shows its end; so does the menu's Exit.
tests.escape_and_exit = async t => {
  await t.start();
  await t.waitShot(isMenu, 'the menu');
  await t.tap('Escape');
  await cdp.waitFor(t.page, 'bd.ended !== null', cdp.PATIENCE_MS, 'the end after Escape');
  if (await cdp.evaluate(t.page, 'bd.ended') !== 0) t.fail('the game did not end cleanly on Escape');
  if (!await cdp.evaluate(t.page, "getComputedStyle(document.getElementById('ended')).display !== 'none'"))
    t.fail('no end page after Escape');
  if (await cdp.evaluate(t.page, "getComputedStyle(document.getElementById('stage')).display") !== 'none')
    t.fail('the canvas still shows after the end');
  // Play again, from the keyboard alone (it has the focus): the game starts from its
  // title, without a reload.
  if (!await cdp.evaluate(t.page, "document.activeElement === document.getElementById('again')"))
    t.fail('"Play again" does not have the focus on the end page');
  await cdp.evaluate(t.page, 'window.notReloaded = true');
  await t.tap('Return');
  await cdp.waitFor(t.page, 'bd.ended === null && document.activeElement === document.getElementById("canvas")', cdp.PATIENCE_MS, 'the game again');
  const logo = readBmp(path.join(dataDir, 'img/logo.bmp'));
  await t.waitShot(f => pixel(f, 10, 10) === logo.rgb(10, 10) && ink(f, 300, 120, 280, 40) > 0, 'the title again');
  await t.waitShot(isMenu, 'the menu again');
  if (!await cdp.evaluate(t.page, 'window.notReloaded === true')) t.fail('Play again reloaded the page');
  await t.tapUntil('Down', f => cursorRows(f) === '2', 'Down did not reach "Exit"');
  await t.tap('space');
  await cdp.waitFor(t.page, 'bd.ended !== null', cdp.PATIENCE_MS, 'the end after Exit');
  if (await cdp.evaluate(t.page, 'bd.ended') !== 0) t.fail('the game did not end cleanly on Exit');
};

// The standard gamepad's d-pad (buttons 12 to 15) is the hat: down and up move the menu's
// cursor, button 2 selects; in play, right on the d-pad walks.
tests.pad_dpad = async t => {
  await t.start({ pad: true });
  await t.waitShot(isMenu, 'the menu');
  // A button pressed until the game's alarm has fired once with it down (or 1 s where no
  // alarm runs), let go by the page in the pass of that firing: the menu reads it once.
  const press = async button => {
    await cdp.evaluate(t.page, `(() => { ${AFTER_PASSES}
      const r = bd.padPress = { fires: Module._web_timer_fires(), done: false };
      const until = performance.now() + 1000;
      bd.pad.buttons[${button}] = { pressed: true, touched: true, value: 1 };
      bd.afterPasses(() => {
        if (Module._web_timer_fires() === r.fires && performance.now() <= until) return false;
        r.done = true;
        bd.pad.buttons[${button}] = { pressed: false, touched: false, value: 0 };
        return true;
      }); })()`);
    await cdp.waitFor(t.page, 'bd.padPress.done', cdp.PATIENCE_MS, `the release of pad button ${button}`);
    await cdp.sleep(350);
  };
  const until = async (button, cond, what) => {
    for (let n = 0; n < 10; n++) {
      await press(button);
      if (cond(await t.shot('now'))) return;
    }
    t.fail(what);
  };
  await until(13, f => cursorRows(f) === '1', 'd-pad down did not move the cursor');
  await until(12, f => cursorRows(f) === '0', 'd-pad up did not move the cursor back');
  await until(2, f => ink(f, 125, 275, 60, 20) === 0, 'pad button 2 did not select "Single Player "');
  await until(2, isIntro, 'pad button 2 did not choose a level set');
  await until(1, isPlay, 'pad button 1 did not start play');
  await cdp.sleep(300);
  const before = await t.shot('pad_play');
  await cdp.evaluate(t.page, 'bd.pad.buttons[15] = { pressed: true, touched: true, value: 1 }');
  await cdp.sleep(800);
  await cdp.evaluate(t.page, 'bd.pad.buttons[15] = { pressed: false, touched: false, value: 0 }');
  await cdp.sleep(300);
  const after = await t.shot('pad_walked');
  let changed = 0;
  for (let j = 75; j < 459; j++)
    for (let i = 75; i < 555; i++)
      if (pixel(before, i, j) !== pixel(after, i, j)) changed++;
  if (!(changed > 500)) t.fail('d-pad right did not walk the hero or scroll the view');
};

// The alarm keeps its period on the browser's timer: the play tick fires 12.5 times a
// second (80 ms), as on the desktop.
tests.play_tick_rate = async t => {
  await playFlatLevel(t);
  if (!isPlay(await t.shot('play'))) t.fail('play did not start');
  // Timed from one firing to another, in the page, so the window holds whole periods.
  const rate = await cdp.evaluate(t.page, `(async () => {
    const fires = () => Module._web_timer_fires();
    const edge = async () => {
      const n = fires();
      while (fires() === n) await new Promise(r => setTimeout(r, 1));
      return [fires(), performance.now()];
    };
    const [n0, t0] = await edge();
    await new Promise(r => setTimeout(r, 4000));
    const [n1, t1] = await edge();
    return (n1 - n0) / ((t1 - t0) / 1000); })()`);
  console.log(`  play tick: ${rate.toFixed(2)} a second`);
  if (!(rate > 12.2 && rate < 12.8)) t.fail(`the play tick fires ${rate.toFixed(2)} times a second, not 12.5`);
};

// The frame dump's scenes (tools/framedump) drawn by the browser build equal the desktop's
// pixel for pixel, except where a text takes a random colour: the two C libraries' rand()
// differ. Those pixels are the ones that change with the seed, in either build; the
// title, which has no random colour, must match everywhere.
tests.frames_match_desktop = async t => {
  const seeds = [1, 2];
  const desktop = {};
  for (const seed of seeds) {
    const dir = path.join(t.out, `desktop-${seed}`);
    fs.rmSync(dir, { recursive: true, force: true });
    fs.mkdirSync(dir, { recursive: true });
    execFileSync(path.join(toolsDir, 'framedump'), ['--seed', String(seed), dataDir, dir]);
    desktop[seed] = {};
    for (const f of fs.readdirSync(dir))
      desktop[seed][f.replace(/\.bmp$/, '')] = bmpRgb(path.join(dir, f));
  }
  const browser = {};
  for (const seed of seeds) {
    await t.page.send('Page.navigate', { url: `${t.url}frames.html?seed=${seed}` });
    await cdp.waitFor(t.page, 'window.bd && bd.ended !== null', 30000, 'the browser\'s frame dump');
    if (await cdp.evaluate(t.page, 'bd.ended') !== 1) t.fail('the browser\'s frame dump did not run');
    browser[seed] = {};
    for (const name of await cdp.evaluate(t.page, 'Object.keys(bd.frames)'))
      browser[seed][name] = Buffer.from(await cdp.evaluate(t.page, `bd.frames[${JSON.stringify(name)}]`), 'base64');
  }
  const names = Object.keys(desktop[1]).sort();
  if (names.join(' ') !== Object.keys(browser[1]).sort().join(' '))
    t.fail(`the dumps hold different scenes: ${names} and ${Object.keys(browser[1]).sort()}`);
  const bad = [];
  for (const name of names) {
    const d1 = desktop[1][name], d2 = desktop[2][name], b1 = browser[1][name], b2 = browser[2][name];
    let random = 0, differ = 0, first = null;
    for (let p = 0; p < 640 * 480; p++) {
      const i = p * 3;
      const same = (x, y) => x[i] === y[i] && x[i + 1] === y[i + 1] && x[i + 2] === y[i + 2];
      if (!same(d1, d2) || !same(b1, b2)) {
        random++;
        continue;
      }
      if (!same(d1, b1)) {
        differ++;
        if (!first) first = `${p % 640},${Math.floor(p / 640)}: desktop ${d1.slice(i, i + 3).join(' ')}, browser ${b1.slice(i, i + 3).join(' ')}`;
      }
    }
    console.log(`  ${name.padEnd(14)} ${differ} pixels differ; ${random} drawn in random colours left out`);
    if (differ || (name === 'title' && random))
      bad.push(`${name}: ${differ} pixels differ (first at ${first}), ${random} random`);
    writeBmp(path.join(t.out, `${name}-browser.bmp`), b1, 640, 480);
  }
  if (bad.length) t.fail(bad.join('; '));
};

// The web layer's own checks (tests/web/layer_main.cpp): the blit and the fill against a
// plain definition on fenced surfaces, colour keys, streams, a decoded picture, the key
// state and the d-pad as the hat.
tests.web_layer = async t => {
  await t.page.send('Page.navigate', { url: `${t.url}layer.html` });
  await cdp.waitFor(t.page, 'window.bd && bd.ended !== null', 30000, 'the web layer checks');
  const faults = await cdp.evaluate(t.page, 'bd.faults');
  if (faults.length) t.fail(faults.slice(0, 8).join('; ') + (faults.length > 8 ? `; and ${faults.length - 8} more` : ''));
};

// The page --------------------------------------------------------------------------------

// Every window holds the picture wholly, centred in its room, at the largest whole-number
// scale that fits (nearest neighbour), and below 1x smoothly at the exact fit; the help
// panel stands beside the picture only where it leaves it that size.
tests.window_sizes = async t => {
  await t.start();
  const sizes = [[800, 600, 1], [1280, 720, 1], [1920, 1080, 2], [3840, 2160, 4], [2000, 1000, 2], [480, 300, 0.625]];
  for (const [w, h, want] of sizes) {
    await t.page.send('Emulation.setDeviceMetricsOverride', { width: w, height: h, deviceScaleFactor: 1, mobile: false });
    await cdp.waitFor(t.page, `bd.fitted === '${w}x${h}' && bd.scale === ${want}`, cdp.PATIENCE_MS,
      `the scale ${want} at ${w} x ${h}`).catch(async e => t.fail(`${e.message}: ${JSON.stringify(await pictureBox(t.page))}`));
    const box = await pictureBox(t.page);
    const side = await cdp.evaluate(t.page, `(() => { const s = document.getElementById('side');
      return getComputedStyle(s).display === 'none' ? null : s.getBoundingClientRect().left; })()`);
    const what = `${w} x ${h}: ${JSON.stringify(box)}, panel at ${side}`;
    if (Math.abs(box.w - 640 * want) > 1 || Math.abs(box.h - 480 * want) > 1) t.fail(`${what}: not ${want}x`);
    if (box.x < 0 || box.y < 0 || box.x + box.w > w || box.y + box.h > h) t.fail(`${what}: off the window`);
    const room = side === null ? w : side;
    if (Math.abs(box.x - (room - box.w) / 2) > 1 || Math.abs(box.y - (h - box.h) / 2) > 1) t.fail(`${what}: not centred`);
    if (side !== null && box.x + box.w > side) t.fail(`${what}: the panel covers the picture`);
    if (box.rendering !== (want >= 1 ? 'pixelated' : 'auto')) t.fail(`${what}: scaled with ${box.rendering}`);
    if (side === null && !await cdp.evaluate(t.page, "getComputedStyle(document.getElementById('help-button')).display !== 'none'"))
      t.fail(`${what}: the help is neither beside the picture nor behind a button`);
  }
};

// The centre of an element of the page.
async function centreOf(page, id) {
  const r = await cdp.evaluate(page, `(() => { const r = document.getElementById(${JSON.stringify(id)}).getBoundingClientRect();
    return [r.left + r.width / 2, r.top + r.height / 2, r.width, r.height]; })()`);
  if (!(r[2] > 0 && r[3] > 0)) throw new Error(`#${id} is not shown`);
  return { x: r[0], y: r[1] };
}

// A finger on the control for ms (0: lifted at once, the two touches sent together), and
// lifted. Gives how long the page saw it down and how many alarm firings (the menu's polls)
// came while it was down, in the order the page saw touches and passes.
async function touchTap(t, id, ms) {
  const p = await centreOf(t.page, id);
  await cdp.evaluate(t.page, `(() => { window.tapLog = []; if (window.tapWatch) return; window.tapWatch = true;
    for (const type of ['touchstart', 'touchend']) addEventListener(type, () => tapLog.push([type, performance.now()]), true);
    ${AFTER_PASSES}
    let fires = Module._web_timer_fires();
    bd.afterPasses(() => {
      for (const n = Module._web_timer_fires(); fires < n; fires++) tapLog.push(['poll', performance.now()]);
      return false;
    }); })()`);
  if (ms) {
    await cdp.touchStart(t.page, [{ ...p, id: 1 }]);
    await cdp.sleep(ms);
    await cdp.touch(t.page, []);
  } else {
    await Promise.all([cdp.touchStart(t.page, [{ ...p, id: 1 }]), cdp.touch(t.page, [])]);
  }
  const log = await cdp.evaluate(t.page, 'tapLog');
  const down = log.findIndex(e => e[0] === 'touchstart'), up = log.findIndex(e => e[0] === 'touchend');
  if (down < 0 || up < down) t.fail(`the tap on #${id} did not reach the page as a touch and a lift: ${JSON.stringify(log)}`);
  return { held: log[up][1] - log[down][1], polls: log.slice(down, up).filter(e => e[0] === 'poll').length };
}

// A phone: the picture wholly on screen and no control over it, then a whole round by touch
// alone. Each short tap (40 to 60 ms, far less than the menu's 230 ms poll) moves the menu's
// cursor exactly one row; a tap of Down on the credits reaches the menu's hidden cursor
// (the credits' own look at the keys every frame does not use it up); the level is
// walked, jumped in while walking (two fingers), shot in; Quit asks, and quits.
async function phoneRound(t) {
  await t.start({ run: 'flat.grd', files: { 'flat.grd': flatLevel('flat', 120) } });
  await cdp.waitFor(t.page, "bd.fitted === innerWidth + 'x' + innerHeight", cdp.PATIENCE_MS, 'the layout for the phone');
  const box = await pictureBox(t.page);
  if (box.x < 0 || box.y < 0 || box.x + box.w > box.vw || box.y + box.h > box.vh) t.fail(`the picture is off the screen: ${JSON.stringify(box)}`);
  if (Math.abs(box.w - Math.min(box.vw, box.vh * 4 / 3)) > 1) t.fail(`the picture is not as large as fits: ${JSON.stringify(box)}`);
  const over = await cdp.evaluate(t.page, `(() => {
    const c = document.getElementById('canvas').getBoundingClientRect();
    return [...document.querySelectorAll('#touch button, #tools button')].filter(b => {
      const r = b.getBoundingClientRect();
      return r.width > 0 && r.left < c.right && r.right > c.left && r.top < c.bottom && r.bottom > c.top;
    }).map(b => b.id); })()`);
  if (over.length) t.fail(`controls over the picture: ${over}`);
  await t.waitShot(isMenu, 'the menu');
  // A key (one the game does not read) hides the controls; the next touch brings them back.
  await t.tap('x');
  if (await cdp.evaluate(t.page, "document.body.classList.contains('touch') || getComputedStyle(document.getElementById('touch')).display !== 'none'"))
    t.fail('the touch controls still show while the keyboard is in use');
  const middle = await centreOf(t.page, 'canvas');
  await cdp.touchStart(t.page, [{ ...middle, id: 1 }]);
  await cdp.touch(t.page, []);
  await cdp.waitFor(t.page, "document.body.classList.contains('touch') && document.activeElement === document.getElementById('canvas') && !bd.paused", cdp.PATIENCE_MS, 'the touch controls back after a touch');
  // Each tap acts once: the cursor moves one row, and stays there past two more polls.
  // A tap moves the cursor once if no poll came while the finger was down (the layer keeps it
  // down for the next one), else once for each poll that came: the taps of 40 to 60 ms meet
  // at most one. A busy machine may deliver a lift late; the count still holds then.
  let row = 0;
  const rowAfterTap = async (id, step) => {
    const tap = await touchTap(t, id, 40 + Math.floor(Math.random() * 21));
    const moves = Math.max(1, tap.polls);
    row = Math.min(2, Math.max(0, row + step * moves));
    const want = String(row);
    const what = `a tap on ${id} (down ${tap.held.toFixed(0)} ms in the page, ${tap.polls} polls then) moving the cursor to row ${want}`;
    if (tap.held > 150) console.log(`  ${what}: the lift came late`);
    let last = null;
    await t.waitShot(f => { last = f; return cursorRows(f) === want; }, what, cdp.PATIENCE_MS)
      .catch(() => t.fail(`${what}: it is on rows "${cursorRows(last)}"`));
    await cdp.sleep(600);
    const f = await t.shot('row');
    if (cursorRows(f) !== want) t.fail(`${what}: it moved on to row ${cursorRows(f)}`);
  };
  for (const [id, step] of [['t-down', 1], ['t-down', 1], ['t-up', -1], ['t-up', -1], ['t-down', 1]])
    await rowAfterTap(id, step);
  if (row !== 1) t.fail(`the cursor taps left it on row ${row}`);
  // Taps that must act once whatever comes late: the touch and the lift sent together.
  const quickTap = async id => {
    const tap = await touchTap(t, id, 0);
    if (tap.polls > 1) t.fail(`a quick tap on ${id} was down ${tap.held.toFixed(0)} ms, over ${tap.polls} polls`);
  };
  await quickTap('t-select');
  await t.waitShot(f => ink(f, 300, 120, 280, 40) > 5000, 'the credits after Select');
  await quickTap('t-down');
  await cdp.sleep(600);
  await quickTap('t-start');
  await t.waitShot(isMenu, 'the menu after Start on the credits');
  if (cursorRows(await t.shot('back')) !== '2') t.fail('a tap of Down on the credits did not move the menu\'s cursor once');
  row = 2;
  await rowAfterTap('t-up', -1);
  await rowAfterTap('t-up', -1);
  if (row !== 0) t.fail(`the cursor taps left it on row ${row}`);
  await quickTap('t-select');
  await t.waitShot(f => isMenu(f) && ink(f, 125, 275, 60, 20) === 0, 'the level-set page');
  await quickTap('t-select');
  await t.waitShot(isIntro, 'the intro');
  await quickTap('t-start');
  await t.waitShot(isPlay, 'play');
  await cdp.sleep(300);
  // Walk: the hero leaves its start.
  const right = await centreOf(t.page, 't-right'), jumpAt = await centreOf(t.page, 't-jump');
  await cdp.touchStart(t.page, [{ ...right, id: 1 }]);
  await t.waitShot(f => heroArea(f, 4) === 0, 'the hero walking off its start', cdp.PATIENCE_MS);
  // A second finger jumps while the first still walks.
  await cdp.touchStart(t.page, [{ ...right, id: 1 }, { ...jumpAt, id: 2 }]);
  const start = heroColumn(await t.shot('walking'));
  await t.waitShot(f => heroTop(f) >= 0 && heroTop(f) < 15 && heroColumn(f) > start, 'the hero in the air while walking', cdp.PATIENCE_MS);
  await cdp.touch(t.page, []);
  const landed = await t.waitShot(f => heroTop(f) === 16, 'the hero landing', cdp.PATIENCE_MS);
  const rowY = cellY(17);
  const before = diff(landed, cellX(7), rowY, cellX(7), cellY(8), 320, 16);
  await touchTap(t, 't-shoot', 50);
  await t.waitShot(f => diff(f, cellX(7), rowY, cellX(7), cellY(8), 320, 16) !== before, 'a bullet after Shoot', cdp.PATIENCE_MS);
  // Quit asks first; "Keep playing" goes on, "Quit" ends.
  await touchTap(t, 't-quit', 50);
  await cdp.waitFor(t.page, "document.getElementById('ask-quit').open && bd.paused", cdp.PATIENCE_MS, 'the question before quitting');
  await touchTap(t, 'quit-no', 50);
  await cdp.waitFor(t.page, "!document.getElementById('ask-quit').open && bd.paused === false", cdp.PATIENCE_MS, 'play going on');
  await touchTap(t, 't-quit', 50);
  await cdp.waitFor(t.page, "document.getElementById('ask-quit').open", cdp.PATIENCE_MS, 'the question before quitting');
  await touchTap(t, 'quit-yes', 50);
  await cdp.waitFor(t.page, 'bd.ended === 0', cdp.PATIENCE_MS, 'the end after Quit');
  if (!await cdp.evaluate(t.page, "getComputedStyle(document.getElementById('ended')).display !== 'none'")) t.fail('no end page after Quit');
}
tests.phone_portrait = phoneRound;
launchOptions.phone_portrait = { width: 390, height: 844, mobile: true, touch: true, scale: 2 };
tests.phone_landscape = phoneRound;
launchOptions.phone_landscape = { width: 844, height: 390, mobile: true, touch: true, scale: 2 };

// The stuck key: Right held on the picture, a click on the help panel, Right let go there.
// The hero stops, the pause overlay shows and no pass runs; a click on the overlay goes on
// where it stopped, and the hero stays where it was.
tests.stuck_key = async t => {
  await playFlatLevel(t);
  await cdp.keyDown(t.page, 'Right');
  await t.waitShot(f => heroArea(f, 4) === 0, 'the hero walking', cdp.PATIENCE_MS);
  const side = await centreOf(t.page, 'status');
  for (const type of ['mousePressed', 'mouseReleased'])
    await t.page.send('Input.dispatchMouseEvent', { type, x: side.x, y: side.y, button: 'left', clickCount: 1 });
  await cdp.keyUp(t.page, 'Right');
  await cdp.waitFor(t.page, "bd.paused === true && document.getElementById('pause').classList.contains('on')", cdp.PATIENCE_MS, 'the pause overlay');
  if (await cdp.evaluate(t.page, "getComputedStyle(document.getElementById('pause')).display") === 'none') t.fail('the overlay is not shown');
  const n = await cdp.evaluate(t.page, 'bd.passes.length');
  const fires = await cdp.evaluate(t.page, 'Module._web_timer_fires()');
  await cdp.sleep(1000);
  if (await cdp.evaluate(t.page, 'bd.passes.length') !== n) t.fail('passes ran while paused');
  const firedPaused = await cdp.evaluate(t.page, 'Module._web_timer_fires()') - fires;
  if (firedPaused !== 0) t.fail(`the alarm fired ${firedPaused} times while paused`);
  const paused = await t.shot('paused');
  const pause = await centreOf(t.page, 'pause');
  for (const type of ['mousePressed', 'mouseReleased'])
    await t.page.send('Input.dispatchMouseEvent', { type, x: pause.x, y: pause.y, button: 'left', clickCount: 1 });
  await cdp.waitFor(t.page, 'bd.paused === false', cdp.PATIENCE_MS, 'play going on');
  // Going on where it stopped: the play tick keeps its pace, with no burst for the paused time.
  const rate = await cdp.evaluate(t.page, `(async () => { const n = Module._web_timer_fires(), t0 = performance.now();
    await new Promise(r => setTimeout(r, 1000)); return (Module._web_timer_fires() - n) * 1000 / (performance.now() - t0); })()`);
  if (!(rate >= 10 && rate <= 14)) t.fail(`after the pause the play tick fired ${rate.toFixed(1)} times a second, not 12.5`);
  await cdp.waitFor(t.page, `document.activeElement === document.getElementById('canvas') && bd.passes.length > ${n + 30}`, cdp.PATIENCE_MS, 'play going on');
  // It stands: two frames a second apart are the same (a step is a whole column), and it is
  // where the pause caught it, give or take the step of the tick that ran as the pause began.
  await cdp.sleep(400);
  const after = await t.shot('resumed');
  await cdp.sleep(1000);
  const later = await t.shot('later');
  if (!(heroColumn(after) >= 0)) t.fail('no hero after the pause');
  let changed = 0;
  for (let j = 75; j < 459; j++)
    for (let i = 75; i < 555; i++)
      if (pixel(after, i, j) !== pixel(later, i, j)) changed++;
  if (changed || Math.abs(heroColumn(after) - heroColumn(paused)) > 1)
    t.fail(`the hero walked on after Right was let go elsewhere (${changed} pixels changed; view column ${heroColumn(paused)}, then ${heroColumn(after)}, ${heroColumn(later)})`);
};

// Failures said on the page: a refused ?run= file (the game's own line, which has no line
// end), a blocked data file and a blocked WebAssembly file (each with a retry that then
// starts the game), a page opened from disk and a browser without WebAssembly.
tests.error_messages = async t => {
  t.allowStderr = true;
  // The page's requests go to the network, never to the build a service worker keeps.
  await t.page.send('Network.enable');
  await t.page.send('Network.setBypassServiceWorker', { bypass: true });
  const logText = () => cdp.evaluate(t.page, "document.getElementById('log').classList.contains('on') ? document.getElementById('log').textContent : ''");
  for (const run of ['nothere.grd', '../index.html', 'level', 'x'.repeat(300)]) {
    await t.start({ run });
    const line = `Error level map ${run} not found!`;
    await cdp.waitFor(t.page, `document.getElementById('log').textContent.includes(${JSON.stringify(line)})`, cdp.PATIENCE_MS, `the line "${line}" on the page`);
    if (!(await logText()).includes(line)) t.fail(`the line for ${run} is not shown`);
  }
  for (const file of ['brambledash.data', 'brambledash.wasm']) {
    await t.page.send('Network.setBlockedURLs', { urls: [`*${file}`] });
    await t.page.send('Page.navigate', { url: t.game });
    await cdp.waitFor(t.page, `window.bd && bd.failure && bd.failure.includes(${JSON.stringify(file)})`, cdp.PATIENCE_MS, `the message for a blocked ${file}`);
    if (!await cdp.evaluate(t.page, "getComputedStyle(document.getElementById('failure')).display !== 'none' && !document.getElementById('retry').hidden"))
      t.fail(`no message with a retry for a blocked ${file}`);
    await t.page.send('Network.setBlockedURLs', { urls: [] });
    await cdp.evaluate(t.page, "document.getElementById('retry').click()");
    await cdp.waitFor(t.page, 'bd.passes.length > 0 && !bd.failure', cdp.PATIENCE_MS, `the game after retrying ${file}`);
  }
  // A slow download shows its progress on the picture, part way through (past the browser's
  // cache, which holds the files of the loads above).
  await t.page.send('Network.setCacheDisabled', { cacheDisabled: true });
  await t.page.send('Network.emulateNetworkConditions', { offline: false, latency: 20, downloadThroughput: 300000, uploadThroughput: -1 });
  await t.page.send('Page.navigate', { url: t.game });
  await cdp.waitFor(t.page, `(() => { const m = /Loading\u2026 (\\d+)%/.exec(document.getElementById('loading-text').textContent);
    const box = document.getElementById('loading').getBoundingClientRect(), c = document.getElementById('canvas').getBoundingClientRect();
    return m && m[1] > 0 && m[1] < 100 && document.getElementById('loading-bar').value > 0 &&
      box.left >= c.left && box.right <= c.right && box.top >= c.top && box.bottom <= c.bottom; })()`, 10000, 'the progress on the picture');
  await t.page.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  await cdp.waitFor(t.page, 'bd.passes.length > 0', cdp.PATIENCE_MS, 'the game after the slow download');
  await t.page.send('Page.navigate', { url: 'file://' + path.resolve(webDir, 'site/index.html') });
  await cdp.waitFor(t.page, "window.bd && bd.failure && bd.failure.includes('file on disk')", cdp.PATIENCE_MS, 'the message for file://');
  if (!await cdp.evaluate(t.page, "document.getElementById('retry').hidden")) t.fail('file:// offers a retry that cannot help');
  await t.page.send('Page.addScriptToEvaluateOnNewDocument', { source: 'delete window.WebAssembly;' });
  await t.page.send('Page.navigate', { url: t.game });
  await cdp.waitFor(t.page, "window.bd && bd.failure && bd.failure.includes('cannot run WebAssembly')", cdp.PATIENCE_MS, 'the message without WebAssembly');
};

// Console messages of the page, from its start: [level, text].
function watchConsole(page) {
  const seen = [];
  page.on('Runtime.consoleAPICalled', p => seen.push([p.type, p.args.map(a => a.value !== undefined ? a.value : a.description).join(' ')]));
  page.on('Runtime.exceptionThrown', p => seen.push(['exception', JSON.stringify(p.exceptionDetails.exception ? p.exceptionDetails.exception.description : p.exceptionDetails.text)]));
  page.on('Log.entryAdded', p => seen.push([p.entry.level, `${p.entry.text} ${p.entry.url || ''}`]));
  return seen;
}
// The menu's screen for 1.5 s of passes, past the title delay, found without reading the
// canvas: the tests' own repeated reads of it make Chromium warn on the console.
const menuByTime = t => cdp.waitFor(t.page, `(() => { const p = bd.passes.filter(p => p[0] === 3);
  return p.length > 1 && p[p.length - 1][2] - p[0][2] > 1500; })()`, cdp.PATIENCE_MS, 'the menu');
const isNoise = ([level]) => !['error', 'warning', 'assert', 'exception'].includes(level);

// A clean load: no console error or warning (a missing favicon would be one) up to the
// menu; the page has its favicon, its manifest and its service worker.
tests.clean_load = async t => {
  await t.page.send('Log.enable');
  const seen = watchConsole(t.page);
  await t.start();
  await menuByTime(t);
  await cdp.evaluate(t.page, 'navigator.serviceWorker.ready');
  const bad = seen.filter(m => !isNoise(m));
  if (bad.length) t.fail(`console: ${bad.map(m => m.join(': ')).join(' | ')}`);
  const head = await cdp.evaluate(t.page, `(async () => {
    const icon = await fetch(document.querySelector('link[rel=icon]').href);
    const manifest = await (await fetch(document.querySelector('link[rel=manifest]').href)).json();
    return [icon.status, icon.headers.get('content-type'), manifest.name, manifest.display, manifest.orientation, manifest.icons.length]; })()`);
  if (head.join(' ') !== '200 image/png Brambledash fullscreen landscape 4') t.fail(`favicon and manifest: ${head}`);
};

// Offline: after one visit the game starts with the server gone and the network cut; a
// new build (another page, stamped anew) replaces the kept one at the next visits.
tests.offline_and_new_build = async t => {
  const site = fs.mkdtempSync(path.join(os.tmpdir(), 'bd-site-'));
  try {
    fs.cpSync(path.join(webDir, 'site'), site, { recursive: true });
    let server = await new Promise(r => serve(site, 0, (s, url) => r({ s, url })));
    const port = new URL(server.url).port;
    const sockets = new Set();
    server.s.on('connection', c => { sockets.add(c); c.on('close', () => sockets.delete(c)); });
    const kept = `(async () => { const r = await navigator.serviceWorker.ready;
      const keys = await caches.keys(); return [!!navigator.serviceWorker.controller, keys.join(' ')]; })()`;
    await t.start({ at: server.url });
    const build = await cdp.evaluate(t.page, 'bd.build');
    await cdp.waitFor(t.page, `(async () => { const [c, k] = await ${kept}; return c && k === 'brambledash-${build}'; })()`, cdp.PATIENCE_MS, 'the build kept');
    // The server gone and the network cut: the page and the game come from the cache.
    server.s.close();
    for (const c of sockets) c.destroy();
    await t.page.send('Network.enable');
    await t.page.send('Network.emulateNetworkConditions', { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    await t.restart();
    await t.waitShot(isMenu, 'the menu offline');
    await t.page.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    // A new build: another page, stamped as the build stamps it.
    const page = path.join(site, 'index.html');
    fs.writeFileSync(page, fs.readFileSync(page, 'utf8').replace('<title>Brambledash: loading</title>', '<title>Brambledash: loading</title><meta name="new-build" content="1">'));
    execFileSync('cmake', [`-DSITE=${site}`, `-DTEMPLATE=${path.join(__dirname, '../../web/sw.js')}`,
      '-DFILES=index.html;manifest.webmanifest;brambledash.js;brambledash.wasm;brambledash.data;icon-32.png;icon-48.png;icon-64.png;icon-128.png;icon-256.png',
      '-P', path.join(__dirname, '../../web/stamp.cmake')]);
    const next = JSON.parse(fs.readFileSync(path.join(site, 'build.json'), 'utf8')).build;
    if (next === build) t.fail('a new page gave the same build number');
    server = await new Promise(r => serve(site, Number(port), (s, url) => r({ s, url })));
    try {
      await t.restart();
      await cdp.waitFor(t.page, `(async () => (await caches.keys()).join(' ') === 'brambledash-${next}')()`, 20000, 'the new build replacing the old one');
      await t.restart();
      if (!await cdp.evaluate(t.page, "!!document.querySelector('meta[name=new-build]') && bd.build === " + JSON.stringify(next)))
        t.fail('the visit after a new build still shows the old one');
    } finally {
      server.s.close();
    }
  } finally {
    fs.rmSync(site, { recursive: true, force: true });
  }
};

// A plain static server that sends no compressed files (Python's) serves a working game
// from the site folder as it is, with no console warning.
tests.static_server = async t => {
  const { spawn } = require('child_process');
  const py = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', path.join(webDir, 'site')],
    { stdio: ['ignore', 'pipe', 'pipe'] });
  try {
    const url = await new Promise((resolve, reject) => {
      let out = '';
      py.stdout.on('data', d => {
        out += d;
        const m = /port (\d+)/.exec(out);
        if (m) resolve(`http://127.0.0.1:${m[1]}/`);
      });
      py.on('exit', code => reject(new Error(`python3 -m http.server ended (${code})`)));
    });
    await t.page.send('Log.enable');
    const seen = watchConsole(t.page);
    await t.start({ at: url });
    await menuByTime(t);
    const bad = seen.filter(m => !isNoise(m));
    if (bad.length) t.fail(`console: ${bad.map(m => m.join(': ')).join(' | ')}`);
    await t.waitShot(isMenu, 'the menu from python3 -m http.server');
    const sizes = await cdp.evaluate(t.page, `(() => {
      const e = performance.getEntriesByType('resource').find(r => r.name.endsWith('/brambledash.data'));
      return e ? [e.encodedBodySize, e.decodedBodySize] : null; })()`);
    if (!sizes || sizes[0] !== sizes[1]) t.fail(`the data did not come plain: ${sizes}`);
  } finally {
    py.kill();
  }
};

// Fullscreen from the f key, at a whole-number scale; f again leaves it. The button does the
// same, and clicking it leaves the keyboard with the picture (the game does not pause).
tests.fullscreen = async t => {
  await t.start();
  await t.waitShot(isMenu, 'the menu');
  await t.tap('f');
  await cdp.waitFor(t.page, '!!document.fullscreenElement', cdp.PATIENCE_MS, 'fullscreen after f');
  await cdp.waitFor(t.page, 'Number.isInteger(bd.scale) && document.activeElement === document.getElementById("canvas")', cdp.PATIENCE_MS, 'a whole-number scale in fullscreen');
  await t.tap('f');
  await cdp.waitFor(t.page, '!document.fullscreenElement', cdp.PATIENCE_MS, 'the page after f again');
  const button = await centreOf(t.page, 'fullscreen');
  for (const type of ['mousePressed', 'mouseReleased'])
    await t.page.send('Input.dispatchMouseEvent', { type, x: button.x, y: button.y, button: 'left', clickCount: 1 });
  await cdp.waitFor(t.page, '!!document.fullscreenElement && document.activeElement === document.getElementById("canvas") && !bd.paused', cdp.PATIENCE_MS, 'fullscreen from the button, still playing');
};

// Without a mouse: Tab takes the focus from the picture (it pauses), Shift+Tab reaches the
// overlay, Enter on it plays on. Every control is a button with a name; the canvas has a
// label; the status and the messages are announced.
tests.keyboard_only = async t => {
  await t.start();
  await t.waitShot(isMenu, 'the menu');
  await t.tap('Tab');
  await cdp.waitFor(t.page, "bd.paused === true && document.getElementById('pause').classList.contains('on')", cdp.PATIENCE_MS, 'the pause after Tab');
  await cdp.keyDown(t.page, 'Tab', 8);
  await cdp.keyUp(t.page, 'Tab', 8);
  await cdp.waitFor(t.page, "document.activeElement === document.getElementById('pause')", cdp.PATIENCE_MS, 'the overlay after Shift+Tab');
  await t.tap('Return');
  await cdp.waitFor(t.page, "bd.paused === false && document.activeElement === document.getElementById('canvas')", cdp.PATIENCE_MS, 'play after Enter on the overlay');
  const faults = await cdp.evaluate(t.page, `(() => {
    const f = [];
    for (const b of document.querySelectorAll('button'))
      if (!(b.getAttribute('aria-label') || b.textContent).trim()) f.push('a button without a name: #' + b.id);
    if (!document.getElementById('canvas').getAttribute('aria-label')) f.push('the canvas has no label');
    for (const id of ['status', 'log', 'loading'])
      if (!document.getElementById(id).getAttribute('aria-live')) f.push('#' + id + ' is not announced');
    if (document.getElementById('failure').getAttribute('role') !== 'alert') f.push('a failure is not an alert');
    return f; })()`);
  if (faults.length) t.fail(faults.join('; '));
};

// A pad in use hides the touch controls.
tests.pad_hides_touch = async t => {
  await t.start({ pad: true });
  await cdp.waitFor(t.page, "document.body.classList.contains('touch')", cdp.PATIENCE_MS, 'the touch controls on a touch screen');
  await cdp.evaluate(t.page, 'bd.pad.buttons[0] = { pressed: true, touched: true, value: 1 }');
  await cdp.waitFor(t.page, "!document.body.classList.contains('touch')", cdp.PATIENCE_MS, 'the touch controls hidden while the pad is in use');
  await cdp.evaluate(t.page, 'bd.pad.buttons[0] = { pressed: false, touched: false, value: 0 }');
};
launchOptions.pad_hides_touch = { width: 844, height: 390, mobile: true, touch: true };

// web/serve.js: ETag and Last-Modified on every file, 304 for a copy the client names, 200
// for another; a port in use and a word for a port are one line each, before anything.
tests.serve_js = async t => {
  const http = require('http');
  const get = (url, headers = {}) => new Promise((resolve, reject) =>
    http.get(url, { headers }, res => { res.resume(); res.on('end', () => resolve(res)); }).on('error', reject));
  for (const [file, enc] of [['index.html', ''], ['brambledash.data', 'gzip']]) {
    const url = `${t.url}site/${file}`;
    const first = await get(url, { 'Accept-Encoding': enc });
    const { etag } = first.headers, modified = first.headers['last-modified'];
    if (first.statusCode !== 200 || !etag || !modified) t.fail(`${file}: ${first.statusCode}, ETag ${etag}, Last-Modified ${modified}`);
    for (const [headers, want] of [[{ 'If-None-Match': etag }, 304], [{ 'If-Modified-Since': modified }, 304],
                                   [{ 'If-None-Match': '"other"' }, 200], [{ 'If-None-Match': etag, 'If-Modified-Since': 'x' }, 304],
                                   [{ 'If-Modified-Since': new Date(Date.parse(modified) - 1000).toUTCString() }, 200]]) {
      const res = await get(url, { 'Accept-Encoding': enc, ...headers });
      if (res.statusCode !== want) t.fail(`${file} with ${JSON.stringify(headers)}: ${res.statusCode}, not ${want}`);
    }
  }
  const serveJs = path.join(__dirname, '../../web/serve.js');
  const port = new URL(t.url).port;
  const run = args => { try { execFileSync('node', [serveJs, ...args], { stdio: 'pipe' }); return [0, '']; }
                        catch (e) { return [e.status, e.stderr.toString()]; } };
  for (const [args, code, says] of [[['--check', port], 1, `port ${port} is in use`], [['--check', 'x80'], 2, 'is not a port'],
                                     [['--check', '65536'], 2, 'is not a port'], [[webDir, port], 1, `port ${port} is in use`]]) {
    const [got, err] = run(args);
    if (got !== code || !err.includes(says) || err.trim().split('\n').length !== 1)
      t.fail(`serve.js ${args.join(' ')}: exit ${got}, said "${err.trim()}"`);
  }
};

// The clock's and the pictures' tests, and Play again's, live in files of their own.
require('./clock_pictures')(tests, { cdp, playFlatLevel, isPlay, AFTER_PASSES });
require('./play_again')(tests, { cdp, flatLevel, isMenu, isIntro, isPlay, AFTER_PASSES });

// Running ------------------------------------------------------------------------------------

// The fake pad: the standard mapping's 17 buttons, all up, as navigator.getGamepads gives it.
const FAKE_PAD = `
  window.bd = window.bd || {};
  bd.pad = { id: 'test pad', index: 0, connected: true, mapping: 'standard', timestamp: 0,
             axes: [0, 0, 0, 0],
             buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })) };
  navigator.getGamepads = () => [bd.pad, null, null, null];
`;

// The picture's box on the page, in CSS pixels, with the window's size and how it is scaled.
function pictureBox(page) {
  return cdp.evaluate(page, `(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return { x: r.left, y: r.top, w: r.width, h: r.height, vw: innerWidth, vh: innerHeight, scale: bd.scale,
             rendering: getComputedStyle(document.getElementById('canvas')).imageRendering }; })()`);
}

async function runTest(name, url, outDir) {
  fs.mkdirSync(outDir, { recursive: true });
  const { browser, page } = await cdp.launch({ log: path.join(outDir, 'chromium.log'), ...(launchOptions[name] || {}) });
  const failures = [];
  let options = {};
  const t = {
    page,
    browser,
    url,
    game: url + 'site/',
    out: outDir,
    allowStderr: false,
    fail: msg => { failures.push(msg); throw new Error(msg); },
    start: async (opts = {}) => {
      options = opts;
      let script = '';
      if (opts.pad) script += FAKE_PAD;
      if (opts.files) {
        const files = Object.entries(opts.files).map(([n, b]) => `[${JSON.stringify(n)}, '${b.toString('base64')}']`);
        script += `window.bd = window.bd || {}; bd.preRun = [FS => { for (const [n, b] of [${files.join(',')}])
          FS.writeFile(n, Uint8Array.from(atob(b), c => c.charCodeAt(0))); }];`;
      }
      if (script) await page.send('Page.addScriptToEvaluateOnNewDocument', { source: script });
      await t.restart();
    },
    restart: async () => {
      const query = options.run !== undefined ? `?run=${encodeURIComponent(options.run)}` : '';
      await page.send('Page.navigate', { url: (options.at || t.game) + query });
      await cdp.waitFor(page, 'window.bd && bd.passes && bd.passes.length > 0', 30000, 'the first pass');
    },
    shot: async shotName => {
      await cdp.savePng(page, path.join(outDir, `${shotName}.png`));
      return cdp.frame(page);
    },
    // The canvas once cond holds for it; fails with what after ms.
    waitShot: async (cond, what, ms = cdp.PATIENCE_MS) => {
      const until = Date.now() + ms;
      for (;;) {
        const late = Date.now() > until;
        const f = await cdp.frame(page);
        if (cond(f))
          return f;
        if (late) {
          await cdp.savePng(page, path.join(outDir, 'timed-out.png'));
          t.fail(`timed out after ${ms} ms waiting for ${what}`);
        }
        await cdp.sleep(40);
      }
    },
    tap: (...keys) => cdp.tap(page, ...keys),
    hold: (key, ms) => cdp.hold(page, key, ms),
    // A key held until cond holds for the canvas, then let go.
    holdUntil: async (key, cond, what, ms = cdp.PATIENCE_MS) => {
      await cdp.keyDown(page, key);
      try {
        return await t.waitShot(cond, what, ms);
      } finally {
        await cdp.keyUp(page, key);
      }
    },
    // A key pressed until the game's alarm has fired once with it down (or for 1 s where no
    // alarm runs), so the menu's poll reads it exactly once: the page itself lets it go, in
    // the pass of that firing, however late this process hears of it. Again until cond holds.
    tapUntil: async (key, cond, what) => {
      const [, code, keyCode] = cdp.KEYS[key];
      for (let n = 0; n < 10; n++) {
        await cdp.evaluate(page, `(() => { ${AFTER_PASSES}
          const canvas = document.getElementById('canvas');
          const up = () => canvas.dispatchEvent(new KeyboardEvent('keyup', { key: ${JSON.stringify(cdp.KEYS[key][0])},
            code: '${code}', keyCode: ${keyCode}, which: ${keyCode}, bubbles: true }));
          const r = bd.releaseKey = { seen: false, fires: 0, done: false, at: performance.now(), seenAt: 0, passes: 0 };
          canvas.addEventListener('keydown', () => { r.seen = true; r.seenAt = performance.now(); r.fires = Module._web_timer_fires(); }, { once: true, capture: true });
          const until = performance.now() + 1000;
          // The first pass after the key event takes it (one event a pass), and a firing
          // from that pass on reads it.
          bd.afterPasses(() => {
            r.passes++;
            if (!r.seen || (Module._web_timer_fires() === r.fires && performance.now() <= until)) return false;
            r.done = true;
            up();
            return true;
          }); })()`);
        await cdp.keyDown(page, key);
        await cdp.waitFor(page, 'bd.releaseKey.done || bd.ended !== null', cdp.PATIENCE_MS, `the release of ${key}`)
          .catch(async e => { throw new Error(`${e.message} (${await cdp.evaluate(page, `(() => { const r = bd.releaseKey;
            return (r.seen ? 'the key event reached the picture ' + Math.round(r.seenAt - r.at) + ' ms after the press began'
                           : 'the key event never reached the picture') + ', ' + r.passes + ' passes since'; })()`)})`); });
        // The page's own keyup leaves the browser's input state with the key down; a real one
        // after it keeps the next press of that key a fresh press, not a repeat.
        await cdp.keyUp(page, key);
        await cdp.sleep(350);
        if (cond(await t.shot('now'))) return;
      }
      t.fail(`${what} (${await pageState()})`);
    },
  };
  // What the page is doing, for a failure's message.
  const pageState = () => cdp.evaluate(page, `(() => { const now = performance.now();
    return 'paused ' + bd.paused + ', focus on #' + (document.activeElement && document.activeElement.id) +
      ', page focused ' + document.hasFocus() + ', ' + bd.passes.filter(p => p[2] > now - 1000).length + ' passes in the last second' +
      ', loading "' + document.getElementById('loading-text').textContent + '", failure ' + bd.failure; })()`)
    .catch(e => e.message);
  try {
    await tests[name](t);
    const stderr = t.allowStderr ? '' : await cdp.evaluate(page, 'bd.stderr').catch(() => '');
    if (stderr) failures.push(`error lines: ${stderr}`);
  } catch (e) {
    if (!failures.length) failures.push(`${e.message} (${await pageState()})`);
  } finally {
    await browser.close();
  }
  return failures;
}

async function main() {
  const names = only.length ? only : Object.keys(tests);
  for (const n of names)
    if (!tests[n]) {
      console.error(`no test ${n}; the tests: ${Object.keys(tests).join(' ')}`);
      process.exit(2);
    }
  const server = await new Promise(r => serve(webDir, 0, (s, url) => r({ s, url })));
  const jobs = Math.max(1, Math.min(3, os.cpus().length >> 1));
  const queue = names.slice();
  const failed = [];
  const worker = async () => {
    for (let name; (name = queue.shift());) {
      const failures = await runTest(name, server.url, path.join(webDir, 'tests', name));
      console.log(`${failures.length ? 'FAIL' : 'ok  '} ${name}${failures.length ? ': ' + failures.join('; ') : ''}`);
      if (failures.length) failed.push(name);
    }
  };
  await Promise.all(Array.from({ length: jobs }, worker));
  server.s.close();
  console.log(failed.length ? `${failed.length} of ${names.length} browser tests failed: ${failed.join(' ')}`
                            : `all ${names.length} browser tests passed`);
  process.exit(failed.length ? 1 : 0);
}

main().catch(e => {
  console.error(e);
  process.exit(1);
});
