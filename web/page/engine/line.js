// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's line on show and the scores it leaves: the one place that writes either.
import { pvToSan } from '../rules.js';
import { line } from '../state/game.js';
import { whiteScore } from './uci.js';

/** @typedef {import('../state/store.js').State} State */

/**
 * Records a search's score of the position fen (centipawns for White): the deepest search's stays, but
 * the search of the position on show always writes (its score is the one the bar shows).
 * @param {State} state
 * @param {string} fen
 * @param {number} v
 * @param {number} depth
 * @param {boolean} live
 * @param {string[]} [pv] the line of the search, its first move the engine's best
 */
export function recordScore(state, fen, v, depth, live, pv) {
    const prev = state.scores.get(fen);
    if (!prev || depth >= prev.depth || live) state.scores.set(fen, { v, depth, pv: pv || prev?.pv });
}

/**
 * An info line of a search of fen into what is on show: the stats it gives replace theirs, a PV replaces
 * the line (and its position); what it leaves out stays until the line is cleared.
 * @param {State} state
 * @param {any} info
 * @param {string} fen
 * @param {boolean} pondering
 * @param {{ fen: string, pv: string[], san: string[] }[]} [shown] every PV shown, for the tests
 * @param {string} [of] the position the search is for, where it is not fen (a ponder's: the game's end)
 */
export function showInfo(state, info, fen, pondering, shown, of = fen) {
    /** @type {import('../state/store.js').Info} */
    const line = (state.info = state.info || {});
    line.of = of;
    if (info.nodes !== undefined) line.nodes = info.nodes;
    const nps = info.nps ?? (info.time > 0 && info.nodes !== undefined ? Math.round((info.nodes / info.time) * 1000) : undefined);
    if (nps !== undefined) line.nps = nps;
    if (info.depth === undefined || !info.pv) return;
    // The engine's PV can end in moves left from an earlier line that are not legal in it: show the legal part.
    const { san } = pvToSan(fen, info.pv);
    if (shown) {
        shown.push({ fen, pv: info.pv, san });
        if (shown.length > 4000) shown.splice(0, 1000);
    }
    Object.assign(line, { fen, pondering, depth: info.depth, score: info.score, san, pv: info.pv.slice(0, san.length) });
    state.note = '';
    const v = whiteScore(info.score, fen.split(' ')[1]);
    if (v !== null && !pondering) recordScore(state, fen, v, info.depth, fen === state.tree.cursor.fen, info.pv);
}

/** Whether the line on show is a line of the position on show (not a ponder's). @param {State} state */
export function lineOnShow(state) {
    const i = state.info;
    return !!(i && i.pv && !i.pondering && i.fen === state.tree.cursor.fen);
}

/**
 * Whether what is on show belongs to the game as it stands: the search it comes from is of a position
 * of the game's line (a take back removes the positions, and with them their lines).
 * @param {State} state
 */
export function lineInGame(state) {
    const of = state.info && state.info.of;
    return !of || [state.tree.root, ...line(state.tree)].some(n => n.fen === of);
}

/** No line on show. @param {State} state */
export function clearInfo(state) {
    state.info = null;
    state.note = '';
}
