// play_again.js: the browser test that Play again starts the game exactly as a fresh page
// does, kept apart from run.js, which requires this file, hands it its helpers and takes the
// test it gives.
//   play_again_as_fresh: on a flat level, a game from a fresh page (the credits, then play
//     walked right until Escape ends it mid-walk), then Play again and the same game. Every
//     game's first credits frames and first play frames must equal the fresh page's. The
//     first game leaves the credits' weight off its cycle's start and the walking cycle off
//     its first picture (counted from the passes), so a state Play again kept would show.
'use strict';

module.exports = ({ cdp, flatLevel, isMenu, isIntro, isPlay }) => {
  const tests = {};
  // Credits frames whose weight makes no rand() draw change the picture (as in the frame
  // dump), read above the panel, where only the mix of the two pictures lies.
  const CREDITS_FRAMES = [1, 10, 40];
  const CREDITS_CYCLE = 81;  // frames of one whole cycle of the weight
  const WALK_CYCLE = 4;      // the hero's walking pictures

  // Every pass as [screen, hash]: of the play view on play passes, of the credits above the
  // panel on the credits frames above, 0 otherwise.
  const RECORD = `(() => {
    const g = document.getElementById('canvas').getContext('2d');
    const hash = (x, y, w, h) => {
      const d = g.getImageData(x, y, w, h).data;
      let a = 0x811c9dc5;
      for (let i = 0; i < d.length; i++)
        if ((i & 3) !== 3) a = Math.imul(a ^ d[i], 16777619);
      return (a >>> 0) || 1;
    };
    bdtest.again = [];
    let credits = 0;
    bdtest.after(screen => {
      let h = 0;
      if (screen === 4 && ${JSON.stringify(CREDITS_FRAMES)}.includes(credits)) h = hash(0, 0, 640, 300);
      credits = screen === 4 ? credits + 1 : 0;
      if (screen === 2) h = hash(75, 75, 480, 384);
      bdtest.again.push([screen, h]);
      return false;
    });
  })()`;
  const passes = t => cdp.evaluate(t.page, 'bdtest.again.length');
  const cursorOn = row => f => cdp.ink(f, 100, 175 + 50 * row, 24, 25) > 0;
  const creditsShow = f => cdp.ink(f, 300, 120, 280, 40) > 5000;

  // What one game's passes show: its first credits visit's frames, the steps of the credits'
  // weight, the distinct play frames up to the first walking one, and the walking passes.
  function summary(log) {
    const visits = [];
    let play = [];
    for (let i = 0; i < log.length; i++) {
      if (log[i][0] === 4 && (i === 0 || log[i - 1][0] !== 4)) visits.push([]);
      if (log[i][0] === 4) visits[visits.length - 1].push(log[i][1]);
      if (log[i][0] === 2) play.push(log[i][1]);
    }
    // The pass that took Enter leaves the credits without a frame.
    const steps = visits.reduce((n, v) => n + v.length - 1, 0);
    const first = [];
    let walked = 0;
    for (const h of play) {
      if (first.length < 3 && h !== first[first.length - 1]) first.push(h);
      if (first.length === 3) walked++;
    }
    return { credits: visits.length ? CREDITS_FRAMES.map(k => visits[0][k]) : [], steps, first, walked };
  }

  // The credits until the weight stands off its cycle's start, then play: standing, then
  // walking right until Escape (pressed while walking) ends the game.
  async function oneGame(t, from) {
    await t.waitShot(isMenu, 'the menu');
    do {
      await t.tap('down', cursorOn(1), 'Down did not reach "Credits"');
      await t.tap('select', creditsShow, 'Space on "Credits" did not open the credits');
      const n = CREDITS_FRAMES[CREDITS_FRAMES.length - 1] + 2;
      await cdp.waitFor(t.page, `bdtest.again.length >= ${n} && bdtest.again.slice(-${n}).every(p => p[0] === 4)`,
        cdp.PATIENCE_MS, 'the credits\' frames');
      await t.tap('start', f => !creditsShow(f) && isMenu(f), 'Enter did not leave the credits');
      await t.tap('up', cursorOn(0), 'Up did not reach "Single Player"');
    } while (summary(await cdp.evaluate(t.page, `bdtest.again.slice(${from})`)).steps % CREDITS_CYCLE === 0);
    await t.tap('select', f => cdp.ink(f, 125, 275, 60, 20) === 0, 'Space did not open the level-set page');
    await t.tap('select', isIntro, 'Space on the level-set page did not open the intro');
    await t.tap('start', isPlay, 'Enter on the intro did not start play');
    // Standing: ten passes alike, after the first tick has set the hero on its feet.
    await cdp.waitFor(t.page, `(() => { const p = bdtest.again.slice(-10);
      return p.length === 10 && p.every(e => e[0] === 2 && e[1] === p[0][1]); })()`, cdp.PATIENCE_MS, 'the hero standing');
    await cdp.keyDown(t.page, 'Right');
    try {
      await cdp.waitFor(t.page, `(() => { const p = bdtest.again.slice(-12);
        return p.length === 12 && p.every(e => e[0] === 2) && new Set(p.map(e => e[1])).size > 8; })()`,
        cdp.PATIENCE_MS, 'the hero walking');
      await t.tap('Escape');
      await cdp.waitFor(t.page, "getComputedStyle(document.getElementById('ended')).display !== 'none'",
        cdp.PATIENCE_MS, 'the end after Escape');
    } finally {
      await cdp.keyUp(t.page, 'Right');
    }
    const to = await passes(t);
    return { to, game: summary(await cdp.evaluate(t.page, `bdtest.again.slice(${from}, ${to})`)) };
  }

  tests.play_again_as_fresh = async t => {
    await t.start({ run: 'flat.grd', files: { 'flat.grd': flatLevel('flat', 120) } });
    await cdp.evaluate(t.page, RECORD);
    let { to, game: fresh } = await oneGame(t, 0);
    if (fresh.credits.some(h => !h) || fresh.first.length !== 3)
      t.fail(`the fresh game showed too little: ${JSON.stringify(fresh)}`);
    // Up to four games after it, until one has followed a game that ended off the walking
    // cycle's first picture (a game after Escape at the first picture would not tell).
    let prev = fresh, walkTold = false;
    for (let round = 1; round <= 4 && !walkTold; round++) {
      await cdp.evaluate(t.page, "document.getElementById('again').click()");
      const played = await oneGame(t, to);
      to = played.to;
      const g = played.game;
      if (JSON.stringify(g.credits) !== JSON.stringify(fresh.credits))
        t.fail(`game ${round + 1}: the credits after Play again are not a fresh page's (the weight went on from ${fresh.steps % CREDITS_CYCLE} steps?)`);
      if (JSON.stringify(g.first) !== JSON.stringify(fresh.first))
        t.fail(`game ${round + 1}: the first play frames after Play again are not a fresh page's ` +
               `(the last game ended ${prev.walked} walking frames in)`);
      walkTold = prev.walked % WALK_CYCLE !== 0;
      prev = g;
    }
    if (!walkTold) t.fail('every game ended at the walking cycle\'s first picture: its reset went unchecked');
  };
  return tests;
};
