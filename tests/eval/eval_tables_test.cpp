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

TEST(EvalTables, AsymmetricEntries) {
    // The one square where the black king table leaves the mirror.
    EXPECT_EQ(king_mg_pst[WHITE][B1], 5);
    EXPECT_EQ(king_mg_pst[BLACK][B8], 4);
    EXPECT_EQ(king_mg_pst[WHITE][sq('a', 1)], 3);
    EXPECT_EQ(king_mg_pst[WHITE][sq('h', 1)], 2);
    EXPECT_EQ(king_mg_pst[WHITE][sq('b', 2)], 0);
    EXPECT_EQ(king_mg_pst[WHITE][sq('a', 2)], -1);
    // The endgame king table is not left-right symmetric on ranks 2 and 7.
    for (int c : {WHITE, BLACK}) {
        EXPECT_EQ(king_eg_pst[c][sq('h', 2)], -11);
        EXPECT_EQ(king_eg_pst[c][sq('h', 7)], -11);
        EXPECT_EQ(king_eg_pst[c][sq('a', 2)], -15);
        EXPECT_EQ(king_eg_pst[c][sq('a', 7)], -15);
        EXPECT_EQ(king_eg_pst[c][sq('d', 4)], 12);
    }
    // Kingside storm table is not the exact mirror of the queenside one.
    EXPECT_EQ(pawn_mg_storm_kingside[WHITE][sq('c', 2)], 10);
    EXPECT_EQ(pawn_mg_storm_queenside[WHITE][sq('f', 2)], 9);
    EXPECT_EQ(pawn_mg_storm_queenside[WHITE][sq('c', 6)], 5);
    EXPECT_EQ(pawn_mg_storm_kingside[WHITE][sq('f', 6)], 5);
    EXPECT_EQ(pawn_mg_storm_kingside[BLACK][sq('c', 7)], 10);
    // Rook table: h6 differs from a6.
    EXPECT_EQ(rook_pst[WHITE][sq('h', 6)], 6);
    EXPECT_EQ(rook_pst[WHITE][sq('a', 6)], 4);
    EXPECT_EQ(rook_pst[BLACK][sq('h', 3)], 6);
    // Knight table irregularities.
    EXPECT_EQ(knight_pst[WHITE][sq('g', 2)], -2);
    EXPECT_EQ(knight_pst[WHITE][sq('b', 2)], -5);
    EXPECT_EQ(knight_pst[WHITE][sq('f', 7)], 0);
    EXPECT_EQ(knight_pst[WHITE][sq('c', 7)], 2);
    // Normal pawn table and king zone.
    EXPECT_EQ(pawn_mg_normal[WHITE][sq('d', 2)], -10);
    EXPECT_EQ(pawn_mg_normal[WHITE][sq('d', 4)], 15);
    EXPECT_EQ(pawn_mg_normal[BLACK][sq('e', 5)], 15);
    EXPECT_EQ(king_zone_base[WHITE][sq('a', 1)], 1);
    EXPECT_EQ(king_zone_base[WHITE][sq('h', 1)], 1);
    EXPECT_EQ(king_zone_base[WHITE][sq('b', 1)], 0);
    EXPECT_EQ(king_zone_base[WHITE][sq('g', 1)], 0);
    EXPECT_EQ(king_zone_base[WHITE][sq('e', 2)], 1);
    EXPECT_EQ(king_zone_base[WHITE][sq('e', 3)], 2);
    EXPECT_EQ(king_zone_base[WHITE][sq('e', 4)], 3);
    EXPECT_EQ(king_zone_base[BLACK][sq('g', 8)], 0);
    EXPECT_EQ(king_zone_base[BLACK][sq('h', 8)], 1);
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
