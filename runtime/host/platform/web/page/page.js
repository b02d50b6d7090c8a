// The page around the game's module: its command line and files, the focus hint, the dialogs the
// game asks for, downloads (screenshots and the session's recording), replays chosen or dropped,
// and what the page says when the game ends. The module finds it as window.skellPage, whose
// members are, with their arguments:
//
//   prepareFiles(fs)                       the module's file system, before the game starts
//   commandLine()                          -> the game's arguments (an array of strings), asked
//                                             once the module is ready to run, after
//                                             prepareFiles (page_module.js): the recording to
//                                             replay is written into the file system then
//   print(text), printError(text)          a line the game wrote on standard output or error
//   showBox(number, text, title, yesNo)    a modal dialog; answered through the module's
//                                             _skell_web_box_answered(number, answer), answer
//                                             0 OK, 1 Yes, 2 No (message_box_web.cpp)
//   endBoxes()                             the game is ending: the dialogs go
//   savedFile(kind, outcome, path, line)   a file the game saved for the player, or could not:
//                                             kind 'screenshot_png'; outcome 'saved' (path names
//                                             it in the module's file system: it is downloaded)
//                                             or 'not_saved' (line says why: it is shown);
//                                             line is what the game printed (saved_files_web.cpp)
//   ended(status, reason)                  the module ended with exit code `status`, or stopped
//                                             (status -1) for `reason`
//
// Sessions kept in the browser and replay links are recordings.js's (window.skellRecordings).
'use strict';

(function () {
  var canvas = document.getElementById('canvas');
  var hint = document.getElementById('hint');
  var statusLine = document.getElementById('status');
  var box = document.getElementById('box');
  var endedPanel = document.getElementById('ended');
  var replayStorageKey = 'skellwarden-replay';
  var sessionRecording = '/session.rec';
  var replayRecording = '/replay.rec';
  var fileSystem = null;
  var replaying = null;  // what this start replays, as the bar names it
  var ended = false;

  function say(text) { statusLine.textContent = text; }

  // The recording to replay at this start, if the player chose one before the page started again.
  function takeStoredReplay() {
    var stored = null;
    try {
      stored = JSON.parse(sessionStorage.getItem(replayStorageKey) || 'null');
      sessionStorage.removeItem(replayStorageKey);
    } catch (e) {
      stored = null;
    }
    if (!stored || typeof stored.name !== 'string' || typeof stored.bytes !== 'string') return null;
    var text = atob(stored.bytes);
    var bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return {name: stored.name, bytes: bytes};
  }
  var storedReplay = takeStoredReplay();

  // The media type of each kind of file the game saves for the player (saved_file_kind).
  var savedFileTypes = {screenshot_png: 'image/png'};

  function download(name, bytes, type) {
    var url = URL.createObjectURL(new Blob([bytes], {type: type}));
    var link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 10000);
  }

  // ---- Focus: keys reach the game only while the canvas has it ----
  function showFocus() { hint.hidden = ended || document.activeElement === canvas; }
  canvas.addEventListener('focus', showFocus);
  canvas.addEventListener('blur', showFocus);
  canvas.addEventListener('mousedown', function () { canvas.focus(); });

  // ---- Dialogs ----
  var openBoxes = [];  // [{number, text, title, yesNo}], the first one shown

  function answerBox(answer) {
    var shown = openBoxes.shift();
    if (box.open) box.close();
    if (shown && typeof Module === 'object' && Module._skell_web_box_answered) {
      Module._skell_web_box_answered(shown.number, answer);
    }
    if (openBoxes.length > 0) showFirstBox();
    else canvas.focus();
  }

  function addButton(label, answer, isDefault) {
    var button = document.createElement('button');
    button.type = 'button';
    button.textContent = label;
    button.addEventListener('click', function () { answerBox(answer); });
    document.getElementById('box-buttons').appendChild(button);
    if (isDefault) button.autofocus = true;
    return button;
  }

  function showFirstBox() {
    var shown = openBoxes[0];
    document.getElementById('box-title').textContent = shown.title;
    document.getElementById('box-text').textContent = shown.text;
    document.getElementById('box-buttons').replaceChildren();
    var first = shown.yesNo ? addButton('Yes', 1, true) : addButton('OK', 0, true);
    if (shown.yesNo) addButton('No', 2, false);
    box.showModal();
    first.focus();
  }

  // Escape answers No (OK for a box with one button), as on the desktop.
  box.addEventListener('cancel', function (event) {
    event.preventDefault();
    if (openBoxes.length > 0) answerBox(openBoxes[0].yesNo ? 2 : 0);
  });
  box.addEventListener('keydown', function (event) {
    if (openBoxes.length === 0) return;
    var yesNo = openBoxes[0].yesNo;
    if (yesNo && (event.key === 'y' || event.key === 'Y')) { event.preventDefault(); answerBox(1); }
    if (yesNo && (event.key === 'n' || event.key === 'N')) { event.preventDefault(); answerBox(2); }
  });

  // ---- Replays chosen, dropped or kept ----
  // Replays `bytes` at the page's next start, when the game can replay them.
  function replayBytes(name, bytes) {
    var problem = checkRecording(name, bytes);
    if (problem) { say(problem); return; }
    var text = '';
    for (var i = 0; i < bytes.length; ++i) text += String.fromCharCode(bytes[i]);
    try {
      sessionStorage.setItem(replayStorageKey, JSON.stringify({name: name, bytes: btoa(text)}));
    } catch (e) {
      say('The recording is too large for this browser\'s session storage');
      return;
    }
    location.reload();
  }

  function replayFile(file) {
    if (!file) return;
    file.arrayBuffer().then(function (buffer) { replayBytes(file.name, new Uint8Array(buffer)); });
  }

  // The game's own check of a recording: its one line when it cannot be replayed, '' otherwise.
  function checkRecording(name, bytes) {
    if (!fileSystem || typeof Module !== 'object' || !Module._skell_web_check_recording) {
      return 'The game is still loading; try again in a moment';
    }
    var path = '/check.rec';
    fileSystem.writeFile(path, bytes);
    var line = Module.ccall('skell_web_check_recording', 'number', ['string', 'string'], [path, name]);
    var text = Module.UTF8ToString(line);
    Module._free(line);
    fileSystem.unlink(path);
    return text;
  }

  // A recording cut short (kept by a tab closed while the game played), closed by the game as it
  // closes a recording at its end; any other recording as it is.
  function closeRecording(bytes) {
    var path = '/kept.rec';
    fileSystem.writeFile(path, bytes);
    Module.ccall('skell_web_close_recording', 'number', ['string'], [path]);
    var closed = fileSystem.readFile(path);
    fileSystem.unlink(path);
    return closed;
  }

  document.getElementById('replay-file').addEventListener('change', function (event) {
    replayFile(event.target.files[0]);
    event.target.value = '';
  });
  document.addEventListener('dragover', function (event) {
    event.preventDefault();
    document.body.classList.add('dropping');
  });
  document.addEventListener('dragleave', function () { document.body.classList.remove('dropping'); });
  document.addEventListener('drop', function (event) {
    event.preventDefault();
    document.body.classList.remove('dropping');
    if (event.dataTransfer.files.length > 0) replayFile(event.dataTransfer.files[0]);
  });

  // ---- Full screen, through the game's own Alt+Enter when it can ----
  document.getElementById('full-screen').addEventListener('click', function () {
    var stage = document.getElementById('stage');
    if (document.fullscreenElement) document.exitFullscreen();
    else stage.requestFullscreen().catch(function () { say('The browser refused full screen'); });
    canvas.focus();
  });

  // ---- The end ----
  document.getElementById('start-again').addEventListener('click', function () { location.reload(); });
  document.getElementById('download-recording').addEventListener('click', function () {
    try {
      download('skellwarden-session.rec', fileSystem.readFile(sessionRecording), 'application/octet-stream');
    } catch (e) {
      say('No recording was made');
    }
  });

  document.getElementById('copy-link').addEventListener('click', function () {
    try {
      window.skellRecordings.copyLink(fileSystem.readFile(sessionRecording));
    } catch (e) {
      say('No recording was made');
    }
  });

  window.skellRecordings.attach({
    say: say,
    checkRecording: checkRecording,
    closeRecording: closeRecording,
    replayBytes: replayBytes,
    download: download,
    fileSystem: function () { return fileSystem; },
    focusGame: function () { canvas.focus(); },
  });

  window.skellPage = {
    // The game's command line, asked once the module is ready to run (its files prepared): a
    // replay of the recording chosen or linked, or a session recorded and kept as it goes.
    commandLine: function () {
      var linked = storedReplay ? null : window.skellRecordings.linkedRecording();
      if (storedReplay) {
        replaying = storedReplay.name;
        fileSystem.writeFile(replayRecording, storedReplay.bytes);
      } else if (linked) {
        replaying = 'the linked recording';
        fileSystem.writeFile(replayRecording, linked);
      }
      if (replaying) {
        say('Replaying ' + replaying);
        return ['--replay', replayRecording];
      }
      window.skellRecordings.keepSession(sessionRecording);
      return ['--record', sessionRecording];
    },
    prepareFiles: function (fs) { fileSystem = fs; },
    print: function (text) { console.log(text); },
    printError: function (text) { console.error(text); },
    showBox: function (number, text, title, yesNo) {
      openBoxes.push({number: number, text: text, title: title, yesNo: yesNo});
      if (openBoxes.length === 1) showFirstBox();
    },
    endBoxes: function() {
      openBoxes = [];
      if (box.open) box.close();
    },
    savedFile: function(kind, outcome, path, line) {
      if (outcome !== 'saved') {
        say(line);
        return;
      }
      var name = path.substring(path.lastIndexOf('/') + 1);
      download(name, fileSystem.readFile(path), savedFileTypes[kind] || 'application/octet-stream');
      say('Picture saved: ' + name);
    },
    ended: function(status, reason) {
      if (ended) return;
      ended = true;
      window.skellPage.endBoxes();
      var text = status < 0 ? 'The game stopped: ' + (reason || 'an internal error') + '.'
                            : 'The game ended (exit code ' + status + ').';
      document.getElementById('ended-text').textContent = text;
      document.getElementById('download-recording').hidden = replaying !== null;
      document.getElementById('copy-link').hidden = replaying !== null;
      if (replaying === null) window.skellRecordings.sessionEnded();
      endedPanel.hidden = false;
      document.body.dataset.exitCode = String(status);
      showFocus();
      document.getElementById('start-again').focus();
    },
  };

  // The module ends by throwing its exit status through the page's event loop: the end is shown
  // above, and the throw is not an error of the page.
  window.addEventListener('error', function (event) {
    if (event.error && event.error.name === 'ExitStatus') event.preventDefault();
  });

  canvas.focus();
  showFocus();
})();
