// SPDX-License-Identifier: GPL-3.0-or-later
// The rule that weakens the lower levels of play, as scripts/match.py plays it: a depth, and random moves.
import { Chess } from 'chess.js';
import { parseCaptures } from './uci.js';
import { TOP_LEVEL, levelOf } from '../state/levels.js';

/** @typedef {import('../state/levels.js').Level} Level */

/** What a level adds to its go line: always a depth, since the engine keeps the last one given. @param {Level} level */
export function goLimit(level) {
    return `depth ${level.depth} `;
}

/** The depth every other search sends, since a level's depth would otherwise stay the engine's limit. */
export const FULL_DEPTH = goLimit(levelOf(TOP_LEVEL));

/** Whether this move is the level's random one: one draw of rng a move. @param {Level} level */
export function wantsRandom(level, rng = Math.random) {
    return level.random > 0 && rng() < level.random;
}

const UNITS = { p: 1, n: 3, b: 3, r: 5, q: 10, k: 0 };

/**
 * The legal moves of fen in coordinates, sorted, and the engine lines that ask for the captures
 * open to the opponent after each.
 * @param {string} fen
 */
export function resultRequest(fen) {
    const moves = new Chess(fen)
        .moves({ verbose: true })
        .map(m => m.from + m.to + (m.promotion || ''))
        .sort();
    const lines = moves.flatMap(m => [`position fen ${fen} moves ${m}`, 'captures']);
    return { moves, lines };
}

/**
 * Each move's material result in pawn units: what it takes and what its promotion adds, less the
 * most the opponent's best capture then wins (the engine's `captures` gains, one list a move).
 * @param {string} fen
 * @param {string[]} moves
 * @param {string[]} output
 */
export function materialResults(fen, moves, output) {
    const lists = parseCaptures(output);
    if (lists.length !== moves.length) throw new Error(`${lists.length} captures displays for ${moves.length} moves`);
    const chess = new Chess(fen);
    /** @type {Record<string, number>} */
    const results = {};
    moves.forEach((uci, i) => {
        const m = chess.move({ from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4] });
        chess.undo();
        const taken = (m.captured ? UNITS[m.captured] : 0) + (m.promotion ? UNITS[m.promotion] - 1 : 0);
        results[uci] = taken - Math.max(0, ...lists[i].map(c => c.gain));
    });
    return results;
}

/** The moves (sorted) whose result is within margin of the best one's. @param {Record<string, number>} results @param {number} margin */
export function acceptable(results, margin) {
    const best = Math.max(...Object.values(results));
    return Object.keys(results)
        .filter(m => results[m] >= best - margin)
        .sort();
}

/**
 * The level's random move from the engine's answer to resultRequest(fen).
 * @param {Level} level
 * @param {string} fen
 * @param {string[]} moves
 * @param {string[]} output
 */
export function randomMove(level, fen, moves, output, rng = Math.random) {
    const choice = acceptable(materialResults(fen, moves, output), level.margin);
    return choice[Math.floor(rng() * choice.length)];
}
