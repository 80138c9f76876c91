// SPDX-License-Identifier: GPL-3.0-or-later
// Exchange arithmetic: swap_off, the attack-byte helper tables, the
// precomputed exchange tables, capture_gain and hung_value.
#include <gtest/gtest.h>

#include <cstring>

#include "eval/eval.h"
#include "eval_support.h"

namespace vossik {
namespace {

using evaltest::setup_eval;

using test::sq;

TEST(EvalExchange, SwapOff) {
    const struct {
        int att, def, value, expected;
    } cases[] = {
        {9, 0, 3, 3},    // pawn takes an undefended knight
        {17, 9, 10, 7},  // minor takes a queen defended by a pawn
        {33, 9, 1, 0},   // rook should leave a pawn-defended pawn alone
        {9, 0, 10, 10},
        {0, 9, 10, 0},  // no attacker, no gain
        {0, 0, 5, 0},
        // Rook takes a knight defended by a pawn, the second rook retakes: 3 - 5 + 1.
        {34, 9, 3, 0},
        // Knight takes a rook defended by a pawn: 5 - 3.
        {17, 9, 5, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(swap_off(c.att, c.def, c.value), c.expected)
            << "swap_off(" << c.att << ", " << c.def << ", " << c.value << ")";
}

TEST(EvalExchange, AttackByteHelpers) {
    const struct {
        int byte, remaining;
    } after[] = {{9, 0}, {10, 9}, {26, 17}, {27, 26}, {255, 0}, {0, 0}, {17, 0}, {18, 17}, {65, 0}, {81, 64}};
    for (const auto& c : after) EXPECT_EQ(remaining_attackers[c.byte], c.remaining) << "byte " << c.byte;

    const struct {
        int byte, value;
    } lowest[] = {{0, 10}, {9, 1}, {17, 3}, {33, 5}, {65, 10}, {129, 100}, {1, 10}, {26, 1}, {226, 5}};
    for (const auto& c : lowest) EXPECT_EQ(lowest_attacker_value[c.byte], c.value) << "byte " << c.byte;
}

TEST(EvalExchange, TablesMatchSwapOffAndStayInRange) {
    test::init_engine();
    // Knights and bishops are the same kind in the attack bytes.
    EXPECT_EQ(std::memcmp(exchange_table[1], exchange_table[2], sizeof exchange_table[1]), 0);
    for (int k = 0; k < 6; ++k) {
        const int v = piece_units[k + 1];
        int bad = 0;
        for (int h = 0; h < 256; ++h)
            for (int d = 0; d < 256; ++d) {
                const int e = exchange_table[k][h][d];
                if (e > v || ((h & 7) == 0 && e != 0) || ((h & 7) != 0 && (d & 7) == 0 && e != v)) ++bad;
            }
        EXPECT_EQ(bad, 0) << "target type " << k + 1;
        // Every entry against the recursion itself.
        for (int h = 0; h < 256; ++h)
            for (int d = 0; d < 256; ++d)
                ASSERT_EQ(exchange_table[k][h][d], swap_off(h, d, v)) << k << " " << h << " " << d;
    }
}

TEST(EvalExchange, QueenKnightPawnExample) {
    setup_eval("4k3/8/8/4p3/3Q4/5N2/8/4K3 w - - 0 1");
    evaluate();
    EXPECT_EQ(map_byte_at(maps_of(0).of(WHITE), sq('d', 4)), 17);
    EXPECT_EQ(map_byte_at(maps_of(0).of(BLACK), sq('d', 4)), 9);
    EXPECT_EQ(hung_value(maps_of(0), WHITE), 900);
    EXPECT_EQ(hung_value(maps_of(0), BLACK), 100);
    EXPECT_EQ(capture_gain(maps_of(0), sq('d', 4), sq('e', 5)), 1);
}

TEST(EvalExchange, CaptureGain) {
    const struct {
        const char* fen;
        int from, to, expected;
    } cases[] = {
        // Queen takes a pawn that a pawn defends: 1 - 10.
        {"4k3/8/3p4/4p3/3Q4/8/8/4K3 w - - 0 1", sq('d', 4), sq('e', 5), -9},
        // The same with a knight backing the queen: the knight wins the pawn back.
        {"4k3/8/3p4/4p3/3Q4/5N2/8/4K3 w - - 0 1", sq('d', 4), sq('e', 5), -8},
        // Pawn takes a defended knight: 3 - 1.
        {"4k3/8/3p4/4n3/3P4/8/8/4K3 w - - 0 1", sq('d', 4), sq('e', 5), 2},
        // Queen promotion onto a square only the enemy rook covers.
        {"k6r/4P3/8/8/8/8/8/4K3 w - - 0 1", sq('e', 7), sq('e', 8), 0},
        // Promotion onto a square nobody covers.
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", sq('e', 7), sq('e', 8), 0},
        // Pawn d4 takes a bishop defended by knight and rook while pawn f4
        // backs it up: the remaining attacker's kind is not known, so it is
        // valued as a queen and the knight's recapture stands: 3 - 1.
        {"4r2k/8/2n5/4b3/3P1P2/8/8/K7 w - - 0 1", sq('d', 4), sq('e', 5), 2},
        // Black queen takes a pawn that a pawn defends.
        {"4k3/8/8/3q4/4P3/3P4/8/4K3 b - - 0 1", sq('d', 5), sq('e', 4), -9},
    };
    for (const auto& c : cases) {
        setup_eval(c.fen);
        evaluate();
        EXPECT_EQ(capture_gain(maps_of(0), c.from, c.to), c.expected) << c.fen;
    }
}

TEST(EvalExchange, HungValue) {
    setup_eval(START_FEN);
    evaluate();
    EXPECT_EQ(hung_value(maps_of(0), WHITE), 0);
    EXPECT_EQ(hung_value(maps_of(0), BLACK), 0);
    // Rook a5 hit by the c7 bishop and undefended: 5. Knight e5 hit by the
    // d6 pawn, defended by the rook: 3 - 1. Each piece counts on its own.
    setup_eval("4k3/2b5/3p4/R3N3/8/8/8/4K3 w - - 0 1");
    evaluate();
    EXPECT_EQ(hung_value(maps_of(0), WHITE), 700);
    EXPECT_EQ(hung_value(maps_of(0), BLACK), 0);
}

}  // namespace
}  // namespace vossik
