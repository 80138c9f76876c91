// SPDX-License-Identifier: GPL-3.0-or-later
// The game as PGN: export of the whole tree (variations, comments, NAGs, and what a review adds), and
// import of a game's text with the same.
import { readPgn } from './pgn/read.js';
import { writePgn } from './pgn/write.js';
import { fenProblem, normaliseFen } from './rules.js';
import { endNode, rulesEnd } from './state/game.js';

/** @typedef {import('./state/game.js').Tree} Tree */
/** @typedef {import('./pgn/write.js').Addition} Addition */

/**
 * The result to export: the rules' at the line's end (mate, a draw), else the game's end or the result
 * it was imported with, while the line still ends where they were given; '*' for a game going on.
 * @param {Tree} tree
 * @param {{ result: string, endFen?: string } | null} over
 * @param {{ result: string, endFen: string } | null} recorded
 */
export function resultOf(tree, over, recorded) {
    const rules = rulesEnd(tree);
    if (rules) return rules.result;
    const end = endNode(tree).fen;
    if (over && (!over.endFen || over.endFen === end)) return over.result;
    if (recorded && recorded.endFen === end) return recorded.result;
    return '*';
}

/**
 * @param {Tree} tree
 * @param {Record<string, string>} headers
 * @param {string} result
 * @param {Map<number, Addition>} [additions] by node id, what a review adds
 */
export function exportPgn(tree, headers, result, additions) {
    return writePgn(tree, headers, result, additions);
}

/**
 * A game's text as a tree (the cursor at the main line's end) and its headers (without those the page
 * writes itself), or the reason it cannot be imported; `dropped` names what its FEN lost to be a
 * position the engine reads.
 * @param {string} text
 * @returns {{ error: string } | { error?: undefined, tree: Tree, headers: Record<string, string>, dropped: string[], result: string }}
 */
export function importPgn(text) {
    /** @type {string[]} */
    let dropped = [];
    const withFen = text.replace(/\[FEN "([^"]*)"\]/, (all, fen) => {
        if (fenProblem(fen)) return all;
        const n = normaliseFen(fen);
        dropped = n.dropped;
        return `[FEN "${n.fen}"]`;
    });
    const got = readPgn(withFen);
    if (got.error !== undefined) return { error: got.error };
    /** @type {Record<string, string>} */
    const headers = {};
    for (const [k, v] of Object.entries(got.headers)) if (!['Result', 'SetUp', 'FEN'].includes(k) && v) headers[k] = v;
    return { tree: got.tree, headers, dropped, result: got.result };
}
