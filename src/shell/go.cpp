// SPDX-License-Identifier: GPL-3.0-or-later
// The go command: its parameters, the time budget, the search and its answer.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "movegen/movegen.h"
#include "search/search.h"
#include "shell/shell.h"

namespace vossik {

SearchLimits search_limits{};
SearchChannel search_channel{};
uint32_t stop_time = 0;
int32_t time_left = 0;
int32_t moves_to_go = 0;

namespace {

inline constexpr int MAX_GO_DEPTH = 100;

// The number one separator after a parameter name, or nothing.
const char* parameter(const char* text, const char* name) {
    const char* p = std::strstr(text, name);
    if (!p) return nullptr;
    p += std::strlen(name);
    return *p ? p + 1 : p;
}

int32_t read_int(const char* p) {
    const long v = std::strtol(p, nullptr, 10);
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int32_t(v);
}

// The milliseconds this search may take: movetime when given, otherwise a
// share of time_left (by movestogo or by the game's ply), with a hundredth of
// the rest added for a ponder search. time_left keeps what is left then;
// `remaining` tells it for the console line.
uint32_t time_budget(int32_t movetime, int32_t& remaining) {
    if (movetime > 0) {
        remaining = time_left;
        return uint32_t(movetime);
    }
    uint32_t budget;
    if (moves_to_go > 0) {
        const int32_t q = time_left / moves_to_go;
        budget = (uint32_t(q) * 8u) / 10u;
    } else {
        const int d = ply <= 39 ? 40 : ply <= 59 ? 28 : ply <= 79 ? 23 : 18;
        budget = uint32_t(time_left / d);
    }
    remaining = time_left - int32_t(budget);
    if (search_channel.mode & GO_PONDER) {
        budget += uint32_t(remaining / 100);
        remaining -= remaining / 100;
    }
    time_left = remaining;
    return budget;
}

}  // namespace

SearchReport run_search() {
    search_channel.stop = 0;
    search_limits = SearchLimits{max_depth, now_ms(), Iterations::GAME};
    return iterate(search_limits, engine_shell);
}

void cmd_go() {
    search_channel.mode = 0;
    moves_to_go = 0;
    const char* args = input_line;
    if (std::strstr(args, "ponder")) search_channel.mode = GO_PONDER;
    if (std::strstr(args, "infinite")) search_channel.mode |= GO_INFINITE;
    if (const char* p = parameter(args, "wtime"); p && side == WHITE) time_left = read_int(p);
    if (const char* p = parameter(args, "btime"); p && side == BLACK) time_left = read_int(p);
    if (time_left < 0) time_left = 0;
    if (const char* p = parameter(args, "movestogo")) {
        moves_to_go = read_int(p);
        std::printf("got %d from line %s\n", moves_to_go, p);
    }
    if (const char* p = parameter(args, "depth")) {
        const int32_t d = read_int(p);
        max_depth = d > MAX_GO_DEPTH ? MAX_GO_DEPTH : d;
    }
    int32_t movetime = 0;
    if (const char* p = parameter(args, "movetime")) movetime = read_int(p);

    int32_t remaining;
    const uint32_t budget = time_budget(movetime, remaining);

    const uint32_t now = now_ms();
    stop_time = now + budget;
    if (!(uci_mode & UCI_ON)) {
        std::printf("cur_time: %d    stop_time: %d \n", int32_t(now), int32_t(stop_time));
        std::printf("Using %u.%u  secs out of %d.%d time left\n", budget / 1000, budget % 1000, remaining / 1000,
                    remaining % 1000);
    }

    undo_count = 0;
    if (position_playable()) {
        run_search();
        wait_for_release();
        print_best_move();
    } else {
        search_channel.mode = 0;
        std::printf("bestmove (none) \n");
    }
}

}  // namespace vossik
