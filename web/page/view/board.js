// SPDX-License-Identifier: GPL-3.0-or-later
// The board: chessground drawn from the state, with its shapes computed from it.
import { Chessground } from 'chessground';
import { Chess } from 'chess.js';
import { engineLineShown, movableColour } from '../state/store.js';
import { lineOnShow } from '../engine/line.js';
import { uciToMove } from '../rules.js';

/** @typedef {import('../state/store.js').State} State */
/** @typedef {import('chessground/draw').DrawShape} DrawShape */

/** The legal moves of chess's position as chessground takes them. @param {Chess} chess */
function dests(chess) {
    /** @type {Map<any, any[]>} */
    const map = new Map();
    for (const m of chess.moves({ verbose: true })) {
        if (!map.has(m.from)) map.set(m.from, []);
        map.get(m.from)?.push(m.to);
    }
    return map;
}

/**
 * The board's shapes: a ring round each piece the other side can win, the best move's arrow, and after a
 * move the review classed, the better move's.
 * @param {State} state
 * @returns {DrawShape[]}
 */
export function boardShapes(state) {
    /** @type {DrawShape[]} */
    const shapes = [];
    const views = state.views;
    const show = state.options.views;
    if (show.hung && views && views.fen === state.tree.cursor.fen)
        for (const sq of [...views.hanging.w, ...views.hanging.b]) shapes.push({ orig: /** @type {any} */ (sq), brush: 'red' });
    const info = state.info;
    if (show.arrow && info && info.pv && lineOnShow(state) && engineLineShown(state)) {
        const m = uciToMove(info.pv[0]);
        if (m) shapes.push({ orig: /** @type {any} */ (m.from), dest: /** @type {any} */ (m.to), brush: 'blue' });
    }
    // the review's better move, on the position after a move it classed
    const reviewed = state.review && state.review.moves.find(r => r && r.node === state.tree.cursor);
    if (reviewed && reviewed.cls && reviewed.better) {
        const m = uciToMove(reviewed.better.uci);
        if (m) shapes.push({ orig: /** @type {any} */ (m.from), dest: /** @type {any} */ (m.to), brush: 'green' });
    }
    return shapes;
}

/** @param {HTMLElement} el @param {(orig: string, dest: string) => void} onMove */
export function createBoard(el, onMove) {
    const ground = Chessground(el, {
        fen: new Chess().fen(),
        orientation: 'white',
        coordinates: true,
        movable: { free: false, color: 'white', showDests: true, events: { after: (orig, dest) => onMove(orig, dest) } },
        premovable: { enabled: false },
        draggable: { showGhost: true },
        animation: { duration: 150 },
        highlight: { lastMove: true, check: true },
        drawable: { enabled: true, visible: true },
    });
    let drawn = '';
    let drawnShapes = '';

    /** @param {State} state */
    function draw(state) {
        if (ground.state.orientation !== state.orientation) ground.set({ orientation: state.orientation });
        const node = state.tree.cursor;
        const colour = movableColour(state);
        const key = [node.id, node.fen, colour, state.options.views.hints, state.boardEpoch].join('|');
        if (key !== drawn) {
            drawn = key;
            const chess = new Chess(node.fen);
            ground.set({
                fen: node.fen,
                turnColor: chess.turn() === 'w' ? 'white' : 'black',
                check: chess.inCheck(),
                lastMove: node.parent ? [/** @type {any} */ (node.from), /** @type {any} */ (node.to)] : undefined,
                movable: {
                    color: colour ? (colour === 'w' ? 'white' : 'black') : undefined,
                    dests: colour ? dests(chess) : new Map(),
                    showDests: state.options.views.hints,
                },
            });
        }
        const shapes = boardShapes(state);
        const shapesKey = JSON.stringify(shapes);
        if (shapesKey !== drawnShapes) {
            drawnShapes = shapesKey;
            ground.setAutoShapes(shapes);
        }
    }

    return {
        draw,
        cancelSelection: () => ground.selectSquare(null),
        orientation: () => ground.state.orientation,
        shapes: () => ground.state.drawable.autoShapes,
        fen: () => ground.getFen(),
        dragging: () => !!ground.state.draggable.current,
    };
}
