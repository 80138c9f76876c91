// SPDX-License-Identifier: GPL-3.0-or-later
// The review's judgement of moves (classes, accuracy) and its reasons in words, under node.
import test from 'node:test';
import assert from 'node:assert/strict';
import { Chess } from 'chess.js';
import { classify, gameAccuracy, moveAccuracy, winPercent, winningChances } from '../page/review/judge.js';
import { reason } from '../page/review/reasons.js';

test('classes from the loss in winning chances, a table of score pairs', () => {
    // [mover, before, after (both from White's side), class]
    const cases = [
        ['w', { cp: 20 }, { cp: -40 }, 'inaccuracy'], // 0.11 from a level game
        ['w', { cp: 0 }, { cp: -40 }, null], // 0.07
        ['w', { cp: 0 }, { cp: -120 }, 'mistake'], // 0.22
        ['w', { cp: 0 }, { cp: -200 }, 'blunder'], // 0.35
        ['w', { cp: 500 }, { cp: 200 }, 'blunder'], // a win handed back to a game
        ['w', { cp: 900 }, { cp: 600 }, 'inaccuracy'], // the same three pawns in a game still won
        ['w', { cp: 1500 }, { cp: 1000 }, null], // beyond the ceiling nothing changes
        ['w', { cp: -50 }, { cp: 30 }, null], // a gain
        ['b', { cp: 0 }, { cp: 120 }, 'mistake'], // Black's loss is White's gain
        ['b', { cp: 0 }, { cp: -300 }, null],
        ['w', { mate: 3 }, { cp: 300 }, 'blunder'], // a forced mate let go
        ['w', { mate: 3 }, { cp: 800 }, 'mistake'],
        ['w', { mate: 3 }, { cp: 1200 }, 'inaccuracy'],
        ['w', { mate: 5 }, { mate: 3 }, null],
        ['w', { cp: 50 }, { mate: -2 }, 'blunder'], // a mate against the mover now forced
        ['w', { cp: -800 }, { mate: -4 }, 'mistake'],
        ['w', { cp: -1200 }, { mate: -5 }, 'inaccuracy'],
        ['b', { mate: -2 }, { cp: -100 }, 'blunder'],
        ['b', { cp: 0 }, { mate: 1 }, 'blunder'],
    ];
    for (const [mover, before, after, want] of cases)
        assert.equal(classify(mover, before, after)?.name ?? null, want, `${mover} ${JSON.stringify(before)} -> ${JSON.stringify(after)}`);
});

test('winning chances and accuracy on the published curve', () => {
    assert.equal(winningChances({ cp: 0 }), 0);
    assert.ok(Math.abs(winPercent({ cp: 100 }) - 59.1) < 0.05);
    assert.equal(winPercent({ cp: 5000 }), winPercent({ mate: 7 }));
    assert.ok(Math.abs(winPercent({ mate: -1 }) + winPercent({ cp: 1000 }) - 100) < 1e-9);
    assert.equal(moveAccuracy(50, 55), 100);
    assert.ok(Math.abs(moveAccuracy(60, 40) - 41.02) < 0.01);
    assert.equal(moveAccuracy(100, 0), 0);
    // a quiet game is accurate for both; White's blunder costs White alone
    assert.deepEqual(gameAccuracy(Array(9).fill({ cp: 10 })), { w: 100, b: 100 });
    const acc = gameAccuracy([{ cp: 15 }, { cp: 20 }, { cp: 10 }, { cp: -300 }, { cp: -290 }, { cp: -320 }]);
    assert.ok(acc.w !== null && acc.b !== null && acc.w < 60 && acc.b > 95, JSON.stringify(acc));
    assert.deepEqual(gameAccuracy([{ cp: 0 }, { cp: 0 }], 'b'), { w: null, b: 100 });
    assert.deepEqual(gameAccuracy([{ cp: 0 }]), { w: null, b: null });
});

/** The views of a move as the review reads them, with boards from the FENs. */
function views(fen, uci, before, after, best = null) {
    const chess = new Chess(fen);
    const move = chess.move({ from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4] });
    const boardAfter = new Chess(move.after);
    return {
        san: move.san,
        uci,
        board: sq => new Chess(fen).get(sq) || null,
        boardAfter: sq => boardAfter.get(sq) || null,
        before,
        after,
        best,
    };
}

test('reasons in words from hung and captures', () => {
    // 1. Nd5 in a position where the e6 pawn guards d5: the knight is left to be taken
    const fen = 'r1bqkbnr/pppp1ppp/2n1p3/8/8/2N5/PPPPPPPP/R1BQKBNR w KQkq - 0 3';
    const left = views(fen, 'c3d5', { hung: 0, captures: [] }, { hung: 300, captures: [{ from: 'e6', to: 'd5', gain: 3 }] });
    assert.equal(reason(left), "Nd5 leaves the knight on d5 to be taken: the engine's hung rises from 0 to 300.");
    // after a check the mover's hung cannot be asked for: the reply's capture says it
    const noHung = { ...left, after: { hung: null, captures: [{ from: 'e6', to: 'd5', gain: 3 }] } };
    assert.equal(reason(noHung), "Nd5 leaves the knight on d5 to be taken: the engine's captures gives the reply +3.");
    // a capture that loses by exchange
    const fen2 = 'rnbqkbnr/ppp1pppp/8/3p4/8/2N5/PPPPPPPP/R1BQKBNR w KQkq - 0 2';
    const exchange = views('4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1', 'd1d5', { hung: 0, captures: [{ from: 'd1', to: 'd5', gain: -9 }] }, { hung: 1000, captures: [] });
    assert.equal(reason(exchange), "Qxd5 loses material in the exchange: the engine's captures puts it at -9.");
    // a winning capture passed by
    const missed = views(fen2, 'a2a3', { hung: 0, captures: [{ from: 'c3', to: 'd5', gain: 1 }] }, { hung: 0, captures: [] }, { uci: 'c3d5', san: 'Nxd5' });
    assert.equal(reason(missed), "Nxd5 won 1 pawn: the engine's captures puts it at +1, and a3 passed it by.");
    // nothing the views show
    assert.equal(reason(views(fen2, 'a2a3', { hung: 0, captures: [] }, { hung: 0, captures: [] })), null);
});

test('a line reviewed: scores before and after, class, better line, reason and summary', async () => {
    const { newTree, play } = await import('../page/state/game.js');
    const { reviewLine, summary, nextMistake, scoreOf, endScore } = await import('../page/review/build.js');
    const tree = newTree('r1bqkbnr/pppp1ppp/2n1p3/8/8/2N5/PPPPPPPP/R1BQKBNR w KQkq - 0 3');
    const nodes = ['Nd5', 'exd5', 'e3'].map(m => play(tree, m));
    const fens = [tree.root.fen, ...nodes.map(n => n.fen)];
    const scores = new Map([
        [fens[0], { v: 10, depth: 8, pv: ['g1f3', 'g8f6'] }],
        [fens[1], { v: -290, depth: 8, pv: ['e6d5'] }],
        [fens[2], { v: -300, depth: 8, pv: [] }],
        [fens[3], { v: -280, depth: 8, pv: [] }],
    ]);
    const views = new Map([
        [fens[0], { hung: 0, captures: [], hungOther: 0 }],
        [fens[1], { hung: 0, captures: [{ from: 'e6', to: 'd5', gain: 3 }], hungOther: 300 }],
    ]);
    const review = reviewLine(nodes, scores, views);
    const [nd5, exd5, e3] = review;
    assert.deepEqual([nd5.before, nd5.after, nd5.cls?.name, nd5.mover], [{ cp: 10 }, { cp: -290 }, 'blunder', 'w']);
    assert.deepEqual(nd5.better, { uci: 'g1f3', san: 'Nf3', line: ['Nf3', 'Nf6'], score: { cp: 10 } });
    assert.equal(nd5.why, "Nd5 leaves the knight on d5 to be taken: the engine's hung rises from 0 to 300.");
    assert.equal(exd5.cls, null);
    assert.equal(exd5.better, null, 'the engine would have played it too');
    assert.equal(e3.why, null);
    const sum = summary(review);
    assert.deepEqual([sum.w.moves, sum.w.blunder, sum.b.moves, sum.b.blunder], [2, 1, 1, 0]);
    assert.ok(sum.w.accuracy < sum.b.accuracy && sum.w.averageLoss > 10);
    assert.deepEqual([nextMistake(review, -1, 1), nextMistake(review, 0, 1), nextMistake(review, 2, -1)], [0, -1, 0]);
    assert.equal(summary([...review, null]), null, 'until every move is scored');
    assert.deepEqual([scoreOf(100995), scoreOf(-100998), scoreOf(35)], [{ mate: 5 }, { mate: -2 }, { cp: 35 }]);
    assert.deepEqual(endScore('4k3/4Q3/4K3/8/8/8/8/8 b - - 0 1'), { mate: 1 }, 'Black is mated');
    assert.equal(endScore(tree.root.fen), null);
});
