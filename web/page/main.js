// SPDX-License-Identifier: GPL-3.0-or-later
// The page: the board, the game and its records, play against the engine, analysis and the engine's views.
import { Chessground } from 'chessground';
import { Chess, DEFAULT_POSITION } from 'chess.js';
import { createEngine } from './engine/vossik-engine.js';
import { EngineClient } from './engine-client.js';
import {
    SQUARES_8_TO_1,
    attackCount,
    fenProblem,
    fullFen,
    parseAttacks,
    parseCaptures,
    parseHung,
    pvToSan,
    scoreText,
    tryMove,
    uciToMove,
    whiteScore,
} from './uci.js';

const $ = id => document.getElementById(id);
const other = c => (c === 'w' ? 'b' : 'w');
const colourName = c => (c === 'w' ? 'White' : 'Black');

// ---- options, kept in local storage ----
const OPTION_KEY = 'vossik.options';
const defaults = {
    side: 'w',
    tc: 'move',
    movetime: 1,
    base: 5,
    inc: 3,
    ponder: false,
    hash: 16,
    views: { attacks: true, hung: true, arrow: true, evalbar: true, hints: true, dialogue: true },
};
function loadOptions() {
    try {
        const saved = JSON.parse(localStorage.getItem(OPTION_KEY) || '{}');
        return { ...defaults, ...saved, views: { ...defaults.views, ...(saved.views || {}) } };
    } catch {
        return structuredClone(defaults);
    }
}
const options = loadOptions();
function saveOptions() {
    try {
        localStorage.setItem(OPTION_KEY, JSON.stringify(options));
    } catch {
        // storage may be off (private windows); the choices then last for the visit
    }
}

// ---- the game: a start position and the moves from it, with a cursor ----
const game = {
    startFen: DEFAULT_POSITION,
    moves: [], // { san, uci, from, to, fen } with fen the position after the move
    ply: 0, // the position shown: 0 is the start
    scores: [], // scores[p]: { v (centipawns for White), depth } of the position after p moves
    mode: 'play', // 'play' against the engine, or 'analyse' (the person moves both sides)
    human: 'w',
    over: null, // { text, result } once a played game has ended
    headers: {},
};
const fenAt = p => (p === 0 ? game.startFen : game.moves[p - 1].fen);
const turnAt = p => fenAt(p).split(' ')[1];
const atEnd = () => game.ply === game.moves.length;

// The rules' verdict on the last position of the game, or null while it goes on.
function rulesEnd() {
    const chess = mainline();
    const side = colourName(chess.turn());
    if (chess.isCheckmate())
        return { text: `Checkmate: ${colourName(other(chess.turn()))} wins`, result: chess.turn() === 'w' ? '0-1' : '1-0' };
    if (chess.isStalemate()) return { text: `Stalemate: ${side} has no move; a draw`, result: '1/2-1/2' };
    if (chess.isInsufficientMaterial()) return { text: 'Draw: neither side can mate', result: '1/2-1/2' };
    if (chess.isThreefoldRepetition()) return { text: 'Draw by threefold repetition', result: '1/2-1/2' };
    if (chess.isDrawByFiftyMoves()) return { text: 'Draw by the fifty-move rule', result: '1/2-1/2' };
    return null;
}

// The whole game as chess.js sees it (for repetitions and PGN).
function mainline(upto = game.moves.length) {
    const chess = new Chess(game.startFen);
    for (let i = 0; i < upto; i++) chess.move(game.moves[i].san);
    return chess;
}

// The position after p moves of the game, with extra moves after them, as the engine is given it.
function positionLine(p = game.ply, extra = []) {
    const moves = [...game.moves.slice(0, p).map(m => m.uci), ...extra];
    return 'position fen ' + game.startFen + (moves.length ? ' moves ' + moves.join(' ') : '');
}

// ---- the engine ----
const client = new EngineClient(() => createEngine(), { hash: options.hash });
const probe = {
    // what the browser tests read
    readyMs: null,
    shownPvs: [],
    errors: [],
    stopLatency: [],
    client,
    game,
    options,
};
window.vossikPage = probe;

// ---- the board ----
const boardEl = $('board');
const ground = Chessground(boardEl, {
    fen: DEFAULT_POSITION,
    orientation: 'white',
    coordinates: true,
    movable: { free: false, color: 'white', showDests: options.views.hints, events: { after: onBoardMove } },
    premovable: { enabled: false },
    draggable: { showGhost: true },
    animation: { duration: 150 },
    highlight: { lastMove: true, check: true },
    drawable: { enabled: true, visible: true },
});

function dests(chess) {
    const map = new Map();
    for (const m of chess.moves({ verbose: true })) {
        if (!map.has(m.from)) map.set(m.from, []);
        map.get(m.from).push(m.to);
    }
    return map;
}

// Who may move pieces on the board now: nobody while the engine is to play or after the game's end.
function movableColour() {
    const turn = turnAt(game.ply);
    if (game.mode === 'analyse') return turn;
    if (game.over || !atEnd() || turn !== game.human) return undefined;
    return turn;
}

function drawBoard() {
    const fen = fenAt(game.ply);
    const chess = new Chess(fen);
    const last = game.ply ? game.moves[game.ply - 1] : null;
    const colour = movableColour();
    ground.set({
        fen,
        turnColor: chess.turn() === 'w' ? 'white' : 'black',
        check: chess.inCheck(),
        lastMove: last ? [last.from, last.to] : undefined,
        movable: {
            color: colour ? (colour === 'w' ? 'white' : 'black') : undefined,
            dests: colour ? dests(chess) : new Map(),
            showDests: options.views.hints,
        },
    });
    drawArrow();
}

// ---- moves ----
// Plays move ({from,to,promotion} or SAN) at the cursor; a move from an earlier position drops the rest.
function playMove(move, byEngine = false) {
    const chess = new Chess(fenAt(game.ply));
    const played = tryMove(chess, move);
    if (!played) return null;
    if (!atEnd()) {
        game.moves.length = game.ply;
        game.scores.length = game.ply + 1;
        game.over = null;
    }
    game.moves.push({
        san: played.san,
        uci: played.from + played.to + (played.promotion || ''),
        from: played.from,
        to: played.to,
        fen: played.after,
        byEngine,
    });
    game.ply = game.moves.length;
    return played;
}

function onBoardMove(orig, dest) {
    const chess = new Chess(fenAt(game.ply));
    const piece = chess.get(orig);
    if (piece && piece.type === 'p' && (dest[1] === '8' || dest[1] === '1')) {
        askPromotion(orig, dest, piece.color);
        return;
    }
    humanMove({ from: orig, to: dest });
}

function humanMove(move) {
    if (!movableColour()) return drawBoard();
    const before = game.ply;
    const played = playMove(move);
    if (!played) return drawBoard();
    clockAfterMove(turnAt(before));
    positionChanged();
    if (game.mode === 'play') afterHumanMove(played);
}

// The promotion choice: four pieces over the board; Escape or a click beside them cancels.
let promotionPending = null;
function askPromotion(from, to, colour) {
    const box = $('promotion');
    box.innerHTML = '';
    promotionPending = { from, to };
    const name = { q: 'queen', r: 'rook', b: 'bishop', n: 'knight' };
    for (const p of ['q', 'r', 'b', 'n']) {
        const b = document.createElement('button');
        b.className = 'promo-piece';
        const piece = document.createElement('piece');
        piece.className = `${name[p]} ${colour === 'w' ? 'white' : 'black'}`;
        b.appendChild(piece);
        b.title = `${name[p]} (${p.toUpperCase()})`;
        b.setAttribute('aria-label', name[p]);
        b.dataset.piece = p;
        b.onclick = e => {
            e.stopPropagation();
            choosePromotion(p);
        };
        box.appendChild(b);
    }
    box.hidden = false;
    box.querySelector('button').focus();
}
function choosePromotion(p) {
    const pending = promotionPending;
    closePromotion();
    if (pending) humanMove({ ...pending, promotion: p });
}
function closePromotion() {
    promotionPending = null;
    $('promotion').hidden = true;
    drawBoard();
}
$('promotion').addEventListener('click', () => closePromotion());

// ---- clocks ----
const clock = { w: 0, b: 0, running: null, since: 0, timer: null, mode: 'move', inc: 0 };
function resetClocks() {
    clock.mode = options.tc;
    clock.inc = options.tc === 'clock' ? Math.round(options.inc * 1000) : 0;
    const base = options.tc === 'clock' ? Math.round(options.base * 60000) : 0;
    clock.w = clock.b = base;
    clock.running = null;
    drawClocks();
}
function clockLeft(c) {
    let t = clock[c];
    if (clock.running === c) t += (clock.mode === 'clock' ? -1 : 1) * (performance.now() - clock.since);
    return t;
}
function startClock(c) {
    stopClock();
    if (game.mode !== 'play' || game.over) return;
    clock.running = c;
    clock.since = performance.now();
    clock.timer = setInterval(tick, 100);
}
function stopClock() {
    if (clock.running) clock[clock.running] = clockLeft(clock.running);
    clock.running = null;
    clearInterval(clock.timer);
    drawClocks();
}
// After side c moved: its clock stops and gains the increment.
function clockAfterMove(c) {
    if (game.mode !== 'play') return;
    stopClock();
    if (clock.mode === 'clock') clock[c] += clock.inc;
    drawClocks();
}
function tick() {
    drawClocks();
    const c = clock.running;
    if (c && clock.mode === 'clock' && clockLeft(c) <= 0) {
        clock[c] = 0;
        stopClock();
        endGame({ text: `${colourName(c)} lost on time`, result: c === 'w' ? '0-1' : '1-0' });
    }
}
function formatClock(ms) {
    const t = Math.max(0, ms);
    const s = Math.floor(t / 1000);
    const m = Math.floor(s / 60);
    const tenths = t < 10000 && clock.mode === 'clock' ? '.' + Math.floor((t % 1000) / 100) : '';
    return `${m}:${String(s % 60).padStart(2, '0')}${tenths}`;
}
function drawClocks() {
    document.body.dataset.mode = game.mode;
    const bottom = ground.state.orientation === 'white' ? 'w' : 'b';
    for (const [where, c] of [['bottom', bottom], ['top', other(bottom)]]) {
        const el = $(`clock-${where}`);
        el.textContent = game.mode === 'play' ? formatClock(clockLeft(c)) : '–';
        el.classList.toggle('running', clock.running === c);
        el.classList.toggle('low', clock.mode === 'clock' && clockLeft(c) < 10000);
        const who = game.mode === 'play' ? (c === game.human ? 'You' : 'Vossik') : '';
        $(`clock-${where}-name`).textContent = colourName(c) + (who ? ` · ${who}` : '');
    }
}

// ---- play against the engine ----
let engineJob = null; // the engine's search for its move
let ponderJob = null; // { job, move, fenAfter } while it ponders on the move it expects
let gameToken = 0; // bumped whenever a search's answer would no longer fit

function goLine(extra = '') {
    if (options.tc === 'clock') {
        const w = Math.max(1, Math.round(clockLeft('w')));
        const b = Math.max(1, Math.round(clockLeft('b')));
        return `go ${extra}wtime ${w} btime ${b} winc ${clock.inc} binc ${clock.inc}`;
    }
    return `go ${extra}movetime ${Math.max(10, Math.round(options.movetime * 1000))}`;
}

function engineTurn() {
    if (game.mode !== 'play' || game.over || !atEnd() || turnAt(game.ply) === game.human) return;
    const token = ++gameToken;
    const ply = game.ply;
    const fen = fenAt(ply);
    startClock(turnAt(ply));
    const job = client.search(positionLine(ply), goLine(), info => showInfo(info, fen, ply, token));
    engineJob = job;
    job.done.then(best => engineAnswered(best, token, ply));
    setThinking();
}

function engineAnswered(best, token, ply) {
    if (token !== gameToken || best.cancelled || game.mode !== 'play' || game.moves.length !== ply || game.over) return;
    engineJob = null;
    // a person looking back at the game meanwhile is brought to the move
    game.ply = ply;
    if (!best.move) {
        stopClock();
        const end = rulesEnd();
        return endGame(end || { text: 'The engine found no move in this position', result: '*' });
    }
    const mover = turnAt(ply);
    const played = playMove(uciToMove(best.move), true);
    if (!played) {
        probe.errors.push(`illegal engine move ${best.move} at ${fenAt(ply)}`);
        stopClock();
        return endGame({ text: `The engine sent a move that is not legal here: ${best.move}`, result: '*' });
    }
    clockAfterMove(mover);
    positionChanged();
    if (game.over) return;
    startClock(game.human);
    startPonder(best.ponder);
}

function startPonder(move) {
    if (!options.ponder || !move || game.mode !== 'play' || game.over) return;
    const chess = new Chess(fenAt(game.ply));
    const m = uciToMove(move);
    const played = m && tryMove(chess, m);
    if (!played) return;
    const token = gameToken;
    const uci = played.from + played.to + (played.promotion || '');
    const line = positionLine(game.ply, [uci]);
    const fenAfter = played.after;
    const ply = game.ply + 1;
    const job = client.search(line, goLine('ponder '), info => showInfo(info, fenAfter, ply, token, true));
    ponderJob = { job, move: uci };
    // A ponderhit gives the job its own answer handler (afterHumanMove); a missed ponder's answer is dropped.
    job.done.then(() => {
        if (ponderJob && ponderJob.job === job) ponderJob = null;
    });
}

function afterHumanMove(played) {
    if (game.over) return stopPondering();
    const uci = played.from + played.to + (played.promotion || '');
    if (ponderJob && ponderJob.move === uci && client.current === ponderJob.job) {
        const job = ponderJob.job;
        ponderJob = null;
        engineJob = job;
        gameToken++;
        const token = gameToken;
        const ply = game.ply;
        job.onInfo = info => showInfo(info, fenAt(ply), ply, token);
        job.done.then(best => engineAnswered(best, token, ply));
        client.ponderhit(job);
        startClock(turnAt(ply));
        setThinking();
        return;
    }
    stopPondering();
    engineTurn();
}

function stopPondering() {
    if (ponderJob) {
        client.stop(ponderJob.job);
        ponderJob = null;
    }
}

function stopEngine() {
    gameToken++;
    stopPondering();
    if (engineJob) client.stop(engineJob);
    engineJob = null;
    stopClock();
}

function endGame(end) {
    game.over = end;
    stopEngine();
    setStatus(end.text, 'over');
    drawBoard();
    drawMoves();
}

// A game from startFen with moves played, shown at its end; the engine's searches end first.
function resetGame(startFen, moves = []) {
    stopEngine();
    stopScoring();
    game.startFen = startFen;
    game.moves = moves;
    game.scores = [];
    game.ply = moves.length;
    game.over = null;
    game.headers = {};
    clearInfo();
}

function newGame(fen = DEFAULT_POSITION) {
    stopAnalysis();
    resetGame(fullFen(fen));
    game.mode = 'play';
    const side = options.side === 'r' ? (Math.random() < 0.5 ? 'w' : 'b') : options.side;
    game.human = side;
    game.headers = {
        Event: 'Game against Vossik',
        Date: new Date().toISOString().slice(0, 10).replace(/-/g, '.'),
        White: side === 'w' ? 'You' : 'Vossik',
        Black: side === 'b' ? 'You' : 'Vossik',
    };
    ground.set({ orientation: side === 'w' ? 'white' : 'black' });
    resetClocks();
    clearInfo();
    positionChanged();
    if (!game.over) setStatus(turnAt(0) === side ? 'Your move' : 'Vossik is thinking…');
    engineTurn();
    if (!game.over && turnAt(0) === side) startClock(side);
}

function toAnalysis() {
    stopEngine();
    game.mode = 'analyse';
    drawClocks();
    positionChanged();
}

function takeBack() {
    closePromotion();
    if (!game.moves.length) return;
    if (game.mode === 'play') {
        stopEngine();
        game.over = null;
        game.ply = game.moves.length;
        do {
            game.moves.pop();
            game.ply = game.moves.length;
        } while (game.moves.length && turnAt(game.ply) !== game.human);
        game.scores.length = game.ply + 1;
        positionChanged();
        engineTurn();
        if (turnAt(game.ply) === game.human) startClock(game.human);
        return;
    }
    game.moves.length = Math.max(0, game.ply - 1);
    game.ply = game.moves.length;
    game.scores.length = game.ply + 1;
    positionChanged();
}

function goTo(p) {
    closePromotion();
    const q = Math.max(0, Math.min(game.moves.length, p));
    if (q === game.ply) return;
    game.ply = q;
    positionChanged();
}

// ---- analysis ----
let analysisJob = null;
let analysing = false;

function startAnalysis() {
    stopScoring();
    if (game.mode === 'play') toAnalysis();
    analysing = true;
    runAnalysis();
    drawAnalyseButton();
}
function runAnalysis() {
    if (!analysing) return;
    if (analysisJob) client.stop(analysisJob);
    const ply = game.ply;
    const fen = fenAt(ply);
    const token = ++gameToken;
    const chess = new Chess(fen);
    if (chess.isGameOver()) {
        clearInfo();
        $('pv').textContent = chess.isCheckmate() ? 'Checkmate.' : 'No move to analyse: the game is drawn.';
        analysisJob = null;
        return;
    }
    const job = client.search(positionLine(ply), 'go infinite', info => showInfo(info, fen, ply, token));
    analysisJob = job;
    job.done.then(best => {
        if (job.stopAt) probe.stopLatency.push(performance.now() - job.stopAt);
        if (analysisJob === job) analysisJob = null;
        if (!best.cancelled && !best.move && token === gameToken) $('pv').textContent = 'The engine has no move here.';
        setThinking();
    });
    setThinking();
}
function stopAnalysis() {
    analysing = false;
    if (analysisJob) client.stop(analysisJob);
    drawAnalyseButton();
    setThinking();
}
function drawAnalyseButton() {
    $('analyse').textContent = analysing ? 'Stop analysis' : 'Start analysis';
    $('analyse').classList.toggle('active', analysing);
}

// Scores every position of the game with a short search each, for the graph; a new game ends it.
let scoring = null;
async function scoreGame() {
    if (scoring) return stopScoring();
    if (game.mode === 'play') toAnalysis();
    stopAnalysis();
    const moves = game.moves;
    const n = moves.length;
    const run = (scoring = { job: null });
    for (let p = 0; p <= n && scoring === run && game.moves === moves && moves.length === n; p++) {
        $('score-game').textContent = `Stop scoring (${p}/${n})`;
        const turn = turnAt(p);
        run.job = client.search(positionLine(p), 'go movetime 120', info => {
            const v = whiteScore(info.score, turn);
            if (v === null || info.depth === undefined || game.moves !== moves) return;
            const prev = game.scores[p];
            if (!prev || info.depth >= prev.depth) game.scores[p] = { v, depth: info.depth };
        });
        await run.job.done;
        drawGraph();
        drawEvalBar();
    }
    if (scoring === run) stopScoring();
}
function stopScoring() {
    if (scoring && scoring.job) client.stop(scoring.job);
    scoring = null;
    $('score-game').textContent = 'Score every move';
}

// ---- the engine's line ----
let shownLine = null; // { ply, pv, score } of the line on show
const fmtCount = n =>
    n >= 1e9 ? (n / 1e9).toFixed(2) + ' G' : n >= 1e6 ? (n / 1e6).toFixed(2) + ' M' : n >= 1e4 ? (n / 1e3).toFixed(1) + ' k' : String(n);

// The info lines of a search are drawn once a frame, the latest of them merged, so that a burst of them
// costs the page one redraw and the engine's answers are not held up behind the drawing.
let pendingInfo = null;
let infoFrame = 0;
function showInfo(info, fen, ply, token, pondering = false) {
    if (token !== gameToken) return;
    if (pendingInfo && pendingInfo.token === token && pendingInfo.fen === fen) {
        const merged = { ...pendingInfo.info, ...info };
        if (info.nps === undefined) delete merged.nps;
        pendingInfo.info = merged;
    } else pendingInfo = { info, fen, ply, token, pondering };
    if (!infoFrame)
        infoFrame = requestAnimationFrame(() => {
            infoFrame = 0;
            const p = pendingInfo;
            pendingInfo = null;
            if (p) drawInfo(p.info, p.fen, p.ply, p.token, p.pondering);
        });
}

function drawInfo(info, fen, ply, token, pondering) {
    if (token !== gameToken) return;
    const turn = fen.split(' ')[1];
    if (info.nodes !== undefined) $('st-nodes').textContent = fmtCount(info.nodes);
    const nps = info.nps ?? (info.time > 0 && info.nodes !== undefined ? Math.round((info.nodes / info.time) * 1000) : null);
    if (nps !== null && nps !== undefined) $('st-nps').textContent = fmtCount(nps) + '/s';
    if (info.depth === undefined || !info.pv) return;
    // The engine's PV can end in moves left from an earlier line that are not legal in it: show the legal part.
    const { san } = pvToSan(fen, info.pv);
    probe.shownPvs.push({ fen, pv: info.pv, san });
    if (probe.shownPvs.length > 4000) probe.shownPvs.splice(0, 1000);
    $('st-depth').textContent = String(info.depth);
    $('st-score').textContent = scoreText(info.score, turn);
    const moveNo = Number(fen.split(' ')[5]) || 1;
    let text = pondering ? 'Pondering: ' : '';
    san.forEach((s, i) => {
        if (turn === 'w' ? i % 2 === 0 : i % 2 === 1) text += `${moveNo + Math.floor((i + (turn === 'b' ? 1 : 0)) / 2)}. `;
        else if (i === 0) text += `${moveNo}… `;
        text += s + ' ';
    });
    $('pv').textContent = text.trim();
    const v = whiteScore(info.score, turn);
    if (v !== null && !pondering) {
        const prev = game.scores[ply];
        if (!prev || info.depth >= prev.depth || ply === game.ply) game.scores[ply] = { v, depth: info.depth };
        drawGraph();
        drawEvalBar();
    }
    shownLine = pondering ? null : { ply, pv: info.pv.slice(0, san.length) };
    drawArrow();
}

function clearInfo() {
    pendingInfo = null;
    for (const id of ['st-depth', 'st-score', 'st-nodes', 'st-nps']) $(id).textContent = '–';
    $('pv').textContent = '';
    shownLine = null;
    drawArrow();
}

// The board's shapes: the best move's arrow and a ring round each piece the other side can win.
function drawArrow() {
    const shapes = [];
    const views = probe.views;
    if (options.views.hung && views && views.fen === fenAt(game.ply) && views.hanging)
        for (const sq of [...views.hanging.w, ...views.hanging.b]) shapes.push({ orig: sq, brush: 'red' });
    if (options.views.arrow && shownLine && shownLine.ply === game.ply && shownLine.pv[0]) {
        const m = uciToMove(shownLine.pv[0]);
        if (m) shapes.push({ orig: m.from, dest: m.to, brush: 'blue' });
    }
    ground.setAutoShapes(shapes);
}

// ---- evaluation bar and score graph ----
const squash = v => 2 / (1 + Math.exp(-0.004 * v)) - 1; // -1..1, a pawn or so moves it a fifth

function drawEvalBar() {
    const s = game.scores[game.ply];
    const bar = $('evalbar');
    bar.hidden = !options.views.evalbar;
    const white = s ? (squash(s.v) + 1) / 2 : 0.5;
    const flipped = ground.state.orientation === 'black';
    bar.classList.toggle('flipped', flipped);
    $('evalbar-white').style.height = `${(white * 100).toFixed(1)}%`;
    const text = !s ? '' : Math.abs(s.v) >= 100000 ? '#' : (Math.abs(s.v) / 100).toFixed(1);
    $('evalbar-text').textContent = text;
    $('evalbar-text').className = 'evalbar-text ' + (s && s.v < 0 ? 'black-side' : 'white-side');
}

function drawGraph() {
    const svg = $('graph');
    const n = Math.max(game.moves.length, 1);
    const x = p => (p / n) * 300;
    const y = v => 30 - squash(v) * 28;
    let path = '';
    let area = '';
    let first = null;
    let lastX = 0;
    for (let p = 0; p <= game.moves.length; p++) {
        const s = game.scores[p];
        if (!s) continue;
        const px = x(p).toFixed(1);
        const py = y(s.v).toFixed(1);
        path += (path ? 'L' : 'M') + px + ',' + py;
        if (first === null) first = px;
        area += (area ? 'L' : `M${px},30L`) + px + ',' + py;
        lastX = px;
    }
    if (area) area += `L${lastX},30Z`;
    const cursor = x(game.ply).toFixed(1);
    svg.innerHTML =
        `<rect x="0" y="0" width="300" height="30" class="g-black"/><rect x="0" y="30" width="300" height="30" class="g-white"/>` +
        (area ? `<path d="${area}" class="g-area"/>` : '') +
        `<line x1="0" y1="30" x2="300" y2="30" class="g-mid"/>` +
        (path ? `<path d="${path}" class="g-line"/>` : '') +
        `<line x1="${cursor}" y1="0" x2="${cursor}" y2="60" class="g-cursor"/>`;
}
$('graph').addEventListener('click', e => {
    const r = $('graph').getBoundingClientRect();
    goTo(Math.round(((e.clientX - r.left) / r.width) * Math.max(game.moves.length, 1)));
});

// ---- move list ----
function drawMoves() {
    const ol = $('moves');
    const frag = document.createDocumentFragment();
    const startTurn = turnAt(0);
    const startNo = Number(game.startFen.split(' ')[5]) || 1;
    let li = null;
    game.moves.forEach((m, i) => {
        const white = (startTurn === 'w') === (i % 2 === 0);
        if (white || !li) {
            li = document.createElement('li');
            const no = document.createElement('span');
            no.className = 'no';
            no.textContent = `${startNo + Math.floor((i + (startTurn === 'b' ? 1 : 0)) / 2)}.`;
            li.appendChild(no);
            if (!white) {
                const gap = document.createElement('span');
                gap.className = 'move gap';
                gap.textContent = '…';
                li.appendChild(gap);
            }
            frag.appendChild(li);
        }
        const b = document.createElement('button');
        b.className = 'move' + (i + 1 === game.ply ? ' current' : '');
        b.textContent = m.san;
        b.dataset.ply = String(i + 1);
        b.onclick = () => goTo(i + 1);
        li.appendChild(b);
    });
    if (game.over) {
        const res = document.createElement('li');
        res.className = 'result';
        res.textContent = `${game.over.result} — ${game.over.text}`;
        frag.appendChild(res);
    }
    ol.replaceChildren(frag);
    const cur = ol.querySelector('.current');
    if (cur) {
        const top = cur.offsetTop - ol.offsetTop;
        if (top < ol.scrollTop || top > ol.scrollTop + ol.clientHeight - 30) ol.scrollTop = top - ol.clientHeight / 2;
    } else if (game.ply === 0) ol.scrollTop = 0;
}

// ---- the engine's views: attack counts and hanging material ----
let viewToken = 0;
probe.views = null;

function updateViews() {
    const token = ++viewToken;
    const ply = game.ply;
    const fen = fenAt(ply);
    const wanted = options.views.attacks || options.views.hung;
    drawOverlay(null);
    $('hung-white').textContent = 'White –';
    $('hung-black').textContent = 'Black –';
    if (!wanted) return;
    // hung gives the side to move's material under threat, and captures the moves that win the other
    // side's. The other side's hung and the side to move's threatened pieces come from the same position
    // with the other side to move, when that is legal.
    const lines = [positionLine(ply), 'attacks', 'hung', 'captures'];
    const f = fen.split(' ');
    const swapped = [f[0], other(f[1]), f[2], '-', '0', '1'].join(' ');
    const swapOk = fenProblem(swapped) === null;
    if (swapOk) lines.push(`position fen ${swapped}`, 'hung', 'captures');
    client.command(lines).then(out => {
        if (token !== viewToken) return;
        const maps = parseAttacks(out);
        const hungLines = out.filter(l => l.startsWith('hung value:'));
        const turn = f[1];
        const hung = { [turn]: parseHung(hungLines.slice(0, 1)), [other(turn)]: swapOk ? parseHung(hungLines.slice(1)) : null };
        const lists = parseCaptures(out);
        const board = new Chess(fen);
        // the pieces of colour c that a capture of the other side wins
        const targets = (list, c) =>
            [...new Set((list || []).filter(m => m.gain > 0 && board.get(m.to)?.color === c).map(m => m.to))].sort();
        const hanging = { [other(turn)]: targets(lists[0], other(turn)), [turn]: swapOk ? targets(lists[1], turn) : [] };
        probe.views = { fen, maps, hung, hanging };
        drawOverlay(maps);
        drawHung(hung);
        drawArrow();
    });
}

const overlayCells = new Map();
function buildOverlay() {
    const el = $('overlay');
    for (const sq of SQUARES_8_TO_1) {
        const cell = document.createElement('div');
        cell.className = 'cell';
        cell.dataset.square = sq;
        cell.innerHTML = '<span class="w-count"></span><span class="b-count"></span>';
        overlayCells.set(sq, cell);
        el.appendChild(cell);
    }
}
function drawOverlay(maps) {
    const el = $('overlay');
    const show = options.views.attacks && maps;
    el.classList.toggle('flipped', ground.state.orientation === 'black');
    el.hidden = !options.views.attacks;
    $('attack-legend').hidden = !options.views.attacks;
    for (const [sq, cell] of overlayCells) {
        const w = show ? attackCount(maps.white[sq]) : 0;
        const b = show ? attackCount(maps.black[sq]) : 0;
        cell.dataset.w = String(w);
        cell.dataset.b = String(b);
        cell.children[0].textContent = w ? String(w) : '';
        cell.children[1].textContent = b ? String(b) : '';
    }
}
function drawHung(hung) {
    const fmt = v => (v === null || v === undefined ? '–' : v === 0 ? 'nothing' : `${(v / 100).toFixed(v % 100 ? 2 : 0)} pawn${v === 100 ? '' : 's'}`);
    $('hung-white').textContent = `White ${fmt(hung.w)}`;
    $('hung-black').textContent = `Black ${fmt(hung.b)}`;
    $('hung-white').classList.toggle('alert', !!hung.w);
    $('hung-black').classList.toggle('alert', !!hung.b);
}

// ---- status ----
function setStatus(text, kind = '') {
    const el = $('status');
    el.textContent = text;
    el.className = 'status ' + kind;
}
function setThinking() {
    const el = $('engine-state');
    const busy = client.searching;
    const state = client.failed ? 'failed' : !client.ready ? 'loading' : busy ? (ponderJob && client.current === ponderJob.job ? 'pondering' : 'thinking') : 'ready';
    el.dataset.state = state;
    $('engine-state-text').textContent = state;
}
client.onState(setThinking);

function describeTurn() {
    if (game.over) return setStatus(game.over.text, 'over');
    const end = rulesEnd();
    if (game.mode === 'analyse') {
        if (!atEnd()) return setStatus(`Move ${game.ply} of ${game.moves.length} · ${colourName(turnAt(game.ply))} to move`);
        if (end) return setStatus(end.text, 'over');
        return setStatus(`Analysis board · ${colourName(turnAt(game.ply))} to move`);
    }
    if (!atEnd()) return setStatus(`Looking back at move ${game.ply} of ${game.moves.length} (End returns)`);
    setStatus(turnAt(game.ply) === game.human ? 'Your move' : 'Vossik is thinking…');
}

// Everything that follows a change of the position shown.
function positionChanged() {
    if (game.mode === 'play' && atEnd() && !game.over) {
        const end = rulesEnd();
        if (end) {
            game.over = end;
            stopEngine();
        }
    }
    // the engine's last line stays on show in a game (its arrow only on its own position)
    if (game.mode === 'analyse' && (!shownLine || shownLine.ply !== game.ply)) clearInfo();
    drawBoard();
    drawMoves();
    drawGraph();
    drawEvalBar();
    drawClocks();
    describeTurn();
    $('fen').value = fenAt(game.ply);
    $('takeback').disabled = !game.moves.length;
    $('resign').disabled = game.mode !== 'play' || !!game.over;
    updateViews();
    if (analysing) runAnalysis();
}

// ---- set-up and records ----
function setUp() {
    const text = $('fen').value.trim();
    const problem = fenProblem(text);
    if (problem) {
        $('fen-error').textContent = `Not set up: ${problem}.`;
        return;
    }
    $('fen-error').textContent = '';
    const wasAnalysing = analysing;
    if (game.mode === 'analyse') {
        resetGame(fullFen(text));
        positionChanged();
        if (wasAnalysing) runAnalysis();
    } else newGame(text);
}

function pgnText() {
    const chess = mainline();
    for (const [k, v] of Object.entries(game.headers)) chess.setHeader(k, v);
    chess.setHeader('Result', game.over ? game.over.result : '*');
    return chess.pgn();
}

function importPgn() {
    const text = $('pgn').value;
    const chess = new Chess();
    try {
        chess.loadPgn(text);
    } catch (e) {
        $('pgn-error').textContent = `Not imported: ${String(e.message || e)}`;
        return;
    }
    const headers = chess.getHeaders();
    const setup = headers.FEN && fenProblem(headers.FEN);
    if (setup) {
        $('pgn-error').textContent = `Not imported: its FEN: ${setup}.`;
        return;
    }
    $('pgn-error').textContent = '';
    const history = chess.history({ verbose: true });
    stopAnalysis();
    const moves = history.map(m => ({ san: m.san, uci: m.from + m.to + (m.promotion || ''), from: m.from, to: m.to, fen: m.after }));
    resetGame(history.length ? history[0].before : chess.fen(), moves);
    game.mode = 'analyse';
    for (const [k, v] of Object.entries(headers)) if (!['Result', 'SetUp', 'FEN'].includes(k) && v) game.headers[k] = v;
    positionChanged();
    setStatus(`Imported ${game.moves.length} moves; analysis board`);
}

function download(name, text) {
    const url = URL.createObjectURL(new Blob([text], { type: 'application/x-chess-pgn' }));
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 1000);
}

// ---- the engine dialogue ----
const LOG_LINES = 1500;
const logEl = $('log');
let logCount = 0;
// Lines wait for the next frame and go in together: one layout a frame however fast the engine writes.
let logPending = [];
let logFrame = 0;
function logLine(dir, line) {
    logPending.push([dir, line]);
    if (!logFrame) logFrame = requestAnimationFrame(flushLog);
}
function flushLog() {
    logFrame = 0;
    const lines = logPending.slice(-LOG_LINES);
    logPending = [];
    const atBottom = logEl.scrollTop + logEl.clientHeight >= logEl.scrollHeight - 4;
    const frag = document.createDocumentFragment();
    for (const [dir, line] of lines) {
        const div = document.createElement('div');
        div.className = `l-${dir}`;
        div.textContent = dir === 'out' ? `> ${line}` : line;
        frag.appendChild(div);
    }
    logEl.appendChild(frag);
    logCount += lines.length;
    for (; logCount > LOG_LINES; logCount--) logEl.firstChild.remove();
    if (atBottom) logEl.scrollTop = logEl.scrollHeight;
}
client.onLog(logLine);
$('console-form').addEventListener('submit', e => {
    e.preventDefault();
    const text = $('console').value;
    $('console').value = '';
    if (!text.trim()) return;
    logEl.scrollTop = logEl.scrollHeight;
    client.raw(text).catch(err => logLine('note', err.message));
});

// ---- tabs, controls and keyboard ----
const tabs = ['play', 'analyse', 'setup', 'options'];
function showTab(name) {
    for (const t of tabs) {
        $(`tab-${t}`).setAttribute('aria-selected', String(t === name));
        $(`tab-${t}`).tabIndex = t === name ? 0 : -1;
        $(`panel-${t}`).hidden = t !== name;
    }
}
tabs.forEach((t, i) => {
    $(`tab-${t}`).onclick = () => showTab(t);
    $(`tab-${t}`).onkeydown = e => {
        const d = e.key === 'ArrowRight' ? 1 : e.key === 'ArrowLeft' ? -1 : 0;
        if (!d) return;
        e.preventDefault();
        e.stopPropagation();
        const n = tabs[(i + d + tabs.length) % tabs.length];
        showTab(n);
        $(`tab-${n}`).focus();
    };
});

function readPlayOptions() {
    options.side = document.querySelector('input[name=side]:checked').value;
    options.tc = document.querySelector('input[name=tc]:checked').value;
    const num = (id, lo, hi, dflt) => {
        const v = Number($(id).value);
        return Number.isFinite(v) && v >= lo && v <= hi ? v : dflt;
    };
    options.movetime = num('movetime', 0.05, 60, defaults.movetime);
    options.base = num('base', 0.25, 180, defaults.base);
    options.inc = num('inc', 0, 60, defaults.inc);
    options.ponder = $('ponder').checked;
    document.body.dataset.tc = options.tc;
    saveOptions();
}
function showOptions() {
    document.querySelector(`input[name=side][value=${options.side}]`).checked = true;
    document.querySelector(`input[name=tc][value=${options.tc}]`).checked = true;
    $('movetime').value = options.movetime;
    $('base').value = options.base;
    $('inc').value = options.inc;
    $('ponder').checked = options.ponder;
    $('hash').value = String(options.hash);
    for (const [k, v] of Object.entries(options.views)) $(`view-${k}`).checked = v;
    document.body.dataset.tc = options.tc;
    applyViews();
}
function applyViews() {
    $('dialogue').hidden = !options.views.dialogue;
    document.body.classList.toggle('no-dialogue', !options.views.dialogue);
    $('hung-view').hidden = !options.views.hung;
}

for (const el of document.querySelectorAll('#panel-play input')) el.addEventListener('change', readPlayOptions);
$('ponder').addEventListener('change', () => {
    if (!options.ponder) stopPondering();
});
$('hash').addEventListener('change', () => {
    const mb = Number($('hash').value);
    options.hash = mb;
    saveOptions();
    client.setHash(mb);
});
for (const k of Object.keys(defaults.views))
    $(`view-${k}`).addEventListener('change', () => {
        options.views[k] = $(`view-${k}`).checked;
        saveOptions();
        applyViews();
        drawBoard();
        drawEvalBar();
        updateViews();
    });

$('newgame').onclick = () => {
    readPlayOptions();
    newGame(game.mode === 'play' && game.startFen !== DEFAULT_POSITION && !game.moves.length ? game.startFen : DEFAULT_POSITION);
};
$('resign').onclick = () => {
    if (game.mode !== 'play' || game.over) return;
    endGame({ text: `You resigned: ${colourName(other(game.human))} wins`, result: game.human === 'w' ? '0-1' : '1-0' });
};
$('analyse').onclick = () => (analysing ? stopAnalysis() : startAnalysis());
$('to-analysis').onclick = () => toAnalysis();
$('score-game').onclick = () => scoreGame();
$('nav-first').onclick = () => goTo(0);
$('nav-prev').onclick = () => goTo(game.ply - 1);
$('nav-next').onclick = () => goTo(game.ply + 1);
$('nav-last').onclick = () => goTo(game.moves.length);
$('flip').onclick = () => flip();
$('takeback').onclick = () => takeBack();
$('fen-set').onclick = () => setUp();
$('fen').addEventListener('keydown', e => {
    if (e.key === 'Enter') setUp();
});
$('pgn-export').onclick = () => {
    $('pgn').value = pgnText();
    $('pgn-error').textContent = '';
};
$('pgn-copy').onclick = () => {
    $('pgn').value = pgnText();
    $('pgn').select();
    const done = () => ($('pgn-error').textContent = 'Copied.');
    if (navigator.clipboard && window.isSecureContext)
        navigator.clipboard.writeText($('pgn').value).then(done, () => ($('pgn-error').textContent = 'Select the text and copy it.'));
    else $('pgn-error').textContent = 'Select the text and copy it.';
};
$('pgn-download').onclick = () => download(`vossik-${new Date().toISOString().slice(0, 10)}.pgn`, pgnText());
$('pgn-import').onclick = () => importPgn();

function flip() {
    ground.toggleOrientation();
    drawClocks();
    drawEvalBar();
    drawOverlay(probe.views && probe.views.fen === fenAt(game.ply) ? probe.views.maps : null);
}

// Typed moves (SAN or coordinates), for play from the keyboard.
$('move-form').addEventListener('submit', e => {
    e.preventDefault();
    const text = $('move-input').value.trim();
    if (!text) return;
    const move = uciToMove(text.toLowerCase()) || text;
    const ok = movableColour() && new Chess(fenAt(game.ply)).moves().length && tryMove(new Chess(fenAt(game.ply)), move);
    if (!ok) {
        $('move-input').classList.add('bad');
        $('move-input').title = movableColour() ? 'Not a legal move here' : 'Not your turn';
        return;
    }
    $('move-input').classList.remove('bad');
    $('move-input').value = '';
    humanMove(move);
});
$('move-input').addEventListener('input', () => $('move-input').classList.remove('bad'));

document.addEventListener('keydown', e => {
    if (promotionPending) {
        const p = e.key.toLowerCase();
        if ('qrbn'.includes(p) && p.length === 1) {
            e.preventDefault();
            return choosePromotion(p);
        }
        if (e.key === 'Escape') {
            e.preventDefault();
            return closePromotion();
        }
        return;
    }
    const t = e.target;
    if (t && (t.tagName === 'INPUT' || t.tagName === 'TEXTAREA' || t.tagName === 'SELECT')) return;
    if (e.ctrlKey || e.metaKey || e.altKey) return;
    const keys = {
        ArrowLeft: () => goTo(game.ply - 1),
        ArrowRight: () => goTo(game.ply + 1),
        Home: () => goTo(0),
        End: () => goTo(game.moves.length),
        f: () => flip(),
        n: () => $('newgame').click(),
        Backspace: () => takeBack(),
        // not in a game against the engine, which starting an analysis would end
        ' ': () => (analysing ? stopAnalysis() : (game.mode === 'analyse' || game.over) && startAnalysis()),
        Escape: () => ground.selectSquare(null),
        m: () => $('move-input').focus(),
    };
    const tabbable = t && t.tagName === 'BUTTON' && (e.key === ' ' || e.key === 'Enter');
    if (keys[e.key] && !tabbable && !(e.key.startsWith('Arrow') && t && t.getAttribute && t.getAttribute('role') === 'tab')) {
        e.preventDefault();
        keys[e.key]();
    }
});

// ---- start ----
buildOverlay();
showOptions();
readPlayOptions();
newGame();
setStatus('Starting the engine…');
client.start().then(() => {
    probe.readyMs = performance.now();
    setThinking();
    describeTurn();
    if (game.mode === 'play') setStatus(`Engine ready in ${(probe.readyMs / 1000).toFixed(2)} s · ` + $('status').textContent);
}, e => setStatus(`The engine could not start: ${e.message || e}`, 'over'));
probe.orientation = () => ground.state.orientation;
probe.shapes = () => ground.state.drawable.autoShapes;
probe.ponderMove = () => ponderJob && ponderJob.move;
probe.movable = () => movableColour();
probe.boardFen = () => ground.getFen();
probe.dragging = () => !!ground.state.draggable.current;
window.addEventListener('error', e => probe.errors.push(String(e.message)));
window.addEventListener('unhandledrejection', e => probe.errors.push(String(e.reason)));
