// SPDX-License-Identifier: GPL-3.0-or-later
// The PV table update and the report line in UCI and console form.
#include <algorithm>

#include "search/search_support.h"

namespace vossik::searchtest {
namespace {

constexpr Move E2E4 = move_word("e2e4", MOVE_PAWN), E7E5 = move_word("e7e5", MOVE_PAWN);
constexpr Move G1F3 = move_word("g1f3"), B8C6 = move_word("b8c6"), F3G1 = move_word("f3g1"), C6B8 = move_word("c6b8");
constexpr Move E7E8N = move_word("e7e8n", MOVE_PAWN);
constexpr Move B2A1Q = move_word("b2a1q", MOVE_PAWN | MOVE_CAPTURE);

class PvTest : public SearchFixture {
protected:
    void SetUp() override {
        SearchFixture::SetUp();
        r.reason = ReportReason::ITERATION;
        r.depth = 5;
        r.nodes = 56789;
        r.time = 1234;
    }
    void set_row(std::initializer_list<Move> moves) {
        std::memset(r.line, 0, sizeof r.line);
        int i = 0;
        for (Move m : moves) r.line[i++] = m;
        r.line_length = i;
    }
    std::string report(int score) {
        r.score = score;
        return test::capture([this] { print_pv(r); });
    }
    SearchReport r{};
};

TEST_F(PvTest, UpdateCopiesTheChildRow) {
    // Child row at ply 3 holds columns 3..5; row 2 has older moves beyond.
    pv_table[3][3] = E7E5;
    pv_table[3][4] = G1F3;
    pv_table[3][5] = B8C6;
    pv_length[3] = 6;
    pv_table[2][6] = E7E8N;
    pv_table[2][7] = B2A1Q;
    update_pv(2, E2E4);
    EXPECT_EQ(pv_length[2], 6);
    EXPECT_EQ(pv_table[2][2], E2E4);
    EXPECT_EQ(pv_table[2][3], E7E5);
    EXPECT_EQ(pv_table[2][4], G1F3);
    EXPECT_EQ(pv_table[2][5], B8C6);
    EXPECT_EQ(pv_table[2][6], E7E8N);  // beyond the new length: not cleared
    EXPECT_EQ(pv_table[2][7], B2A1Q);

    // An empty child row leaves the node's own move only.
    pv_length[3] = 3;
    pv_table[2][3] = G1F3;
    update_pv(2, B8C6);
    EXPECT_EQ(pv_length[2], 3);
    EXPECT_EQ(pv_table[2][2], B8C6);
    EXPECT_EQ(pv_table[2][3], G1F3);  // nothing copied
}

TEST_F(PvTest, UciLines) {
    uci_mode = 1;
    set_row({E2E4, E7E5, G1F3});
    EXPECT_EQ(report(37), "info depth 5 score cp 37 time 1234 nodes 56789 pv e2e4 e7e5 g1f3 \n");
    EXPECT_EQ(report(-32567), "info depth 5 score cp -32567 time 1234 nodes 56789 pv e2e4 e7e5 g1f3 \n");

    struct Mate {
        int score, moves;
    };
    const Mate mates[] = {{32766, 1},   {32765, 1},   {32764, 2},   {32763, 2},  {32568, 100},  {32767, 0},
                          {-32765, -1}, {-32766, -1}, {-32763, -2}, {-32767, 0}, {-32568, -100}};
    for (const auto& m : mates)
        EXPECT_EQ(report(m.score),
                  "info depth 5 score mate " + std::to_string(m.moves) + " time 1234 nodes 56789 pv e2e4 e7e5 g1f3 \n")
            << m.score;
    EXPECT_EQ(report(32567), "info depth 5 score cp 32567 time 1234 nodes 56789 pv e2e4 e7e5 g1f3 \n");
}

TEST_F(PvTest, ConsoleLines) {
    set_row({E2E4, E7E5});
    EXPECT_EQ(report(37), "  5      37      1234     56789    e2e4 e7e5 \n");
    EXPECT_EQ(report(32766), "  5   32766      1234     56789    e2e4 e7e5 \n");  // centipawns, also for mates
    r.depth = 12;
    r.nodes = 123456789;
    r.time = 0;
    EXPECT_EQ(report(-5), " 12      -5         0  123456789    e2e4 e7e5 \n");
}

TEST_F(PvTest, WhichMovesArePrinted) {
    // A knight promotion is printed with n, a queen promotion with q.
    test::setup("7k/4P3/8/8/8/7K/1p6/R7 w - - 0 1");
    set_row({E7E8N, B2A1Q});
    uci_mode = 1;
    EXPECT_EQ(report(0), "info depth 5 score cp 0 time 1234 nodes 56789 pv e7e8n b2a1q \n");
    test::setup(START_FEN);

    // At most the report's depth in moves; none for depth 0 or an empty row.
    set_row({E2E4, E7E5, G1F3, B8C6});
    r.depth = 2;
    EXPECT_EQ(report(0), "info depth 2 score cp 0 time 1234 nodes 56789 pv e2e4 e7e5 \n");
    r.depth = 0;
    EXPECT_EQ(report(0), "info depth 0 score cp 0 time 1234 nodes 56789 pv \n");
    r.depth = 5;
    set_row({});
    EXPECT_EQ(report(0), "info depth 5 score cp 0 time 1234 nodes 56789 pv \n");

    // A zero entry ends the PV even when pv_length says more.
    set_row({E2E4, 0, G1F3});
    EXPECT_EQ(report(0), "info depth 5 score cp 0 time 1234 nodes 56789 pv e2e4 \n");

    // The row ends at its length: the entries after it are older lines' moves.
    set_row({E2E4, E7E5, G1F3, B8C6});
    r.line_length = 2;
    EXPECT_EQ(report(0), "info depth 5 score cp 0 time 1234 nodes 56789 pv e2e4 e7e5 \n");
    // It ends before a move that cannot be played where it stands: g1f3
    // twice, a move of the side not to move, a move into check.
    set_row({G1F3, B8C6, G1F3, E7E5});
    EXPECT_EQ(report(0), "info depth 5 score cp 0 time 1234 nodes 56789 pv g1f3 b8c6 \n");
    set_row({E2E4, G1F3});
    EXPECT_EQ(report(0), "info depth 5 score cp 0 time 1234 nodes 56789 pv e2e4 \n");
    test::setup("4k3/8/8/8/8/8/4K3/7r b - - 0 1");
    set_row({move_word("h1h2"), move_word("e2d2"), move_word("e8d8")});  // e2d2 stays in check
    EXPECT_EQ(report(0), "info depth 5 score cp 0 time 1234 nodes 56789 pv h1h2 \n");
    test::setup(START_FEN);

    // Twelve moves: all of them in UCI mode at depth 14, ten at the console.
    set_row({G1F3, B8C6, F3G1, C6B8, G1F3, B8C6, F3G1, C6B8, G1F3, B8C6, E2E4, E7E5});
    r.depth = 14;
    const std::string ten = "g1f3 b8c6 f3g1 c6b8 g1f3 b8c6 f3g1 c6b8 g1f3 b8c6 ";
    EXPECT_EQ(report(0), "info depth 14 score cp 0 time 1234 nodes 56789 pv " + ten + "e2e4 e7e5 \n");
    uci_mode = 0;
    EXPECT_EQ(report(0), " 14       0      1234     56789    " + ten + "\n");
    r.depth = 9;
    EXPECT_EQ(report(0), "  9       0      1234     56789    g1f3 b8c6 f3g1 c6b8 g1f3 b8c6 f3g1 c6b8 g1f3 \n");
}

// Two searches whose reports printed moves past the row's end: the depth-9
// line from the start took the tail of the earlier line b1c3 d7d5 e2e4 d5d4
// c3b5 g8f6 f1d3 a7a6 b5a3, and the endgame's first depth-5 line, whose row
// holds d2c3 alone, went on with d3d2 c1c2 (no piece stands on c1). Every
// line each prints can be played from the root.
TEST_F(PvTest, SearchReportsEndWithTheirRow) {
    struct Case {
        const char* fen;
        int depth;
        const char* line;
    };
    const Case cases[] = {
        {START_FEN, 9, "info depth 9 score cp 35 time 0 nodes 411265 pv e2e4 b8c6 g1f3 e7e5 b1c3 "},
        {"8/8/8/3K1P2/2p4p/k2p3P/3Br3/1R6 w - - 0 67", 9, "info depth 5 score cp 321 time 0 nodes 4684 pv d2c3 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        test::setup(c.fen);
        stop_time = fake_now + 100000000;
        last_info_time = fake_now;  // no node report
        max_depth = c.depth;
        uci_mode = UCI_ON;
        search_channel.mode = GO_TIMED;
        const auto lines = lines_of(test::capture(run_search));
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << lines.front();
        for (const std::string& line : lines) {
            std::istringstream words(line.substr(line.find(" pv ") + 4));
            test::setup(c.fen);
            for (std::string move; words >> move;) {
                const Move m = parse_legal_move(move.c_str());
                ASSERT_NE(m, 0u) << line;
                make_move(m);
            }
        }
    }
}

// The console statistics: counters printed as signed 32-bit numbers, and a
// search of under a millisecond timed as 0.001 s.
TEST_F(PvTest, StatisticsLines) {
    const SearchStats saved = stats;
    const uint32_t saved_hist = hist;
    search_limits.start_time = fake_now;
    stats = SearchStats{7, 0xffffffffu, 2, 3, 4, 0x80000000u, 9};
    hist = 0x80000000u;
    const std::string out = test::capture([] { print_statistics(5); });
    stats = saved;
    hist = saved_hist;
    EXPECT_EQ(out,
              "Time: 0.001  Nodes: 5  Nps: 5000 \n"
              "check 7  prom -1  p7 2  single 3  mt 4  kt 0 simple -2147483648 \n"
              "max hist: -2147483648  iid_cnt: 9\n");
}

}  // namespace
}  // namespace vossik::searchtest
