// SPDX-License-Identifier: GPL-3.0-or-later
// The tree with variations and its PGN: play from an earlier position, promote, delete, walk the line
// on show, and the round trip of a real game's PGN with variations, comments and NAGs, under node.
import test from 'node:test';
import assert from 'node:assert/strict';
import { goTo, line, lineEnd, newTree, play, show } from '../page/state/game.js';
import { findNode, listing, makeMainLine, promote, remove } from '../page/state/variations.js';
import { readPgn, tokens } from '../page/pgn/read.js';
import { writePgn } from '../page/pgn/write.js';

const START = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';
const sans = nodes => nodes.map(n => n.san).join(' ');
const mainLine = tree => line({ ...tree, cursor: tree.root, shown: null });

/** A tree of the main line e4 e5 Nf3 Nc6 with 2. Nc3 and 1... c5 2. Nf3 played from earlier positions. */
function branched() {
    const tree = newTree(START);
    for (const m of ['e4', 'e5', 'Nf3', 'Nc6']) play(tree, m, { variation: true });
    show(tree, tree.root.children[0].children[0]);
    const nc3 = play(tree, 'Nc3', { variation: true });
    show(tree, tree.root.children[0]);
    play(tree, 'c5', { variation: true });
    const nf3 = play(tree, 'Nf3', { variation: true });
    return { tree, nc3, nf3 };
}

test('a move from an earlier position starts a variation and keeps the main line', () => {
    const { tree, nc3, nf3 } = branched();
    const main = tree.root.children[0];
    assert.equal(sans(mainLine(tree)), 'e4 e5 Nf3 Nc6');
    assert.deepEqual(main.children.map(n => n.san), ['e5', 'c5']);
    assert.deepEqual(main.children[0].children.map(n => n.san), ['Nf3', 'Nc3']);
    assert.equal(sans(line(tree)), 'e4 c5 Nf3');
    // the same move again follows the tree rather than adding a copy
    show(tree, tree.root);
    play(tree, 'e4', { variation: true });
    assert.equal(tree.root.children.length, 1);
    assert.deepEqual(
        listing(tree).map(r => `${r.depth}${r.opens ? '(' : ''}${r.node.san}${')'.repeat(r.closes)}`),
        ['0e4', '0e5', '1(c5', '1Nf3)', '0Nf3', '1(Nc3)', '0Nc6'],
    );
    assert.equal(findNode(tree.root, nc3.id), nc3);
    assert.equal(findNode(tree.root, 999), null);
});

test('the cursor keys walk the line on show, also back and forth in a variation', () => {
    const { tree, nf3 } = branched();
    const step = d => goTo(tree, tree.cursor.ply + d);
    assert.equal(tree.cursor, nf3);
    assert.ok(step(-1) && step(-1));
    assert.equal(tree.cursor.san, 'e4');
    assert.ok(step(1), 'forward again');
    assert.equal(tree.cursor.san, 'c5', 'the variation on show, not the main line');
    assert.ok(goTo(tree, Infinity));
    assert.equal(tree.cursor, nf3);
    assert.equal(step(1), false, 'at the end');
    assert.ok(goTo(tree, 0));
    assert.equal(tree.cursor, tree.root);
    assert.equal(step(-1), false, 'at the start');
    assert.equal(sans(line(tree)), 'e4 c5 Nf3', 'from the start too');
    show(tree, tree.root.children[0].children[0]);
    assert.equal(lineEnd(tree).san, 'Nc6', 'a main-line move shows the main line');
    // a cursor set elsewhere (the engine's move, a take back) leaves the line on show behind
    tree.cursor = tree.root.children[0].children[1];
    assert.equal(sans(line(tree)), 'e4 c5 Nf3');
});

test('promote and delete a variation', () => {
    const { tree, nc3, nf3 } = branched();
    assert.ok(promote(nf3));
    assert.equal(sans(mainLine(tree)), 'e4 c5 Nf3');
    assert.equal(promote(nf3), false, 'already the main line');
    assert.ok(makeMainLine(nc3));
    assert.equal(sans(mainLine(tree)), 'e4 e5 Nc3');
    show(tree, nc3);
    assert.ok(remove(tree, nc3));
    assert.equal(tree.cursor.san, 'e5', 'the cursor leaves what was deleted');
    assert.deepEqual(tree.cursor.children.map(n => n.san), ['Nf3']);
    assert.equal(remove(tree, tree.root), false);
});

// Morphy against the Duke and the Count, Paris 1858: the moves as played, the notes ours.
const OPERA = `[Event "Paris"]
[Site "Paris FRA"]
[Date "1858.??.??"]
[Round "?"]
[White "Paul Morphy"]
[Black "Duke Karl / Count Isouard"]
[Result "1-0"]

{ The opera game. } 1. e4 e5 2. Nf3 d6 3. d4 Bg4?! { Pins the knight, but gives up the bishop. }
(3... exd4 4. Nxd4 (4. Qxd4 Nc6 5. Bb5) 4... Nf6 $10) 4. dxe5 Bxf3 5. Qxf3 dxe5 6. Bc4 Nf6 7. Qb3 Qe7
8. Nc3 c6 9. Bg5 b5? $18 (9... Na6 { was the defence. }) 10. Nxb5! cxb5 11. Bxb5+ Nbd7 12. O-O-O Rd8
13. Rxd7! Rxd7 14. Rd1 Qe6 15. Bxd7+ Nxd7 16. Qb8+!! ; a queen for the mate
Nxb8 17. Rd8# 1-0`;

test('PGN round trip of a real game with variations, comments and NAGs', () => {
    const read = readPgn(OPERA);
    assert.ok(!read.error, read.error);
    const { tree, headers, result } = read;
    assert.equal(result, '1-0');
    assert.equal(headers.White, 'Paul Morphy');
    const main = mainLine(tree);
    assert.equal(main.length, 33);
    const bg4 = main[5];
    assert.deepEqual([bg4.san, bg4.nags, bg4.comment], ['Bg4', [6], 'Pins the knight, but gives up the bishop.']);
    assert.deepEqual(bg4.parent.children.map(n => n.san), ['Bg4', 'exd4']);
    const exd4 = bg4.parent.children[1];
    assert.deepEqual(exd4.children.map(n => n.san), ['Nxd4', 'Qxd4'], 'the nested variation');
    assert.deepEqual(main[17].nags, [2, 18], 'a suffix and a NAG');
    assert.equal(main[17].parent.children[1].comment, 'was the defence.');
    assert.equal(main[30].comment, 'a queen for the mate');
    assert.equal(tree.root.comment, 'The opera game.');
    const text = writePgn(tree, headers, result);
    const flat = text.replace(/\s+/g, ' ');
    assert.match(flat, /3\. d4 Bg4\?! \{ Pins the knight, but gives up the bishop\. \} \(3\.\.\. exd4 4\. Nxd4 \(4\. Qxd4 Nc6 5\. Bb5\) 4\.\.\. Nf6 \$10\) 4\. dxe5/);
    assert.match(flat, /9\. Bg5 b5\? \$18 \(9\.\.\. Na6 \{ was the defence\. \}\) 10\. Nxb5!/);
    assert.match(flat, /16\. Qb8\+!! \{ a queen for the mate \} 16\.\.\. Nxb8 17\. Rd8# 1-0$/);
    assert.ok(text.split('\n').every(l => l.length <= 80));
    const again = readPgn(text);
    assert.ok(!again.error);
    assert.equal(writePgn(again.tree, again.headers, again.result), text, 'export, import, export is the same text');
});

test('a review adds its classes as NAGs and the better line as a variation with its score', () => {
    const { tree, headers } = /** @type {any} */ (readPgn('1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0'));
    const nf6 = tree.root.children[0].children[0].children[0].children[0].children[0].children[0];
    const additions = new Map([[nf6.id, { nags: [4], better: { san: ['g6', 'Qf3'], comment: '+0.20' } }]]);
    const text = writePgn(tree, headers, '1-0', additions);
    assert.match(text, /3\. Bc4 Nf6\?\? \(3\.\.\. g6 \{ \+0\.20 \} 4\. Qf3\) 4\. Qxf7# 1-0/);
    assert.equal(readPgn(text).error, undefined);
});

test('PGN that cannot be read gets a plain reason', () => {
    const cases = [
        ['1. e4 e5 2. Ke3', /the move Ke3 is not legal after 1\.\.\. e5/],
        ['1. e4 (1. d4 e5', /not closed/],
        ['1. e4 e5) 2. Nf3', /closes that was not opened/],
        ['1. e4 { no end', /comment is not closed/],
        ['[FEN "8/8/8/8/8/8/8/8 w - - 0 1"]\n\n*', /its FEN/],
        ['( e4 )', /opens before any move/],
    ];
    for (const [text, why] of cases) assert.match(/** @type {any} */ (readPgn(text)).error || '', why, text);
    // a start position, a game's own number, the second game left alone
    const black = readPgn('[SetUp "1"]\n[FEN "4k3/8/8/8/8/8/4P3/4K3 b - - 0 40"]\n\n40... Kd7 41. e4 * 1. d4 *');
    assert.ok(!black.error);
    assert.match(writePgn(black.tree, black.headers, black.result), /\[FEN "4k3\/8\/8\/8\/8\/8\/4P3\/4K3 b - - 0 40"\]\n\n40\.\.\. Kd7 41\. e4 \*/);
    assert.deepEqual(tokens('1.e4!? $1 e5').tokens.map(t => t.kind), ['move', 'nag', 'nag', 'move']);
});

test('a game kept across a reload keeps its comments, NAGs and the line on show', async () => {
    const { saveGame, loadGame } = await import('../page/state/saved.js');
    const { createState } = await import('../page/state/store.js');
    const { defaults } = await import('../page/state/options.js');
    const items = new Map();
    const storage = { getItem: k => items.get(k) ?? null, setItem: (k, v) => items.set(k, v) };
    const state = createState(defaults(), START);
    state.tree = /** @type {any} */ (readPgn(OPERA)).tree;
    const exd4 = state.tree.root.children[0].children[0].children[0].children[0].children[0].children[1];
    show(state.tree, exd4.children[1]);
    goTo(state.tree, 6);
    saveGame(storage, state);
    const back = /** @type {any} */ (loadGame(storage)).tree;
    assert.equal(writePgn(back, {}, '1-0'), writePgn(state.tree, {}, '1-0'));
    assert.equal(back.cursor.san, 'exd4');
    assert.equal(sans(line(back)), 'e4 e5 Nf3 d6 d4 exd4 Qxd4 Nc6 Bb5', 'the variation on show, still');
});
