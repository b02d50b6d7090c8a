// The site as a host publishes it, in headless Chromium on 127.0.0.1 and localhost only: the
// server lets only the origins it is given show the page in a frame, and refuses an origin that
// could break its header; the page is installable; once visited it plays offline, and a new build
// at the same address is taken whole at the next visit; on a host that sends no headers its
// service worker isolates it; it plays in a cross-origin frame of an isolated page; and where it
// cannot be isolated (a frame of a page that is not, no headers and no service worker, a file) it
// says so in the canvas's place.
//
//   SKELL_WEB=build-web SKELL_NATIVE_GAME=build/skellwarden node --test tests/web/site_test.mjs
//
// Where Chromium cannot start, every browser test is skipped with the reason.
import {after, before, describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {execFileSync, spawnSync} from 'node:child_process';
import {appendFileSync, cpSync, mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {createServer} from 'node:http';
import {createRequire} from 'node:module';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {checkedOrigin, siteHeaders, startServer} from '../../tools/web/serve.mjs';

const root = resolve(new URL('../..', import.meta.url).pathname);
const webBuild = resolve(process.env.SKELL_WEB || 'build-web');
const site = join(webBuild, 'site');
const nativeGame = resolve(process.env.SKELL_NATIVE_GAME || 'build/skellwarden');
const chromiumArgs = ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
                      '--disable-sync', '--no-first-run', '--disable-quic', '--disable-default-apps'];
// The canvas gets 640 by 480 pixels: the page's bar below it is 32 pixels high.
const viewport = {width: 640, height: 512};

let chromium = null;
let browser = null;
let skipReason = '';
let title = null;  // the desktop game's title frame: {width, height, pixels}
const servers = [];
const scratch = mkdtempSync(join(tmpdir(), 'skell-site-'));

before(async () => {
  try {
    const require = createRequire(join(webBuild, 'npm') + '/');
    chromium = require('playwright-core').chromium;
    browser = await chromium.launch({executablePath: process.env.SKELL_CHROMIUM || '/usr/bin/chromium', args: chromiumArgs});
  } catch (error) {
    skipReason = 'Chromium cannot start here: ' + String(error.message).split('\n')[0];
    console.log('# browser tests skipped: ' + skipReason);
  }
});

after(async () => {
  if (browser) await browser.close();
  for (const server of servers) {
    server.closeAllConnections();
    server.close();
  }
  rmSync(scratch, {recursive: true, force: true});
});

// Serves `folder` with the project's server on a free loopback port; returns the server and its
// address at `host` (127.0.0.1 or localhost: two origins of one machine).
async function serve(folder, options = {}, host = '127.0.0.1') {
  const server = await startServer(folder, 0, '127.0.0.1', options);
  servers.push(server);
  return {server, address: `http://${host}:${server.address().port}/`};
}

// A page of another site (localhost, where the game is at 127.0.0.1) that holds the game in a
// frame, given later with holding(): served with the isolation headers or without them, and no
// other policy. Returns its origin and address.
async function serveParent(isolated) {
  let frameAddress = 'about:blank';
  const server = createServer((request, response) => {
    response.writeHead(200, {'Content-Type': 'text/html; charset=utf-8',
      ...(isolated ? {'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp'} : {})});
    response.end('<!DOCTYPE html><title>A game site</title><body style="margin:0">' +
        `<iframe src="${frameAddress}" allow="cross-origin-isolated; fullscreen; gamepad" width="640" height="512" ` +
        'style="border:0"></iframe>');
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  servers.push(server);
  const origin = `http://localhost:${server.address().port}`;
  return {origin, address: origin + '/', holding: (address) => { frameAddress = address; }};
}

// The game in a frame of a page of another origin: the game's server lets that origin frame it.
async function gameInFrame(context, parentIsolated) {
  const parent = await serveParent(parentIsolated);
  const {address} = await serve(site, {embedFrom: [parent.origin]});
  parent.holding(address);
  const page = await context.newPage();
  await page.goto(parent.address);
  const deadline = Date.now() + 10000;
  let frame;
  while (!(frame = page.frames().find((f) => f.url().startsWith(address))) && Date.now() < deadline) {
    await page.waitForTimeout(50);
  }
  assert.ok(frame, 'the game\'s frame never loaded');
  return {page, frame};
}

// A copy of the site of its own, which a test may change.
function siteCopy(name) {
  const folder = join(scratch, name);
  cpSync(site, folder, {recursive: true});
  return folder;
}

// The desktop game's title frame, taken once: the first frame of the clip of a kept recording.
async function desktopTitle() {
  if (title) return title;
  const clip = join(scratch, 'title.gif');
  execFileSync(nativeGame, ['--timedemo', join(root, 'tests/recordings/short_game.rec'), '--clip', clip], {stdio: 'ignore'});
  const context = await browser.newContext();
  const page = await context.newPage();
  title = await page.evaluate(async (gif) => {
    const bytes = Uint8Array.from(atob(gif), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes]));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    canvas.getContext('2d').drawImage(bitmap, 0, 0);
    const data = canvas.getContext('2d').getImageData(0, 0, bitmap.width, bitmap.height).data;
    const pixels = [];
    for (let i = 0; i < data.length; i += 4) pixels.push((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
    return {width: bitmap.width, height: bitmap.height, pixels};
  }, readFileSync(clip).toString('base64'));
  await context.close();
  return title;
}

// Whether the canvas of `frame` (a page or a frame of one) shows the desktop's title frame, pixel
// for pixel, in its middle.
async function showsTitle(frame) {
  return frame.evaluate(({width, height, pixels}) => {
    const canvas = document.getElementById('canvas');
    if (!canvas || canvas.width < width || canvas.height < height) return false;
    const left = Math.floor((canvas.width - width) / 2), top = Math.floor((canvas.height - height) / 2);
    const data = canvas.getContext('2d').getImageData(left, top, width, height).data;
    for (let i = 0; i < pixels.length; ++i) {
      if (((data[4 * i] << 16) | (data[4 * i + 1] << 8) | data[4 * i + 2]) !== pixels[i]) return false;
    }
    return true;
  }, await desktopTitle()).catch(() => false);
}

async function waitForTitle(frame, what) {
  const deadline = Date.now() + 30000;
  while (Date.now() < deadline) {
    if (await showsTitle(frame)) return;
    await new Promise((done) => setTimeout(done, 100));
  }
  assert.fail(`${what}: the canvas never showed the desktop's title frame`);
}

// Waits until the page's service worker has kept a build whole; returns the build's name.
async function keptBuild(page) {
  const handle = await page.waitForFunction(async () => {
    for (const name of await caches.keys()) {
      const cache = await caches.open(name);
      if (name.startsWith('skellwarden-') && await cache.match('.whole')) return name.slice('skellwarden-'.length);
    }
    return null;
  }, null, {polling: 200, timeout: 30000});
  return handle.jsonValue();
}

// The build named in a site's service worker.
const buildOf = (folder) => JSON.parse(/^const build = (.*);$/m.exec(readFileSync(join(folder, 'sw.js'), 'utf8'))[1]).name;

// Checks that every file of the module the page loaded came from build `name`, the script and
// the wasm among them.
async function loadedFrom(page, name) {
  const files = await page.evaluate(() => performance.getEntriesByType('resource')
      .map((entry) => new URL(entry.name).pathname).filter((path) => /skellwarden\./.test(path)));
  for (const file of files) assert.ok(file.startsWith(`/b/${name}/`), `${file} is not of build ${name}: ${files.join(', ')}`);
  for (const file of ['skellwarden.js', 'skellwarden.wasm']) assert.ok(files.includes(`/b/${name}/${file}`), `no ${file}: ${files.join(', ')}`);
}

async function stop(server) {
  server.closeAllConnections();
  await new Promise((done) => server.close(done));
}

describe('the server', () => {
  test('takes an origin only as scheme://host[:port], in its normal form', () => {
    const taken = [
      ['https://games.example', 'https://games.example'],
      ['http://localhost:8080', 'http://localhost:8080'],
      ['HTTPS://Games.Example:443', 'https://games.example'],
      ['http://[::1]:9000', 'http://[::1]:9000'],
    ];
    for (const [text, origin] of taken) assert.equal(checkedOrigin(text), origin, text);
    const refused = ['', 'games.example', 'https://games.example/', 'https://games.example/path', 'ftp://games.example',
                     "https://games.example; script-src *", "'self'", '*', 'https://*.games.example',
                     'https://games.example\r\nSet-Cookie: a=b', 'https://user@games.example', 'https://games.example?x',
                     'https://games.example:0', 'https://games.example:65536', 'https://-games.example', 'https://a b'];
    for (const text of refused) assert.throws(() => checkedOrigin(text), /origin|port/, JSON.stringify(text));
  });

  test('lets no page frame the site unless told which origins may', () => {
    assert.match(siteHeaders()['Content-Security-Policy'], /; frame-ancestors 'none'$/);
    assert.equal(siteHeaders()['Cross-Origin-Resource-Policy'], 'same-origin');
    const embedded = siteHeaders({embedFrom: ['https://a.example', 'http://localhost:8080']});
    assert.match(embedded['Content-Security-Policy'], /; frame-ancestors https:\/\/a\.example http:\/\/localhost:8080$/);
    assert.equal(embedded['Cross-Origin-Resource-Policy'], 'cross-origin');
  });

  test('an origin that is not one stops the server and tools/web.sh serve before anything is built', () => {
    const bad = "https://games.example; frame-ancestors *";
    const server = spawnSync('node', [join(root, 'tools/web/serve.mjs'), site, '0', '--embed-from', bad], {encoding: 'utf8'});
    assert.equal(server.status, 2, server.stdout + server.stderr);
    assert.match(server.stderr, /--embed-from: not an origin/);
    const script = spawnSync(join(root, 'tools/web.sh'), ['serve', '8000', '--embed-from', bad], {encoding: 'utf8'});
    assert.equal(script.status, 2, script.stdout + script.stderr);
    assert.match(script.stderr, /--embed-from: not an origin/);
    assert.doesNotMatch(script.stdout, /==/, 'tools/web.sh built before it refused the origin');
  });
});

describe('the site in the browser', () => {
  test('Chromium finds the page installable, with icons of 192 and 512 pixels drawn from the game', async (t) => {
    if (skipReason) return t.skip(skipReason);
    // A browser context of a profile of its own: an incognito context is never installable.
    const context = await chromium.launchPersistentContext(join(scratch, 'profile'), {
      executablePath: process.env.SKELL_CHROMIUM || '/usr/bin/chromium', args: chromiumArgs, viewport});
    const page = context.pages()[0] || await context.newPage();
    await page.goto((await serve(site)).address);
    await waitForTitle(page, 'the installable page');
    await page.evaluate(() => navigator.serviceWorker.ready);
    const session = await context.newCDPSession(page);
    let errors = null;
    for (let tries = 0; tries < 50; ++tries) {  // the browser checks the worker's fetch handler lazily
      errors = (await session.send('Page.getInstallabilityErrors')).installabilityErrors;
      if (errors.length === 0) break;
      await page.waitForTimeout(200);
    }
    assert.deepEqual(errors, []);
    const manifest = JSON.parse(readFileSync(join(site, 'manifest.webmanifest'), 'utf8'));
    assert.equal(manifest.display, 'fullscreen');
    assert.deepEqual(manifest.display_override, ['fullscreen', 'standalone']);
    assert.ok(manifest.icons.some((icon) => icon.purpose === 'maskable'));
    for (const icon of manifest.icons) {
      const drawn = await page.evaluate(async (src) => {
        const bitmap = await createImageBitmap(await (await fetch(src)).blob());
        const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
        canvas.getContext('2d').drawImage(bitmap, 0, 0);
        const data = canvas.getContext('2d').getImageData(0, 0, bitmap.width, bitmap.height).data;
        const colours = new Set();
        for (let i = 0; i < data.length; i += 4) colours.add((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
        return {size: `${bitmap.width}x${bitmap.height}`, colours: colours.size};
      }, icon.src);
      assert.equal(drawn.size, icon.sizes, icon.src);
      assert.ok(drawn.colours >= 4, `${icon.src} has ${drawn.colours} colours: not the game's picture`);
    }
    await context.close();
  });

  test('once visited, the page plays offline: the title is exact after a reload without the host', async (t) => {
    if (skipReason) return t.skip(skipReason);
    const {server, address} = await serve(siteCopy('offline'));
    const context = await browser.newContext({viewport});
    const page = await context.newPage();
    await page.goto(address);
    await waitForTitle(page, 'online');
    const name = await keptBuild(page);
    await stop(server);
    await page.reload();
    await waitForTitle(page, 'offline');
    assert.equal(await page.evaluate(() => crossOriginIsolated), true);
    await loadedFrom(page, name);
    await context.close();
  });

  test('a new build at the same address is taken whole at the next visit, and the old one is deleted', async (t) => {
    if (skipReason) return t.skip(skipReason);
    const folder = siteCopy('builds');
    const {address} = await serve(folder);
    const context = await browser.newContext({viewport});
    let page = await context.newPage();
    await page.goto(address);
    await waitForTitle(page, 'the first build');
    const first = await keptBuild(page);
    assert.equal(first, buildOf(folder));
    await page.close();

    // The second build: every file of the module changed (the wasm by a section the engine
    // ignores), so a page that took one file of either build is seen.
    appendFileSync(join(folder, 'skellwarden.js'), '\n// the second build\n');
    appendFileSync(join(folder, 'skellwarden.worker.js'), '\n// the second build\n');
    const mark = Buffer.from('second-build');
    appendFileSync(join(folder, 'skellwarden.wasm'), Buffer.concat([Buffer.from([0, mark.length + 1, mark.length]), mark]));
    execFileSync('node', [join(root, 'tools/web/make_worker.mjs'), folder,
                          join(root, 'runtime/host/platform/web/page/sw.js'), join(webBuild, 'npm')]);
    const second = buildOf(folder);
    assert.notEqual(second, first);

    page = await context.newPage();
    await page.goto(address);
    await waitForTitle(page, 'the second build');
    await loadedFrom(page, second);
    const wasmEnd = await page.evaluate(async (path) => {
      const bytes = new Uint8Array(await (await fetch(path)).arrayBuffer());
      return new TextDecoder().decode(bytes.subarray(bytes.length - 12));
    }, `/b/${second}/skellwarden.wasm`);
    assert.equal(wasmEnd, 'second-build', 'the kept wasm is not the second build\'s');
    await page.waitForFunction((name) => caches.keys().then((names) =>
      names.filter((n) => n.startsWith('skellwarden-')).join() === 'skellwarden-' + name), second, {timeout: 30000});
    await context.close();
  });

  test('on a host that sends no headers, the service worker isolates the page and it plays', async (t) => {
    if (skipReason) return t.skip(skipReason);
    const {address} = await serve(site, {plain: true});
    const context = await browser.newContext({viewport});
    const page = await context.newPage();
    await page.goto(address);
    await waitForTitle(page, 'after the worker took the page');
    assert.equal(await page.evaluate(() => crossOriginIsolated), true);
    await context.close();
  });

  test('in a cross-origin frame of an isolated page, the game plays: the title, and keys after a click', async (t) => {
    if (skipReason) return t.skip(skipReason);
    const context = await browser.newContext({viewport});
    const {page, frame} = await gameInFrame(context, true);
    await waitForTitle(frame, 'in the frame');
    assert.equal(await frame.evaluate(() => crossOriginIsolated), true);
    await frame.click('#canvas');
    await page.keyboard.press('Space');  // the title gives way to the menu
    let moved = false;
    for (let tries = 0; tries < 100 && !moved; ++tries) {
      moved = !await showsTitle(frame);
      if (!moved) await page.waitForTimeout(100);
    }
    assert.ok(moved, 'a key after a click did not reach the game in the frame');
    await context.close();
  });

  test('where the page cannot be isolated, a paragraph in the canvas\'s place says what is missing and the fix', async (t) => {
    if (skipReason) return t.skip(skipReason);
    const cases = [
      {name: 'a frame of a page that is not isolated', lack: 'frame', says: /page around it is not cross-origin isolated/,
       open: async (context) => (await gameInFrame(context, false)).frame},
      {name: 'a host with no headers where service workers are not available', lack: 'headers', block: true,
       says: /Have the host send the headers Cross-Origin-Opener-Policy: same-origin and Cross-Origin-Embedder-Policy: require-corp/,
       open: async (context) => {
         const page = await context.newPage();
         await page.goto((await serve(site, {plain: true})).address);
         return page;
       }},
      {name: 'a page opened from a file', lack: 'file', says: /cannot start from a file/,
       open: async (context) => {
         const page = await context.newPage();
         await page.goto('file://' + join(site, 'index.html'));
         return page;
       }},
    ];
    for (const {name, lack, says, block, open} of cases) {
      const context = await browser.newContext({viewport, serviceWorkers: block ? 'block' : 'allow'});
      const frame = await open(context);
      await frame.waitForFunction((expected) => document.body.dataset.isolation === expected, lack, {timeout: 30000})
          .catch(() => assert.fail(`${name}: no paragraph`));
      assert.match(await frame.textContent('#isolation'), says, name);
      assert.equal(await frame.isVisible('#isolation'), true, name);
      assert.equal(await frame.isVisible('#canvas'), false, name);
      if (lack === 'frame') {
        assert.equal(await frame.getAttribute('#isolation a', 'href'), frame.url(), 'the link opens the game itself');
        assert.equal(await frame.getAttribute('#isolation a', 'target'), '_blank');
      }
      await context.close();
    }
  });
});
