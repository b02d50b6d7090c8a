// The on-screen controls for a touch screen: a D-pad, Jump, Back, Start and Pause. They show from
// the first touch, or from the start where the browser's main pointer is coarse, and hide at a
// key typed on a keyboard. Which control each finger holds follows touch_rules.js; the game hears
// each control's key go down and up (skell_web_touch_control), as it hears a pad's. A finger
// that leaves its control, a cancelled touch, a hidden page or a lost focus lets go.
'use strict';

(function () {
  var rules = window.skellTouchRules;
  var holds = new rules.TouchHolds();
  var shown = false;
  var controls = null;  // {panel, dpad, buttons: [{control, element}]}

  // The controls as elements of the page, hidden until a touch screen is seen.
  function makeControls() {
    var panel = document.createElement('div');
    panel.id = 'touch-controls';
    panel.hidden = true;
    var dpad = document.createElement('div');
    dpad.id = 'touch-dpad';
    dpad.setAttribute('aria-label', 'Arrows');
    [['up', '\u25b2'], ['left', '\u25c0'], ['right', '\u25b6'], ['down', '\u25bc']].forEach(function (arm) {
      var element = document.createElement('span');
      element.className = 'touch-arm';
      element.dataset.control = arm[0];
      element.textContent = arm[1];
      dpad.appendChild(element);
    });
    var buttonGroup = document.createElement('div');
    buttonGroup.id = 'touch-buttons';
    var buttons = [['jump', 'Jump'], ['back', 'Back'], ['start', 'Start'], ['pause', 'Pause']].map(function (button) {
      var element = document.createElement('span');
      element.className = 'touch-button';
      element.dataset.control = button[0];
      element.textContent = button[1];
      buttonGroup.appendChild(element);
      return {control: button[0], element: element};
    });
    panel.appendChild(dpad);
    panel.appendChild(buttonGroup);
    document.body.appendChild(panel);
    return {panel: panel, dpad: dpad, buttons: buttons};
  }

  function rectOf(element) {
    var r = element.getBoundingClientRect();
    return {left: r.left, top: r.top, right: r.right, bottom: r.bottom};
  }

  // Where the controls are now, for touch_rules.js.
  function layout() {
    return {
      dpad: rectOf(controls.dpad),
      buttons: controls.buttons.map(function (button) { return {control: button.control, rect: rectOf(button.element)}; }),
    };
  }

  // Whether the game's module runs (and has not ended), so that it can be told the keys.
  function gameReady() {
    return typeof Module === 'object' && Module.calledRun && !!Module._skell_web_touch_control &&
           document.body.dataset.exitCode === undefined;
  }

  // The keys that went down and up, to the game, and the controls drawn held or not.
  function tell(keys) {
    keys.forEach(function (key) {
      if (gameReady()) Module._skell_web_touch_control(rules.CONTROLS.indexOf(key.control), key.down ? 1 : 0);
      var element = controls.panel.querySelector('[data-control="' + key.control + '"]');
      if (element) element.classList.toggle('held', key.down);
    });
  }

  // The game lays the frame out for the controls' page: told once the module runs.
  function tellScreen() {
    if (document.body.dataset.exitCode !== undefined) return;
    if (!gameReady()) {
      setTimeout(tellScreen, 50);
      return;
    }
    Module._skell_web_touch_screen(shown ? 1 : 0);
    window.dispatchEvent(new Event('resize'));  // the canvas's size changed with the layout
  }

  function show(on) {
    if (on === shown) return;
    if (!on) tell(holds.upAll());
    shown = on;
    controls.panel.hidden = !on;
    document.body.classList.toggle('touch', on);
    tellScreen();
  }

  function onTouch(event) {
    show(true);
    var onControls = controls.panel.contains(event.target);
    if (!onControls) return;  // the canvas, the bar and the dialogs keep their own touches
    event.preventDefault();   // no mouse events, no selection, no menu
    var where = event.type === 'touchstart' ? layout() : null;
    for (var i = 0; i < event.changedTouches.length; ++i) {
      var touch = event.changedTouches[i];
      if (event.type === 'touchstart') {
        tell(holds.down(touch.identifier, rules.controlAt(where, touch.clientX, touch.clientY)));
      } else if (event.type === 'touchmove') {
        where = where || layout();
        tell(holds.move(touch.identifier, rules.controlAt(where, touch.clientX, touch.clientY)));
      } else {
        tell(holds.up(touch.identifier));
      }
    }
  }

  controls = makeControls();
  ['touchstart', 'touchmove', 'touchend', 'touchcancel'].forEach(function (type) {
    document.addEventListener(type, onTouch, {passive: false, capture: true});
  });
  controls.panel.addEventListener('contextmenu', function (event) { event.preventDefault(); });
  document.addEventListener('visibilitychange', function () {
    if (document.hidden) tell(holds.upAll());
  });
  window.addEventListener('blur', function () { tell(holds.upAll()); });
  // A key typed on a keyboard: the player plays with keys, and the controls go.
  document.addEventListener('keydown', function (event) {
    if (event.isTrusted) show(false);
  }, true);

  if (window.matchMedia && window.matchMedia('(pointer: coarse)').matches) show(true);
})();
