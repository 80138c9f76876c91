// SPDX-License-Identifier: GPL-3.0-or-later
// Transposition table: probe and store rules, mate-score conversion, the
// 16-bit score field, replacement, and the index modulo the entry count
// (found without a division).
#include <cstdlib>
#include <vector>

#include "search/search_support.h"

namespace vossik::searchtest {
namespace {

class HashTableTest : public SearchFixture {
protected:
    void SetUp() override {
        SearchFixture::SetUp();
        test::setup("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
        resize_hash(4);
        search_age = 9;
        hash_key = 0x123456789abcdefULL;
    }
    static HashEntry& entry() { return hash_table[hash_key % uint64_t(hash_count)]; }
};

constexpr Move kMove = move_word("c2e4", MOVE_PAWN);  // a move word with a flag bit, 24 bits

TEST_F(HashTableTest, ProbeRules) {
    struct Case {
        const char* what;
        int store_depth, store_score, bound;
        int probe_depth, alpha, beta;
        bool cutoff;
        int score;
        bool no_null;
    };
    const Case cases[] = {
        {"exact, deep enough", 8, 37, BOUND_EXACT, 8, 100, 200, true, 37, false},
        {"exact, too shallow: move only", 8, 37, BOUND_EXACT, 9, -100, 100, false, 0, false},
        {"lower reaching beta", 8, 150, BOUND_LOWER, 4, 0, 150, true, 150, false},
        {"lower below beta", 8, 149, BOUND_LOWER, 4, 0, 150, false, 0, false},
        {"lower too shallow", 8, 500, BOUND_LOWER, 12, 0, 150, false, 0, false},
        {"upper at alpha", 8, 0, BOUND_UPPER, 8, 0, 150, true, 0, true},
        {"upper above alpha", 8, 1, BOUND_UPPER, 8, 0, 150, false, 0, true},
        {"upper below beta, too shallow: no null move", 4, 50, BOUND_UPPER, 12, 0, 100, false, 0, true},
        {"upper at beta: null move allowed", 4, 100, BOUND_UPPER, 12, 0, 100, false, 0, false},
        {"upper above beta, deep enough, not at alpha", 8, 120, BOUND_UPPER, 8, 0, 100, false, 0, false},
        // The null-move test reads the raw entry: stored 32500 at ply 0 is
        // 32460 at ply 40, below beta, but the raw score is not.
        {"upper, raw mate score at beta", 4, 32500, BOUND_UPPER, 12, 0, 32480, false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        resize_hash(4);
        reset_search_ply();
        store_hash(c.store_depth, c.store_score, c.bound, kMove);
        if (c.store_score == 32500) search_ply = 40;
        const HashProbe r = probe_hash(c.probe_depth, c.alpha, c.beta);
        EXPECT_EQ(r.cutoff, c.cutoff);
        if (c.cutoff) {
            EXPECT_EQ(r.score, c.score);
        }
        EXPECT_EQ(r.move, kMove);
        EXPECT_EQ(r.no_null, c.no_null);
    }
}

// What a store keeps comes back whole from a probe, for every bound and in
// every generation (the age fills the top of the entry's word): the move with
// all its bits, the score and the bound at the stored depth, and the move
// alone one ply deeper. Another key at the same index misses.
TEST_F(HashTableTest, StoredEntryReadsBackWhole) {
    const Move promotion = move_word("b7a8q", MOVE_PAWN | MOVE_CAPTURE);  // the high flag and promotion bits
    for (const uint32_t age : {0u, 9u, 63u})
        for (const int bound : {BOUND_UPPER, BOUND_LOWER, BOUND_EXACT}) {
            SCOPED_TRACE(testing::Message() << "age " << age << " bound " << bound);
            resize_hash(4);
            search_age = age;
            store_hash(12, -77, bound, promotion);
            // A window that the bound decides: below the score for a lower
            // bound, above it for an upper bound.
            const int alpha = bound == BOUND_LOWER ? -200 : -77, beta = bound == BOUND_UPPER ? 100 : -77;
            const HashProbe hit = probe_hash(12, alpha, beta);
            EXPECT_TRUE(hit.cutoff);
            EXPECT_EQ(hit.score, -77);
            EXPECT_EQ(hit.move, promotion);
            EXPECT_EQ(hit.no_null, bound == BOUND_UPPER);
            const HashProbe deeper = probe_hash(13, alpha, beta);
            EXPECT_FALSE(deeper.cutoff);
            EXPECT_EQ(deeper.move, promotion);
            // A shallower store of the same generation leaves the entry.
            store_hash(11, 5, BOUND_EXACT, kMove);
            EXPECT_EQ(probe_hash(12, alpha, beta).move, promotion);
        }

    hash_key += uint64_t(hash_count);
    const HashProbe r = probe_hash(4, -500, 500);
    EXPECT_FALSE(r.cutoff);
    EXPECT_EQ(r.move, 0u);
    EXPECT_FALSE(r.no_null);
}

// A mate 5 plies below a node at ply 3: 32767 - 8 = 32759 is held as 32762
// and read at ply 7 as 32755; scores below the mate limit are kept as they are.
TEST_F(HashTableTest, MateScoresRelativeToTheStoredPosition) {
    struct Case {
        int score, store_ply, raw, probe_ply, probed;
    };
    const Case cases[] = {
        {32759, 3, 32762, 7, 32755}, {-32759, 3, -32762, 7, -32755}, {32468, 3, 32471, 0, 32471},
        {32467, 3, 32467, 7, 32467}, {-32468, 3, -32471, 2, -32469}, {-32467, 3, -32467, 7, -32467},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score);
        resize_hash(4);
        search_ply = c.store_ply;
        store_hash(8, c.score, BOUND_EXACT, kMove);
        EXPECT_EQ(entry().score, c.raw);
        search_ply = c.probe_ply;
        const HashProbe r = probe_hash(8, -32767, 32767);
        EXPECT_TRUE(r.cutoff);
        EXPECT_EQ(r.score, c.probed);
    }
}

// A futility node with every move pruned returns -32767; at ply 5 the
// conversion gives -32772, which the 16-bit field holds as 32764: wrapped,
// not clamped. Read back at ply 5 it is then a winning mate score.
TEST_F(HashTableTest, OutOfRangeMateScoreWrapsInSixteenBits) {
    search_ply = 5;
    store_hash(8, -32767, BOUND_UPPER, 0);
    EXPECT_EQ(entry().score, 32764);
    const HashProbe r = probe_hash(8, 32760, 32767);
    EXPECT_TRUE(r.cutoff);  // an upper bound of 32759, at or below alpha
    EXPECT_EQ(r.score, 32759);
    EXPECT_TRUE(r.no_null);
}

TEST_F(HashTableTest, Replacement) {
    // Within one search a shallower result does not replace a deeper entry...
    store_hash(12, 10, BOUND_EXACT, kMove);
    store_hash(8, 20, BOUND_LOWER, move_word("a1c3"));
    EXPECT_EQ(entry().depth, 12);
    EXPECT_EQ(entry().score, 10);
    EXPECT_EQ(entry().word & 0xffffff, kMove);
    // ... one at least as deep does.
    store_hash(12, 30, BOUND_UPPER, 0);
    EXPECT_EQ(entry().score, 30);
    EXPECT_EQ((entry().word >> 24) & 3, uint32_t(BOUND_UPPER));
    store_hash(16, 40, BOUND_EXACT, kMove);
    EXPECT_EQ(entry().depth, 16);

    // In the next search any result replaces it, also for another key at the same index.
    init_search();  // raises search_age
    hash_key = 0x123456789abcdefULL;
    store_hash(4, 50, BOUND_LOWER, move_word("a1d4"));
    EXPECT_EQ(entry().depth, 4);
    EXPECT_EQ(entry().score, 50);
    EXPECT_EQ(entry().word >> 26, 10u);
    const uint64_t first = hash_key;
    hash_key = first + uint64_t(hash_count);
    store_hash(4, 60, BOUND_EXACT, move_word("a1e5"));  // same age, same depth: replaces
    EXPECT_EQ(entry().key, hash_key);
    hash_key = first;
    EXPECT_EQ(probe_hash(4, -500, 500).move, 0u);  // the first key now misses
}

// The index is the key modulo the entry count: 262144 entries from the
// start-up allocation, 262142 after a resize to 4 megabytes.
TEST_F(HashTableTest, EntryCountAtStartUpAndAfterResize) {
    alloc_hash();  // the allocation start-up makes
    EXPECT_EQ(hash_count, 262144);
    hash_key = 5;
    store_hash(8, 1, BOUND_EXACT, kMove);
    EXPECT_EQ(&entry(), &hash_table[5]);
    hash_key = 5 + 262144;
    EXPECT_EQ(probe_hash(8, -500, 500).move, 0u);  // collides with key 5: a miss
    hash_key = 5 + 262142;
    store_hash(8, 2, BOUND_EXACT, kMove);
    EXPECT_EQ(&entry(), &hash_table[3]);

    resize_hash(4);
    EXPECT_EQ(hash_count, 262142);
    hash_key = 5;
    EXPECT_EQ(probe_hash(8, -500, 500).move, 0u);  // the resize cleared the table
    store_hash(8, 3, BOUND_EXACT, kMove);
    hash_key = 5 + 262142;
    EXPECT_EQ(&entry(), &hash_table[5]);
    hash_key = 5 + 262144;
    EXPECT_EQ(&entry(), &hash_table[7]);

    resize_hash(16);
    EXPECT_EQ(hash_count, 16 * 65536 - 2);
}

// The remainder through the reciprocal is key % n for the entry count of
// every table the Hash option gives (and of larger ones), the start-up count,
// keys at and next to multiples of n, the ends of the key range, and a stream
// of random keys.
TEST(HashIndexTest, RemainderByReciprocalIsTheRemainder) {
    std::vector<uint64_t> counts = {2, 3, 7, uint64_t(STARTUP_HASH_COUNT), (uint64_t(1) << 31) - 1};
    for (uint64_t mb = 1; mb <= 1024; ++mb) counts.push_back(mb * 65536 - 2);
    uint64_t state = 0x9e3779b97f4a7c15ULL;
    const auto next_key = [&state] {  // splitmix64
        uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    };
    for (const uint64_t n : counts) {
        SCOPED_TRACE(n);
        const uint64_t m = remainder_reciprocal(n);
        const uint64_t q = UINT64_MAX / n;
        const uint64_t edges[] = {0, 1, n - 1, n, n + 1, q * n - 1, q * n, UINT64_MAX - 1, UINT64_MAX};
        // The high half from 32-bit halves, which WebAssembly uses, gives the same quotient.
        const auto check = [n, m](uint64_t key) {
            ASSERT_EQ(remainder_by_reciprocal(key, n, m), key % n) << key;
            ASSERT_EQ(mul_high_halves(key, m), uint64_t((unsigned __int128)key * m >> 64)) << key;
        };
        for (const uint64_t key : edges) check(key);
        for (int i = 0; i < 20000 && !HasFatalFailure(); ++i) check(next_key());
        if (HasFatalFailure()) return;
    }
    // The halves' carries at their limits.
    const uint64_t operands[] = {0, 1, 0xffffffff, uint64_t(1) << 32, 0x100000001, UINT64_MAX - 1, UINT64_MAX};
    for (const uint64_t a : operands)
        for (const uint64_t b : operands)
            ASSERT_EQ(mul_high_halves(a, b), uint64_t((unsigned __int128)a * b >> 64)) << a << " * " << b;
}

// Every size the Hash option takes indexes its table by key % count.
TEST_F(HashTableTest, EveryOptionSizeIndexesByTheRemainder) {
    for (int mb = 4; mb <= 128; ++mb) {
        SCOPED_TRACE(mb);
        resize_hash(mb);
        for (const uint64_t key :
             {uint64_t{0x123456789abcdef}, uint64_t{0xfedcba9876543210}, uint64_t(hash_count) * 977 - 1}) {
            hash_key = key;
            store_hash(8, 1, BOUND_EXACT, kMove);
            ASSERT_EQ(entry().key, key);
        }
    }
}

}  // namespace
}  // namespace vossik::searchtest
