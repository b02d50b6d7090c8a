// The game's page in headless Chromium, measured on this machine:
//   - from navigation to the title frame on the canvas (the page's own clock, performance.now(),
//     which counts from the navigation's start), five loads, median and range: at a first visit,
//     and at a second visit with the host gone (the page from its service worker's cache);
//   - the site's size, each file compressed as gzip -9 compresses it, added up;
//   - processor use of Chromium's whole process tree at the title and at the menu, over
//     SECONDS each (user + system time from /proc, as bench/cpu_use.sh measures the desktop
//     game), in percent of one core;
//   - on an emulated phone (landscape 844 by 390, touch, three device pixels to a CSS pixel):
//     a tap on the on-screen Jump at the title to the canvas's first changed picture (the menu),
//     from the touchstart event's time to the draw (the page's clock), five loads, median and
//     range, beside the page's frame interval; and the processor use at the menu with the
//     controls shown and, after a key typed, hidden.
//
//   node bench/web_page.mjs [SECONDS]        (after tools/web.sh; 10 s unless given)
//
// Each phase's figure is followed by the threads that used the most of it, named by Chromium's
// process type and the thread's own name (the page's module workers are "DedicatedWorker").
//
// Run it on an idle machine, beside bench/cpu_use.sh for the desktop game's figures.
import {readFileSync, readdirSync} from 'node:fs';
import {gzipSync} from 'node:zlib';
import {createRequire} from 'node:module';
import {join, resolve} from 'node:path';
import {startServer} from '../tools/web/serve.mjs';

const root = resolve(new URL('..', import.meta.url).pathname);
const seconds = Number(process.argv[2] || 10);
const require = createRequire(join(root, 'build-web', 'npm') + '/');
const {chromium} = require('playwright-core');
const args = ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
              '--disable-sync', '--no-first-run', '--disable-quic', '--disable-default-apps'];
const siteFolder = join(root, 'build-web', 'site');
const siteFiles = readdirSync(siteFolder);
const gzipped = siteFiles.reduce((sum, name) => sum + gzipSync(readFileSync(join(siteFolder, name)), {level: 9}).length, 0);
console.log(`site: ${siteFiles.length} files, ${(gzipped / 1024).toFixed(0)} KiB gzipped (gzip -9, each file)`);

const server = await startServer(join(root, 'build-web', 'site'), 0);
const address = `http://127.0.0.1:${server.address().port}/`;
const browserServer = await chromium.launchServer({executablePath: '/usr/bin/chromium', args});
const browser = await chromium.connect(browserServer.wsEndpoint());

// Whether the canvas shows anything but black; checked at every animation frame.
const titleShown = () => {
  const canvas = document.getElementById('canvas');
  if (!canvas || canvas.width === 0) return false;
  const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  for (let i = 0; i < data.length; i += 4) {
    if (data[i] | data[i + 1] | data[i + 2]) return true;
  }
  return false;
};

// Whether the service worker has kept the build whole.
const buildKept = async () => {
  for (const name of await caches.keys()) {
    if (name.startsWith('skellwarden-') && await (await caches.open(name)).match('.whole')) return true;
  }
  return false;
};

// Navigation to title, ms, on `page` at `url`.
async function toTitle(page, url) {
  await page.goto(url);
  await page.waitForFunction(titleShown, null, {polling: 'raf', timeout: 30000});
  return page.evaluate(() => performance.now());
}

function report(name, times) {
  times.sort((a, b) => a - b);
  console.log(`${name}: median ${times[2].toFixed(0)} ms (${times.map((t) => t.toFixed(0)).join(', ')} ms)`);
}

// Each load in a browser context of its own, on a server of its own that goes after the first
// visit: the second visit finds no host.
const firstVisits = [];
const offlineVisits = [];
for (let load = 0; load < 5; ++load) {
  const own = await startServer(join(root, 'build-web', 'site'), 0);
  const url = `http://127.0.0.1:${own.address().port}/`;
  const context = await browser.newContext({viewport: {width: 640, height: 512}});
  let page = await context.newPage();
  firstVisits.push(await toTitle(page, url));
  await page.waitForFunction(buildKept, null, {polling: 100, timeout: 30000});
  await page.close();
  own.closeAllConnections();
  await new Promise((done) => own.close(done));
  page = await context.newPage();
  offlineVisits.push(await toTitle(page, url));
  await context.close();
}
report('navigation to title, first visit', firstVisits);
report('navigation to title, second visit offline', offlineVisits);

// The user + system clock ticks of every thread of a process and all its descendants, by
// "pid/tid", with the thread's name as "process type:thread name".
function treeThreads(pid) {
  const children = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(entry));
    } catch {
      // The process ended meanwhile.
    }
  }
  const threads = new Map();
  const pending = [pid];
  while (pending.length > 0) {
    const process = pending.pop();
    pending.push(...(children.get(process) || []));
    try {
      const type = readFileSync(`/proc/${process}/cmdline`, 'utf8').match(/--type=([a-z-]+)/)?.[1] || 'browser';
      for (const thread of readdirSync(`/proc/${process}/task`)) {
        const stat = readFileSync(`/proc/${process}/task/${thread}/stat`, 'utf8');
        const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
        threads.set(`${process}/${thread}`, {
          name: `${type}:${stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'))}`,
          ticks: Number(fields[11]) + Number(fields[12]),
        });
      }
    } catch {
      // The process ended meanwhile.
    }
  }
  return threads;
}

const hz = 100;  // clock ticks per second (getconf CLK_TCK)
const pid = browserServer.process().pid;
async function measure(name) {
  const before = treeThreads(pid);
  const start = Date.now();
  await new Promise((done) => setTimeout(done, seconds * 1000));
  const after = treeThreads(pid);
  const elapsed = (Date.now() - start) / 1000;
  const share = (ticks) => (100 * ticks / hz / elapsed).toFixed(1);
  let total = 0;
  const used = [];
  for (const [key, thread] of after) {
    const ticks = thread.ticks - (before.get(key)?.ticks || 0);
    total += ticks;
    if (ticks > 0) used.push({name: thread.name, ticks});
  }
  used.sort((a, b) => b.ticks - a.ticks);
  console.log(`${name.padEnd(8)} ${share(total)} % of one core (Chromium's process tree)`);
  console.log(`         ${used.slice(0, 6).map((thread) => `${thread.name} ${share(thread.ticks)}`).join(', ')}`);
}

const context = await browser.newContext({viewport: {width: 640, height: 512}});
const page = await context.newPage();
await page.goto(address);
await page.waitForFunction(titleShown, null, {polling: 'raf', timeout: 30000});
await new Promise((done) => setTimeout(done, 2000));
await measure('title');
await page.keyboard.press('Space');
await new Promise((done) => setTimeout(done, 1000));
await measure('menu');
await context.close();

// Given to the phone's page before its own scripts: window.touchProbe times a tap to the first
// draw of the game's canvas whose picture differs from the one armed before the tap.
function addTouchProbe() {
  const fingerprint = (canvas) => {
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let hash = 0;
    for (let i = 0; i < data.length; i += 4) hash = (Math.imul(hash, 31) + data[i] + (data[i + 1] << 8) + (data[i + 2] << 16)) | 0;
    return hash;
  };
  const probe = window.touchProbe = {
    tappedAt: 0, shownAt: 0, before: 0,
    arm() { probe.before = fingerprint(document.getElementById('canvas')); probe.tappedAt = 0; probe.shownAt = 0; },
  };
  const draw = CanvasRenderingContext2D.prototype.drawImage;
  CanvasRenderingContext2D.prototype.drawImage = function (...args) {
    const result = draw.apply(this, args);
    const drawnAt = performance.now();
    if (probe.tappedAt && !probe.shownAt && this.canvas.id === 'canvas' && fingerprint(this.canvas) !== probe.before) {
      probe.shownAt = drawnAt;
    }
    return result;
  };
  document.addEventListener('touchstart', (event) => { if (!probe.tappedAt) probe.tappedAt = event.timeStamp; }, true);
}

const phone = await browser.newContext({viewport: {width: 844, height: 390}, hasTouch: true, isMobile: true,
                                        deviceScaleFactor: 3});
await phone.addInitScript(addTouchProbe);
// A tap on Jump at the title, to the menu's first picture on the canvas: once a load, five loads.
let touchPage = null;
let cdp = null;
async function tap(control) {
  const at = await touchPage.$eval(`[data-control="${control}"]`, (element) => {
    const r = element.getBoundingClientRect();
    return {x: r.left + r.width / 2, y: r.top + r.height / 2};
  });
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{...at, id: 1}]});
  await new Promise((done) => setTimeout(done, 50));
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: [{...at, id: 1}]});
}
const latencies = [];
for (let load = 0; load < 5; ++load) {
  if (touchPage) await touchPage.close();
  touchPage = await phone.newPage();
  cdp = await phone.newCDPSession(touchPage);
  await touchPage.goto(address);
  await touchPage.waitForFunction(titleShown, null, {polling: 'raf', timeout: 30000});
  if (await touchPage.isHidden('#touch-controls')) await touchPage.tap('#canvas');
  await new Promise((done) => setTimeout(done, 2000));  // the title laid out for the controls
  await touchPage.evaluate(() => window.touchProbe.arm());
  await tap('jump');
  await touchPage.waitForFunction(() => window.touchProbe.shownAt > 0, null, {timeout: 10000});
  latencies.push(await touchPage.evaluate(() => window.touchProbe.shownAt - window.touchProbe.tappedAt));
}
const frameInterval = await touchPage.evaluate(() => new Promise((done) => {
  const times = [];
  const step = (now) => {
    times.push(now);
    if (times.length < 61) requestAnimationFrame(step);
    else done((times[60] - times[0]) / 60);
  };
  requestAnimationFrame(step);
}));
latencies.sort((a, b) => a - b);
console.log(`tap to picture (phone, Jump at the title): median ${latencies[2].toFixed(1)} ms ` +
            `(${latencies.map((t) => t.toFixed(1)).join(', ')} ms), frame interval ${frameInterval.toFixed(1)} ms`);
await new Promise((done) => setTimeout(done, 1000));
await measure('phone menu, controls shown');
await touchPage.keyboard.press('Shift');  // a key typed: the controls go
await touchPage.waitForSelector('#touch-controls', {state: 'hidden'});
await new Promise((done) => setTimeout(done, 1000));
await measure('phone menu, controls hidden');
await browser.close();
await browserServer.close();
server.close();
