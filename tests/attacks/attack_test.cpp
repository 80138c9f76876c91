// SPDX-License-Identifier: GPL-3.0-or-later
// The direction table, attacked_by and gives_check.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "board/board.h"
#include "movegen/move_helpers.h"
#include "movegen/movegen.h"
#include "support/fixture.h"

namespace vossik {
namespace {

using movetest::sq;

// Every entry that can be read, against the geometry of the two squares.
TEST(AttackDirectionTable, MatchesSquareGeometry) {
    test::init_engine();
    auto sign = [](int x) { return (x > 0) - (x < 0); };
    for (int d = -119; d <= 119; ++d) {
        int expected_flags = 0, expected_step = 0;
        for (int dr = -7; dr <= 7; ++dr)
            for (int df = -7; df <= 7; ++df) {
                if (dr * 16 + df != d || d == 0) continue;
                const int ar = std::abs(dr), af = std::abs(df);
                if (d == -15 || d == -17) expected_flags |= BPAWN_ATTACK;
                if (d == 15 || d == 17) expected_flags |= WPAWN_ATTACK;
                if ((ar == 1 && af == 2) || (ar == 2 && af == 1)) expected_flags |= KNIGHT_ATTACK;
                if (ar <= 1 && af <= 1) expected_flags |= KING_ATTACK;
                if (ar == af) expected_flags |= DIAGONAL | LINE;
                if (ar == 0 || af == 0) expected_flags |= ORTHOGONAL | LINE;
                // a = b + d: the step from a toward b.
                if (ar == af || ar == 0 || af == 0) expected_step = -(sign(dr) * 16 + sign(df));
            }
        ASSERT_EQ(direction_table[d].flags, expected_flags) << "difference " << d;
        ASSERT_EQ(direction_table[d].step, expected_step) << "difference " << d;
    }
    // The facts the attack test relies on.
    EXPECT_EQ(direction_table[sq("h6") - C1].flags, DIAGONAL | LINE);
    EXPECT_EQ(direction_table[sq("h6") - C1].step, -17);
    EXPECT_EQ(direction_table[sq("h7") - C1].flags, 0);  // no line
    EXPECT_EQ(direction_table[0].flags, 0);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(direction_table[knight_steps[i]].flags, KNIGHT_ATTACK) << knight_steps[i];
}

TEST(AttackAttackedBy, Cases) {
    struct Case {
        const char* fen;
        int colour;
        const char* square;
        int expected;
    };
    const std::vector<Case> cases = {
        {START_FEN, WHITE, "e2", 1},
        {START_FEN, WHITE, "c3", 1},
        {START_FEN, WHITE, "e5", 0},
        {START_FEN, BLACK, "e4", 0},
        {START_FEN, BLACK, "f6", 1},
        {START_FEN, WHITE, "e3", 1},
        {START_FEN, WHITE, "a3", 1},
        {START_FEN, WHITE, "h3", 1},
        {START_FEN, BLACK, "h6", 1},
        {START_FEN, WHITE, "a1", 0},
        // A rook along an empty rank; a knight in between blocks it.
        {"K6k/8/8/8/8/8/8/R7 w - -", WHITE, "h1", 1},
        {"K6k/8/8/8/8/8/8/R2n4 w - -", WHITE, "h1", 0},
        {"K6k/8/8/8/8/8/8/R2n4 w - -", WHITE, "d1", 1},
        // c1 and h6 share a diagonal, c1 and h7 do not.
        {"4k3/8/8/8/8/8/8/2B1K3 w - -", WHITE, "h6", 1},
        {"4k3/8/8/8/8/8/8/2B1K3 w - -", WHITE, "h7", 0},
        {"4k3/8/8/8/8/8/8/2B1K3 w - -", WHITE, "c2", 0},
        // The king attacks its neighbours and its own square.
        {"4k3/8/8/8/8/8/8/4K3 w - -", WHITE, "e2", 1},
        {"4k3/8/8/8/8/8/8/4K3 w - -", WHITE, "d1", 1},
        {"4k3/8/8/8/8/8/8/4K3 w - -", WHITE, "f2", 1},
        {"4k3/8/8/8/8/8/8/4K3 w - -", WHITE, "e1", 1},
        {"4k3/8/8/8/8/8/8/4K3 w - -", WHITE, "e3", 0},
        {"4k3/8/8/8/8/8/8/4K3 w - -", WHITE, "g1", 0},
        // Pawns attack forward diagonally, by colour; no wrap at the edges.
        {"4k3/8/8/4p3/4P3/8/8/4K3 w - -", WHITE, "d5", 1},
        {"4k3/8/8/4p3/4P3/8/8/4K3 w - -", WHITE, "f5", 1},
        {"4k3/8/8/4p3/4P3/8/8/4K3 w - -", WHITE, "d3", 0},
        {"4k3/8/8/4p3/4P3/8/8/4K3 w - -", WHITE, "e5", 0},
        {"4k3/8/8/4p3/4P3/8/8/4K3 w - -", BLACK, "d4", 1},
        {"4k3/8/8/4p3/4P3/8/8/4K3 w - -", BLACK, "f4", 1},
        {"4k3/8/8/4p3/4P3/8/8/4K3 w - -", BLACK, "d6", 0},
        {"4k3/8/8/8/P6P/8/8/4K3 w - -", WHITE, "b5", 1},
        {"4k3/8/8/8/P6P/8/8/4K3 w - -", WHITE, "g5", 1},
        // Knights from the corner; the table is indexed by difference, so
        // wrong entries would reach across the board edge.
        {"4k3/8/8/8/8/8/8/K6N w - -", WHITE, "g3", 1},
        {"4k3/8/8/8/8/8/8/K6N w - -", WHITE, "f2", 1},
        {"4k3/8/8/8/8/8/8/K6N w - -", WHITE, "a3", 0},
        // A queen attacks along both kinds of line, stopped by the first piece.
        {"4k3/8/8/8/3Q4/8/3P4/K7 w - -", WHITE, "d8", 1},
        {"4k3/8/8/8/3Q4/8/3P4/K7 w - -", WHITE, "h8", 1},
        {"4k3/8/8/8/3Q4/8/3P4/K7 w - -", WHITE, "g1", 1},
        {"4k3/8/8/8/3Q4/8/3P4/K7 w - -", WHITE, "d1", 0},
        {"4k3/8/8/8/3Q4/8/3P4/K7 w - -", WHITE, "e6", 0},
        // A rook does not attack diagonally, nor a bishop along a file.
        {"4k3/8/8/8/3R4/8/8/4K3 w - -", WHITE, "e5", 0},
        {"4k3/8/8/8/3B4/8/8/4K3 w - -", WHITE, "d6", 0},
        // Only the colour asked about counts.
        {"4k3/8/8/8/3r4/8/8/4K3 w - -", WHITE, "d8", 0},
        {"4k3/8/8/8/3r4/8/8/4K3 w - -", BLACK, "d8", 1},
    };
    for (const auto& c : cases) {
        test::setup(c.fen);
        EXPECT_EQ(attacked_by(c.colour, sq(c.square)), c.expected)
            << c.fen << " colour " << c.colour << " square " << c.square;
    }
}

TEST(AttackGivesCheck, Cases) {
    struct Case {
        const char* fen;
        const char* move;
        int expected;
    };
    const std::vector<Case> cases = {
        // Queen takes f7 next to the king.
        {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", "h5f7", 1},
        {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", "h5g5", 0},
        {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", "c4b5", 0},
        // Rook behind a knight on the king's file: any knight move discovers.
        {"4k3/8/8/8/4N3/8/8/K3R3 w - -", "e4c5", 1},
        {"4k3/8/8/8/4N3/8/8/K3R3 w - -", "e4f6", 1},
        {"4k3/8/8/8/4N3/8/8/K3R3 w - -", "e1e2", 0},
        {"4k3/8/8/8/4N3/8/8/K3R3 w - -", "a1b1", 0},
        // The same with a second blocker: no discovery.
        {"4k3/4p3/8/8/4N3/8/8/K3R3 w - -", "e4c5", 0},
        // Discovery along a diagonal by a pawn push.
        {"7k/8/8/8/8/2P5/1B6/K7 w - -", "c3c4", 1},
        {"7k/8/8/8/8/2P5/1B6/K7 w - -", "b2a3", 0},
        // Direct queen checks along a rank and a diagonal.
        {"1k6/8/8/8/8/8/8/4K2Q w - -", "h1h8", 1},
        {"1k6/8/8/8/8/8/8/4K2Q w - -", "h1h2", 1},
        {"1k6/8/8/8/8/8/8/4K2Q w - -", "h1g2", 0},
        // A rook that slides towards the king on a blocked rank.
        {"4k2r/8/8/8/8/8/8/R3K3 w - -", "a1a8", 1},
        {"3nk2r/8/8/8/8/8/8/R3K3 w - -", "a1a8", 0},
        // Promotions: the new piece counts, knight steps included.
        {"8/2k1P3/8/8/8/8/8/K7 w - -", "e7e8n", 1},
        {"8/2k1P3/8/8/8/8/8/K7 w - -", "e7e8q", 0},
        {"8/2k1P3/8/8/8/8/8/K7 w - -", "e7e8r", 0},
        {"8/2k1P3/8/8/8/8/8/K7 w - -", "e7e8b", 0},
        {"k7/4P3/8/8/8/8/8/4K3 w - -", "e7e8q", 1},
        {"k7/4P3/8/8/8/8/8/4K3 w - -", "e7e8r", 1},
        {"k7/4P3/8/8/8/8/8/4K3 w - -", "e7e8b", 0},
        {"k7/4P3/8/8/8/8/8/4K3 w - -", "e7e8n", 0},
        // The ray from the promotion square passes over the square the pawn leaves.
        {"5r2/6P1/7k/8/8/8/8/K7 w - -", "g7f8q", 1},
        {"5r2/6P1/7k/8/8/8/8/K7 w - -", "g7f8b", 1},
        {"5r2/6P1/7k/8/8/8/8/K7 w - -", "g7f8r", 0},
        {"5r2/6P1/7k/8/8/8/8/K7 w - -", "g7f8n", 0},
        // Pawn checks by colour.
        {"4k3/8/3P4/8/8/8/8/4K3 w - -", "d6d7", 1},
        {"4k3/8/8/8/8/4p3/8/3K4 b - -", "e3e2", 1},
        {"4k3/8/8/8/8/3Kp3/8/8 b - -", "e3e2", 0},
        // King moves can discover too.
        {"4k3/8/8/8/8/8/4K3/4R3 w - -", "e2d3", 1},
        {"4k3/8/8/8/8/8/4K3/4R3 w - -", "e2e3", 0},
        // A mover on the last square of the king's line leaves nothing
        // behind it to discover; a slider on that square behind it does.
        {"k6N/8/8/8/8/8/8/4K3 w - -", "h8g6", 0},
        {"k5NR/8/8/8/8/8/8/4K3 w - -", "g8e7", 1},
        // Black discovered check.
        {"k7/8/8/b7/1n6/8/8/4K3 b - -", "b4a6", 1},
        {"k7/8/8/b7/1n6/8/8/4K3 b - -", "b4c2", 1},
        {"k7/8/8/b7/1n6/8/8/4K3 b - -", "a5b6", 0},
    };
    for (const auto& c : cases) {
        test::setup(c.fen);
        const Move m = parse_move(c.move);
        ASSERT_NE(m, 0u) << c.fen << " " << c.move;
        EXPECT_EQ(gives_check(m), c.expected) << c.fen << " " << c.move;
        // The answer agrees with the position after the move.
        make_move(m);
        EXPECT_EQ(attacked_by(xside, king_square(vossik::side)), c.expected) << c.fen << " " << c.move << " (made)";
        unmake_move(m);
    }
}

// The two checks gives_check does not see: the discovery through the pawn an
// en-passant capture removes, and the check of a castled rook.
TEST(AttackGivesCheck, DocumentedBlindSpots) {
    struct Case {
        const char* fen;
        const char* move;
    };
    const std::vector<Case> cases = {
        {"k7/8/8/3pP3/8/8/6B1/7K w - d6", "e5d6"},
        {"5k2/8/8/8/8/8/8/4K2R w K -", "e1g1"},
        {"3k4/8/8/8/8/8/8/R3K3 w Q -", "e1c1"},
    };
    for (const auto& c : cases) {
        test::setup(c.fen);
        const Move m = parse_move(c.move);
        ASSERT_NE(m, 0u) << c.move;
        EXPECT_EQ(gives_check(m), 0) << c.move;
        make_move(m);
        EXPECT_EQ(attacked_by(xside, king_square(vossik::side)), 1) << c.move << ": the move does give check";
        unmake_move(m);
    }
}

}  // namespace
}  // namespace vossik
