// SPDX-License-Identifier: GPL-3.0-or-later
// Infinite and ponder searches: they end only when released, by stop or
// ponderhit read during the search or while go waits after it.
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "e2e/expected.h"
#include "e2e/harness.h"
#include "e2e/play_support.h"

namespace vossik::e2e {
namespace {

using play::lines_of;
using play::masked_end;

const std::set<std::string> START_MOVES = {"a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3",
                                           "d2d4", "e2e3", "e2e4", "f2f3", "f2f4", "g2g3", "g2g4",
                                           "h2h3", "h2h4", "b1a3", "b1c3", "g1f3", "g1h3"};

// The depth 2 search of the start position in UCI mode; it ends long before
// its first poll, so what follows is read by the wait after it.
const std::string DEPTH2 = "info depth 2 score cp 0 time T nodes 87 pv g1f3 g8f6 \n";
constexpr const char* DEPTH2_BEST = "bestmove g1f3 ponder g8f6\n";

// How a waiting session ends: released (a quit sent after the best move
// then ends it with status 0), by a quit among the lines, or by the end of
// input.
enum class End { Released, Quits, InputEnds };

struct WaitCase {
    const char* name;
    const char* go;     // a search that ends by depth
    const char* lines;  // written 100 ms later, while go waits
    const char* after;  // output after the search report
    End end;
};

void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

class E2ePlayWait : public testing::TestWithParam<WaitCase> {};

// Input stays open until the engine has answered, so every line must be
// read from the buffer or the descriptor as it arrives (a missed line
// shows as a hang).
TEST_P(E2ePlayWait, LinesReadWhileWaiting) {
    const WaitCase& c = GetParam();
    Session s;
    s.chunks = {Chunk(std::string("uci\n") + c.go + "\n"), Chunk(c.lines, 100)};
    std::string expected = banner() + UCI_REPLY + DEPTH2 + c.after;
    if (c.end == End::Released) {
        s.chunks.emplace_back("quit\n", 0, "bestmove");
        expected += "Bye\n";
    }
    s.close_stdin = c.end == End::InputEnds;
    s.close_delay_ms = 100;
    s.timeout_ms = 10000;
    EXPECT_TRUE(masked_end(run(s), expected, c.end == End::InputEnds ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, E2ePlayWait,
    testing::Values(
        WaitCase{"InfiniteStop", "go infinite depth 2", "stop\n", DEPTH2_BEST, End::Released},
        WaitCase{"StopIsAPrefix", "go infinite depth 2", "STOPNOW\n", DEPTH2_BEST, End::Released},
        WaitCase{"PonderStop", "go ponder depth 2", "stop\n", DEPTH2_BEST, End::Released},
        WaitCase{"PonderPonderhit", "go ponder depth 2", "ponderhit\n", DEPTH2_BEST, End::Released},
        WaitCase{"PonderhitIsAPrefix", "go ponder depth 2", "PonderHitNow\n", DEPTH2_BEST, End::Released},
        // ponderhit releases only the ponder bit: infinite keeps waiting.
        WaitCase{"InfinitePonderhitWaitsOn", "go infinite depth 2", "ponderhit\nisready\nstop\n",
                 "readyok\nbestmove g1f3 ponder g8f6\n", End::Released},
        WaitCase{"PonderInfinitePonderhitWaitsOn", "go ponder infinite depth 2", "ponderhit\nisready\nstop\n",
                 "readyok\nbestmove g1f3 ponder g8f6\n", End::Released},
        // isready is answered and the wait goes on; other lines are lost.
        WaitCase{"IsreadyAnswered", "go infinite depth 2", "isready\nisready\nstop\n",
                 "readyok\nreadyok\nbestmove g1f3 ponder g8f6\n", End::Released},
        WaitCase{"OtherLinesAreLost", "go infinite depth 2", "sto\ngo depth 1\nposition startpos\nstop\n",
                 "Unexpected command: sto\nUnexpected command: go depth 1\n"
                 "Unexpected command: position startpos\nbestmove g1f3 ponder g8f6\n",
                 End::Released},
        WaitCase{"Quit", "go infinite depth 2", "quit\nisready\n", "Quitting during think, bye\n", End::Quits},
        WaitCase{"QuitIsAPrefix", "go ponder depth 2", "QUIT2\n", "Quitting during think, bye\n", End::Quits},
        WaitCase{"EndOfInput", "go infinite depth 2", "isready\n", "readyok\n", End::InputEnds},
        WaitCase{"EndOfInputInsideALine", "go ponder depth 2", "sto", "", End::InputEnds}),
    [](const auto& info) { return std::string(info.param.name); });

// The best move comes only after the release, even though the search ended
// at once: the answer to a later isready arrives before it.
TEST(E2ePlayWaitSession, BestMoveOnlyAfterStop) {
    Session s;
    s.chunks = {Chunk("uci\ngo infinite depth 2\n"), Chunk("isready\n", 300), Chunk("stop\n", 0, "readyok\n"),
                Chunk("quit\n", 0, "bestmove")};
    s.timeout_ms = 10000;
    EXPECT_TRUE(masked_end(run(s), banner() + UCI_REPLY + DEPTH2 + "readyok\n" + DEPTH2_BEST + "Bye\n", 0));
}

// The lines of a UCI session after uciok, without the report lines; a best
// move line with a legal move of the start position (and a ponder move of the
// right form, or none) becomes "bestmove LEGAL".
std::vector<std::string> answers(const std::string& out) {
    static const std::regex info(
        R"(info depth \d+ score (cp|mate) -?\d+ time \d+ nodes \d+ pv( [a-h][1-8][a-h][1-8][nbrq]?)* |info nodes \d+ nps \d+)");
    static const std::regex best(R"(bestmove ([a-h][1-8][a-h][1-8])( ponder [a-h][1-8][a-h][1-8][nbrq]?| ))");
    std::vector<std::string> r;
    bool after_uciok = false;
    std::smatch m;
    for (const std::string& line : lines_of(out)) {
        if (!after_uciok) {
            after_uciok = line == "uciok";
            continue;
        }
        if (std::regex_match(line, info)) continue;
        if (std::regex_match(line, m, best) && START_MOVES.count(m[1])) r.push_back("bestmove LEGAL");
        else r.push_back(line);
    }
    return r;
}

using Lines = std::vector<std::string>;

// A real search, released while it runs: isready is answered during the
// search, and stop ends it with a legal move.
TEST(E2ePlayWaitSession, InfiniteSearchStoppedWhileRunning) {
    for (const char* stop : {"stop\n", "stopnow\n"}) {
        Session s;
        s.chunks = {Chunk("uci\ngo infinite\n"), Chunk("isready\n", 300), Chunk(stop, 0, "readyok\n"),
                    Chunk("quit\n", 0, "bestmove")};
        s.timeout_ms = 20000;
        Outcome o = run(s);
        EXPECT_EQ(o.status, 0) << stop;
        EXPECT_EQ(answers(o.out), (Lines{"readyok", "bestmove LEGAL", "Bye"})) << o.out;
    }
}

// While pondering the clock does not count: the budget of 69 ms has long
// passed when isready is answered. ponderhit then makes it a timed search,
// which ends by itself.
TEST(E2ePlayWaitSession, PonderhitTurnsPonderingIntoATimedSearch) {
    Session s;
    s.chunks = {Chunk("uci\ngo ponder wtime 2000\n"), Chunk("isready\n", 500), Chunk("ponderhit\n", 0, "readyok\n"),
                Chunk("quit\n", 0, "bestmove")};
    s.timeout_ms = 20000;
    Outcome o = run(s);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(answers(o.out), (Lines{"readyok", "bestmove LEGAL", "Bye"})) << o.out;
}

// In a pondering infinite search ponderhit leaves the infinite part: the
// search goes on until stop.
TEST(E2ePlayWaitSession, PonderhitInAnInfinitePonderSearch) {
    Session s;
    s.chunks = {Chunk("uci\ngo ponder infinite wtime 2000\n"), Chunk("ponderhit\n", 200), Chunk("isready\n", 300),
                Chunk("stop\n", 0, "readyok\n"), Chunk("quit\n", 0, "bestmove")};
    s.timeout_ms = 20000;
    Outcome o = run(s);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(answers(o.out), (Lines{"readyok", "bestmove LEGAL", "Bye"})) << o.out;
}

TEST(E2ePlayWaitSession, QuitDuringTheSearch) {
    for (const char* quit : {"quit\n", "QUIT2\n"}) {
        Session s;
        s.chunks = {Chunk("uci\ngo infinite\n"), Chunk(quit, 300)};
        s.close_stdin = false;
        s.timeout_ms = 20000;
        Outcome o = run(s);
        EXPECT_EQ(o.status, 0) << quit;
        EXPECT_EQ(answers(o.out), (Lines{"Quitting during think, bye"})) << o.out;
    }
}

TEST(E2ePlayWaitSession, EndOfInputDuringTheSearch) {
    Session s;
    s.chunks = {Chunk("uci\ngo infinite\n")};
    s.close_delay_ms = 300;
    s.timeout_ms = 20000;
    Outcome o = run(s);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.signal, 0);
    EXPECT_EQ(answers(o.out), Lines{}) << o.out;
}

// A release that arrives in the same write as the go line sits in the input
// buffer, where the descriptor test cannot see it; it is read all the same.
// Input stays open: a missed release would leave the search running.
TEST(E2ePlayWaitSession, ReleaseInTheSameWriteAsGo) {
    struct {
        const char* script;
        Lines answers;
    } cases[] = {
        {"uci\ngo infinite\nstop\n", {"bestmove LEGAL", "Bye"}},
        {"uci\ngo ponder\nponderhit\n", {"bestmove LEGAL", "Bye"}},  // no clock time: budget 0
        {"uci\ngo infinite\nisready\nstopnow\n", {"readyok", "bestmove LEGAL", "Bye"}},
        {"uci\ngo infinite depth 1\nstop\n", {"bestmove LEGAL", "Bye"}},  // read by the wait
        {"uci\ngo infinite\nquit\n", {"Quitting during think, bye"}},
    };
    for (const auto& c : cases) {
        Session s;
        s.chunks = {Chunk(c.script), Chunk("quit\n", 0, "bestmove")};
        s.close_stdin = false;
        s.timeout_ms = 10000;
        Outcome o = run(s);
        EXPECT_EQ(o.status, 0) << c.script;
        EXPECT_EQ(answers(o.out), c.answers) << o.out;
    }
}

// A timed search is not cut short by a quit written together with it: the
// search finishes, prints its move, and the loop then reads the quit.
TEST(E2ePlayWaitSession, QuitInTheSameWriteAsATimedGo) {
    Session s;
    s.chunks = {Chunk("uci\ngo wtime 4000\nquit\n")};
    s.close_stdin = false;
    s.timeout_ms = 20000;
    Outcome o = run(s);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(answers(o.out), (Lines{"bestmove LEGAL", "Bye"})) << o.out;
}

// A script piped in and closed: the closed input is readable at once, so the
// quit is read at the search's first poll.
TEST(E2ePlayWaitSession, ClosedScriptIsReadAtTheFirstPoll) {
    Outcome o = run("uci\ngo wtime 4000\nquit\n");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(answers(o.out), (Lines{"Quitting during think, bye"})) << o.out;
}

}  // namespace
}  // namespace vossik::e2e
