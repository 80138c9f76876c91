// SPDX-License-Identifier: GPL-3.0-or-later
// Time allocation of `go`, read from the lines it prints in console mode:
// the budget is the difference of the two clock readings, and the second
// line shows it with the time left after it.
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/play_support.h"

namespace vossik::e2e {
namespace {

using play::clock_lines;
using play::lines_of;
using play::masked;
using play::masked_end;
using play::statistics;

// "position startpos moves ..." reaching game ply n by shuffling the knights;
// an odd n leaves black to move.
std::string position_at_ply(int n) {
    static const char* cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    std::string line = "position startpos";
    if (n > 0) line += " moves";
    for (int i = 0; i < n; ++i) line += std::string(" ") + cycle[i % 4];
    return line + "\n";
}

std::string budget(unsigned ms) { return "cur_time: T    stop_time: T+" + std::to_string(ms) + " "; }

struct ClockCase {
    const char* name;
    std::string script;                 // closed at its end; each go has a small depth
    std::vector<std::string> expected;  // clock_lines of the output
};

void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.name; }

class E2ePlayClock : public testing::TestWithParam<ClockCase> {};

TEST_P(E2ePlayClock, BudgetAndTimeLeft) {
    const ClockCase& c = GetParam();
    Outcome o = run(c.script);
    EXPECT_EQ(c.expected, clock_lines(o.out)) << o.out;
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.signal, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, E2ePlayClock,
    testing::Values(
        // The examples: 60000 / 40 at ply 0, 10000 / 28 at ply 45.
        ClockCase{"Ply0Wtime", "go wtime 60000 depth 1\n", {budget(1500), "Using 1.500  secs out of 58.500 time left"}},
        ClockCase{"Ply45Btime",
                  position_at_ply(45) + "go wtime 99999 btime 10000 depth 1\n",
                  {budget(357), "Using 0.357  secs out of 9.643 time left"}},
        // The divisor changes at plies 40, 60 and 80.
        ClockCase{"Ply39",
                  position_at_ply(39) + "go btime 46000 depth 1\n",
                  {budget(1150), "Using 1.150  secs out of 44.850 time left"}},
        ClockCase{"Ply40",
                  position_at_ply(40) + "go wtime 46000 depth 1\n",
                  {budget(1642), "Using 1.642  secs out of 44.358 time left"}},
        ClockCase{"Ply59",
                  position_at_ply(59) + "go btime 46000 depth 1\n",
                  {budget(1642), "Using 1.642  secs out of 44.358 time left"}},
        ClockCase{"Ply60",
                  position_at_ply(60) + "go wtime 46000 depth 1\n",
                  {budget(2000), "Using 2.0  secs out of 44.0 time left"}},
        ClockCase{"Ply79",
                  position_at_ply(79) + "go btime 46000 depth 1\n",
                  {budget(2000), "Using 2.0  secs out of 44.0 time left"}},
        ClockCase{"Ply80",
                  position_at_ply(80) + "go wtime 46000 depth 1\n",
                  {budget(2555), "Using 2.555  secs out of 43.445 time left"}},
        // The ply counts from the last set-up, not from the FEN's move number.
        ClockCase{"PlyFromSetUp",
                  "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 60\n"
                  "go wtime 46000 depth 1\n",
                  {budget(1150), "Using 1.150  secs out of 44.850 time left"}},
        // movestogo: (q * 8) / 10 with q = time / moves; the echo shows the
        // text from the number to the end of the line.
        ClockCase{
            "Movestogo",
            "go movestogo 20 wtime 60000 depth 1\n",
            {"got 20 from line 20 wtime 60000 depth 1", budget(2400), "Using 2.400  secs out of 57.600 time left"}},
        ClockCase{"MovestogoTruncates",
                  "go wtime 1000 movestogo 3 depth 1\n",
                  {"got 3 from line 3 depth 1", budget(266), "Using 0.266  secs out of 0.734 time left"}},
        // Milliseconds are printed without leading zeros.
        ClockCase{"MillisecondsWithoutZeros",
                  "go wtime 42000 depth 1\ngo wtime 40080 depth 1\n",
                  {budget(1050), "Using 1.50  secs out of 40.950 time left", budget(1002),
                   "Using 1.2  secs out of 39.78 time left"}},
        ClockCase{"WholeSeconds", "go wtime 40000 depth 1\n", {budget(1000), "Using 1.0  secs out of 39.0 time left"}},
        // Pondering adds a hundredth of the rest: 1500 + 585.
        ClockCase{"Ponder",
                  "go ponder wtime 60000 depth 1\nstop\ngo depth 1\n",
                  {budget(2085), "Using 2.85  secs out of 57.915 time left", budget(1447),
                   "Using 1.447  secs out of 56.468 time left"}},
        // The time left carries over to a go without clock times.
        ClockCase{
            "TimeLeftCarried",
            "go wtime 60000 depth 1\ngo depth 1\ngo depth 1\n",
            {budget(1500), "Using 1.500  secs out of 58.500 time left", budget(1462),
             "Using 1.462  secs out of 57.38 time left", budget(1425), "Using 1.425  secs out of 55.613 time left"}},
        ClockCase{"NoClockBeforeFirstTimedGo", "go depth 1\n", {budget(0), "Using 0.0  secs out of 0.0 time left"}},
        ClockCase{"OtherSidesClockUnused",
                  "position startpos moves e2e4\ngo wtime 60000 depth 1\n",
                  {budget(0), "Using 0.0  secs out of 0.0 time left"}},
        // movetime N: the budget is N and the time left is untouched.
        ClockCase{
            "Movetime",
            "go wtime 60000 depth 1\ngo movetime 300 depth 1\ngo depth 1\n",
            {budget(1500), "Using 1.500  secs out of 58.500 time left", budget(300),
             "Using 0.300  secs out of 58.500 time left", budget(1462), "Using 1.462  secs out of 57.38 time left"}},
        ClockCase{"MovetimeWithPonder",
                  "go ponder movetime 700 wtime 60000 depth 1\nstop\n",
                  {budget(700), "Using 0.700  secs out of 60.0 time left"}},
        ClockCase{"MovetimeWithMovestogo",
                  "go movetime 300 movestogo 20 wtime 60000 depth 1\n",
                  {"got 20 from line 20 wtime 60000 depth 1", budget(300), "Using 0.300  secs out of 60.0 time left"}},
        ClockCase{"MovetimeZeroIsIgnored",
                  "go movetime 0 wtime 60000 depth 1\n",
                  {budget(1500), "Using 1.500  secs out of 58.500 time left"}},
        ClockCase{"MovetimeNegativeIsIgnored",
                  "go movetime -300 wtime 60000 depth 1\n",
                  {budget(1500), "Using 1.500  secs out of 58.500 time left"}},
        // Negative clock values count as 0, also in the movestogo formula
        // and instead of a time left carried from before.
        ClockCase{"NegativeWtime", "go wtime -5000 depth 1\n", {budget(0), "Using 0.0  secs out of 0.0 time left"}},
        ClockCase{"NegativeBtime",
                  "position startpos moves e2e4\ngo wtime 1000 btime -1 depth 1\n",
                  {budget(0), "Using 0.0  secs out of 0.0 time left"}},
        ClockCase{"NegativeWithMovestogo",
                  "go wtime -60000 movestogo 20 depth 1\n",
                  {"got 20 from line 20 depth 1", budget(0), "Using 0.0  secs out of 0.0 time left"}},
        ClockCase{"NegativeReplacesCarried",
                  "go wtime 60000 depth 1\ngo wtime -1 depth 1\n",
                  {budget(1500), "Using 1.500  secs out of 58.500 time left", budget(0),
                   "Using 0.0  secs out of 0.0 time left"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A whole console session: the clock lines, the search report and the
// statistics, and the best move.
TEST(E2ePlayClockSession, ConsoleGoPrintsClockSearchAndBestMove) {
    Outcome o = run("go wtime 60000 depth 1\ngo depth 1\nquit\n");
    const std::string search = "  1      66         T        23    g1f3 \n" + statistics(23) + "bestmove g1f3 \n";
    EXPECT_TRUE(masked_end(o,
                           banner() + budget(1500) + "\nUsing 1.500  secs out of 58.500 time left\n" + search +
                               budget(1462) + "\nUsing 1.462  secs out of 57.38 time left\n" + search + "Bye\n",
                           0));
}

// In UCI mode the clock lines are left out, but the movestogo echo stays.
TEST(E2ePlayClockSession, UciModePrintsOnlyTheMovestogoEcho) {
    Outcome o = run("uci\ngo movestogo 20 wtime 60000 depth 1\nquit\n");
    EXPECT_TRUE(masked_end(o,
                           banner() + "id name Vossik " VOSSIK_VERSION "\nid author Kestrune\n"
                                      "option name Hash type spin default 8 min 4 max 128\n"
                                      "option name Ponder type check default true\nuciok\n"
                                      "got 20 from line 20 wtime 60000 depth 1\n"
                                      "info depth 1 score cp 66 time T nodes 23 pv g1f3 \n"
                                      "bestmove g1f3 \nBye\n",
                           0));
}

// Depths of the "info depth" lines of each search (one list per bestmove).
std::vector<std::vector<int>> depths_per_search(const std::string& out) {
    static const std::regex info(R"(info depth (-?\d+) .*)");
    std::vector<std::vector<int>> r(1);
    std::smatch m;
    for (const std::string& line : lines_of(out)) {
        if (std::regex_match(line, m, info)) r.back().push_back(std::stoi(m[1]));
        if (line.rfind("bestmove ", 0) == 0) r.emplace_back();
    }
    r.pop_back();
    return r;
}

int deepest(const std::vector<int>& depths) {
    int d = -1000;
    for (int x : depths) d = d > x ? d : x;
    return d;
}

// go depth 5 limits this and every later search, timed or not, until
// another depth is given. The timed searches have seconds to spare.
TEST(E2ePlayClockSession, DepthLimitsLaterSearches) {
    Outcome o =
        run("uci\ngo depth 5\ngo wtime 200000\nposition startpos moves e2e4\ngo btime 200000\n"
            "go depth 2\ngo wtime 200000\nquit\n");
    ASSERT_EQ(o.status, 0) << o.out;
    auto searches = depths_per_search(o.out);
    ASSERT_EQ(searches.size(), 5u) << o.out;
    const int expected[] = {5, 5, 5, 2, 2};
    for (size_t i = 0; i < searches.size(); ++i) {
        EXPECT_EQ(deepest(searches[i]), expected[i]) << "search " << i << "\n" << o.out;
        EXPECT_EQ(searches[i].back(), expected[i]) << "search " << i << "\n" << o.out;
    }
}

}  // namespace
}  // namespace vossik::e2e
