#!/usr/bin/env node
// SPDX-License-Identifier: GPL-3.0-or-later
// A small static file server on 127.0.0.1 for the WebAssembly engine's pages: it
// sends the cross-origin isolation headers without which a page has no
// SharedArrayBuffer, and the MIME types a browser checks.
//
//   node web/serve.mjs [FOLDER] [PORT]     # or PORT in the environment; 8080 by default
//
// Port 0 takes a free port. The address is printed as the first line
// ("serving FOLDER at http://127.0.0.1:PORT/"), so that a test can read it.
//
// Only regular files whose real path (symbolic links followed) lies inside
// FOLDER are served; a directory is answered by its index.html. Every answer,
// an error or one to a request the parser refused included, carries the
// isolation headers.
import {createReadStream, realpathSync, statSync} from 'node:fs';
import {createServer, STATUS_CODES} from 'node:http';
import {extname, join, posix, sep} from 'node:path';

const TYPES = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.mjs': 'text/javascript; charset=utf-8',
    '.css': 'text/css; charset=utf-8',
    '.json': 'application/json',
    '.map': 'application/json',
    '.webmanifest': 'application/manifest+json',
    '.wasm': 'application/wasm',
    '.svg': 'image/svg+xml',
    '.png': 'image/png',
    '.ico': 'image/x-icon',
    '.txt': 'text/plain; charset=utf-8',
    '.md': 'text/plain; charset=utf-8',
};

// Longer request targets are answered 414 (node's parser stops at 16 KiB of
// request line and headers together).
const MAX_URL = 8192;

const HEADERS = {
    'Cross-Origin-Opener-Policy': 'same-origin',
    'Cross-Origin-Embedder-Policy': 'require-corp',
    'Cross-Origin-Resource-Policy': 'same-origin',
    'Cache-Control': 'no-cache',
    'X-Content-Type-Options': 'nosniff',
};
const ALLOW = 'GET, HEAD';

const root = realpathSync(process.argv[2] || '.');
const port = Number(process.argv[3] || process.env.PORT || 8080);

function send(response, code, text, headers = {}) {
    response.writeHead(code, {'Content-Type': 'text/plain; charset=utf-8', ...headers});
    response.end(text + '\n');
}

// The decoded path of a request target, normalised (no '.', '..' or empty
// segments), or null when it cannot be one: bad escapes, NULs, other control
// characters, backslashes, or '..' above the top.
function sitePath(target) {
    let path;
    try {
        // The origin form, /path?query; the absolute form, http://host/path, by its path.
        const raw = target.startsWith('/') ? target.replace(/[?#][^]*$/, '') : new URL(target).pathname;
        path = decodeURIComponent(raw);
    } catch {
        return null;
    }
    // eslint-disable-next-line no-control-regex
    if (/[\x00-\x1f\x7f\\]/.test(path)) return null;
    const segments = path.split('/');
    if (segments.includes('..')) return null;
    const normal = posix.normalize('/' + segments.filter((s) => s !== '' && s !== '.').join('/'));
    return path.endsWith('/') && normal !== '/' ? normal + '/' : normal;
}

// The real path of a file inside the folder and its stat, or null.
function inside(file) {
    try {
        const real = realpathSync(file);
        if (real !== root && !real.startsWith(root + sep)) return null;
        return {real, stat: statSync(real)};
    } catch {
        return null;
    }
}

const server = createServer((request, response) => {
    for (const [name, value] of Object.entries(HEADERS)) response.setHeader(name, value);
    if (request.method !== 'GET' && request.method !== 'HEAD') {
        return send(response, 405, 'method not allowed', {Allow: ALLOW});
    }
    if (request.url.length > MAX_URL) return send(response, 414, 'URI too long');
    const path = sitePath(request.url);
    if (path === null) return send(response, 400, 'bad request');
    let found = inside(join(root, path));
    if (found !== null && found.stat.isDirectory()) {
        // The address is built from the normalised path, one encoded segment
        // at a time, so that it always names this host.
        if (!path.endsWith('/')) {
            const location = path.split('/').map(encodeURIComponent).join('/') + '/';
            response.writeHead(301, {Location: location});
            return response.end();
        }
        found = inside(join(found.real, 'index.html'));
    }
    if (found === null || !found.stat.isFile()) return send(response, 404, 'not found');
    response.writeHead(200, {
        'Content-Type': TYPES[extname(found.real).toLowerCase()] || 'application/octet-stream',
        'Content-Length': found.stat.size,
    });
    if (request.method === 'HEAD') return response.end();
    createReadStream(found.real).on('error', () => response.destroy()).pipe(response);
});

// A request that node's parser refused: an unknown method, an overlong
// request line or header block, a malformed line. Answered here, with the
// same headers as every other answer, where node would send a bare 400.
server.on('clientError', (error, socket) => {
    if (!socket.writable || error.code === 'ECONNRESET') return socket.destroy();
    let code = 400;
    const extra = {};
    if (error.code === 'HPE_INVALID_METHOD') {
        code = 501;
        extra.Allow = ALLOW;
    } else if (error.code === 'HPE_HEADER_OVERFLOW') {
        const packet = error.rawPacket ? error.rawPacket.toString('latin1') : '';
        const end = packet.indexOf('\r\n');
        code = end < 0 || end > MAX_URL ? 414 : 431;
    }
    const text = STATUS_CODES[code].toLowerCase() + '\n';
    const headers = {...HEADERS, ...extra, 'Content-Type': 'text/plain; charset=utf-8', 'Content-Length': text.length, Connection: 'close'};
    const head = Object.entries(headers).map(([name, value]) => `${name}: ${value}\r\n`).join('');
    socket.end(`HTTP/1.1 ${code} ${STATUS_CODES[code]}\r\n${head}\r\n${text}`);
});

server.listen(port, '127.0.0.1', () => {
    console.log(`serving ${root} at http://127.0.0.1:${server.address().port}/`);
});
