// SPDX-License-Identifier: GPL-3.0-or-later
// The review on show: each side's summary, and for the move on show its scores before and after, its
// class, the better move with its line, and the reason in words.
import { scoreWords } from '../review/build.js';
import { lineText } from './panel.js';

/** @typedef {import('../state/store.js').State} State */

const NAMES = { inaccuracy: 'Inaccuracy', mistake: 'Mistake', blunder: 'Blunder' };

/** @param {HTMLElement} el */
export function createReviewView(el) {
    const $ = (/** @type {string} */ id) => /** @type {HTMLElement} */ (document.getElementById(id));
    let drawn = '';

    /** @param {State} state */
    function draw(state) {
        const review = state.review;
        const cursor = state.tree.cursor;
        const key = review ? [review.key, review.moves.filter(Boolean).length, review.done, cursor.id].join('|') : '';
        if (key === drawn) return;
        drawn = key;
        el.hidden = !review;
        /** @type {HTMLButtonElement} */ ($('review-prev')).disabled = !review || !review.marks.size;
        /** @type {HTMLButtonElement} */ ($('review-next')).disabled = !review || !review.marks.size;
        if (!review) return;
        const s = review.summary;
        for (const side of /** @type {const} */ (['w', 'b'])) {
            const row = $(`review-${side}`);
            const d = s && s[side];
            const cells = d
                ? [d.inaccuracy, d.mistake, d.blunder, `${d.averageLoss.toFixed(1)}%`, d.accuracy === null ? '–' : `${Math.round(d.accuracy)}%`]
                : ['…', '…', '…', '…', '…'];
            row.replaceChildren(...[side === 'w' ? 'White' : 'Black', ...cells].map((t, i) => {
                const td = document.createElement(i ? 'td' : 'th');
                td.textContent = String(t);
                return td;
            }));
        }
        const m = review.moves.find(r => r && r.node === cursor);
        const move = $('review-move');
        const why = $('review-why');
        if (!m) {
            move.textContent = review.done ? 'Reviewed. Click a move, or step from mistake to mistake.' : 'Reviewing…';
            why.textContent = '';
            return;
        }
        const parentFen = /** @type {import('../state/game.js').Node} */ (cursor.parent).fen;
        const head = `${lineText([cursor.san], parentFen, false)}: ${scoreWords(m.before)} → ${scoreWords(m.after)}`;
        const cls = m.cls ? ` · ${NAMES[/** @type {keyof typeof NAMES} */ (m.cls.name)]} (${m.loss.toFixed(1)}% of the winning chances)` : '';
        const better = m.cls && m.better ? ` · Better: ${lineText(m.better.line, parentFen, false)} (${scoreWords(m.better.score)})` : '';
        move.textContent = head + cls + better;
        move.className = m.cls ? m.cls.name : '';
        why.textContent = m.why || '';
        // the panel scrolls: the move's verdict in sight whenever it changes
        const box = el.closest('.panels');
        if (box instanceof HTMLElement) box.scrollTop = move.offsetTop - box.offsetTop - 44;
    }
    return { draw };
}
