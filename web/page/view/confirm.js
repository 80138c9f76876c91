// SPDX-License-Identifier: GPL-3.0-or-later
// The question over the board before a new game throws the moves of this one away.
/** @typedef {import('../state/store.js').State} State */

/** @param {HTMLElement} box @param {(yes: boolean) => void} answer */
export function createConfirm(box, answer) {
    let drawn = '';
    box.addEventListener('click', e => {
        const b = /** @type {HTMLElement} */ (e.target).closest('button');
        answer(!!b && b.id === 'confirm-yes');
    });

    /** @param {State} state */
    function draw(state) {
        const key = state.confirm ? String(state.confirm.moves) : '';
        if (key === drawn) return;
        drawn = key;
        box.hidden = !state.confirm;
        if (!state.confirm) return;
        const n = state.confirm.moves;
        /** @type {HTMLElement} */ (box.querySelector('p')).textContent = `Start a new game? The ${n} move${n === 1 ? '' : 's'} of this one will be lost.`;
        /** @type {HTMLElement} */ (box.querySelector('#confirm-no')).focus();
    }
    return { draw };
}
