// SPDX-License-Identifier: GPL-3.0-or-later
// The two clocks over and under the board, and whose they are.
import { formatClock } from '../state/clock.js';
import { colourName, other } from '../state/store.js';

/** @typedef {import('../state/store.js').State} State */
/** @typedef {import('../state/clock.js').Clock} Clock */

/** @param {Clock} clock */
export function createClocks(clock) {
    const $ = (/** @type {string} */ id) => /** @type {HTMLElement} */ (document.getElementById(id));
    let drawn = '';

    /** @param {State} state */
    function draw(state) {
        const key = [state.orientation, state.mode, state.human, clock.running(), formatClock(clock.left('w'), clock.mode()), formatClock(clock.left('b'), clock.mode())].join('|');
        if (key === drawn) return;
        drawn = key;
        const bottom = state.orientation === 'white' ? 'w' : 'b';
        const playing = state.mode === 'play';
        for (const [where, c] of [['bottom', bottom], ['top', other(bottom)]]) {
            const el = $(`clock-${where}`);
            const left = clock.left(c);
            el.textContent = playing ? formatClock(left, clock.mode()) : '–';
            el.classList.toggle('running', clock.running() === c);
            el.classList.toggle('low', clock.mode() === 'clock' && left < 10000);
            const who = playing ? (c === state.human ? 'You' : 'Vossik') : '';
            $(`clock-${where}-name`).textContent = colourName(c) + (who ? ` · ${who}` : '');
        }
    }
    return { draw };
}
