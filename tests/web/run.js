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

const { watchScript } = cdp;

// Starts the game on a flat test level and goes from the title to play: "Single Player ",
// a level set (--run plays its own file instead), Enter on the intro. Gives the intro's frame.
async function playFlatLevel(t, opts = {}) {
  await t.start({ run: 'flat.grd', files: { 'flat.grd': flatLevel('flat', 120) }, ...opts });
  await t.waitShot(isMenu, 'the menu');
  await t.tap('select', f => ink(f, 125, 275, 60, 20) === 0, 'Space did not open the level-set page');
  await t.tap('select', isIntro, 'Space on the level-set page did not open the intro');
  const intro = await t.shot('intro');
  await t.tap('start', isPlay, 'Enter on the intro did not start play');
  await cdp.sleep(300);
  return intro;
}

// The menu's panel is drawn (the title delay is over).
const isMenu = f => ink(f, 300, 120, 280, 40) === 0 && ink(f, 125, 175, 40, 20) > 0;

// The tests ---------------------------------------------------------------------------------

// Each test gets t: t.page, t.shot(name) (the canvas, also saved as name.png), t.fail(msg),
// t.tap(key, until, what), t.holdUntil(key, cond, what), t.start(options), t.restart().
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
  const stderr = await cdp.evaluate(t.page, 'bdtest.stderr');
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
  for (const [key, row] of [['down', '1'], ['down', '2'], ['up', '1'], ['up', '0']])
    await t.tap(key, f => cursorRows(f) === row, `${key} did not reach row ${row}`);
  await t.tap('select', f => ink(f, 125, 275, 60, 20) === 0, 'Space did not open the level-set page');
  const sets = await t.shot('sets');
  if (cursorRows(sets) !== '0') t.fail('level-set page: cursor not on row 0');
  if (!(ink(sets, 125, 175, 60, 15) > 0)) t.fail('level-set page: no first row');
  const bg = readBmp(path.join(dataDir, 'img/bg.bmp'));
  await t.tap('select', f => pixel(f, 10, 10) === bg.rgb(10, 10), 'Space on the level-set page did not open the intro');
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
  await t.tap('down', f => cursorRows(f) === '1', 'Down did not reach "Credits"');
  await t.tap('select', f => ink(f, 300, 120, 280, 40) > 5000, 'Space on "Credits" did not open the credits');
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
  await t.tap('start', f => ink(f, 300, 120, 280, 40) === 0, 'Enter did not lead back to the menu');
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
  await cdp.waitFor(t.page, 'bdtest.ended() !== null', cdp.PATIENCE_MS, 'the end after Escape');
  if (await cdp.evaluate(t.page, 'bdtest.ended()') !== 0) t.fail('the game did not end cleanly on Escape');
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
  await cdp.waitFor(t.page, 'bdtest.ended() === null && document.activeElement === document.getElementById("canvas")', cdp.PATIENCE_MS, 'the game again');
  const logo = readBmp(path.join(dataDir, 'img/logo.bmp'));
  await t.waitShot(f => pixel(f, 10, 10) === logo.rgb(10, 10) && ink(f, 300, 120, 280, 40) > 0, 'the title again');
  await t.waitShot(isMenu, 'the menu again');
  if (!await cdp.evaluate(t.page, 'window.notReloaded === true')) t.fail('Play again reloaded the page');
  await t.tap('down', f => cursorRows(f) === '1', 'Down did not reach "Credits"');
  await t.tap('down', f => cursorRows(f) === '2', 'Down did not reach "Exit"');
  await t.tap('select');
  await cdp.waitFor(t.page, 'bdtest.ended() !== null', cdp.PATIENCE_MS, 'the end after Exit');
  if (await cdp.evaluate(t.page, 'bdtest.ended()') !== 0) t.fail('the game did not end cleanly on Exit');
};

// The standard gamepad's d-pad (buttons 12 to 15) is the hat: down and up move the menu's
// cursor, button 2 selects; in play, right on the d-pad walks.
tests.pad_dpad = async t => {
  await t.start({ pad: true });
  await t.waitShot(isMenu, 'the menu');
  // Each button held until what it does shows: a repeat read of one held over two polls
  // would move on, which the checks allow (the row moves the right way, the page comes).
  const row = f => cursorRows(f);
  await t.holdUntil('pad:13', f => row(f) === '1' || row(f) === '2', 'd-pad down moving the cursor');
  await t.holdUntil('pad:12', f => row(f) === '0', 'd-pad up moving the cursor back');
  const picked = await t.holdUntil('pad:2', f => ink(f, 125, 275, 60, 20) === 0 || isIntro(f), 'pad button 2 selecting "Single Player "');
  if (!isIntro(picked)) await t.holdUntil('pad:2', isIntro, 'pad button 2 choosing a level set');
  await t.holdUntil('pad:1', isPlay, 'pad button 1 starting play');
  await cdp.sleep(300);
  const before = await t.shot('pad_play');
  const changed = f => {
    let n = 0;
    for (let j = 75; j < 459; j++)
      for (let i = 75; i < 555; i++)
        if (pixel(before, i, j) !== pixel(f, i, j)) n++;
    return n;
  };
  await t.holdUntil('pad:15', f => changed(f) > 500, 'd-pad right walking the hero or scrolling the view');
};

// The alarm keeps its period on the browser's timer: the play tick fires 12.5 times a
// second (80 ms), as on the desktop.
tests.play_tick_rate = async t => {
  await playFlatLevel(t, { probe: true });
  if (!isPlay(await t.shot('play'))) t.fail('play did not start');
  // Timed from one firing to another, in the page, so the window holds whole periods.
  const rate = await cdp.evaluate(t.page, `(async () => {
    const fires = () => bdtest.game._web_timer_fires();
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
    await cdp.waitFor(t.page, `bdtest.fitted === '${w}x${h}' && Math.abs(bdtest.scale() - ${want}) < 0.002`, cdp.PATIENCE_MS,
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
    
    let fires = bdtest.game._web_timer_fires();
    bdtest.after(() => {
      for (const n = bdtest.game._web_timer_fires(); fires < n; fires++) tapLog.push(['poll', performance.now()]);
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
  await t.start({ run: 'flat.grd', files: { 'flat.grd': flatLevel('flat', 120) }, probe: true });
  const box = await pictureBox(t.page);
  if (box.x < 0 || box.y < 0 || box.x + box.w > box.vw || box.y + box.h > box.vh) t.fail(`the picture is off the screen: ${JSON.stringify(box)}`);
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
  await cdp.waitFor(t.page, "document.body.classList.contains('touch') && document.activeElement === document.getElementById('canvas') && !bdtest.paused()", cdp.PATIENCE_MS, 'the touch controls back after a touch');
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
  // The credits show Back alone; Down, which the menu behind them would read, is the
  // product's tap here.
  const onCredits = await cdp.evaluate(t.page, `[...document.querySelectorAll('#touch button')]
    .filter(b => getComputedStyle(b).visibility === 'visible').map(b => b.id + ' ' + b.textContent).join(', ')`);
  if (onCredits !== 't-start Back, t-quit Quit') t.fail(`the controls on the credits: ${onCredits}`);
  await t.tap('down');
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
  await cdp.waitFor(t.page, "document.getElementById('ask-quit').open && bdtest.paused()", cdp.PATIENCE_MS, 'the question before quitting');
  await touchTap(t, 'quit-no', 50);
  await cdp.waitFor(t.page, "!document.getElementById('ask-quit').open && bdtest.paused() === false", cdp.PATIENCE_MS, 'play going on');
  await touchTap(t, 't-quit', 50);
  await cdp.waitFor(t.page, "document.getElementById('ask-quit').open", cdp.PATIENCE_MS, 'the question before quitting');
  await touchTap(t, 'quit-yes', 50);
  await cdp.waitFor(t.page, 'bdtest.ended() === 0', cdp.PATIENCE_MS, 'the end after Quit');
  if (!await cdp.evaluate(t.page, "getComputedStyle(document.getElementById('ended')).display !== 'none'")) t.fail('no end page after Quit');
}
tests.phone_portrait = phoneRound;
launchOptions.phone_portrait = { width: 390, height: 844, mobile: true, touch: true, scale: 2 };
tests.phone_landscape = phoneRound;
launchOptions.phone_landscape = { width: 844, height: 390, mobile: true, touch: true, scale: 2 };

// Phones and a tablet, by touch alone, each with the safe area a notch, rounded corners or a
// home bar leave (Chromium's own emulation of env(safe-area-inset-*)): width, height, pixel
// ratio, insets.
const PHONES = [
  [390, 844, 3, { top: 47, right: 0, bottom: 34, left: 0 }],
  [844, 390, 3, { top: 0, right: 47, bottom: 21, left: 47 }],
  [667, 375, 2, { top: 0, right: 20, bottom: 0, left: 20 }],
  [640, 360, 3, { top: 0, right: 0, bottom: 8, left: 32 }],
  [568, 320, 2, { top: 0, right: 10, bottom: 10, left: 10 }],
  [360, 640, 3, { top: 24, right: 0, bottom: 0, left: 0 }],
  [1024, 768, 2, { top: 20, right: 0, bottom: 20, left: 0 }],
];

// Every button the player can see, with its box; those of the picture's own covers (the
// pause overlay, a failure's retry) are the picture's. Gives the faults of the layout too:
// a target under 44 x 44, one outside the safe area, one over the picture, two closer than
// 4 px.
const SEEN = insets => `(() => {
  const s = ${JSON.stringify(insets)}, W = innerWidth, H = innerHeight;
  const c = document.getElementById('canvas').getBoundingClientRect();
  const seen = [...document.querySelectorAll('button')].filter(b => b.checkVisibility({ visibilityProperty: true }) &&
    !b.closest('#frame')).map(b => { const r = b.getBoundingClientRect();
      return { id: b.id, label: b.textContent.trim(), x: r.left, y: r.top, w: r.width, h: r.height }; });
  const faults = [];
  // What stands over the picture by its nature: a dialog, the help laid over it.
  const over = !!document.querySelector('dialog[open]') || (document.body.classList.contains('help') && !document.body.classList.contains('side'));
  for (const b of seen) {
    if (b.w < 44 || b.h < 44) faults.push(b.id + ' is ' + b.w + ' x ' + b.h);
    if (b.x < s.left - 0.5 || b.y < s.top - 0.5 || b.x + b.w > W - s.right + 0.5 || b.y + b.h > H - s.bottom + 0.5)
      faults.push(b.id + ' leaves the safe area');
    if (!over && b.x < c.right && b.x + b.w > c.left && b.y < c.bottom && b.y + b.h > c.top)
      faults.push(b.id + ' is over the picture');
  }
  for (const a of seen) for (const b of seen)
    if (a.id < b.id && a.x < b.x + b.w + 4 && b.x < a.x + a.w + 4 && a.y < b.y + b.h + 4 && b.y < a.y + a.h + 4)
      faults.push(a.id + ' and ' + b.id + ' less than 4 px apart');
  if (c.width && (c.left < s.left - 0.5 || c.top < s.top - 0.5 || c.right > W - s.right + 0.5 || c.bottom > H - s.bottom + 0.5))
    faults.push('the picture leaves the safe area');
  // The d-pad's and the actions' whole boxes are theirs: a touch between the arrows presses one.
  const groups = ['dpad', 'acts'].map(id => document.getElementById(id).getBoundingClientRect())
    .filter(r => r.width && document.getElementById('touch').checkVisibility({ visibilityProperty: true }))
    .map(r => ({ x: r.left, y: r.top, w: r.width, h: r.height }));
  return { seen, groups, faults, picture: { x: c.left, y: c.top, w: c.width, h: c.height } }; })()`;

// The page's visibility as a phone changes it (another app, the screen locked), which
// headless Chromium never does: the document's own answers replaced and the events sent.
const away = gone => `(() => {
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => '${gone ? 'hidden' : 'visible'}' });
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => ${gone} });
  document.hasFocus = () => ${!gone};
  if (${gone}) dispatchEvent(new Event('blur'));
  document.dispatchEvent(new Event('visibilitychange'));
  if (${!gone}) dispatchEvent(new Event('focus')); })()`;

async function phoneSize(t, [w, h, , insets]) {
  await t.page.send('Emulation.setSafeAreaInsetsOverride', { insets });
  await t.start({ run: 'flat.grd', files: { 'flat.grd': flatLevel('flat', 120) } });
  await t.waitShot(isMenu, 'the menu');
  const look = async (where, want) => {
    const l = await cdp.evaluate(t.page, SEEN(insets));
    if (l.faults.length) t.fail(`${where}: ${l.faults.join('; ')}`);
    const ids = l.seen.map(b => b.id + (b.id.startsWith('t-') ? ' ' + b.label : '')).filter(id => id !== 'fullscreen').sort().join(', ');
    if (ids !== want.slice().sort().join(', ')) t.fail(`${where}: the buttons shown are ${ids}, not ${want.slice().sort().join(', ')}`);
    return l;
  };
  const menu = await look('the menu', ['t-up \u25B2', 't-down \u25BC', 't-select Choose', 't-quit Quit', 'help-button']);
  if (h > w && !await cdp.evaluate(t.page, "getComputedStyle(document.getElementById('turn')).display !== 'none'"))
    t.fail('no hint to turn the phone in portrait');
  await t.tap('select', f => ink(f, 125, 275, 60, 20) === 0, 'the level-set page');
  await t.tap('select', isIntro, 'the intro');
  await look('the intro', ['t-start Start', 't-quit Quit', 'help-button']);
  await t.tap('start', isPlay, 'play');
  await cdp.sleep(300);
  const play = await look('play', ['t-left \u25C0', 't-right \u25B6', 't-jump Jump', 't-shoot Shoot', 't-quit Quit', 'help-button']);

  // Stray taps on every empty place (24 px apart, 8 px clear of any button) and pinches on
  // some: nothing changes. The flat level has nothing that moves but the hero.
  const tapAt = p => Promise.all([cdp.touchStart(t.page, [{ ...p, id: 1 }]), cdp.touch(t.page, [])]);
  const free = (x, y) => ![...play.seen, ...play.groups].some(b => x > b.x - 8 && x < b.x + b.w + 8 && y > b.y - 8 && y < b.y + b.h + 8);
  const empty = [];
  for (let y = 4; y < h; y += 24)
    for (let x = 4; x < w; x += 24)
      if (free(x, y)) empty.push({ x, y });
  // A pinch's fingers spread 60 px either way, all of it on empty ground.
  const roomy = empty.filter(p => p.x > 60 && p.x < w - 60 && [...Array(21).keys()].every(k => free(p.x - 60 + 6 * k, p.y)));
  const before = await t.shot('before_strays');
  for (const p of empty) await tapAt(p);
  const c = play.picture;
  for (const p of [roomy[0], roomy[roomy.length - 1], { x: c.x + c.w / 2, y: c.y + c.h / 2 }, roomy[roomy.length >> 1]]) {
    for (let k = 0; k <= 5; k++)
      await cdp[k ? 'touch' : 'touchStart'](t.page, [{ x: p.x - 8 - 10 * k, y: p.y, id: 1 }, { x: p.x + 8 + 10 * k, y: p.y, id: 2 }]);
    await cdp.touch(t.page, []);
  }
  await cdp.sleep(400);
  const state = await cdp.evaluate(t.page, `[bdtest.paused(), document.activeElement.id, visualViewport.scale, scrollX, scrollY,
    document.scrollingElement.scrollTop, !!document.querySelector('dialog[open]'), document.body.classList.contains('help'),
    document.querySelectorAll('#touch .down').length].join(' ')`);
  // Headless Chromium zooms no page by a pinch of DevTools' touches, so what keeps a phone's
  // from zooming is read too: no touch gesture of the browser's anywhere, no zoom in the
  // viewport.
  const guards = await cdp.evaluate(t.page, `[getComputedStyle(document.documentElement).touchAction, getComputedStyle(document.body).touchAction,
    /user-scalable=no/.test(document.querySelector('meta[name=viewport]').content)].join(' ')`);
  if (guards !== 'none none true') t.fail(`the page may zoom or scroll by touch: touch-action, viewport: ${guards}`);
  if (state !== 'false canvas 1 0 0 0 false false 0') t.fail(`after ${empty.length} stray taps and 4 pinches: paused, focus, zoom, scroll, dialog, help, controls down: ${state}`);
  const after = await t.shot('after_strays');
  if ((() => { let n = 0;
    for (let j = 75; j < 459; j++) for (let i = 75; i < 555; i++) if (pixel(before, i, j) !== pixel(after, i, j)) n++; return n; })())
    t.fail('the stray taps changed the play view');

  // A thumb between the d-pad's arrows presses the nearest; sliding, the arrow it reaches.
  const pad = await cdp.evaluate(t.page, `(() => { const r = document.getElementById('dpad').getBoundingClientRect(),
    l = document.getElementById('t-left').getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2, l.left + l.width / 2, l.top + l.height / 2]; })()`);
  const down = () => cdp.evaluate(t.page, "[...document.querySelectorAll('#touch .down')].map(b => b.id).join(' ')");
  await cdp.touchStart(t.page, [{ x: pad[0] + 14, y: pad[1] - 14, id: 1 }]);
  if (await down() !== 't-right') t.fail(`a touch right of the d-pad's middle pressed "${await down()}", not the Right arrow`);
  await t.waitShot(f => heroArea(f, 4) === 0, 'the hero walking from a touch between the arrows');
  await cdp.touch(t.page, [{ x: pad[2], y: pad[3] + 20, id: 1 }]);
  if (await down() !== 't-left') t.fail(`the finger slid onto the Left arrow pressed "${await down()}"`);
  await cdp.touch(t.page, []);
  if (await down() !== '') t.fail('a control stays down after the finger left');

  // The help: a touch help, alone on the screen, the game paused; closing it plays on.
  await tapAt(await centreOf(t.page, 'help-button'));
  await cdp.waitFor(t.page, "document.body.classList.contains('help') && bdtest.paused()", cdp.PATIENCE_MS, 'the help, paused');
  await look('the help', ['help-close']);
  if (!await cdp.evaluate(t.page, `(() => { const k = document.querySelector('#side .keys-help'), h = document.querySelector('#side .touch-help');
    return !k.checkVisibility() && h.checkVisibility() && h.getBoundingClientRect().bottom <= innerHeight; })()`))
    t.fail('the help is not the touch help, or not wholly on screen');
  await tapAt(await centreOf(t.page, 'help-close'));
  await cdp.waitFor(t.page, 'bdtest.paused() === false', cdp.PATIENCE_MS, 'play after the help');

  // Leaving the page pauses; coming back, it stays paused until a tap on the picture.
  await cdp.evaluate(t.page, away(true));
  await cdp.waitFor(t.page, 'bdtest.paused() === true', cdp.PATIENCE_MS, 'the pause on leaving');
  await cdp.evaluate(t.page, away(false));
  const passes = await cdp.evaluate(t.page, 'bdtest.passes.length');
  await cdp.sleep(1500);
  if (await cdp.evaluate(t.page, 'bdtest.passes.length') !== passes || !await cdp.evaluate(t.page, 'bdtest.paused()'))
    t.fail('coming back, the game went on by itself');
  await look('paused', ['help-button']);
  await tapAt({ x: c.x + c.w / 2, y: c.y + c.h / 2 });
  await cdp.waitFor(t.page, "bdtest.paused() === false && document.activeElement.id === 'canvas'", cdp.PATIENCE_MS, 'play after a tap');

  // The Quit question and the end page show what works there alone.
  await tapAt(await centreOf(t.page, 't-quit'));
  await cdp.waitFor(t.page, "document.getElementById('ask-quit').open && bdtest.paused()", cdp.PATIENCE_MS, 'the question');
  await look('the Quit question', ['quit-yes', 'quit-no']);
  await tapAt(await centreOf(t.page, 'quit-yes'));
  await cdp.waitFor(t.page, 'bdtest.ended() === 0', cdp.PATIENCE_MS, 'the end page');
  await look('the end page', ['again', 'open-replay']);
  const targets = [...menu.seen, ...play.seen].filter(b => b.id !== 'fullscreen' || b.w);
  const small = targets.reduce((m, b) => Math.min(m, b.w, b.h), Infinity);
  const box = b => `${b.id} ${Math.round(b.x)},${Math.round(b.y)}`;
  console.log(`  ${w} x ${h}: picture ${Math.round(c.w)} x ${Math.round(c.h)} at ${Math.round(c.x)},${Math.round(c.y)};` +
    ` ${play.seen.map(box).join(', ')}; smallest target ${small} px; ${empty.length} stray taps`);
}
for (const size of PHONES) {
  const name = `touch_${size[0]}x${size[1]}`;
  tests[name] = t => phoneSize(t, size);
  launchOptions[name] = { width: size[0], height: size[1], mobile: size[0] < 1000, touch: true, scale: size[2] };
}

// A desktop with a mouse alone: the Controls button shows the controls beside the picture,
// a held press on an arrow walks, a click on Choose picks the row once, and the picture
// keeps the keyboard throughout.
tests.mouse_controls = async t => {
  await t.start({ run: 'flat.grd', files: { 'flat.grd': flatLevel('flat', 120) } });
  await t.waitShot(isMenu, 'the menu');
  const click = async (id, type = ['mousePressed', 'mouseReleased']) => {
    const p = await centreOf(t.page, id);
    for (const ty of type)
      await t.page.send('Input.dispatchMouseEvent', { type: ty, x: p.x, y: p.y, button: 'left', buttons: ty === 'mousePressed' ? 1 : 0, clickCount: 1 });
  };
  if (await cdp.evaluate(t.page, "document.getElementById('touch').checkVisibility()")) t.fail('the controls show on a desktop before they are asked for');
  await click('controls-button');
  await cdp.waitFor(t.page, "document.getElementById('t-select').checkVisibility({ visibilityProperty: true })", cdp.PATIENCE_MS, 'the controls at the button');
  const l = await cdp.evaluate(t.page, SEEN({ top: 0, right: 0, bottom: 0, left: 0 }));
  if (l.faults.length) t.fail(l.faults.join('; '));
  await click('t-down');
  await t.waitShot(f => cursorRows(f) === '1', 'a click on Down moving the cursor');
  await click('t-up');
  await t.waitShot(f => cursorRows(f) === '0', 'a click on Up moving the cursor back');
  await click('t-select');
  await t.waitShot(f => ink(f, 125, 275, 60, 20) === 0, 'the level-set page');
  await cdp.sleep(600);
  if (isIntro(await t.shot('sets'))) t.fail('one click on Choose chose twice');
  await click('t-select');
  await t.waitShot(isIntro, 'the intro');
  await click('t-start');
  await t.waitShot(isPlay, 'play');
  await click('t-right', ['mousePressed']);
  await t.waitShot(f => heroArea(f, 4) === 0, 'the hero walking while the mouse holds Right');
  await click('t-right', ['mouseReleased']);
  if (!await cdp.evaluate(t.page, "document.activeElement.id === 'canvas' && bdtest.paused() === false")) t.fail('the clicks took the keyboard from the picture');
};

// A phone turned with a finger on a control: the browser cancels the touch, which cannot be
// cancelled in turn; the control is let go and the console stays clean.
tests.touch_cancel = async t => {
  await t.page.send('Log.enable');
  const seen = watchConsole(t.page);
  await t.start();
  await menuByTime(t);
  const p = await centreOf(t.page, 't-down');
  await cdp.touchStart(t.page, [{ ...p, id: 1 }]);
  await t.page.send('Emulation.setDeviceMetricsOverride', { width: 390, height: 844, deviceScaleFactor: 2, mobile: true });
  await t.page.send('Input.dispatchTouchEvent', { type: 'touchCancel', touchPoints: [] });
  await cdp.sleep(300);
  if (await cdp.evaluate(t.page, "document.querySelectorAll('#touch .down').length")) t.fail('a control stays down after the cancel');
  const bad = seen.filter(m => !isNoise(m));
  if (bad.length) t.fail(`console: ${bad.map(m => m.join(': ')).join(' | ')}`);
};
launchOptions.touch_cancel = { width: 844, height: 390, mobile: true, touch: true, scale: 2 };

// The stuck key: Right held on the picture, a click on the help panel, Right let go there.
// The hero stops, the pause overlay shows and no pass runs; a click on the overlay goes on
// where it stopped, and the hero stays where it was.
tests.stuck_key = async t => {
  await playFlatLevel(t, { probe: true });
  await cdp.keyDown(t.page, 'Right');
  await t.waitShot(f => heroArea(f, 4) === 0, 'the hero walking', cdp.PATIENCE_MS);
  const side = await centreOf(t.page, 'status');
  for (const type of ['mousePressed', 'mouseReleased'])
    await t.page.send('Input.dispatchMouseEvent', { type, x: side.x, y: side.y, button: 'left', clickCount: 1 });
  await cdp.keyUp(t.page, 'Right');
  await cdp.waitFor(t.page, "bdtest.paused() === true && document.getElementById('pause').classList.contains('on')", cdp.PATIENCE_MS, 'the pause overlay');
  if (await cdp.evaluate(t.page, "getComputedStyle(document.getElementById('pause')).display") === 'none') t.fail('the overlay is not shown');
  const n = await cdp.evaluate(t.page, 'bdtest.passes.length');
  const fires = await cdp.evaluate(t.page, 'bdtest.game._web_timer_fires()');
  await cdp.sleep(1000);
  if (await cdp.evaluate(t.page, 'bdtest.passes.length') !== n) t.fail('passes ran while paused');
  const firedPaused = await cdp.evaluate(t.page, 'bdtest.game._web_timer_fires()') - fires;
  if (firedPaused !== 0) t.fail(`the alarm fired ${firedPaused} times while paused`);
  const paused = await t.shot('paused');
  const pause = await centreOf(t.page, 'pause');
  for (const type of ['mousePressed', 'mouseReleased'])
    await t.page.send('Input.dispatchMouseEvent', { type, x: pause.x, y: pause.y, button: 'left', clickCount: 1 });
  await cdp.waitFor(t.page, 'bdtest.paused() === false', cdp.PATIENCE_MS, 'play going on');
  // Going on where it stopped: the play tick keeps its pace, with no burst for the paused time.
  const rate = await cdp.evaluate(t.page, `(async () => { const n = bdtest.game._web_timer_fires(), t0 = performance.now();
    await new Promise(r => setTimeout(r, 1000)); return (bdtest.game._web_timer_fires() - n) * 1000 / (performance.now() - t0); })()`);
  if (!(rate >= 10 && rate <= 14)) t.fail(`after the pause the play tick fired ${rate.toFixed(1)} times a second, not 12.5`);
  await cdp.waitFor(t.page, `document.activeElement === document.getElementById('canvas') && bdtest.passes.length > ${n + 30}`, cdp.PATIENCE_MS, 'play going on');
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
    await cdp.waitFor(t.page, `window.bdtest && bdtest.failure() && bdtest.failure().includes(${JSON.stringify(file)})`, cdp.PATIENCE_MS, `the message for a blocked ${file}`);
    if (!await cdp.evaluate(t.page, "getComputedStyle(document.getElementById('failure')).display !== 'none' && !document.getElementById('retry').hidden"))
      t.fail(`no message with a retry for a blocked ${file}`);
    await t.page.send('Network.setBlockedURLs', { urls: [] });
    await cdp.evaluate(t.page, "document.getElementById('retry').click()");
    await cdp.waitFor(t.page, 'bdtest.passes.length > 0 && !bdtest.failure()', cdp.PATIENCE_MS, `the game after retrying ${file}`);
  }
  // A slow download shows its progress on the picture, part way through (past the browser's
  // cache, which holds the files of the loads above).
  await t.page.send('Network.setCacheDisabled', { cacheDisabled: true });
  await t.page.send('Network.emulateNetworkConditions', { offline: false, latency: 20, downloadThroughput: 300000, uploadThroughput: -1 });
  await t.page.send('Page.navigate', { url: t.game });
  await cdp.waitFor(t.page, `(() => { if (!document.getElementById('loading-bar')) return false;
    const m = /Loading\u2026 (\\d+)%/.exec(document.getElementById('loading-text').textContent);
    const box = document.getElementById('loading').getBoundingClientRect(), c = document.getElementById('canvas').getBoundingClientRect();
    return m && m[1] > 0 && m[1] < 100 && document.getElementById('loading-bar').value > 0 &&
      box.left >= c.left && box.right <= c.right && box.top >= c.top && box.bottom <= c.bottom; })()`, 10000, 'the progress on the picture');
  await t.page.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  await cdp.waitFor(t.page, 'bdtest.passes.length > 0', cdp.PATIENCE_MS, 'the game after the slow download');
  await t.page.send('Page.navigate', { url: 'file://' + path.resolve(webDir, 'site/index.html') });
  await cdp.waitFor(t.page, "window.bdtest && bdtest.failure() && bdtest.failure().includes('file on disk')", cdp.PATIENCE_MS, 'the message for file://');
  if (!await cdp.evaluate(t.page, "document.getElementById('retry').hidden")) t.fail('file:// offers a retry that cannot help');
  await t.page.send('Page.addScriptToEvaluateOnNewDocument', { source: 'delete window.WebAssembly;' });
  await t.page.send('Page.navigate', { url: t.game });
  await cdp.waitFor(t.page, "window.bdtest && bdtest.failure() && bdtest.failure().includes('cannot run WebAssembly')", cdp.PATIENCE_MS, 'the message without WebAssembly');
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
const menuByTime = t => cdp.waitFor(t.page, `(() => { const p = bdtest.passes.filter(p => p[0] === 3);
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
    return [icon.status, icon.headers.get('content-type'), manifest.name, manifest.display, manifest.orientation]; })()`);
  if (head.join(' ') !== '200 image/png Brambledash fullscreen landscape') t.fail(`favicon and manifest: ${head}`);
  // The manifest's icons: each a PNG of its size; 192 and 512 among them, and a maskable one
  // opaque to its corners (a launcher cuts it to its own shape).
  const icons = await cdp.evaluate(t.page, `(async () => {
    const manifest = await (await fetch(document.querySelector('link[rel=manifest]').href)).json();
    const out = [];
    for (const i of manifest.icons) {
      const img = await createImageBitmap(await (await fetch(i.src)).blob());
      const c = new OffscreenCanvas(img.width, img.height), g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      out.push([i.sizes, img.width + 'x' + img.height, i.purpose || 'any', g.getImageData(0, 0, 1, 1).data[3]]);
    }
    return out; })()`);
  for (const [sizes, got] of icons)
    if (sizes !== got) t.fail(`the manifest's ${sizes} icon is ${got}`);
  for (const want of ['192x192 any', '512x512 any'])
    if (!icons.some(i => `${i[0]} ${i[2]}` === want)) t.fail(`no ${want} icon in the manifest: ${JSON.stringify(icons)}`);
  const mask = icons.find(i => i[2] === 'maskable');
  if (!mask || mask[3] !== 255) t.fail(`no opaque maskable icon: ${JSON.stringify(icons)}`);
  // The shipped page keeps nothing for tests, and its game exports only what the page calls.
  if (await cdp.evaluate(t.page, "typeof window.bd !== 'undefined' || typeof window.Module !== 'undefined'")) t.fail('the page keeps a test object or a global Module');
  const shipped = fs.readFileSync(path.join(webDir, 'site/brambledash.js'), 'utf8');
  const probe = fs.readFileSync(path.join(webDir, 'probe/brambledash.js'), 'utf8');
  if (shipped.includes('web_timer_fires') || !probe.includes('web_timer_fires')) t.fail('the count of firings is exported by the shipped game, or not by the probe');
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
    const build = await cdp.evaluate(t.page, 'bdtest.build()');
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
    // The files the build stamped, from its own worker.
    const stamped = /const FILES = \[([^\]]*)\]/.exec(fs.readFileSync(path.join(site, 'sw.js'), 'utf8'))[1]
      .match(/'[^']+'/g).map(f => f.slice(1, -1)).filter(f => f !== 'build.json');
    execFileSync('cmake', [`-DSITE=${site}`, `-DTEMPLATE=${path.join(__dirname, '../../web/sw.js')}`,
      `-DFILES=${stamped.join(';')}`, '-P', path.join(__dirname, '../../web/stamp.cmake')]);
    const next = JSON.parse(fs.readFileSync(path.join(site, 'build.json'), 'utf8')).build;
    if (next === build) t.fail('a new page gave the same build number');
    server = await new Promise(r => serve(site, Number(port), (s, url) => r({ s, url })));
    try {
      await t.restart();
      await cdp.waitFor(t.page, `(async () => (await caches.keys()).join(' ') === 'brambledash-${next}')()`, 20000, 'the new build replacing the old one');
      await t.restart();
      if (!await cdp.evaluate(t.page, "!!document.querySelector('meta[name=new-build]') && bdtest.build() === " + JSON.stringify(next)))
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
  await cdp.waitFor(t.page, 'Number.isInteger(bdtest.scale()) && document.activeElement === document.getElementById("canvas")', cdp.PATIENCE_MS, 'a whole-number scale in fullscreen');
  await t.tap('f');
  await cdp.waitFor(t.page, '!document.fullscreenElement', cdp.PATIENCE_MS, 'the page after f again');
  const button = await centreOf(t.page, 'fullscreen');
  for (const type of ['mousePressed', 'mouseReleased'])
    await t.page.send('Input.dispatchMouseEvent', { type, x: button.x, y: button.y, button: 'left', clickCount: 1 });
  await cdp.waitFor(t.page, '!!document.fullscreenElement && document.activeElement === document.getElementById("canvas") && !bdtest.paused()', cdp.PATIENCE_MS, 'fullscreen from the button, still playing');
};

// Without a mouse: Tab takes the focus from the picture (it pauses), Shift+Tab reaches the
// overlay, Enter on it plays on. Every control is a button with a name; the canvas has a
// label; the status and the messages are announced.
tests.keyboard_only = async t => {
  await t.start();
  await t.waitShot(isMenu, 'the menu');
  await t.tap('Tab');
  await cdp.waitFor(t.page, "bdtest.paused() === true && document.getElementById('pause').classList.contains('on')", cdp.PATIENCE_MS, 'the pause after Tab');
  await cdp.keyDown(t.page, 'Tab', 8);
  await cdp.keyUp(t.page, 'Tab', 8);
  await cdp.waitFor(t.page, "document.activeElement === document.getElementById('pause')", cdp.PATIENCE_MS, 'the overlay after Shift+Tab');
  await t.tap('Return');
  await cdp.waitFor(t.page, "bdtest.paused() === false && document.activeElement === document.getElementById('canvas')", cdp.PATIENCE_MS, 'play after Enter on the overlay');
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
  await cdp.evaluate(t.page, 'fakePad.buttons[0] = { pressed: true, touched: true, value: 1 }');
  await cdp.waitFor(t.page, "!document.body.classList.contains('touch')", cdp.PATIENCE_MS, 'the touch controls hidden while the pad is in use');
  await cdp.evaluate(t.page, 'fakePad.buttons[0] = { pressed: false, touched: false, value: 0 }');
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

// The clock's and the pictures' tests, Play again's and the recorded runs' live in files of
// their own.
Object.assign(tests, require('./clock_pictures')({ cdp, playFlatLevel, isPlay }));
Object.assign(tests, require('./play_again')({ cdp, flatLevel, isMenu, isIntro, isPlay }));
Object.assign(tests, require('./replays')({ cdp, webDir, dataDir, toolsDir, flatLevel, playFlatLevel, isMenu }));

// Running ------------------------------------------------------------------------------------

// The fake pad: the standard mapping's 17 buttons, all up, as navigator.getGamepads gives it.
const FAKE_PAD = `
  window.fakePad = { id: 'test pad', index: 0, connected: true, mapping: 'standard', timestamp: 0,
             axes: [0, 0, 0, 0],
             buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })) };
  navigator.getGamepads = () => [fakePad, null, null, null];
`;

// The picture's box on the page, in CSS pixels, with the window's size and how it is scaled.
function pictureBox(page) {
  return cdp.evaluate(page, `(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return { x: r.left, y: r.top, w: r.width, h: r.height, vw: innerWidth, vh: innerHeight, scale: r.width / 640,
             rendering: getComputedStyle(document.getElementById('canvas')).imageRendering }; })()`);
}

// The touch controls by name (the game's table, web_touch.cpp, has their keys): start is
// Enter's, select Space's, jump a's, shoot s's.
const CONTROLS = ['up', 'down', 'left', 'right', 'jump', 'shoot', 'start', 'select'];

async function runTest(name, url, outDir) {
  fs.mkdirSync(outDir, { recursive: true });
  const { browser, page } = await cdp.launch({ log: path.join(outDir, 'chromium.log'), ...(launchOptions[name] || {}) });
  const failures = [];
  let options = {};
  let watchId = null;
  const t = {
    page,
    browser,
    url,
    game: url + 'site/',
    out: outDir,
    allowStderr: false,
    fail: msg => { failures.push(msg); throw new Error(msg); },
    // Starts the page with the tests' watchers: files for the game's file system, run (the
    // ?run= level), pad (the fake pad), record (the alarm's firings at every pass), probe (the
    // tests' build of the game, which counts them), at (another address).
    start: async (opts = {}) => {
      options = opts;
      if (watchId) await page.send('Page.removeScriptToEvaluateOnNewDocument', { identifier: watchId });
      const source = (opts.pad ? FAKE_PAD : '') + watchScript(opts);
      watchId = (await page.send('Page.addScriptToEvaluateOnNewDocument', { source })).identifier;
      await t.restart();
    },
    restart: async () => {
      const query = options.run !== undefined ? `?run=${encodeURIComponent(options.run)}` : '';
      const at = options.at || (options.probe ? url + 'probe/' : t.game);
      await page.send('Page.navigate', { url: at + query });
      await cdp.waitFor(page, 'window.bdtest && bdtest.passes.length > 0', 30000, 'the first pass');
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
    // The one tap: a touch control (by its name, or the keyboard's name of its key) through
    // the product's own tap, which the game reads exactly once; any other key (Escape, Tab,
    // f, or Enter on a focused button) pressed and let go over DevTools. With until, the
    // canvas once it shows what the tap does.
    tap: async (key, until, what) => {
      if (CONTROLS.includes(key)) {
        await cdp.evaluate(page, `bdtest.tap(${JSON.stringify(key)})`);
      } else {
        await cdp.keyDown(page, key);
        await cdp.keyUp(page, key);
      }
      if (until) {
        let last = null;
        return t.waitShot(f => { last = f; return until(f); }, what || `what ${key} does`)
          .catch(async e => t.fail(`${what || key}: ${e.message} (${await pageState()})`));
      }
      return null;
    },
    // A key held until cond holds for the canvas, then let go: a key of the keyboard, or
    // pad:N, the fake pad's button N.
    holdUntil: async (key, cond, what, ms = cdp.PATIENCE_MS) => {
      const pad = /^pad:(\d+)$/.exec(key);
      const set = on => cdp.evaluate(page, `fakePad.buttons[${pad && pad[1]}] = { pressed: ${on}, touched: ${on}, value: ${on ? 1 : 0} }`);
      if (pad) await set(true);
      else await cdp.keyDown(page, key);
      try {
        return await t.waitShot(cond, what, ms);
      } finally {
        if (pad) await set(false);
        else await cdp.keyUp(page, key);
      }
    },
  };
  // What the page is doing, for a failure's message.
  const pageState = () => cdp.evaluate(page, `(() => { const now = performance.now();
    return 'paused ' + bdtest.paused() + ', focus on #' + (document.activeElement && document.activeElement.id) +
      ', page focused ' + document.hasFocus() + ', ' + bdtest.passes.filter(p => p[2] > now - 1000).length + ' passes in the last second' +
      ', loading "' + document.getElementById('loading-text').textContent + '", failure ' + bdtest.failure(); })()`)
    .catch(e => e.message);
  try {
    await tests[name](t);
    const stderr = t.allowStderr ? '' : await cdp.evaluate(page, 'bdtest.stderr').catch(() => '');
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
