// SPDX-License-Identifier: GPL-3.0-or-later
// The page in headless Chromium: load, a game by clicks, analysis, records, the attack overlay, the
// evaluation explained and a monkey.
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { appendFileSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join } from 'node:path';
import puppeteer from 'puppeteer-core';
import { Chess } from 'chess.js';
import { playerSteps } from './players.steps.mjs';

const site = process.argv[2];
const nativeEngine = process.argv[3];
const shots = join(site, 'screenshots');
mkdirSync(shots, { recursive: true });
// Every line the page sends the engine, step by step, so that two versions of the page can be compared.
const sentLog = join(site, 'engine-commands.txt');
writeFileSync(sentLog, '');
// ---- the server: web/serve.mjs on a free port, which it prints first ----
const server = spawn(process.execPath, [new URL('../serve.mjs', import.meta.url).pathname, site, '0'], {
    stdio: ['ignore', 'pipe', 'inherit'],
});
const base = await new Promise((ok, fail) => {
    server.stdout.once('data', d => ok(/http:\/\/127\.0\.0\.1:\d+\//.exec(String(d))[0]));
    server.once('exit', () => fail(new Error('web/serve.mjs did not start')));
});

const sleep = ms => new Promise(r => setTimeout(r, ms));
const failures = [];
let passed = 0;
async function step(name, f) {
    const t0 = Date.now();
    try {
        await f();
        const sent = await page.evaluate(() => (window.vossikSent || []).splice(0)).catch(() => []);
        appendFileSync(sentLog, `== ${name}\n${sent.map(l => l + '\n').join('')}`);
        passed++;
        console.log(`ok   ${name} (${Date.now() - t0} ms)`);
    } catch (e) {
        failures.push(name);
        console.log(`FAIL ${name}: ${e.stack || e}`);
        // the end of the engine dialogue, which usually shows what went wrong
        const tail = await page
            .evaluate(() => [...document.querySelectorAll('#log div')].slice(-12).map(d => d.textContent).join('\n'))
            .catch(() => '');
        console.log(`     the dialogue ended with:\n${tail.replace(/^/gm, '     | ')}`);
    }
}

const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'],
});
const page = await browser.newPage();
const consoleErrors = [];
const foreign = [];
page.on('console', m => {
    if (m.type() === 'error' || m.type() === 'assert') consoleErrors.push(m.text());
});
page.on('pageerror', e => consoleErrors.push(`page error: ${e.message}`));
page.on('request', r => {
    const u = new URL(r.url());
    if (!['data:', 'blob:'].includes(u.protocol) && u.hostname !== '127.0.0.1') foreign.push(r.url());
});
await page.setViewport({ width: 1440, height: 900 });
// The engine lines the page sends, caught from the page's client as soon as the page makes it.
await page.evaluateOnNewDocument(() => {
    const sent = (window.vossikSent = window.vossikSent || []);
    let probe;
    Object.defineProperty(window, 'vossikPage', {
        configurable: true,
        get: () => probe,
        set: v => {
            probe = v;
            v.client.onLog((dir, line) => dir === 'out' && sent.push(line));
        },
    });
});

const probe = f => page.evaluate(f);
const gameState = () =>
    probe(() => {
        const g = window.vossikPage.game;
        return { startFen: g.startFen, moves: g.moves.map(m => m.uci), sans: g.moves.map(m => m.san), ply: g.ply, over: g.over, mode: g.mode, human: g.human };
    });
const fenNow = () => probe(() => document.getElementById('fen').value);
const waitFor = (f, arg, timeout = 10000) => page.waitForFunction(f, { timeout, polling: 20 }, arg);

// The centre of a square on the screen, from the board's box and orientation.
async function squareXY(sq) {
    const { box, flipped } = await probe(() => {
        const r = document.querySelector('#board cg-container').getBoundingClientRect();
        return { box: { x: r.x, y: r.y, w: r.width, h: r.height }, flipped: window.vossikPage.orientation() === 'black' };
    });
    let f = sq.charCodeAt(0) - 97;
    let r = Number(sq[1]) - 1;
    if (flipped) [f, r] = [7 - f, 7 - r];
    return { x: box.x + ((f + 0.5) * box.w) / 8, y: box.y + ((7 - r + 0.5) * box.h) / 8 };
}
async function clickSquare(sq) {
    const p = await squareXY(sq);
    await page.mouse.click(p.x, p.y);
}
// Plays a move by clicking its two squares (and the piece of a promotion).
async function clickMove(m) {
    await clickSquare(m.from);
    await clickSquare(m.to);
    if (m.promotion) {
        await page.waitForSelector('#promotion:not([hidden])', { timeout: 2000 });
        await page.click(`#promotion button[data-piece=${m.promotion}]`);
    }
}
// New game, saying yes when the page asks whether the moves of the game on show may go.
async function newGame() {
    await page.click('#newgame');
    if (await probe(() => !document.getElementById('confirm').hidden)) await page.click('#confirm-yes');
}
const setValue = (sel, v) =>
    page.evaluate(
        (s, val) => {
            const el = document.querySelector(s);
            el.value = val;
            el.dispatchEvent(new Event('input', { bubbles: true }));
            el.dispatchEvent(new Event('change', { bubbles: true }));
        },
        sel,
        v,
    );
// Every PV the page showed, checked again here with chess.js from its position.
async function checkPvs() {
    const pvs = await probe(() => window.vossikPage.shownPvs.splice(0));
    // The engine's PV can end in moves left over from an earlier line, which are not legal in it: the
    // page shows the legal part. Its first move must always be legal.
    for (const { fen, pv, san } of pvs) {
        const c = new Chess(fen);
        const mine = [];
        for (const u of pv) {
            try {
                mine.push(c.move({ from: u.slice(0, 2), to: u.slice(2, 4), promotion: u[4] }).san);
            } catch {
                break;
            }
        }
        assert.ok(pv.length === 0 || mine.length > 0, `the PV ${pv.join(' ')} from ${fen} starts with an illegal move`);
        assert.deepEqual(san, mine, `PV ${pv.join(' ')} from ${fen}`);
    }
    return pvs.length;
}

await step('the page loads and the engine is ready within 1 s', async () => {
    // The first visit also starts the browser's renderer; the second is what a person sees.
    const times = [];
    for (let visit = 0; visit < 2; visit++) {
        await page.goto(base, { waitUntil: 'load' });
        await waitFor(() => window.vossikPage && window.vossikPage.readyMs !== null, null, 5000);
        times.push(await probe(() => window.vossikPage.readyMs));
    }
    const ms = times[1];
    console.log(`     engine ready ${times.map(t => t.toFixed(0)).join(' ms, then ')} ms after the navigation started`);
    assert.ok(ms <= 1000, `ready after ${ms} ms`);
    await waitFor(() => document.querySelector('#overlay .cell[data-w="2"]'));
});

await step('a whole game by clicks at 0.1 s per move: every engine move legal, every PV readable', async () => {
    await page.click('#tab-play');
    await page.click('input[name=side][value=w]');
    await page.click('input[name=tc][value=move]');
    await setValue('#movetime', '0.1');
    await newGame();
    let rnd = 12345;
    const random = n => ((rnd = (rnd * 1103515245 + 12345) % 2147483648), rnd % n);
    for (;;) {
        const s = await gameState();
        if (s.over || s.moves.length >= 80) break;
        await waitFor(() => {
            const g = window.vossikPage.game;
            return g.over || g.moves.length % 2 === 0;
        }, null, 15000);
        const t = await gameState();
        if (t.over || t.moves.length >= 80) break;
        const chess = new Chess(await fenNow());
        const moves = chess.moves({ verbose: true });
        // prefer captures and checks now and then, so that games end
        const sharp = moves.filter(m => m.captured || m.san.includes('+'));
        const m = sharp.length && random(2) ? sharp[random(sharp.length)] : moves[random(moves.length)];
        await clickMove(m);
        await waitFor(n => window.vossikPage.game.moves.length > n || window.vossikPage.game.over, t.moves.length, 3000);
        // looking back while the engine thinks: its move still comes, and the board goes to it
        if (t.moves.length === 6) await page.keyboard.press('Home');
    }
    const s = await gameState();
    console.log(`     ${s.moves.length} plies, ${s.over ? s.over.text : 'not over'}`);
    const chess = new Chess(s.startFen);
    for (const [i, u] of s.moves.entries()) {
        const m = chess.move({ from: u.slice(0, 2), to: u.slice(2, 4), promotion: u[4] });
        assert.equal(m.san, s.sans[i]);
    }
    if (s.over && /Checkmate|Stalemate|Draw/.test(s.over.text)) assert.ok(chess.isGameOver(), s.over.text);
    const n = await checkPvs();
    assert.ok(n > 10, `only ${n} PVs shown`);
    assert.deepEqual(await probe(() => window.vossikPage.errors), []);
});

await step('a clock with increment and pondering; take back in a game', async () => {
    await page.click('#tab-play');
    await page.click('input[name=tc][value=clock]');
    await setValue('#base', '0.25');
    await setValue('#inc', '1');
    if (!(await probe(() => document.getElementById('ponder').checked))) await page.click('#ponder');
    await newGame();
    const clockText = () => probe(() => document.getElementById('clock-bottom').textContent);
    const shown = await clockText();
    assert.match(shown, /^0:1[45]$/);
    let rnd = 777;
    for (let i = 0; i < 6; i++) {
        const s = await gameState();
        if (s.over) break;
        const chess = new Chess(await fenNow());
        const moves = chess.moves({ verbose: true });
        // the engine's expected reply now and then, so that ponderhit comes too
        const hint = await probe(() => window.vossikPage.ponderMove());
        rnd = (rnd * 1103515245 + 12345) % 2147483648;
        const m = moves.find(x => x.from + x.to + (x.promotion || '') === hint) || moves[rnd % moves.length];
        await clickMove(m);
        await waitFor(n => window.vossikPage.game.moves.length >= n + 2 || window.vossikPage.game.over, s.moves.length, 15000);
    }
    assert.notEqual(await clockText(), shown, 'the clock did not run');
    const log = await probe(() => document.getElementById('log').textContent);
    assert.match(log, /> go depth 50 wtime \d+ btime \d+ winc 1000 binc 1000/);
    assert.match(log, /> go ponder wtime \d+ btime \d+ winc 1000 binc 1000/);
    assert.match(log, /> (ponderhit|stop)/);
    const before = await gameState();
    if (!before.over) {
        await page.click('#takeback');
        const after = await gameState();
        assert.deepEqual(after.moves, before.moves.slice(0, before.moves.length - 2));
        assert.equal(await probe(() => window.vossikPage.movable()), before.human);
    }
    await page.click('#ponder');
    await page.click('input[name=tc][value=move]');
    assert.deepEqual(await probe(() => window.vossikPage.errors), []);
    await checkPvs();
});

await step('a line on show is always the position\'s: take back clears the engine\'s line of the moves taken back', async () => {
    await page.click('#tab-options');
    await page.click('#view-playline');
    await page.click('#tab-play');
    await setValue('#movetime', '0.2');
    await newGame();
    await clickMove({ from: 'e2', to: 'e4' });
    await waitFor(() => window.vossikPage.game.moves.length >= 2 && document.getElementById('pv').textContent.length > 0, null, 5000);
    const shown = await probe(() => document.getElementById('pv').textContent);
    assert.match(shown, /^1… /, 'the engine\'s line of its move');
    await page.click('#takeback');
    assert.deepEqual((await gameState()).moves, []);
    const after = await probe(() => ['pv', 'st-depth', 'st-score'].map(id => document.getElementById(id).textContent));
    assert.deepEqual(after, ['', '–', '–'], `the line ${shown} of a position taken back`);
    assert.deepEqual(await probe(() => window.vossikPage.shapes()), [], 'nor its arrow');
    await page.click('#tab-options');
    await page.click('#view-playline');
});

await step('during play the engine\'s line and score are hidden, unless the options show them', async () => {
    await page.click('#tab-play');
    await setValue('#movetime', '0.2');
    await newGame();
    await clickMove({ from: 'e2', to: 'e4' });
    await waitFor(() => window.vossikPage.game.moves.length >= 2 && document.getElementById('st-depth').textContent !== '–', null, 5000);
    const seen = () =>
        probe(() => ({
            pv: document.getElementById('pv').textContent,
            score: document.getElementById('st-score').textContent,
            bar: document.getElementById('evalbar-text').textContent,
            graph: !!document.querySelector('#graph .g-line'),
            arrows: window.vossikPage.shapes().filter(s => s.brush === 'blue').length,
        }));
    const hidden = await seen();
    assert.match(hidden.pv, /hidden during the game/);
    assert.deepEqual([hidden.score, hidden.bar, hidden.graph], ['–', '', false]);
    await page.keyboard.press('Home');
    assert.equal((await seen()).arrows, 0, 'the arrow of its line where it searched');
    await page.keyboard.press('End');
    await page.click('#tab-options');
    await page.click('#view-playline');
    const shown = await seen();
    assert.match(shown.pv, /^1… [A-Za-z]/);
    assert.match(shown.score, /^[+-]?\d+\.\d\d$|^#/);
    assert.equal(shown.graph, true);
    await page.click('#view-playline');
    await page.click('#tab-play');
});

await step('the Analyse tab leaves the game: the engine answers no move there, the person moves both sides', async () => {
    await page.click('#tab-play');
    await setValue('#movetime', '0.2');
    await newGame();
    await page.click('#tab-analyse');
    await clickMove({ from: 'e2', to: 'e4' });
    await sleep(600);
    assert.deepEqual((await gameState()).moves, ['e2e4'], 'the engine answered a move in analysis');
    assert.equal((await gameState()).mode, 'analyse');
    await clickMove({ from: 'e7', to: 'e5' });
    await waitFor(() => window.vossikPage.game.moves.length === 2, null, 2000);
});

await step('analysis reaches depth 6 with a PV; stop brings the bestmove within 100 ms', async () => {
    await page.click('#tab-setup');
    await setValue('#pgn', '1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 *');
    await page.click('#pgn-import');
    await page.click('#tab-analyse');
    await page.click('#moves button[data-ply="6"]');
    await page.click('#analyse');
    await waitFor(() => Number(document.getElementById('st-depth').textContent) >= 6 && document.getElementById('pv').textContent.length > 0, null, 20000);
    // nothing on the page moves while the engine thinks
    const boxes = () =>
        probe(() =>
            ['status', 'board', 'evalbar', 'clock-top', 'clock-bottom', 'pv', 'moves', 'graph', 'log', 'analyse']
                .map(id => document.getElementById(id).getBoundingClientRect())
                .map(r => [r.x, r.y, r.width, r.height].map(Math.round).join(',')),
        );
    const first = await boxes();
    for (let i = 0; i < 8; i++) {
        await sleep(60);
        assert.deepEqual(await boxes(), first, 'the layout moved while the engine thought');
    }
    await page.click('#analyse');
    await waitFor(() => window.vossikPage.stopLatency.length > 0, null, 3000);
    // every position scored for the graph, one point a position
    await page.click('#score-game');
    await waitFor(() => document.getElementById('score-game').textContent === 'Score every move', null, 20000);
    const scored = await probe(() => window.vossikPage.game.scores.filter(Boolean).length);
    assert.equal(scored, 11);
    assert.equal(await probe(() => (document.querySelector('#graph .g-line').getAttribute('d').match(/[ML]/g) || []).length), 11);
    const ms = await probe(() => window.vossikPage.stopLatency.at(-1));
    console.log(`     bestmove ${ms.toFixed(1)} ms after stop`);
    assert.ok(ms <= 100, `bestmove ${ms} ms after stop`);
    await checkPvs();
});

await step('clicking a move in the list analyses that position; take back', async () => {
    const before = await gameState();
    await page.click('#analyse');
    await page.click('#moves button[data-ply="3"]');
    await waitFor(() => window.vossikPage.game.ply === 3);
    const fen3 = await fenNow();
    await waitFor(f => {
        const p = window.vossikPage.shownPvs.at(-1);
        return p && p.fen === f;
    }, fen3, 5000);
    await page.click('#analyse');
    await page.keyboard.press('End');
    const n = before.moves.length;
    await page.click('#takeback');
    const after = await gameState();
    assert.equal(after.moves.length, n - 1);
    assert.deepEqual(after.moves, before.moves.slice(0, n - 1));
    await checkPvs();
});

await step('a promotion asks for its piece; Escape cancels it', async () => {
    await page.click('#tab-analyse');
    await page.click('#to-analysis');
    await page.click('#tab-setup');
    await setValue('#fen', '8/4P1k1/8/8/8/8/6K1/8 w - - 0 1');
    await page.click('#fen-set');
    await clickSquare('e7');
    await clickSquare('e8');
    await page.waitForSelector('#promotion:not([hidden])', { timeout: 2000 });
    await page.keyboard.press('Escape');
    assert.equal((await gameState()).moves.length, 0);
    assert.equal(await probe(() => window.vossikPage.boardFen()), '8/4P1k1/8/8/8/8/6K1/8');
    await clickSquare('e7');
    await clickSquare('e8');
    await page.waitForSelector('#promotion:not([hidden])', { timeout: 2000 });
    await page.keyboard.press('n');
    assert.deepEqual((await gameState()).sans, ['e8=N+']);
    assert.equal(await probe(() => window.vossikPage.boardFen()), '4N3/6k1/8/8/8/8/6K1/8');
});

await step('PGN export, then import, gives the same game', async () => {
    const before = await gameState();
    await page.click('#tab-setup');
    await page.click('#pgn-export');
    const pgn = await probe(() => document.getElementById('pgn').value);
    assert.match(pgn, /\[Event /);
    await page.click('#tab-play');
    await newGame();
    assert.equal((await gameState()).moves.length, 0);
    await page.click('#tab-setup');
    await setValue('#pgn', pgn);
    await page.click('#pgn-import');
    const after = await gameState();
    assert.deepEqual(after.moves, before.moves);
    assert.equal(after.startFen, before.startFen);
});

await playerSteps({ step, page, probe, waitFor, clickMove, setValue, gameState, fenNow, newGame, shots });

await step('a bad FEN shows its error and keeps the game', async () => {
    const before = await gameState();
    for (const bad of ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1', '8/8/8/8/8/8/8/8 w - - 0 1', 'k7/8/8/8/8/8/8/K6r b - - 0 1', 'nonsense']) {
        await setValue('#fen', bad);
        await page.click('#fen-set');
        const err = await probe(() => document.getElementById('fen-error').textContent);
        assert.ok(err.length > 5, `no error for ${bad}`);
        assert.deepEqual(await gameState(), before);
    }
    // a PGN that does not play, and one whose set-up the engine cannot take (17 black pieces)
    const crowded = '[SetUp "1"]\n[FEN "k7/pppppppp/pppppppp/p7/8/8/8/K7 w - - 0 1"]\n\n1. Kb2 *';
    for (const bad of ['1. e4 e5 2. Ke3 *', crowded]) {
        await setValue('#pgn', bad);
        await page.click('#pgn-import');
        assert.match(await probe(() => document.getElementById('pgn-error').textContent), /Not imported/);
        assert.deepEqual(await gameState(), before);
    }
});

await step('a FEN is set up as the engine reads it: no castling without the rook, no en passant without the pawn', async () => {
    await page.click('#tab-setup');
    await setValue('#fen', '4k2r/8/8/8/8/8/8/4K3 w Kk - 0 1');
    await page.click('#fen-set');
    assert.match(await probe(() => document.getElementById('fen-error').textContent), /castling right K \(no White rook on h1\)/);
    assert.equal(await fenNow(), '4k2r/8/8/8/8/8/8/4K3 w k - 0 1');
    // the board settles (its pieces glide), the move is tried, and a move made would show by then
    const tryOnBoard = async m => (await sleep(250), await clickMove(m), await sleep(250));
    await tryOnBoard({ from: 'e1', to: 'g1' });
    assert.deepEqual((await gameState()).moves, [], 'O-O with no rook');
    await page.click('#tab-analyse');
    await page.click('#analyse');
    await waitFor(() => Number(document.getElementById('st-depth').textContent) >= 6, null, 10000);
    const score = Number(await probe(() => document.getElementById('st-score').textContent));
    assert.ok(score < -3, `White, a rook down, scored ${score}`);
    await page.click('#analyse');
    await page.click('#tab-setup');
    for (const [fen, square] of [['4k3/8/8/3P4/8/8/8/4K3 w - e6 0 1', 'e6'], ['4k3/8/8/8/3p4/8/8/4K3 b - e3 0 1', 'e3']]) {
        await setValue('#fen', fen);
        await page.click('#fen-set');
        assert.match(await probe(() => document.getElementById('fen-error').textContent), new RegExp(`en-passant square ${square}`));
        await tryOnBoard(fen.includes(' w ') ? { from: 'd5', to: 'e6' } : { from: 'd4', to: 'e3' });
        assert.deepEqual((await gameState()).moves, [], `a capture en passant onto ${square} of no pawn`);
    }
    await setValue('#fen', '4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1');
    await page.click('#fen-set');
    assert.equal(await probe(() => document.getElementById('fen-error').textContent), '');
    await sleep(250);
    await clickMove({ from: 'd5', to: 'e6' });
    await waitFor(() => window.vossikPage.game.moves.length > 0, null, 2000);
    assert.deepEqual((await gameState()).sans, ['dxe6']);
    const log = await probe(() => document.getElementById('log').textContent);
    assert.doesNotMatch(log, /Error, Invalid move/);
});

await step('the result of a finished game is exported; a bad text is told plainly', async () => {
    await page.click('#tab-setup');
    const pgnError = () => probe(() => document.getElementById('pgn-error').textContent);
    const exported = async () => (await page.click('#pgn-export'), probe(() => document.getElementById('pgn').value));
    await setValue('#pgn', '[Event "Decided"]\n\n1. e4 e5 2. Nf3 1-0');
    await page.click('#pgn-import');
    assert.match(await exported(), /\[Result "1-0"\][\s\S]*2\. Nf3 1-0$/, 'the result it was imported with');
    await page.keyboard.press('End');
    await page.click('#takeback');
    assert.match(await exported(), /1\. e4 e5 \*$/, 'not once its last move is taken back');
    // a mate played on the analysis board
    await setValue('#pgn', '1. f3 e5 2. g4 *');
    await page.click('#pgn-import');
    assert.equal(await pgnError(), '');
    await clickMove({ from: 'd8', to: 'h4' });
    await waitFor(() => window.vossikPage.game.moves.length === 4, null, 2000);
    assert.match(await exported(), /\[Result "0-1"\][\s\S]*2\. g4 Qh4# 0-1$/);
    for (const bad of ['1. e4 e5 2. Ke3 *', '1. e4 e5 {a comment *', '1. e4 e5 [[[ *']) {
        await setValue('#pgn', bad);
        await page.click('#pgn-import');
        const said = await pgnError();
        assert.match(said, /^Not imported: /, bad);
        assert.doesNotMatch(said, /Expected|found\.|Invalid move in PGN/, `the parser's words for ${bad}`);
    }
});

// The attack counts the native engine prints for fen, square by square.
function engineAttacks(fen) {
    const out = execFileSync(nativeEngine, [], { input: `position fen ${fen}\nattacks\nquit\n` }).toString().split('\n');
    const maps = {};
    for (const colour of ['white', 'black']) {
        const at = out.indexOf(`${colour} attacks`);
        maps[colour] = {};
        for (let row = 0; row < 8; row++)
            out[at + 1 + row]
                .trim()
                .split(/\s+/)
                .forEach((c, f) => (maps[colour]['abcdefgh'[f] + (8 - row)] = parseInt(c, 16) & 7));
    }
    return maps;
}

await step('the attack overlay matches the engine\'s attacks, both ways up', async () => {
    const fen = 'r1bqk2r/pp3ppp/2n1pn2/2bp4/2B1P3/2N2N2/PPPP1PPP/R1BQ1RK1 w kq - 0 7';
    await setValue('#fen', fen);
    await page.click('#fen-set');
    await waitFor(f => window.vossikPage.views && window.vossikPage.views.fen === f, fen);
    const want = engineAttacks(fen);
    for (let turn = 0; turn < 2; turn++) {
        const cells = await probe(() =>
            [...document.querySelectorAll('#overlay .cell')].map(c => {
                const r = c.getBoundingClientRect();
                return { sq: c.dataset.square, w: c.children[0].textContent, b: c.children[1].textContent, x: r.x, y: r.y };
            }),
        );
        for (const c of cells) {
            assert.equal(Number(c.w || 0), want.white[c.sq], `white on ${c.sq}`);
            assert.equal(Number(c.b || 0), want.black[c.sq], `black on ${c.sq}`);
            const p = await squareXY(c.sq);
            assert.ok(Math.abs(p.x - c.x) < 100 && Math.abs(p.y - c.y) < 100, `the ${c.sq} count is not over ${c.sq}`);
        }
        await page.click('#flip');
    }
    // the README's position: each side's centre pawn hangs to the other's
    const fen2 = '4k3/8/2n5/3p4/4P3/8/8/4K2R w K - 0 1';
    await setValue('#fen', fen2);
    await page.click('#fen-set');
    await waitFor(f => window.vossikPage.views && window.vossikPage.views.fen === f, fen2);
    const views = await probe(() => window.vossikPage.views);
    assert.deepEqual(views.hung, { w: 100, b: 100 });
    assert.deepEqual(views.hanging, { w: ['e4'], b: ['d5'] });
    const rings = await probe(() => window.vossikPage.shapes().filter(s => s.brush === 'red').map(s => s.orig).sort());
    assert.deepEqual(rings, ['d5', 'e4']);
    const text = await probe(() => document.getElementById('hung-view').textContent);
    assert.match(text, /White 1 pawn.*Black 1 pawn/);
});

// The explain display the native engine prints for fen: the score for White, and each term's name, its
// values for both sides and its blend, for the terms that are not 0 and the total.
function engineExplain(fen) {
    const out = execFileSync(nativeEngine, [], { input: `position fen ${fen}\nexplain\nquit\n` }).toString().split('\n');
    const from = out.findIndex(l => l.startsWith('term '));
    const to = out.findIndex(l => l.startsWith('total '));
    const rows = out
        .slice(from + 1, to + 1)
        .map(l => /^(\S.*?)((?:\s+-?\d+){7})$/.exec(l))
        .map(m => ({ name: m[1], numbers: m[2].trim().split(/\s+/).map(Number) }))
        .filter(r => r.name === 'total' || r.numbers.slice(0, 4).some(Boolean));
    return { score: Number(/^score: (-?\d+) for white/m.exec(out.join('\n'))[1]), rows };
}
const signed = cp => (cp > 0 ? '+' : '') + (cp / 100).toFixed(2);

await step('the evaluation explained: "why +0.47?" opens the engine\'s terms, and follows the position shown', async () => {
    await page.click('#tab-setup');
    const shown = () =>
        probe(() => ({
            title: document.querySelector('#explain summary').textContent,
            rows: [...document.querySelectorAll('#explain tbody tr')].map(r => [...r.children].map(c => c.textContent)),
            height: document.getElementById('explain').getBoundingClientRect().height,
        }));
    const check = async fen => {
        await waitFor(f => window.vossikPage.explain && window.vossikPage.explain.fen === f, fen);
        await waitFor(() => document.querySelectorAll('#explain tbody tr').length > 0);
        const want = engineExplain(fen);
        const got = await shown();
        assert.match(got.title, new RegExp(`^Why \\${signed(want.score)}\\?`));
        assert.deepEqual(got.rows.map(r => r[0]), want.rows.map(r => r.name));
        for (const [i, r] of got.rows.entries()) assert.equal(r[3], signed(want.rows[i].numbers[6]), r[0]);
        return got;
    };
    // 1. e4, on the analysis board: the pawn's square, the freed bishop, the centre and the shelter make +0.47
    await setValue('#pgn', '1. e4 *');
    await page.click('#pgn-import');
    await page.click('#explain summary');
    await waitFor(() => document.getElementById('fen').value.includes('4P3'));
    const e4 = await check(await fenNow());
    assert.match(e4.title, /^Why \+0\.47\?/);
    assert.deepEqual(e4.rows.find(r => r[0] === 'mobility'), ['mobility', '-0.30', '-0.60', '+0.30']);
    const fen = 'r1bqk2r/pp3ppp/2n1pn2/2bp4/2B1P3/2N2N2/PPPP1PPP/R1BQ1RK1 w kq - 0 7';
    await setValue('#fen', fen);
    await page.click('#fen-set');
    const other = await check(fen);
    assert.equal(other.height, e4.height, 'the panel keeps its height from one position to the next');
    await page.click('#explain summary');
});

await step('the engine dialogue runs console commands', async () => {
    await page.type('#console', 'perft 3');
    await page.keyboard.press('Enter');
    await waitFor(() => document.getElementById('log').textContent.includes('Nodes:'), null, 5000);
    await page.type('#console', 'board');
    await page.keyboard.press('Enter');
    await waitFor(() => document.getElementById('log').textContent.includes('The Board'), null, 5000);
    // quit ends the engine; the page starts another and goes on
    await page.type('#console', 'quit');
    await page.keyboard.press('Enter');
    await waitFor(() => window.vossikPage.client.restarts === 1 && window.vossikPage.client.ready, null, 5000);
    await page.type('#console', 'perft 2');
    await page.keyboard.press('Enter');
    await waitFor(() => /perft for depth 2\s*Nodes: \d+/.test(document.getElementById('log').textContent), null, 5000);
});

await step('options persist in local storage', async () => {
    await page.click('#tab-options');
    await page.select('#hash', '32');
    await page.click('#view-evalbar');
    await page.reload({ waitUntil: 'load' });
    await waitFor(() => window.vossikPage && window.vossikPage.readyMs !== null, null, 5000);
    assert.equal(await probe(() => document.getElementById('hash').value), '32');
    assert.equal(await probe(() => document.getElementById('view-evalbar').checked), false);
    await waitFor(() => document.getElementById('log').textContent.includes('> setoption name Hash value 32'));
    await page.click('#tab-options');
    await page.click('#view-evalbar');
    await page.select('#hash', '16');
});

await step('a game is not lost by accident: a reload keeps it, and a new game asks first', async () => {
    await page.click('#tab-play');
    await setValue('#movetime', '0.2');
    await newGame();
    for (const m of ['d2d4', 'c2c4']) {
        const n = (await gameState()).moves.length;
        await clickMove({ from: m.slice(0, 2), to: m.slice(2, 4) });
        await waitFor(k => window.vossikPage.game.moves.length >= k + 2, n, 10000);
    }
    const played = await gameState();
    await page.reload({ waitUntil: 'load' });
    await waitFor(() => window.vossikPage && window.vossikPage.readyMs !== null, null, 5000);
    assert.deepEqual(await gameState(), played, 'the game after a reload');
    assert.equal(await probe(() => window.vossikPage.movable()), 'w', 'and the person\'s move');
    // the analysis board and its position too
    await page.click('#tab-setup');
    await setValue('#pgn', '1. e4 e5 2. Nf3 Nc6 3. Bb5 *');
    await page.click('#pgn-import');
    await page.click('#moves button[data-ply="3"]');
    const analysed = await gameState();
    await page.reload({ waitUntil: 'load' });
    await waitFor(() => window.vossikPage && window.vossikPage.readyMs !== null, null, 5000);
    assert.deepEqual(await gameState(), analysed);
    assert.equal(await fenNow(), 'rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2');
    // N asks before the five moves go; Escape and "Keep this game" keep them
    await page.keyboard.press('n');
    assert.match(await probe(() => document.getElementById('confirm').textContent), /5 moves of this one will be lost/);
    await page.keyboard.press('Escape');
    await page.click('#newgame');
    await page.click('#confirm-no');
    assert.deepEqual(await gameState(), analysed, 'the game kept');
    assert.equal(await probe(() => document.getElementById('confirm').hidden), true);
    await page.keyboard.press('n');
    await page.click('#confirm-yes');
    assert.deepEqual((await gameState()).moves, []);
    assert.equal((await gameState()).mode, 'play');
});

await step('screenshots of the desktop and phone layouts', async () => {
    await page.click('#tab-play');
    await setValue('#movetime', '0.3');
    await newGame();
    for (const m of ['e2e4', 'g1f3', 'f1c4']) {
        const n = (await gameState()).moves.length;
        await clickMove({ from: m.slice(0, 2), to: m.slice(2, 4) });
        await waitFor(k => window.vossikPage.game.moves.length >= k + 2, n, 10000);
    }
    await page.screenshot({ path: join(shots, 'desktop-play.png') });
    await page.click('#tab-analyse');
    await page.click('#analyse');
    await waitFor(() => Number(document.getElementById('st-depth').textContent) >= 8, null, 20000);
    await page.screenshot({ path: join(shots, 'desktop.png') });
    await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 2 });
    await sleep(400);
    await page.screenshot({ path: join(shots, 'phone.png') });
    // the whole page at the phone's width (a viewport as tall as the page keeps its true width)
    const height = await probe(() => document.documentElement.scrollHeight);
    await page.setViewport({ width: 390, height, deviceScaleFactor: 2 });
    await sleep(300);
    await page.screenshot({ path: join(shots, 'phone-full.png') });
    await page.setViewport({ width: 1440, height: 900 });
    await sleep(300);
    await page.click('#analyse');
    await checkPvs();
});

await step('layout: the navigation row inside a 1024x700 window; on a phone, touch targets of 44 px and attack digits of 11 px', async () => {
    await page.setViewport({ width: 1024, height: 700 });
    await sleep(200);
    const nav = await probe(() => ({ bottom: document.querySelector('.nav').getBoundingClientRect().bottom, height: innerHeight }));
    assert.ok(nav.bottom <= nav.height, `the navigation row ends at ${nav.bottom} px of ${nav.height}`);
    await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 2 });
    await sleep(200);
    const small = await probe(() =>
        [...document.querySelectorAll('button, .seg label, .checks label, select, input[type=text], input[type=number]')]
            .filter(el => el.getClientRects().length)
            .map(el => [el.id || el.textContent.trim().slice(0, 20), el.getBoundingClientRect().height])
            .filter(([, h]) => h < 44),
    );
    assert.deepEqual(small, [], 'touch targets under 44 px');
    const digits = await probe(() => [...document.querySelectorAll('#overlay .cell span')].map(s => parseFloat(getComputedStyle(s).fontSize)));
    assert.ok(Math.min(...digits) >= 11, `attack digits of ${Math.min(...digits)} px`);
    await page.setViewport({ width: 1440, height: 900 });
    await sleep(200);
});

await step('a monkey: 500 random clicks, drags and keys, the state always legal, the engine still answers', async () => {
    let rnd = 987654321;
    const random = n => ((rnd = (rnd * 1103515245 + 12345) % 2147483648), rnd % n);
    const controls = [
        '#nav-first', '#nav-prev', '#nav-next', '#nav-last', '#flip', '#takeback', '#tab-play', '#tab-analyse',
        '#tab-setup', '#tab-options', '#newgame', '#resign', '#analyse', '#to-analysis', '#score-game', '#pgn-export',
        '#pgn-import', '#fen-set', '#ponder', 'input[name=side][value=b]', 'input[name=side][value=w]',
        'input[name=tc][value=clock]', 'input[name=tc][value=move]', '#view-attacks', '#view-hints', '#moves button',
        '#graph', '#promotion button', '#confirm-yes', '#confirm-no',
    ];
    const keys = ['ArrowLeft', 'ArrowRight', 'Home', 'End', 'f', 'n', ' ', 'Backspace', 'Escape', 'Tab', 'q', 'Enter'];
    const files = 'abcdefgh';
    const sq = () => files[random(8)] + (1 + random(8));
    await setValue('#movetime', '0.2');
    for (let i = 0; i < 500; i++) {
        const kind = random(10);
        if (kind < 4) await clickSquare(sq());
        else if (kind < 6) {
            const a = await squareXY(sq());
            const b = await squareXY(sq());
            await page.mouse.move(a.x, a.y);
            await page.mouse.down();
            await page.mouse.move((a.x + b.x) / 2, (a.y + b.y) / 2, { steps: 2 });
            await page.mouse.move(b.x, b.y, { steps: 2 });
            await page.mouse.up();
        } else if (kind < 8) {
            const sel = controls[random(controls.length)];
            const els = await page.$$(sel);
            const el = els.length ? els[random(els.length)] : null;
            if (el && (await el.isVisible())) await el.click().catch(() => {});
        } else {
            const active = await probe(() => document.activeElement && document.activeElement.tagName);
            if (active === 'INPUT' || active === 'TEXTAREA' || active === 'SELECT') await probe(() => document.activeElement.blur());
            await page.keyboard.press(keys[random(keys.length)]);
        }
        if (i % 10 === 0) await sleep(random(200));
        const s = await gameState();
        const chess = new Chess(s.startFen);
        for (const u of s.moves) chess.move({ from: u.slice(0, 2), to: u.slice(2, 4), promotion: u[4] });
        assert.ok(s.ply >= 0 && s.ply <= s.moves.length, `cursor ${s.ply} of ${s.moves.length}`);
        const shown = await probe(() => window.vossikPage.boardFen());
        const atCursor = new Chess(s.startFen);
        for (const u of s.moves.slice(0, s.ply)) atCursor.move({ from: u.slice(0, 2), to: u.slice(2, 4), promotion: u[4] });
        if (!(await probe(() => !document.getElementById('promotion').hidden || window.vossikPage.dragging())))
            assert.equal(shown, atCursor.fen().split(' ')[0], `the board after action ${i}`);
    }
    await probe(() => document.getElementById('promotion').hidden || document.getElementById('promotion').click());
    await probe(() => document.getElementById('confirm').hidden || document.getElementById('confirm-no').click());
    await page.click('#tab-analyse');
    const answered = await probe(() =>
        window.vossikPage.client.command(['isready']).then(lines => lines.includes('readyok')),
    );
    assert.ok(answered, 'the engine did not answer isready');
    await checkPvs();
    assert.deepEqual(await probe(() => window.vossikPage.errors), []);
});

await step('served without the isolation headers, the page says what it needs', async () => {
    // and without the service worker that would isolate it (web/test/site.mjs has the page with it)
    const plain = createServer((req, res) => {
        if (req.url.includes('service-worker')) return res.writeHead(404).end();
        const file = join(site, new URL(req.url, 'http://x').pathname.replace(/\/$/, '/index.html'));
        try {
            const type = { '.js': 'text/javascript', '.css': 'text/css', '.html': 'text/html' }[extname(file)] || 'application/octet-stream';
            res.writeHead(200, { 'Content-Type': type });
            res.end(readFileSync(file));
        } catch {
            res.writeHead(404);
            res.end();
        }
    });
    await new Promise(ok => plain.listen(0, '127.0.0.1', ok));
    const other = await browser.newPage();
    const errors = [];
    other.on('pageerror', e => errors.push(e.message));
    await other.goto(`http://127.0.0.1:${plain.address().port}/`, { waitUntil: 'load' });
    await other.waitForFunction(() => document.getElementById('engine-state').dataset.state === 'failed', { timeout: 5000 });
    assert.match(await other.evaluate(() => document.getElementById('unavailable').textContent), /Cross-Origin-Opener-Policy/);
    assert.deepEqual(errors, []);
    await other.close();
    plain.close();
});

await step('no console errors and no request outside 127.0.0.1', async () => {
    assert.deepEqual(consoleErrors, []);
    assert.deepEqual(foreign, []);
});

await browser.close();
server.kill();
console.log(`${passed} passed, ${failures.length} failed${failures.length ? ': ' + failures.join('; ') : ''}`);
process.exit(failures.length ? 1 : 0);
