// Runs before the module on the page: the module takes its command line, its files, its output
// and its end from the page's script (page/page.js, loaded first as window.skellPage). The
// command line is asked for once the module is ready to run, so that the page can have the game
// check a recording it was handed before it chooses to replay it. In the module's worker threads
// there is no page, and nothing here applies.
if (typeof window === 'object' && window.skellPage) {
  Module['skellPage'] = window.skellPage;
  Module['noInitialRun'] = true;
  Module['preRun'] = [function () { window.skellPage.prepareFiles(FS); }];
  Module['onRuntimeInitialized'] = function () { callMain(window.skellPage.commandLine()); };
  Module['print'] = function (text) { window.skellPage.print(text); };
  Module['printErr'] = function (text) { window.skellPage.printError(text); };
  Module['quit'] = function (status, toThrow) {
    window.skellPage.ended(status);
    throw toThrow;
  };
  Module['onAbort'] = function (what) { window.skellPage.ended(-1, String(what)); };
}
