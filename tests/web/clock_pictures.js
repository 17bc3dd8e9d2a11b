// clock_pictures.js: the browser tests of the game's one clock and of its pictures, kept apart
// from run.js, which requires this file, hands it its helpers and takes the tests it gives.
//   alarm_clock: the alarm's firings, read at every pass: the menu alarm a period after the
//     title's, then on its 230 ms grid; the play ticks on an 80 ms grid from the pass that
//     took Enter, one at the first pass past each of its times; and no firing once the game
//     has ended.
//   pictures_agree: the unit tests' picture table drawn by the browser build (pictures.html).
'use strict';

module.exports = ({ cdp, playFlatLevel, isPlay }) => {
  const tests = {};
  // The probe's game, with every pass's [firings so far, time, screen] in bdtest.fires.
  const RECORD = { probe: true, record: true };
  // The times at which the count of firings went up, and the passes' longest gap.
  const firings = log => {
    const at = [];
    let gap = 0;
    for (let i = 1; i < log.length; i++) {
      for (let n = log[i - 1][0]; n < log[i][0]; n++) at.push(log[i][1]);
      gap = Math.max(gap, log[i][1] - log[i - 1][1]);
    }
    return { at, gap };
  };

  tests.alarm_clock = async t => {
    await t.start(RECORD);
    await cdp.sleep(3000);
    const menu = firings(await cdp.evaluate(t.page, 'bdtest.fires'));
    // A pass may come up to one display frame late; allow the longest gap seen, and a little.
    const slack = menu.gap + 5;
    if (menu.at.length < 6) t.fail(`only ${menu.at.length} firings in the first 3 s`);
    // at[0] is the title alarm; the menu alarm counts from when that one was due.
    for (let k = 1; k < menu.at.length; k++) {
      const since = menu.at[k] - menu.at[0], want = 230 * k;
      if (since < want - slack || since > want + slack)
        t.fail(`menu read ${k} came ${since.toFixed(1)} ms after the title alarm, not ${want} (passes up to ${menu.gap.toFixed(1)} ms apart)`);
    }
    console.log(`  menu: ${menu.at.length - 1} reads, period ${((menu.at[menu.at.length - 1] - menu.at[1]) / (menu.at.length - 2)).toFixed(1)} ms`);

    // Into play: the first tick comes a period after the pass that took Enter.
    await t.page.send('Page.navigate', { url: 'about:blank' });
    await playFlatLevel(t, RECORD);
    if (!isPlay(await t.shot('play'))) t.fail('play did not start');
    await cdp.sleep(4000);
    const log = await cdp.evaluate(t.page, 'bdtest.fires');
    const enter = log.findIndex((p, i) => i > 0 && log[i - 1][2] === 1 && p[2] === 2);
    if (enter < 1) t.fail('no pass from the intro into play was seen');
    const armed = log[enter - 1][1];
    const after = log.slice(enter - 1);
    const ticks = firings(after).at;
    if (ticks.length < 2) t.fail(`${ticks.length} play ticks after Enter`);
    // The ticks keep the 80 ms grid from the pass that took Enter: each pass fires once
    // when one or more of the grid's times came since the pass before (a pass late by
    // several periods fires once), and never otherwise. However late a busy page draws its
    // passes, that holds; TOL covers the clocks' whole milliseconds and where in its pass
    // the alarm was armed.
    const TOL = 5;
    const due = ms => Math.floor(ms / 80);
    for (let j = 1; j < after.length; j++) {
      const fired = after[j][0] - after[j - 1][0];
      const from = after[j - 1][1] - armed, to = after[j][1] - armed;
      const most = due(to + TOL) - due(from - TOL), least = due(to - TOL) - due(from + TOL);
      if (fired > 1) t.fail(`${fired} ticks in one pass, at ${to.toFixed(1)} ms after Enter`);
      if (fired === 1 && most < 1)
        t.fail(`a tick at ${to.toFixed(1)} ms after Enter, off the 80 ms grid (the pass before at ${from.toFixed(1)} ms)`);
      if (fired === 0 && least > 0)
        t.fail(`no tick between ${from.toFixed(1)} and ${to.toFixed(1)} ms after Enter, past a time of the 80 ms grid`);
    }
    const span = ticks[ticks.length - 1] - ticks[0];
    console.log(`  first tick ${(ticks[0] - armed).toFixed(1)} ms after Enter; ${ticks.length} ticks, ${((ticks.length - 1) / (span / 1000)).toFixed(2)} a second`);

    // The end: Escape, the game stops, and its alarm with it.
    await t.tap('Escape');
    await cdp.waitFor(t.page, 'bdtest.ended() !== null', cdp.PATIENCE_MS, 'the end of the game');
    const atEnd = await cdp.evaluate(t.page, 'bdtest.game._web_timer_fires()');
    await cdp.sleep(3000);
    const later = await cdp.evaluate(t.page, 'bdtest.game._web_timer_fires()');
    if (later !== atEnd) t.fail(`the alarm fired ${later - atEnd} times after the game ended`);
  };

  tests.pictures_agree = async t => {
    await t.page.send('Page.navigate', { url: `${t.url}pictures.html` });
    await cdp.waitFor(t.page, 'window.bd && bd.ended !== null', 30000, 'the picture checks');
    const faults = await cdp.evaluate(t.page, 'bd.faults');
    const cases = await cdp.evaluate(t.page, 'bd.cases');
    if (!(cases > 0)) t.fail('the picture table ran no case');
    if (faults.length) t.fail(faults.slice(0, 8).join('; ') + (faults.length > 8 ? `; and ${faults.length - 8} more` : ''));
  };
  return tests;
};
