// SPDX-License-Identifier: GPL-3.0-or-later
// Input as front ends send it while the engine thinks: the commands right
// behind a stop, stop and isready already buffered in a timed search,
// indented and blank lines, a backlog of lines, commands that arrive in
// pieces, and long lines.
#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/play_support.h"

namespace vossik::e2e {
namespace {

using play::best_moves;
using play::lines_of;
using play::uci_answers;

using Lines = std::vector<std::string>;

// The legal first moves of each side in the start position; black's are the
// same after 1. e4 and after 1. Nf3.
const std::set<std::string> WHITE_FIRST = {"a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3",
                                           "d2d4", "e2e3", "e2e4", "f2f3", "f2f4", "g2g3", "g2g4",
                                           "h2h3", "h2h4", "b1a3", "b1c3", "g1f3", "g1h3"};
const std::set<std::string> BLACK_FIRST = {"a7a6", "a7a5", "b7b6", "b7b5", "c7c6", "c7c5", "d7d6",
                                           "d7d5", "e7e6", "e7e5", "f7f6", "f7f5", "g7g6", "g7g5",
                                           "h7h6", "h7h5", "b8a6", "b8c6", "g8f6", "g8h6"};

// The move of a "bestmove" line's words ("e2e4 ponder e7e5" -> "e2e4").
std::string move_of(const std::string& words) { return words.substr(0, words.find(' ')); }

long elapsed_ms(std::chrono::steady_clock::time_point since) {
    return long(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count());
}

// ---- Commands right behind a stop -----------------------------------------------------

struct StopCase {
    const char* name;
    const char* go;  // the search that stop ends
    bool one_write;  // stop, position and go in one write, or in three a few ms apart
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class E2eStopThenPosition : public testing::TestWithParam<StopCase> {};

// A front end's ponder miss, many times over: stop, then at once a new
// position and a go. The search that stop ends answers for the start
// position (white), the next one for the position after 1. e4 (black); no
// line is lost, and every go gets its best move.
TEST_P(E2eStopThenPosition, EveryGoAnswersForItsPosition) {
    const StopCase& c = GetParam();
    constexpr int TRIES = 30;
    Session s;
    for (int i = 0; i < TRIES; ++i) {
        const int delay = (i % 6) * 4;  // stop at once, or up to 20 ms into the search
        s.chunks.emplace_back(std::string(i == 0 ? "uci\n" : "") + "position startpos\n" + c.go + "\n", 0,
                              i == 0 ? "" : "readyok");
        const std::string next = "position startpos moves e2e4\n";
        const std::string go = "go depth 1\nisready\n";  // isready: the next try waits for its answer
        if (c.one_write) {
            s.chunks.emplace_back("stop\n" + next + go, delay);
        } else {
            s.chunks.emplace_back("stop\n", delay);
            s.chunks.emplace_back(next, 2);
            s.chunks.emplace_back(go, 3);
        }
    }
    s.chunks.emplace_back("quit\n", 0, "readyok");
    s.close_stdin = false;
    s.timeout_ms = 60000;
    const Outcome o = run(s);
    EXPECT_EQ(o.status, 0);
    Lines expected;
    for (int i = 0; i < TRIES; ++i) expected.insert(expected.end(), {"bestmove", "bestmove", "readyok"});
    expected.push_back("Bye");
    EXPECT_EQ(uci_answers(o.out), expected) << o.out;
    const Lines moves = best_moves(o.out);
    ASSERT_EQ(moves.size(), size_t(2 * TRIES));
    for (int i = 0; i < TRIES; ++i) {
        EXPECT_TRUE(WHITE_FIRST.count(move_of(moves[2 * i]))) << "try " << i << ": " << moves[2 * i];
        EXPECT_TRUE(BLACK_FIRST.count(move_of(moves[2 * i + 1]))) << "try " << i << ": " << moves[2 * i + 1];
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, E2eStopThenPosition,
                         testing::Values(StopCase{"PonderOneWrite", "go ponder wtime 60000 btime 60000", true},
                                         StopCase{"PonderWritesApart", "go ponder wtime 60000 btime 60000", false},
                                         StopCase{"InfiniteOneWrite", "go infinite", true},
                                         StopCase{"InfiniteWritesApart", "go infinite", false},
                                         StopCase{"TimedOneWrite", "go movetime 10000", true},
                                         StopCase{"TimedWritesApart", "go movetime 10000", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The lines after a stop wait for the command loop even when the input ends
// behind them: the best move comes first, then they are run, then the end of
// input ends the process.
TEST(E2eStopThenInputEnds, LinesAfterStopRunAfterTheBestMove) {
    for (const char* go : {"go infinite", "go ponder", "go movetime 10000"}) {
        const Outcome o =
            run(std::string("uci\n") + go + "\nstop\nisready\nposition startpos moves e2e4\ngo depth 1\n");
        EXPECT_EQ(o.status, 1) << go;
        EXPECT_EQ(uci_answers(o.out), (Lines{"bestmove", "readyok", "bestmove"})) << go << "\n" << o.out;
        const Lines moves = best_moves(o.out);
        ASSERT_EQ(moves.size(), 2u);
        EXPECT_TRUE(BLACK_FIRST.count(move_of(moves[1]))) << moves[1];
    }
}

// ---- A timed search and the lines already buffered ----------------------------------------

// stop and isready written together with a timed go are taken at the
// search's next poll; other lines wait for the best move.
TEST(E2eTimedSearchBuffered, StopAndIsreadyTakenAtOnce) {
    struct Case {
        std::vector<Chunk> chunks;
        Lines answers;
        long min_ms, max_ms;  // the session's length
    };
    const std::vector<Case> cases = {
        // isready: answered at once; the stop sent on seeing readyok ends the search early.
        // The searches could run 10 s; a bound of 5 s leaves room for a loaded machine.
        {{Chunk("uci\ngo movetime 10000\nisready\n"), Chunk("stop\n", 0, "readyok"), Chunk("quit\n", 0, "bestmove")},
         {"readyok", "bestmove", "Bye"},
         0,
         5000},
        {{Chunk("uci\ngo movetime 10000\nstop\n"), Chunk("quit\n", 0, "bestmove")}, {"bestmove", "Bye"}, 0, 5000},
        // Any other line waits: the search keeps its time, then the loop reads the quit.
        {{Chunk("uci\ngo movetime 700\nquit\n")}, {"bestmove", "Bye"}, 700, 30000},
    };
    for (const Case& c : cases) {
        Session s;
        s.chunks = c.chunks;
        s.close_stdin = false;
        const auto start = std::chrono::steady_clock::now();
        const Outcome o = run(s);
        const long ms = elapsed_ms(start);
        EXPECT_GE(ms, c.min_ms) << c.chunks[0].text;
        EXPECT_LE(ms, c.max_ms) << c.chunks[0].text;
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(uci_answers(o.out), c.answers) << o.out;
    }
}

// ---- Indented and blank lines, and a backlog ------------------------------------------------

// Leading blanks are skipped and blank lines ignored, as at the command loop:
// during an infinite search, during the wait after one that ran out of depth,
// and during a timed search (an indented isready is still taken at once when
// it came with the go). A stop that was not seen leaves the search running
// (until the timeout); an answer to a blank line would show among the answers.
TEST(E2eIndentedAndBlankLines, TakenAsAtTheCommandLoop) {
    struct Case {
        const char* go;
        const char* first;  // written 200 ms after the go; it holds an isready
        const char* stop;   // written on its readyok
    };
    const Case cases[] = {
        {"go infinite", "\n \n\t\n  isready\n\n", " stop\n"},
        {"go infinite", "\t isready\n", "\tstop\n"},
        {"go depth 1 infinite", "\n \t \n isready\n", " stop\n"},
        {"go depth 1 infinite", "\n\tisready\n", "\tstop\n"},
        {"go movetime 60000", "\n  isready\n\n", "\t stop\n"},
        {"go movetime 60000\n \tisready", "", " stop\n"},  // the isready in the same write as the go
    };
    for (const Case& c : cases) {
        Session s;
        s.chunks = {Chunk(std::string("uci\nposition startpos\n") + c.go + "\n")};
        if (*c.first) s.chunks.emplace_back(c.first, 200);
        s.chunks.emplace_back(c.stop, 0, "readyok");
        s.chunks.emplace_back("quit\n", 0, "bestmove");
        s.close_stdin = false;
        s.timeout_ms = 20000;  // the timed search would run 60 s
        const Outcome o = run(s);
        EXPECT_EQ(o.status, 0) << c.go << " / " << escaped(c.stop);
        EXPECT_EQ(uci_answers(o.out), (Lines{"readyok", "bestmove", "Bye"})) << c.go << " / " << escaped(c.stop);
    }
}

// 50,000 isready and a stop in one write during an infinite search: each poll
// takes every line it has, so every readyok, then the best move, comes within
// seconds (one line a poll took minutes). The bound leaves room for a loaded
// machine and the sanitizer build.
TEST(E2eBacklog, EveryLineThenTheStop) {
    constexpr int COUNT = 50000;
    std::string backlog;
    for (int i = 0; i < COUNT; ++i) backlog += "isready\n";
    Session s;
    s.chunks = {Chunk("uci\nposition startpos\ngo infinite\n"), Chunk(backlog + "stop\n", 200),
                Chunk("quit\n", 0, "bestmove")};
    s.close_stdin = false;
    s.timeout_ms = 60000;
    const auto start = std::chrono::steady_clock::now();
    const Outcome o = run(s);
    EXPECT_LT(elapsed_ms(start), 30000);
    EXPECT_EQ(o.status, 0);
    Lines expected(COUNT, "readyok");
    expected.insert(expected.end(), {"bestmove", "Bye"});
    EXPECT_TRUE(uci_answers(o.out) == expected) << o.out.substr(0, 300);
}

// ---- Commands in pieces ------------------------------------------------------------------------

// The search keeps its own clock while half a command waits: a timed search
// answers at its time, and the command then completes for the command loop
// (a search that waited for the line's end would answer readyok first).
TEST(E2eCommandInPieces, TimedSearchKeepsItsTime) {
    for (const char* go : {"go movetime 500\n", "go wtime 4000 btime 4000\n"}) {  // the second: 100 ms
        Session s;
        s.chunks = {Chunk(std::string("uci\n") + go), Chunk("isr", 30), Chunk("eady\n", 1500),
                    Chunk("quit\n", 0, "readyok")};
        s.close_stdin = false;
        const Outcome o = run(s);
        EXPECT_EQ(o.status, 0) << go;
        EXPECT_EQ(uci_answers(o.out), (Lines{"bestmove", "readyok", "Bye"})) << go << o.out;
    }
}

// Each command takes effect when its last piece arrives: during a timed,
// a ponder and an infinite search, and in the wait after a search that ran
// out of depth. Each next piece is sent only once the answer before it is out.
TEST(E2eCommandInPieces, EachCommandWhenItsLastPieceArrives) {
    struct Case {
        const char* name;
        std::vector<Chunk> chunks;  // after "uci"
        Lines answers;
    };
    const std::vector<Case> cases = {
        {"Timed",
         {Chunk("go movetime 5000\n"), Chunk("is", 100), Chunk("rea", 100), Chunk("dy\n", 100),
          Chunk("st", 0, "readyok"), Chunk("op\n", 100), Chunk("quit\n", 0, "bestmove")},
         {"readyok", "bestmove", "Bye"}},
        {"Ponder",
         {Chunk("go ponder wtime 2000 btime 2000\n"), Chunk("isre", 100), Chunk("ady\n", 100),
          Chunk("pond", 0, "readyok"), Chunk("er", 100), Chunk("hit\n", 100), Chunk("quit\n", 0, "bestmove")},
         {"readyok", "bestmove", "Bye"}},
        {"Infinite",
         {Chunk("go infinite\n"), Chunk("i", 100), Chunk("sready\n", 100), Chunk("s", 0, "readyok"), Chunk("to", 100),
          Chunk("p\n", 100), Chunk("quit\n", 0, "bestmove")},
         {"readyok", "bestmove", "Bye"}},
        {"WaitAfterInfinite",
         {Chunk("go infinite depth 2\n"), Chunk("isr", 100), Chunk("eady\n", 100), Chunk("st", 0, "readyok"),
          Chunk("op\n", 100), Chunk("quit\n", 0, "bestmove")},
         {"readyok", "bestmove", "Bye"}},
        {"WaitAfterPonder",
         {Chunk("go ponder depth 2\n"), Chunk("ponde", 100), Chunk("rhit\n", 100), Chunk("quit\n", 0, "bestmove")},
         {"bestmove", "Bye"}},
    };
    for (const Case& c : cases) {
        Session s;
        s.chunks = {Chunk("uci\n")};
        s.chunks.insert(s.chunks.end(), c.chunks.begin(), c.chunks.end());
        s.close_stdin = false;
        s.timeout_ms = 4000;  // a command that took no effect leaves the search running (movetime 5000)
        const Outcome o = run(s);
        EXPECT_EQ(o.status, 0) << c.name;
        EXPECT_EQ(uci_answers(o.out), c.answers) << c.name << "\n" << o.out;
    }
}

// ---- Long lines ------------------------------------------------------------------------------

constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The knights' shuffle g1f3 g8f6 f3g1 f6g8, n moves of it.
std::string shuffle(int n) {
    static const char* cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    std::string r;
    for (int i = 0; i < n; ++i) r += std::string(i ? " " : "") + cycle[i % 4];
    return r;
}

// 901 moves, 4581 bytes: the whole list is played, and black is to move.
TEST(E2eLongMoveList, LongGameIsPlayedToItsEnd) {
    const std::string line = std::string("position fen ") + START + " moves " + shuffle(901);
    ASSERT_EQ(line.size() + 1, 4581u);  // with its newline
    Session s;
    s.chunks = {Chunk("uci\n" + line + "\ngo movetime 100\n"), Chunk("quit\n", 0, "bestmove")};
    s.close_stdin = false;
    const Outcome o = run(s);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(uci_answers(o.out), (Lines{"bestmove", "Bye"})) << o.out;
    const Lines moves = best_moves(o.out);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_TRUE(BLACK_FIRST.count(move_of(moves[0]))) << moves[0];
}

// A list as long as the game history takes: the move that would reach its
// limit is refused with the usual line, and the moves before it stay played
// (the 1983rd, f3g1, leaves black with the knight on f6 to move).
TEST(E2eLongMoveList, HistoryLimitRefusesTheMoveThatReachesIt) {
    const std::string line = std::string("position fen ") + START + " moves " + shuffle(1984 + 3);
    const Outcome o = run("uci\n" + line + "\ngo depth 1\n");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(uci_answers(o.out), (Lines{"Error, Invalid move: f6g8 g1f3 g8f6 f3g1 ", "bestmove"})) << o.out;
    const Lines moves = best_moves(o.out);
    ASSERT_EQ(moves.size(), 1u);
    const char from_rank = moves[0][1];
    EXPECT_TRUE(from_rank == '6' || from_rank == '7' || from_rank == '8') << moves[0];
}

// A line of a megabyte while a timed search runs: the search keeps its time,
// and the line, cut to its first 16383 characters, is answered by the poll
// (when its end arrives during the search) or by the command loop.
TEST(E2eLongMoveList, MegabyteLineDuringASearch) {
    Session s;
    s.chunks = {Chunk("uci\ngo movetime 300\n"), Chunk(std::string(1 << 20, 'x') + "\n", 50), Chunk("quit\n", 1000)};
    s.close_stdin = false;
    const Outcome o = run(s);
    EXPECT_EQ(o.status, 0);
    const std::string kept(16383, 'x');
    const Lines a = uci_answers(o.out);
    const bool in_search = a == Lines{"Unexpected command: " + kept, "bestmove", "Bye"};
    const bool after = a == Lines{"bestmove", "illegal command: " + kept, "Bye"};
    EXPECT_TRUE(in_search || after) << o.out.substr(0, 300);
}

}  // namespace
}  // namespace vossik::e2e
