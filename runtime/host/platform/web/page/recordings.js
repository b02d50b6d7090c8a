// Recordings kept in the browser and shared by link. Every session the page records is kept in the
// browser's storage (IndexedDB) as the game writes it, a chunk at a time, so that a tab closed
// while the game plays loses at most the last second; the page lists the last sessions, each to be
// replayed, downloaded or shared as a link (index.html#replay=<the recording in base64url>). A
// link opened replays its recording; a link the game cannot replay gets the game's one line on
// the bar, and the game starts as usual. Storage the browser refuses gets one line, and the game
// plays on unkept.
//
// The game writes its recording into the module's file system on the page's main thread (the
// game's threads hand their file writes to it), so the newly written bytes are read from there.
// page.js calls in as window.skellRecordings and lends the page's own helpers through attach().
'use strict';

(function () {
  var databaseName = 'skellwarden-recordings';
  var sessionStore = 'sessions';  // {id, startedAt (ms since 1970), lengthMs, size, ended}
  var chunkStore = 'chunks';      // {session, offset, bytes}, keyed [session, offset]
  var sessionsKept = 20;          // the newest sessions kept; older ones are dropped
  var keepEveryMs = 1000;
  // The largest recording a link carries: about twenty minutes of play, in a link of 350,000
  // characters, which browsers open readily (far longer ones load slowly or not at all).
  var largestLinkBytes = 256 << 10;
  var linkName = 'replay link';   // the recording's name in the lines about a link
  var programName = 'skellwarden';

  var page = null;  // the page's helpers: say, checkRecording, replayBytes, download, fileSystem
  var database = null;  // a promise of the IDBDatabase, rejected when the browser refuses storage
  var storageRefused = false;  // told once on the bar

  // The session being kept: its record, and how many of the recording's bytes are stored.
  var current = null;  // {record, path, keptBytes, startedMs, timer, writing, stopped, ending}

  function storageLine(error) {
    var name = error && error.name ? error.name : String(error);
    if (name === 'QuotaExceededError') return 'Sessions are not kept: the browser\'s storage for this page is full';
    return 'Sessions are not kept: the browser refuses to store them (' + name + ')';
  }

  function refuseStorage(error) {
    if (current) stopKeeping();
    if (storageRefused) return;
    storageRefused = true;
    if (page) page.say(storageLine(error));
  }

  // ---- The database ----
  function openDatabase() {
    return new Promise(function (resolve, reject) {
      var request = indexedDB.open(databaseName, 1);
      request.onupgradeneeded = function () {
        var db = request.result;
        db.createObjectStore(sessionStore, {keyPath: 'id', autoIncrement: true});
        db.createObjectStore(chunkStore, {keyPath: ['session', 'offset']});
      };
      request.onsuccess = function () { resolve(request.result); };
      request.onerror = function () { reject(request.error); };
      request.onblocked = function () { reject(new DOMException('another tab holds an older database', 'InvalidStateError')); };
    });
  }

  function withDatabase() {
    if (!database) {
      try {
        database = openDatabase();
      } catch (error) {
        database = Promise.reject(error);
      }
      database.catch(refuseStorage);
    }
    return database;
  }

  // Runs `work(sessions, chunks, give)` in one transaction over both stores; resolves, once the
  // transaction is complete, with what its requests gave.
  function transact(mode, work) {
    return withDatabase().then(function (db) {
      return new Promise(function (resolve, reject) {
        var transaction = db.transaction([sessionStore, chunkStore], mode);
        var result;
        var give = function (value) { result = value; };
        transaction.oncomplete = function () { resolve(result); };
        transaction.onabort = function () { reject(transaction.error || new DOMException('aborted', 'AbortError')); };
        try {
          work(transaction.objectStore(sessionStore), transaction.objectStore(chunkStore), give);
        } catch (error) {
          try { transaction.abort(); } catch (ignored) { /* already ended */ }
          reject(error);
        }
      });
    });
  }

  function chunksOf(id) { return IDBKeyRange.bound([id, 0], [id, Infinity]); }

  // ---- Keeping the session as the game writes it ----
  // The bytes the game wrote since the last time; null for none (or no file: nothing recorded).
  function newBytes(session) {
    var fs = page.fileSystem();
    var size = 0;
    try {
      size = fs.stat(session.path).size;
    } catch (error) {
      return null;
    }
    if (size <= session.keptBytes) return null;
    var bytes = new Uint8Array(size - session.keptBytes);
    var stream = fs.open(session.path, 'r');
    try {
      fs.read(stream, bytes, 0, bytes.length, session.keptBytes);
    } finally {
      fs.close(stream);
    }
    return bytes;
  }

  // Stores what the game wrote since the last time, and the session's length; `ended` marks the
  // session whole.
  function storeNewBytes(session, ended) {
    if (session.stopped) return null;
    var bytes = newBytes(session);
    if (!bytes && !ended) return null;
    var record = Object.assign({}, session.record, {
      lengthMs: Math.round(performance.now() - session.startedMs),
      size: session.keptBytes + (bytes ? bytes.length : 0),
      ended: session.record.ended || !!ended,
    });
    return transact('readwrite', function (sessions, chunks) {
      if (bytes) chunks.put({session: record.id, offset: session.keptBytes, bytes: bytes});
      sessions.put(record);
    }).then(function () {
      session.record = record;
      session.keptBytes = record.size;
    });
  }

  // One write at a time: a tick that finds one under way leaves the new bytes to the next tick;
  // the session's end waits for it and stores the rest.
  function keepNewBytes(ended) {
    var session = current;
    if (!session || session.stopped || session.record.id === undefined) return Promise.resolve();
    if (session.writing && !ended) return session.writing;
    var write = (session.writing || Promise.resolve()).then(function () { return storeNewBytes(session, ended); });
    var tracked = write.catch(refuseStorage).then(function () {
      if (session.writing === tracked) session.writing = null;
    });
    session.writing = tracked;
    return tracked;
  }

  function endKeeping() {
    var session = current;
    keepNewBytes(true).then(function () { if (!session.stopped) stopKeeping(); });
  }

  function stopKeeping() {
    current.stopped = true;
    clearInterval(current.timer);
  }

  // Drops the oldest sessions beyond the newest `sessionsKept`.
  function dropOldSessions(sessions, chunks) {
    sessions.getAllKeys().onsuccess = function (event) {
      var ids = event.target.result;
      for (var i = 0; i < ids.length - sessionsKept; ++i) {
        sessions.delete(ids[i]);
        chunks.delete(chunksOf(ids[i]));
      }
    };
  }

  // The game records this session into `path` of the module's file system: keep it.
  function keepSession(path) {
    current = {record: {startedAt: Date.now(), lengthMs: 0, size: 0, ended: false}, path: path, keptBytes: 0,
               startedMs: performance.now(), timer: 0, writing: null, stopped: false, ending: false};
    var session = current;
    transact('readwrite', function (sessions, chunks, give) {
      sessions.add(session.record).onsuccess = function (event) {
        give(event.target.result);
        dropOldSessions(sessions, chunks);
      };
    }).then(function (id) {
      session.record = Object.assign({}, session.record, {id: id});
      if (session.stopped) return;
      if (session.ending) {
        endKeeping();
        return;
      }
      session.timer = setInterval(function () { keepNewBytes(false); }, keepEveryMs);
      keepNewBytes(false);
    }).catch(refuseStorage);
  }

  // ---- Kept sessions read back ----
  function listSessions() {
    return transact('readonly', function (sessions, chunks, give) {
      sessions.getAll().onsuccess = function (event) { give(event.target.result); };
    }).then(function (records) {
      var shown = current && current.record.id !== undefined ? current.record.id : null;
      return records.filter(function (record) { return record.id !== shown; }).reverse();
    });
  }

  // A kept session's recording, closed as the game would have closed it when its tab was closed
  // while it played.
  function recordingOf(record) {
    return transact('readonly', function (sessions, chunks, give) {
      chunks.getAll(chunksOf(record.id)).onsuccess = function (event) { give(event.target.result); };
    }).then(function (stored) {
      var size = 0;
      for (var i = 0; i < stored.length && stored[i].offset === size; ++i) size += stored[i].bytes.length;
      var bytes = new Uint8Array(size);
      for (var j = 0, at = 0; at < size; ++j) {
        bytes.set(stored[j].bytes, at);
        at += stored[j].bytes.length;
      }
      return page.closeRecording(bytes);
    });
  }

  function fileNameOf(record) {
    var d = new Date(record.startedAt);
    var two = function (n) { return String(n).padStart(2, '0'); };
    return 'skellwarden-' + d.getFullYear() + two(d.getMonth() + 1) + two(d.getDate()) + '-' + two(d.getHours()) +
        two(d.getMinutes()) + two(d.getSeconds()) + '.rec';
  }

  function lengthText(ms) {
    var seconds = Math.round(ms / 1000);
    return Math.floor(seconds / 60) + ':' + String(seconds % 60).padStart(2, '0');
  }

  // ---- Links ----
  function base64url(bytes) {
    var text = '';
    for (var i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  // The bytes of a link's base64url text, or {problem} when it is none: only the alphabet's 64
  // characters, no padding, a length that whole bytes give, and no bits set past the last byte.
  function decodeLink(text) {
    if (text.length > Math.ceil(largestLinkBytes * 4 / 3)) {
      return {problem: 'larger than ' + (largestLinkBytes >> 10) + ' KiB, more than a link carries'};
    }
    var wrong = text.search(/[^A-Za-z0-9_-]/);
    if (wrong >= 0) return {problem: 'not base64url (character ' + (wrong + 1) + ' of the link)'};
    if (text.length % 4 === 1) return {problem: 'not base64url (a length no bytes give)'};
    var binary = atob(text.replace(/-/g, '+').replace(/_/g, '/') + '=='.slice(0, (4 - text.length % 4) % 4));
    var bytes = new Uint8Array(binary.length);
    for (var i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    if (base64url(bytes) !== text) return {problem: 'not base64url (bits set past its last byte)'};
    return {bytes: bytes};
  }

  function linkTo(bytes) {
    return location.origin + location.pathname + location.search + '#replay=' + base64url(bytes);
  }

  function copyLink(bytes) {
    if (bytes.length > largestLinkBytes) {
      page.say('This recording is too long for a link: download it instead');
      return;
    }
    var link = linkTo(bytes);
    navigator.clipboard.writeText(link).then(function () {
      page.say('A link to this replay is copied');
    }, function () {
      page.say('The browser refused the clipboard');
    });
  }

  // The recording a link at this start asks to replay, checked by the game: its bytes, or null
  // (the game starts as usual) after its one line on the bar when it cannot be replayed.
  function linkedRecording() {
    var found = /^#replay=(.*)$/.exec(location.hash);
    if (!found) return null;
    var decoded = decodeLink(found[1]);
    var problem = decoded.problem ? programName + ': --replay \'' + linkName + '\': ' + decoded.problem
                                  : page.checkRecording(linkName, decoded.bytes);
    if (problem) {
      page.say(problem);
      return null;
    }
    return decoded.bytes;
  }

  // ---- The list of kept sessions ----
  var dialog = document.getElementById('sessions');
  var list = document.getElementById('session-list');

  function rowButton(row, label, act) {
    var button = document.createElement('button');
    button.type = 'button';
    button.textContent = label;
    button.addEventListener('click', act);
    row.appendChild(button);
  }

  function showList() {
    list.replaceChildren();
    var note = function (text) {
      var item = document.createElement('li');
      item.textContent = text;
      list.appendChild(item);
    };
    listSessions().then(function (records) {
      if (records.length === 0) note('No sessions kept yet');
      records.forEach(function (record) {
        var row = document.createElement('li');
        var label = document.createElement('span');
        label.className = 'session';
        label.textContent = new Date(record.startedAt).toLocaleString() + ' · ' + lengthText(record.lengthMs);
        row.appendChild(label);
        var recording = function (then) {
          return function () {
            recordingOf(record).then(then).catch(function (error) { page.say(storageLine(error)); });
          };
        };
        rowButton(row, 'Replay', recording(function (bytes) {
          dialog.close();
          page.replayBytes(fileNameOf(record), bytes);
        }));
        rowButton(row, 'Download', recording(function (bytes) {
          page.download(fileNameOf(record), bytes, 'application/octet-stream');
        }));
        rowButton(row, 'Copy link', recording(copyLink));
        list.appendChild(row);
      });
    }, function (error) { note(storageLine(error)); });
    dialog.showModal();
  }

  document.getElementById('show-sessions').addEventListener('click', showList);
  document.getElementById('sessions-close').addEventListener('click', function () { dialog.close(); });
  dialog.addEventListener('close', function () { page.focusGame(); });

  // A tab that is hidden or closed stores what it has at once.
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') keepNewBytes(false);
  });
  window.addEventListener('pagehide', function () { keepNewBytes(false); });

  window.skellRecordings = {
    attach: function (helpers) {
      page = helpers;
      withDatabase();
    },
    keepSession: keepSession,
    linkedRecording: linkedRecording,
    copyLink: copyLink,
    // The game has ended: the rest of its recording is stored and the session marked whole.
    sessionEnded: function () {
      if (!current || current.stopped || current.ending) return;
      current.ending = true;
      if (current.record.id !== undefined) endKeeping();
    },
  };
})();
