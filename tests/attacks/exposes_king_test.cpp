// SPDX-License-Identifier: GPL-3.0-or-later
// exposes_king (after the move) and quiet_move_exposes_king (before a quiet
// move) against the full attack test: for every pseudo-legal move of
// positions not in check, along random games from positions rich in pins,
// en-passant captures, castling and king walks.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "board/board.h"
#include "eval/eval.h"
#include "movegen/movegen.h"
#include "support/fixture.h"

namespace vossik {
namespace {

const char* const exposes_king_starts[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",  // en passant along the rank of both kings
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "4k3/8/8/2KPp2r/8/8/8/8 w - e6 0 1",  // en-passant capture that opens the rank
    "4k3/4r3/8/8/4N3/8/4K3/8 w - - 0 1",  // pinned knight
    "8/8/8/1k6/8/3b4/2P5/1K6 w - - 0 1",  // pinned pawn on a diagonal
};

TEST(ExposesKing, AgreesWithAttackTestOverRandomGames) {
    std::mt19937 rng(20240611);
    int compared = 0, compared_before = 0;
    for (const char* start : exposes_king_starts) {
        for (int game = 0; game < 20; ++game) {
            test::setup(start);
            ply_stack[0].material = board_material();
            std::vector<Move> played;
            for (int step = 0; step < 40 && search_ply < PLY_STACK_SIZE - 2; ++step) {
                evaluate();  // this ply's maps
                const int p = search_ply;
                const bool in_check = attacked_by(xside, king_square(side)) != 0;
                if (in_check) generate_evasions(maps_of(p));
                else generate_moves();
                std::vector<Move> legal;
                for (int i = list_start(); i < list_end(); ++i) {
                    const Move m = move_buffer[i].move;
                    const bool quiet = !(m & MOVE_CAPTURE) && !move_promo(m);
                    const int before = !in_check && quiet ? quiet_move_exposes_king(m, maps_of(p).of(xside)) : -1;
                    make_move(m);
                    const int full = attacked_by(side, king_square(xside));
                    if (!in_check) {
                        ASSERT_EQ(exposes_king(m, maps_of(p).of(side)), full)
                            << start << " game " << game << " step " << step << " move " << move_to_text(m);
                        ++compared;
                    }
                    if (before >= 0) {
                        ASSERT_EQ(before, full) << "before the move: " << start << " game " << game << " step " << step
                                                << " move " << move_to_text(m);
                        ++compared_before;
                    }
                    unmake_move(m);
                    if (!full) legal.push_back(m);
                }
                if (legal.empty()) break;
                const Move m = legal[rng() % legal.size()];
                make_move(m);
                played.push_back(m);
            }
        }
    }
    EXPECT_GT(compared, 10000);
    EXPECT_GT(compared_before, 5000);
}

}  // namespace
}  // namespace vossik
