// SPDX-License-Identifier: GPL-3.0-or-later
// The platform layer on Windows: the clock, standard input and its readiness
// test, standard output, the table's memory and the process end.
//
// Standard input is read by a thread of its own that does nothing but move
// bytes from the handle into `pending`; the engine's one thread takes them from
// there, so "is input waiting" is a look at that buffer. This serves every kind
// of standard input alike: a pipe from a front end, where PeekNamedPipe is not
// dependable (wine fails it on a host pipe with error 50), an interactive
// console, which hands over a line only once Enter is pressed, and a file.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/shell.h"

namespace vossik {

namespace {

// ---- Clock

struct ClockStart {
    LARGE_INTEGER frequency;
    LARGE_INTEGER start;
    ClockStart() {
        QueryPerformanceFrequency(&frequency);
        QueryPerformanceCounter(&start);
    }
};

const ClockStart clock_start;

// ---- Input

char pending[1 << 16];
size_t pending_len = 0;
bool pending_end = false;  // the reader met the end of input or a read error
SRWLOCK pending_lock = SRWLOCK_INIT;
CONDITION_VARIABLE pending_filled = CONDITION_VARIABLE_INIT;   // bytes or the end arrived
CONDITION_VARIABLE pending_drained = CONDITION_VARIABLE_INIT;  // room was made
bool reader_started = false;

// Appends n bytes to `pending`, waiting while it is full. Holds the lock.
void put_pending(const char* bytes, size_t n) {
    while (n > 0) {
        while (pending_len == sizeof pending) SleepConditionVariableSRW(&pending_drained, &pending_lock, INFINITE, 0);
        const size_t k = n < sizeof pending - pending_len ? n : sizeof pending - pending_len;
        std::memcpy(pending + pending_len, bytes, k);
        pending_len += k;
        bytes += k;
        n -= k;
        WakeAllConditionVariable(&pending_filled);
    }
}

// A console ends each line with CR LF where a terminal on Linux gives LF: the
// CR before a LF is dropped there, so that typed lines read as they do on
// Linux. From a pipe or a file every byte is kept. A CR at the end of a chunk
// is held until the next byte is known, so `out` needs room for n + 1 bytes.
size_t drop_console_cr(const char* in, size_t n, char* out, bool& held_cr) {
    size_t k = 0;
    for (size_t i = 0; i < n; ++i) {
        const char c = in[i];
        if (held_cr && c != '\n') out[k++] = '\r';
        held_cr = c == '\r';
        if (!held_cr) out[k++] = c;
    }
    return k;
}

DWORD WINAPI read_standard_input(void*) {
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode;
    const bool console = GetFileType(in) == FILE_TYPE_CHAR && GetConsoleMode(in, &mode);
    bool held_cr = false;
    char chunk[4096];
    char kept[sizeof chunk + 1];
    for (;;) {
        DWORD n = 0;
        // Zero bytes read is the end: a console's Ctrl+Z, a file's end, and
        // wine's report of a closed host pipe (Windows fails the read instead).
        const bool ok = ReadFile(in, chunk, sizeof chunk, &n, nullptr) && n > 0;
        AcquireSRWLockExclusive(&pending_lock);
        if (!ok) {
            if (held_cr) put_pending("\r", 1);
            pending_end = true;
            WakeAllConditionVariable(&pending_filled);
            ReleaseSRWLockExclusive(&pending_lock);
            return 0;
        }
        if (console) put_pending(kept, drop_console_cr(chunk, n, kept, held_cr));
        else put_pending(chunk, n);
        ReleaseSRWLockExclusive(&pending_lock);
    }
}

// Moves what `pending` holds into buf: the count, or -1 when it is empty
// and the input has ended, or 0. Holds the lock.
long take_pending(char* buf, size_t capacity) {
    if (pending_len == 0) return pending_end ? -1 : 0;
    const size_t n = capacity < pending_len ? capacity : pending_len;
    std::memcpy(buf, pending, n);
    std::memmove(pending, pending + n, pending_len - n);
    pending_len -= n;
    WakeAllConditionVariable(&pending_drained);
    return long(n);
}

void start_reader() {
    if (reader_started) return;
    reader_started = true;
    const HANDLE thread = CreateThread(nullptr, 0, read_standard_input, nullptr, 0, nullptr);
    if (thread) {
        CloseHandle(thread);
    } else {
        pending_end = true;  // standard input cannot be read at all
    }
}

}  // namespace

uint32_t clock_ms() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    const uint64_t ticks = uint64_t(now.QuadPart - clock_start.start.QuadPart);
    const uint64_t f = uint64_t(clock_start.frequency.QuadPart);
    return uint32_t(ticks / f * 1000 + ticks % f * 1000 / f) + 10000u;
}

long input_read_ready(char* buf, size_t capacity) {
    start_reader();
    AcquireSRWLockExclusive(&pending_lock);
    const long n = take_pending(buf, capacity);
    ReleaseSRWLockExclusive(&pending_lock);
    return n;
}

long input_read_wait(char* buf, size_t capacity) {
    start_reader();
    AcquireSRWLockExclusive(&pending_lock);
    while (pending_len == 0 && !pending_end) SleepConditionVariableSRW(&pending_filled, &pending_lock, INFINITE, 0);
    const long n = take_pending(buf, capacity);
    ReleaseSRWLockExclusive(&pending_lock);
    return n;
}

void output_init() {
    std::setbuf(stdout, nullptr);
    _setmode(_fileno(stdout), _O_BINARY);
    // The command line's refusal on standard error ends in LF too.
    _setmode(_fileno(stderr), _O_BINARY);
}

void* table_memory_alloc(size_t bytes) {
    // Committed pages of VirtualAlloc are zero-filled, but the system maps
    // each only when it is first touched: one zero is written to every page.
    void* const p = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!p) return nullptr;
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    for (size_t i = 0; i < bytes; i += info.dwPageSize) static_cast<volatile char*>(p)[i] = 0;
    return p;
}

void table_memory_free(void* p, size_t) {
    if (p) VirtualFree(p, 0, MEM_RELEASE);
}

void end_process(int status) { std::exit(status); }

}  // namespace vossik
