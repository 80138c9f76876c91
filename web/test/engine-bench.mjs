#!/usr/bin/env node
// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the WebAssembly engine against the Linux one: the ten bench
// positions searched to a fixed depth through UCI by the Linux engine, the
// WebAssembly one under node and the WebAssembly one in headless Chromium,
// position by position in turn (the order rotating), fresh engines each round
// (Hash 16). The node counts must agree; the times give the speed ratios,
// median of the rounds. Then the start-up to uciok under node, median of 11.
// A figure for the README, not a test.
//
//   node web/test/engine-bench.mjs [--depth N] [--rounds N] [--chromium PATH] [--native PATH] [--wasm DIR]
//
// --wasm DIR: another folder with the engine files (vossik.js, vossik.wasm and
// the hosts) for node, to compare a build's variant.
import {checkout, openPage, option, pageEngine, processEngine, startServer, web} from './support.mjs';

const depth = Number(option('--depth', '9'));
const rounds = Number(option('--rounds', '5'));
const chromium = option('--chromium', process.env.CHROMIUM || '/usr/bin/chromium');
const nativePath = option('--native', checkout + 'build/vossik');
const nodeHost = option('--wasm', web + 'engine') + '/vossik.mjs';
const HASH_MB = 16;

async function ready(engine) {
    const from = engine.output().length;
    engine.write('isready\n');
    await engine.waitFor(/^readyok\n/m, from);
}

async function positions() {
    const engine = processEngine(nativePath);
    engine.write('go depth 1\nbench\n');
    await engine.waitFor(/^ {2}nps:/m, 0);
    engine.write('quit\n');
    await engine.exited();
    return engine
        .output()
        .split('\n')
        .filter((line) => line.startsWith('position '))
        .map((line) => line.slice('position'.length).trim());
}

async function setUp(engine) {
    const from = engine.output().length;
    engine.write('uci\n');
    await engine.waitFor(/^uciok\n/m, from);
    engine.write(`setoption name Hash value ${HASH_MB}\n`);
    await ready(engine);
    return engine;
}

// Nodes and milliseconds of one fixed-depth search from a cleared game. The
// movetime only keeps the clock out of the way.
async function search(engine, fen) {
    engine.write(`ucinewgame\nposition fen ${fen}\n`);
    await ready(engine);
    const from = engine.output().length;
    const ms = await engine.search(`go depth ${depth} movetime 100000000\n`, /^bestmove .*\n/m);
    const reports = [...engine.output().slice(from).matchAll(/^info .*\bnodes (\d+)/gm)];
    return {nodes: Number(reports[reports.length - 1][1]), ms};
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function speed(fens) {
    const server = await startServer();
    const names = ['Linux', 'node', 'Chromium'];
    const ratios = {node: [], Chromium: []};
    try {
        for (let round = 0; round < rounds; ++round) {
            const {browser, page} = await openPage(server.url, chromium);
            const engines = [processEngine(nativePath), processEngine(process.execPath, [nodeHost]), pageEngine(page)];
            try {
                await Promise.all(engines.map(setUp));
                const nodes = [0, 0, 0];
                const ms = [0, 0, 0];
                for (let i = 0; i < fens.length; ++i) {
                    for (let k = 0; k < 3; ++k) {
                        const e = (i + round + k) % 3;
                        const result = await search(engines[e], fens[i]);
                        nodes[e] += result.nodes;
                        ms[e] += result.ms;
                    }
                }
                ratios.node.push(ms[0] / ms[1]);
                ratios.Chromium.push(ms[0] / ms[2]);
                const same = nodes[1] === nodes[0] && nodes[2] === nodes[0];
                console.log(
                    `round ${round + 1}: ` +
                        names.map((name, k) => `${name} ${(ms[k] / 1000).toFixed(3)} s`).join('  ') +
                        `  nodes ${nodes[0]}` +
                        (same ? '' : `  DIFFERENT NODES: node ${nodes[1]}, Chromium ${nodes[2]}`),
                );
                if (!same) process.exitCode = 1;
            } finally {
                for (const engine of engines.slice(0, 2)) engine.kill();
                await browser.close();
            }
        }
    } finally {
        server.close();
    }
    for (const name of ['node', 'Chromium']) {
        const list = ratios[name].map((r) => r.toFixed(3)).join(' ');
        console.log(`${name}: ${median(ratios[name]).toFixed(3)} of Linux's speed, median (rounds: ${list})`);
    }
}

async function startUp() {
    const times = [];
    for (let i = 0; i < 11; ++i) {
        const started = performance.now();
        const engine = processEngine(process.execPath, [nodeHost]);
        engine.write('uci\n');
        await engine.waitFor(/^uciok\n/m, 0);
        times.push(performance.now() - started);
        engine.write('quit\n');
        await engine.exited();
    }
    const list = times.map((t) => (t / 1000).toFixed(3)).join(' ');
    console.log(`start-up to uciok under node: ${(median(times) / 1000).toFixed(3)} s median (${list})`);
}

const fens = await positions();
console.log(`the ${fens.length} bench positions at depth ${depth}, Hash ${HASH_MB}, ${rounds} round(s)`);
await speed(fens);
await startUp();
