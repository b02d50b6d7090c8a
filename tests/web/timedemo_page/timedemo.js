// The browser tests' timedemo page: replays recordings/NAME (?recording=NAME) with --timedemo in
// the game's own page module, and puts its output on the page; the body's data-exit-code is set
// when the module ends.
'use strict';

(async function () {
  var output = document.getElementById('output');
  var name = new URLSearchParams(location.search).get('recording') || '';
  var response = await fetch('recordings/' + encodeURIComponent(name));
  var bytes = new Uint8Array(await response.arrayBuffer());
  function show(text) { output.textContent += text + '\n'; }
  window.skellPage = {
    commandLine: function () { return ['--timedemo', '/replayed.rec']; },
    prepareFiles: function (fs) { fs.writeFile('/replayed.rec', bytes); },
    print: show,
    printError: show,
    ended: function (status, reason) {
      if (reason) show(reason);
      document.body.dataset.exitCode = String(status);
    },
  };
  var module = document.createElement('script');
  module.src = 'skellwarden.js';
  document.body.appendChild(module);
})();
