// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogues of the Linux front ends, replayed line for line as their
// logs under Xvfb showed them (scripts/frontends.py plays the front ends
// themselves): each line where the front end sent it, each pause where it
// waited for an answer, and the clocks cut down so that a session is short.
// What the engine answers, besides its search reports, must be exactly this.
#include <ostream>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/play_support.h"

namespace vossik::e2e {
namespace {

using play::uci_answers;
using Lines = std::vector<std::string>;

struct Step {
    std::string text;      // written in one piece
    std::string wait_for;  // once the output since the previous step holds this
};

struct DialogueCase {
    const char* name;
    std::vector<Step> steps;
    Lines answers;  // after uciok; bestmove lines shortened to "bestmove"
};

void PrintTo(const DialogueCase& c, std::ostream* os) { *os << c.name; }

class E2eFrontEndDialogue : public testing::TestWithParam<DialogueCase> {};

TEST_P(E2eFrontEndDialogue, AnswersEachLineAsAFrontEndNeeds) {
    const DialogueCase& c = GetParam();
    Session s;
    for (const Step& step : c.steps) s.chunks.emplace_back(step.text, 0, step.wait_for);
    s.chunks.emplace_back("quit\n", 0, c.steps.back().wait_for == "bestmove" ? "bestmove" : "readyok");
    s.close_stdin = false;
    const Outcome o = run(s);
    EXPECT_EQ(o.status, 0) << o.out;
    Lines expected = c.answers;
    expected.push_back("Bye");
    EXPECT_EQ(uci_answers(o.out), expected) << o.out;
}

const std::string PYCHESS_FEN = "position fen rnbqkbnr/ppp1pppp/8/3p4/8/5N2/PPPPPPPP/RNBQKB1R w KQkq - 0 2 moves f3g1";

INSTANTIATE_TEST_SUITE_P(
    Cases, E2eFrontEndDialogue,
    testing::Values(
        // PyChess at a level that ponders: Ponder refused (PyChess ponders all
        // the same), a ponder hit, then a ponder miss, where stop, position and
        // go come in one write without waiting for the ponder search's
        // bestmove. The ucinewgame and isready behind that go are the test's:
        // they wait for the command loop, so readyok comes after the last
        // bestmove and tells the test when to quit.
        DialogueCase{
            "PyChessPonderingGame",
            {{"uci\nsetoption name Ponder value true\nisready\nucinewgame\n", ""},
             {PYCHESS_FEN + "\ngo wtime 2000 winc 0 btime 2000 binc 0\n", "readyok"},
             {PYCHESS_FEN + " e7e5 e2e3\ngo ponder wtime 2000 winc 0 btime 1950 binc 0\n", "bestmove"},
             {"ponderhit\n", ""},
             {PYCHESS_FEN + " e7e5 e2e3 g8f6 d2d4\ngo ponder wtime 1950 winc 0 btime 1900 binc 0\n", "bestmove"},
             {"stop\n" + PYCHESS_FEN +
                  " e7e5 e2e3 g8f6 b1c3\ngo wtime 1900 winc 0 btime 1900 binc 0\nucinewgame\nisready\n",
              ""}},
            {"unsupported option: Ponder value true", "readyok", "bestmove", "bestmove", "bestmove", "bestmove",
             "readyok"}},
        // PyChess's hint analysis: stop, the position, go and stop in one write.
        DialogueCase{"PyChessHintAnalysis",
                     {{"uci\nsetoption name Ponder value false\nisready\nucinewgame\n"
                       "stop\nposition startpos\ngo movetime 3000\nstop\n",
                       ""},
                      {"stop\nposition fen rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 1 1\n"
                       "go movetime 3000\nstop\nstop\n",
                       "bestmove"}},
                     {"unsupported option: Ponder value false", "readyok", "bestmove", "bestmove"}},
        // ChessX's analysis dock: stop before anything was searched, then a
        // timed search of each position shown, a stop before each new one.
        DialogueCase{"ChessXAnalysisDock",
                     {{"uci\nisready\nstop\nucinewgame\nisready\n"
                       "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\ngo movetime 300\n",
                       ""},
                      {"stop\nposition fen rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1\n"
                       "go movetime 300\n",
                       "bestmove"},
                      {"stop\nposition fen rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2\n"
                       "go movetime 300\n",
                       "bestmove"}},
                     {"readyok", "readyok", "bestmove", "bestmove", "bestmove"}},
        // GNOME Chess sends the level's depth with every go.
        DialogueCase{"GnomeChessGame",
                     {{"uci\nucinewgame\n", ""},
                      {"isready\n", "uciok"},
                      {"position startpos moves e2e4\ngo wtime 30000 btime 30000 depth 3\n", "readyok"},
                      {"position startpos moves e2e4 g8f6 d2d4\ngo wtime 30000 btime 30000 depth 3\n", "bestmove"}},
                     {"readyok", "bestmove", "bestmove"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vossik::e2e
