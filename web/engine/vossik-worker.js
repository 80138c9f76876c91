// SPDX-License-Identifier: GPL-3.0-or-later
// The worker that runs the engine: a Web Worker in a browser, a worker_threads
// worker under node. Its first message from the host, {ring}, carries the
// input ring; the engine's main then runs here for good, and its output and
// its end come back as messages ({type: 'output', fd, bytes}, {type: 'room'},
// {type: 'exit', status}).
'use strict';

(function () {
    function start(ring, args, post, factory, wasmBinary) {
        const options = {vossikRing: ring, vossikPost: post, arguments: args || []};
        // Given to the loader, so that it does not try to fetch a file path (node 20).
        if (wasmBinary) options.wasmBinary = wasmBinary;
        factory(options).catch(function (e) {
            const text = new TextEncoder().encode('vossik: the engine did not start: ' + e + '\n');
            post({type: 'output', fd: 2, bytes: text});
            post({type: 'exit', status: 1});
        });
    }

    if (typeof importScripts === 'function') {
        self.onmessage = function (event) {
            self.onmessage = null;
            importScripts('vossik.js');
            /* global createVossikModule */
            start(event.data.ring, event.data.args, (message, transfer) => self.postMessage(message, transfer), createVossikModule);
        };
    } else {
        const {parentPort} = require('worker_threads');
        const path = require('path');
        const wasmBinary = require('fs').readFileSync(path.join(__dirname, 'vossik.wasm'));
        parentPort.once('message', function (data) {
            start(data.ring, data.args, (message, transfer) => parentPort.postMessage(message, transfer),
                  require(path.join(__dirname, 'vossik.js')), wasmBinary);
        });
    }
})();
