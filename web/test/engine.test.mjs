// SPDX-License-Identifier: GPL-3.0-or-later
// The page's engine controllers against a scripted fake engine, under node: a stale answer never lands.
import test from 'node:test';
import assert from 'node:assert/strict';
import { EngineClient } from '../page/engine/client.js';
import { createPlay } from '../page/engine/play.js';
import { createAnalysis } from '../page/engine/analysis.js';
import { createViews } from '../page/engine/views.js';
import { createState } from '../page/state/store.js';
import { defaults } from '../page/state/options.js';
import { createClock } from '../page/state/clock.js';
import { goTo, line, play, takeBack } from '../page/state/game.js';

const START = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';
const settle = () => new Promise(r => setTimeout(r, 0));

// An engine that answers uci and isready by itself, each line answer(line) gives, and whatever else
// the test tells it to say.
async function setUp(answer = () => []) {
    const sent = [];
    let hear = () => {};
    const engine = {
        send: l => {
            sent.push(l);
            const out = l === 'uci' ? ['uciok'] : l === 'isready' ? ['readyok'] : answer(l);
            queueMicrotask(() => out.forEach(o => hear(o)));
        },
        onLine: f => (hear = f),
        onExit: () => {},
    };
    const client = new EngineClient(() => engine);
    await client.start();
    sent.length = 0;
    const state = createState(defaults(), START);
    state.status.text = '';
    const clock = createClock({ now: () => 0, every: () => () => {}, onFlag: () => {} });
    const ctx = { state, client, clock, redraw: () => {}, redrawSoon: () => {}, probe: { readyMs: 0, shownPvs: [], errors: [], stopLatency: [] }, save: () => {} };
    const say = async l => {
        hear(l);
        await settle();
    };
    return { ctx, state, sent, say };
}

test('the engine\'s move that comes after a take back is dropped, though the position is the same again', async () => {
    const { ctx, state, sent, say } = await setUp();
    let moved = 0;
    const engine = createPlay(ctx, { moved: () => moved++, endGame: () => assert.fail('no end') });
    const personPlays = san => engine.afterHumanMove(play(state.tree, san));
    personPlays('e4');
    await settle();
    assert.deepEqual(sent.splice(0), [`position fen ${START} moves e2e4`, 'go depth 50 movetime 1000']);
    await say('info depth 1 score cp -20 time 1 nodes 20 pv e7e5');
    assert.deepEqual(state.info.san, ['e5']);
    // taken back and played again while the engine still thinks about the first e4
    engine.stopEngine();
    takeBack(state.tree, 'w');
    personPlays('e4');
    await say('info depth 2 score cp -30 time 2 nodes 90 pv e7e5 g1f3');
    assert.equal(state.info.depth, 1, 'an info line of the stopped search');
    await say('bestmove e7e5');
    assert.equal(moved, 0, 'the stopped search\'s move');
    assert.deepEqual(line(state.tree).map(n => n.san), ['e4']);
    // the search asked for now is answered
    assert.deepEqual(sent.splice(0), ['stop', `position fen ${START} moves e2e4`, 'go depth 50 movetime 1000']);
    await say('bestmove c7c5');
    assert.equal(moved, 1);
    assert.deepEqual(line(state.tree).map(n => n.san), ['e4', 'c5']);
});

test('the views of a position left behind are dropped; a request still waiting is taken back unsent', async () => {
    const { ctx, state, sent, say } = await setUp();
    play(state.tree, 'e4');
    play(state.tree, 'e5');
    const views = createViews(ctx);
    const busy = ctx.client.search('position startpos', 'go infinite');
    views.request();
    goTo(state.tree, 1);
    views.request();
    assert.deepEqual(sent.splice(0), ['position startpos', 'go infinite']);
    ctx.client.stop(busy);
    await say('bestmove e2e4');
    assert.equal(sent.filter(l => l === 'attacks').length, 1, 'one request sent, the latest');
    assert.deepEqual(sent.slice(0, 3), ['stop', `position fen ${START} moves e2e4`, 'attacks']);
    await settle();
    assert.equal(state.views.fen, state.tree.cursor.fen);
    // the cursor moves on before the answer comes
    views.request();
    goTo(state.tree, 2);
    const before = state.views;
    await settle();
    assert.equal(state.views, before, 'an answer for the position the cursor left');
});

test('analysis: the line of the position left behind never reaches the line on show', async () => {
    const { ctx, state, sent, say } = await setUp();
    play(state.tree, 'd4');
    const analysis = createAnalysis(ctx);
    analysis.start();
    await say('info depth 5 score cp 40 time 9 nodes 900 pv d7d5');
    assert.equal(state.info.fen, state.tree.cursor.fen);
    goTo(state.tree, 0);
    state.info = null;
    analysis.run();
    await say('info depth 6 score cp 35 time 12 nodes 1500 pv d7d5 c2c4');
    assert.equal(state.info, null, 'the old search\'s line');
    assert.equal(state.scores.get(line(state.tree)[0].fen).depth, 5, 'nor its score');
    await say('bestmove d7d5');
    await say('info depth 1 score cp 10 time 0 nodes 30 pv e2e4');
    assert.deepEqual(state.info.san, ['e4']);
    assert.deepEqual(sent.slice(-3), ['stop', `position fen ${START}`, 'go depth 50 infinite']);
    analysis.stop();
    await say('info depth 2 score cp 12 time 1 nodes 60 pv e2e4 e7e5');
    assert.equal(state.info.depth, 1, 'nothing after the analysis stopped');
});

test('a move the engine refuses is a fault on show, and the position goes again as a FEN', async () => {
    // as if the engine read the set-up without the rights the page gave it
    const { ctx, state, sent, say } = await setUp(l =>
        l.includes('e1g1') ? ['Error, Invalid move: e1g1 '] : l === 'stop' ? ['bestmove h1h2'] : [],
    );
    state.tree = createState(defaults(), 'r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1').tree;
    const castled = play(state.tree, 'O-O');
    const analysis = createAnalysis(ctx);
    analysis.start();
    await settle();
    await settle();
    assert.match(state.status.text, /refused the position.*Error, Invalid move: e1g1/);
    assert.deepEqual(sent.slice(-2), [`position fen ${castled.fen}`, 'go depth 50 infinite'], 'sent again from its FEN');
    assert.equal(sent.filter(l => l === 'go depth 50 infinite').length, 2, 'once again, not for ever');
    await say('info depth 3 score cp 12 time 1 nodes 99 pv a8d8');
    assert.deepEqual(state.info.san, ['Rd8']);
    play(state.tree, 'Rd8');
    analysis.run();
    await settle();
    assert.equal(sent.at(-2), `position fen ${castled.fen} moves a8d8`, 'and the positions after it');
});
