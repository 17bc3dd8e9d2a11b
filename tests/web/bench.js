// bench.js: runs the benchmark page (build-web/bench.html) in headless Chromium and prints
// its table: for each screen the frames a second and the time of a pass.
// usage: node tests/web/bench.js WEB_DIR
'use strict';
const cdp = require('./cdp');
const { serve } = require('../../web/serve');

const webDir = process.argv[2];
if (!webDir) {
  console.error('usage: node bench.js WEB_DIR');
  process.exit(2);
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
  } catch (e) {
    console.error(`the benchmark failed: ${e.message}`);
    code = 1;
  } finally {
    await browser.close();
    server.close();
  }
  process.exit(code);
});
