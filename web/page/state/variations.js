// SPDX-License-Identifier: GPL-3.0-or-later
// The variations of the game's tree: promoting one towards the main line, deleting one, and the listing
// the move list draws.
import { within } from './game.js';

/** @typedef {import('./game.js').Tree} Tree */
/** @typedef {import('./game.js').Node} Node */

/** The node with this id, or null. @param {Node} root @param {number} id @returns {Node | null} */
export function findNode(root, id) {
    if (root.id === id) return root;
    for (const c of root.children) {
        const found = findNode(c, id);
        if (found) return found;
    }
    return null;
}

/** The first move of the variation node lies in (null on the main line). @param {Node} node */
export function variationStart(node) {
    for (let n = node; n.parent; n = n.parent) if (n.parent.children[0] !== n) return n;
    return null;
}

/**
 * Promotes the variation node lies in one step: its first move becomes the main continuation where it
 * branches off, and the line it branched from a variation there. Whether anything changed.
 * @param {Node} node
 */
export function promote(node) {
    const start = variationStart(node);
    if (!start || !start.parent) return false;
    const siblings = start.parent.children;
    siblings.splice(siblings.indexOf(start), 1);
    siblings.unshift(start);
    return true;
}

/** Promotes node's line until it is the main line; whether anything changed. @param {Node} node */
export function makeMainLine(node) {
    let changed = false;
    while (promote(node)) changed = true;
    return changed;
}

/**
 * Deletes node and every move after it; a cursor among them goes to node's parent. Whether a move
 * was deleted (the root stays).
 * @param {Tree} tree
 * @param {Node} node
 */
export function remove(tree, node) {
    if (!node.parent) return false;
    const parent = node.parent;
    parent.children = parent.children.filter(c => c !== node);
    if (within(tree.cursor, node)) tree.cursor = parent;
    if (tree.shown && within(tree.shown, node)) tree.shown = null;
    return true;
}

/**
 * The moves of the tree in the order the move list shows them: the main line, and each variation after
 * the move it is an alternative to, with its depth of nesting; `opens` on a variation's first move,
 * `closes` the number of variations its last move ends.
 * @param {Tree} tree
 * @returns {{ node: Node, depth: number, opens: boolean, closes: number }[]}
 */
export function listing(tree) {
    /** @type {{ node: Node, depth: number, opens: boolean, closes: number }[]} */
    const out = [];
    /** @param {Node} from @param {number} depth */
    const walk = (from, depth) => {
        let at = from;
        while (at.children.length) {
            const [main, ...others] = at.children;
            out.push({ node: main, depth, opens: false, closes: 0 });
            for (const v of others) {
                out.push({ node: v, depth: depth + 1, opens: true, closes: 0 });
                walk(v, depth + 1);
                out[out.length - 1].closes++;
            }
            at = main;
        }
    };
    walk(tree.root, 0);
    return out;
}
