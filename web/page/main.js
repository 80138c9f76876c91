// SPDX-License-Identifier: GPL-3.0-or-later
// The page's start-up: the state, the engine and its controllers, the views, the events, the one redraw.
import { DEFAULT_POSITION } from 'chess.js';
// The engine's module is not bundled: it sits in engine/ beside the built page (scripts/build-site.sh),
// where it finds its worker and the .wasm. Its source is web/engine/vossik-engine.js.
// @ts-ignore
import { createEngine } from './engine/vossik-engine.js';
import { EngineClient } from './engine/client.js';
import { isolate } from '../engine/vossik-isolation.js';
import { createPlay } from './engine/play.js';
import { createAnalysis } from './engine/analysis.js';
import { createViews } from './engine/views.js';
import { createExplain } from './engine/explain.js';
import { createState, logLine } from './state/store.js';
import { defaults, loadOptions, localStore } from './state/options.js';
import { createClock } from './state/clock.js';
import { loadGame, saveGame } from './state/saved.js';
import { createGameActions } from './actions/game.js';
import { createSetupActions } from './actions/setup.js';
import { createBoard } from './view/board.js';
import { createOverlay } from './view/overlay.js';
import { createGraph } from './view/graph.js';
import { createMoves } from './view/moves.js';
import { createClocks } from './view/clocks.js';
import { createPromotion } from './view/promotion.js';
import { createConfirm } from './view/confirm.js';
import { createPanel } from './view/panel.js';
import { createReviewView } from './view/review.js';
import { createExplainPanel } from './view/explain.js';
import { createLog } from './view/log.js';
import { createRedraw } from './view/redraw.js';
import { bindControls, showOptions } from './view/controls.js';
import { bindKeys } from './view/keys.js';
import { exposeProbe } from './probe.js';

/** @param {string} id */
const $ = id => /** @type {HTMLElement} */ (document.getElementById(id));

function start() {
    const store = localStore();
    const state = createState(loadOptions(store), DEFAULT_POSITION);
    const client = new EngineClient(() => createEngine(), { hash: state.options.hash });
    /** @type {import('./engine/context.js').Probe & Record<string, any>} */
    const probe = { readyMs: null, shownPvs: [], errors: [], stopLatency: [], levelMoves: [] };
    /** @type {{ draw: (s: typeof state) => void }[]} */
    const views = [];
    const { redraw, redrawSoon } = createRedraw(() => views.forEach(v => v.draw(state)));
    const clock = createClock({
        now: () => performance.now(),
        every: (ms, f) => {
            const t = setInterval(f, ms);
            return () => clearInterval(t);
        },
        onFlag: colour => game.flag(colour),
        onTick: redrawSoon,
    });
    const save = () => saveGame(store, state, { w: clock.left('w'), b: clock.left('b') });
    const ctx = { state, client, clock, redraw, redrawSoon, probe, save };
    /** @type {import('./actions/game.js').Controllers} */
    const controllers = {
        play: createPlay(ctx, { moved: () => game.positionChanged(), endGame: end => game.endGame(end) }),
        analysis: createAnalysis(ctx),
        views: createViews(ctx),
        explain: createExplain(ctx),
    };
    const game = createGameActions(ctx, () => controllers);
    const setup = createSetupActions(ctx, game, () => controllers, store);
    const act = { ...game, ...setup };

    const board = createBoard($('board'), (orig, dest) => act.boardMove(orig, dest));
    const log = createLog($('log'));
    views.push(
        board,
        createOverlay($('overlay'), $('attack-legend')),
        createGraph({ bar: $('evalbar'), white: $('evalbar-white'), text: $('evalbar-text'), graph: $('graph') }),
        createMoves($('moves'), id => act.showNode(id)),
        createClocks(clock),
        createPromotion($('promotion'), p => act.choosePromotion(p), () => act.closePromotion()),
        createConfirm($('confirm'), yes => act.confirmNewGame(yes)),
        createPanel(),
        createReviewView($('review')),
        createExplainPanel($('explain')),
        log,
    );

    const syncEngine = () => {
        const busy = client.searching;
        state.engineState = client.failed ? 'failed' : !client.ready ? 'loading' : busy ? (controllers.play.pondering() ? 'pondering' : 'thinking') : 'ready';
        redraw();
    };
    client.onState(syncEngine);
    client.onLog((dir, text) => {
        logLine(state, dir, text);
        redrawSoon();
    });
    const note = (/** @type {string} */ text) => {
        logLine(state, 'note', text);
        redrawSoon();
    };
    showOptions(state.options);
    const controls = bindControls(state, act, { defaults: defaults(), raw: text => client.raw(text), note, toBottom: log.toBottom });
    bindKeys(state, act, {
        cancelSelection: board.cancelSelection,
        click: id => $(id).click(),
        focus: id => $(id).focus(),
    });

    exposeProbe(probe, state, client, board, controllers);

    controls.readPlay();
    const saved = loadGame(store);
    if (saved) game.restore(saved);
    else game.newGame();
    game.setStatus('Starting the engine…');
    redraw();
    // Served without the isolation headers, the service worker isolates the page (reloading it once);
    // where it cannot, the engine's failure is told in its sentence.
    isolate('vossik-service-worker.js')
        .then(({ problem }) => client.start().catch(e => Promise.reject(new Error(problem || `The engine could not start: ${e.message || e}`))))
        .then(
        () => {
            probe.readyMs = performance.now();
            game.describeTurn();
            if (state.mode === 'play') game.setStatus(`Engine ready in ${(probe.readyMs / 1000).toFixed(2)} s · ${state.status.text}`);
            syncEngine();
        },
        e => game.engineUnavailable(e.message),
    );
}

start();
