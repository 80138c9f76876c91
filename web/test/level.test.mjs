// SPDX-License-Identifier: GPL-3.0-or-later
// The levels of play and the rule that weakens them, under node: the table, the random moves' choice.
import test from 'node:test';
import assert from 'node:assert/strict';
import { LEVELS, TOP_LEVEL, levelOf, measuredText } from '../page/state/levels.js';
import { FULL_DEPTH, acceptable, goLimit, materialResults, randomMove, resultRequest, wantsRandom } from '../page/engine/level.js';

/** A generator of the numbers given, for choices that must be known. @param {number[]} xs */
const fixed = xs => () => xs.shift() ?? 0;

test('the table: numbered from 1, each level searching deeper and playing fewer random moves', () => {
    assert.deepEqual(LEVELS.map(l => l.level), LEVELS.map((_, i) => i + 1));
    for (let i = 1; i < LEVELS.length; i++) {
        assert.ok(LEVELS[i].depth >= LEVELS[i - 1].depth && LEVELS[i].random <= LEVELS[i - 1].random, `level ${i + 1}`);
        assert.ok(LEVELS[i].measured?.some(m => m.opponent === `level ${i}` && m.score > 60), `level ${i + 1} beats level ${i}`);
    }
    assert.equal(levelOf(TOP_LEVEL).random, 0);
    assert.ok(LEVELS[0].measured?.find(m => /Skill Level 0/.test(m.opponent) && m.score < 50), 'the lowest loses to Skill Level 0');
    assert.equal(levelOf(99).level, TOP_LEVEL);
    assert.equal(goLimit(levelOf(1)), 'depth 1 ');
    assert.equal(FULL_DEPTH, 'depth 50 ');
    assert.match(measuredText(levelOf(1)), /^Measured.*0% against Stockfish, Skill Level 0 \(0\/0\/30\)/);
    assert.equal(wantsRandom(levelOf(TOP_LEVEL), fixed([0])), false);
    assert.equal(wantsRandom(levelOf(1), fixed([0.79])), true);
    assert.equal(wantsRandom(levelOf(1), fixed([0.81])), false);
});

test('a random move keeps what the level must keep, judged by the engine\'s captures after each move', () => {
    // White: Kg1, Qd1, Nc3; Black: Kg8, pawns d5 and e5 (e5 guards d4). Qxd5 wins a pawn; Qd4 loses the queen.
    const fen = '6k1/8/8/3pp3/8/2N5/8/3Q2K1 w - - 0 1';
    const { moves, lines } = resultRequest(fen);
    assert.equal(lines.length, 2 * moves.length);
    assert.equal(lines[0], `position fen ${fen} moves ${moves[0]}`);
    assert.equal(lines[1], 'captures');
    // the engine's answer, a captures display a move: after Qd4 the pawn takes the queen (+10), after a
    // knight's step to e4 the pawn takes it (+3); after the others Black has no capture
    const output = moves.flatMap(m => ['generating captures ... ', ...(m === 'd1d4' ? [' e5d4 (10)'] : m === 'c3e4' ? [' d5e4 (3)'] : [])]);
    output.push('readyok');
    const results = materialResults(fen, moves, output);
    assert.equal(results.d1d5, 1, 'takes a pawn, nothing lost');
    assert.equal(results.c3d5, 1);
    assert.equal(results.d1d4, -10, 'the queen is lost');
    assert.equal(results.g1h1, 0);
    assert.equal(results.c3e4, -3, 'the knight left to be taken');
    assert.deepEqual(acceptable(results, 0), ['c3d5', 'd1d5']);
    assert.ok(!acceptable(results, 9).includes('d1d4') && acceptable(results, 11).includes('d1d4'));
    // the choice among them is the generator's
    assert.equal(randomMove({ ...levelOf(1), margin: 0 }, fen, moves, output, fixed([0.99])), 'd1d5');
    assert.equal(randomMove({ ...levelOf(1), margin: 0 }, fen, moves, output, fixed([0])), 'c3d5');
    assert.throws(() => materialResults(fen, moves, ['readyok']), /0 captures displays/);
});

test('a promotion counts what it adds', () => {
    const fen = '7k/1P6/8/8/8/8/8/K7 w - - 0 1';
    const { moves } = resultRequest(fen);
    const output = moves.flatMap(() => ['generating captures ... ']);
    const r = materialResults(fen, moves, output);
    assert.deepEqual([r.b7b8q, r.b7b8n, r.a1a2], [9, 2, 0]);
});
