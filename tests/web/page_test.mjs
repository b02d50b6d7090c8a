// The game's page in headless Chromium, against the project's own server on 127.0.0.1: the title
// frame on the canvas is the desktop's, pixel for pixel; keys typed into the canvas play a game
// whose recording the desktop game replays to the same hash; a key pressed while the canvas lacks
// the focus never reaches the game; a run-time error's dialog is answered by keyboard; a bad
// recording gets the desktop's one line; the kept recordings replay in the page to their kept
// hashes; a scripted game pad moves through the title and the menu as the keyboard does, and one
// that goes while a direction is held leaves no key held; a key typed with no pad stops the page
// listening for pads until a click on the canvas.
//
//   SKELL_WEB=build-web SKELL_NATIVE_GAME=build/skellwarden node --test tests/web/page_test.mjs
//
// Where Chromium cannot start, every test is skipped with the reason.
import {after, before, describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {execFileSync, spawnSync} from 'node:child_process';
import {mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import {tmpdir} from 'node:os';
import {basename, join, resolve} from 'node:path';
import {startServer} from '../../tools/web/serve.mjs';

const webBuild = resolve(process.env.SKELL_WEB || 'build-web');
const nativeGame = resolve(process.env.SKELL_NATIVE_GAME || 'build/skellwarden');
const recordings = resolve(new URL('../recordings', import.meta.url).pathname);
const nodeGame = join(webBuild, 'node', 'skellwarden.js');
const chromiumArgs = ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
                      '--disable-sync', '--no-first-run', '--disable-quic', '--disable-default-apps'];
// The canvas gets 640 by 480 pixels: the page's bar below it is 32 pixels high.
const viewport = {width: 640, height: 512};

let browser = null;
let skipReason = '';
const servers = [];
const scratch = mkdtempSync(join(tmpdir(), 'skell-web-'));

before(async () => {
  try {
    const require = createRequire(join(webBuild, 'npm') + '/');
    const {chromium} = require('playwright-core');
    browser = await chromium.launch({executablePath: process.env.SKELL_CHROMIUM || '/usr/bin/chromium', args: chromiumArgs});
  } catch (error) {
    skipReason = 'Chromium cannot start here: ' + String(error.message).split('\n')[0];
    console.log('# browser tests skipped: ' + skipReason);
  }
});

after(async () => {
  if (browser) await browser.close();
  for (const server of servers) server.close();
  rmSync(scratch, {recursive: true, force: true});
});

// Serves `folder` on a free loopback port; returns its address.
async function serve(folder) {
  const server = await startServer(folder, 0);
  servers.push(server);
  return `http://127.0.0.1:${server.address().port}/`;
}

async function openPage(folder, path = '', {scriptedPad = false} = {}) {
  const context = await browser.newContext({viewport, acceptDownloads: true});
  await context.addInitScript(addPixelReader);
  if (scriptedPad) await context.addInitScript(addScriptedPad);
  const page = await context.newPage();
  page.lines = [];
  page.on('console', (message) => page.lines.push(message.text()));
  await page.goto((await serve(folder)) + path);
  return page;
}

// RGBA bytes, sent from the page as base64, as 0xRRGGBB numbers.
function rgbNumbers(base64) {
  const data = Buffer.from(base64, 'base64');
  const pixels = new Array(data.length / 4);
  for (let i = 0; i < pixels.length; ++i) pixels[i] = (data[4 * i] << 16) | (data[4 * i + 1] << 8) | data[4 * i + 2];
  return pixels;
}

// Given to every page before its own scripts: RGBA bytes as base64, for the tests to read pixels.
function addPixelReader() {
  window.testBase64 = (bytes) => {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  };
}

// Given to a page before its own scripts: a game pad of the standard layout in the browser's
// place (navigator.getGamepads), played by the test through window.testPad: connect and
// disconnect it (with the window's events a real pad gives), set its buttons and axes, and count
// the page's readings of the pads.
function addScriptedPad() {
  const pad = {
    id: 'Scripted pad (STANDARD GAMEPAD)', index: 0, mapping: 'standard', connected: false, timestamp: 0,
    axes: [0, 0, 0, 0],
    buttons: Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0})),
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
  await page.waitForFunction((count) => window.testPad.readings > count, before);
}

// A button of the standard layout pressed and let go, each seen by the page.
async function tapButton(page, button) {
  await changePad(page, 'pad.button(value, true)', button);
  await changePad(page, 'pad.button(value, false)', button);
}

// The left stick's `axis` pushed to `value` and back to the middle, each seen by the page.
async function flickStick(page, axis, value) {
  await changePad(page, 'pad.axis(value[0], value[1])', [axis, value]);
  await changePad(page, 'pad.axis(value[0], 0)', [axis, value]);
}

// The canvas once it differs from `before` and has stayed the same for a moment.
async function settledCanvas(page, before) {
  assert.ok(await waitForCanvas(page, (canvas) => canvas.pixels.join() !== before), 'the canvas never changed');
  let last = (await canvasPixels(page)).pixels.join();
  for (let tries = 0; tries < 80; ++tries) {
    await page.waitForTimeout(250);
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
    await page.waitForTimeout(50);
  }
  assert.fail(`the page never wrote "${line}" after its first ${from} lines:\n${page.lines.join('\n')}`);
}

// The canvas's pixels as 0xRRGGBB numbers, row by row.
async function canvasPixels(page) {
  const {width, height, data} = await page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const image = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    return {width: canvas.width, height: canvas.height, data: window.testBase64(image.data)};
  });
  return {width, height, pixels: rgbNumbers(data)};
}

// Waits (polling) until `check(canvas)` holds; returns the canvas then, or null when it never did.
async function waitForCanvas(page, check, timeoutMs = 20000) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    const canvas = await canvasPixels(page);
    if (check(canvas)) return canvas;
    await page.waitForTimeout(100);
  }
  return null;
}

const lit = (canvas) => canvas.pixels.some((pixel) => pixel !== 0);

// The first frame of a picture file (GIF or PNG) as 0xRRGGBB numbers, decoded by the browser.
async function firstPictureFrame(page, path) {
  const {width, height, data} = await page.evaluate(async (gif) => {
    const bytes = Uint8Array.from(atob(gif), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes]));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d');
    context.drawImage(bitmap, 0, 0);
    const image = context.getImageData(0, 0, bitmap.width, bitmap.height);
    return {width: bitmap.width, height: bitmap.height, data: window.testBase64(image.data)};
  }, readFileSync(path).toString('base64'));
  return {width, height, pixels: rgbNumbers(data)};
}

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

describe('the game in the browser', () => {
  test('the title frame on the canvas is the desktop game\'s, pixel for pixel, at scale 1', async (t) => {
    if (skipReason) return t.skip(skipReason);
    // The desktop game's pictures of a kept recording, as a clip: its first frame is the title.
    const clip = join(scratch, 'title.gif');
    execFileSync(nativeGame, ['--timedemo', join(recordings, 'short_game.rec'), '--clip', clip], {stdio: 'ignore'});
    const page = await openPage(join(webBuild, 'site'));
    const title = await firstPictureFrame(page, clip);
    const shown = await waitForCanvas(page, (canvas) => lit(canvas) &&
        middleOf(canvas, title.width, title.height).every((pixel, i) => pixel === title.pixels[i]));
    assert.ok(shown, 'the canvas never showed the desktop\'s title frame');
    assert.equal(shown.width, 640);
    assert.equal(shown.height, 480);
    await page.screenshot({path: join(webBuild, 'page.png')});  // the README's picture of the page
    await page.context().close();
  });

  test('keys typed into the canvas play a game that the desktop game replays to the same hash', async (t) => {
    if (skipReason) return t.skip(skipReason);
    const page = await openPage(join(webBuild, 'site'));
    assert.ok(await waitForCanvas(page, lit), 'no title');
    const title = await canvasPixels(page);
    await page.keyboard.press('Space');  // the title gives way to the menu
    assert.ok(await waitForCanvas(page, (canvas) => canvas.pixels.join() !== title.pixels.join()), 'no menu');
    await page.keyboard.press('Enter');
    await page.waitForTimeout(400);
    for (const key of ['ArrowLeft', 'ArrowUp', 'Space', 'ArrowRight', 'ArrowRight']) {
      await page.keyboard.press(key);
      await page.waitForTimeout(200);
    }
    await page.keyboard.press('Control+Alt+End');  // Break, for keyboards without one
    await page.waitForFunction(() => document.body.dataset.exitCode !== undefined);
    assert.equal(await page.evaluate(() => document.body.dataset.exitCode), '0');
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download-recording')]);
    const recording = join(scratch, 'played-in-the-browser.rec');
    await download.saveAs(recording);
    const native = timedemo(nativeGame, ['--timedemo', recording]);
    assert.equal(timedemo('node', [nodeGame, '--timedemo', recording]), native);
    assert.match(native, /^([2-9]|\d\d+) frames/, 'the recording holds more than the title');
    await page.context().close();
  });

  test('Print Screen downloads the shown frame as a PNG; Alt+Enter takes the page to full screen', async (t) => {
    if (skipReason) return t.skip(skipReason);
    const page = await openPage(join(webBuild, 'site'));
    assert.ok(await waitForCanvas(page, lit), 'no title');
    const [download] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('PrintScreen')]);
    assert.match(download.suggestedFilename(), /^skellwarden-\d{8}-\d{6}(-\d+)?\.png$/);
    const saved = join(scratch, download.suggestedFilename());
    await download.saveAs(saved);
    const picture = await firstPictureFrame(page, saved);
    assert.deepEqual(middleOf(await canvasPixels(page), picture.width, picture.height), picture.pixels);
    assert.equal(await page.evaluate(() => document.fullscreenElement), null);
    await page.keyboard.press('Alt+Enter');
    await page.waitForFunction(() => document.fullscreenElement !== null);
    assert.equal(await page.evaluate(() => document.fullscreenElement.id), 'stage');
    await page.context().close();
  });

  test('a key pressed while the canvas lacks the focus never reaches the game', async (t) => {
    if (skipReason) return t.skip(skipReason);
    const page = await openPage(join(webBuild, 'site'));
    assert.ok(await waitForCanvas(page, lit), 'no title');
    const title = (await canvasPixels(page)).pixels.join();
    await page.evaluate(() => document.getElementById('canvas').blur());
    assert.equal(await page.isVisible('#hint'), true, 'the hint says to click the game');
    for (const key of ['Space', 'Enter', 'Escape', 'ArrowDown']) await page.keyboard.press(key);
    await page.waitForTimeout(1000);
    assert.equal((await canvasPixels(page)).pixels.join(), title, 'a key reached the game without the focus');
    await page.click('#canvas');
    assert.equal(await page.isVisible('#hint'), false);
    await page.keyboard.press('Space');
    assert.ok(await waitForCanvas(page, (canvas) => canvas.pixels.join() !== title), 'a key with the focus did nothing');
    await page.context().close();
  });

  test('a pad\'s buttons and stick move through the title and the menu as the keyboard\'s keys do', async (t) => {
    if (skipReason) return t.skip(skipReason);
    const keyboard = await openPage(join(webBuild, 'site'));
    const pad = await openPage(join(webBuild, 'site'), '', {scriptedPad: true});
    assert.ok(await waitForCanvas(keyboard, lit), 'no title on the keyboard\'s page');
    assert.ok(await waitForCanvas(pad, lit), 'no title on the pad\'s page');
    await pad.evaluate(() => window.testPad.connect());
    // Each step: the key typed on one page, the pad's control on the other; the pad's page shows
    // what the keyboard's shows. The stick is the arrows as the D-pad is.
    const steps = [
      {what: 'A leaves the title for the menu', key: 'Space', play: () => tapButton(pad, 0)},
      {what: 'D-pad down', key: 'ArrowDown', play: () => tapButton(pad, 13)},
      {what: 'the stick down', key: 'ArrowDown', play: () => flickStick(pad, 1, 0.9)},
      {what: 'D-pad up', key: 'ArrowUp', play: () => tapButton(pad, 12)},
      {what: 'the stick up', key: 'ArrowUp', play: () => flickStick(pad, 1, -1)},
      {what: 'D-pad up, round to the last item', key: 'ArrowUp', play: () => tapButton(pad, 12)},
      {what: 'Start on the last item leaves the menu', key: 'Enter', play: () => tapButton(pad, 9)},
      {what: 'B is Escape, which ends the program', key: 'Escape', play: () => tapButton(pad, 1)},
    ];
    let shown = (await canvasPixels(keyboard)).pixels.join();
    for (const step of steps) {
      await keyboard.keyboard.press(step.key);
      shown = await settledCanvas(keyboard, shown);
      await step.play();
      assert.ok(await waitForCanvas(pad, (canvas) => canvas.pixels.join() === shown), step.what);
    }
    // A, as any key, lets the ended program go: the page may end before it reads the release.
    await keyboard.keyboard.press('Space');
    await changePad(pad, 'pad.button(value, true)', 0);
    for (const page of [keyboard, pad]) {
      await page.waitForFunction(() => document.body.dataset.exitCode !== undefined);
      assert.equal(await page.evaluate(() => document.body.dataset.exitCode), '0');
    }
    await keyboard.context().close();
    await pad.context().close();
  });

  test('a pad that goes while a direction is held leaves no key held, and no pad is read then', async (t) => {
    if (skipReason) return t.skip(skipReason);
    const page = await openPage(join(webBuild, 'test-pages', 'held_keys'), '', {scriptedPad: true});
    await waitForLine(page, 'held none');
    await page.waitForFunction(() => window.testPad.readings > 0);  // the pads the page had at start
    const unplugged = await page.evaluate(() => window.testPad.readings);
    await page.waitForTimeout(300);
    assert.equal(await page.evaluate(() => window.testPad.readings), unplugged, 'the pads were read without a pad');
    await page.evaluate(() => window.testPad.connect());
    await changePad(page, 'pad.button(13, true); pad.axis(0, -1)');
    const pressed = await waitForLine(page, 'held down left');
    await page.evaluate(() => window.testPad.disconnect());
    await waitForLine(page, 'held none', pressed);
    const gone = await page.evaluate(() => window.testPad.readings);
    await page.waitForTimeout(300);
    assert.ok(await page.evaluate(() => window.testPad.readings) <= gone + 1, 'the pads were read after the pad went');
    await page.context().close();
  });

  test('a key typed with no pad stops the page listening for pads, and a click on the canvas listens again', async (t) => {
    if (skipReason) return t.skip(skipReason);
    const page = await openPage(join(webBuild, 'test-pages', 'held_keys'), '', {scriptedPad: true});
    await waitForLine(page, 'held none');
    await page.click('#canvas');
    await page.keyboard.down('Space');
    const spaced = await waitForLine(page, 'held space');
    await page.keyboard.up('Space');
    const released = await waitForLine(page, 'held none', spaced);
    // The keyboard plays: a pad plugged in now and held down and left is neither heard nor read.
    const before = await page.evaluate(() => window.testPad.readings);
    await page.evaluate(() => {
      window.testPad.connect();
      window.testPad.button(13, true);
      window.testPad.axis(0, -1);
    });
    await page.waitForTimeout(400);
    assert.equal(await page.evaluate(() => window.testPad.readings), before, 'the pads were read after a key was typed');
    assert.equal(page.lines.indexOf('held down left', released), -1, 'a pad played while the page did not listen');
    // A click on the canvas: the page listens again and finds the pad the browser knows.
    await page.click('#canvas');
    const padded = await waitForLine(page, 'held down left', released);
    // A key typed while a pad plays leaves the page listening: the pad's going is heard.
    await page.keyboard.press('Space');
    await page.evaluate(() => window.testPad.disconnect());
    await waitForLine(page, 'held none', padded);
    await page.context().close();
  });

  test('a run-time error\'s dialog shows the desktop\'s title and text and is answered by keyboard', async (t) => {
    if (skipReason) return t.skip(skipReason);
    const page = await openPage(join(webBuild, 'test-pages', 'e2e_error'));
    await page.waitForSelector('#box[open]');
    const box = async () => ({title: await page.textContent('#box-title'), text: await page.textContent('#box-text')});
    assert.deepEqual(await box(), {title: 'Unhandled Error #5', text: 'Line: 58 (in main module)\nIllegal function call\nContinue?'});
    await page.keyboard.press('Enter');  // Yes: the program goes on to its next error
    await page.waitForFunction(() => document.getElementById('box-title').textContent === 'Unhandled Error #6');
    assert.ok(page.lines.includes('WENT ON'), page.lines.join('\n'));
    assert.deepEqual(await box(), {title: 'Unhandled Error #6', text: 'Line: 60 (in main module)\nOverflow\nContinue?'});
    await page.keyboard.press('Escape');  // No: the program ends
    await page.waitForFunction(() => document.body.dataset.exitCode !== undefined);
    assert.equal(await page.evaluate(() => document.body.dataset.exitCode), '0');
    assert.equal(await page.isVisible('#ended'), true);
    await page.context().close();
  });

  test('a bad recording gets the desktop game\'s one line on the page, and nothing else happens', async (t) => {
    if (skipReason) return t.skip(skipReason);
    const bad = join(scratch, 'bad.rec');
    writeFileSync(bad, 'not a recording at all');
    const desktop = spawnSync(nativeGame, ['--replay', 'bad.rec'], {cwd: scratch, encoding: 'utf8'});
    assert.equal(desktop.status, 2);
    const page = await openPage(join(webBuild, 'site'));
    assert.ok(await waitForCanvas(page, lit), 'no title');
    await page.evaluate(() => { window.stillTheSamePage = true; });
    await page.setInputFiles('#replay-file', bad);
    await page.waitForFunction(() => document.getElementById('status').textContent !== '');
    assert.equal(await page.textContent('#status'), desktop.stderr.trim());
    assert.equal(await page.evaluate(() => window.stillTheSamePage), true, 'the page started again');
    assert.equal(await page.evaluate(() => document.body.dataset.exitCode), undefined);
    await page.context().close();
  });

  test('every kept recording replays in the page to its kept frames and hash', async (t) => {
    if (skipReason) return t.skip(skipReason);
    for (const file of readdirSync(recordings).filter((name) => name.endsWith('.rec'))) {
      const kept = readFileSync(join(recordings, basename(file, '.rec') + '.frames'), 'utf8').trim().split('\n').pop();
      const page = await openPage(join(webBuild, 'test-pages', 'timedemo'), `?recording=${file}`);
      await page.waitForFunction(() => document.body.dataset.exitCode !== undefined, null, {timeout: 60000});
      const output = await page.textContent('#output');
      assert.equal(await page.evaluate(() => document.body.dataset.exitCode), '0', output);
      assert.equal(framesAndHash(output), framesAndHash(kept), `${file} in the page`);
      await page.context().close();
    }
  });

  test('a recording chosen on the page replays there', async (t) => {
    if (skipReason) return t.skip(skipReason);
    const page = await openPage(join(webBuild, 'site'));
    assert.ok(await waitForCanvas(page, lit), 'no title');
    await Promise.all([page.waitForEvent('load'), page.setInputFiles('#replay-file', join(recordings, 'short_game.rec'))]);
    await page.waitForFunction(() => document.getElementById('status').textContent === 'Replaying short_game.rec');
    // The recorded game leaves the title for the menu on its own: the replay runs.
    assert.ok(await waitForCanvas(page, lit), 'no title in the replay');
    const title = (await canvasPixels(page)).pixels.join();
    assert.ok(await waitForCanvas(page, (canvas) => canvas.pixels.join() !== title), 'the replay never moved on');
    assert.equal(await page.evaluate(() => document.body.dataset.exitCode), undefined);
    await page.context().close();
  });
});
