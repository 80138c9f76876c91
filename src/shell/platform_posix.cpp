// SPDX-License-Identifier: GPL-3.0-or-later
// The platform layer on POSIX systems: the clock, standard input and its
// readiness test, standard output, the table's memory and the process end.
#include <sys/mman.h>
#include <sys/select.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

#ifdef MADV_HUGEPAGE
// The table is mapped 2 MiB-aligned and in whole 2 MiB pages, and the system
// is asked to back it with huge pages: the search's random probes then miss
// the TLB far less often (measured 1% faster at Hash 16, 11% at Hash 128).
// The mapping is zero-filled, but the system takes its pages only when they
// are first written: one zero is written to every page here, after the hint,
// so that the pages are taken (huge ones where granted) before the table is
// used. Where the hint is refused, the same mapping has ordinary pages.
namespace {

constexpr size_t HUGE_PAGE = size_t(2) << 20;

size_t huge_pages_for(size_t bytes) { return (bytes + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1); }

}  // namespace

void* table_memory_alloc(size_t bytes) {
    const size_t size = huge_pages_for(bytes);
    // Mapped one huge page too long, so that an aligned start lies inside;
    // the slack before and after it is given back.
    void* mapped = ::mmap(nullptr, size + HUGE_PAGE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    char* const start = static_cast<char*>(mapped);
    char* const aligned =
        reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(start) + HUGE_PAGE - 1) & ~uintptr_t(HUGE_PAGE - 1));
    if (aligned > start) ::munmap(start, size_t(aligned - start));
    char* const end = aligned + size;
    if (start + size + HUGE_PAGE > end) ::munmap(end, size_t(start + size + HUGE_PAGE - end));
    ::madvise(aligned, size, MADV_HUGEPAGE);
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    for (size_t i = 0; i < size; i += page) static_cast<volatile char*>(aligned)[i] = 0;
    return aligned;
}

void table_memory_free(void* p, size_t bytes) {
    if (p) ::munmap(p, huge_pages_for(bytes));
}
#else
// calloc's memory from the system may be mapped lazily; the explicit clear
// writes every page.
void* table_memory_alloc(size_t bytes) {
    void* p = std::malloc(bytes);
    if (p) std::memset(p, 0, bytes);
    return p;
}

void table_memory_free(void* p, size_t) { std::free(p); }
#endif

void end_process(int status) { std::exit(status); }

}  // namespace vossik
