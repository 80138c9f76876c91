// SPDX-License-Identifier: GPL-3.0-or-later
// The WebAssembly engine's side of its host (web/engine/): input from the shared
// ring, output byte for byte, and the end of the process. The worker that runs
// the engine passes, in the module's options:
//   vossikRing   the ring's SharedArrayBuffer: eight 32-bit words (head, tail,
//                closed, sequence, room wanted, three spare), then the bytes,
//                a power of two of them; head and tail count bytes and wrap at 2^32
//   vossikPost   function(message): a message to the host
mergeInto(LibraryManager.library, {
    // Moves up to `capacity` bytes of the ring into buf: the count, 0 when it is
    // empty, -1 when it is empty and closed. With `wait` an empty ring is waited
    // on: the sequence word is read before the ring is looked at, so a write or
    // a close that comes in between changes it and the wait returns at once.
    vossik_input_read: function (buf, capacity, wait) {
        var ring = Module['vossikRing'];
        if (!Module['vossikWords']) {
            Module['vossikWords'] = new Int32Array(ring, 0, 8);
            Module['vossikBytes'] = new Uint8Array(ring, 32);
        }
        var words = Module['vossikWords'];
        var bytes = Module['vossikBytes'];
        for (;;) {
            var seq = Atomics.load(words, 3);
            var closed = Atomics.load(words, 2);
            var head = Atomics.load(words, 0);
            var count = (Atomics.load(words, 1) - head) >>> 0;
            if (count > 0) {
                if (count > capacity) count = capacity;
                var at = head & (bytes.length - 1);
                var first = Math.min(count, bytes.length - at);
                HEAPU8.set(bytes.subarray(at, at + first), buf);
                if (first < count) HEAPU8.set(bytes.subarray(0, count - first), buf + first);
                Atomics.store(words, 0, (head + count) | 0);
                // The host has more to write once there is room.
                if (Atomics.exchange(words, 4, 0)) Module['vossikPost']({type: 'room'});
                return count;
            }
            if (closed) return -1;
            if (!wait) return 0;
            Atomics.wait(words, 3, seq);
        }
    },

    // Standard output and error, as the engine writes them: one message per write.
    fd_write: function (fd, iov, iovcnt, pnum) {
        var total = 0;
        for (var i = 0; i < iovcnt; i++) total += HEAPU32[(iov + 8 * i + 4) >> 2];
        var out = new Uint8Array(total);
        for (var i = 0, at = 0; i < iovcnt; i++) {
            var ptr = HEAPU32[(iov + 8 * i) >> 2];
            var len = HEAPU32[(iov + 8 * i + 4) >> 2];
            out.set(HEAPU8.subarray(ptr, ptr + len), at);
            at += len;
        }
        if (total > 0) Module['vossikPost']({type: 'output', fd: fd, bytes: out}, [out.buffer]);
        HEAPU32[pnum >> 2] = total;
        return 0;
    },

    // The end of the process: the host is told its status, and the worker waits
    // for good (on the last spare word, which nothing changes) until it is ended.
    vossik_exit: function (status) {
        Module['vossikPost']({type: 'exit', status: status});
        var words = new Int32Array(Module['vossikRing'], 0, 8);
        for (;;) Atomics.wait(words, 7, 0);
    },
});
