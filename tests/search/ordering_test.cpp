// SPDX-License-Identifier: GPL-3.0-or-later
// Move ordering: the picker's scan and swap, the scoring table and the
// cutoff bookkeeping of killers and history.
#include <utility>

#include "search/search_support.h"

namespace vossik::searchtest {
namespace {

class OrderingTest : public SearchFixture {
protected:
    void SetUp() override {
        SearchFixture::SetUp();
        for (auto& r : search_stack) r.killer1 = r.killer2 = r.mate_killer = 0;
    }
    void TearDown() override {
        for (auto& r : search_stack) r.killer1 = r.killer2 = r.mate_killer = 0;
        std::memset(history, 0, sizeof history);
        hist = 0;
        SearchFixture::TearDown();
    }

    // A hand-made list of (move, score) at ply 2, starting at entry `begin`.
    static void make_list(int begin, const std::vector<std::pair<Move, int32_t>>& entries) {
        search_ply = 2;
        ply_stack[2].list_begin = begin;
        ply_stack[3].list_begin = begin + int(entries.size());
        for (size_t i = 0; i < entries.size(); ++i)
            move_buffer[begin + i] = MoveEntry{entries[i].first, entries[i].second};
        search_stack[2].pick_first = begin;
        search_stack[2].pick_last = begin + int(entries.size()) - 1;
        search_stack[2].only_zero_left = false;
    }

    // Evaluates (for the attack maps the capture estimate reads) and scores.
    static void score_position(const char* fen, Move hash_move = 0) {
        test::setup(fen);
        init_search();
        evaluate();
        generate_moves();
        score_moves(maps_of(search_ply), hash_move);
    }

    static int32_t score_of(Move m) {
        for (int i = list_start(); i < list_end(); ++i)
            if (move_buffer[i].move == m) return move_buffer[i].score;
        ADD_FAILURE() << "move " << text_of(m) << " not in the list";
        return -2;
    }
};

// Equal top scores: the earliest entry wins; each pick swaps with the last
// unpicked entry; -1 is never picked.
TEST_F(OrderingTest, PickScansStrictlyGreaterAndSwapsWithLast) {
    const Move a = move_word("a1b2"), b = move_word("a1c3"), c = move_word("a1d4"), d = move_word("a1e5"),
               e = move_word("a1f6");
    make_list(100, {{a, 5}, {b, 9}, {c, 9}, {d, 3}, {e, -1}});
    std::vector<Move> picked;
    for (int i = 0; i < 5; ++i) picked.push_back(pick_move());
    EXPECT_EQ(picked, (std::vector<Move>{b, c, a, d, 0}));
    // The picked ones collect at the end in reverse order of picking, with -1.
    const std::vector<std::pair<Move, int32_t>> expected = {{e, -1}, {d, -1}, {a, -1}, {c, -1}, {b, -1}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(move_buffer[100 + i].move, expected[i].first) << "entry " << i;
        EXPECT_EQ(move_buffer[100 + i].score, expected[i].second) << "entry " << i;
    }
    EXPECT_EQ(search_stack[2].pick_last, 100);  // the -1 entry is still unpicked
}

TEST_F(OrderingTest, PickExhaustion) {
    // Scores of 0 are picked; after the last one pick_last lies before list_begin.
    const Move a = move_word("a1b2"), b = move_word("a1c3"), c = move_word("a1d4");
    make_list(40, {{a, 0}, {b, 0}});
    EXPECT_EQ(pick_move(), a);
    EXPECT_EQ(pick_move(), b);
    EXPECT_EQ(search_stack[2].pick_last, 39);
    EXPECT_EQ(pick_move(), 0u);
    EXPECT_EQ(pick_move(), 0u);

    // After a pick of 0 the next 0 is still found past a -1 entry, and -1 is never picked.
    make_list(40, {{a, 0}, {b, -1}, {c, 0}});
    EXPECT_EQ(pick_move(), a);
    EXPECT_EQ(pick_move(), c);
    EXPECT_EQ(pick_move(), 0u);
    EXPECT_EQ(search_stack[2].pick_last, 40);

    // An empty list scored by score_moves is exhausted at once.
    test::setup("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    reset_search_ply();
    ply_stack[0].list_begin = 7;
    ply_stack[1].list_begin = 7;
    score_moves(maps_of(search_ply), 0);
    EXPECT_EQ(search_stack[0].pick_last, 6);
    EXPECT_EQ(pick_move(), 0u);
}

// The capture rows of the scoring table with their worked numbers.
TEST_F(OrderingTest, CaptureScores) {
    struct Case {
        const char* fen;
        const char* move;
        int32_t score;
    };
    const Case cases[] = {
        {"4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1", "e4d5", 800950},    // pawn takes queen
        {"r3k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", 750530},      // rook takes rook
        {"4k3/8/8/8/8/2n5/8/2Q1K3 w - - 0 1", "c1c3", 599280},    // queen takes a loose knight
        {"4k3/8/8/8/1p6/2n5/8/2Q1K3 w - - 0 1", "c1c3", 549280},  // ... a knight guarded by a pawn
        {"4k3/8/8/1Pp5/8/8/8/4K3 w - c6 0 1", "b5c6", 549900},    // en passant: V = 0
        {"4k3/8/8/8/8/8/3p4/4K3 w - - 0 1", "e1d2", 590100},      // king takes a loose pawn
    };
    for (const auto& c : cases) {
        score_position(c.fen);
        const Move m = find_move(c.move);
        ASSERT_NE(m, 0u) << c.fen << " " << c.move;
        ASSERT_TRUE(m & MOVE_CAPTURE) << c.move;
        score_moves(maps_of(search_ply), 0);
        EXPECT_EQ(score_of(m), c.score) << c.fen << " " << c.move;
    }
}

TEST_F(OrderingTest, HashMoveKillersAndHistory) {
    const char* fen = "4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1";
    test::setup(fen);
    const Move capture = find_move("e4d5");
    const Move k1 = find_move("e1d1"), k2 = find_move("e1f1"), mk = find_move("e1e2"), quiet = find_move("e1f2");
    ASSERT_TRUE(capture && k1 && k2 && mk && quiet);

    // The hash move scores 1000000, a capture or a killer alike.
    score_position(fen, capture);
    EXPECT_EQ(score_of(capture), 1000000);
    search_stack[0].killer1 = k1;
    score_moves(maps_of(search_ply), k1);
    EXPECT_EQ(score_of(k1), 1000000);

    // A capture is scored as a capture even when it is a killer.
    search_stack[0].killer1 = capture;
    search_stack[0].killer2 = k2;
    search_stack[0].mate_killer = mk;
    score_moves(maps_of(search_ply), 0);
    EXPECT_EQ(score_of(capture), 800950);
    EXPECT_EQ(score_of(k2), 400000);
    EXPECT_EQ(score_of(mk), 900000);

    // mate_killer before killer1; then killer1, killer2.
    search_stack[0].killer1 = mk;
    score_moves(maps_of(search_ply), 0);
    EXPECT_EQ(score_of(mk), 900000);
    search_stack[0].mate_killer = 0;
    score_moves(maps_of(search_ply), 0);
    EXPECT_EQ(score_of(mk), 500000);

    // History: (counter * 256) / (hist + 1) in unsigned arithmetic.
    search_stack[0].killer1 = search_stack[0].killer2 = 0;
    score_moves(maps_of(search_ply), 0);
    EXPECT_EQ(score_of(quiet), 0);  // a fresh search: hist 0, every counter 0
    const int from = move_from(quiet), to = move_to(quiet);
    struct HistoryCase {
        uint32_t counter, hist;
        int32_t score;
    };
    const HistoryCase history_cases[] = {
        {10, 10, 232},                // 2560 / 11
        {7, 0, 1792},                 // hist 0 divides by 1
        {0x01000000, 0x01000000, 0},  // the product wraps to 0
        {20000000, 20000000, 41},     // 5120000000 wraps to 825032704; / 20000001
        {0x7fffffff, 0x7fffffff, 1},  // 0xffffff00 / 0x80000000
        {0x80000000, 0x80000000, 0},
        {0x00ffffff, 0x00ffffff, 255},
    };
    for (const auto& h : history_cases) {
        history[WHITE][from][to] = h.counter;
        history[BLACK][from][to] = 12345;  // the other side's counter is not read
        hist = h.hist;
        score_moves(maps_of(search_ply), 0);
        EXPECT_EQ(score_of(quiet), h.score) << "counter " << h.counter << " hist " << h.hist;
    }
}

TEST_F(OrderingTest, RecordCutoff) {
    test::setup("4k3/8/8/8/8/8/8/4K3 b - - 0 1");
    search_ply = 3;
    const Move old1 = move_word("a7a6"), old2 = move_word("b7b6"), old_mate = move_word("d8h4");
    const Move m = move_word("e7e6"), n = move_word("e7f7");
    const int e7 = sq("e7"), e6 = sq("e6"), f7 = sq("f7");
    search_stack[3] = SearchPly{};
    search_stack[3].killer1 = old1;
    search_stack[3].killer2 = old2;
    search_stack[3].mate_killer = old_mate;
    std::memset(history, 0, sizeof history);
    hist = 0;

    record_cutoff(m, 32667, 8);  // below the mate limit: the killers move on
    EXPECT_EQ(search_stack[3].killer1, m);
    EXPECT_EQ(search_stack[3].killer2, old1);
    EXPECT_EQ(search_stack[3].mate_killer, old_mate);
    EXPECT_EQ(history[BLACK][e7][e6], 8u);
    EXPECT_EQ(history[WHITE][e7][e6], 0u);
    EXPECT_EQ(hist, 8u);

    record_cutoff(n, 32668, 6);  // a mate score: mate_killer only
    EXPECT_EQ(search_stack[3].mate_killer, n);
    EXPECT_EQ(search_stack[3].killer1, m);
    EXPECT_EQ(search_stack[3].killer2, old1);
    EXPECT_EQ(history[BLACK][e7][f7], 6u);
    EXPECT_EQ(hist, 8u);  // 6 is not above 8

    record_cutoff(m, -32767, 4);  // the same move again: both killers hold it
    EXPECT_EQ(search_stack[3].killer1, m);
    EXPECT_EQ(search_stack[3].killer2, m);
    EXPECT_EQ(history[BLACK][e7][e6], 12u);
    EXPECT_EQ(hist, 12u);
    EXPECT_EQ(search_stack[2].killer1, 0u);  // other plies untouched
    EXPECT_EQ(search_stack[4].killer1, 0u);

    // hist follows the largest counter in unsigned comparison.
    history[BLACK][e7][f7] = 0x7ffffffc;
    record_cutoff(n, 0, 8);
    EXPECT_EQ(history[BLACK][e7][f7], 0x80000004u);
    EXPECT_EQ(hist, 0x80000004u);
}

// The history score divides by one divisor for a whole list through its
// reciprocal; the quotient must be the exact one for every 32-bit pair.
TEST(HistoryDivision, ReciprocalGivesTheExactQuotient) {
    const uint32_t divisors[] = {2,           3,           5,           7,           10,         255,
                                 256,         257,         65535,       65536,       65537,      1000000007u,
                                 0x7fffffffu, 0x80000000u, 0x80000001u, 0xfffffffeu, 0xffffffffu};
    for (uint32_t d : divisors) {
        const uint64_t r = reciprocal_of(d);
        const uint32_t numerators[] = {0,           1,           d - 1,       d,
                                       d + 1,       2 * d - 1,   2 * d,       0x7fffffffu,
                                       0x80000000u, 0xfffffffeu, 0xffffffffu, 0xffffffffu - 0xffffffffu % d - 1};
        for (uint32_t n : numerators) EXPECT_EQ(divide_by_reciprocal(n, r), n / d) << n << " / " << d;
    }
    uint64_t x = 0x9e3779b97f4a7c15ull;  // xorshift: fixed pairs, spread over all magnitudes
    for (int i = 0; i < 200000; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        const uint32_t n = uint32_t(x), d = uint32_t(x >> 32) >> (i % 31);
        if (d < 2) continue;
        ASSERT_EQ(divide_by_reciprocal(n, reciprocal_of(d)), n / d) << n << " / " << d;
    }
}

}  // namespace
}  // namespace vossik::searchtest
