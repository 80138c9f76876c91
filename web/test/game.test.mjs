// SPDX-License-Identifier: GPL-3.0-or-later
// The page's game tree, clocks and PGN, under node with no DOM.
import test from 'node:test';
import assert from 'node:assert/strict';
import { goTo, line, newTree, play, positionLine, rulesEnd, takeBack, treeOf } from '../page/state/game.js';
import { createClock, formatClock } from '../page/state/clock.js';
import { exportPgn, importPgn, resultOf } from '../page/pgn.js';
import { loadGame, saveGame } from '../page/state/saved.js';
import { createState } from '../page/state/store.js';
import { defaults } from '../page/state/options.js';

const START = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';
const sans = tree => line(tree).map(n => n.san);
const playAll = (tree, moves) => moves.forEach(m => assert.ok(play(tree, m), m));

test('moves, the cursor, and a move from an earlier position', () => {
    const tree = newTree(START);
    playAll(tree, ['e4', 'e5', 'Nf3', 'Nc6']);
    assert.equal(play(tree, 'Ke3'), null, 'an illegal move');
    assert.equal(tree.cursor.ply, 4);
    assert.ok(goTo(tree, 1));
    assert.equal(tree.cursor.san, 'e4');
    assert.deepEqual(sans(tree), ['e4', 'e5', 'Nf3', 'Nc6'], 'the line runs on past the cursor');
    assert.equal(positionLine(tree), `position fen ${START} moves e2e4`);
    assert.ok(!goTo(tree, 1), 'already there');
    goTo(tree, 99);
    assert.equal(tree.cursor.ply, 4, 'clamped to the end');
    goTo(tree, 2);
    play(tree, { from: 'b1', to: 'c3' });
    assert.deepEqual(sans(tree), ['e4', 'e5', 'Nc3'], 'a new move drops the rest');
    goTo(tree, 2);
    play(tree, 'Nf3', { variation: true });
    assert.deepEqual(sans(tree), ['e4', 'e5', 'Nf3'], 'a variation is followed');
    assert.deepEqual(tree.cursor.parent.children.map(n => n.san), ['Nc3', 'Nf3'], 'and kept beside the line');
    const known = tree.cursor;
    goTo(tree, 2);
    assert.equal(play(tree, 'Nf3', { variation: true }), known, 'a move already there is followed, not added');
});

test('take back: the cursor\'s move, or in a game back to the person\'s turn', () => {
    const tree = treeOf(START, []);
    playAll(tree, ['e4', 'e5', 'Nf3', 'Nc6']);
    goTo(tree, 2);
    takeBack(tree);
    assert.deepEqual(sans(tree), ['e4']);
    assert.equal(tree.cursor.ply, 1);
    playAll(tree, ['e5', 'Nf3']);
    goTo(tree, 0);
    takeBack(tree, 'w');
    assert.deepEqual(sans(tree), ['e4', 'e5'], 'White\'s last move, wherever the cursor was');
    takeBack(tree, 'w');
    assert.deepEqual(sans(tree), [], 'the engine\'s reply and the person\'s move');
    takeBack(tree);
    assert.equal(tree.cursor, tree.root, 'nothing to take back at the start');
});

test('the rules end a line: mate, repetition, and the start of a set-up', () => {
    const mate = newTree(START);
    playAll(mate, ['f3', 'e5', 'g4', 'Qh4#']);
    assert.deepEqual(rulesEnd(mate), { text: 'Checkmate: Black wins', result: '0-1' });
    goTo(mate, 2);
    assert.deepEqual(rulesEnd(mate), rulesEnd(mate, line(mate)[3]), 'the line\'s end by default');
    assert.equal(rulesEnd(mate, mate.cursor), null);
    const rep = newTree(START);
    playAll(rep, ['Nf3', 'Nf6', 'Ng1', 'Ng8', 'Nf3', 'Nf6', 'Ng1', 'Ng8']);
    assert.equal(rulesEnd(rep).result, '1/2-1/2');
    const blackToMove = '4k3/8/8/8/8/8/4P3/4K3 b - - 3 40';
    const tree = newTree(blackToMove);
    playAll(tree, ['Kd7']);
    assert.equal(positionLine(tree), `position fen ${blackToMove} moves e8d7`);
});

test('clocks with a fake time source: countdown, increment, pause, flag', () => {
    let now = 0;
    const ticks = new Set();
    const flags = [];
    const clock = createClock({
        now: () => now,
        every: (ms, f) => (ticks.add(f), () => ticks.delete(f)),
        onFlag: c => flags.push(c),
    });
    const advance = ms => {
        now += ms;
        for (const f of [...ticks]) f();
    };
    clock.reset('clock', 1000, 500);
    clock.start('w');
    advance(300);
    assert.equal(clock.left('w'), 700);
    clock.afterMove('w');
    assert.equal(clock.left('w'), 1200, 'the increment after the move');
    assert.equal(clock.running(), null);
    advance(5000);
    assert.equal(clock.left('w'), 1200, 'a stopped clock keeps its time');
    clock.start('b');
    advance(999);
    assert.deepEqual(flags, []);
    advance(2);
    assert.deepEqual(flags, ['b'], 'the flag is reported once');
    assert.equal(clock.left('b'), 0);
    assert.equal(clock.running(), null);
    advance(1000);
    assert.deepEqual(flags, ['b']);
    assert.equal(ticks.size, 0, 'no timer left running');
    clock.reset('move', 0, 0);
    clock.start('w');
    advance(2500);
    assert.equal(clock.left('w'), 2500, 'per move the clock counts the time used');
    clock.afterMove('w');
    assert.equal(clock.left('w'), 2500, 'and gives no increment');
    assert.deepEqual(
        [formatClock(65000, 'clock'), formatClock(9950, 'clock'), formatClock(9950, 'move'), formatClock(-5, 'clock')],
        ['1:05', '0:09.9', '0:09', '0:00.0'],
    );
});

test('PGN: export then import gives the same game; a bad one is refused in plain words', () => {
    const tree = newTree('4k3/8/8/8/8/8/4P3/4K3 w - - 0 1');
    playAll(tree, ['e4', 'Kd7', 'e5', 'Ke6']);
    goTo(tree, 1);
    const pgn = exportPgn(tree, { Event: 'Test', White: 'You' }, '*');
    assert.match(pgn, /\[FEN "4k3\/8\/8\/8\/8\/8\/4P3\/4K3 w - - 0 1"\]/);
    assert.match(pgn, /1\. e4 Kd7 2\. e5 Ke6 \*$/, 'the whole line, wherever the cursor is');
    const back = importPgn(pgn);
    assert.equal(back.error, undefined);
    assert.equal(back.tree.startFen, tree.startFen);
    assert.deepEqual(sans(back.tree), sans(tree));
    assert.deepEqual(line(back.tree).map(n => n.fen), line(tree).map(n => n.fen));
    assert.deepEqual([back.headers.Event, back.headers.White], ['Test', 'You']);
    assert.equal(back.headers.Result, undefined, 'the result is the page\'s own');
    assert.match(importPgn('1. e4 e5 2. Ke3 *').error, /^Not imported/);
    const rookless = '[SetUp "1"]\n[FEN "4k2r/8/8/8/8/8/8/4K3 w Kk - 0 1"]\n\n';
    assert.match(importPgn(rookless + '1. O-O *').error, /^Not imported/, 'castling with a right the engine drops');
    const kept = importPgn(rookless + '1. Kd2 O-O *');
    assert.equal(kept.tree.startFen, '4k2r/8/8/8/8/8/8/4K3 w k - 0 1');
    assert.match(kept.dropped.join(), /castling right K/);
    assert.match(importPgn('[SetUp "1"]\n[FEN "k7/pppppppp/pppppppp/p7/8/8/8/K7 w - - 0 1"]\n\n1. Kb2 *').error, /16 pieces/);
});

test('a game kept across a reload: its moves and variations, the cursor, and how it stands', () => {
    const items = new Map();
    const storage = { getItem: k => items.get(k) ?? null, setItem: (k, v) => items.set(k, v) };
    const state = createState(defaults(), START);
    playAll(state.tree, ['e4', 'e5', 'Nf3']);
    goTo(state.tree, 2);
    play(state.tree, 'Bc4', { variation: true });
    goTo(state.tree, 1);
    Object.assign(state, { mode: 'play', human: 'b', orientation: 'black', headers: { Event: 'Test' } });
    saveGame(storage, state, { w: 1000, b: 2000 });
    const back = loadGame(storage);
    assert.equal(back.tree.cursor.san, 'e4');
    assert.deepEqual(sans(back.tree), sans(state.tree), 'the line through the cursor');
    assert.deepEqual(back.tree.cursor.children[0].children.map(n => n.san), ['Nf3', 'Bc4']);
    assert.deepEqual([back.mode, back.human, back.orientation, back.headers, back.clock], ['play', 'b', 'black', { Event: 'Test' }, { w: 1000, b: 2000 }]);
    for (const bad of ['{', 'null', JSON.stringify({ startFen: START, moves: [['e2e5', []]], path: [] })]) {
        items.set('vossik.game', bad);
        assert.equal(loadGame(storage), null, bad);
    }
    assert.equal(loadGame(undefined), null, 'no storage');
});

test('the result exported: the rules\', the game\'s end, or the imported one, while the line ends where it was given', () => {
    const mate = newTree(START);
    playAll(mate, ['f3', 'e5', 'g4', 'Qh4#']);
    assert.equal(resultOf(mate, null, null), '0-1');
    const tree = newTree(START);
    playAll(tree, ['e4', 'e5']);
    const end = tree.cursor.fen;
    assert.equal(resultOf(tree, { result: '0-1', endFen: end }, null), '0-1', 'resigned');
    assert.equal(resultOf(tree, null, { result: '1/2-1/2', endFen: end }), '1/2-1/2', 'as imported');
    goTo(tree, 1);
    assert.equal(resultOf(tree, null, { result: '1/2-1/2', endFen: end }), '1/2-1/2', 'wherever the cursor is');
    takeBack(tree);
    assert.equal(resultOf(tree, { result: '0-1', endFen: end }, { result: '1/2-1/2', endFen: end }), '*', 'not after a take back');
});
