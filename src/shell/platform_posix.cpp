// The platform layer on POSIX systems: the clock, standard input and its
// readiness test, standard output, the table's memory and the process end.
#include <sys/select.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "shell/shell.h"

namespace vossik {

namespace {

const auto process_start = std::chrono::steady_clock::now();

// One read(); a signal that interrupts it is not the end of input.
long read_once(char* buf, size_t capacity) {
    for (;;) {
        const ssize_t n = ::read(0, buf, capacity);
        if (n > 0) return long(n);
        if (n < 0 && errno == EINTR) continue;
        return -1;
    }
}

}  // namespace

uint32_t clock_ms() {
    const auto elapsed = std::chrono::steady_clock::now() - process_start;
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()) + 10000u;
}

long input_read_ready(char* buf, size_t capacity) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(0, &set);
    timeval zero{0, 0};
    if (::select(1, &set, nullptr, nullptr, &zero) <= 0) return 0;
    return read_once(buf, capacity);
}

long input_read_wait(char* buf, size_t capacity) { return read_once(buf, capacity); }

void output_init() { std::setbuf(stdout, nullptr); }

void* table_memory_alloc(size_t bytes) { return std::calloc(bytes, 1); }

void table_memory_free(void* p, size_t) { std::free(p); }

void end_process(int status) { std::exit(status); }

}  // namespace vossik
