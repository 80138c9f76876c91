// SPDX-License-Identifier: GPL-3.0-or-later
// A page whose engine cannot run: the actions take no move, start no search and run no clock, and the status
// line says so whatever the action, with the real state and clock and controllers that count their calls.
import test from 'node:test';
import assert from 'node:assert/strict';
import { createGameActions } from '../page/actions/game.js';
import { createClock } from '../page/state/clock.js';
import { defaults } from '../page/state/options.js';
import { createState, movableColour } from '../page/state/store.js';

const START = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';

function page() {
    const calls = [];
    const counted = name => new Proxy({}, { get: (_, f) => () => calls.push(`${name}.${String(f)}`) });
    const options = { ...defaults(), tc: 'clock' };
    const state = createState(options, START);
    const ticks = [];
    const clock = createClock({ now: () => 0, every: () => (ticks.push(1), () => {}), onFlag: () => {}, onTick: () => {} });
    const ctx = { state, clock, redraw: () => {}, redrawSoon: () => {}, save: () => {}, probe: {} };
    const controllers = { play: counted('play'), analysis: counted('analysis'), views: counted('views'), explain: counted('explain') };
    const act = createGameActions(/** @type {any} */ (ctx), () => /** @type {any} */ (controllers));
    return { state, clock, act, calls, ticks };
}

test('without an engine the page takes no move, starts no search and runs no clock', () => {
    const { state, clock, act, calls, ticks } = page();
    act.newGame();
    assert.equal(movableColour(state), 'w', 'a page with its engine takes the first move');
    act.engineUnavailable('This page cannot run its engine here: …');
    assert.equal(state.unavailable, 'This page cannot run its engine here: …');
    assert.equal(clock.running(), null);
    assert.equal(movableColour(state), undefined);
    calls.length = 0;
    ticks.length = 0;
    act.boardMove('e2', 'e4');
    act.typedMove('e4');
    act.startAnalysis();
    act.toggleAnalysis();
    act.scoreGame();
    act.reviewGame();
    assert.equal(state.tree.cursor.fen, START);
    assert.equal(state.analysing, false);
    assert.deepEqual(calls.filter(c => /analysis\.(start|scoreGame)/.test(c)), []);
    // a new game as Black, with the engine to move: no clock runs, and the status does not say it thinks
    state.options.side = 'b';
    act.newGame();
    assert.equal(clock.running(), null);
    assert.equal(ticks.length, 0);
    assert.deepEqual(state.status, { text: 'No engine in this page', kind: 'over' });
    act.setStatus('Vossik is thinking…');
    assert.equal(state.status.text, 'No engine in this page');
});
