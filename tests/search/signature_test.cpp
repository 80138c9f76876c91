// SPDX-License-Identifier: GPL-3.0-or-later
// The fixed-depth signature: every benchmark position searched as `bench`
// does (iterate's fixed iterations 1 to 7, each with the full window), from a table cleared
// by a resize to 4 megabytes (262142 entries), with cleared killers and
// extension fields, and with a clock that never reaches stop_time.
//
// The expected node counts, scores and best moves were taken from the engine
// and pin down the whole search: ordering, pruning, extensions, the table,
// the evaluation and the move generator. They change only when the search
// deliberately changes, and the commit that changes them says why.
#include <cstdio>

#include "search/search_support.h"

namespace vossik::searchtest {
namespace {

constexpr int kSignatureDepth = 7;

struct SignatureEntry {
    int64_t nodes;
    int score;
    const char* best;
};

constexpr SignatureEntry kSignature[BENCH_COUNT] = {
    {14103, 46, "g1f3"},   {28986, 0, "e8d7"},    {121393, 54, "b5d3"}, {62679, 19, "g4f6"},  {126724, 3, "a8d8"},
    {482139, 195, "h2h4"}, {399532, -76, "h3h4"}, {61071, -9, "a4c5"},  {54974, 171, "e7d8"}, {36180, 357, "d2c3"},
};
constexpr int64_t kSignatureTotal = 1387781;

class SearchSignatureTest : public SearchFixture {
protected:
    static SignatureEntry search_position(int index) {
        test::setup(bench_positions[index]);
        forget_previous_searches();
        SearchReport last{};
        test::capture([&last] { last = iterate(SearchLimits{kSignatureDepth, 0, Iterations::FIXED}, quiet_shell); });
        EXPECT_EQ(stop_flag, 0);
        EXPECT_EQ(last.depth, kSignatureDepth);
        return SignatureEntry{last.nodes, last.score, nullptr};
    }
};

TEST_F(SearchSignatureTest, BenchPositionsAtFixedDepth) {
    int64_t total = 0;
    for (int i = 0; i < BENCH_COUNT; ++i) {
        SCOPED_TRACE(bench_positions[i]);
        const SignatureEntry got = search_position(i);
        EXPECT_EQ(got.nodes, kSignature[i].nodes) << "position " << i;
        EXPECT_EQ(got.score, kSignature[i].score) << "position " << i;
        EXPECT_EQ(text_of(pv_table[0][0]), kSignature[i].best) << "position " << i;
        total += got.nodes;
    }
    EXPECT_EQ(total, kSignatureTotal);
    std::printf("signature: %lld nodes at depth %d\n", static_cast<long long>(total), kSignatureDepth);

    // The same search again after all the others gives the same figures:
    // nothing left over from earlier searches reaches it.
    const SignatureEntry again = search_position(0);
    EXPECT_EQ(again.nodes, kSignature[0].nodes);
    EXPECT_EQ(again.score, kSignature[0].score);
}

}  // namespace
}  // namespace vossik::searchtest
