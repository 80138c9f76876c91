// SPDX-License-Identifier: GPL-3.0-or-later
// The best-move line: with and without a ponder move, "(none)" when there
// is no legal move or the position cannot be played, and a legal move even
// when the search left no principal variation.
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "e2e/expected.h"
#include "e2e/harness.h"
#include "e2e/play_support.h"

namespace vossik::e2e {
namespace {

using play::best_moves;
using play::lines_of;
using play::masked_end;
using play::statistics;

const std::string NO_CLOCK = "cur_time: T    stop_time: T+0 \nUsing 0.0  secs out of 0.0 time left\n";

TEST(E2ePlayBestMove, PonderMoveIsTheSecondMoveOfThePrincipalVariation) {
    EXPECT_TRUE(masked_end(run("uci\ngo depth 3\nquit\n"),
                           banner() + UCI_REPLY +
                               "info depth 3 score cp 54 time T nodes 241 pv g1f3 g8f6 b1c3 \n"
                               "info depth 3 score cp 54 time T nodes 241 pv g1f3 g8f6 b1c3 \n"
                               "bestmove g1f3 ponder g8f6\nBye\n",
                           0));
}

// A principal variation of one move: the move, a blank, and the newline.
TEST(E2ePlayBestMove, WithoutPonderMove) {
    EXPECT_TRUE(masked_end(
        run("uci\ngo depth 1\nquit\n"),
        banner() + UCI_REPLY + "info depth 1 score cp 66 time T nodes 23 pv g1f3 \nbestmove g1f3 \nBye\n", 0));
}

// No legal move: every iteration fails low and is searched again, the
// variation stays empty, and the answer is "(none)".
TEST(E2ePlayBestMove, CheckmatedOrStalemated) {
    const std::string console = NO_CLOCK +
                                "  1  -32767         T         1    \n"
                                "  2  -32767         T         3    \n"
                                "  2  -32767         T         4    \n" +
                                statistics(4) + "bestmove (none) \n";
    const std::string uci =
        "info depth 1 score mate 0 time T nodes 1 pv \n"
        "info depth 1 score mate 0 time T nodes 2 pv \n"
        "bestmove (none) \n";
    for (const char* fen : {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3",  // mated
                            "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"}) {                              // stalemate
        const std::string set_up = std::string("position fen ") + fen + "\n";
        EXPECT_TRUE(masked_end(run(set_up + "go depth 2\nquit\n"), banner() + console + "Bye\n", 0)) << fen;
        EXPECT_TRUE(masked_end(run("uci\n" + set_up + "go depth 1\nquit\n"), banner() + UCI_REPLY + uci + "Bye\n", 0))
            << fen;
    }
}

struct UnplayableCase {
    const char* name;
    const char* fen;
};

void PrintTo(const UnplayableCase& c, std::ostream* os) { *os << c.name; }

class E2ePlayUnplayable : public testing::TestWithParam<UnplayableCase> {};

// A position that cannot be played is not searched: go answers at once, and
// the console searches refuse with one line. The engine lives on.
TEST_P(E2ePlayUnplayable, GoAnswersNoneAndSearchesRefuse) {
    const std::string set_up = std::string("position fen ") + GetParam().fen + "\n";
    EXPECT_TRUE(masked_end(run(set_up + "go wtime 60000 btime 60000\nhint\nthink 3\nisready\n"),
                           banner() + "cur_time: T    stop_time: T+1500 \nUsing 1.500  secs out of 58.500 time left\n"
                                      "bestmove (none) \nillegal position\nillegal position\nreadyok\n",
                           1));
    EXPECT_TRUE(masked_end(run("uci\n" + set_up + "go infinite\nstop\ngo depth 3\nisready\n"),
                           banner() + UCI_REPLY + "bestmove (none) \nbestmove (none) \nreadyok\n", 1));
}

INSTANTIATE_TEST_SUITE_P(Cases, E2ePlayUnplayable,
                         testing::Values(UnplayableCase{"NoBlackKing", "8/8/8/8/8/8/8/K7 w - - 0 1"},
                                         UnplayableCase{"TwoWhiteKings", "k7/8/8/8/8/8/8/KK6 w - - 0 1"},
                                         UnplayableCase{"SideNotToMoveInCheck", "k7/8/8/8/8/8/8/K6r b - - 0 1"},
                                         UnplayableCase{"SeventeenWhitePieces",
                                                        "k7/8/8/8/8/N7/PPPPPPPP/RNBQKBNR w - - 0 1"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The moves that `moves` lists, in order.
std::vector<std::string> listed_moves(const std::string& out) {
    std::vector<std::string> r;
    for (const std::string& line : lines_of(out))
        if (line.size() >= 5 && line[0] >= 'a' && line[0] <= 'h' && line[1] >= '1' && line[1] <= '8')
            r.push_back(line.substr(0, line.find(' ')));
    return r;
}

// No iteration runs at depth 0 or below, so the variation is empty: the
// answer is the first legal move in generation order, never move word 0.
TEST(E2ePlayBestMove, EmptyVariationGivesTheFirstLegalMove) {
    struct {
        const char* fen;
        std::set<std::string> legal;  // the legal moves, found by hand
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
         {"a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3", "d2d4", "e2e3", "e2e4",
          "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4", "b1a3", "b1c3", "g1f3", "g1h3"}},
        // In check from e8 with d1 and d2 covered: the king's first steps and
        // the pawn's moves are generated but illegal.
        {"3rr2k/8/8/8/8/8/7P/4K3 w - - 0 1", {"e1f1", "e1f2"}},
    };
    for (const auto& c : cases) {
        for (const char* go : {"go depth 0", "go depth -3"}) {
            Outcome o = run(std::string("uci\nposition fen ") + c.fen + "\nmoves\n" + go + "\nquit\n");
            ASSERT_EQ(o.status, 0) << o.out;
            std::string first_legal;
            for (const std::string& m : listed_moves(o.out))
                if (c.legal.count(m)) {
                    first_legal = m;
                    break;
                }
            ASSERT_FALSE(first_legal.empty()) << o.out;
            EXPECT_EQ(best_moves(o.out), std::vector<std::string>{first_legal + " "}) << c.fen << "\n" << o.out;
        }
    }
}

}  // namespace
}  // namespace vossik::e2e
