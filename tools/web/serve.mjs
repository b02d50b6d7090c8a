// Serves a built site folder on the loopback address only, with the headers that isolate the page
// (its threads need SharedArrayBuffer) and a Content-Security-Policy that allows only the page's
// own origin.
//
//   node tools/web/serve.mjs SITE_FOLDER [PORT]     (PORT 8000 unless given; 0 picks a free one)
//
// Prints "serving SITE_FOLDER at http://127.0.0.1:PORT/" once it listens. Only GET and HEAD of
// regular files inside the folder are answered; everything else is refused.
import {createServer} from 'node:http';
import {createReadStream, realpathSync, statSync} from 'node:fs';
import {extname, join, resolve, sep} from 'node:path';

export const pageHeaders = {
  'Cross-Origin-Opener-Policy': 'same-origin',
  'Cross-Origin-Embedder-Policy': 'require-corp',
  'Cross-Origin-Resource-Policy': 'same-origin',
  'Content-Security-Policy':
      "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; worker-src 'self'; img-src 'self' data: blob:; " +
      "style-src 'self'; connect-src 'self'; object-src 'none'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'",
  'X-Content-Type-Options': 'nosniff',
  'Referrer-Policy': 'no-referrer',
  'Cache-Control': 'no-cache',
};

const contentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.gif': 'image/gif',
  '.json': 'application/json',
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

export function startServer(root, port, host = '127.0.0.1') {
  const folder = resolve(root);
  const server = createServer((request, response) => {
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(405, {...pageHeaders, Allow: 'GET, HEAD'});
      response.end();
      return;
    }
    const file = fileForRequest(folder, new URL(request.url, 'http://localhost').pathname);
    if (file === null) {
      response.writeHead(404, {...pageHeaders, 'Content-Type': 'text/plain; charset=utf-8'});
      response.end('Not found\n');
      return;
    }
    const type = contentTypes[extname(file)] || 'application/octet-stream';
    response.writeHead(200, {...pageHeaders, 'Content-Type': type, 'Content-Length': statSync(file).size});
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
  const root = process.argv[2];
  const port = Number(process.argv[3] ?? 8000);
  if (!root || !Number.isInteger(port) || port < 0 || port > 65535) {
    console.error('usage: node tools/web/serve.mjs SITE_FOLDER [PORT]');
    process.exit(2);
  }
  startServer(root, port).then((server) => {
    console.log(`serving ${resolve(root)} at http://127.0.0.1:${server.address().port}/`);
  }, (error) => {
    console.error(`serve.mjs: cannot listen on 127.0.0.1:${port}: ${error.message}`);
    process.exit(1);
  });
}
