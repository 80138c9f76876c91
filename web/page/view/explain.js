// SPDX-License-Identifier: GPL-3.0-or-later
// The "why +1.2?" panel: the engine's static evaluation of the position on show, term by term.

/** @typedef {import('../state/store.js').State} State */
/** @typedef {import('../engine/explain.js').Explanation} Explanation */
/** @typedef {import('../engine/explain.js').Term} Term */

/** Centipawns as pawns with a sign: +1.25, -0.40, 0.00. @param {number} cp */
export const pawns = cp => (cp > 0 ? '+' : '') + (cp / 100).toFixed(2);

/** One side's value of a term blended by the phase, in centipawns. @param {{ mg: number, eg: number }} v @param {Explanation['weights']} w */
export const blended = (v, w) => (w.mg * v.mg + w.eg * v.eg) / w.span;

/** The terms the panel shows: those that are not 0 for either side, then the total. @param {Explanation} e */
const shownTerms = e => [...e.terms.filter(t => t.white.mg || t.white.eg || t.black.mg || t.black.eg), e.total];

/**
 * The panel's rows as text: each shown term's name, White's and Black's values blended by the phase,
 * and the difference the engine gives.
 * @param {Explanation} e
 */
export function explainRows(e) {
    return shownTerms(e).map(t => [t.name, pawns(blended(t.white, e.weights)), pawns(blended(t.black, e.weights)), pawns(t.blend)]);
}

/** A term's values before the blend, for its row's tooltip. @param {Term} t */
const phasesText = t =>
    `middlegame ${pawns(t.white.mg)} and ${pawns(t.black.mg)}, endgame ${pawns(t.white.eg)} and ${pawns(t.black.eg)} (White and Black)`;

/** The phase in words. @param {Explanation} e */
export function phaseText(e) {
    const mg = Math.round((100 * e.weights.mg) / e.weights.span);
    const draw = e.drawn ? ' · Drawn: no pawns, rooks or queens, at most one knight or bishop a side' : '';
    return `Phase: ${mg}% middlegame, ${100 - mg}% endgame (material ${e.material})${draw}`;
}

/** @param {HTMLElement} el the panel's details element, with a summary and a body */
export function createExplainPanel(el) {
    const title = /** @type {HTMLElement} */ (el.querySelector('.explain-score'));
    const body = /** @type {HTMLElement} */ (el.querySelector('.explain-body'));
    /** @type {Explanation | null | undefined} */
    let drawn;

    /** @param {State} state */
    function draw(state) {
        const e = state.explain && state.explain.fen === state.tree.cursor.fen ? state.explain : null;
        if (e === drawn) return;
        drawn = e;
        title.textContent = e ? pawns(e.score) : '…';
        body.replaceChildren();
        if (!e) return;
        const table = document.createElement('table');
        const head = table.createTHead().insertRow();
        for (const h of ['', 'White', 'Black', 'White − Black']) head.appendChild(document.createElement('th')).textContent = h;
        const rows = table.createTBody();
        const terms = shownTerms(e);
        explainRows(e).forEach((cells, n) => {
            const row = rows.insertRow();
            row.dataset.term = cells[0];
            row.title = phasesText(terms[n]);
            cells.forEach((c, i) => (row.appendChild(document.createElement(i ? 'td' : 'th')).textContent = c));
        });
        const phase = document.createElement('p');
        phase.className = 'explain-phase';
        phase.textContent = phaseText(e);
        body.append(table, phase);
    }
    return { draw };
}
