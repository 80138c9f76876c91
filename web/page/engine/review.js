// SPDX-License-Identifier: GPL-3.0-or-later
// The game's review from the engine: its views of each position (hung and captures, for the reasons in
// words), and the review of the line made again from the scores and views whenever one more is in.
import { positionLine, line } from '../state/game.js';
import { fenProblem } from '../rules.js';
import { ask, attach } from './request.js';
import { parseCaptures, parseHung } from './uci.js';
import { reviewLine, summary } from '../review/build.js';

/** @typedef {import('./context.js').Ctx} Ctx */
/** @typedef {import('../state/game.js').Node} Node */

/** The position with the other side to move, as the engine reads it, or null when it may not be set up. @param {string} fen */
function swapped(fen) {
    const f = fen.split(' ');
    const s = [f[0], f[1] === 'w' ? 'b' : 'w', f[2], '-', '0', '1'].join(' ');
    return fenProblem(s) === null ? s : null;
}

/**
 * Asks the engine's views of node's position for the review: the side to move's hung and captures,
 * and the other side's hung (from the position with that side to move, when it can be set up).
 * Resolves when they are in the review (or the review was left).
 * @param {Ctx} ctx
 * @param {Node} node
 */
export function reviewViews(ctx, node) {
    const { state, client } = ctx;
    const other = swapped(node.fen);
    const lines = [positionLine(state.tree, node), 'hung', 'captures', ...(other ? [`position fen ${other}`, 'hung'] : [])];
    const job = client.commandJob(lines);
    attach(state, job, ask(state, 'score', node.fen), {
        onAnswer: (/** @type {string[]} */ out) => {
            if (!state.review) return;
            const hung = out.filter(l => l.startsWith('hung value:'));
            state.review.views.set(node.fen, {
                hung: parseHung(hung.slice(0, 1)),
                captures: parseCaptures(out)[0] || [],
                hungOther: other ? parseHung(hung.slice(1)) : null,
            });
        },
    });
    return job.done;
}

/** The line's review made again from the scores and views in the state. @param {import('../state/store.js').State} state */
export function updateReview(state) {
    const review = state.review;
    if (!review) return;
    const nodes = line(state.tree);
    if (nodes.map(n => n.id).join() !== review.key) return;
    review.moves = reviewLine(nodes, state.scores, review.views);
    review.summary = summary(review.moves);
    review.marks = new Map();
    for (const m of review.moves) if (m && m.cls) review.marks.set(m.node.id, m.cls.name);
}

/** The key of the line a review is for. @param {import('../state/game.js').Tree} tree */
export const reviewKey = tree => line(tree).map(n => n.id).join();
