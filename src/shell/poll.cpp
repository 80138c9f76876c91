// SPDX-License-Identifier: GPL-3.0-or-later
// Input while a search runs and while an infinite or ponder search waits to
// be released: stop, ponderhit, quit and isready; the clock limit; the
// periodic node report.
#include <cinttypes>
#include <cstdio>

#include "search/search.h"
#include "shell/shell.h"

namespace vossik {

uint32_t last_info_time = 0;

namespace {

enum class SearchLine { STOP, PONDERHIT, QUIT, ISREADY, BLANK, OTHER };

// What a line read during a search or the wait after it asks for, after its
// leading white space, as the command loop reads it; stop, ponderhit and
// quit are known by their first characters.
SearchLine kind_of(const char* line) {
    line = skip_space(line);
    if (*line == '\0') return SearchLine::BLANK;
    if (starts_nocase(line, "stop")) return SearchLine::STOP;
    if (starts_nocase(line, "ponderhit")) return SearchLine::PONDERHIT;
    if (starts_nocase(line, "quit")) return SearchLine::QUIT;
    if (line_is(line, "isready")) return SearchLine::ISREADY;
    return SearchLine::OTHER;
}

// Answers the line in input_line.
void take_search_line() {
    switch (kind_of(input_line)) {
        case SearchLine::STOP:
            search_channel.stop = 1;
            search_channel.mode &= ~GO_UNTIMED;
            break;
        case SearchLine::PONDERHIT: search_channel.mode &= ~GO_PONDER; break;
        case SearchLine::QUIT: std::printf("Quitting during think, bye\n"); quit_process(0);
        case SearchLine::ISREADY: std::printf("readyok\n"); break;
        case SearchLine::BLANK: break;
        case SearchLine::OTHER: std::printf("Unexpected command: %s\n", input_line); break;
    }
}

// Takes the complete buffered lines the poll should. A timed search takes
// one: when new input has come (or the input has ended), and a stop or
// isready at once. An infinite or ponder search takes every one while it
// stays so, so that a backlog never holds up a stop: a stop ends it (the
// lines after it are the command loop's), and so does a ponderhit that hands
// the search to the clock.
void poll_lines() {
    const bool arrived = input_arrived();
    if (!copy_buffered_line()) {
        if (input_ended()) quit_process(1);  // only a partial line, or nothing, is left
        return;
    }
    if (!(search_channel.mode & GO_UNTIMED) && !arrived) {
        const SearchLine k = kind_of(input_line);
        if (k != SearchLine::STOP && k != SearchLine::ISREADY) return;
    }
    do {
        drop_buffered_line();
        take_search_line();
    } while ((search_channel.mode & GO_UNTIMED) && copy_buffered_line());
}

}  // namespace

void check_input(int64_t searched) {
    // A stopping search takes no more input: the lines after a stop are the
    // command loop's, once the best move is out.
    if (search_channel.stop) return;
    const uint32_t now = now_ms();
    poll_lines();
    if (!(search_channel.mode & GO_UNTIMED) && now >= stop_time) search_channel.stop = 1;
    if (now > last_info_time + 5000u) {
        last_info_time = now;
        int32_t e = int32_t(now_ms() - search_limits.start_time);
        if (e == 0) e = 1;
        if (uci_mode & UCI_ON) std::printf("info nodes %" PRId64 " nps %" PRId64 "\n", searched, (searched / e) * 1000);
    }
}

void wait_for_release() {
    while (search_channel.mode & GO_UNTIMED) {
        read_line();
        take_search_line();
    }
}

}  // namespace vossik
