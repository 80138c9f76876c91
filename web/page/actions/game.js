// SPDX-License-Identifier: GPL-3.0-or-later
// The actions of a game: new game, the person's moves and promotions, the cursor, take back, resign, analysis.
import { Chess, DEFAULT_POSITION } from 'chess.js';
import { atEnd, endNode, goTo, lineLength, play, rulesEnd, show, takeBack, treeOf, turnOf, within } from '../state/game.js';
import { findNode, promote, remove } from '../state/variations.js';
import { nextMistake } from '../review/build.js';
import { colourName, movableColour, other } from '../state/store.js';
import { clearInfo, lineInGame, lineOnShow } from '../engine/line.js';
import { fullFen, tryMove, uciToMove } from '../rules.js';

/** @typedef {import('../engine/context.js').Ctx} Ctx */
/** @typedef {import('../state/store.js').End} End */
/** @typedef {import('../state/game.js').MoveInput} MoveInput */
/**
 * @typedef {object} Controllers
 * @property {ReturnType<typeof import('../engine/play.js').createPlay>} play
 * @property {ReturnType<typeof import('../engine/analysis.js').createAnalysis>} analysis
 * @property {ReturnType<typeof import('../engine/views.js').createViews>} views
 * @property {ReturnType<typeof import('../engine/explain.js').createExplain>} explain
 */

/** @param {Ctx} ctx @param {() => Controllers} controllers */
export function createGameActions(ctx, controllers) {
    const { state, clock } = ctx;
    const c = () => controllers();

    /** @param {string} text @param {string} [kind] */
    function setStatus(text, kind = '') {
        state.status = state.unavailable ? { text: 'No engine in this page', kind: 'over' } : { text, kind };
    }
    // No clock runs in a page without an engine, where the person cannot move either.
    /** @param {string} colour */
    const startClock = colour => state.unavailable || clock.start(colour);

    function describeTurn() {
        if (state.over) return setStatus(state.over.text, 'over');
        const tree = state.tree;
        const turn = colourName(turnOf(tree.cursor.fen));
        const [p, n] = [tree.cursor.ply, lineLength(tree)];
        if (state.mode === 'analyse') {
            if (!atEnd(tree)) return setStatus(`Move ${p} of ${n} · ${turn} to move`);
            const end = rulesEnd(tree);
            if (end) return setStatus(end.text, 'over');
            return setStatus(`Analysis board · ${turn} to move`);
        }
        if (!atEnd(tree)) return setStatus(`Looking back at move ${p} of ${n} (End returns)`);
        setStatus(turnOf(tree.cursor.fen) === state.human ? 'Your move' : 'Vossik is thinking…');
    }

    /** Everything that follows a change of the position shown or of the game. */
    function positionChanged() {
        if (state.mode === 'play' && atEnd(state.tree) && !state.over) {
            const end = rulesEnd(state.tree);
            if (end) {
                state.over = { ...end, endFen: state.tree.cursor.fen };
                c().play.stopEngine();
            }
        }
        // A line on show is always the position's in analysis; in a game the engine's last line stays
        // while its position is in the game (its arrow only on its own position).
        if (state.mode === 'analyse' ? !lineOnShow(state) : !lineInGame(state)) clearInfo(state);
        describeTurn();
        ctx.save();
        ctx.redraw();
        c().views.request();
        c().explain.request();
        c().analysis.run();
    }

    /** @param {End} end */
    function endGame(end) {
        state.over = { ...end, endFen: endNode(state.tree).fen };
        c().play.stopEngine();
        setStatus(end.text, 'over');
        ctx.save();
        ctx.redraw();
    }

    /** A saved game taken up again where it was left; a game against the engine goes on. @param {import('../state/saved.js').Saved & { tree: import('../state/game.js').Tree }} saved */
    function restore(saved) {
        const o = state.options;
        resetGame(saved.tree.startFen);
        state.tree = saved.tree;
        state.mode = saved.mode === 'play' ? 'play' : 'analyse';
        state.human = saved.human === 'b' ? 'b' : 'w';
        state.headers = saved.headers || {};
        state.over = saved.over || null;
        state.recorded = saved.recorded || null;
        state.orientation = saved.orientation === 'black' ? 'black' : 'white';
        clock.reset(o.tc, Math.round(o.base * 60000), Math.round(o.inc * 1000));
        if (o.tc === 'clock' && saved.clock && state.mode === 'play') clock.set(saved.clock.w, saved.clock.b);
        positionChanged();
        if (state.mode !== 'play' || state.over) return;
        c().play.engineTurn();
        if (atEnd(state.tree) && turnOf(state.tree.cursor.fen) === state.human) startClock(state.human);
    }

    /** A game from startFen with moves played, shown at its end; the engine's searches end first. @param {string} startFen @param {any[]} [moves] */
    function resetGame(startFen, moves = []) {
        c().play.stopEngine();
        c().analysis.stopScoring();
        state.tree = treeOf(startFen, moves);
        state.scores.clear();
        state.review = null;
        state.over = null;
        state.recorded = null;
        state.headers = {};
        clearInfo(state);
    }

    function newGame(fen = DEFAULT_POSITION) {
        const o = state.options;
        c().analysis.stop();
        resetGame(fullFen(fen));
        state.mode = 'play';
        const side = o.side === 'r' ? (Math.random() < 0.5 ? 'w' : 'b') : o.side;
        state.human = side;
        state.headers = {
            Event: 'Game against Vossik',
            Date: new Date().toISOString().slice(0, 10).replace(/-/g, '.'),
            White: side === 'w' ? 'You' : 'Vossik',
            Black: side === 'b' ? 'You' : 'Vossik',
        };
        state.orientation = side === 'w' ? 'white' : 'black';
        clock.reset(o.tc, Math.round(o.base * 60000), Math.round(o.inc * 1000));
        positionChanged();
        const start = turnOf(state.tree.root.fen);
        if (!state.over) setStatus(start === side ? 'Your move' : 'Vossik is thinking…');
        c().play.engineTurn();
        if (!state.over && start === side) startClock(side);
    }

    function toAnalysis() {
        c().play.stopEngine();
        state.mode = 'analyse';
        positionChanged();
    }

    function closePromotion() {
        state.promotion = null;
        state.boardEpoch++;
        ctx.redraw();
    }

    /** @param {MoveInput} move */
    function humanMove(move) {
        if (!movableColour(state)) return closePromotion();
        const before = state.tree.cursor;
        const wasEnd = atEnd(state.tree);
        // on the analysis board a move from an earlier position starts a variation and keeps the line
        const node = play(state.tree, move, { variation: state.mode === 'analyse' });
        if (!node) return closePromotion();
        if (!wasEnd) {
            state.over = null;
        }
        if (state.mode === 'play') clock.afterMove(turnOf(before.fen));
        positionChanged();
        if (state.mode === 'play') c().play.afterHumanMove(node);
    }

    /** A move made on the board; a pawn's step to the last rank asks for its piece. @param {string} orig @param {string} dest */
    function boardMove(orig, dest) {
        const piece = new Chess(state.tree.cursor.fen).get(/** @type {any} */ (orig));
        if (piece && piece.type === 'p' && (dest[1] === '8' || dest[1] === '1')) {
            state.promotion = { from: orig, to: dest, colour: piece.color };
            return ctx.redraw();
        }
        humanMove({ from: orig, to: dest });
    }

    /** @param {string} p */
    function choosePromotion(p) {
        const pending = state.promotion;
        closePromotion();
        if (pending) humanMove({ from: pending.from, to: pending.to, promotion: p });
    }

    /** A move typed as SAN or coordinates; false when it is not legal here. @param {string} text */
    function typedMove(text) {
        const move = uciToMove(text.toLowerCase()) || text;
        const fen = state.tree.cursor.fen;
        const ok = movableColour(state) && new Chess(fen).moves().length && tryMove(new Chess(fen), move);
        if (!ok) {
            state.moveInput.bad = movableColour(state) ? 'Not a legal move here' : 'Not your turn';
            ctx.redraw();
            return false;
        }
        state.moveInput.bad = '';
        humanMove(move);
        return true;
    }

    function takeBackMove() {
        closePromotion();
        if (!lineLength(state.tree)) return;
        if (state.mode === 'play') {
            c().play.stopEngine();
            state.over = null;
            takeBack(state.tree, state.human);
            positionChanged();
            c().play.engineTurn();
            if (turnOf(state.tree.cursor.fen) === state.human) startClock(state.human);
            return;
        }
        if (state.tree.cursor.parent) takeBack(state.tree);
        positionChanged();
    }

    /** @param {number} p */
    function goToPly(p) {
        closePromotion();
        if (goTo(state.tree, p)) positionChanged();
    }

    /** Shows the move with this id (a move of a variation too). @param {number} id */
    function showNode(id) {
        closePromotion();
        const node = findNode(state.tree.root, id);
        if (!node || node === state.tree.cursor) return;
        if (state.mode === 'play' && !state.over && !within(endNode(state.tree), node)) return;
        show(state.tree, node);
        positionChanged();
    }

    /** Promotes the variation on show one step towards the main line. */
    function promoteVariation() {
        if (promote(state.tree.cursor)) positionChanged();
    }

    /** Deletes the move on show and what follows it (on the analysis board). */
    function deleteMove() {
        if (state.mode !== 'analyse' || !remove(state.tree, state.tree.cursor)) return;
        positionChanged();
    }

    function resign() {
        if (state.mode !== 'play' || state.over) return;
        endGame({ text: `You resigned: ${colourName(other(state.human))} wins`, result: state.human === 'w' ? '0-1' : '1-0' });
    }

    /** @param {string} colour */
    function flag(colour) {
        endGame({ text: `${colourName(colour)} lost on time`, result: colour === 'w' ? '0-1' : '1-0' });
    }

    /** The engine cannot run here: the page says why, and takes no move and starts no search. @param {string} why */
    function engineUnavailable(why) {
        state.unavailable = why;
        clock.stop();
        describeTurn();
        ctx.redraw();
    }

    function startAnalysis() {
        if (state.unavailable) return;
        c().analysis.stopScoring();
        if (state.mode === 'play') toAnalysis();
        c().analysis.start();
        ctx.redraw();
    }
    function stopAnalysis() {
        c().analysis.stop();
        ctx.redraw();
    }

    return {
        setStatus,
        describeTurn,
        positionChanged,
        endGame,
        restore,
        resetGame,
        newGame,
        toAnalysis,
        boardMove,
        choosePromotion,
        closePromotion,
        typedMove,
        takeBack: takeBackMove,
        goTo: goToPly,
        showNode,
        promoteVariation,
        deleteMove,
        resign,
        flag,
        startAnalysis,
        stopAnalysis,
        toggleAnalysis: () => (state.analysing ? stopAnalysis() : startAnalysis()),
        engineUnavailable,
        scoreGame() {
            if (state.unavailable) return;
            if (!state.scoring && state.mode === 'play') toAnalysis();
            c().analysis.scoreGame();
        },
        /** The game's review: every position scored, with its best line and the engine's views. */
        reviewGame() {
            if (state.unavailable) return;
            if (!state.scoring && state.mode === 'play') toAnalysis();
            c().analysis.scoreGame({ review: true });
        },
        /** The next (dir 1) or previous (dir -1) move the review classed. @param {number} dir */
        nextMistake(dir) {
            const moves = state.review ? state.review.moves : [];
            const at = moves.findIndex(m => m && m.node === state.tree.cursor);
            // past the last one, round to the first again
            let i = nextMistake(moves, at < 0 ? (dir > 0 ? -1 : moves.length) : at, dir);
            if (i < 0) i = nextMistake(moves, dir > 0 ? -1 : moves.length, dir);
            const m = i >= 0 ? moves[i] : null;
            if (m) showNode(m.node.id);
        },
    };
}
