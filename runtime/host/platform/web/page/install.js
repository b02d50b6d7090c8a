// Starts the game's module once the page is isolated (its threads need SharedArrayBuffer), and
// registers the page's service worker (sw.js), which keeps the site for offline play and isolates
// the page on a host that does not. Where the page cannot be isolated it says why, and the fix, in
// place of the canvas.
'use strict';

(function () {
  // Beside this script: the page's own folder, or the build's folder the service worker gives it.
  var moduleUrl = new URL('skellwarden.js', document.currentScript.src).href;
  var reloadKey = 'skellwarden-isolation-reload';
  var workerWaitMs = 20000;
  var headersText = 'Cross-Origin-Opener-Policy: same-origin and Cross-Origin-Embedder-Policy: require-corp';

  function whenReady(then) {
    if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', then);
    else then();
  }

  function startModule() {
    var script = document.createElement('script');
    script.src = moduleUrl;
    script.async = false;
    document.body.appendChild(script);
  }

  function registerWorker() {
    return navigator.serviceWorker.register(new URL('sw.js', document.baseURI).href);
  }

  // The paragraph in the canvas's place. `lack`: 'file', 'frame' or 'headers'.
  function explain(lack) {
    whenReady(function () {
      var paragraph = document.createElement('p');
      paragraph.id = 'isolation';
      if (lack === 'file') {
        paragraph.textContent = 'The game cannot start from a file: its threads need a cross-origin isolated page, ' +
            'which only a web server gives. Serve this folder with the headers ' + headersText + ' (tools/web.sh serve does).';
      } else if (lack === 'frame') {
        paragraph.textContent = 'The game cannot start in this frame: the page around it is not cross-origin isolated. ' +
            'That page needs the headers ' + headersText + ', and the frame allow="cross-origin-isolated". Or ';
        var link = document.createElement('a');
        link.href = location.href;
        link.target = '_blank';
        link.rel = 'noopener';
        link.textContent = 'open the game in a tab of its own';
        paragraph.appendChild(link);
        paragraph.appendChild(document.createTextNode('.'));
      } else {
        paragraph.textContent = 'The game cannot start here: its threads need a cross-origin isolated page. ' +
            'Have the host send the headers ' + headersText + ', or serve the page over HTTPS, where its service worker adds them.';
      }
      document.getElementById('canvas').hidden = true;
      document.getElementById('stage').appendChild(paragraph);
      document.body.dataset.isolation = lack;
    });
  }

  var inFrame = window.top !== window.self;
  var lackOf = inFrame ? 'frame' : 'headers';

  if (window.crossOriginIsolated) {
    try {
      sessionStorage.removeItem(reloadKey);
    } catch (e) {
      // No session storage: nothing was kept.
    }
    whenReady(startModule);
    // Kept for offline play once the game has loaded, so that keeping it does not slow the start.
    if ('serviceWorker' in navigator) {
      window.addEventListener('load', function () { registerWorker().catch(function () {}); });
    }
    return;
  }
  if (location.protocol === 'file:') {
    explain('file');
    return;
  }
  if (!('serviceWorker' in navigator) || !window.isSecureContext) {
    explain(lackOf);
    return;
  }
  if (navigator.serviceWorker.controller) {
    // The service worker answered with the headers and the page is still not isolated.
    explain(lackOf);
    return;
  }
  // The host sent no headers: the service worker adds them, once it controls the page; the page
  // then loads once more (once only in this tab's session, so a page that stays unisolated explains).
  var reloaded = false;
  try {
    reloaded = sessionStorage.getItem(reloadKey) !== null;
  } catch (e) {
    reloaded = true;
  }
  if (reloaded) {
    explain(lackOf);
    return;
  }
  var timer = setTimeout(function () { explain(lackOf); }, workerWaitMs);
  navigator.serviceWorker.addEventListener('controllerchange', function () {
    clearTimeout(timer);
    sessionStorage.setItem(reloadKey, '1');
    location.reload();
  });
  registerWorker().catch(function () {
    clearTimeout(timer);
    explain(lackOf);
  });
})();
