// SPDX-License-Identifier: GPL-3.0-or-later
// Pawn structure: doubled, unsupported and passed pawns.

#include "eval/eval.h"

namespace vossik {

namespace {

// Square sets of bits rank * 8 + file.
constexpr uint64_t FILE_A = 0x0101010101010101ULL;
constexpr uint64_t FILE_H = FILE_A << 7;
constexpr uint64_t RANK_1 = 0xFF;
constexpr uint64_t RANK_8 = RANK_1 << 56;
constexpr uint64_t RANKS_1_2 = 0xFFFF;
constexpr uint64_t RANKS_7_8 = RANKS_1_2 << 48;

}  // namespace

// Inlined into the evaluation's loop over the passed pawns, where a call
// saved and restored six registers.
template <Record R>
[[gnu::always_inline]] inline int passed_value(int colour, int square, int rank) {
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

    // A rook behind it on its file: the nearest piece behind, by one scan of the
    // occupied squares (a walk's exit there is a branch hard to predict).
    const int i = bit_index(square);
    const uint64_t behind = occupied_set() & (FILE_A << file_of(square)) &
                            (colour == WHITE ? (uint64_t(1) << i) - 1 : ~((uint64_t(2) << i) - 1));
    if (behind) {
        const int code = board[square_of_bit(colour == WHITE ? highest_bit(behind) : lowest_bit(behind))];
        if ((code & 7) == ROOK) v += (code >> 3) == colour ? 20 : -20;
    }

    if (phase_material<R>() <= ENDGAME_MATERIAL - 1) {
        const int enemy_king = king_square(colour ^ 1);
        const int own_king = king_square(colour);
        const int de = distance[enemy_king > square ? enemy_king - square : square - enemy_king];
        const int dm = distance[own_king > square ? own_king - square : square - own_king];
        v += de * bonus / 10 - dm * bonus / 10;
    }
    return v;
}

namespace {

// The squares of the set and all above them (toward rank 8), or all below.
uint64_t fill_up(uint64_t b) {
    b |= b << 8;
    b |= b << 16;
    return b | b << 32;
}
uint64_t fill_down(uint64_t b) {
    b |= b >> 8;
    b |= b >> 16;
    return b | b >> 32;
}
// The squares beside those of the set, on the files left and right of them.
uint64_t beside(uint64_t b) { return (b & ~FILE_H) << 1 | (b & ~FILE_A) >> 1; }

}  // namespace

template <Record R>
void pawn_weaknesses(int c, const uint64_t pawns[2], int32_t& mg, int32_t& eg, uint64_t& passed) {
    const uint64_t own = pawns[c];
    const uint64_t enemy = pawns[c ^ 1];
    // Doubled: another own pawn on the file.
    const int doubled = bit_count(own & (fill_up(own << 8) | fill_down(own >> 8)));
    // Unsupported: no own pawn on a file beside it level with it or behind it,
    // and not on its seventh rank. Passed: no enemy pawn ahead of it on its
    // file or beside it, and not on its first rank.
    uint64_t unsupported;
    if (c == WHITE) {
        unsupported = own & ~fill_up(beside(own)) & ~RANKS_7_8;
        passed = own & ~fill_down((enemy | beside(enemy)) >> 8) & ~RANK_1;
    } else {
        unsupported = own & ~fill_down(beside(own)) & ~RANKS_1_2;
        passed = own & ~fill_up((enemy | beside(enemy)) << 8) & ~RANK_8;
    }
    const int weak = bit_count(unsupported);
    mg -= 4 * doubled + 7 * weak;
    eg -= 7 * doubled + 14 * weak;
    if constexpr (R == Record::TERMS) {
        note_term(DOUBLED_PAWNS, c, -4 * doubled, -7 * doubled);
        note_term(UNSUPPORTED_PAWNS, c, -7 * weak, -14 * weak);
    }
}
template void pawn_weaknesses<Record::SCORE>(int, const uint64_t[2], int32_t&, int32_t&, uint64_t&);
template void pawn_weaknesses<Record::TERMS>(int, const uint64_t[2], int32_t&, int32_t&, uint64_t&);

int passed_pawn_score(int colour, int square, int rank) { return passed_value<Record::SCORE>(colour, square, rank); }

template <Record R>
void score_passed_pawns(int c, uint64_t passed) {
    for (; passed; passed &= passed - 1) {
        const int i = lowest_bit(passed);
        const int s = square_of_bit(i);
        const int v = passed_value<R>(c, s, rank_of(s));
        eg_score[c] += v;
        mg_score[c] += v / 2;
        if constexpr (R == Record::TERMS) note_term(PASSED_PAWNS, c, v / 2, v);
    }
}
template void score_passed_pawns<Record::SCORE>(int, uint64_t);
template void score_passed_pawns<Record::TERMS>(int, uint64_t);

}  // namespace vossik
