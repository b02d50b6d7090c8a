// Runs before the module on the page: the module takes its command line, its files, its output
// and its end from the page's script (page/page.js, loaded first as window.skellPage). In the
// module's worker threads there is no page, and nothing here applies.
if (typeof window === 'object' && window.skellPage) {
  Module['skellPage'] = window.skellPage;
  Module['arguments'] = window.skellPage.commandLine();
  Module['preRun'] = [function () { window.skellPage.prepareFiles(FS); }];
  Module['print'] = function (text) { window.skellPage.print(text); };
  Module['printErr'] = function (text) { window.skellPage.printError(text); };
  Module['quit'] = function (status, toThrow) {
    window.skellPage.ended(status);
    throw toThrow;
  };
  Module['onAbort'] = function (what) { window.skellPage.ended(-1, String(what)); };
}
