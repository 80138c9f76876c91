// SPDX-License-Identifier: GPL-3.0-or-later
// Perft: node counts on the standard test positions. perft(n) counts every
// legal move at every level, so it gives the sum of the published leaf counts
// for depths 1..n.
//
// The default run keeps to small depths. The deep suite is disabled; run it
// on demand (Release build) with
//   vossik_tests --gtest_also_run_disabled_tests --gtest_filter='*DeepPerft*'
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"
#include "movegen/move_helpers.h"
#include "movegen/movegen.h"
#include "search/search.h"
#include "support/fixture.h"

namespace vossik {
namespace {

constexpr const char* KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";
constexpr const char* POSITION3 = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -";
constexpr const char* POSITION4 = "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1";
constexpr const char* POSITION4_MIRRORED = "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1";
constexpr const char* POSITION5 = "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8";
constexpr const char* POSITION6 = "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10";
constexpr const char* PROMOTIONS = "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1";

// perft(depth) from a FEN; the position must be unchanged afterwards.
int64_t perft_nodes(const char* fen, int depth) {
    test::setup(fen);
    const auto before = movetest::snapshot();
    reset_search_ply();
    const int64_t count = int64_t(perft(depth));
    EXPECT_EQ(movetest::diff(movetest::snapshot(), before), "") << fen << " depth " << depth;
    EXPECT_EQ(search_ply, 0);
    return count;
}

struct PerftCase {
    const char* fen;
    std::vector<int64_t> leaves;  // published leaf counts for depths 1, 2, ...
};

// Checks perft at every depth up to the last published count.
void check_sums(const PerftCase& c) {
    int64_t sum = 0;
    for (size_t d = 1; d <= c.leaves.size(); ++d) {
        sum += c.leaves[d - 1];
        EXPECT_EQ(perft_nodes(c.fen, int(d)), sum) << c.fen << " depth " << d;
    }
}

TEST(Perft, StandardPositionsAtSmallDepths) {
    const std::vector<PerftCase> cases = {
        {START_FEN, {20, 400, 8902, 197281}},
        {KIWIPETE, {48, 2039, 97862}},
        {POSITION3, {14, 191, 2812, 43238}},
        {POSITION4, {6, 264, 9467}},
        {POSITION4_MIRRORED, {6, 264, 9467}},
        {POSITION5, {44, 1486, 62379}},
        {POSITION6, {46, 2079}},
        {PROMOTIONS, {24, 496, 9483}},
    };
    for (const auto& c : cases) check_sums(c);
    EXPECT_EQ(perft_nodes(START_FEN, 0), 0);
}

// Small positions for single rules, where only the count at the last depth
// is published: it is the difference of two sums.
struct LeafCase {
    const char* fen;
    int depth;
    int64_t leaves;
};

void check_leaves(const LeafCase& c) {
    const int64_t upto = perft_nodes(c.fen, c.depth);
    const int64_t below = perft_nodes(c.fen, c.depth - 1);
    EXPECT_EQ(upto - below, c.leaves) << c.fen << " depth " << c.depth;
}

TEST(Perft, RuleCornerPositions) {
    const std::vector<LeafCase> cases = {
        {"K1k5/8/P7/8/8/8/8/8 w - - 0 1", 6, 2217},       // self-stalemate
        {"8/8/2k5/5q2/5n2/8/5K2/8 b - - 0 1", 4, 23527},  // double check
    };
    for (const auto& c : cases) check_leaves(c);
}

TEST(Perft, MateAndStalemateCountNothing) {
    for (const char* fen : {
             "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3",  // mated
             "R5k1/5ppp/8/8/8/8/8/6K1 b - -",                                  // mated on the back rank
             "7k/5Q2/6K1/8/8/8/8/8 b - -",                                     // stalemate
             "k7/8/1Q6/8/8/8/8/7K b - -",                                      // stalemate in the corner
         })
        for (int depth = 1; depth <= 3; ++depth) EXPECT_EQ(perft_nodes(fen, depth), 0) << fen << " depth " << depth;
}

// ---- Deep suite (disabled by default, see the top of the file) ------------------------

TEST(DeepPerft, DISABLED_StandardPositions) {
    const std::vector<PerftCase> cases = {
        {START_FEN, {20, 400, 8902, 197281, 4865609}},
        {KIWIPETE, {48, 2039, 97862, 4085603}},
        {POSITION3, {14, 191, 2812, 43238, 674624, 11030083}},
        {POSITION4, {6, 264, 9467, 422333, 15833292}},
        {POSITION4_MIRRORED, {6, 264, 9467, 422333}},
        {POSITION5, {44, 1486, 62379, 2103487}},
        {POSITION6, {46, 2079, 89890, 3894594}},
        {PROMOTIONS, {24, 496, 9483, 182838, 3605103}},
    };
    for (const auto& c : cases) {
        int64_t sum = 0;
        for (int64_t n : c.leaves) sum += n;
        EXPECT_EQ(perft_nodes(c.fen, int(c.leaves.size())), sum) << c.fen;
    }
}

// The largest counts: several hundred million nodes.
TEST(DeepPerft, DISABLED_LargestCounts) {
    EXPECT_EQ(perft_nodes(START_FEN, 6), 20 + 400 + 8902 + 197281 + 4865609 + 119060324);
    EXPECT_EQ(perft_nodes(KIWIPETE, 5), 48 + 2039 + 97862 + 4085603 + 193690690);
    EXPECT_EQ(perft_nodes(POSITION5, 5), 44 + 1486 + 62379 + 2103487 + 89941194);
    EXPECT_EQ(perft_nodes(POSITION6, 5), 46 + 2079 + 89890 + 3894594 + 164075551);
}

TEST(DeepPerft, DISABLED_RuleCornerPositions) {
    const std::vector<LeafCase> cases = {
        {"8/5bk1/8/2Pp4/8/1K6/8/8 w - d6 0 1", 6, 824064},          // illegal en passant
        {"8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1", 6, 1440467},        // en passant gives check
        {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", 6, 661072},              // short castling gives check
        {"3k4/8/8/8/8/8/8/R3K3 w Q - 0 1", 6, 803711},              // long castling gives check
        {"r3k2r/1b4bq/8/8/8/8/7B/R3K2R w KQkq - 0 1", 4, 1274206},  // castling rights
        {"r3k2r/8/3Q4/8/8/5q2/8/R3K2R b KQkq - 0 1", 4, 1720476},   // castling prevented
        {"2K2r2/4P3/8/8/8/8/8/3k4 w - - 0 1", 6, 3821001},          // promote out of check
        {"8/8/1P2K3/8/2n5/1q6/8/5k2 b - - 0 1", 5, 1004658},        // discovered check
        {"4k3/1P6/8/8/8/8/K7/8 w - - 0 1", 6, 217342},              // promote to give check
        {"8/P1k5/K7/8/8/8/8/8 w - - 0 1", 6, 92683},                // under-promote to give check
        {"8/k1P5/8/1K6/8/8/8/8 w - - 0 1", 7, 567584},              // stalemate and checkmate
    };
    for (const auto& c : cases) check_leaves(c);
}

}  // namespace
}  // namespace vossik
