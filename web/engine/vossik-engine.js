// SPDX-License-Identifier: GPL-3.0-or-later
// Vossik for pages and node: createEngine() starts the WebAssembly engine in a
// worker and talks to it in lines, as a front end talks to the engine's process.
//
//   import {createEngine} from './vossik-engine.js';
//   const engine = createEngine();              // or createEngine({baseUrl: '/engine/'})
//   engine.onLine((line) => console.log(line));
//   engine.send('uci');
//
// The page must be served with Cross-Origin-Opener-Policy: same-origin and
// Cross-Origin-Embedder-Policy: require-corp: the engine's input is a
// SharedArrayBuffer, which a browser gives only to such a page.

// The input ring: eight 32-bit words (head: bytes read, tail: bytes written,
// closed, a sequence word that every write and the close change, and the flag
// by which the host asks to hear when there is room), then the bytes.
const HEADER_BYTES = 32;
const RING_BYTES = 1 << 16;
const HEAD = 0;
const TAIL = 1;
const CLOSED = 2;
const SEQ = 3;
const ROOM = 4;

function folderUrl(baseUrl) {
    if (baseUrl === undefined || baseUrl === null) return new URL('./', import.meta.url);
    const url = new URL(String(baseUrl), globalThis.location ? globalThis.location.href : import.meta.url);
    if (!url.pathname.endsWith('/')) url.pathname += '/';
    return url;
}

// The worker class: a browser's Worker, or under node worker_threads' Worker,
// reached through process.getBuiltinModule (node 20.16 and later) because an
// import of it would send a page's bundler looking for a node module.
function defaultWorker() {
    if (globalThis.Worker) return globalThis.Worker;
    const threads = globalThis.process?.getBuiltinModule?.('node:worker_threads');
    if (threads) return threads.Worker;
    throw new Error("the Vossik engine needs a Worker class: pass options.Worker (under node, Worker from 'node:worker_threads')");
}

// A worker_threads worker in the shape of a browser's Worker.
function browserShaped(NodeWorker) {
    return class {
        constructor(url) {
            this.worker = new NodeWorker(url);
            this.onmessage = null;
            this.onerror = null;
            this.worker.on('message', (data) => this.onmessage && this.onmessage({data}));
            this.worker.on('error', (error) => this.onerror && this.onerror(error));
        }
        postMessage(message, transfer) {
            this.worker.postMessage(message, transfer);
        }
        terminate() {
            this.worker.terminate();
        }
    };
}

// options.baseUrl: the folder that holds vossik.js, vossik.wasm and
// vossik-worker.js (a URL, or a string read against the page's address);
// by default this module's own folder.
// options.Worker: the worker class: a browser's Worker by default, under
// node worker_threads' Worker (a class with on() is taken as one of those).
// options.args: the engine's command-line arguments (none by default).
export function createEngine(options = {}) {
    let WorkerClass = options.Worker || defaultWorker();
    if (typeof WorkerClass.prototype.on === 'function') WorkerClass = browserShaped(WorkerClass);
    if (typeof SharedArrayBuffer === 'undefined' || globalThis.crossOriginIsolated === false) {
        throw new Error(
            'the Vossik engine needs a cross-origin isolated page for its SharedArrayBuffer: ' +
                'serve it with Cross-Origin-Opener-Policy: same-origin and Cross-Origin-Embedder-Policy: require-corp',
        );
    }
    const ring = new SharedArrayBuffer(HEADER_BYTES + RING_BYTES);
    const words = new Int32Array(ring, 0, HEADER_BYTES / 4);
    const bytes = new Uint8Array(ring, HEADER_BYTES);
    const worker = new WorkerClass(new URL('vossik-worker.js', folderUrl(options.baseUrl)));
    const encoder = new TextEncoder();
    const decoder = new TextDecoder();

    const queued = [];  // input that did not fit in the ring yet
    let closing = false;
    let status = null;  // the exit status, once the engine has ended
    let ended = false;  // exited or terminated
    let partial = '';   // output after the last newline
    const outputSubscribers = new Set();
    const lineSubscribers = new Set();
    const exitSubscribers = new Set();
    const drainSubscribers = new Set();
    let heldLines = [];  // lines that came before the first line subscriber

    function wake() {
        Atomics.add(words, SEQ, 1);
        Atomics.notify(words, SEQ);
    }

    // Moves queued input into the ring as far as it has room; when it is full,
    // the engine sends {type: 'room'} after its next read.
    function pump() {
        while (queued.length > 0) {
            const tail = Atomics.load(words, TAIL);
            let room = RING_BYTES - ((tail - Atomics.load(words, HEAD)) >>> 0);
            if (room === 0) {
                Atomics.store(words, ROOM, 1);
                // The engine may have read between the two looks.
                room = RING_BYTES - ((tail - Atomics.load(words, HEAD)) >>> 0);
                if (room === 0) return;
            }
            const chunk = queued[0];
            const n = Math.min(room, chunk.length);
            const at = tail & (RING_BYTES - 1);
            const first = Math.min(n, RING_BYTES - at);
            bytes.set(chunk.subarray(0, first), at);
            if (first < n) bytes.set(chunk.subarray(first, n), 0);
            Atomics.store(words, TAIL, (tail + n) | 0);
            if (n === chunk.length) queued.shift();
            else queued[0] = chunk.subarray(n);
            wake();
            if (queued.length === 0) for (const callback of drainSubscribers) callback();
        }
        if (closing && !Atomics.load(words, CLOSED)) {
            Atomics.store(words, CLOSED, 1);
            wake();
        }
    }

    function line(text) {
        if (lineSubscribers.size === 0) {
            // Held for a line subscriber to come, unless bytes are taken instead.
            if (heldLines && outputSubscribers.size === 0) heldLines.push(text);
            return;
        }
        for (const callback of lineSubscribers) callback(text);
    }

    function output(fd, data) {
        for (const callback of outputSubscribers) callback(data, fd);
        if (fd !== 1) {
            if (outputSubscribers.size === 0) console.warn(decoder.decode(data));
            return;
        }
        const lines = (partial + decoder.decode(data, {stream: true})).split('\n');
        partial = lines.pop();
        for (const text of lines) line(text);
    }

    function finish(code) {
        if (ended) return;
        ended = true;
        status = code;
        worker.terminate();
        if (partial !== '') line(partial);
        partial = '';
        for (const callback of exitSubscribers) callback(code);
    }

    worker.onmessage = (event) => {
        const message = event.data;
        if (ended) return;
        if (message.type === 'output') output(message.fd, message.bytes);
        else if (message.type === 'room') pump();
        else if (message.type === 'exit') finish(message.status);
    };
    worker.onerror = (event) => {
        const text = event && event.message ? event.message : String(event);
        output(2, encoder.encode('vossik: the engine failed: ' + text + '\n'));
        finish(1);
    };
    worker.postMessage({ring, args: (options.args || []).map(String)});

    return {
        // One line to the engine (the newline is added).
        send(text) {
            this.write(String(text) + '\n');
        },
        // Bytes (a Uint8Array) or text to the engine as they are, no newline added:
        // true when all of it is in the engine's input ring, false when some
        // waits for room (the drain callbacks are called once it is all in).
        write(data) {
            if (closing || ended) return true;
            const chunk = typeof data === 'string' ? encoder.encode(data) : new Uint8Array(data);
            if (chunk.length > 0) {
                queued.push(chunk);
                pump();
            }
            return queued.length === 0;
        },
        // callback() when input that waited for room is all in the ring.
        onDrain(callback) {
            drainSubscribers.add(callback);
            return () => drainSubscribers.delete(callback);
        },
        // The end of the engine's input, as when a process's standard input is closed.
        close() {
            closing = true;
            if (!ended) pump();
        },
        // callback(line) for each line of output, without its newline; the lines
        // that came before the first subscriber are given to it first.
        onLine(callback) {
            lineSubscribers.add(callback);
            if (heldLines) {
                const held = heldLines;
                heldLines = null;
                for (const text of held) callback(text);
            }
            return () => lineSubscribers.delete(callback);
        },
        // callback(bytes, fd) for each write of the engine (fd 1 output, 2 errors),
        // byte for byte, from the subscription on.
        onOutput(callback) {
            outputSubscribers.add(callback);
            return () => outputSubscribers.delete(callback);
        },
        // callback(status) when the engine's process ends (at once if it has).
        onExit(callback) {
            exitSubscribers.add(callback);
            if (status !== null) queueMicrotask(() => exitSubscribers.has(callback) && callback(status));
            return () => exitSubscribers.delete(callback);
        },
        // Ends the worker; no exit status follows.
        terminate() {
            ended = true;
            worker.terminate();
        },
    };
}
