// SPDX-License-Identifier: GPL-3.0-or-later
// Why a move cost what it did, in words, where the engine's own views show it (its `hung` and `captures`).

/** @type {Record<string, string>} */
const NAMES = { p: 'pawn', n: 'knight', b: 'bishop', r: 'rook', q: 'queen', k: 'king' };
/** @type {Record<string, number>} */
const UNITS = { p: 1, n: 3, b: 3, r: 5, q: 10, k: 0 };

/** @typedef {{ from: string, to: string, gain: number }} Capture */
/**
 * What the engine's views say about one move's two positions, each from the mover's side:
 * hung: the mover's material under threat (centipawns, `hung` with the mover to move; null when
 * that position cannot be set up, as after a check); captures: before, the mover's own captures,
 * after, the opponent's.
 * @typedef {{ hung: number | null, captures: Capture[] }} Side
 * @typedef {{ san: string, uci: string, board: (sq: string) => ({ type: string, color: string } | null),
 *   boardAfter: (sq: string) => ({ type: string, color: string } | null),
 *   before: Side, after: Side, best?: { uci: string, san: string } | null }} MoveViews
 */

const pawns = (/** @type {number} */ n) => `${n} pawn${Math.abs(n) === 1 ? '' : 's'}`;
const signed = (/** @type {number} */ n) => (n > 0 ? `+${n}` : String(n));
const worth = (/** @type {number} */ n) => (n >= 10 ? 'the queen' : n >= 5 ? 'a rook' : n >= 3 ? 'a piece' : pawns(n));

/**
 * The reason in one sentence, or null when the views show none: a capture that loses by exchange,
 * a piece left to be taken, or a winning capture passed by.
 * @param {MoveViews} m
 */
export function reason(m) {
    const from = m.uci.slice(0, 2);
    const to = m.uci.slice(2, 4);
    const own = m.before.captures.find(c => c.from === from && c.to === to);
    if (own && own.gain < 0)
        return `${m.san} loses material in the exchange: the engine's captures puts it at ${signed(own.gain)}.`;
    const left = leftToBeTaken(m, to);
    if (left) return left;
    const best = m.best && m.best.uci !== m.uci ? m.before.captures.find(c => c.from + c.to === m.best?.uci.slice(0, 4)) : null;
    if (best && best.gain > 0 && (!own || own.gain < best.gain))
        return `${m.best?.san} won ${worth(best.gain)}: the engine's captures puts it at ${signed(best.gain)}, and ${m.san} passed it by.`;
    return null;
}

/** "Nd5 leaves the knight on d5 to be taken: ..." when the mover's hung value rose. @param {MoveViews} m @param {string} to */
function leftToBeTaken(m, to) {
    const { hung: before } = m.before;
    const { hung: after, captures } = m.after;
    const targets = captures.filter(c => c.gain > 0 && m.boardAfter(c.to)?.color !== m.boardAfter(c.from)?.color);
    const rise = before !== null && after !== null ? after - before : null;
    if (rise !== null ? rise < 100 : !targets.length) return null;
    // the piece the opponent's best capture takes: the piece just moved when it is one, else the dearest
    const piece = (/** @type {string} */ sq) => m.boardAfter(sq);
    const ranked = [...targets].sort((a, b) => (b.to === to ? 1 : 0) - (a.to === to ? 1 : 0) || UNITS[piece(b.to)?.type || 'p'] - UNITS[piece(a.to)?.type || 'p']);
    const target = ranked[0];
    const what = target ? `the ${NAMES[piece(target.to)?.type || 'p']} on ${target.to}` : 'material';
    const views =
        rise !== null
            ? `the engine's hung rises from ${before} to ${after}`
            : `the engine's captures gives the reply ${signed(target.gain)}`;
    return `${m.san} leaves ${what} to be taken: ${views}.`;
}
