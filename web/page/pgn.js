// SPDX-License-Identifier: GPL-3.0-or-later
// The game as PGN: export of the line through the cursor, and import of a game's text.
import { Chess } from 'chess.js';
import { replay } from './state/game.js';
import { fenProblem, normaliseFen } from './rules.js';

/** @typedef {import('./state/game.js').Tree} Tree */

/**
 * @param {Tree} tree
 * @param {Record<string, string>} headers
 * @param {string} result
 */
export function exportPgn(tree, headers, result) {
    const chess = replay(tree);
    for (const [k, v] of Object.entries(headers)) chess.setHeader(k, v);
    chess.setHeader('Result', result);
    return chess.pgn();
}

/**
 * A game's text as a start position, its moves and its headers (without those the page writes itself),
 * or the reason it cannot be imported.
 * @param {string} text
 * @returns {{ error: string } | { error?: undefined, startFen: string, moves: { san: string, uci: string, from: string, to: string, fen: string }[], headers: Record<string, string>, dropped: string[] }}
 */
export function importPgn(text) {
    const chess = new Chess();
    // a set-up position as the engine reads it, before the moves are played from it
    /** @type {string[]} */
    let dropped = [];
    const withFen = text.replace(/\[FEN "([^"]*)"\]/, (all, fen) => {
        if (fenProblem(fen)) return all;
        const n = normaliseFen(fen);
        dropped = n.dropped;
        return `[FEN "${n.fen}"]`;
    });
    try {
        chess.loadPgn(withFen);
    } catch (e) {
        return { error: `Not imported: ${String((e instanceof Error && e.message) || e)}` };
    }
    const all = chess.getHeaders();
    const setup = all.FEN && fenProblem(all.FEN);
    if (setup) return { error: `Not imported: its FEN: ${setup}.` };
    const history = chess.history({ verbose: true });
    const moves = history.map(m => ({ san: m.san, uci: m.from + m.to + (m.promotion || ''), from: m.from, to: m.to, fen: m.after }));
    /** @type {Record<string, string>} */
    const headers = {};
    for (const [k, v] of Object.entries(all)) if (!['Result', 'SetUp', 'FEN'].includes(k) && v) headers[k] = v;
    return { startFen: history.length ? history[0].before : chess.fen(), moves, headers, dropped };
}
