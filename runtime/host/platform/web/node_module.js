// Runs before the module under Node: the game reads the process's environment (as the desktop
// game does), and the loader reads its .wasm file from disk rather than through fetch, which
// Node 18 and later define but cannot use for a file path.
if (typeof process === 'object' && typeof globalThis.fetch === 'function') {
  globalThis.fetch = undefined;
}
Module['preRun'] = Module['preRun'] || [];
// (A program that reads no environment, such as the icon drawing, has no ENV.)
Module['preRun'].push(function () {
  if (typeof ENV !== 'object') return;
  for (var name in process.env) ENV[name] = process.env[name];
});
