// SPDX-License-Identifier: GPL-3.0-or-later
// The attack counts over the board, one cell a square, from the engine's views of the position on show.
import { SQUARES_8_TO_1 } from '../rules.js';
import { attackCount } from '../engine/uci.js';

/** @typedef {import('../state/store.js').State} State */

/** @param {HTMLElement} el @param {HTMLElement} legend */
export function createOverlay(el, legend) {
    /** @type {Map<string, HTMLElement>} */
    const cells = new Map();
    for (const sq of SQUARES_8_TO_1) {
        const cell = document.createElement('div');
        cell.className = 'cell';
        cell.dataset.square = sq;
        cell.innerHTML = '<span class="w-count"></span><span class="b-count"></span>';
        cells.set(sq, cell);
        el.appendChild(cell);
    }
    let drawn = '';

    /** @param {State} state */
    function draw(state) {
        const on = state.options.views.attacks;
        const views = state.views;
        const maps = on && views && views.fen === state.tree.cursor.fen ? views.maps : null;
        const key = [on, state.orientation, maps ? views?.fen : ''].join('|');
        if (key === drawn) return;
        drawn = key;
        el.classList.toggle('flipped', state.orientation === 'black');
        el.hidden = !on;
        legend.hidden = !on;
        for (const [sq, cell] of cells) {
            const w = maps ? attackCount(maps.white[sq]) : 0;
            const b = maps ? attackCount(maps.black[sq]) : 0;
            cell.dataset.w = String(w);
            cell.dataset.b = String(b);
            cell.children[0].textContent = w ? String(w) : '';
            cell.children[1].textContent = b ? String(b) : '';
        }
    }
    return { draw };
}
