// SPDX-License-Identifier: GPL-3.0-or-later
// Analysis of the position on show, and a short search of every position of the game for the score graph.
import { Chess } from 'chess.js';
import { line, positionLine, sendAsFen } from '../state/game.js';
import { ask, attach, forget } from './request.js';
import { clearInfo, recordScore, showInfo } from './line.js';
import { whiteScore } from './uci.js';
import { FULL_DEPTH } from './level.js';
import { reviewKey, reviewViews, updateReview } from './review.js';
import { newReview } from '../review/state.js';

/** @typedef {import('./context.js').Ctx} Ctx */

/** @param {Ctx} ctx */
export function createAnalysis(ctx) {
    const { state, client } = ctx;
    /** @type {any} */
    let job = null;
    /** @type {object | null} the scoring run going on */
    let scoringRun = null;
    /** @type {any} */
    let scoringJob = null;

    /** A search of the position on show, ending the one before; nothing while analysis is off. */
    function run() {
        if (!state.analysing) return;
        if (job) client.stop(job);
        const node = state.tree.cursor;
        const req = ask(state, 'analysis', node.fen);
        const chess = new Chess(node.fen);
        if (chess.isGameOver()) {
            clearInfo(state);
            state.note = chess.isCheckmate() ? 'Checkmate.' : 'No move to analyse: the game is drawn.';
            job = null;
            return;
        }
        const j = (job = client.search(positionLine(state.tree, node), `go ${FULL_DEPTH}infinite`));
        attach(state, j, req, {
            onInfo: info => {
                showInfo(state, info, node.fen, false, ctx.probe.shownPvs);
                ctx.redrawSoon();
            },
            onAnswer: best => {
                if (!best.move) state.note = 'The engine has no move here.';
                ctx.redraw();
            },
            fault: () => sendAsFen(node) && run(),
            always: () => {
                if (j.stopAt) ctx.probe.stopLatency.push(performance.now() - j.stopAt);
                if (job === j) job = null;
            },
        });
    }

    function start() {
        stopScoring();
        state.analysing = true;
        run();
    }

    function stop() {
        state.analysing = false;
        forget(state, 'analysis');
        if (job) client.stop(job);
    }

    /**
     * Scores every position of the line with a short search each; a change of the line ends it. With
     * review, each position's best line and the engine's views of it go into the game's review too.
     * @param {{ review?: boolean }} [how]
     */
    async function scoreGame({ review = false } = {}) {
        if (scoringRun) return stopScoring();
        stop();
        if (review) state.review = newReview(reviewKey(state.tree));
        const nodes = [state.tree.root, ...line(state.tree)];
        const key = nodes.map(n => n.id).join();
        const sameLine = () => [state.tree.root, ...line(state.tree)].map(n => n.id).join() === key;
        const runNow = (scoringRun = {});
        for (let p = 0; p < nodes.length && scoringRun === runNow && sameLine(); p++) {
            const node = nodes[p];
            state.scoring = { p, n: nodes.length - 1, fen: node.fen };
            ctx.redraw();
            const turn = node.fen.split(' ')[1];
            scoringJob = client.search(positionLine(state.tree, node), `go ${FULL_DEPTH}movetime 120`);
            attach(state, scoringJob, ask(state, 'score', node.fen), {
                onInfo: info => {
                    const v = whiteScore(info.score, turn);
                    if (v !== null && info.depth !== undefined) recordScore(state, node.fen, v, info.depth, false, info.pv);
                },
            });
            await scoringJob.done;
            if (review && scoringRun === runNow) await reviewViews(ctx, node);
            updateReview(state);
            ctx.redrawSoon();
        }
        if (scoringRun === runNow) {
            if (review && state.review) state.review.done = true;
            stopScoring();
        }
    }

    function stopScoring() {
        if (scoringJob) client.stop(scoringJob);
        scoringJob = null;
        scoringRun = null;
        state.scoring = null;
        ctx.redraw();
    }

    return { run, start, stop, scoreGame, stopScoring };
}
