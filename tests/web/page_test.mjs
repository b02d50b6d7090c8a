// The game's page in headless Chromium and headless Firefox, against the project's own server on
// 127.0.0.1: the title frame on the canvas is the desktop's, pixel for pixel; keys typed into the
// canvas play a game whose recording the desktop game replays to the same hash; a key pressed
// while the canvas lacks the focus never reaches the game; a run-time error's dialog is answered
// by keyboard; a bad recording gets the desktop's one line; the kept recordings replay in the page
// to their kept hashes; a scripted game pad, of the standard layout or with no mapping, moves
// through the title and the menu as the keyboard does, and one that goes while a direction is held
// leaves no key held; a key typed with no pad stops the page listening for pads until a click on
// the canvas.
//
//   SKELL_WEB=build-web SKELL_NATIVE_GAME=build/skellwarden node --test tests/web/page_test.mjs
//
// Where a browser cannot start, its tests are skipped with the reason; where it cannot do a case,
// that case is skipped there with the reason (support/browsers.mjs).
import {after, test} from 'node:test';
import assert from 'node:assert/strict';
import {execFileSync, spawnSync} from 'node:child_process';
import {mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {basename, join, resolve} from 'node:path';
import {canvasPixels, closePage, downloadOf, forEachBrowser, holdKey, isShown, openPage as openUrl, pause, pictureFrame,
        pressKeys, releaseKey, serve, skipped, textOf, waitUntil, webBuild} from './support/browsers.mjs';

const nativeGame = resolve(process.env.SKELL_NATIVE_GAME || 'build/skellwarden');
const recordings = resolve(new URL('../recordings', import.meta.url).pathname);
const nodeGame = join(webBuild, 'node', 'skellwarden.js');
// The canvas gets 640 by 480 pixels: the page's bar below it is 32 pixels high.
const viewport = {width: 640, height: 512};

const scratch = mkdtempSync(join(tmpdir(), 'skell-web-'));
after(() => rmSync(scratch, {recursive: true, force: true}));

// The page at `path` in `folder` of the build, served on a loopback port of its own; `pad` puts a
// scripted pad of that mapping in the browser's place.
async function openPage(browser, folder, path = '', {pad = null} = {}) {
  return openUrl(browser, (await serve(folder)) + path, {viewport, initScripts: pad === null ? [] : [[addScriptedPad, pad]]});
}

// The scripted pads: one the browser maps to the standard layout, and one it reports with no
// mapping, as Firefox on Linux does for many common pads: 12 buttons (A 0, B 1, Select 8, Start 9)
// and 6 axes (the left stick, the right stick, the D-pad as a hat in the last two).
const standardPad = {mapping: 'standard', buttons: 17, axes: 4};
const unmappedPad = {mapping: '', buttons: 12, axes: 6};

// Given to a page before its own scripts: a game pad in the browser's place
// (navigator.getGamepads), played by the test through window.testPad: connect and disconnect it
// (with the window's events a real pad gives), set its buttons and axes, and count the page's
// readings of the pads. `layout` is the pad's mapping and how many buttons and axes it has.
function addScriptedPad(layout) {
  const pad = {
    id: 'Scripted pad', index: 0, mapping: layout.mapping, connected: false, timestamp: 0,
    axes: new Array(layout.axes).fill(0),
    buttons: Array.from({length: layout.buttons}, () => ({pressed: false, touched: false, value: 0})),
  };
  // What the browser hands out: a copy of the pad as it is now.
  const snapshot = () => ({...pad, axes: [...pad.axes], buttons: pad.buttons.map((button) => ({...button}))});
  let readings = 0;
  Object.defineProperty(navigator, 'getGamepads', {
    configurable: true,
    value: () => {
      ++readings;
      return [pad.connected ? snapshot() : null, null, null, null];
    },
  });
  const tell = (type) => {
    const event = new Event(type);
    Object.defineProperty(event, 'gamepad', {value: snapshot()});
    window.dispatchEvent(event);
  };
  window.testPad = {
    connect() { pad.connected = true; tell('gamepadconnected'); },
    disconnect() { pad.connected = false; tell('gamepaddisconnected'); },
    button(index, down) {
      pad.buttons[index] = {pressed: down, touched: down, value: down ? 1 : 0};
      pad.timestamp = performance.now();
    },
    axis(index, value) {
      pad.axes[index] = value;
      pad.timestamp = performance.now();
    },
    get readings() { return readings; },
  };
}

// Changes the scripted pad (`change` runs in the page with window.testPad) and waits until the
// page has read the pads since.
async function changePad(page, change, argument) {
  const before = await page.evaluate(([text, value]) => {
    new Function('pad', 'value', text)(window.testPad, value);
    return window.testPad.readings;
  }, [change, argument]);
  await waitUntil(page, (count) => window.testPad.readings > count, before);
}

// A button pressed and let go, each seen by the page.
async function tapButton(page, button) {
  await changePad(page, 'pad.button(value, true)', button);
  await changePad(page, 'pad.button(value, false)', button);
}

// The stick's (or hat's) `axis` pushed to `value` and back to the middle, each seen by the page.
async function flickStick(page, axis, value) {
  await changePad(page, 'pad.axis(value[0], value[1])', [axis, value]);
  await changePad(page, 'pad.axis(value[0], 0)', [axis, value]);
}

// The canvas once it differs from `before` and has stayed the same for a moment.
async function settledCanvas(page, before) {
  assert.ok(await waitForCanvas(page, (canvas) => canvas.pixels.join() !== before), 'the canvas never changed');
  let last = (await canvasPixels(page)).pixels.join();
  for (let tries = 0; tries < 80; ++tries) {
    await pause(250);
    const now = (await canvasPixels(page)).pixels.join();
    if (now === last) return now;
    last = now;
  }
  assert.fail('the canvas never settled');
}

// Waits (polling) until the page has written `line` after its first `from` lines; returns where.
async function waitForLine(page, line, from = 0, timeoutMs = 20000) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    const at = page.lines.indexOf(line, from);
    if (at >= 0) return at;
    await pause(50);
  }
  assert.fail(`the page never wrote "${line}" after its first ${from} lines:\n${page.lines.join('\n')}`);
}

// Waits (polling) until `check(canvas)` holds; returns the canvas then, or null when it never did.
async function waitForCanvas(page, check, timeoutMs = 20000) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    const canvas = await canvasPixels(page);
    if (check(canvas)) return canvas;
    await pause(100);
  }
  return null;
}

const lit = (canvas) => canvas.pixels.some((pixel) => pixel !== 0);

// The frame in the middle of the canvas, as the host places a frame at scale 1.
function middleOf(canvas, width, height) {
  const left = Math.floor((canvas.width - width) / 2), top = Math.floor((canvas.height - height) / 2);
  const pixels = [];
  for (let y = 0; y < height; ++y) pixels.push(...canvas.pixels.slice((top + y) * canvas.width + left, (top + y) * canvas.width + left + width));
  return pixels;
}

// The frames and hash of a timedemo line ("... N frames, hash H"), without the times it took.
function framesAndHash(line) {
  const found = /(\d+) frames, hash ([0-9a-f]{16})/.exec(line);
  assert.ok(found, `not a timedemo line: ${line}`);
  return `${found[1]} frames, hash ${found[2]}`;
}

function timedemo(command, args) {
  const run = spawnSync(command, args, {encoding: 'utf8', env: {...process.env, DISPLAY: '', WAYLAND_DISPLAY: ''}});
  assert.equal(run.status, 0, `${command} ${args.join(' ')}: ${run.stdout}${run.stderr}`);
  return framesAndHash(run.stdout);
}

forEachBrowser('the game in the browser', (browser) => {
  test('the title frame on the canvas is the desktop game\'s, pixel for pixel, at scale 1', async (t) => {
    if (skipped(t, browser)) return;
    // The desktop game's pictures of a kept recording, as a clip: its first frame is the title.
    const clip = join(scratch, `title-${browser.name}.gif`);  // --clip writes a new file only
    execFileSync(nativeGame, ['--timedemo', join(recordings, 'short_game.rec'), '--clip', clip], {stdio: 'ignore'});
    const page = await openPage(browser, join(webBuild, 'site'));
    const title = await pictureFrame(page, clip);
    const shown = await waitForCanvas(page, (canvas) => lit(canvas) &&
        middleOf(canvas, title.width, title.height).every((pixel, i) => pixel === title.pixels[i]));
    assert.ok(shown, 'the canvas never showed the desktop\'s title frame');
    assert.equal(shown.width, 640);
    assert.equal(shown.height, 480);
    if (browser.name === 'chromium') await page.screenshot({path: join(webBuild, 'page.png')});  // the README's picture
    await closePage(page);
  });

  test('keys typed into the canvas play a game that the desktop game replays to the same hash', async (t) => {
    if (skipped(t, browser)) return;
    const page = await openPage(browser, join(webBuild, 'site'));
    assert.ok(await waitForCanvas(page, lit), 'no title');
    const title = await canvasPixels(page);
    await pressKeys(page, 'Space');  // the title gives way to the menu
    assert.ok(await waitForCanvas(page, (canvas) => canvas.pixels.join() !== title.pixels.join()), 'no menu');
    await pressKeys(page, 'Enter');
    await pause(400);
    for (const key of ['ArrowLeft', 'ArrowUp', 'Space', 'ArrowRight', 'ArrowRight']) {
      await pressKeys(page, key);
      await pause(200);
    }
    await pressKeys(page, 'Control+Alt+End');  // Break, for keyboards without one
    await waitUntil(page, () => document.body.dataset.exitCode !== undefined);
    assert.equal(await page.evaluate(() => document.body.dataset.exitCode), '0');
    const download = await downloadOf(page, () => page.click('#download-recording'));
    assert.equal(download.name, 'skellwarden-session.rec');
    const native = timedemo(nativeGame, ['--timedemo', download.path]);
    assert.equal(timedemo('node', [nodeGame, '--timedemo', download.path]), native);
    assert.match(native, /^([2-9]|\d\d+) frames/, 'the recording holds more than the title');
    await closePage(page);
  });

  test('Print Screen and Shift+F12 download the shown frame as a PNG; Alt+Enter takes the page to full screen', async (t) => {
    if (skipped(t, browser)) return;
    const page = await openPage(browser, join(webBuild, 'site'));
    assert.ok(await waitForCanvas(page, lit), 'no title');
    for (const [chord, what] of [['PrintScreen', 'printScreenKey'], ['Shift+F12', '']]) {
      await t.test(chord, async (st) => {
        if (skipped(st, browser, what)) return;
        const download = await downloadOf(page, () => pressKeys(page, chord));
        assert.match(download.name, /^skellwarden-\d{8}-\d{6}(-\d+)?\.png$/);
        const picture = await pictureFrame(page, download.path);
        assert.deepEqual(middleOf(await canvasPixels(page), picture.width, picture.height), picture.pixels);
      });
    }
    assert.equal(await page.evaluate(() => document.fullscreenElement), null);
    await pressKeys(page, 'Alt+Enter');
    await waitUntil(page, () => document.fullscreenElement !== null);
    assert.equal(await page.evaluate(() => document.fullscreenElement.id), 'stage');
    await closePage(page);
  });

  test('a key pressed while the canvas lacks the focus never reaches the game', async (t) => {
    if (skipped(t, browser)) return;
    const page = await openPage(browser, join(webBuild, 'site'));
    assert.ok(await waitForCanvas(page, lit), 'no title');
    const title = (await canvasPixels(page)).pixels.join();
    await page.evaluate(() => document.getElementById('canvas').blur());
    assert.equal(await isShown(page, '#hint'), true, 'the hint says to click the game');
    for (const key of ['Space', 'Enter', 'Escape', 'ArrowDown']) await pressKeys(page, key);
    await pause(1000);
    assert.equal((await canvasPixels(page)).pixels.join(), title, 'a key reached the game without the focus');
    await page.click('#canvas');
    assert.equal(await isShown(page, '#hint'), false);
    await pressKeys(page, 'Space');
    assert.ok(await waitForCanvas(page, (canvas) => canvas.pixels.join() !== title), 'a key with the focus did nothing');
    await closePage(page);
  });

  // The pads' controls, by layout: where A, B, Start and the D-pad's down and up lie, and which
  // axis is the left stick's up to down.
  const padLayouts = [
    {name: 'a pad of the standard layout', pad: standardPad, a: 0, b: 1, start: 9,
     down: (page) => tapButton(page, 13), up: (page) => tapButton(page, 12)},
    {name: 'a pad with no mapping, its D-pad a hat', pad: unmappedPad, a: 0, b: 1, start: 9,
     down: (page) => flickStick(page, 5, 1), up: (page) => flickStick(page, 5, -1)},
  ];
  for (const layout of padLayouts) {
    test(`${layout.name}: its buttons, D-pad and stick move through the title and the menu as the keyboard's keys do`, async (t) => {
      if (skipped(t, browser)) return;
      const keyboard = await openPage(browser, join(webBuild, 'site'));
      const pad = await openPage(browser, join(webBuild, 'site'), '', {pad: layout.pad});
      assert.ok(await waitForCanvas(keyboard, lit), 'no title on the keyboard\'s page');
      assert.ok(await waitForCanvas(pad, lit), 'no title on the pad\'s page');
      await pad.evaluate(() => window.testPad.connect());
      // Each step: the key typed on one page, the pad's control on the other; the pad's page
      // shows what the keyboard's shows. The stick is the arrows as the D-pad is.
      const steps = [
        {what: 'A leaves the title for the menu', key: 'Space', play: () => tapButton(pad, layout.a)},
        {what: 'D-pad down', key: 'ArrowDown', play: () => layout.down(pad)},
        {what: 'the stick down', key: 'ArrowDown', play: () => flickStick(pad, 1, 0.9)},
        {what: 'D-pad up', key: 'ArrowUp', play: () => layout.up(pad)},
        {what: 'the stick up', key: 'ArrowUp', play: () => flickStick(pad, 1, -1)},
        {what: 'D-pad up, round to the last item', key: 'ArrowUp', play: () => layout.up(pad)},
        {what: 'Start on the last item leaves the menu', key: 'Enter', play: () => tapButton(pad, layout.start)},
        {what: 'B is Escape, which ends the program', key: 'Escape', play: () => tapButton(pad, layout.b)},
      ];
      let shown = (await canvasPixels(keyboard)).pixels.join();
      for (const step of steps) {
        await pressKeys(keyboard, step.key);
        shown = await settledCanvas(keyboard, shown);
        await step.play();
        assert.ok(await waitForCanvas(pad, (canvas) => canvas.pixels.join() === shown), step.what);
      }
      // A, as any key, lets the ended program go: the page may end before it reads the release.
      await pressKeys(keyboard, 'Space');
      await changePad(pad, 'pad.button(value, true)', layout.a);
      for (const page of [keyboard, pad]) {
        await waitUntil(page, () => document.body.dataset.exitCode !== undefined);
        assert.equal(await page.evaluate(() => document.body.dataset.exitCode), '0');
      }
      await closePage(keyboard);
      await closePage(pad);
    });
  }

  test('a pad that goes while a direction is held leaves no key held, and no pad is read then', async (t) => {
    if (skipped(t, browser)) return;
    const page = await openPage(browser, join(webBuild, 'test-pages', 'held_keys'), '', {pad: standardPad});
    await waitForLine(page, 'held none');
    await waitUntil(page, () => window.testPad.readings > 0);  // the pads the page had at start
    const unplugged = await page.evaluate(() => window.testPad.readings);
    await pause(300);
    assert.equal(await page.evaluate(() => window.testPad.readings), unplugged, 'the pads were read without a pad');
    await page.evaluate(() => window.testPad.connect());
    await changePad(page, 'pad.button(13, true); pad.axis(0, -1)');
    const pressed = await waitForLine(page, 'held down left');
    await page.evaluate(() => window.testPad.disconnect());
    await waitForLine(page, 'held none', pressed);
    const gone = await page.evaluate(() => window.testPad.readings);
    await pause(300);
    assert.ok(await page.evaluate(() => window.testPad.readings) <= gone + 1, 'the pads were read after the pad went');
    await closePage(page);
  });

  test('a key typed with no pad stops the page listening for pads, and a click on the canvas listens again', async (t) => {
    if (skipped(t, browser)) return;
    const page = await openPage(browser, join(webBuild, 'test-pages', 'held_keys'), '', {pad: standardPad});
    await waitForLine(page, 'held none');
    await page.click('#canvas');
    await holdKey(page, 'Space');
    const spaced = await waitForLine(page, 'held space');
    await releaseKey(page, 'Space');
    const released = await waitForLine(page, 'held none', spaced);
    // The keyboard plays: a pad plugged in now and held down and left is neither heard nor read.
    const before = await page.evaluate(() => window.testPad.readings);
    await page.evaluate(() => {
      window.testPad.connect();
      window.testPad.button(13, true);
      window.testPad.axis(0, -1);
    });
    await pause(400);
    assert.equal(await page.evaluate(() => window.testPad.readings), before, 'the pads were read after a key was typed');
    assert.equal(page.lines.indexOf('held down left', released), -1, 'a pad played while the page did not listen');
    // A click on the canvas: the page listens again and finds the pad the browser knows.
    await page.click('#canvas');
    const padded = await waitForLine(page, 'held down left', released);
    // A key typed while a pad plays leaves the page listening: the pad's going is heard.
    await pressKeys(page, 'Space');
    await page.evaluate(() => window.testPad.disconnect());
    await waitForLine(page, 'held none', padded);
    await closePage(page);
  });

  test('a run-time error\'s dialog shows the desktop\'s title and text and is answered by keyboard', async (t) => {
    if (skipped(t, browser)) return;
    const page = await openPage(browser, join(webBuild, 'test-pages', 'e2e_error'));
    await page.waitForSelector('#box[open]');
    const box = async () => ({title: await textOf(page, '#box-title'), text: await textOf(page, '#box-text')});
    assert.deepEqual(await box(), {title: 'Unhandled Error #5', text: 'Line: 58 (in main module)\nIllegal function call\nContinue?'});
    await pressKeys(page, 'Enter');  // Yes: the program goes on to its next error
    await waitUntil(page, () => document.getElementById('box-title').textContent === 'Unhandled Error #6');
    assert.ok(page.lines.includes('WENT ON'), page.lines.join('\n'));
    assert.deepEqual(await box(), {title: 'Unhandled Error #6', text: 'Line: 60 (in main module)\nOverflow\nContinue?'});
    await pressKeys(page, 'Escape');  // No: the program ends
    await waitUntil(page, () => document.body.dataset.exitCode !== undefined);
    assert.equal(await page.evaluate(() => document.body.dataset.exitCode), '0');
    assert.equal(await isShown(page, '#ended'), true);
    await closePage(page);
  });

  test('a bad recording gets the desktop game\'s one line on the page, and nothing else happens', async (t) => {
    if (skipped(t, browser)) return;
    const bad = join(scratch, 'bad.rec');
    writeFileSync(bad, 'not a recording at all');
    const desktop = spawnSync(nativeGame, ['--replay', 'bad.rec'], {cwd: scratch, encoding: 'utf8'});
    assert.equal(desktop.status, 2);
    const page = await openPage(browser, join(webBuild, 'site'));
    assert.ok(await waitForCanvas(page, lit), 'no title');
    await page.evaluate(() => { window.stillTheSamePage = true; });
    await (await page.$('#replay-file')).uploadFile(bad);
    await waitUntil(page, () => document.getElementById('status').textContent !== '');
    assert.equal(await textOf(page, '#status'), desktop.stderr.trim());
    assert.equal(await page.evaluate(() => window.stillTheSamePage), true, 'the page started again');
    assert.equal(await page.evaluate(() => document.body.dataset.exitCode), undefined);
    await closePage(page);
  });

  test('every kept recording replays in the page to its kept frames and hash', async (t) => {
    if (skipped(t, browser)) return;
    for (const file of readdirSync(recordings).filter((name) => name.endsWith('.rec'))) {
      const kept = readFileSync(join(recordings, basename(file, '.rec') + '.frames'), 'utf8').trim().split('\n').pop();
      const page = await openPage(browser, join(webBuild, 'test-pages', 'timedemo'), `?recording=${file}`);
      await waitUntil(page, () => document.body.dataset.exitCode !== undefined, undefined, 60000);
      const output = await textOf(page, '#output');
      assert.equal(await page.evaluate(() => document.body.dataset.exitCode), '0', output);
      assert.equal(framesAndHash(output), framesAndHash(kept), `${file} in the page`);
      await closePage(page);
    }
  });

  test('a recording chosen on the page replays there', async (t) => {
    if (skipped(t, browser, 'reloadAfterChosenFile')) return;
    const page = await openPage(browser, join(webBuild, 'site'));
    assert.ok(await waitForCanvas(page, lit), 'no title');
    await Promise.all([page.waitForNavigation(), (await page.$('#replay-file')).uploadFile(join(recordings, 'short_game.rec'))]);
    await waitUntil(page, () => document.getElementById('status').textContent === 'Replaying short_game.rec');
    // The recorded game leaves the title for the menu on its own: the replay runs.
    assert.ok(await waitForCanvas(page, lit), 'no title in the replay');
    const title = (await canvasPixels(page)).pixels.join();
    assert.ok(await waitForCanvas(page, (canvas) => canvas.pixels.join() !== title), 'the replay never moved on');
    assert.equal(await page.evaluate(() => document.body.dataset.exitCode), undefined);
    await closePage(page);
  });
});
