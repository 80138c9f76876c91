// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a game's PGN into the tree of moves: its headers, the main line, variations, comments and NAGs.
import { newTree, play } from '../state/game.js';
import { fenProblem, fullFen } from '../rules.js';

/** @typedef {import('../state/game.js').Tree} Tree */
/** @typedef {import('../state/game.js').Node} Node */

// The move suffixes as the NAGs they stand for.
/** @type {Record<string, number>} */
export const SUFFIX_NAGS = { '!': 1, '?': 2, '!!': 3, '??': 4, '!?': 5, '?!': 6 };

/** @typedef {{ kind: 'tag', name: string, value: string } | { kind: 'comment' | 'move' | 'nag' | 'open' | 'close' | 'result', text: string }} Token */

/**
 * The tokens of the first game in text: tags, comments (braces or a semicolon to the line's end),
 * brackets, NAGs (with move suffixes as NAGs), moves and the result; move numbers are dropped.
 * @param {string} text
 * @returns {{ tokens: Token[], error?: string }}
 */
export function tokens(text) {
    /** @type {Token[]} */
    const out = [];
    let i = 0;
    let moves = false;
    const lines = text.replace(/\r\n?/g, '\n');
    while (i < lines.length) {
        const c = lines[i];
        if (c === '%' && (i === 0 || lines[i - 1] === '\n')) {
            i = lineEnd(lines, i);
        } else if (/\s/.test(c)) {
            i++;
        } else if (c === '[' && !moves) {
            const m = /^\[\s*([A-Za-z0-9_]+)\s*"((?:[^"\\]|\\.)*)"\s*\]/.exec(lines.slice(i, i + 10000));
            if (!m) return { tokens: out, error: `a tag is not closed: ${lines.slice(i, i + 30).split('\n')[0]}` };
            out.push({ kind: 'tag', name: m[1], value: m[2].replace(/\\(.)/g, '$1') });
            i += m[0].length;
        } else if (c === '{') {
            const end = lines.indexOf('}', i);
            if (end < 0) return { tokens: out, error: 'a comment is not closed' };
            out.push({ kind: 'comment', text: lines.slice(i + 1, end).replace(/\s+/g, ' ').trim() });
            i = end + 1;
        } else if (c === ';') {
            const end = lineEnd(lines, i);
            out.push({ kind: 'comment', text: lines.slice(i + 1, end).trim() });
            i = end;
        } else if (c === '(' || c === ')') {
            moves = true;
            out.push({ kind: c === '(' ? 'open' : 'close', text: c });
            i++;
        } else {
            const m = /^[^\s{}();[\]]+/.exec(lines.slice(i, i + 200));
            const word = m ? m[0] : c;
            i += word.length;
            moves = true;
            if (/^(1-0|0-1|1\/2-1\/2|\*)$/.test(word)) {
                out.push({ kind: 'result', text: word });
                if (depth(out) === 0) break;
            } else if (/^\$\d+$/.test(word)) out.push({ kind: 'nag', text: word.slice(1) });
            else if (word in SUFFIX_NAGS) out.push({ kind: 'nag', text: String(SUFFIX_NAGS[word]) });
            else {
                // "12." "12..." "12.e4" and a move with its suffix "Nf3!?" come apart here
                const parts = /^(?:\d+\.+)?(.*?)([!?]{1,2})?$/.exec(word) || ['', word];
                if (parts[1]) out.push({ kind: 'move', text: parts[1] });
                if (parts[2]) out.push({ kind: 'nag', text: String(SUFFIX_NAGS[parts[2]] || '') });
            }
        }
    }
    return { tokens: out };
}

/** @param {string} s @param {number} i */
const lineEnd = (s, i) => {
    const e = s.indexOf('\n', i);
    return e < 0 ? s.length : e;
};
/** @param {Token[]} ts */
const depth = ts => ts.reduce((d, t) => d + (t.kind === 'open' ? 1 : t.kind === 'close' ? -1 : 0), 0);

const STANDARD = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';

/**
 * A game's PGN as a tree (the cursor at the main line's end), its headers (all of them, Result
 * included) and its result, or the reason it cannot be read. A move that is not legal where it stands
 * ends the import with its place named.
 * @param {string} text
 * @returns {{ error: string } | { error?: undefined, tree: Tree, headers: Record<string, string>, result: string }}
 */
export function readPgn(text) {
    const { tokens: ts, error } = tokens(text);
    if (error) return { error: `Not imported: ${error}.` };
    /** @type {Record<string, string>} */
    const headers = {};
    for (const t of ts) if (t.kind === 'tag') headers[t.name] = t.value;
    const startFen = headers.FEN ? fullFen(headers.FEN) : STANDARD;
    const setup = headers.FEN ? fenProblem(startFen) : null;
    if (setup) return { error: `Not imported: its FEN: ${setup}.` };
    const tree = newTree(startFen);
    /** @type {Node} the node the next move is played from */
    let at = tree.root;
    /** @type {Node | null} the last move read in this line */
    let last = null;
    /** @type {{ at: Node, last: Node | null }[]} */
    const stack = [];
    let before = '';
    let result = headers.Result || '*';
    for (const t of ts) {
        if (t.kind === 'move') {
            tree.cursor = at;
            const node = play(tree, t.text, { variation: true });
            if (!node) return { error: `Not imported: the move ${t.text} is not legal after ${movesTo(at)}.` };
            if (before) node.before = before;
            before = '';
            last = node;
            at = node;
        } else if (t.kind === 'comment') {
            if (!t.text) continue;
            if (last) last.comment = last.comment ? `${last.comment} ${t.text}` : t.text;
            else if (at === tree.root && !stack.length) tree.root.comment = tree.root.comment ? `${tree.root.comment} ${t.text}` : t.text;
            else before = before ? `${before} ${t.text}` : t.text;
        } else if (t.kind === 'nag') {
            const n = Number(t.text);
            if (last && n > 0 && n < 256 && !(last.nags || []).includes(n)) last.nags = [...(last.nags || []), n];
        } else if (t.kind === 'open') {
            if (!last || !last.parent) return { error: 'Not imported: a variation opens before any move.' };
            stack.push({ at, last });
            at = last.parent;
            last = null;
        } else if (t.kind === 'close') {
            const top = stack.pop();
            if (!top) return { error: 'Not imported: a variation closes that was not opened.' };
            ({ at, last } = top);
            before = '';
        } else if (t.kind === 'result' && !stack.length) result = t.text;
    }
    if (stack.length) return { error: 'Not imported: a variation is not closed.' };
    tree.cursor = tree.root;
    while (tree.cursor.children.length) tree.cursor = tree.cursor.children[0];
    return { tree, headers, result };
}

/** "12... Nf6" for the move of node, or "the start" at the root. @param {Node} node */
function movesTo(node) {
    if (!node.parent) return 'the start';
    const n = Math.floor((node.ply + 1) / 2);
    return `${n}${node.ply % 2 ? '.' : '...'} ${node.san}`;
}
