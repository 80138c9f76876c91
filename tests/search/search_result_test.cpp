// SPDX-License-Identifier: GPL-3.0-or-later
// Searches that must find a known result: mates, a repetition, stalemate,
// checkmate at the root, and which report lines iterate prints.
#include "search/search_support.h"

namespace vossik::searchtest {
namespace {

class SearchResultTest : public SearchFixture {
protected:
    // A fresh search of a position to max_depth, its report lines returned.
    static std::vector<std::string> run(const char* fen, int depth, int uci) {
        test::setup(fen);
        forget_previous_searches();
        max_depth = depth;
        uci_mode = uci;
        return lines_of(test::capture([] { run_search(); }));
    }
};

TEST_F(SearchResultTest, FindsMates) {
    struct Case {
        const char* fen;
        int depth;
        const char* best;
        int moves;
    };
    const Case cases[] = {
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 2, "a1a8", 1},          // back rank
        {"2r3k1/5ppp/8/8/8/8/3R4/3R2K1 w - - 0 1", 3, "d2d8", 2},     // Rd8+ Rxd8 Rxd8#
        {"1rr3k1/5ppp/8/8/8/3Q4/3R4/3R2K1 w - - 0 1", 5, "d3d8", 3},  // Qd8+ Rxd8 Rxd8+ Rxd8 Rxd8#
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        const auto lines = run(c.fen, c.depth, 1);
        ASSERT_FALSE(lines.empty());
        const std::string expected =
            "info depth " + std::to_string(c.depth) + " score mate " + std::to_string(c.moves) + " time 0 nodes ";
        EXPECT_EQ(lines.back().substr(0, expected.size()), expected) << lines.back();
        EXPECT_EQ(text_of(pv_table[0][0]), c.best);
        EXPECT_NE(lines.back().find(" pv " + std::string(c.best) + " "), std::string::npos) << lines.back();

        // The console line shows the root-relative score: 32767 less the plies.
        const auto console = run(c.fen, c.depth, 0);
        ASSERT_GE(console.size(), 4u);
        const std::string score = std::to_string(32767 - (2 * c.moves - 1));
        EXPECT_EQ(console[console.size() - 4].substr(0, 11),
                  std::string(c.depth < 10 ? "  " : " ") + std::to_string(c.depth) + "   " + score);
    }
}

// A queen down, white's only escape is a king move that repeats the
// position after the first move of the game: it scores 0.
TEST_F(SearchResultTest, RepetitionScoresZero) {
    const char* fen = "k7/8/8/1q6/8/8/8/6K1 w - - 0 1";
    const auto lost = run(fen, 3, 1);
    ASSERT_FALSE(lost.empty());
    EXPECT_EQ(lost.back().find("info depth 3 score cp -"), 0u) << lost.back();

    test::setup(fen);
    forget_previous_searches();
    const auto play = [](const char* text) {
        reset_search_ply();
        const Move m = find_move(text);
        ASSERT_NE(m, 0u) << text;
        make_move(m);
    };
    for (const char* text : {"g1h1", "a8b8", "h1g1", "b8a8"}) play(text);
    reset_search_ply();
    ASSERT_EQ(ply, 4);
    max_depth = 3;
    uci_mode = 1;
    const auto lines = lines_of(test::capture([] { run_search(); }));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().find("info depth 3 score cp 0 "), 0u) << lines.back();
    EXPECT_EQ(text_of(pv_table[0][0]), "g1h1");

    // A repeated node scores 0 before the table or the horizon is looked at,
    // and is not counted.
    play("g1h1");
    init_search();
    search_ply = 1;
    store_hash(40, 777, BOUND_EXACT, 0);
    EXPECT_EQ(search(40, -32767, 32767, 1), 0);
    EXPECT_EQ(search(2, -32767, 32767, 1), 0);
    EXPECT_EQ(nodes, 0);
    reset_search_ply();
}

TEST_F(SearchResultTest, StalemateAndCheckmateBelowTheRoot) {
    // White's rook checks on b4; the only reply Qxb4 leaves white stalemated.
    const auto lines = run("rkr5/p1p5/8/8/7R/p7/P2q4/K7 w - - 0 1", 3, 1);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().find("info depth 3 score cp 0 "), 0u) << lines.back();
    EXPECT_EQ(text_of(pv_table[0][0]), "h4b4");

    // search on a stalemated and on a checkmated node; neither is stored.
    struct Case {
        const char* fen;
        int ply, score;
    };
    const Case cases[] = {
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 0, 0},
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 3, 0},
        {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", 0, -32767},
        {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", 3, -32764},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " at ply " + std::to_string(c.ply));
        test::setup(c.fen);
        forget_previous_searches();
        init_search();
        ply_stack[c.ply].list_begin = 0;
        ply_stack[c.ply].material = ply_stack[0].material;
        search_ply = c.ply;
        EXPECT_EQ(search(8, -32767, 32767, 1), c.score);
        EXPECT_EQ(search_ply, c.ply);
        const HashEntry& e = hash_table[hash_key % uint64_t(hash_count)];
        EXPECT_NE(e.key, hash_key);
        reset_search_ply();
    }
}

// Checkmated at the root: every iteration fails low and is searched again,
// there is no early stop, and the report is -32767 with an empty PV.
TEST_F(SearchResultTest, CheckmatedAtTheRoot) {
    const char* fen = "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3";
    const auto lines = run(fen, 3, 1);
    // Depth 1 and 2: their failure lines; depth 3: failure, iteration, final.
    const std::vector<int> depths = {1, 2, 3, 3, 3};
    ASSERT_EQ(lines.size(), depths.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string prefix = "info depth " + std::to_string(depths[i]) + " score mate 0 time 0 nodes ";
        EXPECT_EQ(lines[i].substr(0, prefix.size()), prefix) << lines[i];
        EXPECT_EQ(lines[i].substr(lines[i].size() - 4), " pv ") << lines[i];
    }
    EXPECT_EQ(pv_table[0][0], 0u);
    EXPECT_EQ(pv_length[0], 0);
    EXPECT_EQ(root_moves, 0);

    // Console mode, max_depth 1: the failure line, the final line, the statistics.
    const auto console = run(fen, 1, 0);
    ASSERT_EQ(console.size(), 5u);
    EXPECT_EQ(console[0], "  1  -32767         0         1    ");
    EXPECT_EQ(console[1], "  1  -32767         0         2    ");  // the re-search counted its root
}

// Iterations 1 and 2 print nothing of their own; from 3 on each prints its
// line, and the final line repeats the last one.
TEST_F(SearchResultTest, ReportLinesPerMaxDepth) {
    const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    const auto one = run(start, 1, 1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].find("info depth 1 score cp "), 0u) << one[0];

    const auto three = run(start, 3, 1);
    ASSERT_EQ(three.size(), 2u);
    EXPECT_EQ(three[0].find("info depth 3 score cp "), 0u) << three[0];
    EXPECT_EQ(three[0], three[1]);

    // Console mode: the report line, then the three statistics lines.
    const auto console = run(start, 1, 0);
    ASSERT_EQ(console.size(), 4u);
    EXPECT_EQ(console[0].substr(0, 3), "  1");
    EXPECT_EQ(console[1].find("Time: 0.001  Nodes: "), 0u) << console[1];
    EXPECT_EQ(console[2].find("check "), 0u) << console[2];
    EXPECT_EQ(console[3].find("max hist: "), 0u) << console[3];

    // max_depth 0: no iteration; one line with score 0, iter_depth as it was, no PV.
    iter_depth = 7;
    const auto none = run(start, 0, 1);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0], "info depth 7 score cp 0 time 0 nodes 0 pv ");
}

// The mate in 2 is out of reach of iteration 1 (score s); iteration 2 finds
// it above s + 100, prints the failed window's line and searches again.
TEST_F(SearchResultTest, AspirationFailureLine) {
    const char* fen = "2r3k1/5ppp/8/8/8/8/3R4/3R2K1 w - - 0 1";
    const auto first = run(fen, 1, 0);
    ASSERT_EQ(first.size(), 4u);
    const int s = std::stoi(first[0].substr(3, 8));
    ASSERT_LT(s, 32764 - 100);

    const auto lines = run(fen, 2, 1);
    ASSERT_EQ(lines.size(), 2u);
    const std::string prefix = "info depth 2 score mate 2 time 0 nodes ";
    for (const auto& line : lines) EXPECT_EQ(line.substr(0, prefix.size()), prefix) << line;
    const long failed_nodes = std::stol(lines[0].substr(prefix.size()));
    const long final_nodes = std::stol(lines[1].substr(prefix.size()));
    EXPECT_LT(failed_nodes, final_nodes);  // the failure line comes before the re-search
}

}  // namespace
}  // namespace vossik::searchtest
