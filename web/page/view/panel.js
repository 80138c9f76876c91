// SPDX-License-Identifier: GPL-3.0-or-later
// The words round the board: status, the engine's state and line, hanging material, buttons, fields, tabs.
import { lineLength } from '../state/game.js';
import { scoreText } from '../engine/uci.js';
import { engineLineShown } from '../state/store.js';
import { levelOf, measuredText } from '../state/levels.js';
import { variationStart } from '../state/variations.js';

/** @typedef {import('../state/store.js').State} State */

const TABS = Object.freeze(['play', 'analyse', 'setup', 'options']);

/** @param {number} n */
const fmtCount = n =>
    n >= 1e9 ? (n / 1e9).toFixed(2) + ' G' : n >= 1e6 ? (n / 1e6).toFixed(2) + ' M' : n >= 1e4 ? (n / 1e3).toFixed(1) + ' k' : String(n);

/** The PV as a player reads it, numbered from fen's move. @param {string[]} san @param {string} fen @param {boolean} pondering */
export function lineText(san, fen, pondering) {
    const f = fen.split(' ');
    const turn = f[1];
    const moveNo = Number(f[5]) || 1;
    let text = pondering ? 'Pondering: ' : '';
    san.forEach((s, i) => {
        if (turn === 'w' ? i % 2 === 0 : i % 2 === 1) text += `${moveNo + Math.floor((i + (turn === 'b' ? 1 : 0)) / 2)}. `;
        else if (i === 0) text += `${moveNo}… `;
        text += s + ' ';
    });
    return text.trim();
}

/** Material in pawns as the hanging view says it. @param {number | null | undefined} v */
export const hungText = v => (v === null || v === undefined ? '–' : v === 0 ? 'nothing' : `${(v / 100).toFixed(v % 100 ? 2 : 0)} pawn${v === 100 ? '' : 's'}`);

export function createPanel() {
    const $ = (/** @type {string} */ id) => /** @type {HTMLElement} */ (document.getElementById(id));
    /** @type {Map<string, string>} */
    const drawn = new Map();
    /** Calls f only when key changed since it last ran for name. @param {string} name @param {any[]} key @param {() => void} f */
    const once = (name, key, f) => {
        const k = JSON.stringify(key);
        if (drawn.get(name) === k) return;
        drawn.set(name, k);
        f();
    };
    /** @param {string} id @param {string} text */
    const text = (id, text) => ($(id).textContent = text);

    /** @param {State} state */
    function draw(state) {
        const { status, info, options } = state;
        once('status', [status.text, status.kind], () => {
            text('status', status.text);
            $('status').className = 'status ' + status.kind;
        });
        once('level', [options.level], () => text('level-note', measuredText(levelOf(options.level))));
        once('engine', [state.engineState], () => {
            $('engine-state').dataset.state = state.engineState;
            text('engine-state-text', state.engineState);
        });
        const shown = engineLineShown(state);
        once('stats', [info, shown], () => {
            text('st-nodes', info && info.nodes !== undefined ? fmtCount(info.nodes) : '–');
            text('st-nps', info && info.nps !== undefined ? fmtCount(info.nps) + '/s' : '–');
            text('st-depth', info && info.depth !== undefined ? String(info.depth) : '–');
            text('st-score', shown && info && info.score && info.fen ? scoreText(info.score, info.fen.split(' ')[1]) : '–');
        });
        once('pv', [state.note, info && info.san, info && info.fen, info && info.pondering, shown], () =>
            text(
                'pv',
                !shown && info && info.san
                    ? 'The line is hidden during the game (Options: the engine\'s line in a game).'
                    : state.note || (info && info.san && info.fen ? lineText(info.san, info.fen, !!info.pondering) : ''),
            ),
        );
        const views = state.views && state.views.fen === state.tree.cursor.fen ? state.views : null;
        once('hung', [views && views.hung], () => {
            const hung = views ? views.hung : {};
            text('hung-white', `White ${hungText(hung.w)}`);
            text('hung-black', `Black ${hungText(hung.b)}`);
            $('hung-white').classList.toggle('alert', !!hung.w);
            $('hung-black').classList.toggle('alert', !!hung.b);
        });
        once('unavailable', [state.unavailable], () => {
            text('unavailable', state.unavailable);
            $('unavailable').hidden = !state.unavailable;
            for (const id of ['analyse', 'score-game', 'review-game']) /** @type {HTMLButtonElement} */ ($(id)).disabled = !!state.unavailable;
        });
        once('buttons', [state.analysing, state.scoring, lineLength(state.tree), state.mode, !!state.over], () => {
            text('analyse', state.analysing ? 'Stop analysis' : 'Start analysis');
            $('analyse').classList.toggle('active', state.analysing);
            text('score-game', state.scoring ? `Stop scoring (${state.scoring.p}/${state.scoring.n})` : 'Score every move');
            const reviewing = state.scoring && state.review && !state.review.done;
            text('review-game', reviewing && state.scoring ? `Stop the review (${state.scoring.p}/${state.scoring.n})` : 'Review the game');
            /** @type {HTMLButtonElement} */ ($('takeback')).disabled = !lineLength(state.tree);
            /** @type {HTMLButtonElement} */ ($('resign')).disabled = state.mode !== 'play' || !!state.over;
        });
        once('variation', [state.tree.cursor.id, state.mode], () => {
            /** @type {HTMLButtonElement} */ ($('promote')).disabled = !variationStart(state.tree.cursor);
            /** @type {HTMLButtonElement} */ ($('delete-move')).disabled = state.mode !== 'analyse' || !state.tree.cursor.parent;
        });
        once('fen', [state.tree.cursor.fen], () => (/** @type {HTMLInputElement} */ ($('fen')).value = state.tree.cursor.fen));
        once('errors', [state.errors], () => {
            text('fen-error', state.errors.fen);
            text('pgn-error', state.errors.pgn);
        });
        once('pgn', [state.pgnOut.gen], () => state.pgnOut.gen && (/** @type {HTMLTextAreaElement} */ ($('pgn')).value = state.pgnOut.text));
        once('move-input', [state.moveInput.bad], () => {
            $('move-input').classList.toggle('bad', !!state.moveInput.bad);
            if (state.moveInput.bad) $('move-input').title = state.moveInput.bad;
        });
        once('tabs', [state.tab], () => {
            for (const t of TABS) {
                $(`tab-${t}`).setAttribute('aria-selected', String(t === state.tab));
                $(`tab-${t}`).tabIndex = t === state.tab ? 0 : -1;
                $(`panel-${t}`).hidden = t !== state.tab;
            }
        });
        once('body', [state.mode, options.tc, options.views.dialogue, options.views.hung], () => {
            document.body.dataset.mode = state.mode;
            document.body.dataset.tc = options.tc;
            $('dialogue').hidden = !options.views.dialogue;
            document.body.classList.toggle('no-dialogue', !options.views.dialogue);
            $('hung-view').hidden = !options.views.hung;
        });
    }
    return { draw };
}
