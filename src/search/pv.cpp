// SPDX-License-Identifier: GPL-3.0-or-later
#include <cinttypes>
#include <cstdio>

#include "movegen/movegen.h"
#include "search/search.h"
#include "shell/shell.h"

namespace vossik {

Move pv_table[PV_SIZE][PV_SIZE];
int32_t pv_length[PV_SIZE];

void print_pv(int score) {
    const int32_t ms = int32_t(now_ms() - start_time);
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

}  // namespace vossik
