// SPDX-License-Identifier: GPL-3.0-or-later
// web/serve.mjs tried as an attacker would: raw requests on a socket to the
// server serving a small site, beside a secret folder that a symbolic link
// inside the site points to.
import test from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const top = mkdtempSync(join(tmpdir(), 'vossik-serve-'));
const site = join(top, 'site');
mkdirSync(join(site, 'engine'), { recursive: true });
mkdirSync(join(top, 'secret'));
writeFileSync(join(top, 'secret', 'secret.txt'), 'secret\n');
writeFileSync(join(top, 'secret.txt'), 'secret\n');
writeFileSync(join(site, 'index.html'), '<!doctype html>\n');
writeFileSync(join(site, 'app.js.map'), '{}\n');
writeFileSync(join(site, 'engine', 'index.html'), 'engine\n');
symlinkSync('../secret', join(site, 'outside'));
symlinkSync('../secret.txt', join(site, 'leak.txt'));
symlinkSync('index.html', join(site, 'alias.html'));

const server = spawn(process.execPath, [new URL('../serve.mjs', import.meta.url).pathname, site, '0'], {
    stdio: ['ignore', 'pipe', 'inherit'],
});
const port = await new Promise((ok, fail) => {
    server.stdout.once('data', d => ok(Number(/:(\d+)\//.exec(String(d))[1])));
    server.once('exit', () => fail(new Error('web/serve.mjs did not start')));
});
test.after(() => {
    server.kill();
    rmSync(top, { recursive: true, force: true });
});

// One request as written (bytes, not a client's cleaned-up URL): its status,
// headers (names in lower case) and body.
function raw(head) {
    return new Promise((ok, fail) => {
        const socket = connect(port, '127.0.0.1', () => socket.write(head + '\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n', 'latin1'));
        const chunks = [];
        socket.on('data', c => chunks.push(c));
        socket.on('error', fail);
        socket.on('close', () => {
            const text = Buffer.concat(chunks).toString('latin1');
            const [top, ...body] = text.split('\r\n\r\n');
            const [status, ...lines] = top.split('\r\n');
            const headers = Object.fromEntries(lines.map(l => [l.slice(0, l.indexOf(':')).toLowerCase(), l.slice(l.indexOf(':') + 1).trim()]));
            ok({ code: Number(status.split(' ')[1]), status, headers, body: body.join('\r\n\r\n') });
        });
    });
}
const get = path => raw(`GET ${path} HTTP/1.1`);

function isolated(reply) {
    assert.equal(reply.headers['cross-origin-opener-policy'], 'same-origin', reply.status);
    assert.equal(reply.headers['cross-origin-embedder-policy'], 'require-corp', reply.status);
    assert.equal(reply.headers['cross-origin-resource-policy'], 'same-origin', reply.status);
}

test('files of the site, with their types and the isolation headers', async () => {
    for (const [path, type] of [
        ['/', 'text/html; charset=utf-8'],
        ['/engine/', 'text/html; charset=utf-8'],
        ['/app.js.map', 'application/json'],
        ['/alias.html', 'text/html; charset=utf-8'],
        ['/index.html?v=2', 'text/html; charset=utf-8'],
        ['http://127.0.0.1/engine/index.html', 'text/html; charset=utf-8'],
    ]) {
        const reply = await get(path);
        assert.equal(reply.code, 200, path);
        assert.equal(reply.headers['content-type'], type, path);
        isolated(reply);
    }
    assert.equal((await raw('HEAD /index.html HTTP/1.1')).body, '');
});

test('symbolic links out of the folder are not followed', async () => {
    for (const path of ['/outside/secret.txt', '/outside/', '/outside', '/leak.txt']) {
        const reply = await get(path);
        assert.equal(reply.code, 404, path);
        assert.doesNotMatch(reply.body, /secret/, path);
    }
});

test('paths out of the folder are refused', async () => {
    for (const path of ['/../secret.txt', '/%2e%2e/secret.txt', '/..%2fsecret.txt', '/engine/%2e%2e/%2e%2e/secret.txt', '/..%5csecret.txt', '/%5c..%5csecret.txt', '/index.html%00.txt', '/%ZZ']) {
        const reply = await get(path);
        assert.ok([400, 403, 404].includes(reply.code), `${path}: ${reply.status}`);
        assert.doesNotMatch(reply.body, /secret/, path);
        isolated(reply);
    }
});

test('a redirect names a path of this host, never another host', async () => {
    for (const [path, location] of [
        ['/engine', '/engine/'],
        ['//engine', '/engine/'],
        ['/%2fengine', '/engine/'],
        ['/%2f%2fengine', '/engine/'],
        ['/./engine', '/engine/'],
        ['/engine?x=1', '/engine/'],
    ]) {
        const reply = await get(path);
        assert.equal(reply.code, 301, path);
        assert.equal(reply.headers.location, location, path);
        isolated(reply);
    }
    for (const path of ['/%2fevil.example%2f..%2fengine', '/%5cevil.example%5c..%5cengine', '//evil.example/..%2fengine']) {
        const reply = await get(path);
        assert.equal(reply.code, 400, path);
        assert.equal(reply.headers.location, undefined, path);
    }
});

test('a CR LF in the path is a bad request, not a broken header', async () => {
    for (const path of ['/engine%0d%0aSet-Cookie:%20a=1', '/engine%0a', '/%0d%0a']) {
        const reply = await get(path);
        assert.equal(reply.code, 400, `${path}: ${reply.status}`);
        assert.equal(reply.headers['set-cookie'], undefined);
        isolated(reply);
    }
});

test('other methods, long targets and requests the parser refuses', async () => {
    for (const method of ['POST', 'PUT', 'DELETE', 'OPTIONS']) {
        const reply = await raw(`${method} /index.html HTTP/1.1`);
        assert.equal(reply.code, 405, method);
        assert.equal(reply.headers.allow, 'GET, HEAD', method);
        isolated(reply);
    }
    const cases = [
        ['FROB /index.html HTTP/1.1', 501],
        [`GET /${'a'.repeat(9000)} HTTP/1.1`, 414],
        [`GET /${'a'.repeat(20000)} HTTP/1.1`, 414],
        [`GET /index.html HTTP/1.1\r\nX-Long: ${'a'.repeat(20000)}`, 431],
        ['GET /index.html\x01 HTTP/1.1', 400],
        ['GET /index.html HTTP/9.9', 400],
        ['GET index.html HTTP/1.1', 400],
    ];
    for (const [head, code] of cases) {
        const reply = await raw(head);
        assert.equal(reply.code, code, head.slice(0, 40));
        isolated(reply);
    }
    assert.equal((await raw('FROB / HTTP/1.1')).headers.allow, 'GET, HEAD');
    // and the server still answers
    assert.equal((await get('/')).code, 200);
});
