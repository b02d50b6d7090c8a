// Recordings kept in the browser and shared by link, in headless Chromium against the project's own
// server on 127.0.0.1: a session played and cut by a reload is listed after it, downloads as a
// recording the desktop game and Node replay to the same hash, and replays in the page to its end
// without leaving it; a replay link of a kept recording replays in the page to the program's
// recorded end; a damaged or foreign link gets the desktop's one line and the game starts as usual;
// storage the browser refuses or a full quota get one line and the game plays.
//
//   SKELL_WEB=build-web SKELL_NATIVE_GAME=build/skellwarden node --test tests/web/kept_test.mjs
//
// Where Chromium cannot start, every test is skipped with the reason.
import {after, before, describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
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
let site = '';
let server = null;
let skipReason = '';
const scratch = mkdtempSync(join(tmpdir(), 'skell-kept-'));

before(async () => {
  try {
    const require = createRequire(join(webBuild, 'npm') + '/');
    const {chromium} = require('playwright-core');
    browser = await chromium.launch({executablePath: process.env.SKELL_CHROMIUM || '/usr/bin/chromium', args: chromiumArgs});
  } catch (error) {
    skipReason = 'Chromium cannot start here: ' + String(error.message).split('\n')[0];
    console.log('# browser tests skipped: ' + skipReason);
    return;
  }
  server = await startServer(join(webBuild, 'site'), 0);
  site = `http://127.0.0.1:${server.address().port}/`;
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  rmSync(scratch, {recursive: true, force: true});
});

// A page of the site in a fresh browser context (storage of its own), `init` run before the page's
// scripts.
async function openPage(path = '', init = null) {
  const context = await browser.newContext({viewport, acceptDownloads: true});
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], {origin: site});
  await context.addInitScript(() => {
    window.testBase64 = (bytes) => {
      let text = '';
      for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      return btoa(text);
    };
  });
  if (init) await context.addInitScript(init);
  const page = await context.newPage();
  page.lines = [];
  page.on('console', (message) => page.lines.push(message.text()));
  await page.goto(site + path);
  return page;
}

// The canvas's pixels as one string, for comparisons.
async function canvasPixels(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    return window.testBase64(canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data);
  });
}

async function waitForCanvas(page, check, timeoutMs = 30000) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    const pixels = await canvasPixels(page);
    if (check(pixels)) return pixels;
    await page.waitForTimeout(100);
  }
  return null;
}

// Whether any pixel of the canvas is other than black.
function lit(pixels) {
  const data = Buffer.from(pixels, 'base64');
  for (let i = 0; i < data.length; i += 4) if (data[i] | data[i + 1] | data[i + 2]) return true;
  return false;
}
const status = (page) => page.textContent('#status');

// The recorded length, and the frames and hash, of a timedemo's line.
function timedemo(command, args) {
  const run = spawnSync(command, args, {encoding: 'utf8', env: {...process.env, DISPLAY: '', WAYLAND_DISPLAY: ''}});
  assert.equal(run.status, 0, `${command} ${args.join(' ')}: ${run.stdout}${run.stderr}`);
  const found = /([\d.]+) s recorded.* (\d+) frames, hash ([0-9a-f]{16})/.exec(run.stdout);
  assert.ok(found, `not a timedemo line: ${run.stdout}`);
  return {recordedSeconds: Number(found[1]), result: `${found[2]} frames, hash ${found[3]}`};
}

// The desktop game's one line for `bytes` given as the file "replay link".
function desktopLine(bytes) {
  writeFileSync(join(scratch, 'replay link'), bytes);
  const desktop = spawnSync(nativeGame, ['--replay', 'replay link'], {cwd: scratch, encoding: 'utf8'});
  assert.equal(desktop.status, 2, desktop.stderr);
  return desktop.stderr.trim();
}

// The replay in the page runs to the end of its recording without leaving it: its canvas settles
// (the program parks where the recording runs out) no sooner than the recorded length after the
// replay began, and it never ended (a replay whose picture differs from the recording's at a
// checkpoint ends at once with exit code 4 and the desktop's line).
async function replaysToItsEnd(page, recordedSeconds, what) {
  const began = Date.now();
  let last = await canvasPixels(page);
  let since = Date.now();
  while (Date.now() - since < 2500 || Date.now() - began < recordedSeconds * 1000) {
    assert.ok(Date.now() - began < 120000, `${what}: the replay never came to its end`);
    await page.waitForTimeout(250);
    const now = await canvasPixels(page);
    if (now !== last) since = Date.now();
    last = now;
  }
  assert.equal(await page.evaluate(() => document.body.dataset.exitCode), undefined, `${what}: ${page.lines.join('\n')}`);
  assert.ok(!page.lines.some((line) => line.includes('left its recording')), `${what}: ${page.lines.join('\n')}`);
}

describe('recordings kept in the browser and shared by link', () => {
  test('a session cut by a reload is kept: listed, downloaded to the desktop\'s hash, linked and replayed', async (t) => {
    if (skipReason) return t.skip(skipReason);
    const page = await openPage();
    assert.ok(await waitForCanvas(page, lit), 'no title');
    const title = await canvasPixels(page);
    await page.keyboard.press('Space');  // the title gives way to the menu
    assert.ok(await waitForCanvas(page, (pixels) => pixels !== title), 'no menu');
    await page.keyboard.press('Enter');
    await page.waitForTimeout(400);
    for (const key of ['ArrowLeft', 'ArrowUp', 'Space', 'ArrowRight']) {
      await page.keyboard.press(key);
      await page.waitForTimeout(200);
    }
    await page.waitForTimeout(1500);  // the page keeps what the game wrote every second
    await page.reload();  // the game never ended: its recording was cut where the tab stood
    assert.ok(await waitForCanvas(page, lit), 'no title after the reload');

    await page.click('#show-sessions');
    const rows = page.locator('#session-list li');
    await rows.first().locator('button').first().waitFor();
    assert.equal(await rows.count(), 1, 'the session playing now is not listed; the one before is');
    assert.match(await rows.first().locator('.session').textContent(), / · 0:(0[2-9]|[1-5]\d)$/);

    const [download] = await Promise.all([page.waitForEvent('download'), rows.first().getByText('Download').click()]);
    assert.match(download.suggestedFilename(), /^skellwarden-\d{8}-\d{6}\.rec$/);
    const kept = join(scratch, 'kept.rec');
    await download.saveAs(kept);
    const native = timedemo(nativeGame, ['--timedemo', kept]);
    assert.equal(timedemo('node', [nodeGame, '--timedemo', kept]).result, native.result);
    assert.match(native.result, /^([2-9]|\d\d+) frames/, 'the kept recording holds more than the title');

    await rows.first().getByText('Copy link').click();
    await page.waitForFunction(() => document.getElementById('status').textContent === 'A link to this replay is copied');
    const link = await page.evaluate(() => navigator.clipboard.readText());
    assert.equal(link, site + '#replay=' + readFileSync(kept).toString('base64url'));

    await Promise.all([page.waitForEvent('load'), rows.first().getByText('Replay').click()]);
    await page.waitForFunction(() => /^Replaying skellwarden-\d{8}-\d{6}\.rec$/.test(document.getElementById('status').textContent));
    await replaysToItsEnd(page, native.recordedSeconds, 'the kept session');
    await page.context().close();
  });

  test('a replay link of a kept recording replays in the page to the program\'s recorded end', async (t) => {
    if (skipReason) return t.skip(skipReason);
    // The lost game ends with the program's own end: a replay gets there, with exit code 0, only
    // when the page matched the recording's hash at every checkpoint (one that differs ends the
    // replay with exit code 4 and the desktop's line).
    const page = await openPage('#replay=' + readFileSync(join(recordings, 'lost_game.rec')).toString('base64url'));
    await page.waitForFunction(() => document.getElementById('status').textContent === 'Replaying the linked recording');
    await page.waitForFunction(() => document.body.dataset.exitCode !== undefined, null, {timeout: 60000});
    assert.equal(await page.evaluate(() => document.body.dataset.exitCode), '0', page.lines.join('\n'));
    assert.equal(await status(page), 'Replaying the linked recording');
    await page.context().close();
  });

  test('a damaged or foreign link gets the desktop\'s one line, and the game starts as usual', async (t) => {
    if (skipReason) return t.skip(skipReason);
    const good = readFileSync(join(recordings, 'short_game.rec'));
    const changed = Buffer.from(good);
    changed[Math.floor(changed.length / 2)] ^= 0x10;
    const prefix = "skellwarden: --replay 'replay link': ";
    const standard = good.toString('base64');
    assert.ok(/[+/]/.test(standard), 'the recording\'s standard base64 holds + or /');
    const cases = [
      {what: 'a changed byte', text: changed.toString('base64url'), line: desktopLine(changed)},
      {what: 'a link cut short', text: good.subarray(0, 600).toString('base64url'), line: desktopLine(good.subarray(0, 600))},
      {what: 'a foreign file', text: Buffer.from('GIF89a, a picture').toString('base64url'), line: desktopLine(Buffer.from('GIF89a, a picture'))},
      {what: 'standard base64', text: standard, line: prefix + `not base64url (character ${standard.search(/[+/]/) + 1} of the link)`},
      {what: 'a length no bytes give', text: good.toString('base64url') + 'A', line: prefix + 'not base64url (a length no bytes give)'},
      {what: 'bits past the last byte', text: 'U0tFTExSRUN', line: prefix + 'not base64url (bits set past its last byte)'},
      {what: 'more than a link carries', text: 'A'.repeat(349528), line: prefix + 'larger than 256 KiB, more than a link carries'},
    ];
    for (const c of cases) {
      const page = await openPage('#replay=' + c.text);
      assert.ok(await waitForCanvas(page, lit), `${c.what}: no title`);
      assert.equal(await status(page), c.line, c.what);
      const title = await canvasPixels(page);
      await page.keyboard.press('Space');
      assert.ok(await waitForCanvas(page, (pixels) => pixels !== title), `${c.what}: the game does not play`);
      assert.equal(await page.evaluate(() => document.body.dataset.exitCode), undefined, c.what);
      await page.context().close();
    }
  });

  test('storage the browser refuses, or a full one, gets one line and the game plays', async (t) => {
    if (skipReason) return t.skip(skipReason);
    const cases = [
      {what: 'opening the database throws (a private window)', line: 'Sessions are not kept: the browser refuses to store them (SecurityError)',
       init: () => { IDBFactory.prototype.open = () => { throw new DOMException('refused', 'SecurityError'); }; }},
      {what: 'opening the database fails', line: 'Sessions are not kept: the browser refuses to store them (InvalidStateError)',
       init: () => {
         IDBFactory.prototype.open = () => {
           const request = {error: new DOMException('refused', 'InvalidStateError')};
           setTimeout(() => request.onerror(new Event('error')), 0);
           return request;
         };
       }},
      {what: 'the quota is full', line: 'Sessions are not kept: the browser\'s storage for this page is full',
       init: () => { IDBObjectStore.prototype.put = () => { throw new DOMException('full', 'QuotaExceededError'); }; }},
    ];
    for (const c of cases) {
      const page = await openPage('', c.init);
      assert.ok(await waitForCanvas(page, lit), `${c.what}: no title`);
      await page.waitForFunction(() => document.getElementById('status').textContent !== '');
      assert.equal(await status(page), c.line, c.what);
      const title = await canvasPixels(page);
      await page.keyboard.press('Space');
      assert.ok(await waitForCanvas(page, (pixels) => pixels !== title), `${c.what}: the game does not play`);
      await page.waitForTimeout(1200);  // a keeping tick more: still one line, the game on
      assert.equal(await status(page), c.line, c.what);
      assert.equal(await page.evaluate(() => document.body.dataset.exitCode), undefined, c.what);
      await page.context().close();
    }
  });
});
