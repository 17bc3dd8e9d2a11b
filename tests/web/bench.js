// bench.js: runs the benchmark page (build-web/bench.html) in headless Chromium and prints
// its table: for each screen the frames a second and the time of a pass; then the touch
// layer's cost: the game's own page in play, walking, with its touch controls hidden and
// shown (the frame time, the time from one display frame to the next, is where it shows);
// last the time demo of each golden replay (bench.html?replay=): its passes run as fast as
// the browser runs them, beside the play screen's pace and pass time measured first.
// usage: node tests/web/bench.js WEB_DIR (the tools that compile the replays are in
// WEB_DIR/native/tools, where scripts/web.sh builds them)
'use strict';
const cdp = require('./cdp');
const path = require('path');
const { serve } = require('../../web/serve');
const { compileGoldens } = require('./replays');

const webDir = process.argv[2];
if (!webDir) {
  console.error('usage: node bench.js WEB_DIR');
  process.exit(2);
}

// The game's page (site/index.html) played to a level through the level sets, then 3 s of
// walking right with the touch controls hidden and 3 s with them shown, each sampled from
// the page's display frames (requestAnimationFrame) and the game's passes.
async function touchCost(page, url) {
  await page.send('Page.addScriptToEvaluateOnNewDocument', { source: cdp.watchScript() });
  await page.send('Page.navigate', { url: url + 'site/' });
  await cdp.waitFor(page, 'window.bdtest && bdtest.passes.length > 0 && bdtest.game._web_touch_control', 30000, 'the game\'s page');
  await cdp.evaluate(page, `(async () => {
    const sleep = ms => new Promise(r => setTimeout(r, ms));
    const screen = () => bdtest.passes[bdtest.passes.length - 1][0];
    // Controls tapped by the product's own tap, so the page keeps its touch layout; each
    // acts once, and what it does shows within the wait.
    const tap = async (name, done) => {
      bdtest.tap(name);
      for (const until = performance.now() + 20000; !done() && performance.now() < until;) await sleep(50);
      if (!done()) throw new Error(name + ' did not lead on');
    };
    // The level-set page has no third row (bench.html's look).
    const setPage = () => { const d = document.getElementById('canvas').getContext('2d').getImageData(125, 275, 60, 20).data;
      return screen() === 3 && !d.some((v, i) => i % 4 !== 3 && v); };
    await sleep(1500);
    await tap('select', setPage);
    await tap('select', () => screen() === 1);
    await tap('start', () => screen() === 2);
    bdtest.game._web_touch_control(bdtest.control('right'), 1); })()`);
  await page.send('Performance.enable');
  const metrics = async () => Object.fromEntries((await page.send('Performance.getMetrics')).metrics.map(m => [m.name, m.value]));
  const rows = [];
  for (const shown of [false, true, false, true]) {
    await cdp.evaluate(page, `(async () => { document.body.classList.toggle('touch', ${shown});
      window.dispatchEvent(new Event('resize')); await new Promise(r => setTimeout(r, 500)); })()`);
    const m0 = await metrics();
    const r = await cdp.evaluate(page, `(async () => {
      const gaps = [], from = bdtest.passes.length;
      let last = 0, stop = false;
      const tick = now => { if (last) gaps.push(now - last); last = now; if (!stop) requestAnimationFrame(tick); };
      requestAnimationFrame(tick);
      await new Promise(r => setTimeout(r, 3000));
      stop = true;
      const ms = bdtest.passes.slice(from).filter(p => p[0] === 2).map(p => p[1]).sort((a, b) => a - b);
      gaps.sort((a, b) => a - b);
      const at = (a, q) => a[Math.min(a.length - 1, Math.floor(q * a.length))];
      return { frames: gaps.length, gap: at(gaps, 0.5), gap95: at(gaps, 0.95), pass: at(ms, 0.5) }; })()`);
    const m1 = await metrics();
    // The page's main-thread work a frame: every task, and the style and layout within it.
    r.task = (m1.TaskDuration - m0.TaskDuration) * 1000 / r.frames;
    r.style = ((m1.RecalcStyleDuration - m0.RecalcStyleDuration) + (m1.LayoutDuration - m0.LayoutDuration)) * 1000 / r.frames;
    r.name = shown ? 'shown' : 'hidden';
    rows.push(r);
  }
  await cdp.evaluate(page, "bdtest.game._web_touch_control(bdtest.control('right'), 0)");
  console.log('touch controls  frames  median frame ms  95% frame ms  median pass ms  main thread ms/frame  style+layout ms/frame');
  for (const r of rows)
    console.log(`${r.name.padEnd(14)} ${String(r.frames).padStart(7)} ${r.gap.toFixed(2).padStart(16)} ${r.gap95.toFixed(2).padStart(13)}` +
                ` ${r.pass.toFixed(2).padStart(15)} ${r.task.toFixed(2).padStart(21)} ${r.style.toFixed(3).padStart(22)}`);
}

// Each golden replay's time demo, three times (the best is printed: the same passes each
// time, so a slower one met a busier moment), beside the play screen's rate at the
// display's pace and the rate its median pass alone would allow.
async function timeDemos(page, url, play) {
  const goldens = compileGoldens(webDir, path.join(webDir, 'native', 'tools'));
  console.log(`time demo  frames  ticks  frames/s  (play at the display's pace: ${play.fps.toFixed(1)} frames/s; ` +
              `its median pass ${play.median.toFixed(2)} ms: ${(1000 / play.median).toFixed(0)} such passes/s back to back)`);
  for (const g of goldens) {
    let best = null;
    for (let n = 0; n < 3; n++) {
      const rel = f => path.relative(path.resolve(webDir), f).split(path.sep).join('/');
      await page.send('Page.navigate', { url: `${url}bench.html?replay=${rel(g.bdr)}&level=${rel(g.grd)}` });
      await cdp.waitFor(page, 'window.benchResult !== undefined', 60000, `the time demo of ${g.name}`);
      const r = await cdp.evaluate(page, 'window.benchResult');
      if (r.error || !r.demo) throw new Error(`the time demo of ${g.name}: ${r.error || r.stderr || r.stdout}`);
      if (!best || r.demo.fps > best.fps) best = r.demo;
    }
    console.log(`${g.name.padEnd(9)} ${String(best.frames).padStart(7)} ${String(best.ticks).padStart(6)} ${best.fps.toFixed(0).padStart(9)}`);
  }
}

serve(webDir, 0, async (server, url) => {
  const { browser, page } = await cdp.launch();
  let code = 0;
  try {
    await page.send('Page.navigate', { url: url + 'bench.html' });
    await cdp.waitFor(page, 'window.benchResult !== undefined', 60000, 'the benchmark');
    const r = await cdp.evaluate(page, 'window.benchResult');
    if (r.error)
      throw new Error(r.error);
    console.log(r.userAgent);
    console.log('screen    passes  frames/s  median ms  95% ms  longest ms  95% frame gap ms');
    for (const row of r.rows)
      console.log(`${row.screen.padEnd(8)} ${String(row.passes).padStart(7)} ${row.fps.toFixed(1).padStart(9)}` +
                  ` ${row.median.toFixed(2).padStart(10)} ${row.p95.toFixed(2).padStart(7)}` +
                  ` ${row.max.toFixed(2).padStart(11)} ${row.gap95.toFixed(1).padStart(17)}`);
    console.log(`play tick: ${r.playTicksPerSecond.toFixed(2)} a second (80 ms: 12.5)`);
    await touchCost(page, url);
    const play = r.rows.find(row => row.screen === 'play');
    await timeDemos(page, url, play);
  } catch (e) {
    console.error(`the benchmark failed: ${e.message}`);
    code = 1;
  } finally {
    await browser.close();
    server.close();
  }
  process.exit(code);
});
