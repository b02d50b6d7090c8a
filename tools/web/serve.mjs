// Serves a built site folder on the loopback address only, with the headers that isolate the page
// (its threads need SharedArrayBuffer) and a Content-Security-Policy that allows only the page's
// own origin. No other page may show it in a frame, unless named with --embed-from.
//
//   node tools/web/serve.mjs SITE_FOLDER [PORT] [--embed-from ORIGIN]...
//        (PORT 8000 unless given; 0 picks a free one; ORIGIN as scheme://host[:port])
//
// Prints "serving SITE_FOLDER at http://127.0.0.1:PORT/" once it listens. Only GET and HEAD of
// regular files inside the folder are answered; everything else is refused.
import {createServer} from 'node:http';
import {createReadStream, realpathSync, statSync} from 'node:fs';
import {extname, join, resolve, sep} from 'node:path';

const contentPolicy =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; worker-src 'self'; img-src 'self' data: blob:; " +
    "style-src 'self'; connect-src 'self'; manifest-src 'self'; object-src 'none'; base-uri 'none'; form-action 'none'";

// The headers of every answer. `embedFrom`: the origins whose pages may show the site in a frame
// (none unless given); the site's files may then be loaded by those pages, which an isolated page
// requires of the frames it holds.
export function siteHeaders({embedFrom = []} = {}) {
  return {
    'Cross-Origin-Opener-Policy': 'same-origin',
    'Cross-Origin-Embedder-Policy': 'require-corp',
    'Cross-Origin-Resource-Policy': embedFrom.length > 0 ? 'cross-origin' : 'same-origin',
    'Content-Security-Policy': `${contentPolicy}; frame-ancestors ${embedFrom.length > 0 ? embedFrom.join(' ') : "'none'"}`,
    'X-Content-Type-Options': 'nosniff',
    'Referrer-Policy': 'no-referrer',
    'Cache-Control': 'no-cache',
  };
}

export const pageHeaders = siteHeaders();

// An origin as --embed-from takes it, scheme://host[:port] and nothing else (no path, no user, no
// space, quote or semicolon that could end the header's list), in its normal form (lower case,
// no default port); throws an Error naming what is wrong.
export function checkedOrigin(text) {
  const form = /^(https?):\/\/([a-z0-9]([a-z0-9-]*[a-z0-9])?(\.[a-z0-9]([a-z0-9-]*[a-z0-9])?)*|\[[0-9a-f:.]+\])(:([0-9]{1,5}))?$/i;
  const shown = JSON.stringify(String(text));  // control characters written out, never sent raw
  const notOrigin = new Error(`not an origin (scheme://host[:port]): ${shown}`);
  const found = form.exec(String(text));
  if (!found) throw notOrigin;
  if (found[7] !== undefined && (Number(found[7]) < 1 || Number(found[7]) > 65535)) {
    throw new Error(`the port of ${shown} is not from 1 to 65535`);
  }
  let origin;
  try {
    origin = new URL(text).origin;
  } catch {
    throw notOrigin;
  }
  if (!form.test(origin)) throw notOrigin;
  return origin;
}

const contentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.gif': 'image/gif',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.rec': 'application/octet-stream',
};

// The file a request's path names inside `root`, or null: decoded once, no NUL, no way out of the
// folder (by "..", or by a link that leads outside), a regular file only.
export function fileForRequest(root, requestPath) {
  let path;
  try {
    path = decodeURIComponent(requestPath.split('?')[0]);
  } catch {
    return null;
  }
  if (path.includes('\0') || !path.startsWith('/')) return null;
  if (path.endsWith('/')) path += 'index.html';
  const wanted = resolve(root, '.' + path);
  if (wanted !== root && !wanted.startsWith(root + sep)) return null;
  try {
    const real = realpathSync(wanted);
    if (!real.startsWith(realpathSync(root) + sep)) return null;
    if (!statSync(real).isFile()) return null;
    return real;
  } catch {
    return null;
  }
}

// `options.embedFrom`: as siteHeaders takes it; `options.plain`: only each file's type, as a host
// that sends no headers of its own (for the tests of the page on such a host).
export function startServer(root, port, host = '127.0.0.1', options = {}) {
  const folder = resolve(root);
  const headers = options.plain ? {} : siteHeaders({embedFrom: (options.embedFrom || []).map(checkedOrigin)});
  const server = createServer((request, response) => {
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(405, {...headers, Allow: 'GET, HEAD'});
      response.end();
      return;
    }
    const file = fileForRequest(folder, new URL(request.url, 'http://localhost').pathname);
    if (file === null) {
      response.writeHead(404, {...headers, 'Content-Type': 'text/plain; charset=utf-8'});
      response.end('Not found\n');
      return;
    }
    const type = contentTypes[extname(file)] || 'application/octet-stream';
    response.writeHead(200, {...headers, 'Content-Type': type, 'Content-Length': statSync(file).size});
    if (request.method === 'HEAD') {
      response.end();
      return;
    }
    createReadStream(file).pipe(response);
  });
  return new Promise((resolveListening, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolveListening(server));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const usage = 'usage: node tools/web/serve.mjs SITE_FOLDER [PORT] [--embed-from ORIGIN]...';
  const positional = [];
  const embedFrom = [];
  for (let i = 2; i < process.argv.length; ++i) {
    if (process.argv[i] !== '--embed-from') {
      positional.push(process.argv[i]);
      continue;
    }
    try {
      embedFrom.push(checkedOrigin(process.argv[++i] ?? ''));
    } catch (error) {
      console.error(`serve.mjs: --embed-from: ${error.message}`);
      process.exit(2);
    }
  }
  const root = positional[0];
  const port = /^[0-9]+$/.test(positional[1] ?? '8000') ? Number(positional[1] ?? 8000) : NaN;
  if (!root || positional.length > 2 || !Number.isInteger(port) || port < 0 || port > 65535) {
    console.error(usage);
    process.exit(2);
  }
  startServer(root, port, '127.0.0.1', {embedFrom}).then((server) => {
    console.log(`serving ${resolve(root)} at http://127.0.0.1:${server.address().port}/`);
    if (embedFrom.length > 0) console.log(`pages of ${embedFrom.join(', ')} may show it in a frame`);
  }, (error) => {
    console.error(`serve.mjs: cannot listen on 127.0.0.1:${port}: ${error.message}`);
    process.exit(1);
  });
}
