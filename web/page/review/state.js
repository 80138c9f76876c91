// SPDX-License-Identifier: GPL-3.0-or-later
// The game's review as the state holds it: the engine's views of each position it asked for, and what the
// scores and views make of the main line's moves (written by the review's controller, read by the views).

/** @typedef {import('./build.js').MoveReview} MoveReview */
/** @typedef {import('./build.js').PositionViews} PositionViews */
/**
 * @typedef {object} Review
 * @property {string} key the main line's node ids it was made for
 * @property {Map<string, PositionViews>} views by FEN
 * @property {(MoveReview | null)[]} moves one a main-line move, null until both its positions are scored
 * @property {ReturnType<typeof import('./build.js').summary>} summary
 * @property {Map<number, string>} marks each classed move's class by node id
 * @property {boolean} done
 */

/** An empty review of the line with these node ids. @param {string} key @returns {Review} */
export function newReview(key) {
    return { key, views: new Map(), moves: [], summary: null, marks: new Map(), done: false };
}
