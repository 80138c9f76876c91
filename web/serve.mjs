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
import {createReadStream, statSync} from 'node:fs';
import {createServer} from 'node:http';
import {extname, join, resolve, sep} from 'node:path';

const TYPES = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.mjs': 'text/javascript; charset=utf-8',
    '.css': 'text/css; charset=utf-8',
    '.json': 'application/json',
    '.wasm': 'application/wasm',
    '.svg': 'image/svg+xml',
    '.png': 'image/png',
    '.ico': 'image/x-icon',
    '.txt': 'text/plain; charset=utf-8',
    '.md': 'text/plain; charset=utf-8',
};

const root = resolve(process.argv[2] || '.');
const port = Number(process.argv[3] || process.env.PORT || 8080);

function send(response, code, text) {
    response.writeHead(code, {'Content-Type': 'text/plain; charset=utf-8'});
    response.end(text + '\n');
}

const server = createServer((request, response) => {
    response.setHeader('Cross-Origin-Opener-Policy', 'same-origin');
    response.setHeader('Cross-Origin-Embedder-Policy', 'require-corp');
    response.setHeader('Cross-Origin-Resource-Policy', 'same-origin');
    response.setHeader('Cache-Control', 'no-cache');
    if (request.method !== 'GET' && request.method !== 'HEAD') return send(response, 405, 'method not allowed');
    let path;
    try {
        path = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    } catch {
        return send(response, 400, 'bad request');
    }
    // Nothing outside the folder is served.
    let file = resolve(join(root, path));
    if (file !== root && !file.startsWith(root + sep)) return send(response, 403, 'forbidden');
    let stat;
    try {
        stat = statSync(file);
        if (stat.isDirectory()) {
            if (!path.endsWith('/')) {
                response.writeHead(301, {Location: path + '/'});
                return response.end();
            }
            file = join(file, 'index.html');
            stat = statSync(file);
        }
    } catch {
        return send(response, 404, 'not found');
    }
    if (!stat.isFile()) return send(response, 404, 'not found');
    response.writeHead(200, {
        'Content-Type': TYPES[extname(file).toLowerCase()] || 'application/octet-stream',
        'Content-Length': stat.size,
    });
    if (request.method === 'HEAD') return response.end();
    createReadStream(file).on('error', () => response.destroy()).pipe(response);
});

server.listen(port, '127.0.0.1', () => {
    console.log(`serving ${root} at http://127.0.0.1:${server.address().port}/`);
});
