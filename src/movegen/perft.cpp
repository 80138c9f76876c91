// SPDX-License-Identifier: GPL-3.0-or-later
// Perft: the nodes of the tree of legal moves to a depth, counted here and
// printed by the shell.
#include "movegen/movegen.h"

namespace vossik {

uint64_t perft(int depth) {
    if (depth == 0) return 0;
    const AttackMaps& maps = make_maps();
    if (in_check(maps)) generate_evasions(maps);
    else generate_moves();
    uint64_t count = 0;
    const int end = list_end();
    for (int i = list_start(); i < end; ++i) {
        const Move m = move_buffer[i].move;
        make_move(m);
        if (!king_left_attacked()) count += 1 + perft(depth - 1);
        unmake_move(m);
    }
    return count;
}

}  // namespace vossik
