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

// The tests of each pawn are combined with & and the penalties added as
// multiples of the test results: the outcomes follow no pattern a branch
// predictor could learn, and wrong guesses cost more than the arithmetic.
void score_pawn_structure() {
    for (int c = WHITE; c <= BLACK; ++c) {
        const int16_t* const count = pawn_file_count[c];
        const int16_t* const own = rear_pawn_rank[c];
        const int16_t* const rear = rear_pawn_rank[c ^ 1];
        int32_t mg = mg_score[c], eg = eg_score[c];
        for (int s = list_first(c * 8 + PAWN); s < LIST_END; s = piece_links[s].next) {
            const int f = file_of(s);
            const int r = rank_of(s);
            const int doubled = count[f + 1] > 1;
            const int unsupported = c == WHITE ? (r < own[f]) & (r < own[f + 2]) : (r > own[f]) & (r > own[f + 2]);
            mg -= 4 * doubled + 7 * unsupported;
            eg -= 7 * doubled + 14 * unsupported;
            const bool passed = c == WHITE ? (r >= rear[f]) & (r >= rear[f + 1]) & (r >= rear[f + 2])
                                           : (r <= rear[f]) & (r <= rear[f + 1]) & (r <= rear[f + 2]);
            if (passed) {
                const int v = passed_pawn_score(c, s, r);
                eg += v;
                mg += v / 2;
            }
        }
        mg_score[c] = mg;
        eg_score[c] = eg;
    }
}

}  // namespace vossik
