// SPDX-License-Identifier: GPL-3.0-or-later
// Legality of moves and lines told outside the search, leaving the board as found.
#include <cstring>

#include "board/board.h"
#include "movegen/movegen.h"

namespace vossik {

namespace {

bool generated_here(Move move) {
    generate_moves();
    for (int i = list_start(); i < list_end(); ++i)
        if (move_buffer[i].move == move) return true;
    return false;
}

}  // namespace

int legal_line_length(const Move* line, int count) {
    if (!position_playable()) return 0;
    const int base = search_ply;
    // Each move is generated and made one ply further up; the last needs the record after its own.
    if (count > PLY_STACK_SIZE - 1 - base) count = PLY_STACK_SIZE - 1 - base;
    if (count > HISTORY_SIZE - 1 - ply) count = HISTORY_SIZE - 1 - ply;
    // Taking a capture back puts the captured piece at the head of its list,
    // and the lists' order is the generators' order: keep the order as found.
    Link links[sizeof link_area / sizeof link_area[0]];
    std::memcpy(links, link_area, sizeof links);
    search_ply = base + 1;
    int made = 0, legal = 0;
    while (legal < count && generated_here(line[legal])) {
        make_move(line[legal]);
        ++made;
        if (king_left_attacked()) break;
        ++legal;
    }
    while (made > 0) unmake_move(line[--made]);
    search_ply = base;
    std::memcpy(link_area, links, sizeof links);
    return legal;
}

}  // namespace vossik
