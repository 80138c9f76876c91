// SPDX-License-Identifier: GPL-3.0-or-later
// The page's one state: everything the views draw, written only by actions.
import { newTree } from './game.js';

/** @typedef {import('./game.js').Tree} Tree */
/** @typedef {import('./options.js').Options} Options */
/** @typedef {{ text: string, result: string, endFen?: string }} End the game's end, at the position endFen */
/**
 * What is on show of the engine's searches: the stats of the latest info lines, and the latest PV with
 * the position it is of. Each stays until the line is cleared.
 * @typedef {object} Info
 * @property {number} [nodes]
 * @property {number} [nps]
 * @property {string} [of] the position the search is for (a ponder's: where the person is to move)
 * @property {string} [fen] the position of the PV
 * @property {boolean} [pondering]
 * @property {number} [depth]
 * @property {{ cp?: number, mate?: number }} [score]
 * @property {string[]} [pv] the legal part of the PV, in coordinates
 * @property {string[]} [san] the same in SAN
 */
/**
 * The engine's views of a position.
 * @typedef {object} Views
 * @property {string} fen
 * @property {{ white: Record<string, number>, black: Record<string, number> } | null} maps
 * @property {Record<string, number | null>} hung
 * @property {Record<string, string[]>} hanging
 */

/** @param {Options} options @param {string} startFen */
export function createState(options, startFen) {
    return {
        options,
        tree: newTree(startFen),
        /** @type {'play' | 'analyse'} */
        mode: 'play',
        human: 'w',
        /** @type {End | null} once a played game has ended */
        over: null,
        /** @type {Record<string, string>} */
        headers: {},
        /** @type {{ result: string, endFen: string } | null} the result an imported game gave, at its end */
        recorded: null,
        /** @type {'white' | 'black'} */
        orientation: 'white',
        tab: 'play',
        /** @type {{ from: string, to: string, colour: string } | null} a promotion waiting for its piece */
        promotion: null,
        /** @type {{ moves: number } | null} the question before a new game throws moves away */
        confirm: null,
        // bumped when the board must be drawn again though the position is the same (a refused move)
        boardEpoch: 0,
        status: { text: 'Starting the engine…', kind: '' },
        engineState: 'loading',
        // why the engine cannot run in this page (it could not be isolated, or the engine did not start);
        // '' while it can. The page then takes no move and starts no search.
        unavailable: '',
        /** @type {Info | null} */
        info: null,
        // a word in place of the line (no move to analyse)
        note: '',
        /** @type {Map<string, { v: number, depth: number, pv?: string[] }>} scores for White by position, with the line found */
        scores: new Map(),
        /** @type {Views | null} */
        views: null,
        /** @type {import('../engine/explain.js').Explanation | null} the evaluation explained, of a position */
        explain: null,
        analysing: false,
        /** @type {{ p: number, n: number, fen: string } | null} the position being scored, p of n */
        scoring: null,
        /** @type {import('../review/state.js').Review | null} the game's review, once asked for */
        review: null,
        /** the latest request of each kind, by generation; an answer to an older one is dropped */
        asked: { play: 0, ponder: 0, analysis: 0, score: 0, views: 0, explain: 0 },
        errors: { fen: '', pgn: '' },
        /** PGN text for the set-up panel's box, drawn when its generation changes */
        pgnOut: { text: '', gen: 0 },
        /** why the typed move was refused ('' for none) */
        moveInput: { bad: '' },
        /** @type {{ lines: [string, string][], total: number }} the dialogue's last lines */
        log: { lines: [], total: 0 },
    };
}

/** @typedef {ReturnType<typeof createState>} State */

export const LOG_LINES = 1500;

/** @param {State} state @param {string} dir @param {string} line */
export function logLine(state, dir, line) {
    state.log.lines.push([dir, line]);
    state.log.total++;
    if (state.log.lines.length > 2 * LOG_LINES) state.log.lines.splice(0, state.log.lines.length - LOG_LINES);
}

/**
 * Who may move pieces on the board now: both sides in analysis; in a game the person, at its end, while
 * it goes on. undefined for nobody, as where the engine cannot run.
 * @param {State} state
 */
export function movableColour(state) {
    if (state.unavailable) return undefined;
    const node = state.tree.cursor;
    const turn = node.fen.split(' ')[1];
    if (state.mode === 'analyse') return turn;
    if (state.over || node.children.length || turn !== state.human) return undefined;
    return turn;
}

/**
 * Whether the engine's line and score are on show: always but during a game against it, where they would
 * tell the player the engine's plan, unless the options say so.
 * @param {State} state
 */
export const engineLineShown = state => state.mode !== 'play' || !!state.over || state.options.views.playline;

/** @param {string} c */
export const colourName = c => (c === 'w' ? 'White' : 'Black');
/** @param {string} c */
export const other = c => (c === 'w' ? 'b' : 'w');
