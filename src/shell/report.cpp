// SPDX-License-Identifier: GPL-3.0-or-later
// The reports of a search: UCI info lines or the console's columns, and the
// console's statistics; the shell the searches of this engine run with.
#include <cinttypes>
#include <cstdio>

#include "movegen/movegen.h"
#include "search/search.h"
#include "shell/shell.h"

namespace vossik {

namespace {

// The end of a search: its last line, and after a console search the statistics.
void report_finished(int score) {
    print_pv(score);
    if (!(uci_mode & UCI_ON)) print_statistics();
}

}  // namespace

const SearchShell engine_shell{check_input, print_pv, report_finished};

void print_pv(int score) {
    const int32_t ms = int32_t(now_ms() - search_limits.start_time);
    int limit = iter_depth < PV_SIZE ? iter_depth : PV_SIZE;
    if (uci_mode & UCI_ON) {
        if (score >= -MATE_SCORE_BOUND && score <= MATE_SCORE_BOUND) {
            std::printf("info depth %d score cp %d time %d nodes %" PRId64 " pv ", iter_depth, score, ms, nodes);
        } else {
            // Moves to the mate: the plies to it, plus one, halved.
            const int mate = score > 0 ? (INF_SCORE + 1 - score) / 2 : -((INF_SCORE + 1 + score) / 2);
            std::printf("info depth %d score mate %d time %d nodes %" PRId64 " pv ", iter_depth, mate, ms, nodes);
        }
    } else {
        std::printf("%3d  %6d    %6d  %8" PRId64 "    ", iter_depth, score, ms, nodes);
        if (limit > 10) limit = 10;
    }
    // The row's own moves (the entries past its length are left from older
    // lines), up to the first that cannot be played where the ones before it lead.
    if (limit > pv_length[0]) limit = pv_length[0];
    const int shown = legal_line_length(pv_table[0], limit);
    for (int i = 0; i < shown; ++i) std::printf("%s ", move_to_text(pv_table[0][i]));
    std::putchar('\n');
}

void print_statistics() {
    int32_t ms = int32_t(now_ms() - search_limits.start_time);
    if (ms == 0) ms = 1;
    std::printf("Time: %d.%03d  Nodes: %" PRId64 "  Nps: %" PRId64 " \n", ms / 1000, ms % 1000, nodes,
                (nodes / ms) * 1000);
    // "kt", a counter that nothing raised, stays in the line as 0 for the scripts that read it.
    std::printf("check %d  prom %d  p7 %d  single %d  mt %d  kt 0 simple %d \n", int32_t(stats.check),
                int32_t(stats.prom), int32_t(stats.p7), int32_t(stats.single), int32_t(stats.mt),
                int32_t(stats.simple));
    std::printf("max hist: %d  iid_cnt: %d\n", int32_t(hist), int32_t(stats.iid_cnt));
}

}  // namespace vossik
