// SPDX-License-Identifier: GPL-3.0-or-later
// What the engine's browser scripts share: the engines as one shape, whether a
// process (the Linux engine, or the WebAssembly one under node) or the
// WebAssembly engine on a page in headless Chromium, and the server and
// browser that the page needs.
//
// An engine: write(text); output() (all its output so far, as text);
// waitFor(pattern, from) (resolves when the output after offset `from` matches);
// search(text, until) (writes text and resolves with the milliseconds until
// the output matches `until`, timed where the engine runs); exited() (its status).
import {spawn} from 'node:child_process';
import {fileURLToPath} from 'node:url';

import puppeteer from 'puppeteer-core';

export const web = fileURLToPath(new URL('../', import.meta.url));
export const checkout = fileURLToPath(new URL('../../', import.meta.url));
export const TIMEOUT_MS = 120000;

// The value after `name` in the command line, or the fallback.
export function option(name, fallback) {
    const args = process.argv.slice(2);
    return args.includes(name) ? args[args.indexOf(name) + 1] : fallback;
}

function timeout(pattern) {
    return new Error(`no ${pattern} in the engine's output within ${TIMEOUT_MS} ms`);
}

// An engine process: the output is looked at each time some arrives.
export function processEngine(command, args = []) {
    const child = spawn(command, args, {stdio: ['pipe', 'pipe', 'inherit']});
    let out = '';
    let status = null;
    const waiters = new Set();
    const look = () => {
        for (const w of waiters) {
            if (w.pattern.test(out.slice(w.from))) w.resolve();
            else if (status !== null) w.reject(new Error(`the engine ended before ${w.pattern}`));
            else continue;
            waiters.delete(w);
        }
    };
    child.stdout.setEncoding('latin1');
    child.stdout.on('data', (text) => {
        out += text;
        look();
    });
    const exit = new Promise((resolve) =>
        child.on('close', (code) => {
            status = code;
            look();
            resolve(code);
        }),
    );
    const engine = {
        write: (text) => child.stdin.write(text),
        output: () => out,
        waitFor: (pattern, from) =>
            new Promise((resolve, reject) => {
                const timer = setTimeout(() => reject(timeout(pattern)), TIMEOUT_MS);
                const done = (f) => (value) => (clearTimeout(timer), f(value));
                waiters.add({pattern, from, resolve: done(resolve), reject: done(reject)});
                look();
            }),
        search: async (text, until) => {
            const from = out.length;
            const started = performance.now();
            engine.write(text);
            await engine.waitFor(until, from);
            return performance.now() - started;
        },
        exited: () => (child.stdin.end(), exit),
        kill: () => child.kill(),
    };
    return engine;
}

// web/serve.mjs on a free port, serving web/.
export async function startServer() {
    const server = spawn(process.execPath, [web + 'serve.mjs', web, '0'], {stdio: ['ignore', 'pipe', 'inherit']});
    const url = await new Promise((resolve, reject) => {
        server.stdout.setEncoding('utf8');
        server.stdout.once('data', (line) => resolve(/(http:\S+)/.exec(line)[1]));
        server.on('exit', () => reject(new Error('web/serve.mjs ended')));
    });
    return {url, close: () => server.kill()};
}

// Headless Chromium on the test page (web/test/engine-page.html), with the
// engine started there.
export async function openPage(url, chromium) {
    const browser = await puppeteer.launch({
        executablePath: chromium,
        headless: true,
        args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'],
    });
    const page = await browser.newPage();
    page.on('pageerror', (error) => console.error('page error:', error.message));
    await page.goto(url + 'test/engine-page.html');
    await page.waitForFunction(() => window.vossikReady === true, {timeout: TIMEOUT_MS});
    if (!(await page.evaluate(() => crossOriginIsolated))) {
        await browser.close();
        throw new Error('the page is not cross-origin isolated');
    }
    return {browser, page};
}

// The engine on the page. Its output is fetched as it grows; the writes keep
// their order, each waited for before the output is looked at.
export function pageEngine(page) {
    let out = '';
    let status = null;
    const writes = [];
    const sync = async () => {
        await Promise.all(writes);
        const news = await page.evaluate(
            (have) => ({text: window.vossikOutput.slice(have), status: window.vossikStatus}),
            out.length,
        );
        out += news.text;
        status = news.status;
    };
    const engine = {
        write: (text) => writes.push(page.evaluate((t) => window.vossikEngine.write(t), text)),
        output: () => out,
        waitFor: async (pattern, from) => {
            const started = Date.now();
            for (;;) {
                await sync();
                if (pattern.test(out.slice(from))) return;
                if (status !== null) throw new Error(`the engine ended before ${pattern}`);
                if (Date.now() - started > TIMEOUT_MS) throw timeout(pattern);
                await new Promise((resolve) => setTimeout(resolve, 5));
            }
        },
        // Timed on the page, from the write to the output that matches.
        search: async (text, until) => {
            await sync();
            const ms = await page.evaluate(
                (t, source, flags) => window.vossikTimed(t, new RegExp(source, flags)),
                text,
                until.source,
                until.flags,
            );
            await sync();
            return ms;
        },
        exited: async () => {
            await Promise.all(writes);
            await page.waitForFunction(() => window.vossikStatus !== null, {timeout: TIMEOUT_MS});
            await sync();
            return status;
        },
    };
    return engine;
}
