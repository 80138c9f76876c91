// SPDX-License-Identifier: GPL-3.0-or-later
// The answer of a search: the best move and the move to ponder on.
#include <cstdio>

#include "board/board.h"
#include "movegen/movegen.h"
#include "search/search.h"
#include "shell/shell.h"

namespace vossik {

namespace {

// First legal move in generation order, or 0.
Move first_legal_move() {
    generate_moves();
    const int end = list_end();
    for (int i = list_start(); i < end; ++i)
        if (is_legal_move(move_buffer[i].move)) return move_buffer[i].move;
    return 0;
}

// The second move of the root row, when it is a legal reply to the first.
Move ponder_move(Move best) {
    const Move line[2] = {best, pv_table[0][1]};
    return legal_line_length(line, 2) == 2 ? line[1] : 0;
}

}  // namespace

void print_best_move() {
    reset_search_ply();
    Move best = pv_table[0][0];
    if (!best && position_playable()) best = first_legal_move();
    if (!best) {
        std::printf("bestmove (none) \n");
        return;
    }
    const Move reply = ponder_move(best);
    std::printf("bestmove %s ", move_to_text(best));
    if (reply) std::printf("ponder %s\n", move_to_text(reply));
    else std::printf("\n");
}

}  // namespace vossik
