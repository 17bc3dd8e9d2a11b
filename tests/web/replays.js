// replays.js: the browser tests of recorded runs, kept apart from run.js, which requires
// this file, hands it its helpers and takes the tests it gives. The golden replays
// (tests/replays/NAME.txt on tests/replays/levels/NAME.txt) are compiled by the native
// rplc and grdc into WEB_DIR/replays/, where the test server serves them.
//   replay_traces_match_native: each golden replay played by the browser's game as a time
//     demo (bench.html?replay=) gives the committed tick trace, the one the desktop build
//     is held to, line for line, and ends with the score and lives its source expects.
//   replay_recorded_here_plays_everywhere: a game played on the page by its keys and ended
//     by Escape is offered on the end page as a file; the desktop game plays that file to
//     its end, the browser's time demo gives the very same trace, and the same file dropped
//     on the page plays to an end page with the desktop's score and lives.
//   replay_from_site_and_button: ?replay= plays a replay of the site at its recorded pace
//     (no play tick before its due time: the run lasts at least its ticks' periods), then
//     the "Watch a replay" button's file input, given the replay and its level, plays it
//     again.
//   replay_refused: a table of replays that must not play, each said on the end page: cut
//     short, recorded on a level not given, on another level, no replay at all, an address
//     on another site (never fetched: no request leaves for it), one the site does not have;
//     then Play again starts a game.
'use strict';
const { execFileSync, spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const source = path.join(__dirname, '../replays');

// The golden replays compiled into WEB_DIR/replays/ by the native tools, once a process:
// [{ name, bdr, grd, trace, score, lives, ticks }] (the benchmark's time demos use it too).
let golden = null;
function compileGoldens(webDir, toolsDir) {
  if (golden) return golden;
  const served = path.resolve(webDir, 'replays');
  fs.mkdirSync(served, { recursive: true });
  golden = fs.readdirSync(source).filter(f => f.endsWith('.txt')).sort().map(f => {
    const name = f.slice(0, -4);
    const grd = path.join(served, `${name}.grd`), bdr = path.join(served, `${name}.bdr`);
    execFileSync(path.join(toolsDir, 'grdc'), ['build', path.join(source, 'levels', f), grd]);
    execFileSync(path.join(toolsDir, 'rplc'), ['build', path.join(source, f), bdr, '-L', served]);
    const expect = /^# expect: score (-?\d+) lives (-?\d+)$/m.exec(fs.readFileSync(path.join(source, f), 'utf8'));
    if (!expect) throw new Error(`${f} has no "# expect: score S lives L" line`);
    const trace = fs.readFileSync(path.join(source, `${name}.trace`), 'utf8');
    return { name, bdr, grd, trace, score: +expect[1], lives: +expect[2],
             ticks: trace.split('\n').filter(l => l.startsWith('tick ')).length };
  });
  return golden;
}

module.exports = ({ cdp, webDir, dataDir, toolsDir, flatLevel, playFlatLevel, isMenu }) => {
  const tests = {};
  const served = path.resolve(webDir, 'replays');
  const PLAY_TICK_MS = 80;  // the play tick's period as the alarm keeps it (75 asked)
  const goldens = () => compileGoldens(webDir, toolsDir);

  // Where two traces part: the first line that differs, or null.
  function parting(got, want) {
    const a = got.split('\n'), b = want.split('\n');
    for (let i = 0; i < Math.max(a.length, b.length); i++)
      if (a[i] !== b[i]) return `line ${i + 1}: "${a[i]}", the native trace has "${b[i]}"`;
    return null;
  }

  // The browser's time demo of a replay the site serves (paths under WEB_DIR).
  async function timeDemo(t, bdr, grd) {
    const rel = f => path.relative(path.resolve(webDir), f).split(path.sep).join('/');
    const level = grd ? `&level=${encodeURIComponent(rel(grd))}` : '';
    await t.page.send('Page.navigate', { url: `${t.url}bench.html?replay=${encodeURIComponent(rel(bdr))}${level}` });
    await cdp.waitFor(t.page, 'window.benchResult !== undefined', cdp.PATIENCE_MS, `the time demo of ${path.basename(bdr)}`);
    const r = await cdp.evaluate(t.page, 'window.benchResult');
    if (r.error) t.fail(`${path.basename(bdr)}: ${r.error}`);
    if (r.code !== 1 || r.stderr || !r.demo || r.trace === null)
      t.fail(`${path.basename(bdr)}: the time demo ended with ${r.code}${r.trace === null ? ", no trace" : ""}${r.demo ? "" : ", no figures"}, printed "${r.stdout.trim()}", said "${r.stderr.trim()}"`);
    return r;
  }

  // The desktop game's time demo of a replay, headless: { trace, score, lives }.
  function nativeDemo(t, bdr, grd) {
    const trace = path.resolve(t.out, `${path.basename(bdr, '.bdr')}.native.trace`);
    const args = ['--replay', bdr, '--timedemo', '--trace', trace].concat(grd ? ['--run', grd] : []);
    const r = spawnSync(path.resolve(dataDir, 'brambledash'), args, { cwd: dataDir, encoding: 'utf8',
      env: { ...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy' } });
    const m = /^timedemo: .* fps; score (-?\d+), lives (-?\d+), \d+ ticks$/m.exec(r.stdout || '');
    if (r.status !== 0 || r.stderr || !m)
      t.fail(`the desktop game played ${bdr} with status ${r.status}, printed "${(r.stdout || '').trim()}", said "${(r.stderr || '').trim()}"`);
    return { trace: fs.readFileSync(trace, 'utf8'), score: +m[1], lives: +m[2] };
  }

  // The end page as { over, title, text, download }.
  const endPage = page => cdp.evaluate(page, `(() => ({ over: document.body.classList.contains('over'),
    title: document.getElementById('ended-title').textContent, text: document.getElementById('ended-text').textContent,
    download: document.getElementById('download').hidden ? null : document.getElementById('download').getAttribute('download') }))()`);
  async function waitEnd(t, title, what) {
    await cdp.waitFor(t.page, `document.body.classList.contains('over') && document.getElementById('ended-title').textContent === ${JSON.stringify(title)}`,
      cdp.PATIENCE_MS, what).catch(async e => t.fail(`${e.message} (the end page: ${JSON.stringify(await endPage(t.page))})`));
    return endPage(t.page);
  }

  // Files dropped on the page as a player drops them: [[name, bytes]].
  const drop = (page, files) => cdp.evaluate(page, `(() => {
    const dt = new DataTransfer();
    for (const [n, b] of ${JSON.stringify(files.map(([n, b]) => [n, Buffer.from(b).toString('base64')]))})
      dt.items.add(new File([Uint8Array.from(atob(b), c => c.charCodeAt(0))], n));
    document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true })); })()`);

  tests.replay_traces_match_native = async t => {
    for (const g of goldens()) {
      const r = await timeDemo(t, g.bdr, g.grd);
      const part = parting(r.trace, g.trace);
      if (part) t.fail(`${g.name}: the browser's trace differs from the native one at ${part}`);
      if (r.demo.score !== g.score || r.demo.lives !== g.lives || r.demo.ticks !== g.ticks)
        t.fail(`${g.name}: ended with score ${r.demo.score}, lives ${r.demo.lives} after ${r.demo.ticks} ticks; ` +
               `expected score ${g.score}, lives ${g.lives} after ${g.ticks}`);
    }
  };

  tests.replay_recorded_here_plays_everywhere = async t => {
    const level = flatLevel('flat', 120);  // the level playFlatLevel plays
    await playFlatLevel(t);
    // Walk right a while, jump, shoot, then Escape: a run with moves of each kind.
    const firings = async n => {
      const from = await cdp.evaluate(t.page, 'bdtest.passes.length');
      await cdp.waitFor(t.page, `bdtest.passes.length >= ${from} + ${n}`, cdp.PATIENCE_MS, `${n} passes`);
    };
    await cdp.keyDown(t.page, 'Right');
    await firings(60);
    await cdp.keyDown(t.page, 'a');
    await firings(20);
    await cdp.keyUp(t.page, 'a');
    await cdp.keyUp(t.page, 'Right');
    await t.tap('shoot');
    await firings(30);
    await t.tap('Escape');
    const end = await waitEnd(t, 'Thanks for playing Brambledash', 'the end page after Escape');
    if (!end.download || !/^brambledash-\d{4}-\d\d-\d\d-\d{4}\.bdr$/.test(end.download))
      t.fail(`the end page offers no run to download (${JSON.stringify(end)})`);
    const bytes = Buffer.from(await cdp.evaluate(t.page, `(async () => {
      const b = new Uint8Array(await (await fetch(document.getElementById('download').href)).arrayBuffer());
      let s = ''; for (const c of b) s += String.fromCharCode(c); return btoa(s); })()`), 'base64');
    const dir = fs.mkdtempSync(path.join(served, 'recorded-'));
    const bdr = path.join(dir, 'run.bdr'), grd = path.join(dir, 'flat.grd');
    fs.writeFileSync(bdr, bytes);
    fs.writeFileSync(grd, level);
    fs.copyFileSync(bdr, path.join(t.out, 'recorded.bdr'));
    const native = nativeDemo(t, bdr, grd);
    const heroes = new Set(native.trace.split('\n').filter(l => l.startsWith('tick ')).map(l => / hero (\d+) /.exec(l)[1]));
    if (heroes.size < 3) t.fail(`the recorded run hardly moves the hero (cells ${[...heroes].join(' ')})`);
    // Back on the game's page (its file system has the level again) the file is dropped.
    await t.restart();
    await drop(t.page, [['run.bdr', bytes], ['flat.grd', level]]);
    const watched = await waitEnd(t, 'The replay has ended', 'the end of the dropped run');
    if (watched.text !== `run.bdr: score ${native.score}, lives ${native.lives}.`)
      t.fail(`the dropped run ended with "${watched.text}", the desktop's with score ${native.score}, lives ${native.lives}`);
    const browser = await timeDemo(t, bdr, grd);
    const part = parting(browser.trace, native.trace);
    if (part) t.fail(`the browser's trace of the run recorded here differs from the desktop's at ${part}`);
    fs.rmSync(dir, { recursive: true, force: true });
  };

  tests.replay_from_site_and_button = async t => {
    const g = goldens().find(x => x.name === 'shoot');
    await t.start({ files: { 'shoot.grd': fs.readFileSync(g.grd) }, probe: true, record: true });
    const began = Date.now();
    await t.page.send('Page.navigate', { url: `${t.url}probe/?replay=/replays/shoot.bdr&run=shoot.grd` });
    const end = await waitEnd(t, 'The replay has ended', 'the end of the replay from the site');
    const took = Date.now() - began;
    if (end.text !== `shoot.bdr: score ${g.score}, lives ${g.lives}.`) t.fail(`the replay ended with "${end.text}"`);
    if (took < (g.ticks - 1) * PLAY_TICK_MS)
      t.fail(`the replay of ${g.ticks} ticks took ${took} ms: faster than its recorded pace`);
    if (end.download) t.fail('the end of a replay offers a run, and no game was played');
    const doc = await t.page.send('DOM.getDocument');
    const input = await t.page.send('DOM.querySelector', { nodeId: doc.root.nodeId, selector: '#replay-file' });
    await t.page.send('DOM.setFileInputFiles', { nodeId: input.nodeId, files: [g.bdr, g.grd] });
    await cdp.waitFor(t.page, "!document.body.classList.contains('over')", cdp.PATIENCE_MS, 'the replay opened with the button');
    const again = await waitEnd(t, 'The replay has ended', 'the end of the replay opened with the button');
    if (again.text !== end.text) t.fail(`opened with the button it ended with "${again.text}", from the site with "${end.text}"`);
  };

  tests.replay_refused = async t => {
    t.allowStderr = true;  // the game says why it refuses
    const g = goldens().find(x => x.name === 'walls');
    const other = goldens().find(x => x.name !== 'walls');
    const bdr = fs.readFileSync(g.bdr), grd = fs.readFileSync(g.grd);
    const requests = [];
    t.page.on('Network.requestWillBeSent', p => requests.push(p.request.url));
    await t.page.send('Network.enable');
    await t.start();
    const dropped = [
      [[['walls.bdr', bdr.subarray(0, bdr.length >> 1)], ['walls.grd', grd]], 'walls.bdr: truncated after'],
      [[['walls.bdr', bdr]], 'walls.bdr was recorded on a level of its own'],
      [[['walls.bdr', bdr], ['other.grd', fs.readFileSync(other.grd)]], 'walls.bdr: recorded on another level than'],
      [[['walls.grd', grd]], 'walls.grd: not a Brambledash replay'],
    ];
    for (const [files, says] of dropped) {
      await drop(t.page, files);
      const end = await waitEnd(t, 'This replay was not played', `the refusal of ${files.map(f => f[0]).join(' and ')}`);
      if (!end.text.startsWith(says)) t.fail(`${files.map(f => f[0]).join(' and ')}: the page says "${end.text}", not "${says}…"`);
      await cdp.evaluate(t.page, "document.getElementById('ended-title').textContent = ''");
    }
    for (const [replay, says] of [['http://outside.example/run.bdr', 'The replay http://outside.example/run.bdr is not on this site'],
                                  ['/replays/none.bdr', 'The replay /replays/none.bdr could not be fetched: the server answered 404']]) {
      await t.page.send('Page.navigate', { url: `${t.game}?replay=${encodeURIComponent(replay)}` });
      const end = await waitEnd(t, 'This replay was not played', `the refusal of ${replay}`);
      if (!end.text.startsWith(says)) t.fail(`${replay}: the page says "${end.text}", not "${says}…"`);
    }
    const outside = requests.filter(u => new URL(u).hostname === 'outside.example');
    if (outside.length) t.fail(`the page sent a request to another site: ${outside.join(' ')}`);
    await cdp.evaluate(t.page, "document.getElementById('again').click()");
    await t.waitShot(isMenu, 'the menu of the game Play again started');
  };

  return tests;
};
module.exports.compileGoldens = compileGoldens;
