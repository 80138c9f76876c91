#!/usr/bin/env node
// SPDX-License-Identifier: GPL-3.0-or-later
// createEngine() under node as a user's script calls it: the package installed
// in a project's node_modules, imported by its name (and required, from a
// CommonJS script), with no options. Each script plays a short search, quits,
// and must end by itself with the engine's lines and exit status 0; one that
// terminates its engine at once must end too.
//
//   node web/test/engine-node.mjs [PACKAGE]    # the package's folder; web/engine/ by default
import { execFile } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const from = process.argv[2] || fileURLToPath(new URL('../engine/', import.meta.url));
const project = mkdtempSync(join(tmpdir(), 'vossik-user-'));
const files = JSON.parse(readFileSync(join(from, 'package.json'), 'utf8')).files;
for (const f of [...files, 'package.json']) cpSync(join(from, f), join(project, 'node_modules', 'vossik-wasm', f));
writeFileSync(join(project, 'package.json'), '{"name": "a-user", "private": true}\n');

const body = `
const engine = createEngine();
const lines = [];
engine.onLine((line) => {
    lines.push(line);
    if (line.startsWith('bestmove')) engine.send('quit');
});
engine.onExit((status) => console.log(JSON.stringify({status, lines})));
engine.send('uci');
engine.send('isready');
engine.send('position startpos moves e2e4');
engine.send('go depth 6');
`;
const scripts = {
    'play.mjs': `import {createEngine} from 'vossik-wasm';\n${body}`,
    'terminate.mjs': `import {createEngine} from 'vossik-wasm';\ncreateEngine().terminate();\nconsole.log('{}');\n`,
};
// require() of an ES module: node 20.19 and 22.12 on.
if (process.features.require_module) scripts['play.cjs'] = `const {createEngine} = require('vossik-wasm');\n${body}`;

const failures = [];
for (const [name, text] of Object.entries(scripts)) {
    writeFileSync(join(project, name), text);
    const { code, stdout, stderr } = await new Promise((resolve) =>
        execFile(process.execPath, [name], { cwd: project, timeout: 60000 }, (error, stdout, stderr) =>
            resolve({ code: error ? error.code ?? error.signal : 0, stdout, stderr }),
        ),
    );
    let result = null;
    try {
        result = JSON.parse(stdout);
    } catch {}
    const problems = [];
    if (code !== 0) problems.push(`ended with ${code} (did it end by itself?)`);
    if (stderr !== '') problems.push(`wrote to stderr: ${stderr.trim()}`);
    if (!result) problems.push(`printed ${JSON.stringify(stdout.slice(0, 200))}`);
    else if (name.startsWith('play')) {
        if (result.status !== 0) problems.push(`exit status ${result.status}`);
        for (const want of [/^uciok$/, /^readyok$/, /^bestmove [a-h][1-8][a-h][1-8]/, /^Bye$/]) {
            if (!result.lines.some((l) => want.test(l))) problems.push(`no line ${want}`);
        }
    }
    for (const p of problems) failures.push(`${name}: ${p}`);
}
rmSync(project, { recursive: true, force: true });
if (failures.length > 0) {
    for (const f of failures) console.error('createEngine under node: ' + f);
    process.exit(1);
}
console.log(`createEngine under node: ${Object.keys(scripts).join(', ')} in a user's project (node ${process.version})`);
