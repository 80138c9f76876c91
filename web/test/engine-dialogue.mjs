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
import {spawn} from 'node:child_process';
import {fileURLToPath} from 'node:url';

import puppeteer from 'puppeteer-core';

const web = fileURLToPath(new URL('../', import.meta.url));
const checkout = fileURLToPath(new URL('../../', import.meta.url));
const args = process.argv.slice(2);
const option = (name, fallback) => (args.includes(name) ? args[args.indexOf(name) + 1] : fallback);
const chromiumPath = option('--chromium', process.env.CHROMIUM || '/usr/bin/chromium');
const nativePath = option('--native', checkout + 'build/vossik');
const TIMEOUT_MS = 60000;

const MATE_IN_ONE = '7k/8/5K2/8/8/8/8/6Q1 w - - 0 1';
const INFINITE_SEEN_DEPTH = 6;

// The steps, each given an engine {write(text), output(), waitFor(regex, from)}.
async function dialogue(engine) {
    const marks = {};
    const step = async (text, until) => {
        const from = engine.output().length;
        engine.write(text);
        if (until) await engine.waitFor(until, from);
    };
    await step('uci\n', /^uciok$/m);
    await step('isready\n', /^readyok$/m);
    await step('go depth 8\n', /^bestmove /m);
    await step(`position fen ${MATE_IN_ONE}\n`);
    marks.infinite = engine.output().length;
    await step('go infinite\n', new RegExp(`^info depth ${INFINITE_SEEN_DEPTH} `, 'm'));
    await step('isready\n', /^readyok$/m);
    await step('stop\n', /^bestmove /m);
    marks.afterInfinite = engine.output().length;
    await step('x'.repeat(1 << 20) + '\n');
    await step('isready\n', /^readyok$/m);
    const pieces = engine.output().length;
    for (const piece of ['is', 're', 'ad', 'y\n']) {
        await new Promise((resolve) => setTimeout(resolve, 30));
        engine.write(piece);
    }
    await engine.waitFor(/^readyok$/m, pieces);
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

function waiter(output, finished) {
    return (pattern, from) =>
        new Promise((resolve, reject) => {
            const started = Date.now();
            const look = () => {
                if (pattern.test(output().slice(from))) return resolve();
                if (finished()) return reject(new Error(`the engine ended before ${pattern}`));
                if (Date.now() - started > TIMEOUT_MS) return reject(new Error(`no ${pattern} in ${TIMEOUT_MS} ms`));
                setTimeout(look, 5);
            };
            look();
        });
}

async function runNative() {
    const child = spawn(nativePath, [], {stdio: ['pipe', 'pipe', 'inherit']});
    let out = '';
    let status = null;
    child.stdout.setEncoding('latin1');
    child.stdout.on('data', (text) => (out += text));
    const exited = new Promise((resolve) => child.on('close', (code) => resolve((status = code))));
    const engine = {
        write: (text) => child.stdin.write(text),
        output: () => out,
        waitFor: waiter(() => out, () => status !== null),
    };
    const marks = await dialogue(engine);
    child.stdin.end();
    const code = await exited;
    return {output: out, marks, status: code};
}

async function serve() {
    const server = spawn(process.execPath, [web + 'serve.mjs', web, '0'], {stdio: ['ignore', 'pipe', 'inherit']});
    const url = await new Promise((resolve, reject) => {
        server.stdout.setEncoding('utf8');
        server.stdout.once('data', (line) => resolve(/(http:\S+)/.exec(line)[1]));
        server.on('exit', () => reject(new Error('web/serve.mjs ended')));
    });
    return {server, url};
}

async function runBrowser() {
    const {server, url} = await serve();
    const browser = await puppeteer.launch({
        executablePath: chromiumPath,
        headless: true,
        args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'],
    });
    try {
        const page = await browser.newPage();
        page.on('pageerror', (error) => console.error('page error:', error.message));
        await page.goto(url + 'test/engine-dialogue.html');
        await page.waitForFunction(() => window.vossikReady === true, {timeout: TIMEOUT_MS});
        if (!(await page.evaluate(() => crossOriginIsolated))) throw new Error('the page is not cross-origin isolated');
        // The page's output, fetched in pieces as it grows.
        let out = '';
        let status = null;
        const sync = async () => {
            const news = await page.evaluate((have) => ({text: window.vossikOutput.slice(have), status: window.vossikStatus}), out.length);
            out += news.text;
            status = news.status;
        };
        const writes = [];
        const engine = {
            write: (text) => writes.push(page.evaluate((t) => window.vossikEngine.write(t), text)),
            output: () => out,
            waitFor: async (pattern, from) => {
                const started = Date.now();
                for (;;) {
                    await Promise.all(writes);
                    await sync();
                    if (pattern.test(out.slice(from))) return;
                    if (status !== null) throw new Error(`the engine ended before ${pattern}`);
                    if (Date.now() - started > TIMEOUT_MS) throw new Error(`no ${pattern} in ${TIMEOUT_MS} ms`);
                    await new Promise((resolve) => setTimeout(resolve, 5));
                }
            },
        };
        const marks = await dialogue(engine);
        await Promise.all(writes);
        await page.waitForFunction(() => window.vossikStatus !== null, {timeout: TIMEOUT_MS});
        await sync();
        return {output: out, marks, status};
    } finally {
        await browser.close();
        server.kill();
    }
}

const native = await runNative();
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
