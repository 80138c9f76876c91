// SPDX-License-Identifier: GPL-3.0-or-later
// The platform layer in WebAssembly: the engine runs for good in a worker, its
// input comes from the host through a shared ring and its output and end go to
// the host, through the functions of platform_wasm.js.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/shell.h"

// Provided by platform_wasm.js.
extern "C" {
// Moves up to `capacity` bytes of the input ring into buf: the count, 0 when the
// ring is empty, -1 when it is empty and closed. With `wait` it first waits
// until there are bytes or the ring is closed.
long vossik_input_read(char* buf, size_t capacity, int wait);
// Tells the host the exit status, then blocks for good.
[[noreturn]] void vossik_exit(int status);
}

namespace vossik {

namespace {

const auto process_start = std::chrono::steady_clock::now();

}  // namespace

uint32_t clock_ms() {
    const auto elapsed = std::chrono::steady_clock::now() - process_start;
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()) + 10000u;
}

long input_read_ready(char* buf, size_t capacity) { return vossik_input_read(buf, capacity, 0); }

long input_read_wait(char* buf, size_t capacity) { return vossik_input_read(buf, capacity, 1); }

// Unbuffered: each write of the engine reaches the host's fd_write at once.
void output_init() { std::setbuf(stdout, nullptr); }

// Fresh memory from the heap, which grows for it; the table never returns it
// to the system, but a later table of the same size or smaller reuses it.
// Cleared byte by byte here, so that the host commits the grown memory
// before the table is used.
void* table_memory_alloc(size_t bytes) {
    void* const p = std::malloc(bytes);
    if (p) std::memset(p, 0, bytes);
    return p;
}

void table_memory_free(void* p, size_t) { std::free(p); }

void end_process(int status) {
    std::fflush(stdout);
    vossik_exit(status);
}

}  // namespace vossik
