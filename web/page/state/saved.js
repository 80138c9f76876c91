// SPDX-License-Identifier: GPL-3.0-or-later
// The game kept across a reload: the tree of moves, the cursor, whose game it is and how it stands.
import { lineEnd, newTree, play } from './game.js';

const KEY = 'vossik.game';

/** @typedef {import('./game.js').Tree} Tree */
/** @typedef {import('./game.js').Node} Node */
/**
 * A node's moves after it, each with its own and its annotations where it has any: [uci, [...], notes?].
 * @typedef {[string, any[], Notes?][]} Moves
 * @typedef {{ comment?: string, before?: string, nags?: number[] }} Notes
 */
/**
 * @typedef {object} Saved
 * @property {string} startFen
 * @property {Moves} moves
 * @property {number[]} path the child indices from the start to the cursor
 * @property {number[]} [shownPath] the same to the end of the line on show
 * @property {string} [comment] the comment before the first move
 * @property {'play' | 'analyse'} mode
 * @property {string} human
 * @property {{ text: string, result: string } | null} over
 * @property {Record<string, string>} headers
 * @property {{ result: string, endFen: string } | null} [recorded]
 * @property {'white' | 'black'} orientation
 * @property {{ w: number, b: number }} [clock] the times left when it was saved
 */

/** @param {Node} node @returns {Notes | null} */
const notesOf = node => (node.comment || node.before || node.nags?.length ? { comment: node.comment, before: node.before, nags: node.nags } : null);
/** @param {Node} node @returns {Moves} */
const movesOf = node =>
    node.children.map(c => {
        const notes = notesOf(c);
        return notes ? [c.uci, movesOf(c), notes] : [c.uci, movesOf(c)];
    });

/** @param {Node} node */
function pathOf(node) {
    /** @type {number[]} */
    const path = [];
    for (let n = node; n.parent; n = n.parent) path.push(n.parent.children.indexOf(n));
    return path.reverse();
}

/** @param {Node} root @param {number[]} path */
function follow(root, path) {
    let at = root;
    for (const i of path) {
        if (!at.children[i]) break;
        at = at.children[i];
    }
    return at;
}

/**
 * The tree again from what was saved, or null when a move of it is not legal (a saved game of another
 * version of the page).
 * @param {string} startFen
 * @param {Moves} moves
 * @param {number[]} path
 */
export function treeFrom(startFen, moves, path, shownPath = path) {
    const tree = newTree(startFen);
    /** @param {Node} at @param {Moves} list @returns {boolean} */
    const grow = (at, list) =>
        list.every(([uci, after, notes]) => {
            tree.cursor = at;
            const m = /^([a-h][1-8])([a-h][1-8])([nbrq])?$/.exec(uci);
            const node = m && play(tree, { from: m[1], to: m[2], promotion: m[3] }, { variation: true });
            if (node && notes) Object.assign(node, notes);
            return !!node && grow(node, after);
        });
    if (!grow(tree.root, moves)) return null;
    tree.shown = follow(tree.root, shownPath);
    tree.cursor = follow(tree.root, path);
    return tree;
}

/**
 * @param {Storage | undefined} storage
 * @param {import('./store.js').State} state
 * @param {{ w: number, b: number }} [clock]
 */
export function saveGame(storage, state, clock) {
    /** @type {Saved} */
    const saved = {
        startFen: state.tree.startFen,
        moves: movesOf(state.tree.root),
        path: pathOf(state.tree.cursor),
        shownPath: pathOf(lineEnd(state.tree)),
        comment: state.tree.root.comment,
        mode: state.mode,
        human: state.human,
        over: state.over,
        headers: state.headers,
        recorded: state.recorded,
        orientation: state.orientation,
        clock,
    };
    try {
        if (storage) storage.setItem(KEY, JSON.stringify(saved));
    } catch {
        // storage may be off or full; the game then lasts for the visit
    }
}

/** The saved game with its tree, or null. @param {Storage | undefined} storage */
export function loadGame(storage) {
    try {
        /** @type {Saved} */
        const saved = JSON.parse((storage && storage.getItem(KEY)) || 'null');
        if (!saved || typeof saved.startFen !== 'string' || !Array.isArray(saved.moves)) return null;
        const path = Array.isArray(saved.path) ? saved.path : [];
        const tree = treeFrom(saved.startFen, saved.moves, path, Array.isArray(saved.shownPath) ? saved.shownPath : path);
        if (tree && typeof saved.comment === 'string') tree.root.comment = saved.comment;
        return tree && { ...saved, tree };
    } catch {
        return null;
    }
}
