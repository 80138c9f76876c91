#!/usr/bin/env node
// SPDX-License-Identifier: GPL-3.0-or-later
// The built site on a plain static server in headless Chromium: python3's
// http.server, which sends no isolation header, serving a copy of the site.
// The page must become isolated with one reload of its own (and no more),
// play and analyse; start again with the server stopped; take a second build
// with another version in the same place whole; say what is missing when
// opened as a file or when the browser refuses service workers; and its
// manifest, icons and cache must be what an installable app needs.
//
//   node web/test/site.mjs [SITE]     # build-site/ by default
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { createHash } from 'node:crypto';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const checkout = fileURLToPath(new URL('../../', import.meta.url));
const site = process.argv[2] || join(checkout, 'build-site');
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const work = mkdtempSync(join(tmpdir(), 'vossik-site-'));
const served = join(work, 'served');
const version = site => /vossikRelease = "([^"]*)"/.exec(readFileSync(join(site, 'vossik-service-worker.js'), 'utf8'))[1];
const sleep = ms => new Promise(r => setTimeout(r, ms));

// ---- python3 -m http.server in `served`, on a port of its choosing the first time ----
let python = null;
let port = 0;
async function serve() {
    python = spawn('python3', ['-u', '-m', 'http.server', String(port), '--bind', '127.0.0.1', '--directory', served], {
        stdio: ['ignore', 'pipe', 'ignore'],
    });
    port = await new Promise((ok, fail) => {
        python.stdout.once('data', d => ok(Number(/port (\d+)/.exec(String(d))[1])));
        python.once('exit', () => fail(new Error('python3 -m http.server did not start')));
    });
}
async function stop() {
    const exited = new Promise(ok => python.once('exit', ok));
    python.kill();
    await exited;
    python = null;
}

const failures = [];
let passed = 0;
async function step(name, f) {
    const t0 = Date.now();
    try {
        await f();
        passed++;
        console.log(`ok   ${name} (${Date.now() - t0} ms)`);
    } catch (e) {
        failures.push(name);
        console.log(`FAIL ${name}: ${e.stack || e}`);
    }
}

async function launch(userDataDir) {
    return puppeteer.launch({
        executablePath: chromium,
        headless: true,
        userDataDir,
        // DevTools attached to a service worker keeps it from ever being idle, and Chromium lets a
        // new release's worker take over only once the old one is: puppeteer stays off workers.
        targetFilter: target => target.type() !== 'service_worker',
        args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'],
    });
}

// A page that keeps count of its loads and their errors, and notes when its engine got ready:
// the time (since the epoch) is kept in sessionStorage across the page's own reload.
async function watched(browser) {
    const page = await browser.newPage();
    const seen = { loads: [], errors: [], failed: [] };
    page.on('request', r => {
        if (r.isNavigationRequest() && r.frame() === page.mainFrame()) seen.loads.push(r.url());
    });
    page.on('pageerror', e => seen.errors.push(e.message));
    page.on('console', m => process.env.SITE_TEST_LOG && console.log('     console:', m.text()));
    page.on('requestfailed', r => seen.failed.push(r.url()));
    await page.evaluateOnNewDocument(() => {
        new MutationObserver(() => {
            const state = document.getElementById('engine-state');
            if (state && state.dataset.state === 'ready' && !sessionStorage.getItem('test-ready')) {
                sessionStorage.setItem('test-ready', String(performance.timeOrigin + performance.now()));
            }
        }).observe(document, { subtree: true, attributes: true, attributeFilter: ['data-state'] });
    });
    return { page, seen };
}

const ready = page =>
    page.waitForFunction(() => document.getElementById('engine-state').dataset.state === 'ready' && crossOriginIsolated, {
        timeout: 20000,
        polling: 20,
    });
// A reload from the page, as the person's (puppeteer's own reload can come back to the
// document from before the worker's reload, which the browser keeps in its back-forward cache),
// with the game the page keeps in local storage forgotten, so that a new game starts.
const reload = page => Promise.all([page.waitForNavigation(), page.evaluate(() => (localStorage.clear(), location.reload()))]);
const fen = page => page.evaluate(() => document.getElementById('fen').value);
const about = page => page.evaluate(() => document.querySelector('.about').textContent.replace(/\s+/g, ' '));

// A move by two clicks, from the board's box and orientation.
async function click(page, from, to) {
    for (const sq of [from, to]) {
        const { x, y } = await page.evaluate(sq => {
            const r = document.querySelector('#board cg-container').getBoundingClientRect();
            const black = document.getElementById('board').classList.contains('orientation-black');
            let f = sq.charCodeAt(0) - 97;
            let k = Number(sq[1]) - 1;
            if (black) [f, k] = [7 - f, 7 - k];
            return { x: r.x + ((f + 0.5) * r.width) / 8, y: r.y + ((7 - k + 0.5) * r.height) / 8 };
        }, sq);
        await page.mouse.click(x, y);
    }
}

// A move of the person's, then the engine's answer: White to move again at move `n`.
async function moveAndAnswer(page, from, to, n) {
    await click(page, from, to);
    await page.waitForFunction(n => / w [^ ]+ [^ ]+ \d+ (\d+)$/.exec(document.getElementById('fen').value)?.[1] === String(n), { timeout: 20000, polling: 50 }, n);
}

// sha256 of each of the release's files as the page gets them (through the worker).
const pageDigests = (page, files) =>
    page.evaluate(async files => {
        const out = {};
        for (const f of files) {
            const bytes = await (await fetch(f)).arrayBuffer();
            out[f] = [...new Uint8Array(await crypto.subtle.digest('SHA-256', bytes))].map(b => b.toString(16).padStart(2, '0')).join('');
        }
        return out;
    }, files);
const releaseFiles = dir => JSON.parse(/vossikFiles = (\[.*\]);/.exec(readFileSync(join(dir, 'vossik-service-worker.js'), 'utf8'))[1]).filter(f => f !== './');
const sha = file => createHash('sha256').update(readFileSync(file)).digest('hex');

cpSync(site, served, { recursive: true });
await serve();
const base = `http://127.0.0.1:${port}/`;
const browser = await launch(join(work, 'profile'));
let { page, seen } = await watched(browser);
await page.setViewport({ width: 1280, height: 860 });

await step('the first visit: one reload of its own and no more, then isolated and controlled', async () => {
    const started = Date.now();
    await page.goto(base);
    await ready(page);
    const readyAt = Number(await page.evaluate(() => sessionStorage.getItem('test-ready')));
    await sleep(1500);
    assert.equal(seen.loads.length, 2, `loads: ${seen.loads.join(' ')}`);
    assert.ok(await page.evaluate(() => !!navigator.serviceWorker.controller), 'the worker controls the page');
    // A figure to read, not a test: the machine's load decides it.
    console.log(`     engine ready ${(readyAt - started).toFixed(0)} ms after the first navigation started, through the worker's reload`);
    assert.match(await about(page), new RegExp(`Vossik ${version(site).replace(/-.*/, '')} `));
});

await step('a game and an analysis on the isolated page', async () => {
    await moveAndAnswer(page, 'e2', 'e4', 2);
    await moveAndAnswer(page, 'd2', 'd4', 3);
    await page.click('#tab-analyse');
    await page.click('#analyse');
    await page.waitForFunction(() => Number(document.getElementById('st-depth').textContent) >= 6, { timeout: 20000, polling: 50 });
    await page.click('#analyse');
    await page.waitForFunction(() => document.getElementById('engine-state').dataset.state === 'ready', { timeout: 5000 });
});

await step('the manifest, the icons and the cache: installable, and every asset of the page kept', async () => {
    const cdp = await page.createCDPSession();
    const manifest = await cdp.send('Page.getAppManifest');
    assert.deepEqual(manifest.errors, []);
    const parsed = JSON.parse(manifest.data);
    assert.equal(parsed.display, 'standalone');
    assert.ok(parsed.name && parsed.short_name && parsed.theme_color && parsed.background_color);
    assert.deepEqual((await cdp.send('Page.getInstallabilityErrors')).installabilityErrors, []);
    const icons = await page.evaluate(async icons => {
        const out = [];
        for (const icon of icons) {
            const response = await fetch(icon.src);
            const image = new Image();
            image.src = icon.src;
            await image.decode();
            out.push({ ...icon, ok: response.ok, type: response.headers.get('content-type'), size: `${image.naturalWidth}x${image.naturalHeight}` });
        }
        return out;
    }, parsed.icons);
    for (const icon of icons) {
        assert.ok(icon.ok, icon.src);
        assert.ok(icon.type.startsWith(icon.type === 'image/svg+xml' ? 'image/svg' : 'image/png'), `${icon.src}: ${icon.type}`);
        if (icon.sizes !== 'any') assert.equal(icon.size, icon.sizes, icon.src);
    }
    for (const size of ['192x192', '512x512']) assert.ok(icons.some(i => i.sizes === size && i.type === 'image/png'), size);
    assert.ok(icons.some(i => i.purpose === 'maskable'), 'a maskable icon');
    // Every file of the release's list, and everything the page fetched, is in the cache.
    const files = releaseFiles(site);
    for (const f of ['index.html', 'app.js', 'style.css', 'engine/vossik-worker.js', 'engine/vossik.js', 'engine/vossik.wasm', 'manifest.webmanifest']) {
        assert.ok(files.includes(f), `${f} is not in the worker's list`);
    }
    const requested = await page.evaluate(() => performance.getEntriesByType('resource').map(e => e.name));
    const missing = await page.evaluate(async urls => {
        const out = [];
        for (const url of urls) if (new URL(url, location.href).origin === location.origin && !(await caches.match(url, { ignoreSearch: true }))) out.push(url);
        return out;
    }, [...files, ...seen.loads, ...requested]);
    assert.deepEqual(missing, []);
});

await step('offline: the server stopped, a reload starts the page and the engine, and a move is answered', async () => {
    await stop();
    seen.loads.length = 0;
    seen.failed.length = 0;
    await reload(page);
    await ready(page);
    await moveAndAnswer(page, 'g1', 'f3', 2);
    assert.equal(seen.loads.length, 1);
    assert.deepEqual(seen.failed, []);
});

await step('an update: a second build with another version in the same place replaces the first whole', async () => {
    const second = join(work, 'second');
    execFileSync(join(checkout, 'scripts/build-site.sh'), ['--version', '99.0.0', second], { stdio: ['ignore', 'ignore', 'inherit'] });
    rmSync(served, { recursive: true });
    cpSync(second, served, { recursive: true });
    await serve();
    // The visit after the release fetches it in the background; the page keeps its release
    // while it is open, through a reload too.
    await reload(page);
    await ready(page);
    await page.waitForFunction(async () => !!(await navigator.serviceWorker.getRegistration()).waiting, { timeout: 20000, polling: 100 });
    await reload(page);
    await ready(page);
    assert.doesNotMatch(await about(page), /99\.0\.0/);
    // Once it is closed, the next visit starts the new release.
    await page.close();
    ({ page, seen } = await watched(browser));
    await page.goto(base);
    await page.waitForFunction(() => /Vossik 99\.0\.0 /.test(document.querySelector('.about').textContent), { timeout: 20000, polling: 50 });
    await ready(page);
    await sleep(1000);
    assert.equal(seen.loads.length, 1, `loads: ${seen.loads.join(' ')}`);
    const keys = await page.evaluate(() => caches.keys());
    assert.equal(keys.length, 1, keys.join(', '));
    assert.ok(keys[0].endsWith(' ' + version(second)), keys[0]);
    const files = releaseFiles(second);
    const got = await pageDigests(page, files);
    for (const f of files) assert.equal(got[f], sha(join(second, f)), `${f} is not the second build's`);
    await moveAndAnswer(page, 'e2', 'e4', 2);
});

await browser.close();
await stop();

// ---- where the page cannot be isolated ----
// Its sentence in full at every width, kept after the person's actions; with the page's code running
// (all but file://), a move by clicks is not taken and the analysis does not start.
const problem = async (browser, url, pattern, app) => {
    const { page, seen } = await watched(browser);
    await page.goto(url);
    await page.waitForFunction(() => document.getElementById('engine-state').dataset.state === 'failed', { timeout: 10000, polling: 50 });
    const shown = () =>
        page.evaluate(() => {
            const e = document.getElementById('unavailable');
            const r = e.getBoundingClientRect();
            return { text: e.textContent, status: document.getElementById('status').textContent, whole: !e.hidden && r.width > 0 && r.right <= innerWidth && e.scrollWidth <= e.clientWidth && e.scrollHeight <= e.clientHeight };
        });
    for (const width of [1920, 1400, 1024, 390]) {
        await page.setViewport({ width, height: 860 });
        const { text, whole } = await shown();
        assert.match(text, pattern, `at ${width} px`);
        assert.ok(whole, `the sentence is cut at ${width} px`);
    }
    if (app) {
        await page.setViewport({ width: 1400, height: 860 });
        const before = await fen(page);
        await click(page, 'e2', 'e4');
        await page.click('#tab-analyse');
        await page.click('#analyse');
        await page.keyboard.press('Space');
        await sleep(300);
        assert.equal(await fen(page), before, 'a move was taken');
        assert.deepEqual(
            await page.evaluate(() => [document.getElementById('analyse').textContent, document.getElementById('analyse').disabled]),
            ['Start analysis', true],
        );
        const after = await shown();
        assert.match(after.text, pattern, 'the sentence went after the actions');
        assert.equal(after.status, 'No engine in this page');
    }
    assert.deepEqual(seen.errors, []);
    assert.ok(seen.loads.length === 1, `loads: ${seen.loads.join(' ')}`);
};

await step('opened as a file: the page says in full how to serve it, with no exception', async () => {
    const browser = await launch(join(work, 'file-profile'));
    try {
        await problem(browser, pathToFileURL(join(site, 'index.html')).href, /^Opened as a file, .*http\.server/, false);
    } finally {
        await browser.close();
    }
});

await step('service workers refused by a setting: the page says so in full, takes no move and starts no analysis', async () => {
    // Cookies blocked for every site, with which Chromium refuses service workers.
    const profile = join(work, 'refusing-profile');
    mkdirSync(join(profile, 'Default'), { recursive: true });
    writeFileSync(join(profile, 'Default', 'Preferences'), JSON.stringify({ profile: { default_content_setting_values: { cookies: 2 } } }));
    cpSync(site, served, { recursive: true });
    await serve();
    const browser = await launch(profile);
    try {
        await problem(browser, `http://127.0.0.1:${port}/`, /refused this page its service worker.*Cross-Origin-Opener-Policy/, true);
    } finally {
        await browser.close();
        await stop();
    }
});

await step('a worker that does not isolate the page: one reload, then the sentence, and no loop', async () => {
    // The page's requests bypass the worker, as after a reload that skips it, so its reload leaves
    // the page unisolated; the page must not try again.
    cpSync(site, served, { recursive: true });
    await serve();
    const browser = await launch(join(work, 'bypass-profile'));
    try {
        const { page, seen } = await watched(browser);
        await page.setBypassServiceWorker(true);
        await page.goto(`http://127.0.0.1:${port}/`);
        await page.waitForFunction(() => document.getElementById('engine-state').dataset.state === 'failed', { timeout: 10000, polling: 50 });
        await sleep(1500);
        assert.match(await page.evaluate(() => document.getElementById('unavailable').textContent), /did not make it cross-origin isolated/);
        assert.equal(seen.loads.length, 2, `loads: ${seen.loads.join(' ')}`);
        assert.deepEqual(seen.errors, []);
    } finally {
        await browser.close();
        await stop();
    }
});

rmSync(work, { recursive: true, force: true });
console.log(`${passed} passed, ${failures.length} failed${failures.length ? ': ' + failures.join('; ') : ''}`);
process.exit(failures.length ? 1 : 0);
