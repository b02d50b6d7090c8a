// The game's page on a phone, in headless Chromium emulating one (touch, device pixel ratio 3,
// landscape 844 by 390 and portrait 390 by 844), against the project's own server on 127.0.0.1:
// a whole session played by touch alone replays natively, under Node and in the page to the same
// frames and hash; several fingers at once, slides, fingers that leave their control and
// cancelled touches leave no key held; the controls never cover the picture and the page neither
// scrolls nor zooms; a key typed hides the controls and a touch shows them; dialogs answer a tap.
//
//   SKELL_WEB=build-web SKELL_NATIVE_GAME=build/skellwarden node --test tests/web/touch_test.mjs
//
// Where Chromium cannot start, every test is skipped with the reason.
import {after, before, describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {cpSync, mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {createRequire} from 'node:module';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {startServer} from '../../tools/web/serve.mjs';

const webBuild = resolve(process.env.SKELL_WEB || 'build-web');
const nativeGame = resolve(process.env.SKELL_NATIVE_GAME || 'build/skellwarden');
const nodeGame = join(webBuild, 'node', 'skellwarden.js');
const chromiumArgs = ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
                      '--disable-sync', '--no-first-run', '--disable-quic', '--disable-default-apps'];
const landscape = {width: 844, height: 390};
const portrait = {width: 390, height: 844};

let browser = null;
let skipReason = '';
const servers = [];
const scratch = mkdtempSync(join(tmpdir(), 'skell-touch-'));

before(async () => {
  try {
    const require = createRequire(join(webBuild, 'npm') + '/');
    const {chromium} = require('playwright-core');
    browser = await chromium.launch({executablePath: process.env.SKELL_CHROMIUM || '/usr/bin/chromium', args: chromiumArgs});
  } catch (error) {
    skipReason = 'Chromium cannot start here: ' + String(error.message).split('\n')[0];
    console.log('# touch tests skipped: ' + skipReason);
  }
});

after(async () => {
  if (browser) await browser.close();
  for (const server of servers) server.close();
  rmSync(scratch, {recursive: true, force: true});
});

async function serve(folder) {
  const server = await startServer(folder, 0);
  servers.push(server);
  return `http://127.0.0.1:${server.address().port}/`;
}

// A phone's page: touch, a mobile viewport, three device pixels to a CSS pixel. `page.touch`
// sends touches through the DevTools protocol, several fingers at once.
async function openPhonePage(folder, viewport, path = '') {
  const context = await browser.newContext({viewport, hasTouch: true, isMobile: true, deviceScaleFactor: 3,
                                            acceptDownloads: true});
  const page = await context.newPage();
  page.lines = [];
  page.on('console', (message) => page.lines.push(message.text()));
  const cdp = await context.newCDPSession(page);
  // The fingers down now: {id: {x, y}}; each call gives the whole set, as the protocol wants.
  const fingers = new Map();
  const point = (id, at) => ({x: at.x, y: at.y, id, radiusX: 4, radiusY: 4});
  const send = (type, points) => cdp.send('Input.dispatchTouchEvent', {type, touchPoints: points});
  const all = () => [...fingers].map(([id, at]) => point(id, at));
  page.touch = {
    down: (id, at) => { fingers.set(id, at); return send('touchStart', all()); },
    move: (id, at) => { fingers.set(id, at); return send('touchMove', all()); },
    // A finger lifted, the others staying: Chromium lifts the points a touchEnd names.
    up: (id) => {
      const lifted = point(id, fingers.get(id));
      fingers.delete(id);
      return send('touchEnd', [lifted]);
    },
    cancel: () => { fingers.clear(); return send('touchCancel', []); },
  };
  await page.goto((await serve(folder)) + path);
  return page;
}

// The middle of a control ('up' .. 'right', 'jump', 'back', 'start', 'pause') in CSS pixels.
async function middleOf(page, control) {
  return page.$eval(`[data-control="${control}"]`, (element) => {
    const r = element.getBoundingClientRect();
    return {x: r.left + r.width / 2, y: r.top + r.height / 2};
  });
}

async function tap(page, control, holdMs = 80) {
  await page.touch.down(1, await middleOf(page, control));
  await page.waitForTimeout(holdMs);
  await page.touch.up(1);
}

// The controls are shown from the start where the browser says its pointer is coarse, else
// from the first touch.
async function controlsShown(page) {
  if (await page.isHidden('#touch-controls')) await page.tap('#canvas');
  await page.waitForSelector('#touch-controls', {state: 'visible'});
}

async function canvasPixels(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    // A short fingerprint of the picture and the box of its lit pixels.
    let hash = 0, count = 0, left = canvas.width, right = -1, top = canvas.height, bottom = -1;
    for (let i = 0; i < data.length; i += 4) {
      const pixel = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
      hash = (Math.imul(hash, 31) + pixel) | 0;
      if (pixel === 0) continue;
      ++count;
      const x = (i / 4) % canvas.width, y = Math.floor(i / 4 / canvas.width);
      left = Math.min(left, x); right = Math.max(right, x); top = Math.min(top, y); bottom = Math.max(bottom, y);
    }
    return {width: canvas.width, height: canvas.height, hash, lit: right >= 0, count, box: {left, right, top, bottom}};
  });
}

async function waitForCanvas(page, check, timeoutMs = 20000) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    const canvas = await canvasPixels(page);
    if (check(canvas)) return canvas;
    await page.waitForTimeout(100);
  }
  return null;
}

async function waitForLine(page, line, from = 0, timeoutMs = 20000) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    const at = page.lines.indexOf(line, from);
    if (at >= 0) return at;
    await page.waitForTimeout(50);
  }
  assert.fail(`the page never wrote "${line}" after its first ${from} lines:\n${page.lines.slice(from).join('\n')}`);
}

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

// The recording replayed with --timedemo in the browser tests' timedemo page.
async function timedemoInPage(recording) {
  const folder = join(scratch, 'timedemo');
  rmSync(folder, {recursive: true, force: true});
  cpSync(join(webBuild, 'test-pages', 'timedemo'), folder, {recursive: true});
  cpSync(recording, join(folder, 'recordings', 'touch.rec'));
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto((await serve(folder)) + '?recording=touch.rec');
  await page.waitForFunction(() => document.body.dataset.exitCode !== undefined, null, {timeout: 60000});
  const output = await page.textContent('#output');
  assert.equal(await page.evaluate(() => document.body.dataset.exitCode), '0', output);
  await context.close();
  return framesAndHash(output);
}

// The canvas once it differs from `before` and has stayed the same for half a second.
async function settledCanvas(page, before) {
  let last = await waitForCanvas(page, differs(before));
  if (!last) return null;
  for (let tries = 0; tries < 40; ++tries) {
    await page.waitForTimeout(500);
    const now = await canvasPixels(page);
    if (now.hash === last.hash) return now;
    last = now;
  }
  return null;
}

// The same lit pixels as `a`, whatever their colours (the menu after a game has its marker in the
// palette the game left).
const sameShape = (a) => (b) => b.count === a.count && JSON.stringify(b.box) === JSON.stringify(a.box);
const differs = (a) => (b) => b.lit && b.hash !== a.hash;

describe('the game on a phone, by touch', () => {
  for (const [orientation, viewport] of [['landscape', landscape], ['portrait', portrait]]) {
    test(`a whole session by touch alone in ${orientation} replays natively, under Node and in the page to one hash`,
         async (t) => {
      if (skipReason) return t.skip(skipReason);
      const page = await openPhonePage(join(webBuild, 'site'), viewport);
      const title = await waitForCanvas(page, (canvas) => canvas.lit);
      assert.ok(title, 'no title');
      await controlsShown(page);
      await tap(page, 'jump');  // any key leaves the title
      const menu = await settledCanvas(page, title);
      assert.ok(menu, 'no menu after Jump');
      await tap(page, 'start');  // Start Game
      assert.ok(await waitForCanvas(page, differs(menu)), 'no game after Start');
      // Play: run faster and steer left until the run ends against a block or off the track,
      // tapping Jump through the screens after it, until the menu is back.
      await tap(page, 'up');
      let back = null;
      for (let round = 0; round < 60 && !back; ++round) {
        await page.touch.down(1, await middleOf(page, 'left'));
        // The README's picture of the page on a phone: a game under way, Left held.
        if (round === 0) await page.screenshot({path: join(webBuild, `touch_${orientation}.png`), scale: 'css'});
        await page.waitForTimeout(300);
        await page.touch.up(1);
        back = await waitForCanvas(page, sameShape(menu), 300);
        if (!back) {
          await tap(page, 'jump');
          back = await waitForCanvas(page, sameShape(menu), 300);
        }
      }
      assert.ok(back, 'the game never came back to the menu');
      // Up from Start Game goes round to quit game; Start then leaves for the closing screen,
      // whose prompt Back (Escape) answers; the program's end then waits for any key: Jump.
      await tap(page, 'up');
      assert.ok(await waitForCanvas(page, differs(menu)), 'the menu marker never moved');
      await tap(page, 'start');
      const closing = await settledCanvas(page, menu);
      assert.ok(closing, 'no closing screen');
      await tap(page, 'back');
      assert.ok(await settledCanvas(page, closing), 'the program\'s end never showed');
      await tap(page, 'jump');
      await page.waitForFunction(() => document.body.dataset.exitCode !== undefined);
      assert.equal(await page.evaluate(() => document.body.dataset.exitCode), '0');
      const [download] = await Promise.all([page.waitForEvent('download'), page.tap('#download-recording')]);
      const recording = join(scratch, `touch-${orientation}.rec`);
      await download.saveAs(recording);
      const native = timedemo(nativeGame, ['--timedemo', recording]);
      assert.match(native, /^\d{2,} frames/, 'the recording holds a game');
      assert.equal(timedemo('node', [nodeGame, '--timedemo', recording]), native, 'under Node');
      assert.equal(await timedemoInPage(recording), native, 'in the page');
      await page.context().close();
    });
  }

  test('several fingers: a direction held while Jump is tapped, slides, a finger that leaves, a cancel', async (t) => {
    if (skipReason) return t.skip(skipReason);
    const page = await openPhonePage(join(webBuild, 'test-pages', 'held_keys'), landscape);
    await waitForLine(page, 'held none');
    await controlsShown(page);
    const at = {};
    for (const control of ['up', 'down', 'left', 'right', 'jump', 'back', 'start']) at[control] = await middleOf(page, control);
    const dpad = await page.$eval('#touch-dpad', (element) => {
      const r = element.getBoundingClientRect();
      return {x: r.left + r.width / 2, y: r.top + r.height / 2};
    });
    const canvas = await page.$eval('#canvas', (element) => {
      const r = element.getBoundingClientRect();
      return {x: r.left + r.width / 2, y: r.top + r.height / 2};
    });
    // Each case: steps [what, finger, control or point], then the lines the page writes in turn,
    // the last of them with nothing held.
    const cases = [
      {what: 'a direction held while Jump is tapped',
       steps: [['down', 1, 'left'], ['down', 2, 'jump'], ['up', 2], ['up', 1]],
       lines: ['held left', 'held left space', 'held left', 'held none']},
      {what: 'a slide from Left to Right through the middle',
       steps: [['down', 1, 'left'], ['move', 1, dpad], ['move', 1, 'right'], ['up', 1]],
       lines: ['held left', 'held right', 'held none']},
      {what: 'a finger that leaves its control lets go, and lifts outside it',
       steps: [['down', 1, 'up'], ['move', 1, canvas], ['move', 1, 'up'], ['up', 1]],
       lines: ['held up', 'held none']},
      {what: 'a cancel lets go of every finger',
       steps: [['down', 1, 'down'], ['down', 2, 'back'], ['down', 3, 'start'], ['cancel']],
       lines: ['held down', 'held down escape', 'held down enter escape', 'held none']},
      {what: 'the window losing the focus lets go',
       steps: [['down', 1, 'right'], ['down', 2, 'jump'], ['blur'], ['up', 2], ['up', 1]],
       lines: ['held right', 'held right space', 'held none']},
    ];
    for (const {what, steps, lines} of cases) {
      const from = page.lines.length;
      for (const [step, finger, where] of steps) {
        if (step === 'cancel') await page.touch.cancel();
        else if (step === 'blur') await page.evaluate(() => window.dispatchEvent(new Event('blur')));
        else if (step === 'up') await page.touch.up(finger);
        else await page.touch[step](finger, typeof where === 'string' ? at[where] : where);
        await page.waitForTimeout(120);
      }
      let seen = from;
      for (const line of lines) seen = await waitForLine(page, line, seen) + 1;
      await page.waitForTimeout(200);
      // In order, and no other set of keys held between (a slide's release and press may be seen
      // one at a time, never both held).
      const other = page.lines.slice(from).filter((line) => line.startsWith('held') && !lines.includes(line));
      assert.deepEqual(other, [], what);
      assert.equal(page.lines.filter((line) => line.startsWith('held')).pop(), 'held none', what);
    }
    await page.context().close();
  });

  test('the controls sit beside the picture in landscape and below it in portrait, each 48 CSS pixels or more',
       async (t) => {
    if (skipReason) return t.skip(skipReason);
    for (const [orientation, viewport] of [['landscape', landscape], ['portrait', portrait]]) {
      const page = await openPhonePage(join(webBuild, 'site'), viewport);
      assert.ok(await waitForCanvas(page, (canvas) => canvas.lit), 'no title');
      await controlsShown(page);
      await page.waitForTimeout(300);  // the canvas laid out again for the controls
      const layout = await page.evaluate(() => {
        const rect = (element) => {
          const r = element.getBoundingClientRect();
          return {left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height};
        };
        const bar = document.getElementById('bar');
        return {
          canvas: rect(document.getElementById('canvas')),
          controls: [...document.querySelectorAll('[data-control]')].map((e) => ({control: e.dataset.control, ...rect(e)})),
          legendShown: document.getElementById('keys').offsetParent !== null,
          barOverflows: [...bar.children].some((e) => e.offsetParent !== null && e.getBoundingClientRect().right > window.innerWidth),
          touchAction: getComputedStyle(document.getElementById('stage')).touchAction,
        };
      });
      for (const control of layout.controls) {
        const where = `${orientation}: ${control.control}`;
        assert.ok(control.width >= 48 && control.height >= 48, `${where} is ${control.width} by ${control.height}`);
        const apart = control.right <= layout.canvas.left || control.left >= layout.canvas.right ||
                      control.bottom <= layout.canvas.top || control.top >= layout.canvas.bottom;
        assert.ok(apart, `${where} lies over the picture`);
        if (orientation === 'portrait') assert.ok(control.top >= layout.canvas.bottom, `${where} is not below the picture`);
      }
      assert.equal(layout.legendShown, false, `${orientation}: the key legend is shown beside the controls`);
      assert.equal(layout.barOverflows, false, `${orientation}: the bar runs off the screen`);
      assert.equal(layout.touchAction, 'none');
      // The frame fills the space it has: the title's lit pixels span at least 1.7 times their
      // 640-pixel frame's width (one whole multiple, in portrait, would show them at 1).
      const canvas = await waitForCanvas(page, (c) => c.lit && c.width === Math.round(layout.canvas.width * 3));
      assert.ok(canvas, `${orientation}: the canvas never took its new size`);
      const native = await nativeTitleBox();
      const ratio = (canvas.box.right - canvas.box.left + 1) / (native.right - native.left + 1);
      assert.ok(ratio >= 1.7, `${orientation}: the title is shown at ${ratio.toFixed(2)} times its size`);
      await page.context().close();
    }
  });

  test('the page neither scrolls nor zooms at double taps, pinches or swipes', async (t) => {
    if (skipReason) return t.skip(skipReason);
    const page = await openPhonePage(join(webBuild, 'site'), portrait);
    assert.ok(await waitForCanvas(page, (canvas) => canvas.lit), 'no title');
    await controlsShown(page);
    const cdp = await page.context().newCDPSession(page);
    for (const target of ['#canvas', '[data-control="jump"]', '#touch-dpad']) {
      const at = await page.$eval(target, (element) => {
        const r = element.getBoundingClientRect();
        return {x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2)};
      });
      await cdp.send('Input.synthesizeTapGesture', {...at, tapCount: 2, gestureSourceType: 'touch'});
      await cdp.send('Input.synthesizePinchGesture', {...at, scaleFactor: 2.5, gestureSourceType: 'touch'});
      await cdp.send('Input.synthesizeScrollGesture', {...at, yDistance: -300, gestureSourceType: 'touch'});
      await page.waitForTimeout(300);
      const view = await page.evaluate(() => ({scale: window.visualViewport.scale, x: window.scrollX, y: window.scrollY,
                                               selected: String(window.getSelection())}));
      assert.deepEqual(view, {scale: 1, x: 0, y: 0, selected: ''}, target);
    }
    await page.context().close();
  });

  test('a key typed hides the controls and gives the legend back; a touch shows them again', async (t) => {
    if (skipReason) return t.skip(skipReason);
    const page = await openPhonePage(join(webBuild, 'site'), landscape);
    assert.ok(await waitForCanvas(page, (canvas) => canvas.lit), 'no title');
    await controlsShown(page);
    await page.keyboard.press('Shift');
    await page.waitForSelector('#touch-controls', {state: 'hidden'});
    assert.equal(await page.isVisible('#keys'), true, 'no legend for the keyboard');
    await page.tap('#canvas');
    await page.waitForSelector('#touch-controls', {state: 'visible'});
    assert.equal(await page.isVisible('#keys'), false);
    await page.context().close();
  });

  test('a run-time error\'s dialog answers a tap on its buttons', async (t) => {
    if (skipReason) return t.skip(skipReason);
    const page = await openPhonePage(join(webBuild, 'test-pages', 'e2e_error'), portrait);
    await page.waitForSelector('#box[open]');
    await page.tap('#box-buttons button:nth-child(1)');  // Yes: the program goes on to its next error
    await page.waitForFunction(() => document.getElementById('box-title').textContent === 'Unhandled Error #6');
    assert.ok(page.lines.includes('WENT ON'), page.lines.join('\n'));
    await page.tap('#box-buttons button:nth-child(2)');  // No: the program ends
    await page.waitForFunction(() => document.body.dataset.exitCode !== undefined);
    assert.equal(await page.evaluate(() => document.body.dataset.exitCode), '0');
    await page.context().close();
  });
});

// The box of the lit pixels of the desktop game's title frame (the first of a kept recording's
// clip), decoded by the browser.
let titleBox = null;
async function nativeTitleBox() {
  if (titleBox) return titleBox;
  const clip = join(scratch, 'title.gif');
  spawnSync(nativeGame, ['--timedemo', resolve(new URL('../recordings/short_game.rec', import.meta.url).pathname),
                         '--clip', clip]);
  const context = await browser.newContext();
  const page = await context.newPage();
  titleBox = await page.evaluate(async (gif) => {
    const bytes = Uint8Array.from(atob(gif), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes]));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context2d = canvas.getContext('2d');
    context2d.drawImage(bitmap, 0, 0);
    const data = context2d.getImageData(0, 0, bitmap.width, bitmap.height).data;
    let left = bitmap.width, right = -1;
    for (let i = 0; i < data.length; i += 4) {
      if (!(data[i] | data[i + 1] | data[i + 2])) continue;
      const x = (i / 4) % bitmap.width;
      left = Math.min(left, x);
      right = Math.max(right, x);
    }
    return {left, right};
  }, readFileSync(clip).toString('base64'));
  await context.close();
  return titleBox;
}
