// SPDX-License-Identifier: GPL-3.0-or-later
// The attack maps made from scratch: the count and kind bits of a square
// against a recount from the board.
#include <gtest/gtest.h>

#include "attacks/attacks.h"
#include "attacks/maps_support.h"
#include "board/board.h"
#include "support/fixture.h"
#include "support/names.h"

namespace vossik {
namespace {

using attackstest::recount_attacks;
using test::sq;

TEST(AttackMaps, CountStopsAtSevenKindsStillAdded) {
    const struct {
        const char* fen;
        int byte_d4;
    } cases[] = {
        // Two pawns and six knights on d4: count 7, pawn and minor bits.
        {"7k/8/2N1N3/1N3N2/8/1NP1PN2/8/4K3 w - - 0 1", 8 + 16 + 7},
        // A queen as ninth attacker adds only its bit.
        {"7k/8/2N1N3/1N3N2/8/1NP1PN2/8/3QK3 w - - 0 1", 8 + 16 + 64 + 7},
        // Pawn and knight: 0x1a.
        {"7k/8/8/8/8/2P5/4N3/4K3 w - - 0 1", 0x1a},
    };
    for (const auto& c : cases) {
        test::setup(c.fen);
        make_maps();
        EXPECT_EQ(map_byte_at(maps_of(0).of(WHITE), sq('d', 4)), c.byte_d4) << c.fen;
        const auto white = recount_attacks(WHITE);
        for (int s = 0; s < 128; ++s) {
            if (!on_board(s)) continue;
            EXPECT_EQ(map_byte_at(maps_of(0).of(WHITE), s), white[s]) << c.fen << " " << test::square_name(s);
        }
    }
}

TEST(AttackMaps, BishopRayFromCorner) {
    test::setup("7k/8/8/8/8/8/8/B3K3 w - - 0 1");
    make_maps();
    for (int s = sq('b', 2); s <= H8; s += 17)
        EXPECT_EQ(map_byte_at(maps_of(0).of(WHITE), s), 16 + 1) << test::square_name(s);
    // The h8 king stops the ray; the black king defends nothing of White's.
    EXPECT_EQ(map_byte_at(maps_of(0).of(BLACK), sq('g', 7)), 128 + 1);
}

}  // namespace
}  // namespace vossik
