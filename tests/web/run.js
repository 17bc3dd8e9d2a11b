// run.js: the browser tests: the real game page (build-web/index.html) in headless
// Chromium, driven over the DevTools protocol and checked on the canvas's pixels, in the
// shapes of the desktop's end-to-end tests. Each test runs in a browser of its own, a few
// at a time, and is tried up to three times (its key timing leans on the game's polls;
// WEB_TRIES sets another count).
// Frames of a failed try stay in WEB_DIR/tests/<test>/.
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

// Starts the game on a flat test level and goes from the title to play: "Single Player ",
// a level set (--run plays its own file instead), Enter on the intro. Gives the intro's frame.
async function playFlatLevel(t) {
  await t.start({ run: 'flat.grd', files: { 'flat.grd': flatLevel('flat', 120) } });
  await cdp.sleep(1500);
  await t.tap('space');
  await cdp.sleep(300);
  await t.tap('space');
  await cdp.sleep(600);
  const intro = await t.shot('intro');
  await t.tap('Return');
  await cdp.sleep(500);
  return intro;
}

// The tests ---------------------------------------------------------------------------------

// Each test gets t: t.page, t.shot(name) (the canvas, also saved as name.png), t.fail(msg),
// t.tap(keys...), t.hold(key, ms), t.tapUntil(key, cond), t.ended().
const tests = {};

// The title picture alone right after start-up, then the menu's panel around it, and no
// error line.
tests.title_then_menu = async t => {
  const logo = readBmp(path.join(dataDir, 'img/logo.bmp'));
  await t.start();
  await cdp.sleep(300);
  const title = await t.shot('title');
  for (const [x, y] of [[10, 10], [320, 20], [630, 470], [20, 240], [600, 300], [100, 100], [320, 240], [126, 176]])
    if (pixel(title, x, y) !== logo.rgb(x, y))
      t.fail(`title pixel at ${x} ${y} is ${pixel(title, x, y)}, the picture has ${logo.rgb(x, y)}`);
  await cdp.sleep(1200);
  const main = await t.shot('main');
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
  // The picture fills the room beside the controls, scaled without smoothing.
  const box = await cdp.evaluate(t.page, `(() => {
    const c = document.getElementById('canvas').getBoundingClientRect();
    const stage = document.getElementById('stage');
    return [c.width, c.height, stage.clientWidth, stage.clientHeight,
            getComputedStyle(document.getElementById('canvas')).imageRendering]; })()`);
  const [cw, ch, sw, sh, rendering] = box;
  if (!(Math.abs(cw * 3 - ch * 4) <= 4 && cw <= sw && ch <= sh && (cw >= sw - 1 || ch >= sh - 1)))
    t.fail(`the picture does not fit the window: ${box}`);
  if (rendering !== 'pixelated') t.fail(`the picture is scaled with ${rendering}`);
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
  await cdp.sleep(1500);
  for (const [key, row] of [['Down', '1'], ['Down', '2'], ['Up', '1'], ['Up', '0']])
    await t.tapUntil(key, f => cursorRows(f) === row, `${key} did not reach row ${row}`);
  await t.tapUntil('space', f => ink(f, 125, 275, 60, 20) === 0, 'Space did not open the level-set page');
  const sets = await t.shot('sets');
  if (cursorRows(sets) !== '0') t.fail('level-set page: cursor not on row 0');
  if (!(ink(sets, 125, 175, 60, 15) > 0)) t.fail('level-set page: no first row');
  const bg = readBmp(path.join(dataDir, 'img/bg.bmp'));
  await t.tapUntil('space', f => pixel(f, 10, 10) === bg.rgb(10, 10), 'Space on the level-set page did not open the intro');
  await cdp.sleep(300);
  const intro = await t.shot('intro');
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
  await cdp.sleep(1500);
  await t.tapUntil('Down', f => cursorRows(f) === '1', 'Down did not reach "Credits"');
  await t.tapUntil('space', f => ink(f, 300, 120, 280, 40) > 5000, 'Space on "Credits" did not open the credits');
  await cdp.sleep(200);
  const c = await t.shot('credits');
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
  await t.tap('Return');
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

  await t.hold('a', 120);
  await cdp.sleep(250);
  const air = await t.shot('air');
  if (diff(air, heroX, feetY, heroX, skyY, 32, 32) !== 0) t.fail('the hero did not rise');
  await cdp.sleep(1500);
  const landed = await t.shot('landed');
  if (!(diff(landed, heroX, feetY, heroX, skyY, 32, 32) > 50)) t.fail('the hero did not land');

  const rowY = cellY(17), bandX = cellX(7);
  if (diff(landed, bandX, rowY, bandX, skyY, 320, 16) !== 0) t.fail('something flies before the shot');
  await t.hold('s', 120);
  await cdp.sleep(300);
  const shot = await t.shot('shot');
  if (!(diff(shot, bandX, rowY, bandX, skyY, 320, 16) > 0)) t.fail('no bullet in flight');
  await cdp.sleep(1500);

  // Left walks the hero a step or two back and turns it: drawn mirrored, still keyed white.
  await t.hold('Left', 120);
  await cdp.sleep(300);
  const left = await t.shot('left');
  if (!(diff(left, cellX(2), cellY(16), cellX(2), cellY(8), 64, 64) > 100)) t.fail('no left-facing hero');
  if (countColour(left, cellX(2), cellY(16), 64, 64, '255 255 255') > 0) t.fail('a white box around the left-facing hero');

  await t.hold('Right', 500);
  await cdp.sleep(300);
  const walked = await t.shot('walked');
  if (heroArea(walked, 4) !== 0) t.fail('the hero did not walk away from its start');
  if (!(diff(walked, 75, 203, 123, 203, 16, 64) > 100)) t.fail('the view scrolled too early');
  await t.hold('Right', 2500);
  await cdp.sleep(300);
  const scrolled = await t.shot('scrolled');
  if (diff(scrolled, 75, 203, 123, 203, 16, 64) !== 0) t.fail('the view did not scroll');
  if (!(heroArea(scrolled, 15) > 100)) t.fail('the hero is not at view column 15');
};

// Escape ends the game and the page shows its end; so does the menu's Exit.
tests.escape_and_exit = async t => {
  await t.start();
  await cdp.sleep(1500);
  await t.tap('Escape');
  await cdp.waitFor(t.page, 'bd.ended !== null', 3000, 'the end after Escape');
  if (await cdp.evaluate(t.page, 'bd.ended') !== 0) t.fail('the game did not end cleanly on Escape');
  if (!await cdp.evaluate(t.page, "getComputedStyle(document.getElementById('ended')).display !== 'none'"))
    t.fail('no end page after Escape');
  if (await cdp.evaluate(t.page, "getComputedStyle(document.getElementById('canvas')).display") !== 'none')
    t.fail('the canvas still shows after the end');
  await t.restart();
  await cdp.sleep(1500);
  await t.tapUntil('Down', f => cursorRows(f) === '2', 'Down did not reach "Exit"');
  await t.tap('space');
  await cdp.waitFor(t.page, 'bd.ended !== null', 3000, 'the end after Exit');
  if (await cdp.evaluate(t.page, 'bd.ended') !== 0) t.fail('the game did not end cleanly on Exit');
};

// The standard gamepad's d-pad (buttons 12 to 15) is the hat: down and up move the menu's
// cursor, button 2 selects; in play, right on the d-pad walks.
tests.pad_dpad = async t => {
  await t.start({ pad: true });
  await cdp.sleep(1500);
  const press = async (button, ms) => {
    await cdp.evaluate(t.page, `bd.pad.buttons[${button}] = { pressed: true, touched: true, value: 1 }`);
    await cdp.sleep(ms);
    await cdp.evaluate(t.page, `bd.pad.buttons[${button}] = { pressed: false, touched: false, value: 0 }`);
    await cdp.sleep(350);
  };
  const until = async (button, cond, what) => {
    for (let n = 0; n < 10; n++) {
      await press(button, 120);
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

// The clock's and the pictures' tests live in their own file.
require('./clock_pictures')(tests, { cdp, playFlatLevel, isPlay });

// Running ------------------------------------------------------------------------------------

// The fake pad: the standard mapping's 17 buttons, all up, as navigator.getGamepads gives it.
const FAKE_PAD = `
  window.bd = window.bd || {};
  bd.pad = { id: 'test pad', index: 0, connected: true, mapping: 'standard', timestamp: 0,
             axes: [0, 0, 0, 0],
             buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })) };
  navigator.getGamepads = () => [bd.pad, null, null, null];
`;

async function runTest(name, url, outDir) {
  fs.mkdirSync(outDir, { recursive: true });
  const { browser, page } = await cdp.launch({ log: path.join(outDir, 'chromium.log') });
  const failures = [];
  let options = {};
  const t = {
    page,
    url,
    out: outDir,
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
      const query = options.run ? `?run=${encodeURIComponent(options.run)}` : '';
      await page.send('Page.navigate', { url: url + query });
      await cdp.waitFor(page, 'window.bd && bd.passes && bd.passes.length > 0', 30000, 'the first pass');
    },
    shot: async shotName => {
      await cdp.savePng(page, path.join(outDir, `${shotName}.png`));
      return cdp.frame(page);
    },
    tap: (...keys) => cdp.tap(page, ...keys),
    hold: (key, ms) => cdp.hold(page, key, ms),
    tapUntil: async (key, cond, what) => {
      for (let n = 0; n < 10; n++) {
        await cdp.hold(page, key, 120);
        await cdp.sleep(350);
        if (cond(await t.shot('now'))) return;
      }
      t.fail(what);
    },
  };
  try {
    await tests[name](t);
    const stderr = await cdp.evaluate(page, 'bd.stderr').catch(() => '');
    if (stderr) failures.push(`error lines: ${stderr}`);
  } catch (e) {
    if (!failures.length) failures.push(e.message);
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
  const tries = Number(process.env.WEB_TRIES || 3);
  const queue = names.slice();
  const failed = [];
  const worker = async () => {
    for (let name; (name = queue.shift());) {
      let failures = [];
      for (let attempt = 1; attempt <= tries; attempt++) {
        failures = await runTest(name, server.url, path.join(webDir, 'tests', name));
        if (!failures.length) break;
        console.log(`${name}: try ${attempt} failed: ${failures.join('; ')}`);
      }
      console.log(`${failures.length ? 'FAIL' : 'ok  '} ${name}`);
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
