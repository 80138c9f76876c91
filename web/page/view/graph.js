// SPDX-License-Identifier: GPL-3.0-or-later
// The evaluation bar beside the board and the score graph under the moves, from the scores by position.
import { line } from '../state/game.js';
import { engineLineShown } from '../state/store.js';

/** @typedef {import('../state/store.js').State} State */

// -1..1, a pawn or so moves it a fifth
const squash = (/** @type {number} */ v) => 2 / (1 + Math.exp(-0.004 * v)) - 1;

/** The graph's path and area through scores (one a position, null where none). @param {({ v: number } | undefined)[]} scores */
export function graphPaths(scores) {
    const n = Math.max(scores.length - 1, 1);
    const x = (/** @type {number} */ p) => (p / n) * 300;
    const y = (/** @type {number} */ v) => 30 - squash(v) * 28;
    let path = '';
    let area = '';
    let lastX = '0';
    scores.forEach((s, p) => {
        if (!s) return;
        const px = x(p).toFixed(1);
        const py = y(s.v).toFixed(1);
        path += (path ? 'L' : 'M') + px + ',' + py;
        area += (area ? 'L' : `M${px},30L`) + px + ',' + py;
        lastX = px;
    });
    if (area) area += `L${lastX},30Z`;
    return { path, area, x };
}

/** @param {{ bar: HTMLElement, white: HTMLElement, text: HTMLElement, graph: Element }} els */
export function createGraph(els) {
    let drawnBar = '';
    let drawnGraph = '';

    /** @param {State} state */
    function draw(state) {
        const nodes = [state.tree.root, ...line(state.tree)];
        // the scores are the engine's: hidden with its line during a game against it
        const shown = engineLineShown(state);
        const s = shown ? state.scores.get(state.tree.cursor.fen) : undefined;
        const bar = [state.options.views.evalbar, state.orientation, s ? s.v : ''].join('|');
        if (bar !== drawnBar) {
            drawnBar = bar;
            els.bar.hidden = !state.options.views.evalbar;
            const white = s ? (squash(s.v) + 1) / 2 : 0.5;
            els.bar.classList.toggle('flipped', state.orientation === 'black');
            els.white.style.height = `${(white * 100).toFixed(1)}%`;
            els.text.textContent = !s ? '' : Math.abs(s.v) >= 100000 ? '#' : (Math.abs(s.v) / 100).toFixed(1);
            els.text.className = 'evalbar-text ' + (s && s.v < 0 ? 'black-side' : 'white-side');
        }
        const { path, area, x } = graphPaths(nodes.map(n => (shown ? state.scores.get(n.fen) : undefined)));
        const cursor = x(state.tree.cursor.ply).toFixed(1);
        const graph = path + area + cursor;
        if (graph === drawnGraph) return;
        drawnGraph = graph;
        els.graph.innerHTML =
            `<rect x="0" y="0" width="300" height="30" class="g-black"/><rect x="0" y="30" width="300" height="30" class="g-white"/>` +
            (area ? `<path d="${area}" class="g-area"/>` : '') +
            `<line x1="0" y1="30" x2="300" y2="30" class="g-mid"/>` +
            (path ? `<path d="${path}" class="g-line"/>` : '') +
            `<line x1="${cursor}" y1="0" x2="${cursor}" y2="60" class="g-cursor"/>`;
    }
    return { draw };
}
