// SPDX-License-Identifier: GPL-3.0-or-later
// The constant evaluation tables where a slip is easy: mirrored colour
// halves, the deliberate asymmetries, distance and relative_rank.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "eval/eval.h"
#include "eval_support.h"

namespace vossik {
namespace {

using test::sq;

// Every black entry is the white entry of the square mirrored vertically
// (except where `skip` says), and the off-board entries are zero.
template <class Table>
void expect_mirrored(const char* name, const Table& t, int skip = -1) {
    for (int s = 0; s < 128; ++s) {
        if (!on_board(s)) {
            EXPECT_EQ(t[WHITE][s], 0) << name << " off-board " << s;
            EXPECT_EQ(t[BLACK][s], 0) << name << " off-board " << s;
        } else if (s != skip) {
            EXPECT_EQ(t[BLACK][s], t[WHITE][s ^ 112]) << name << " " << evaltest::square_name(s);
        }
    }
}

TEST(EvalTables, BlackHalvesMirrorWhiteAndOffBoardIsZero) {
    expect_mirrored("pawn_mg_normal", pawn_mg_normal);
    expect_mirrored("pawn_mg_storm_queenside", pawn_mg_storm_queenside);
    expect_mirrored("pawn_mg_storm_kingside", pawn_mg_storm_kingside);
    expect_mirrored("pawn_eg_pst", pawn_eg_pst);
    expect_mirrored("knight_pst", knight_pst);
    expect_mirrored("knight_outpost", knight_outpost);
    expect_mirrored("bishop_pst", bishop_pst);
    expect_mirrored("rook_pst", rook_pst);
    expect_mirrored("queen_pst", queen_pst);
    expect_mirrored("king_mg_pst", king_mg_pst, B8);
    expect_mirrored("king_eg_pst", king_eg_pst);
    expect_mirrored("king_zone_base", king_zone_base);
}

// The rules the tables are drawn by, over every square, and the few places
// where a table leaves its pattern on purpose: a table made tidy (mirrored
// left to right, or a typo in a grid) breaks one of them.
TEST(EvalTables, RulesAndDeliberateExceptions) {
    for (int s = 0; s < 128; ++s) {
        if (!on_board(s)) continue;
        SCOPED_TRACE(evaltest::square_name(s));
        const int file = s & 7, rank = s >> 4;  // 0 for file a, rank 1
        // The pawn endgame table gains 4 a rank from -8 on rank 2, on every file.
        EXPECT_EQ(pawn_eg_pst[WHITE][s], rank == 0 || rank == 7 ? 0 : 4 * rank - 12);
        // The king danger starts at 1 in the corners of rank 1 and on rank 2,
        // 2 on rank 3 and 3 from rank 4 on.
        const int zone = rank == 0 ? (file == 0 || file == 7 ? 1 : 0) : rank == 1 ? 1 : rank == 2 ? 2 : 3;
        EXPECT_EQ(king_zone_base[WHITE][s], zone);
        // The endgame king table is the same from either side's back rank.
        EXPECT_EQ(king_eg_pst[WHITE][s], king_eg_pst[WHITE][s ^ 112]);
        // The kingside storm table is the queenside one mirrored left to
        // right, but for c2.
        if (s != sq('c', 2)) {
            EXPECT_EQ(pawn_mg_storm_kingside[WHITE][s], pawn_mg_storm_queenside[WHITE][s ^ 7]);
        }
    }
    EXPECT_EQ(pawn_mg_storm_kingside[WHITE][sq('c', 2)], 10);
    EXPECT_EQ(pawn_mg_storm_queenside[WHITE][sq('f', 2)], 9);
    // Not the same from both wings: the h-file is -11 where the a-file is -15.
    for (int rank : {2, 7}) {
        EXPECT_EQ(king_eg_pst[WHITE][sq('h', rank)], -11);
        EXPECT_EQ(king_eg_pst[WHITE][sq('a', rank)], -15);
    }
    // Black's king on b8 is 4 where White's on b1 is 5 (the one square off the mirror).
    EXPECT_EQ(king_mg_pst[WHITE][B1], 5);
    EXPECT_EQ(king_mg_pst[BLACK][B8], 4);
    // The rook table is no left-right mirror either: Black's h3 is 6, a3 4.
    EXPECT_EQ(rook_pst[BLACK][sq('h', 3)], 6);
    EXPECT_EQ(rook_pst[BLACK][sq('a', 3)], 4);
}

TEST(EvalTables, DistanceByDifference) {
    test::init_engine();
    const struct {
        int index, expected;
    } cases[] = {{0, 0}, {1, 1},   {15, 1}, {16, 1}, {17, 1}, {119, 7},
                 {9, 7}, {112, 7}, {2, 2},  {31, 2}, {34, 2}, {18, 2}};
    for (const auto& c : cases) EXPECT_EQ(distance[c.index], c.expected) << "index " << c.index;
    // Every pair of squares agrees with the Chebyshev distance.
    for (int a = 0; a < 128; ++a)
        for (int b = 0; b < 128; ++b) {
            if (!on_board(a) || !on_board(b)) continue;
            const int expected = std::max(std::abs(file_of(a) - file_of(b)), std::abs(rank_of(a) - rank_of(b)));
            ASSERT_EQ(distance[std::abs(a - b)], expected)
                << evaltest::square_name(a) << "-" << evaltest::square_name(b);
        }
}

TEST(EvalTables, RelativeRankAndMaterial) {
    const int e2 = sq('e', 2);
    EXPECT_EQ(relative_rank[WHITE][e2], 1);
    EXPECT_EQ(relative_rank[BLACK][e2], 6);
    EXPECT_EQ(relative_rank[WHITE][H8], 7);
    EXPECT_EQ(relative_rank[BLACK][H8], 0);
    EXPECT_EQ(piece_value[EMPTY], 0);
    EXPECT_EQ(piece_units[EMPTY], 0);
    test::setup(START_FEN);
    EXPECT_EQ(board_material(), 8460);
}

}  // namespace
}  // namespace vossik
