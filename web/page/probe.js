// SPDX-License-Identifier: GPL-3.0-or-later
// What the browser tests read of the page (window.vossikPage): the game, the engine, the board as drawn.
import { line } from './state/game.js';
import { movableColour } from './state/store.js';

/** @typedef {import('./state/store.js').State} State */

/**
 * @param {import('./engine/context.js').Probe & Record<string, any>} probe
 * @param {State} state
 * @param {import('./engine/client.js').EngineClient} client
 * @param {ReturnType<typeof import('./view/board.js').createBoard>} board
 * @param {import('./actions/game.js').Controllers} controllers
 */
export function exposeProbe(probe, state, client, board, controllers) {
    Object.assign(probe, {
        client,
        options: state.options,
        orientation: board.orientation,
        shapes: board.shapes,
        ponderMove: () => controllers.play.ponderMove(),
        movable: () => movableColour(state),
        boardFen: board.fen,
        dragging: board.dragging,
    });
    Object.defineProperty(probe, 'views', { get: () => state.views });
    Object.defineProperty(probe, 'explain', { get: () => state.explain });
    // the line through the cursor, as the tests have always read the game
    Object.defineProperty(probe, 'game', {
        get: () => {
            const nodes = [state.tree.root, ...line(state.tree)];
            return {
                startFen: state.tree.startFen,
                moves: nodes.slice(1),
                ply: state.tree.cursor.ply,
                scores: nodes.map(n => state.scores.get(n.fen)),
                over: state.over,
                mode: state.mode,
                human: state.human,
            };
        },
    });
    /** @type {any} */ (window).vossikPage = probe;
    window.addEventListener('error', e => probe.errors.push(String(e.message)));
    window.addEventListener('unhandledrejection', e => probe.errors.push(String(e.reason)));
}
