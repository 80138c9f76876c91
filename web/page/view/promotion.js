// SPDX-License-Identifier: GPL-3.0-or-later
// The promotion choice: four pieces over the board while a promotion waits for its piece.
/** @typedef {import('../state/store.js').State} State */

const NAMES = Object.freeze({ q: 'queen', r: 'rook', b: 'bishop', n: 'knight' });

/** @param {HTMLElement} box @param {(piece: string) => void} choose @param {() => void} cancel */
export function createPromotion(box, choose, cancel) {
    let drawn = '';
    box.addEventListener('click', e => {
        const b = /** @type {HTMLElement} */ (e.target).closest('button[data-piece]');
        if (b instanceof HTMLElement && b.dataset.piece) choose(b.dataset.piece);
        else cancel();
    });

    /** @param {State} state */
    function draw(state) {
        const p = state.promotion;
        const key = p ? `${p.from}${p.to}${p.colour}` : '';
        if (key === drawn) return;
        drawn = key;
        box.hidden = !p;
        box.innerHTML = '';
        if (!p) return;
        for (const [piece, name] of Object.entries(NAMES)) {
            const b = document.createElement('button');
            b.className = 'promo-piece';
            const el = document.createElement('piece');
            el.className = `${name} ${p.colour === 'w' ? 'white' : 'black'}`;
            b.appendChild(el);
            b.title = `${name} (${piece.toUpperCase()})`;
            b.setAttribute('aria-label', name);
            b.dataset.piece = piece;
            box.appendChild(b);
        }
        /** @type {HTMLElement} */ (box.querySelector('button')).focus();
    }
    return { draw };
}
