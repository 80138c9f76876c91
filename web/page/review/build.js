// SPDX-License-Identifier: GPL-3.0-or-later
// The review of a line of moves, from the scores and the engine's views of its positions: each move's
// scores before and after, its class, the better move and line, the reason in words, and each side's summary.
import { Chess } from 'chess.js';
import { classify, gameAccuracy, winLoss } from './judge.js';
import { reason } from './reasons.js';
import { pvToSan } from '../rules.js';

/** @typedef {import('./judge.js').Score} Score */
/** @typedef {import('../state/game.js').Node} Node */
/** @typedef {{ v: number, depth: number, pv?: string[] }} Scored White's centipawns (mates beyond MATE) */
/** @typedef {{ hung: number | null, captures: { from: string, to: string, gain: number }[], hungOther: number | null }} PositionViews */
/**
 * @typedef {object} MoveReview
 * @property {Node} node
 * @property {'w' | 'b'} mover
 * @property {Score} before
 * @property {Score} after
 * @property {import('./judge.js').Cls | null} cls
 * @property {number} loss the mover's loss of win percentage
 * @property {{ uci: string, san: string, line: string[], score: Score } | null} better the engine's move where it differs
 * @property {string | null} why
 */

export const MATE = 100000;

/** A stored score (White's centipawns, a mate beyond MATE) as a Score. @param {number} v @returns {Score} */
export function scoreOf(v) {
    return Math.abs(v) > MATE ? { mate: Math.sign(v) * Math.max(1, MATE + 1000 - Math.abs(v)) } : { cp: v };
}

/** The score of a position the game ends in, by the rules; null while it goes on. @param {string} fen @returns {Score | null} */
export function endScore(fen) {
    const chess = new Chess(fen);
    if (chess.isCheckmate()) return { mate: chess.turn() === 'w' ? -1 : 1 };
    if (chess.isGameOver()) return { cp: 0 };
    return null;
}

/** "+0.35", "-1.20", "#3", "#-2" for a Score from White's side. @param {Score} s */
export function scoreWords(s) {
    if ('mate' in s) return `#${s.mate}`;
    return (s.cp > 0 ? '+' : '') + (s.cp / 100).toFixed(2);
}

/**
 * The review of nodes (a line from its first move), or null for a move whose positions are not all
 * scored yet.
 * @param {Node[]} nodes
 * @param {Map<string, Scored>} scores by FEN
 * @param {Map<string, PositionViews>} views by FEN
 * @returns {(MoveReview | null)[]}
 */
export function reviewLine(nodes, scores, views) {
    const score = (/** @type {string} */ fen) => endScore(fen) || (scores.has(fen) ? scoreOf(/** @type {Scored} */ (scores.get(fen)).v) : null);
    return nodes.map(node => {
        const parent = /** @type {Node} */ (node.parent);
        const before = score(parent.fen);
        const after = score(node.fen);
        if (!before || !after) return null;
        const mover = /** @type {'w' | 'b'} */ (parent.fen.split(' ')[1]);
        const cls = classify(mover, before, after);
        const pv = scores.get(parent.fen)?.pv || [];
        const san = pvToSan(parent.fen, pv.slice(0, 8)).san;
        const better = pv.length && pv[0] !== node.uci && san.length ? { uci: pv[0], san: san[0], line: san, score: before } : null;
        const vb = views.get(parent.fen);
        const va = views.get(node.fen);
        let why = null;
        if (cls && vb && va) {
            const boardAfter = new Chess(node.fen);
            const board = new Chess(parent.fen);
            why = reason({
                san: node.san,
                uci: node.uci,
                board: sq => board.get(/** @type {any} */ (sq)) || null,
                boardAfter: sq => boardAfter.get(/** @type {any} */ (sq)) || null,
                before: { hung: vb.hung, captures: vb.captures },
                after: { hung: va.hungOther, captures: va.captures },
                best: better,
            });
        }
        return { node, mover, before, after, cls, loss: winLoss(mover, before, after), better, why };
    });
}

/**
 * Each side's summary: the count of each class, the average loss of win percentage a move, and the
 * accuracy; null until every move is reviewed.
 * @param {(MoveReview | null)[]} moves
 */
export function summary(moves) {
    if (!moves.length || moves.some(m => !m)) return null;
    const all = /** @type {MoveReview[]} */ (moves);
    const scores = [all[0].before, ...all.map(m => m.after)];
    const accuracy = gameAccuracy(scores, all[0].mover);
    /** @param {'w' | 'b'} side */
    const of = side => {
        const mine = all.filter(m => m.mover === side);
        const count = (/** @type {string} */ name) => mine.filter(m => m.cls?.name === name).length;
        return {
            moves: mine.length,
            inaccuracy: count('inaccuracy'),
            mistake: count('mistake'),
            blunder: count('blunder'),
            averageLoss: mine.length ? mine.reduce((s, m) => s + m.loss, 0) / mine.length : 0,
            accuracy: accuracy[side],
        };
    };
    return { w: of('w'), b: of('b') };
}

/**
 * What the review adds to the exported PGN: each classed move's NAG, and the better line as a variation
 * with its score in a comment.
 * @param {{ moves: (MoveReview | null)[] } | null} review
 * @returns {Map<number, import('../pgn/write.js').Addition>}
 */
export function reviewAdditions(review) {
    const out = new Map();
    for (const m of review ? review.moves : [])
        if (m && m.cls) out.set(m.node.id, { nags: [m.cls.nag], better: m.better ? { san: m.better.line, comment: scoreWords(m.better.score) } : null });
    return out;
}

/** The next (dir 1) or previous (dir -1) classed move (an inaccuracy or worse) from index at; -1 for none. */
export function nextMistake(/** @type {(MoveReview | null)[]} */ moves, /** @type {number} */ at, /** @type {number} */ dir) {
    for (let i = at + dir; i >= 0 && i < moves.length; i += dir) {
        if (moves[i]?.cls) return i;
    }
    return -1;
}
