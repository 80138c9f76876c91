// SPDX-License-Identifier: GPL-3.0-or-later
// Bad input, one session per case: each gets its documented answer, and the
// isready after it is answered, so the engine is alive and still reading.
#include <ostream>
#include <regex>
#include <string>

#include "e2e/expected.h"
#include "e2e/harness.h"

namespace vossik::e2e {
namespace {

const char* const UCI_LINES = "id name Vossik " VOSSIK_VERSION
                              "\nid author Kestrune\n"
                              "option name Hash type spin default 8 min 4 max 128\n"
                              "option name Ponder type check default true\nuciok\n";
const char* const ILLEGAL_POSITION = "illegal position\n";
const char* const SHUFFLE[4] = {"g1f3", "g8f6", "f3g1", "f6g8"};

// The perft report's time and speed depend on the machine.
std::string without_times(const std::string& text) {
    static const std::regex timing("time: [0-9]+\\.[0-9]+   Nodes/sec: [0-9]+");
    return std::regex_replace(text, timing, "time: T   Nodes/sec: N");
}

std::string perft_zero() { return "perft for depth 0\nNodes: 0   time: T   Nodes/sec: N\n"; }

// n knight moves back and forth, from the start position, separated by sep.
std::string shuffle_moves(int first, int n, const char* sep) {
    std::string r;
    for (int i = first; i < first + n; ++i) r += std::string(i > first ? sep : "") + SHUFFLE[i % 4];
    return r;
}

// After 4k+3 of those moves: black knight on f6, black to move.
std::string shuffled_board(int plies) {
    return ExpectedBoard("rnbqkb1r/pppppppp/5n2/8/8/8/PPPPPPPP/RNBQKBNR")
        .castle(15)
        .side(1)
        .ply(plies)
        .fifty(plies)
        .text();
}

std::string seventy_moves_script() { return shuffle_moves(0, 70, "\n") + "\nboard\n"; }

std::string seventy_moves_answer() {
    // The ply stack takes 59 moves; each later one is refused.
    std::string r;
    for (int i = 59; i < 70; ++i) r += std::string("illegal command: ") + SHUFFLE[i % 4] + "\n";
    return r + shuffled_board(59);
}

// Three lines of 800 moves each: the history takes 1983, the rest of the
// third line is refused at its 384th move.
std::string long_list_script() {
    const std::string moves = shuffle_moves(0, 800, " ");
    return "position startpos moves " + moves + "\nposition moves " + moves + "\nposition moves " + moves + "\nboard\n";
}

std::string long_list_answer() {
    return "Error, Invalid move: " + shuffle_moves(383, 800 - 383, " ") + " \n" + shuffled_board(1983);
}

struct BadInput {
    const char* name;
    std::string script;
    std::string answer;  // after the banner and before "readyok"
};

void PrintTo(const BadInput& c, std::ostream* os) { *os << c.name; }

class E2eBadInput : public testing::TestWithParam<BadInput> {};

TEST_P(E2eBadInput, AnswersAndStaysAlive) {
    const BadInput& c = GetParam();
    Outcome o = run(c.script + "isready\n");
    o.out = without_times(o.out);
    EXPECT_TRUE(ended_with(o, banner() + c.answer + "readyok\n", 1));
}

const std::string AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR";
const std::string START_FEN_TEXT = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

INSTANTIATE_TEST_SUITE_P(
    Cases, E2eBadInput,
    testing::Values(
        // The command word is cut; the argument after it is still a move.
        BadInput{"LongWordThenMove", std::string(200, 'x') + " e2e4\nboard\n",
                 ExpectedBoard(AFTER_E4).castle(15).ep("e3").side(1).ply(1).text()},
        BadInput{"LongWordAlone", std::string(300, 'w') + "\n", "illegal command: " + std::string(300, 'w') + "\n"},
        BadInput{"EmptyAndBlankLines", "\n\n \t\r\n\x0b\x0c\n", ""},
        // read_line keeps the bytes; the text ends at the NUL.
        BadInput{"NulEndsTheLine", std::string("isready\0 quit\n", 14), "readyok\n"},
        BadInput{"HighBytesAreEchoed", "\xff\xfe\x80 \xc3\xa9\n", "illegal command: \xc3\xa9\n"},
        // A rank of nine squares: the error, and nothing placed past rank 8.
        BadInput{"RankOfNineSquares", "setboard rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\nboard\n",
                 "FEN error \n" + ExpectedBoard("rnbqkbnr/8/8/8/8/8/8/8").key(0).text()},
        BadInput{"DigitAfterFullRank", "setboard 8p/8/8/8/8/8/8/8 w - -\n", "FEN error \n"},
        BadInput{"PieceAfterDigits", "setboard 4k3/8/8/8/8/8/8/4K3p w - -\n", "FEN error \n"},
        BadInput{"NineRanks", "setboard 8/8/8/8/8/8/8/8/8 w - -\n", "FEN error \n"},
        BadInput{"DigitNine", "setboard 9/8/8/8/8/8/8/8 w - -\n", "FEN error \n"},
        // Truncated texts: no side means white, no rights, no en-passant square.
        BadInput{"TruncatedAfterPlacement", "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR\nboard\n",
                 ExpectedBoard().text()},
        BadInput{"TruncatedInPlacement", "setboard rnbqkbnr/pppppppp\nboard\n",
                 ExpectedBoard("rnbqkbnr/pppppppp/8/8/8/8/8/8").text()},
        BadInput{"TruncatedInCastling", "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ\nboard\n",
                 ExpectedBoard().castle(3).text()},
        BadInput{"TruncatedInEnPassant", "setboard " + AFTER_E4 + " b KQkq e\nboard\n",
                 ExpectedBoard(AFTER_E4).castle(15).side(1).text()},
        // Unplayable positions: no search, no generator, no move.
        BadInput{"MissingBlackKing",
                 "setboard 8/8/8/8/8/8/8/4K3 w - -\nmoves\nperft 1\nhint\nthink 1\ne1e2\nmove e1e2\n",
                 std::string(ILLEGAL_POSITION) + ILLEGAL_POSITION + ILLEGAL_POSITION + ILLEGAL_POSITION +
                     "illegal command: e1e2\nillegal move: e1e2\n"},
        BadInput{"NoKingsGo", "uci\nposition fen 8/8/8/8/8/8/8/8 w - -\ngo wtime 1000 btime 1000\n",
                 std::string(UCI_LINES) + "bestmove (none) \n"},
        BadInput{"TwoWhiteKings", "setboard 4k3/8/8/8/8/8/8/3KK3 w - -\nevasions\ncaptures\nexplain\n",
                 std::string(ILLEGAL_POSITION) + ILLEGAL_POSITION + ILLEGAL_POSITION},
        BadInput{"SixteenWhitePiecesArePlayable", "setboard 4k3/8/8/8/8/8/PPPPPPPP/PPPPPPPK w - -\nperft 1\n",
                 "perft for depth 1\nNodes: 16   time: T   Nodes/sec: N\n"},
        BadInput{"SeventeenWhitePieces", "setboard 4k3/8/8/8/8/N7/PPPPPPPP/PPPPPPPK w - -\nmoves\nperft 2\n",
                 std::string(ILLEGAL_POSITION) + ILLEGAL_POSITION},
        // The king of the side not to move could be captured: refused.
        BadInput{"SideNotToMoveInCheck", "setboard 4k3/4R3/8/8/8/8/8/4K3 w - -\nmoves\ne7e8\nuci\ngo depth 3\n",
                 std::string(ILLEGAL_POSITION) + "illegal command: e7e8\n" + UCI_LINES + "bestmove (none) \n"},
        // Fixed offsets stop at the end of the line.
        BadInput{"SetoptionHashAlone", "setoption name hash\n", ""},
        BadInput{"SetoptionValueWithoutNumber", "setoption name Hash value\n", "setting hash size to 4\n"},
        BadInput{"PositionFenAlone", "position fen\nboard\n", ExpectedBoard("8/8/8/8/8/8/8/8").text()},
        // perft depths: below 0 is 0, not a number is 0, above 20 refused.
        BadInput{"PerftBelowZero", "perft -1\n", perft_zero()}, BadInput{"PerftNotANumber", "perft x\n", perft_zero()},
        BadInput{"PerftTooDeep", "perft 99\nboard\n", "perft depth 99 is too deep (at most 20)\n" + start_board()},
        // The ply stack and the history are never overrun.
        BadInput{"SeventyConsoleMoves", seventy_moves_script(), seventy_moves_answer()},
        BadInput{"UndoWithNothingToTakeBack", "undo\nsetboard " + START_FEN_TEXT + "\nundo\n",
                 "no move to take back\nno move to take back\n"},
        BadInput{"MoveListLongerThanHistory", long_list_script(), long_list_answer()}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vossik::e2e
