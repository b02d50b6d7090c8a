// The on-screen controls' rules, without the page: which control lies under a finger, which
// control each finger holds as it goes down, slides and lifts, and the keys that go down and up
// as a result. The page (touch.js) feeds them the fingers and tells the game the keys; the
// browser tests load the same file under Node (tests/web/touch_rules_test.mjs).
'use strict';

(function (exported) {
  // The controls in the game's numbering (touch_web.cpp's touch_control).
  var CONTROLS = ['up', 'down', 'left', 'right', 'jump', 'back', 'start', 'pause'];
  var DIRECTIONS = ['up', 'down', 'left', 'right'];
  // The D-pad's middle, as a share of its smaller side: a finger there holds no direction.
  var DPAD_MIDDLE = 0.15;

  function isDirection(control) { return DIRECTIONS.indexOf(control) >= 0; }

  function inside(rect, x, y) {
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
  }

  // What lies under the point (x, y) of a layout {dpad: rect, buttons: [{control, rect}]}: a
  // button's control; on the D-pad the direction of the arm along the larger offset from its
  // middle, or 'middle' near it; null for no control.
  function controlAt(layout, x, y) {
    for (var i = 0; i < layout.buttons.length; ++i) {
      if (inside(layout.buttons[i].rect, x, y)) return layout.buttons[i].control;
    }
    var pad = layout.dpad;
    if (!pad || !inside(pad, x, y)) return null;
    var dx = x - (pad.left + pad.right) / 2, dy = y - (pad.top + pad.bottom) / 2;
    var middle = DPAD_MIDDLE * Math.min(pad.right - pad.left, pad.bottom - pad.top);
    if (Math.abs(dx) <= middle && Math.abs(dy) <= middle) return 'middle';
    if (Math.abs(dx) >= Math.abs(dy)) return dx < 0 ? 'left' : 'right';
    return dy < 0 ? 'up' : 'down';
  }

  // A finger as it goes down on `under` (controlAt's answer): it holds that control; one on the
  // D-pad's middle holds nothing yet but may slide onto an arm; one on no control never holds any.
  function fingerDown(under) {
    if (under === null) return {held: null, out: true};
    if (under === 'middle') return {held: null, out: false, onDpad: true};
    return {held: under, out: false, onDpad: isDirection(under)};
  }

  // The finger after it moved onto `under`. On the D-pad a slide hands the direction over (the
  // middle keeps it); leaving its control lets go, and the finger holds nothing until it lifts.
  function fingerMoved(finger, under) {
    if (finger.out) return finger;
    if (finger.onDpad && isDirection(under)) return {held: under, out: false, onDpad: true};
    if (finger.onDpad && under === 'middle') return finger;
    if (under === finger.held && under !== null) return finger;
    return {held: null, out: true};
  }

  // Every finger on the controls and what it holds. Each change answers the keys that went down
  // or up, as [{control, down}] in order (a slide: the old direction up, then the new one down);
  // a control held by two fingers goes up when the last of them lets go.
  function TouchHolds() {
    this.fingers = new Map();  // identifier -> finger
    this.holders = {};         // control -> how many fingers hold it
  }

  TouchHolds.prototype.change = function (id, finger) {
    var before = this.fingers.get(id);
    var oldHeld = before ? before.held : null, newHeld = finger ? finger.held : null;
    if (finger) this.fingers.set(id, finger);
    else this.fingers.delete(id);
    var keys = [];
    if (oldHeld === newHeld) return keys;
    if (oldHeld !== null) {
      this.holders[oldHeld] -= 1;
      if (this.holders[oldHeld] === 0) keys.push({control: oldHeld, down: false});
    }
    if (newHeld !== null) {
      this.holders[newHeld] = (this.holders[newHeld] || 0) + 1;
      if (this.holders[newHeld] === 1) keys.push({control: newHeld, down: true});
    }
    return keys;
  };

  TouchHolds.prototype.down = function (id, under) {
    var keys = this.fingers.has(id) ? this.change(id, null) : [];
    return keys.concat(this.change(id, fingerDown(under)));
  };

  TouchHolds.prototype.move = function (id, under) {
    var finger = this.fingers.get(id);
    return finger ? this.change(id, fingerMoved(finger, under)) : [];
  };

  // A finger lifted, or cancelled by the browser: it lets go of what it holds.
  TouchHolds.prototype.up = function (id) {
    return this.fingers.has(id) ? this.change(id, null) : [];
  };

  // Every finger let go at once: the page was hidden or lost the focus, or the controls went.
  TouchHolds.prototype.upAll = function () {
    var keys = [];
    var self = this;
    Array.from(this.fingers.keys()).forEach(function (id) { keys = keys.concat(self.up(id)); });
    return keys;
  };

  TouchHolds.prototype.held = function () {
    var held = [];
    for (var control in this.holders) {
      if (this.holders[control] > 0) held.push(control);
    }
    return held;
  };

  exported.CONTROLS = CONTROLS;
  exported.controlAt = controlAt;
  exported.TouchHolds = TouchHolds;
})(typeof module === 'object' && module.exports ? module.exports : (window.skellTouchRules = {}));
