// SPDX-License-Identifier: GPL-3.0-or-later
// The page's readers of engine output (the explain panel's rows with its reader) and its FEN check, under node.
import test from 'node:test';
import assert from 'node:assert/strict';
import { attackCount, parseAttacks, parseBestmove, parseCaptures, parseHung, parseInfo, scoreText, whiteScore } from '../page/engine/uci.js';
import { fenProblem, normaliseFen, pvToSan } from '../page/rules.js';
import { parseExplain } from '../page/engine/explain.js';
import { explainRows, phaseText } from '../page/view/explain.js';

test('info lines', () => {
    assert.deepEqual(parseInfo('info depth 4 score cp -12 time 15 nodes 1062 pv g1f3 g8f6 '), {
        depth: 4, score: { cp: -12 }, time: 15, nodes: 1062, pv: ['g1f3', 'g8f6'],
    });
    assert.deepEqual(parseInfo('info depth 9 score mate -2 time 3 nodes 50 pv '), { depth: 9, score: { mate: -2 }, time: 3, nodes: 50, pv: [] });
    assert.deepEqual(parseInfo('info nodes 8192 nps 455000'), { nodes: 8192, nps: 455000 });
    assert.equal(parseInfo('infox depth 3'), null);
});

test('bestmove lines', () => {
    assert.deepEqual(parseBestmove('bestmove e4d5 ponder c6b4'), { move: 'e4d5', ponder: 'c6b4' });
    assert.deepEqual(parseBestmove('bestmove e7e8n '), { move: 'e7e8n', ponder: null });
    assert.deepEqual(parseBestmove('bestmove (none) '), { move: null, ponder: null });
    assert.equal(parseBestmove('readyok'), null);
});

test('attacks and hung displays', () => {
    const rows = n => Array.from({ length: 8 }, (_, r) => (r === n ? 'a2 ' + '00 '.repeat(7) : '00 '.repeat(8)));
    const lines = ['white attacks', ...rows(7), '', 'black attacks', ...rows(0)];
    const maps = parseAttacks(lines);
    assert.equal(maps.white.a1, 0xa2);
    assert.equal(attackCount(maps.white.a1), 2);
    assert.equal(maps.black.a8, 0xa2);
    assert.equal(maps.black.a1, 0);
    assert.equal(parseAttacks(lines.slice(0, 12)), null, 'a display cut short');
    assert.deepEqual(parseCaptures(['generating captures ... ', ' e4d5 (1)', ' b7a8q (-3)', 'hung value: 0', 'generating captures ... ']), [
        [{ from: 'e4', to: 'd5', gain: 1 }, { from: 'b7', to: 'a8', gain: -3 }],
        [],
    ]);
    assert.equal(parseHung(['hung value: 100']), 100);
    assert.equal(parseHung(['illegal position']), null);
});

test('PVs read as SAN up to their first illegal move', () => {
    const start = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';
    assert.deepEqual(pvToSan(start, ['e2e4', 'e7e5', 'g1f3']), { san: ['e4', 'e5', 'Nf3'], ok: true });
    assert.deepEqual(pvToSan(start, ['b1c3', 'g8f6', 'b1c3']), { san: ['Nc3', 'Nf6'], ok: false });
    assert.deepEqual(pvToSan('8/4P3/8/8/8/8/k7/7K w - - 0 1', ['e7e8n']).san, ['e8=N']);
});

test('scores from White\'s side', () => {
    assert.equal(scoreText({ cp: 125 }, 'w'), '+1.25');
    assert.equal(scoreText({ cp: 125 }, 'b'), '-1.25');
    assert.equal(scoreText({ mate: 2 }, 'b'), '#-2');
    assert.ok(whiteScore({ mate: 1 }, 'w') > whiteScore({ mate: 3 }, 'w'));
    assert.ok(whiteScore({ mate: -1 }, 'w') < whiteScore({ cp: -5000 }, 'w'));
});

test('FENs the engine cannot take', () => {
    const bad = [
        ['', /empty/],
        ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1', /./],
        ['8/8/8/8/8/8/8/8 w - - 0 1', /king/i],
        ['k7/8/8/8/8/8/8/K6r b - - 0 1', /not to move is in check/],
        ['k7/pppppppp/pppppppp/p7/8/8/8/K7 w - - 0 1', /./],
        ['kq6/8/8/8/8/8/8/K7 x - - 0 1', /./],
    ];
    for (const [fen, why] of bad) assert.match(fenProblem(fen) || '', why, fen);
    assert.equal(fenProblem('4k3/8/2n5/3p4/4P3/8/8/4K2R w K - 0 1'), null);
    assert.equal(fenProblem('4k3/8/8/8/8/8/8/4K2R w K -'), null, 'four fields');
});

test('FENs read as the engine reads them: rights without king and rook at home, en passant no step explains', () => {
    const cases = [
        ['4k2r/8/8/8/8/8/8/4K3 w Kk - 0 1', '4k2r/8/8/8/8/8/8/4K3 w k - 0 1', [/right K \(no White rook on h1\)/]],
        ['r3k2r/8/8/8/8/8/8/R3K2R w KQkq -', 'r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1', []],
        ['r3k2r/8/8/8/8/8/8/R4K1R b KQkq - 0 1', 'r3k2r/8/8/8/8/8/8/R4K1R b kq - 0 1', [/right K \(no White king on e1\)/, /right Q/]],
        ['4k3/8/8/3P4/8/8/8/4K3 w - e6 0 1', '4k3/8/8/3P4/8/8/8/4K3 w - - 0 1', [/en-passant square e6/]],
        ['4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1', '4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1', []],
        ['4k3/8/8/3Pp3/8/8/8/4K3 w - e3 0 1', '4k3/8/8/3Pp3/8/8/8/4K3 w - - 0 1', [/e3/]],
        ['rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1', 'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1', []],
        ['4k3/8/8/8/3p4/8/8/4K3 b - e3 0 1', '4k3/8/8/8/3p4/8/8/4K3 b - - 0 1', [/e3/]],
    ];
    for (const [fen, want, why] of cases) {
        const got = normaliseFen(fen);
        assert.equal(got.fen, want, fen);
        assert.equal(got.dropped.length, why.length, fen);
        why.forEach((re, i) => assert.match(got.dropped[i], re, fen));
    }
});

// The explain display after 1. e4, as the engine prints it (doc/console.md shows the same).
const AFTER_E4 = `evaluation by term, in centipawns (mg middlegame, eg endgame)
                      white           black           white - black
term                   mg     eg       mg     eg       mg     eg   blend
material             4150   4230     4150   4230        0      0       0
placement             -52   -102      -77   -110       25      8      25
knight outposts         0      0        0      0        0      0       0
mobility              -30    -30      -60    -60       30     30      30
bishop pair             0      0        0      0        0      0       0
rook open files         0      0        0      0        0      0       0
rook seventh            0      0        0      0        0      0       0
doubled pawns           0      0        0      0        0      0       0
unsupported pawns       0      0        0      0        0      0       0
passed pawns            0      0        0      0        0      0       0
king shelter           36      0       54      0      -18      0     -18
king danger             0      0        0      0        0      0       0
centre pawns           10      0        0      0       10      0      10
development          -100      0     -100      0        0      0       0
trapped rooks           0      0        0      0        0      0       0
total                4014   4098     3967   4060       47     38      47
phase: material 8460, middlegame weight 5730, endgame weight 0, of 5730
drawn: no
score: 47 for white, -47 for black to move`.split('\n');

test('the explain display', () => {
    const e = parseExplain(['> explain', ...AFTER_E4, 'readyok']);
    assert.equal(e.terms.length, 15);
    assert.deepEqual(e.terms[1], { name: 'placement', white: { mg: -52, eg: -102 }, black: { mg: -77, eg: -110 }, blend: 25 });
    assert.deepEqual(e.terms[10], { name: 'king shelter', white: { mg: 36, eg: 0 }, black: { mg: 54, eg: 0 }, blend: -18 });
    assert.deepEqual(e.total, { name: 'total', white: { mg: 4014, eg: 4098 }, black: { mg: 3967, eg: 4060 }, blend: 47 });
    assert.deepEqual([e.material, e.weights, e.drawn, e.score], [8460, { mg: 8460 - 2730, eg: 0, span: 5730 }, false, 47]);
    // the panel shows the terms that count, in pawns blended by the phase, and the total
    const rows = explainRows({ fen: '', ...e });
    assert.deepEqual(rows.map(r => r[0]), ['material', 'placement', 'mobility', 'king shelter', 'centre pawns', 'development', 'total']);
    assert.deepEqual(rows[1], ['placement', '-0.52', '-0.77', '+0.25']);
    assert.deepEqual(rows.at(-1), ['total', '+40.14', '+39.67', '+0.47']);
    assert.equal(phaseText({ fen: '', ...e }), 'Phase: 100% middlegame, 0% endgame (material 8460)');

    // a bare minor piece: drawn, the score 0 whatever the terms add up to
    const drawn = [...AFTER_E4.slice(0, -3), 'phase: material 330, middlegame weight 0, endgame weight 5730, of 5730',
        'drawn: yes (no pawns, no rook or queen, at most one knight or bishop a side)', 'score: 0 for white, 0 for white to move'];
    const d = parseExplain(drawn);
    assert.deepEqual([d.drawn, d.score, d.weights.eg], [true, 0, 5730]);
    assert.match(phaseText({ fen: '', ...d }), /^Phase: 0% middlegame, 100% endgame \(material 330\) · Drawn/);

    // no display, or one cut short
    assert.equal(parseExplain(['illegal position', 'readyok']), null);
    assert.equal(parseExplain(AFTER_E4.slice(0, 10)), null);
    assert.equal(parseExplain(AFTER_E4.filter(l => !l.startsWith('total'))), null);
});
