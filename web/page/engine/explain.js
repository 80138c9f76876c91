// SPDX-License-Identifier: GPL-3.0-or-later
// The evaluation explained: the engine's `explain` of the position on show, and its reader.
import { positionLine } from '../state/game.js';
import { latestCommand } from './request.js';

/** @typedef {import('./context.js').Ctx} Ctx */
/**
 * One row of the display: a term's middlegame and endgame values for each side, and the difference
 * White minus Black blended by the phase (in centipawns, truncated as the engine truncates).
 * @typedef {{ name: string, white: { mg: number, eg: number }, black: { mg: number, eg: number }, blend: number }} Term
 */
/**
 * @typedef {object} Explanation
 * @property {string} fen the position explained
 * @property {Term[]} terms in the engine's order
 * @property {Term} total
 * @property {number} material the material that sets the phase
 * @property {{ mg: number, eg: number, span: number }} weights of the middlegame and the endgame, out of span
 * @property {boolean} drawn the score is 0 by the draw rule for bare minor pieces
 * @property {number} score the static score for White, in centipawns
 */

const ROW = /^(\S.*?)\s+(-?\d+)\s+(-?\d+)\s+(-?\d+)\s+(-?\d+)\s+(-?\d+)\s+(-?\d+)\s+(-?\d+)$/;

/**
 * The `explain` display in lines -> its terms, phase and score (without the fen), or null when there is
 * no complete display (an illegal position, a display cut short).
 * @param {string[]} lines
 * @returns {Omit<Explanation, 'fen'> | null}
 */
export function parseExplain(lines) {
    const at = lines.findIndex(l => l.startsWith('evaluation by term'));
    if (at < 0 || !/^term\s+mg\s+eg/.test(lines[at + 2] || '')) return null;
    /** @type {Term[]} */
    const terms = [];
    let i = at + 3;
    for (; i < lines.length; i++) {
        const m = ROW.exec(lines[i].trimEnd());
        if (!m) break;
        const [wm, we, bm, be, , , blend] = m.slice(2).map(Number);
        terms.push({ name: m[1], white: { mg: wm, eg: we }, black: { mg: bm, eg: be }, blend });
    }
    const total = terms.pop();
    const phase = /^phase: material (-?\d+), middlegame weight (-?\d+), endgame weight (-?\d+), of (\d+)$/.exec(lines[i] || '');
    const drawn = /^drawn: (yes|no)\b/.exec(lines[i + 1] || '');
    const score = /^score: (-?\d+) for white, /.exec(lines[i + 2] || '');
    if (!total || total.name !== 'total' || !terms.length || !phase || !drawn || !score) return null;
    const [material, mg, eg, span] = phase.slice(1).map(Number);
    return { terms, total, material, weights: { mg, eg, span }, drawn: drawn[1] === 'yes', score: Number(score[1]) };
}

/** @param {Ctx} ctx */
export function createExplain(ctx) {
    const { state, client } = ctx;
    const send = latestCommand(state, client, 'explain');

    /** Asks for the explanation of the position on show; a request still waiting for the engine is taken back. */
    function request() {
        const node = state.tree.cursor;
        send(node.fen, [positionLine(state.tree, node), 'explain'], {
            onAnswer: out => {
                const read = parseExplain(out);
                state.explain = read && { fen: node.fen, ...read };
                ctx.redraw();
            },
        });
    }
    return { request };
}
