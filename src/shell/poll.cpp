// Input while a search runs and while an infinite or ponder search waits to
// be released: stop, ponderhit, quit and isready; the clock limit; the
// periodic node report.
#include <cinttypes>
#include <cstdio>
#include <strings.h>

#include "search/search.h"
#include "shell/shell.h"

namespace vossik {

uint32_t last_info_time = 0;

namespace {

// The line in input_line, read during a search or the wait after it.
void take_search_line() {
    if (strncasecmp(input_line, "stop", 4) == 0) {
        stop_flag = 1;
        go_mode &= ~3;
    } else if (strncasecmp(input_line, "ponderhit", 9) == 0) {
        go_mode &= ~2;
    } else if (strncasecmp(input_line, "quit", 4) == 0) {
        std::printf("Quitting during think, bye\n");
        quit_process(0);
    } else if (line_is(input_line, "isready")) {
        std::printf("readyok\n");
    } else {
        std::printf("Unexpected command: %s\n", input_line);
    }
}

}  // namespace

void check_input() {
    const uint32_t now = now_ms();
    if (input_arrived() || ((go_mode & 3) && input_line_buffered())) {
        read_line();
        take_search_line();
    }
    if (!(go_mode & 3) && now >= stop_time) stop_flag = 1;
    if (now > last_info_time + 5000u) {
        last_info_time = now;
        int32_t e = int32_t(now_ms() - start_time);
        if (e == 0) e = 1;
        if (uci_mode & 1) std::printf("info nodes %" PRId64 " nps %" PRId64 "\n", nodes, (nodes / e) * 1000);
    }
}

void wait_for_release() {
    while (go_mode & 3) {
        read_line();
        take_search_line();
    }
}

}  // namespace vossik
