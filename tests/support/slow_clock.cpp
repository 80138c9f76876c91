// SPDX-License-Identifier: GPL-3.0-or-later
// A slower monotonic clock, preloaded into the engine under emulation
// (LD_PRELOAD): from its first reading on, the clock advances by a fifth of
// the time that passes. The bench stops a position after 10 s of the
// engine's clock, so that under qemu-user, some five times slower than the
// machine, a fixed-depth bench still searches the whole tree it searches on
// the machine. Only the clock the engine reads changes; nothing else does.
#include <dlfcn.h>
#include <time.h>

namespace {

using ClockGettime = int (*)(clockid_t, timespec*);
constexpr long long SLOWER = 5;
constexpr long long NS = 1000000000LL;

}  // namespace

extern "C" int clock_gettime(clockid_t id, timespec* ts) {
    static const auto real = reinterpret_cast<ClockGettime>(dlsym(RTLD_NEXT, "clock_gettime"));
    const int result = real(id, ts);
    if (result != 0 || id != CLOCK_MONOTONIC) return result;
    static long long first = -1;
    long long ns = ts->tv_sec * NS + ts->tv_nsec;
    if (first < 0) first = ns;
    ns = first + (ns - first) / SLOWER;
    ts->tv_sec = time_t(ns / NS);
    ts->tv_nsec = long(ns % NS);
    return 0;
}
