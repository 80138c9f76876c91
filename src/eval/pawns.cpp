// SPDX-License-Identifier: GPL-3.0-or-later
// Pawn structure: doubled, unsupported and passed pawns.
#include <bit>

#include "eval/eval.h"

namespace vossik {

int passed_pawn_score(int colour, int square, int rank) {
    const int32_t bonus = passed_pawn_bonus[colour][rank];
    const int forward = colour == WHITE ? 16 : -16;
    int32_t v = board[square + forward] == EMPTY ? bonus : bonus / 2;

    // Own pawns that defend it or stand beside it.
    const int own = colour * 8 + PAWN;
    const int behind_left = colour == WHITE ? -15 : 15;
    const int behind_right = colour == WHITE ? -17 : 17;
    if (board[square + behind_left] == own) v += 2 * bonus;
    if (board[square + behind_right] == own) v += 2 * bonus;
    if (board[square + 1] == own) v += 2 * bonus;
    if (board[square - 1] == own) v += 2 * bonus;

    // A rook behind it on its file.
    int t = square - forward;
    while (board[t] == EMPTY) t -= forward;
    if (board[t] < EMPTY && (board[t] & 7) == ROOK) v += (board[t] >> 3) == colour ? 20 : -20;

    if (ply_stack[search_ply].material <= ENDGAME_MATERIAL - 1) {
        const int enemy_king = king_square(colour ^ 1);
        const int own_king = king_square(colour);
        const int de = distance[enemy_king > square ? enemy_king - square : square - enemy_king];
        const int dm = distance[own_king > square ? own_king - square : square - own_king];
        v += de * bonus / 10 - dm * bonus / 10;
    }
    return v;
}

void pawn_weaknesses(int c, int32_t& mg, int32_t& eg, uint64_t& passed) {
    const int enemy = c ^ 1;
    passed = 0;
    for (int s = list_first(c * 8 + PAWN); s < LIST_END; s = piece_links[s].next) {
        const int f = file_of(s);
        const int r = rank_of(s);
        if (pawn_file_count[c][f + 1] > 1) {
            mg -= 4;
            eg -= 7;
        }
        const bool unsupported = c == WHITE ? r < rear_pawn_rank[c][f] && r < rear_pawn_rank[c][f + 2]
                                            : r > rear_pawn_rank[c][f] && r > rear_pawn_rank[c][f + 2];
        if (unsupported) {
            mg -= 7;
            eg -= 14;
        }
        const int16_t* rear = rear_pawn_rank[enemy];
        const bool passed_pawn = c == WHITE ? r >= rear[f] && r >= rear[f + 1] && r >= rear[f + 2]
                                            : r <= rear[f] && r <= rear[f + 1] && r <= rear[f + 2];
        if (passed_pawn) passed |= uint64_t(1) << (r * 8 + f);
    }
}

void score_passed_pawns(int c, uint64_t passed) {
    for (; passed; passed &= passed - 1) {
        const int i = std::countr_zero(passed);
        const int s = i + (i & 56);  // rank * 16 + file
        const int v = passed_pawn_score(c, s, rank_of(s));
        eg_score[c] += v;
        mg_score[c] += v / 2;
    }
}

}  // namespace vossik
