#!/usr/bin/env node
// SPDX-License-Identifier: GPL-3.0-or-later
// The WebAssembly engine as an ordinary process under node: standard input goes
// to the engine, its output to standard output byte for byte, and the exit
// status is the engine's; its arguments are the engine's.
//
//   node vossik.mjs [--help | --version]
import {readFileSync} from 'node:fs';
import {Worker} from 'node:worker_threads';

// The package's other files are CommonJS (the loader and the worker are also
// classic scripts for browsers), so node before 20.19, which does not look
// for module syntax in a .js file, would not take vossik-engine.js, an ES
// module, by its name: it is imported from its text instead.
const source = readFileSync(new URL('./vossik-engine.js', import.meta.url));
const {createEngine} = await import('data:text/javascript;base64,' + source.toString('base64'));

// Worker is passed for node before 20.16, where createEngine() cannot reach it by itself.
const engine = createEngine({baseUrl: new URL('./', import.meta.url), Worker, args: process.argv.slice(2)});
// A reader that has gone away ends the process quietly, as a broken pipe does.
for (const stream of [process.stdout, process.stderr]) stream.on('error', () => process.exit(1));
engine.onOutput((bytes, fd) => (fd === 2 ? process.stderr : process.stdout).write(bytes));
engine.onExit((status) => process.exit(status));
// Standard input is read no faster than the engine takes it.
process.stdin.on('data', (chunk) => engine.write(chunk) || process.stdin.pause());
engine.onDrain(() => process.stdin.resume());
process.stdin.on('end', () => engine.close());
process.stdin.on('error', () => engine.close());
