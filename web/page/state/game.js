// SPDX-License-Identifier: GPL-3.0-or-later
// The game: a tree of moves from a start position, a cursor in it, and plain functions over them.
import { Chess } from 'chess.js';
import { tryMove } from '../rules.js';

/**
 * A position of the tree: the root (the start, no move) or the position after its move.
 * children[0] is the line the game goes on in; the others are variations.
 * @typedef {object} Node
 * @property {number} id
 * @property {number} ply the moves from the start to here
 * @property {string} fen the position here
 * @property {string} san the move that led here ('' at the root)
 * @property {string} uci
 * @property {string} from
 * @property {string} to
 * @property {boolean} byEngine
 * @property {Node | null} parent
 * @property {Node[]} children
 * @property {boolean} [asFen] the engine is sent this position as a FEN, with the moves after it
 * @property {string} [comment] the comment after the move (at the root: before the first move)
 * @property {string} [before] a comment before the move (a variation's first move)
 * @property {number[]} [nags] the move's annotation glyphs ($1 !, $2 ?, $4 ?? ...)
 */

/**
 * @typedef {object} Tree
 * @property {string} startFen
 * @property {Node} root
 * @property {Node} cursor the position on show
 * @property {number} nextId
 * @property {Node | null} [shown] the end of the line on show, while the cursor lies on the way to it
 */

/** @typedef {{ from: string, to: string, promotion?: string } | string} MoveInput */

/** @param {string} startFen @returns {Tree} */
export function newTree(startFen) {
    const root = { id: 0, ply: 0, fen: startFen, san: '', uci: '', from: '', to: '', byEngine: false, parent: null, children: [] };
    return { startFen, root, cursor: root, nextId: 1 };
}

/**
 * A tree of one line of moves, each { san, uci, from, to, fen } with fen the position after it; the cursor at its end.
 * @param {string} startFen
 * @param {{ san: string, uci: string, from: string, to: string, fen: string }[]} moves
 */
export function treeOf(startFen, moves) {
    const tree = newTree(startFen);
    for (const m of moves) {
        const node = { id: tree.nextId++, ply: tree.cursor.ply + 1, ...m, byEngine: false, parent: tree.cursor, children: [] };
        tree.cursor.children.push(node);
        tree.cursor = node;
    }
    return tree;
}

/** Whether node is anc or lies after it in the tree (a move cut off lies nowhere). @param {Node} node @param {Node} anc */
export function within(node, anc) {
    for (let n = node; n !== anc; n = n.parent) if (!n.parent || !n.parent.children.includes(n)) return false;
    return true;
}

/**
 * The end of the line on show: the line through the cursor goes on to `shown` when the cursor lies on
 * the way to it (so that stepping back in a variation and forward again stays in it), else by each
 * position's first move.
 * @param {Tree} tree
 */
export function lineEnd(tree) {
    let end = tree.shown && within(tree.shown, tree.cursor) ? tree.shown : tree.cursor;
    while (end.children.length) end = end.children[0];
    return end;
}

/** The moves of the line on show, from the first to the line's end. @param {Tree} tree */
export function line(tree) {
    /** @type {Node[]} */
    const nodes = [];
    for (let n = lineEnd(tree); n.parent; n = n.parent) nodes.push(n);
    return nodes.reverse();
}

/** The node p moves into the line (the root for 0). @param {Tree} tree @param {number} p */
export function nodeAt(tree, p) {
    if (p <= 0) return tree.root;
    const nodes = line(tree);
    return nodes[Math.min(p, nodes.length) - 1];
}

/** @param {Tree} tree */
export const lineLength = tree => lineEnd(tree).ply;
/** @param {Tree} tree */
export const atEnd = tree => tree.cursor.children.length === 0;
/** @param {Tree} tree */
export const endNode = tree => nodeAt(tree, lineLength(tree));
/** @param {string} fen */
export const turnOf = fen => fen.split(' ')[1];

/**
 * Plays move at the cursor and moves the cursor to it; null when it is not legal there.
 * With variation, a move already in the tree is followed and a new one added beside the others;
 * without, the new move replaces every continuation (a move from an earlier position drops the rest).
 * @param {Tree} tree
 * @param {MoveInput} move
 * @param {{ byEngine?: boolean, variation?: boolean }} [how]
 * @returns {Node | null}
 */
export function play(tree, move, { byEngine = false, variation = false } = {}) {
    const at = tree.cursor;
    const played = tryMove(new Chess(at.fen), move);
    if (!played) return null;
    const uci = played.from + played.to + (played.promotion || '');
    const known = variation ? at.children.find(c => c.uci === uci) : null;
    if (known) return (tree.cursor = known);
    const node = { id: tree.nextId++, ply: at.ply + 1, fen: played.after, san: played.san, uci, from: played.from, to: played.to, byEngine, parent: at, children: [] };
    if (variation) at.children.push(node);
    else at.children = [node];
    return (tree.cursor = node);
}

/** Moves the cursor p moves into the line on show (clamped), which stays on show; whether it moved. @param {Tree} tree @param {number} p */
export function goTo(tree, p) {
    const q = Math.max(0, Math.min(lineLength(tree), p));
    if (q === tree.cursor.ply) return false;
    const node = nodeAt(tree, q);
    tree.shown = lineEnd(tree);
    tree.cursor = node;
    return true;
}

/** Shows node: the cursor on it, and the line on show the one through it. @param {Tree} tree @param {Node} node */
export function show(tree, node) {
    if (!tree.shown || !within(tree.shown, node)) tree.shown = node;
    tree.cursor = node;
}

/** Removes node and what follows it; the cursor goes to its parent. @param {Tree} tree @param {Node} node */
export function cut(tree, node) {
    if (!node.parent) return;
    node.parent.children = node.parent.children.filter(c => c !== node);
    tree.cursor = node.parent;
}

/**
 * Takes back the cursor's move and what follows it; with keepTurn, the line is cut from its end until
 * that side is to move again (a game against the engine takes back the engine's reply too).
 * @param {Tree} tree
 * @param {string} [keepTurn]
 */
export function takeBack(tree, keepTurn) {
    if (!keepTurn) return cut(tree, tree.cursor);
    let last = endNode(tree);
    do {
        cut(tree, last);
        last = tree.cursor;
    } while (last.parent && turnOf(last.fen) !== keepTurn);
}

/** The line up to node as chess.js plays it (for repetitions and PGN). @param {Tree} tree @param {Node} [upto] */
export function replay(tree, upto = endNode(tree)) {
    const chess = new Chess(tree.startFen);
    /** @type {Node[]} */
    const path = [];
    for (let n = upto; n.parent; n = n.parent) path.push(n);
    for (const n of path.reverse()) chess.move(n.san);
    return chess;
}

/**
 * The position of node (the cursor by default), with extra moves after it, as the engine is given it.
 * @param {Tree} tree
 * @param {Node} [node]
 * @param {string[]} [extra]
 */
export function positionLine(tree, node = tree.cursor, extra = []) {
    /** @type {string[]} */
    const moves = [];
    let n = node;
    for (; n.parent && !n.asFen; n = n.parent) moves.push(n.uci);
    moves.reverse().push(...extra);
    return 'position fen ' + (n.parent ? n.fen : tree.startFen) + (moves.length ? ' moves ' + moves.join(' ') : '');
}

/**
 * From now on node's position (and those after it) goes to the engine from node's FEN, where the engine
 * refused a move on the way to it; false when it already did, or node is the start.
 * @param {Node} node
 */
export function sendAsFen(node) {
    if (!node.parent || node.asFen) return false;
    return (node.asFen = true);
}

const colourName = (/** @type {string} */ c) => (c === 'w' ? 'White' : 'Black');

/**
 * The rules' verdict on the position at node (the line's end by default), or null while the game goes on.
 * @param {Tree} tree
 * @param {Node} [node]
 * @returns {{ text: string, result: string } | null}
 */
export function rulesEnd(tree, node) {
    const chess = replay(tree, node);
    const side = colourName(chess.turn());
    if (chess.isCheckmate())
        return { text: `Checkmate: ${colourName(chess.turn() === 'w' ? 'b' : 'w')} wins`, result: chess.turn() === 'w' ? '0-1' : '1-0' };
    if (chess.isStalemate()) return { text: `Stalemate: ${side} has no move; a draw`, result: '1/2-1/2' };
    if (chess.isInsufficientMaterial()) return { text: 'Draw: neither side can mate', result: '1/2-1/2' };
    if (chess.isThreefoldRepetition()) return { text: 'Draw by threefold repetition', result: '1/2-1/2' };
    if (chess.isDrawByFiftyMoves()) return { text: 'Draw by the fifty-move rule', result: '1/2-1/2' };
    return null;
}
