// SPDX-License-Identifier: GPL-3.0-or-later
// The actions of the set-up and options panels: a FEN, PGN in and out, the player's choices, tabs, flip.
import { DEFAULT_POSITION } from 'chess.js';
import { endNode, lineLength } from '../state/game.js';
import { saveOptions } from '../state/options.js';
import { exportPgn, importPgn, resultOf } from '../pgn.js';
import { reviewAdditions } from '../review/build.js';
import { fenProblem, normaliseFen } from '../rules.js';

/** @typedef {import('../engine/context.js').Ctx} Ctx */
/** @typedef {ReturnType<typeof import('./game.js').createGameActions>} GameActions */
/** @typedef {import('./game.js').Controllers} Controllers */
/** @typedef {import('../state/options.js').Options} Options */

/** a, b and c @param {string[]} list */
const words = list => (list.length < 2 ? list.join('') : `${list.slice(0, -1).join(', ')} and ${list.at(-1)}`);

/**
 * @param {Ctx} ctx
 * @param {GameActions} game
 * @param {() => Controllers} controllers
 * @param {Storage | undefined} storage
 */
export function createSetupActions(ctx, game, controllers, storage) {
    const { state, client } = ctx;
    const save = () => saveOptions(storage, state.options);

    /** @param {string} text */
    function setUp(text) {
        const problem = fenProblem(text.trim());
        if (problem) {
            state.errors.fen = `Not set up: ${problem}.`;
            return ctx.redraw();
        }
        // the position as the engine reads it, so that the two never hold different ones
        const { fen, dropped } = normaliseFen(text.trim());
        if (state.mode === 'analyse') {
            game.resetGame(fen);
            game.positionChanged();
        } else game.newGame(fen);
        state.errors.fen = dropped.length ? `Set up without ${words(dropped)}.` : '';
    }

    const pgnText = () => exportPgn(state.tree, state.headers, resultOf(state.tree, state.over, state.recorded), reviewAdditions(state.review));

    /** The game's PGN into the set-up panel's box; its text. */
    function showPgn() {
        const text = pgnText();
        state.pgnOut = { text, gen: state.pgnOut.gen + 1 };
        state.errors.pgn = '';
        ctx.redraw();
        return text;
    }

    /** @param {string} text */
    function loadPgn(text) {
        const got = importPgn(text);
        if (got.error !== undefined) {
            state.errors.pgn = got.error;
            return ctx.redraw();
        }
        state.errors.pgn = got.dropped.length ? `Its FEN was taken without ${words(got.dropped)}.` : '';
        controllers().analysis.stop();
        game.resetGame(got.tree.startFen);
        state.tree = got.tree;
        state.mode = 'analyse';
        Object.assign(state.headers, got.headers);
        state.recorded = { result: got.result, endFen: endNode(state.tree).fen };
        game.positionChanged();
        game.setStatus(`Imported ${lineLength(state.tree)} moves; analysis board`);
    }

    /** @param {string} text */
    function pgnMessage(text) {
        state.errors.pgn = text;
        ctx.redraw();
    }

    /** The choices of the play panel, as its form holds them. @param {Partial<Options>} chosen */
    function setPlayOptions(chosen) {
        Object.assign(state.options, chosen);
        save();
        ctx.redraw();
    }

    /** @param {boolean} on */
    function setPonder(on) {
        if (!on) controllers().play.stopPondering();
    }

    /** @param {number} mb */
    function setHash(mb) {
        state.options.hash = mb;
        save();
        client.setHash(mb);
    }

    /** @param {keyof Options['views']} k @param {boolean} on */
    function setView(k, on) {
        state.options.views[k] = on;
        save();
        ctx.redraw();
        // only these two need the engine's views; the others are drawn from what is there
        if (k === 'attacks' || k === 'hung') controllers().views.request();
    }

    /** New game: from the set-up position when a game from it has not started yet. */
    function newGameNow() {
        state.confirm = null;
        const t = state.tree;
        game.newGame(state.mode === 'play' && t.startFen !== DEFAULT_POSITION && !lineLength(t) ? t.startFen : DEFAULT_POSITION);
    }

    /** New game, once asked whether the moves of this one may go. */
    function newGameClicked() {
        const n = lineLength(state.tree);
        if (!n) return newGameNow();
        state.confirm = { moves: n };
        ctx.redraw();
    }

    return {
        setUp,
        showPgn,
        loadPgn,
        pgnMessage,
        setPlayOptions,
        setPonder,
        setHash,
        setView,
        newGameClicked,
        /** The answer to the question before a new game. @param {boolean} yes */
        confirmNewGame(yes) {
            if (yes) return newGameNow();
            state.confirm = null;
            ctx.redraw();
        },
        pgnText,
        /** The Analyse tab leaves a game against the engine: the person moves both sides there. @param {string} name */
        showTab(name) {
            state.tab = name;
            if (name === 'analyse' && state.mode === 'play') game.toAnalysis();
            ctx.redraw();
        },
        flip() {
            state.orientation = state.orientation === 'white' ? 'black' : 'white';
            ctx.redraw();
        },
        clearMoveInput() {
            state.moveInput.bad = '';
            ctx.redraw();
        },
    };
}
