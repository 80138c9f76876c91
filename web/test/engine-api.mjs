#!/usr/bin/env node
// SPDX-License-Identifier: GPL-3.0-or-later
// What a page gets from createEngine() in headless Chromium, beyond the bytes
// (engine-dialogue.mjs has those): lines that came before the first onLine
// subscriber are given to it, an unsubscribed callback hears no more, onExit
// gives the status after quit and, subscribed later, at once; terminate() ends
// an engine without an exit status, and writing to it then is harmless.
//
//   node web/test/engine-api.mjs [--chromium PATH]
import {openPage, option, startServer} from './support.mjs';

const chromium = option('--chromium', process.env.CHROMIUM || '/usr/bin/chromium');

const server = await startServer();
const {browser, page} = await openPage(server.url, chromium);
let result;
try {
    result = await page.evaluate(async () => {
        const {createEngine} = await import(new URL('../engine/vossik-engine.js', location.href).href);
        const until = (test) =>
            new Promise((resolve, reject) => {
                const started = performance.now();
                const look = () => {
                    if (test()) resolve();
                    else if (performance.now() - started > 30000) reject(new Error('timed out'));
                    else setTimeout(look, 5);
                };
                look();
            });
        const engine = createEngine();
        // The banner is written at once; the first subscriber comes later.
        await new Promise((resolve) => setTimeout(resolve, 500));
        const first = [];
        const unsubscribeFirst = engine.onLine((line) => first.push(line));
        engine.send('uci');
        await until(() => first.includes('uciok'));
        const second = [];
        engine.onLine((line) => second.push(line));
        unsubscribeFirst();
        const statuses = [];
        engine.onExit((status) => statuses.push(status));
        engine.send('isready');
        engine.send('quit');
        await until(() => statuses.length > 0);
        const late = await new Promise((resolve) => engine.onExit(resolve));
        engine.send('isready');  // after the end: ignored

        const ended = createEngine();
        const endedStatuses = [];
        ended.onExit((status) => endedStatuses.push(status));
        ended.terminate();
        ended.send('uci');
        await new Promise((resolve) => setTimeout(resolve, 300));
        return {first, second, statuses, late, endedStatuses};
    });
} finally {
    await browser.close();
    server.close();
}

const failures = [];
const check = (ok, what) => ok || failures.push(what);
check(result.first[1] && result.first[1].startsWith('\t Vossik '), 'the first subscriber did not get the banner');
check(result.first[result.first.length - 1] === 'uciok', 'the first subscriber did not end with uciok');
check(!result.first.includes('readyok'), 'an unsubscribed callback heard more lines');
check(JSON.stringify(result.second) === JSON.stringify(['readyok', 'Bye']), 'the second subscriber got ' + JSON.stringify(result.second));
check(JSON.stringify(result.statuses) === '[0]', 'exit statuses after quit: ' + JSON.stringify(result.statuses));
check(result.late === 0, 'a later onExit got ' + result.late);
check(result.endedStatuses.length === 0, 'a terminated engine reported ' + JSON.stringify(result.endedStatuses));
if (failures.length > 0) {
    for (const f of failures) console.error('createEngine: ' + f);
    process.exit(1);
}
console.log('createEngine: held lines, unsubscribing, exit status 0 (also to a later onExit), terminate');
