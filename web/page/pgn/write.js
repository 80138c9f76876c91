// SPDX-License-Identifier: GPL-3.0-or-later
// Writing the tree of moves as PGN: the headers, the main line with its variations, comments and NAGs,
// and the lines a review adds (its classes as NAGs, the better line as a variation with its score).

/** @typedef {import('../state/game.js').Tree} Tree */
/** @typedef {import('../state/game.js').Node} Node */
/**
 * What a review adds to a move: NAGs, and the better line (SAN moves from the position before the
 * move) with a comment after its first move.
 * @typedef {{ nags?: number[], better?: { san: string[], comment: string } | null }} Addition
 */

/** @type {Record<number, string>} */
const GLYPHS = { 1: '!', 2: '?', 3: '!!', 4: '??', 5: '!?', 6: '?!' };
const ROSTER = ['Event', 'Site', 'Date', 'Round', 'White', 'Black', 'Result'];
const STANDARD = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';

/** The move number and side of the move made from fen. @param {string} fen */
function turnAt(fen) {
    const f = fen.split(' ');
    return { white: f[1] === 'w', number: Number(f[5]) || 1 };
}

/** "12." before a white move, "12..." before a black one. @param {string} fen */
const numberText = fen => {
    const t = turnAt(fen);
    return `${t.number}${t.white ? '.' : '...'}`;
};

/** A comment's text as PGN keeps it (no closing brace inside). @param {string} text */
const braced = text => `{ ${text.replace(/}/g, ')')} }`;

/**
 * The game as PGN text.
 * @param {Tree} tree
 * @param {Record<string, string>} headers
 * @param {string} result
 * @param {Map<number, Addition>} [additions] by node id
 */
export function writePgn(tree, headers, result, additions = new Map()) {
    /** @type {Record<string, string>} */
    const tags = { Event: '?', Site: '?', Date: '????.??.??', Round: '?', White: '?', Black: '?', ...headers, Result: result };
    delete tags.SetUp;
    delete tags.FEN;
    if (tree.startFen !== STANDARD) Object.assign(tags, { SetUp: '1', FEN: tree.startFen });
    const names = [...ROSTER, ...Object.keys(tags).filter(k => !ROSTER.includes(k))];
    const head = names.map(k => `[${k} "${String(tags[k]).replace(/\\/g, '\\\\').replace(/"/g, '\\"')}"]`).join('\n');
    /** @type {string[]} */
    const words = [];
    if (tree.root.comment) words.push(braced(tree.root.comment));
    writeLine(tree.root, words, additions, true);
    words.push(result);
    return `${head}\n\n${wrap(words)}`;
}

/**
 * The moves from node on: its main continuation, then each variation of that move in brackets, then
 * the rest of the main line.
 * @param {Node} node
 * @param {string[]} words
 * @param {Map<number, Addition>} additions
 * @param {boolean} numbered whether the next move must carry its number (a line's start, or after a
 *   comment or a variation)
 */
function writeLine(node, words, additions, numbered) {
    let at = node;
    let forced = numbered;
    while (at.children.length) {
        const [main, ...others] = at.children;
        forced = writeMove(main, words, additions.get(main.id), forced);
        const better = additions.get(main.id)?.better;
        if (better && better.san.length) {
            words.push('(');
            let { white, number } = turnAt(at.fen);
            better.san.forEach((san, i) => {
                // numbered: each white move, and a black one at the start and after the comment
                const label = white ? `${number}. ` : i < 2 ? `${number}... ` : '';
                words.push(label + san);
                if (i === 0) words.push(braced(better.comment));
                if (!white) number++;
                white = !white;
            });
            words.push(')');
            forced = true;
        }
        for (const v of others) {
            words.push('(');
            writeLine(v, words, additions, writeMove(v, words, additions.get(v.id), true));
            words.push(')');
            forced = true;
        }
        at = main;
    }
}

/**
 * One move with its number (a white move's always, a black one's when forced), its comment before,
 * NAGs and comment after; returns whether the next move must carry its number.
 * @param {Node} node
 * @param {string[]} words
 * @param {Addition | undefined} addition
 * @param {boolean} forced
 */
function writeMove(node, words, addition, forced) {
    const before = /** @type {Node} */ (node.parent).fen;
    if (node.before) words.push(braced(node.before));
    const number = turnAt(before).white || forced || node.before ? `${numberText(before)} ` : '';
    const nags = [...(node.nags || [])];
    for (const n of addition?.nags || []) if (!nags.includes(n)) nags.push(n);
    // the move assessments as their glyphs (Nd5??), which every reader takes; the other NAGs by number
    const glyph = nags.find(n => n in GLYPHS);
    words.push(number + node.san + (glyph ? GLYPHS[glyph] : ''));
    for (const n of nags) if (n !== glyph) words.push(`$${n}`);
    if (node.comment) words.push(braced(node.comment));
    return !!node.comment;
}

/** The words in lines of at most 80 characters; a comment may break at its blanks. @param {string[]} words */
function wrap(words) {
    /** @type {string[]} brackets joined to the word they stand by */
    const joined = [];
    let open = '';
    for (const w of words) {
        if (w === '(') open += '(';
        else if (w === ')' && joined.length) joined[joined.length - 1] += ')';
        else {
            joined.push(open + w);
            open = '';
        }
    }
    const lines = [];
    let line = '';
    for (const w of joined.flatMap(w => (w.length > 40 && w.includes('{') ? w.split(' ') : [w]))) {
        if (line && line.length + 1 + w.length > 80) {
            lines.push(line);
            line = w;
        } else line = line ? `${line} ${w}` : w;
    }
    if (line) lines.push(line);
    return lines.join('\n');
}
