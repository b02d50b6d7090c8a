// The on-screen controls' rules as decision tables, under Node without a browser: what lies under
// a finger, and which keys go down and up as fingers go down, slide, lift and are cancelled.
//
//   node --test tests/web/touch_rules_test.mjs
import {describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {createRequire} from 'node:module';

const require = createRequire(import.meta.url);
const {controlAt, TouchHolds} = require('../../runtime/host/platform/web/page/touch_rules.js');

// A D-pad of 150 by 150 at (0, 0), and two buttons beside it.
const layout = {
  dpad: {left: 0, top: 0, right: 150, bottom: 150},
  buttons: [
    {control: 'jump', rect: {left: 200, top: 0, right: 280, bottom: 80}},
    {control: 'back', rect: {left: 200, top: 100, right: 260, bottom: 150}},
  ],
};

describe('touch rules', () => {
  test('what lies under a point', () => {
    const cases = [
      [10, 75, 'left'], [140, 75, 'right'], [75, 5, 'up'], [75, 145, 'down'],
      [75, 75, 'middle'], [90, 80, 'middle'],    // within 15 % of the side from the middle
      [20, 30, 'left'], [30, 20, 'up'],          // a corner goes to the arm of the larger offset
      [150, 75, null], [-1, 75, null],           // the right and bottom edges lie outside
      [240, 40, 'jump'], [259, 149, 'back'], [180, 40, null], [260, 120, null],
    ];
    for (const [x, y, expected] of cases) assert.equal(controlAt(layout, x, y), expected, `(${x}, ${y})`);
    assert.equal(controlAt({dpad: null, buttons: []}, 10, 10), null);
  });

  // Each case: steps [event, finger, under] ('down' | 'move' | 'up' | 'upAll'), and the keys that
  // went down (+) and up (-) over the whole case, in order, then what is still held.
  const L = 'left', R = 'right', U = 'up', J = 'jump', B = 'back', M = 'middle';
  const cases = [
    {what: 'a tap', steps: [['down', 1, J], ['up', 1]], keys: ['+jump', '-jump'], held: []},
    {what: 'a direction held while Jump is tapped', steps: [['down', 1, L], ['down', 2, J], ['up', 2]],
     keys: ['+left', '+jump', '-jump'], held: ['left']},
    {what: 'a slide from Left to Right through the middle', steps: [['down', 1, L], ['move', 1, L], ['move', 1, M], ['move', 1, R]],
     keys: ['+left', '-left', '+right'], held: ['right']},
    {what: 'a slide from the middle onto an arm', steps: [['down', 1, M], ['move', 1, U], ['up', 1]],
     keys: ['+up', '-up'], held: []},
    {what: 'a finger that leaves the D-pad lets go and holds nothing when it comes back',
     steps: [['down', 1, L], ['move', 1, null], ['move', 1, L], ['move', 1, R], ['up', 1]], keys: ['+left', '-left'], held: []},
    {what: 'a finger that slides from Jump onto another control lets go and presses nothing',
     steps: [['down', 1, J], ['move', 1, B], ['move', 1, J], ['move', 1, L]], keys: ['+jump', '-jump'], held: []},
    {what: 'a finger from a button onto the D-pad presses no direction', steps: [['down', 1, B], ['move', 1, R]],
     keys: ['+back', '-back'], held: []},
    {what: 'a finger down on no control never holds one', steps: [['down', 1, null], ['move', 1, J], ['move', 1, L]],
     keys: [], held: []},
    {what: 'two fingers on one control: it goes up with the last', steps: [['down', 1, J], ['down', 2, J], ['up', 1], ['up', 2]],
     keys: ['+jump', '-jump'], held: []},
    {what: 'two fingers on the D-pad hold two directions', steps: [['down', 1, L], ['down', 2, U], ['move', 2, L], ['up', 1]],
     keys: ['+left', '+up', '-up'], held: ['left']},
    {what: 'every finger let go at once (hidden page, lost focus)', steps: [['down', 1, L], ['down', 2, J], ['down', 3, B], ['upAll']],
     keys: ['+left', '+jump', '+back', '-left', '-jump', '-back'], held: []},
    {what: 'a finger the rules never saw go down', steps: [['move', 7, L], ['up', 7]], keys: [], held: []},
    {what: 'a finger that goes down again without its lift first lets go before', steps: [['down', 1, L], ['down', 1, J]],
     keys: ['+left', '-left', '+jump'], held: ['jump']},
  ];

  test('which keys go down and up as fingers go down, slide and lift', () => {
    for (const {what, steps, keys, held} of cases) {
      const holds = new TouchHolds();
      const seen = [];
      for (const [event, id, under] of steps) {
        const changes = event === 'upAll' ? holds.upAll() : holds[event](id, under);
        for (const change of changes) seen.push((change.down ? '+' : '-') + change.control);
      }
      assert.deepEqual(seen, keys, what);
      assert.deepEqual(holds.held(), held, what);
    }
  });
});
