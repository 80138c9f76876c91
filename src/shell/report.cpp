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

// Each report a line; after a console search the statistics too.
void report_line(const SearchReport& report) {
    print_pv(report);
    if (report.reason == ReportReason::FINISHED && !(uci_mode & UCI_ON)) print_statistics(report.nodes);
}

}  // namespace

const SearchShell engine_shell{check_input, report_line, now_ms, &search_channel};

void print_pv(const SearchReport& r) {
    int limit = r.depth < PV_SIZE ? r.depth : PV_SIZE;
    if (uci_mode & UCI_ON) {
        if (r.score >= -MATE_SCORE_BOUND && r.score <= MATE_SCORE_BOUND) {
            std::printf("info depth %d score cp %d time %d nodes %" PRId64 " pv ", r.depth, r.score, r.time, r.nodes);
        } else {
            // Moves to the mate: the plies to it, plus one, halved.
            const int mate = r.score > 0 ? (INF_SCORE + 1 - r.score) / 2 : -((INF_SCORE + 1 + r.score) / 2);
            std::printf("info depth %d score mate %d time %d nodes %" PRId64 " pv ", r.depth, mate, r.time, r.nodes);
        }
    } else {
        std::printf("%3d  %6d    %6d  %8" PRId64 "    ", r.depth, r.score, r.time, r.nodes);
        if (limit > 10) limit = 10;
    }
    // The line's moves, up to the first that cannot be played where the ones before it lead.
    if (limit > r.line_length) limit = r.line_length;
    const int shown = legal_line_length(r.line, limit);
    for (int i = 0; i < shown; ++i) std::printf("%s ", move_to_text(r.line[i]));
    std::putchar('\n');
}

void print_statistics(int64_t searched) {
    int32_t ms = int32_t(now_ms() - search_limits.start_time);
    if (ms == 0) ms = 1;
    std::printf("Time: %d.%03d  Nodes: %" PRId64 "  Nps: %" PRId64 " \n", ms / 1000, ms % 1000, searched,
                (searched / ms) * 1000);
    // "kt", a counter that nothing raised, stays in the line as 0 for the scripts that read it.
    std::printf("check %d  prom %d  p7 %d  single %d  mt %d  kt 0 simple %d \n", int32_t(stats.check),
                int32_t(stats.prom), int32_t(stats.p7), int32_t(stats.single), int32_t(stats.mt),
                int32_t(stats.simple));
    std::printf("max hist: %d  iid_cnt: %d\n", int32_t(hist), int32_t(stats.iid_cnt));
}

}  // namespace vossik
