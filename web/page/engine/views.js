// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's own views of the position on show: attack counts, hanging material and the pieces it can win.
import { Chess } from 'chess.js';
import { positionLine, sendAsFen } from '../state/game.js';
import { fenProblem } from '../rules.js';
import { latestCommand } from './request.js';
import { parseAttacks, parseCaptures, parseHung } from './uci.js';

/** @typedef {import('./context.js').Ctx} Ctx */
/** @param {string} c */
const other = c => (c === 'w' ? 'b' : 'w');

/**
 * The views out of the output of the console commands for fen (and for fen with the other side to move
 * when swapOk).
 * @param {string[]} out
 * @param {string} fen
 * @param {boolean} swapOk
 */
export function readViews(out, fen, swapOk) {
    const turn = fen.split(' ')[1];
    const maps = parseAttacks(out);
    const hungLines = out.filter(l => l.startsWith('hung value:'));
    const hung = { [turn]: parseHung(hungLines.slice(0, 1)), [other(turn)]: swapOk ? parseHung(hungLines.slice(1)) : null };
    const lists = parseCaptures(out);
    const board = new Chess(fen);
    // the pieces of colour c that a capture of the other side wins
    const targets = (/** @type {{ to: string, gain: number }[] | undefined} */ list, /** @type {string} */ c) =>
        [...new Set((list || []).filter(m => m.gain > 0 && board.get(/** @type {any} */ (m.to))?.color === c).map(m => m.to))].sort();
    const hanging = { [other(turn)]: targets(lists[0], other(turn)), [turn]: swapOk ? targets(lists[1], turn) : [] };
    return { fen, maps, hung, hanging };
}

/** @param {Ctx} ctx */
export function createViews(ctx) {
    const { state, client } = ctx;
    const send = latestCommand(state, client, 'views');

    /** Asks for the views of the position on show; a request still waiting for the engine is taken back. */
    function request() {
        const node = state.tree.cursor;
        if (!state.options.views.attacks && !state.options.views.hung) return send(node.fen, null, {});
        // hung gives the side to move's material under threat, and captures the moves that win the other
        // side's. The other side's hung and the side to move's threatened pieces come from the same position
        // with the other side to move, when that is legal.
        const lines = [positionLine(state.tree, node), 'attacks', 'hung', 'captures'];
        const f = node.fen.split(' ');
        const swapped = [f[0], other(f[1]), f[2], '-', '0', '1'].join(' ');
        const swapOk = fenProblem(swapped) === null;
        if (swapOk) lines.push(`position fen ${swapped}`, 'hung', 'captures');
        send(node.fen, lines, {
            onAnswer: out => {
                state.views = readViews(out, node.fen, swapOk);
                ctx.redraw();
            },
            fault: () => sendAsFen(node) && request(),
        });
    }
    return { request };
}
