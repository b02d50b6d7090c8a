// The page's service worker. tools/web.sh puts a line before this text that gives `build`: the
// build's name (a hash of its files) and every file of the site with its SHA-256.
//
// It keeps every file of the build in a cache of its own, named by the build, so that the page
// plays offline; it adds the headers that isolate the page (Cross-Origin-Opener-Policy and
// Cross-Origin-Embedder-Policy) to every answer of a host that does not send them; and it never
// gives a page the files of two builds: the page it serves loads its scripts under
// b/<build>/, answered from that build's cache alone. At each visit it asks the host for its
// worker first, and a newer build, once kept whole, serves that visit; the newer worker deletes
// the older caches once it takes over.
'use strict';

const cachePrefix = 'skellwarden-';
const cacheName = cachePrefix + build.name;
// Stored last in a build's cache: the build is whole.
const wholeMark = '.whole';
// How long a visit waits for the host's worker, and for a newer build to be kept.
const updateWaitMs = 3000;
const installWaitMs = 30000;
const isolationHeaders = {
  'Cross-Origin-Opener-Policy': 'same-origin',
  'Cross-Origin-Embedder-Policy': 'require-corp',
};

const scopeUrl = () => self.registration.scope;
const fileUrl = (name) => new URL(name, scopeUrl()).href;

// ---- Keeping the build ----

// Every file of `list` (a build as `build` gives it) fetched past the browser's cache and checked
// against its hash, then stored in the build's cache; the mark goes in last. A file that fails (a
// host already serving another build) leaves no cache behind.
async function keepBuild(list) {
  const name = cachePrefix + list.name;
  if (await isWhole(name)) return;
  try {
    const answers = await Promise.all(list.files.map(async (file) => {
      const answer = await fetch(new Request(fileUrl(file.url), {cache: 'reload', integrity: file.integrity}));
      if (!answer.ok) throw new Error(`${file.url}: ${answer.status}`);
      return [file.url, answer];
    }));
    const cache = await caches.open(name);
    // Kept with the isolation headers, so that a kept file is answered as it is stored.
    for (const [url, answer] of answers) await cache.put(fileUrl(url), isolated(answer));
    await cache.put(fileUrl(wholeMark), new Response(list.name));
  } catch (error) {
    await caches.delete(name);
    throw error;
  }
}

async function isWhole(name) {
  return (await caches.has(name)) && (await (await caches.open(name)).match(fileUrl(wholeMark))) !== undefined;
}

// A worker that cannot keep its build is not installed.
self.addEventListener('install', (event) => {
  event.waitUntil(keepBuild(build).then(() => self.skipWaiting()));
});

// The other builds' caches go; pages open now are taken over (a page the host did not isolate
// then loads once more, isolated: see install.js).
self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(cachePrefix) && name !== cacheName) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// ---- Answers ----

// `headers` with the isolation headers the host left out.
function withIsolation(headers) {
  const all = new Headers(headers);
  for (const [name, value] of Object.entries(isolationHeaders)) {
    if (!all.has(name)) all.set(name, value);
  }
  return all;
}

const isolated = (answer) =>
  new Response(answer.body, {status: answer.status, statusText: answer.statusText, headers: withIsolation(answer.headers)});

const within = (ms, promise) => Promise.race([
  promise, new Promise((resolve, reject) => setTimeout(() => reject(new Error('no answer in time')), ms))]);

// The build the host serves now, read from its worker: {name, files}, or null when the worker
// does not give one in the form this one has (names of plain files of the site only).
async function hostBuild() {
  const answer = await within(updateWaitMs, fetch(new Request(fileUrl('sw.js'), {cache: 'no-store'})));
  if (!answer.ok) return null;
  const found = /^const build = (.*);$/m.exec(await within(updateWaitMs, answer.text()));
  if (!found) return null;
  const list = JSON.parse(found[1]);
  const plainFile = (file) => file && /^[A-Za-z0-9_.-]+$/.test(file.url) && !file.url.startsWith('.') &&
      typeof file.integrity === 'string';
  if (!/^[0-9a-f]{16}$/.test(list.name) || !Array.isArray(list.files) || !list.files.every(plainFile)) return null;
  return list;
}

// At a visit, a build the host serves that is not kept yet is kept whole before the page is
// served, so that this visit runs it (the browser then installs its worker, which deletes the
// older caches). Offline, or with a host that does not answer in time, the kept build serves.
async function takeNewerBuild() {
  try {
    const newer = await hostBuild();
    if (newer) await within(installWaitMs, keepBuild(newer));
  } catch {
    // The kept build serves this visit.
  }
}

// The newest build kept whole: its cache's name and the build's name, or null.
async function newestWholeBuild() {
  let newest = null;
  for (const name of await caches.keys()) {
    if (!name.startsWith(cachePrefix)) continue;
    const cache = await caches.open(name);
    if (await cache.match(fileUrl(wholeMark))) newest = {cache, name: name.slice(cachePrefix.length)};
  }
  return newest;
}

// The page's scripts and style sheet, by plain name, moved to b/<build>/.
function pinnedPage(text, buildName) {
  return text.replace(/(<script\b[^>]*\ssrc=|<link\b[^>]*\srel="stylesheet"[^>]*\shref=)"([A-Za-z0-9_.-]+\.(?:js|css))"/g,
                      (whole, start, name) => `${start}"b/${buildName}/${name}"`);
}

async function servePage(request) {
  await takeNewerBuild();
  const newest = await newestWholeBuild();
  const page = newest && await newest.cache.match(fileUrl('index.html'));
  if (!page) return isolated(await fetch(request));
  const headers = withIsolation(page.headers);
  headers.delete('Content-Length');
  return new Response(pinnedPage(await page.text(), newest.name), {status: 200, headers});
}

// A file of one build, from its cache only: never a file of another build in its place.
async function serveBuildFile(buildName, name) {
  const cache = cachePrefix + buildName;
  const kept = (await caches.has(cache)) && await (await caches.open(cache)).match(fileUrl(name));
  if (kept) return kept;
  return new Response(`${name} of build ${buildName} is no longer kept\n`,
                      {status: 404, headers: {'Content-Type': 'text/plain; charset=utf-8', ...isolationHeaders}});
}

// Any other file: this worker's build where it has it, else the host's.
async function serveFile(request) {
  const kept = (await caches.has(cacheName)) && await (await caches.open(cacheName)).match(request.url, {ignoreSearch: true});
  return kept || isolated(await fetch(request));
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || !request.url.startsWith(scopeUrl())) return;
  const path = new URL(request.url).pathname.slice(new URL(scopeUrl()).pathname.length);
  if (request.mode === 'navigate' && (path === '' || path === 'index.html')) {
    event.respondWith(servePage(request));
    return;
  }
  const pinned = /^b\/([0-9a-f]+)\/([A-Za-z0-9_.-]+)$/.exec(path);
  event.respondWith(pinned ? serveBuildFile(pinned[1], pinned[2]) : serveFile(request));
});
