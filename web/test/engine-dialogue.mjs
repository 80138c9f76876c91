#!/usr/bin/env node
// SPDX-License-Identifier: GPL-3.0-or-later
// A UCI dialogue with the WebAssembly engine in headless Chromium, through
// createEngine() on a page served with the isolation headers, against the same
// dialogue with the Linux engine: the output must be the same bytes once the
// clock's fields are masked, and the exit status the same (0 after quit).
//
//   node web/test/engine-dialogue.mjs [--chromium PATH] [--native PATH]
//
// The dialogue: uci, isready, go depth 8; go infinite, isready during it, stop;
// a line of 1 MB and a command written in pieces; quit. The masking: the values
// of time and nps, the periodic "info nodes" report, and the depths that the
// infinite search finishes after the one it is stopped on (when the stop lands
// is a matter of the clock).
import {checkout, openPage, option, pageEngine, processEngine, startServer} from './support.mjs';

const chromium = option('--chromium', process.env.CHROMIUM || '/usr/bin/chromium');
const nativePath = option('--native', checkout + 'build/vossik');

const MATE_IN_ONE = '7k/8/5K2/8/8/8/8/6Q1 w - - 0 1';
const INFINITE_SEEN_DEPTH = 6;

// The steps, each waiting for the whole line it needs (support.mjs has the engines).
async function dialogue(engine) {
    const marks = {};
    const step = async (text, until) => {
        const from = engine.output().length;
        engine.write(text);
        if (until) await engine.waitFor(until, from);
    };
    await step('uci\n', /^uciok\n/m);
    await step('isready\n', /^readyok\n/m);
    await step('go depth 8\n', /^bestmove .*\n/m);
    await step(`position fen ${MATE_IN_ONE}\n`);
    marks.infinite = engine.output().length;
    await step('go infinite\n', new RegExp(`^info depth ${INFINITE_SEEN_DEPTH} .*\n`, 'm'));
    await step('isready\n', /^readyok\n/m);
    await step('stop\n', /^bestmove .*\n/m);
    marks.afterInfinite = engine.output().length;
    await step('x'.repeat(1 << 20) + '\n');
    await step('isready\n', /^readyok\n/m);
    const pieces = engine.output().length;
    for (const piece of ['is', 're', 'ad', 'y\n']) {
        await new Promise((resolve) => setTimeout(resolve, 30));
        engine.write(piece);
    }
    await engine.waitFor(/^readyok\n/m, pieces);
    engine.write('quit\n');
    return marks;
}

function mask(output, marks) {
    const infinite = output.slice(marks.infinite, marks.afterInfinite).split('\n').filter((line) => {
        const depth = /^info depth (\d+) /.exec(line);
        return !depth || Number(depth[1]) <= INFINITE_SEEN_DEPTH;
    });
    const text = output.slice(0, marks.infinite) + infinite.join('\n') + output.slice(marks.afterInfinite);
    return text
        .split('\n')
        .filter((line) => !/^info nodes \d+ nps \d+$/.test(line))
        .join('\n')
        .replace(/ time \d+/g, ' time T')
        .replace(/ nps \d+/g, ' nps N');
}

async function run(engine) {
    const marks = await dialogue(engine);
    const status = await engine.exited();
    return {output: engine.output(), marks, status};
}

async function runBrowser() {
    const server = await startServer();
    const {browser, page} = await openPage(server.url, chromium);
    try {
        return await run(pageEngine(page));
    } finally {
        await browser.close();
        server.close();
    }
}

const native = await run(processEngine(nativePath));
const wasm = await runBrowser();
const expected = mask(native.output, native.marks);
const got = mask(wasm.output, wasm.marks);
if (got !== expected || wasm.status !== native.status || native.status !== 0) {
    const a = expected.split('\n');
    const b = got.split('\n');
    let i = 0;
    while (i < a.length && a[i] === b[i]) ++i;
    console.error(`the browser's dialogue differs from Linux's (exit ${wasm.status}, Linux ${native.status})`);
    console.error(`first difference at line ${i + 1}:\n  Linux:    ${JSON.stringify(a[i])}\n  Chromium: ${JSON.stringify(b[i])}`);
    process.exit(1);
}
console.log(`Chromium: the dialogue gives Linux's bytes (${got.length} bytes once masked), exit status 0`);
