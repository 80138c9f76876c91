// SPDX-License-Identifier: GPL-3.0-or-later
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "eval/eval.h"
#include "movegen/movegen.h"
#include "search/search.h"
#include "shell/shell.h"

namespace vossik {

void perft(int depth) {
    if (depth == 0) return;
    const AttackMaps& maps = make_maps(search_ply);
    if (in_check(maps)) generate_evasions(maps);
    else generate_moves();
    const int end = list_end();
    for (int i = list_start(); i < end; ++i) {
        const Move m = move_buffer[i].move;
        make_move(m);
        if (!king_left_attacked()) {
            ++nodes;
            perft(depth - 1);
        }
        unmake_move(m);
    }
}

void perft_command(const char* args) {
    long depth = std::strtol(args, nullptr, 10);
    if (depth < 0) depth = 0;
    if (depth > PERFT_MAX_DEPTH) {
        std::printf("perft depth %ld is too deep (at most %d)\n", depth, PERFT_MAX_DEPTH);
        return;
    }
    if (!position_playable()) {
        std::printf("illegal position\n");
        return;
    }
    std::printf("perft for depth %d\n", int(depth));
    const uint32_t t0 = now_ms();
    search_ply = 0;
    nodes = 0;
    perft(int(depth));
    uint32_t elapsed = now_ms() - t0;
    if (elapsed == 0) elapsed = 1;
    std::printf("Nodes: %" PRId64 "   time: %u.%u   Nodes/sec: %" PRIu64 "\n", nodes, elapsed / 1000, elapsed % 1000,
                (uint64_t(nodes) / elapsed) * 1000);
}

}  // namespace vossik
