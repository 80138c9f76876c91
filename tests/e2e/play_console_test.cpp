// SPDX-License-Identifier: GPL-3.0-or-later
// The console searches: hint, think and bench (also as `vossik bench` on the
// command line), with their reports and statistics; eval and test, which print
// nothing.
#include <cstdlib>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/expected.h"
#include "e2e/harness.h"
#include "e2e/play_support.h"

namespace vossik::e2e {
namespace {

using play::lines_of;
using play::masked;
using play::masked_end;
using play::statistics;

// "go depth 2" in the start position, as the console shows it.
const std::string GO_DEPTH2 =
    "cur_time: T    stop_time: T+0 \nUsing 0.0  secs out of 0.0 time left\n"
    "  2       0         T        87    g1f3 g8f6 \n" +
    statistics(87, 0, 0, 0, 0, 0, 0, 56) + "bestmove g1f3 ponder g8f6\n";

// hint and think keep the depth limit of the last go; they print the
// search report and the statistics, and no best move.
TEST(E2ePlayConsole, HintAndThinkSearchToTheDepthOfTheLastGo) {
    const std::string search = "  2       0         T        44    g1f3 \n" + statistics(44);
    for (const char* command : {"hint", "think 5", "THINK 60"})
        EXPECT_TRUE(masked_end(run(std::string("go depth 2\n") + command + "\nquit\n"),
                               banner() + GO_DEPTH2 + search + "Bye\n", 0))
            << command;
}

// think without a number (or with none that reads as positive) searches
// with a budget of 0, so the first poll, at node 8192, stops it. Input stays
// open: a closed input would be read at that poll and end the process.
TEST(E2ePlayConsole, ThinkWithoutSecondsStopsAtTheFirstPoll) {
    const std::string expected = banner() +
                                 "  3      54         T       241    g1f3 g8f6 b1c3 \n"
                                 "  4       0         T      1062    g1f3 g8f6 b1c3 b8c6 \n"
                                 "  5      47         T      1776    g1f3 g8f6 b1c3 b8c6 e2e4 \n"
                                 "  6       0         T      7316    g1f3 g8f6 b1c3 b8c6 e2e4 e7e5 \n"
                                 "  7       0         T      8192    g1f3 g8f6 b1c3 b8c6 e2e4 e7e5 \n" +
                                 statistics(8192, 51, 0, 0, 14, 0, 0, 1640) + "Bye\n";
    for (const char* command : {"think", "think abc", "think 0", "think -2", "Think"}) {
        Session s;
        s.chunks = {Chunk(std::string(command) + "\n"), Chunk("quit\n", 0, "iid_cnt")};
        s.close_stdin = false;
        s.timeout_ms = 10000;
        EXPECT_TRUE(masked_end(run(s), expected, 0)) << command;
    }
}

// Elapsed milliseconds of the last "Time:" line of a console search.
long last_search_time(const std::string& out) {
    static const std::regex time_line(R"(Time: (\d+)\.(\d{3})  Nodes: \d+  Nps: -?\d+ )");
    long ms = -1;
    std::smatch m;
    for (const std::string& line : lines_of(out))
        if (std::regex_match(line, m, time_line)) ms = std::stol(m[1]) * 1000 + std::stol(m[2]);
    return ms;
}

// Without a depth limit the clock ends the search: think N runs for N
// seconds and hint for 5. Only the lower bound is checked (a loaded machine
// makes the search longer, never shorter); the last report line and the
// statistics close the output.
TEST(E2ePlayConsole, ThinkAndHintRunForTheirSeconds) {
    static const std::regex report(R"( +\d+  +-?\d+ +\d+ +\d+    ([a-h][1-8][a-h][1-8][nbrq]? )+)");
    struct {
        const char* command;
        long ms;
    } cases[] = {{"think 1", 1000}, {"hint", 5000}};
    for (const auto& c : cases) {
        Session s;
        s.chunks = {Chunk(std::string(c.command) + "\n"), Chunk("quit\n", 0, "iid_cnt")};
        s.close_stdin = false;
        s.timeout_ms = 30000;
        Outcome o = run(s);
        EXPECT_EQ(o.status, 0) << c.command;
        EXPECT_GE(last_search_time(o.out), c.ms - 10) << c.command << "\n" << o.out;
        auto lines = lines_of(o.out);
        ASSERT_GE(lines.size(), 6u) << o.out;
        EXPECT_TRUE(std::regex_match(lines[lines.size() - 5], report)) << o.out;
        EXPECT_EQ(lines.back(), "Bye");
        EXPECT_EQ(o.out.find("bestmove"), std::string::npos) << o.out;
    }
}

TEST(E2ePlayConsole, EvalAndTestPrintNothing) {
    EXPECT_TRUE(ended_with(run("eval\ntest\nTEST now\nisready\n"), banner() + "readyok\n", 1));
    EXPECT_TRUE(ended_with(run("setboard 8/8/8/8/8/8/8/K7 w - - 0 1\neval\nisready\n"),
                           banner() + "illegal position\nreadyok\n", 1));
}

// One position of bench at depth 3: its report lines in console form (a
// new best root move found during the third iteration is reported as it
// is found) and its statistics.
struct BenchPosition {
    const char* fen;
    std::vector<std::string> reports;
    std::string statistics;
};

// The ten positions after "go depth 3" in the start position.
const std::vector<BenchPosition>& bench_depth3() {
    static const std::vector<BenchPosition> positions = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
         {"  3      54         T        83    g1f3 "},
         statistics(83, 0, 0, 0, 0, 0, 0, 0, 0)},
        {"rnbqk1nr/pp4b1/2p1p1B1/3pP2p/3P4/8/PPP2PPP/RNBQK2R b KQkq - 0 8",
         {"  3      12         T       308    e8d7 g6h5 g8e7 "},
         statistics(308, 7, 0, 0, 0, 0, 0, 68, 0)},
        {"r1b1kb1r/1pqppppp/p4n2/1Bp5/3nP3/2N2N2/PPPP1PPP/R1BQR1K1 w kq - 0 7",
         {"  3      63         T       790    b5a4 d4f3 d1f3 ", "  3      72         T      1195    b5d3 d4f3 d1f3 ",
          "  3      79         T      1569    b5c4 b7b5 f3d4 ", "  3      79         T      1754    b5c4 b7b5 f3d4 "},
         statistics(1754, 72, 0, 0, 1, 0, 0, 8, 0)},
        {"rnbqkb1r/ppp2p1p/3p1n2/8/4PpNP/8/PPPP2P1/RNBQKB1R w KQkq - 0 7",
         {"  3      43         T       663    g4f6 d8f6 f1b5 "},
         statistics(663, 98, 0, 0, 0, 0, 0, 60, 0)},
        {"r3k2r/2q1bppp/p1b1pn2/1p2P3/8/P1N2B2/1PP3PP/R1BQ1R1K b kq - 0 14",
         {"  3      10         T      1948    a8d8 f3c6 c7c6 ", "  3      10         T      2691    a8d8 f3c6 c7c6 "},
         statistics(2691, 134, 0, 0, 11, 0, 0, 0, 0)},
        {"1n1b1kr1/r4p1p/pp1q4/2pNN2Q/8/6P1/PPP2PBP/2KR4 w - - 0 19",
         {"  3     183         T      2398    d5f4 d6f6 h5h7 "},
         statistics(2398, 253, 0, 0, 10, 0, 0, 72, 0)},
        {"3rr1k1/pp2bppp/1qp1n1b1/3n4/2BP4/P4NNP/1P1B1PP1/2RQR1K1 w - - 0 19",
         {"  3     -79         T      3403    f3e5 b6d4 e5g6 ", "  3     -79         T      3752    f3e5 b6d4 e5g6 "},
         statistics(3752, 258, 0, 0, 0, 0, 0, 4, 0)},
        {"4rbk1/2pb1qpp/p2p1p2/3P4/n1NQNB2/RP1P1P1P/6P1/6K1 b - - 0 26",
         {"  3     -13         T      1464    a4c5 b3b4 c5a4 "},
         statistics(1464, 268, 0, 0, 1, 0, 0, 44, 0)},
        {"2rr2k1/pp2Bnq1/4R1p1/5p1p/B2P1P2/2P5/P5P1/4Q1K1 w - - 0 33",
         {"  3     102         T      1021    e7d8 c8d8 e6e7 "},
         statistics(1021, 288, 0, 0, 0, 0, 0, 76, 0)},
        {"8/8/8/3K1P2/2p4p/k2p3P/3Br3/1R6 w - - 0 67",
         {"  3     158         T      1255    d2b4 a3a2 b1c1 ", "  3     158         T      1284    d2b4 a3a2 b1c1 "},
         statistics(1284, 345, 0, 11, 0, 0, 0, 136, 1)},
    };
    return positions;
}

// The same report line in UCI form.
std::string uci_form(const std::string& console_line) {
    std::istringstream in(console_line);
    std::string depth, score, time, nodes, move, pv;
    in >> depth >> score >> time >> nodes;
    while (in >> move) pv += move + " ";
    return "info depth " + depth + " score cp " + score + " time T nodes " + nodes + " pv " + pv;
}

// Every position completes its three iterations: the average depth is
// printed as 4.00, and the speed figure, the node counts divided by ten and
// averaged, as 153.
TEST(E2ePlayConsole, BenchAtDepthThree) {
    std::string console, uci;
    for (const BenchPosition& p : bench_depth3()) {
        console += std::string("position   ") + p.fen + "\n";
        uci += std::string("position   ") + p.fen + "\n";
        for (const std::string& r : p.reports) {
            console += r + "\n";
            uci += uci_form(r) + "\n";
        }
        console += p.statistics;
    }
    const std::string averages = "Averages: \n  depth: 4.00 \n  nps: 153 \n";
    EXPECT_TRUE(masked_end(run("go depth 3\nbench\nquit\n"),
                           banner() +
                               "cur_time: T    stop_time: T+0 \nUsing 0.0  secs out of 0.0 time left\n"
                               "  3      54         T       241    g1f3 g8f6 b1c3 \n"
                               "  3      54         T       241    g1f3 g8f6 b1c3 \n" +
                               statistics(241, 0, 0, 0, 0, 0, 0, 56) + "bestmove g1f3 ponder g8f6\n" + console +
                               averages + "Bye\n",
                           0));
    EXPECT_TRUE(masked_end(run("uci\ngo depth 3\nbench\nquit\n"),
                           banner() + UCI_REPLY +
                               "info depth 3 score cp 54 time T nodes 241 pv g1f3 g8f6 b1c3 \n"
                               "info depth 3 score cp 54 time T nodes 241 pv g1f3 g8f6 b1c3 \n"
                               "bestmove g1f3 ponder g8f6\n" +
                               uci + averages + "Bye\n",
                           0));
}

// `vossik bench D`: the console's bench to depth D from a fresh start (so the
// start position's search finds an empty table, unlike after `go depth 3`
// above), then the line "<nodes> nodes <nodes per second> nps". It reads no
// input: neither the end of input nor a quit or a stop cuts it short.
// Returns the output with its last line cut off; nodes and nps take that line's figures.
std::string command_line_bench(const std::vector<std::string>& args, const std::string& script, std::string& nodes,
                               std::string& nps) {
    Session s;
    s.chunks = {Chunk(script)};
    s.args = args;
    Outcome o = run(s);
    const size_t last = o.out.size() < 2 ? 0 : o.out.rfind('\n', o.out.size() - 2) + 1;
    std::smatch m;
    const std::string line = o.out.substr(last);
    EXPECT_TRUE(std::regex_match(line, m, std::regex(R"((\d+) nodes (\d+) nps\n)"))) << escaped(line);
    nodes = m.size() == 3 ? m[1].str() : "";
    nps = m.size() == 3 ? m[2].str() : "";
    o.out.erase(last);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    return masked(o.out);
}

TEST(E2ePlayConsole, CommandLineBenchEndsWithTheNodesAndTheirSpeed) {
    std::string expected = banner();
    for (const BenchPosition& p : bench_depth3()) {
        expected += std::string("position   ") + p.fen + "\n";
        if (&p == &bench_depth3()[0]) {
            expected += "  3      54         T       241    g1f3 g8f6 b1c3 \n" + statistics(241, 0, 0, 0, 0, 0, 0, 56);
            continue;
        }
        for (const std::string& r : p.reports) expected += r + "\n";
        expected += p.statistics;
    }
    expected += "Averages: \n  depth: 4.00 \n  nps: 155 \n";
    for (const char* script : {"", "quit\n", "stop\nquit\n"}) {
        std::string nodes, nps;
        EXPECT_TRUE(same_text(expected, command_line_bench({"bench", "3"}, script, nodes, nps))) << script;
        EXPECT_EQ(nodes, "15576") << script;  // the ten positions' counts above
        EXPECT_GT(std::atoll(nps.c_str()), 0) << script;
    }
}

// Without a depth, the bench runs to depth 8, the signature's.
TEST(E2ePlayConsole, CommandLineBenchSearchesToDepthEightByDefault) {
#ifndef NDEBUG
    GTEST_SKIP() << "the release build's: at depth 8 a debug build runs into the bench's 10 s per position";
#endif
    std::string nodes, nps, nodes8, nps8;
    const std::string out = command_line_bench({"bench"}, "", nodes, nps);
    EXPECT_TRUE(same_text(command_line_bench({"bench", "8"}, "", nodes8, nps8), out));
    EXPECT_EQ(nodes, nodes8);
    EXPECT_NE(out.find("Averages: \n  depth: 9.00 \n"), std::string::npos) << out;
}

// With no iteration to run, each position reports the score carried over
// (0) with no moves, and counts depth 1.
TEST(E2ePlayConsole, BenchAtDepthZero) {
    Outcome o = run("go depth 0\nbench\nquit\n");
    std::string expected = banner() + "cur_time: T    stop_time: T+0 \nUsing 0.0  secs out of 0.0 time left\n" +
                           "  0       0         T         0    \n" + statistics(0) + "bestmove h2h3 \n";
    for (const BenchPosition& p : bench_depth3())
        expected += std::string("position   ") + p.fen + "\n  0       0         T         0    \n" + statistics(0);
    expected += "Averages: \n  depth: 1.00 \n  nps: 0 \nBye\n";
    EXPECT_TRUE(masked_end(o, expected, 0));
}

// bench leaves the last of its positions set up.
TEST(E2ePlayConsole, BenchLeavesItsLastPosition) {
    Outcome o = run("go depth 1\nbench\nboard\nquit\n");
    const std::string board = ExpectedBoard("8/8/8/3K1P2/2p4p/k2p3P/3Br3/1R6").text() + "Bye\n";
    ASSERT_GE(o.out.size(), board.size()) << o.out;
    EXPECT_TRUE(same_text(board, o.out.substr(o.out.size() - board.size())));
}

}  // namespace
}  // namespace vossik::e2e
