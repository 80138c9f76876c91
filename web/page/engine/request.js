// SPDX-License-Identifier: GPL-3.0-or-later
// The one rule for a stale answer: every request names the position it was asked for, and its answers
// reach the page only while that position is still the one its kind of request is for.
import { endNode } from '../state/game.js';

/** @typedef {import('../state/store.js').State} State */
/** @typedef {keyof State['asked']} Kind */
/** @typedef {{ kind: Kind, fen: string, gen: number }} Request */
/**
 * @typedef {object} Handlers
 * @property {(info: any, req: Request) => void} [onInfo] an info line that fits
 * @property {(answer: any, req: Request) => void} [onAnswer] the bestmove (or the output) when it fits
 * @property {(answer: any) => void} [always] the end of the job, fitting or not
 * @property {() => void} [fault] in place of onAnswer when the engine refused a move of the position sent
 */

/**
 * The position a kind of request is for now, or null when none of its answers are wanted.
 * play and ponder: the end of a game against the engine (ponder from the position it was started in);
 * analysis, views and explain: the position on show; score: the position being scored.
 * @param {State} state
 * @param {Kind} kind
 */
function wanted(state, kind) {
    if (kind === 'play' || kind === 'ponder') return state.mode === 'play' && !state.over ? endNode(state.tree).fen : null;
    if (kind === 'analysis') return state.analysing ? state.tree.cursor.fen : null;
    if (kind === 'views' || kind === 'explain') return state.tree.cursor.fen;
    return state.scoring ? state.scoring.fen : null;
}

/** Whether an answer to req fits the state. @param {State} state @param {Request} req */
export function fits(state, req) {
    return req.gen === state.asked[req.kind] && wanted(state, req.kind) === req.fen;
}

/** A new request of kind about fen: the older ones of its kind no longer fit. @param {State} state @param {Kind} kind @param {string} fen */
export function ask(state, kind, fen) {
    return { kind, fen, gen: ++state.asked[kind] };
}

/** Drops every answer still to come for kind. @param {State} state @param {Kind} kind */
export function forget(state, kind) {
    state.asked[kind]++;
}

/**
 * Gives job its request and handlers (again, when a ponder becomes the engine's move): every answer goes
 * through here, and only one that fits is handed on.
 * @param {State} state
 * @param {any} job a job of the engine client
 * @param {Request} req
 * @param {Handlers} handlers
 */
export function attach(state, job, req, handlers) {
    const first = !job.req;
    job.req = req;
    job.handlers = handlers;
    if (!first) return job;
    const ok = () => fits(state, job.req);
    if (job.search) job.onInfo = (/** @type {any} */ info) => !job.fault && ok() && job.handlers.onInfo && job.handlers.onInfo(info, job.req);
    job.done.then((/** @type {any} */ answer) => {
        if (job.handlers.always) job.handlers.always(answer);
        if (job.cancelled || (answer && answer.cancelled) || !ok()) return;
        if (!job.fault) return job.handlers.onAnswer && job.handlers.onAnswer(answer, job.req);
        // never a silent split: the fault is shown, and the position sent again in a form the engine takes
        state.status = { text: `The engine refused the position it was sent (${job.fault}); it is sent again as a FEN`, kind: 'over' };
        if (job.handlers.fault) job.handlers.fault();
    });
    return job;
}

/**
 * One console request of a kind at a time: each call is a new request about fen (the older answers no longer
 * fit) and takes back the one still waiting for the engine; with no lines, nothing is sent.
 * @param {State} state
 * @param {any} client the engine client
 * @param {Kind} kind
 */
export function latestCommand(state, client, kind) {
    /** @type {any} */
    let job = null;
    return (/** @type {string} */ fen, /** @type {string[] | null} */ lines, /** @type {Handlers} */ handlers) => {
        const req = ask(state, kind, fen);
        client.withdraw(job);
        job = lines ? attach(state, client.commandJob(lines), req, handlers) : null;
    };
}
