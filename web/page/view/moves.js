// SPDX-License-Identifier: GPL-3.0-or-later
// The move list: the line through the cursor, numbered, its current move marked, the result at its end.
import { line } from '../state/game.js';

/** @typedef {import('../state/store.js').State} State */

/** @param {HTMLElement} ol @param {(ply: number) => void} goTo */
export function createMoves(ol, goTo) {
    let drawn = '';
    ol.addEventListener('click', e => {
        const b = /** @type {HTMLElement} */ (e.target).closest('button.move[data-ply]');
        if (b instanceof HTMLElement) goTo(Number(b.dataset.ply));
    });

    /** @param {State} state */
    function draw(state) {
        const nodes = line(state.tree);
        const ply = state.tree.cursor.ply;
        const over = state.over;
        const key = [nodes.map(n => n.id).join(), ply, over ? over.text : ''].join('|');
        if (key === drawn) return;
        drawn = key;
        const frag = document.createDocumentFragment();
        const startFields = state.tree.startFen.split(' ');
        const startTurn = startFields[1];
        const startNo = Number(startFields[5]) || 1;
        /** @type {HTMLLIElement | null} */
        let li = null;
        nodes.forEach((m, i) => {
            const white = (startTurn === 'w') === (i % 2 === 0);
            if (white || !li) {
                li = document.createElement('li');
                const no = document.createElement('span');
                no.className = 'no';
                no.textContent = `${startNo + Math.floor((i + (startTurn === 'b' ? 1 : 0)) / 2)}.`;
                li.appendChild(no);
                if (!white) {
                    const gap = document.createElement('span');
                    gap.className = 'move gap';
                    gap.textContent = '…';
                    li.appendChild(gap);
                }
                frag.appendChild(li);
            }
            const b = document.createElement('button');
            b.className = 'move' + (i + 1 === ply ? ' current' : '');
            b.textContent = m.san;
            b.dataset.ply = String(i + 1);
            li.appendChild(b);
        });
        if (over) {
            const res = document.createElement('li');
            res.className = 'result';
            res.textContent = `${over.result} — ${over.text}`;
            frag.appendChild(res);
        }
        ol.replaceChildren(frag);
        const cur = /** @type {HTMLElement | null} */ (ol.querySelector('.current'));
        if (cur) {
            const top = cur.offsetTop - ol.offsetTop;
            if (top < ol.scrollTop || top > ol.scrollTop + ol.clientHeight - 30) ol.scrollTop = top - ol.clientHeight / 2;
        } else if (ply === 0) ol.scrollTop = 0;
    }
    return { draw };
}
