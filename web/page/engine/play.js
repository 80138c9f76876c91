// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's side of a game: its search for a move on its clock, and pondering on the reply it expects.
import { Chess } from 'chess.js';
import { atEnd, play, positionLine, rulesEnd, sendAsFen, turnOf } from '../state/game.js';
import { tryMove, uciToMove } from '../rules.js';
import { ask, attach, forget } from './request.js';
import { goLimit, randomMove, resultRequest, wantsRandom } from './level.js';
import { TOP_LEVEL, levelOf } from '../state/levels.js';
import { showInfo } from './line.js';

/** @typedef {import('./context.js').Ctx} Ctx */
/** @typedef {import('../state/game.js').Node} Node */
/** @typedef {import('../state/store.js').End} End */

/**
 * @param {Ctx} ctx
 * @param {{ moved: () => void, endGame: (end: End) => void }} hooks moved: after the engine's move is on the board
 */
export function createPlay(ctx, hooks) {
    const { state, client, clock } = ctx;
    /** @type {any} the engine's search for its move */
    let engineJob = null;
    /** @type {{ job: any, move: string } | null} while it ponders on the move it expects */
    let ponder = null;

    function goLine(extra = '') {
        const o = state.options;
        if (o.tc === 'clock') {
            const w = Math.max(1, Math.round(clock.left('w')));
            const b = Math.max(1, Math.round(clock.left('b')));
            return `go ${extra}wtime ${w} btime ${b} winc ${clock.inc()} binc ${clock.inc()}`;
        }
        return `go ${extra}movetime ${Math.max(10, Math.round(o.movetime * 1000))}`;
    }

    /** @param {string} fen @param {boolean} pondering @param {string} [of] */
    const onInfo = (fen, pondering, of) => (/** @type {any} */ info) => {
        showInfo(state, info, fen, pondering, ctx.probe.shownPvs, of);
        ctx.redrawSoon();
    };

    /**
     * The engine's move, when it is its turn at the end of a game: a search to the level's depth, or
     * (with the level's chance) a random move of those that keep the material the level must keep.
     */
    function engineTurn() {
        const node = state.tree.cursor;
        if (state.unavailable) return;
        if (state.mode !== 'play' || state.over || !atEnd(state.tree) || turnOf(node.fen) === state.human) return;
        clock.start(turnOf(node.fen));
        const level = levelOf(state.options.level);
        if (wantsRandom(level)) {
            const { moves, lines } = resultRequest(node.fen);
            engineJob = client.commandJob(lines);
            attach(state, engineJob, ask(state, 'play', node.fen), {
                onAnswer: out => {
                    const move = moves.length ? randomMove(level, node.fen, moves, out) : null;
                    ctx.probe.levelMoves.push({ fen: node.fen, move, random: true });
                    answered({ move, ponder: null }, node);
                },
            });
            return;
        }
        engineJob = client.search(positionLine(state.tree, node), goLine(goLimit(level)));
        attach(state, engineJob, ask(state, 'play', node.fen), {
            onInfo: onInfo(node.fen, false),
            onAnswer: best => answered(best, node),
            fault: () => sendAsFen(node) && engineTurn(),
        });
    }

    /** @param {{ move: string | null, ponder: string | null }} best @param {Node} node */
    function answered(best, node) {
        engineJob = null;
        // a person looking back at the game meanwhile is brought to the move
        state.tree.cursor = node;
        if (!best.move) {
            clock.stop();
            return hooks.endGame(rulesEnd(state.tree) || { text: 'The engine found no move in this position', result: '*' });
        }
        const mover = turnOf(node.fen);
        const m = uciToMove(best.move);
        if (!m || !play(state.tree, m, { byEngine: true })) {
            ctx.probe.errors.push(`illegal engine move ${best.move} at ${node.fen}`);
            clock.stop();
            return hooks.endGame({ text: `The engine sent a move that is not legal here: ${best.move}`, result: '*' });
        }
        clock.afterMove(mover);
        hooks.moved();
        if (state.over) return;
        clock.start(state.human);
        startPonder(best.ponder);
    }

    /** @param {string | null} move */
    function startPonder(move) {
        // a level below the top plays at once or to a fixed depth: nothing to ponder for
        if (!state.options.ponder || levelOf(state.options.level).level !== TOP_LEVEL || !move || state.mode !== 'play' || state.over) return;
        const node = state.tree.cursor;
        const m = uciToMove(move);
        const played = m && tryMove(new Chess(node.fen), m);
        if (!played) return;
        const uci = played.from + played.to + (played.promotion || '');
        const job = client.search(positionLine(state.tree, node, [uci]), goLine('ponder '));
        // A ponderhit gives the job the handlers of the engine's move; a missed ponder's answer is dropped.
        attach(state, job, ask(state, 'ponder', node.fen), {
            onInfo: onInfo(played.after, true, node.fen),
            always: () => {
                if (ponder && ponder.job === job) ponder = null;
            },
        });
        ponder = { job, move: uci };
    }

    /** After the person's move at the end of the game: ponderhit when the engine expected it. @param {Node} node */
    function afterHumanMove(node) {
        if (state.over) return stopPondering();
        if (ponder && ponder.move === node.uci && client.current === ponder.job) {
            const job = ponder.job;
            ponder = null;
            engineJob = job;
            attach(state, job, ask(state, 'play', node.fen), {
                onInfo: onInfo(node.fen, false),
                onAnswer: best => answered(best, node),
                fault: () => sendAsFen(node) && engineTurn(),
            });
            client.ponderhit(job);
            clock.start(turnOf(node.fen));
            return;
        }
        stopPondering();
        engineTurn();
    }

    function stopPondering() {
        if (!ponder) return;
        forget(state, 'ponder');
        client.stop(ponder.job);
        ponder = null;
    }

    /** Ends the engine's searches of the game; their answers are dropped. */
    function stopEngine() {
        forget(state, 'play');
        stopPondering();
        if (engineJob) client.stop(engineJob);
        engineJob = null;
        clock.stop();
    }

    return {
        engineTurn,
        afterHumanMove,
        stopPondering,
        stopEngine,
        ponderMove: () => ponder && ponder.move,
        pondering: () => !!ponder && client.current === ponder.job,
    };
}
