// Writes a site's service worker: the list of every file of the site (made by workbox-build's
// getManifest) with each file's SHA-256, and the build's name, a hash of that list, put before
// the worker's own text.
//
//   node tools/web/make_worker.mjs SITE_FOLDER WORKER_SOURCE NPM_FOLDER
//
// SITE_FOLDER/sw.js is written; it is not in its own list. Prints the build's name.
import {createHash} from 'node:crypto';
import {readFileSync, writeFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import {join, resolve} from 'node:path';

// The site's files as [{url, integrity}], by name, and the build's name for them.
export async function buildList(site, getManifest) {
  const {manifestEntries, warnings} = await getManifest({
    globDirectory: site,
    globPatterns: ['**/*'],
    globIgnores: ['sw.js'],
    maximumFileSizeToCacheInBytes: 64 * 1024 * 1024,
    dontCacheBustURLsMatching: /./,
    manifestTransforms: [(entries) => ({
      manifest: entries.map((entry) => ({
        url: entry.url,
        integrity: 'sha256-' + createHash('sha256').update(readFileSync(join(site, entry.url))).digest('base64'),
      })),
      warnings: [],
    })],
  });
  if (warnings.length > 0) throw new Error(warnings.join('\n'));
  const files = manifestEntries.map(({url, integrity}) => ({url, integrity})).sort((a, b) => a.url < b.url ? -1 : 1);
  const name = createHash('sha256').update(JSON.stringify(files)).digest('hex').slice(0, 16);
  return {name, files};
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [site, source, npmFolder] = process.argv.slice(2);
  if (!site || !source || !npmFolder) {
    console.error('usage: node tools/web/make_worker.mjs SITE_FOLDER WORKER_SOURCE NPM_FOLDER');
    process.exit(2);
  }
  const {getManifest} = createRequire(join(resolve(npmFolder), 'node_modules') + '/')('workbox-build');
  const build = await buildList(resolve(site), getManifest);
  writeFileSync(join(site, 'sw.js'), `const build = ${JSON.stringify(build)};\n${readFileSync(source, 'utf8')}`);
  console.log(build.name);
}
