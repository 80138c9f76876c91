// SPDX-License-Identifier: GPL-3.0-or-later
// Identification, the Hash option and position set-up as a front end sends them.
#include <ostream>
#include <string>

#include "e2e/expected.h"
#include "e2e/harness.h"

namespace vossik::e2e {
namespace {

// The tests here send complete sessions and compare everything the engine prints, from the banner
// on, so a stray line fails them as much as a missing one. They also compare the exit status: 0
// when the session ends with `quit`, which prints "Bye", and 1 when the input simply runs out.
// Most sessions below leave out the `quit` and therefore expect 1.
TEST(E2eUci, Identification) {
    EXPECT_TRUE(ended_with(run("uci\nisready\nquit\n"), banner() + UCI_REPLY + "readyok\nBye\n", 0));
}

// `board` must still print the console's board after `uci`, and a second `uci` must give the full
// identification again.
TEST(E2eUci, ConsoleCommandsStillWorkInUciMode) {
    EXPECT_TRUE(ended_with(run("uci\nboard\nuci\n"), banner() + UCI_REPLY + start_board() + UCI_REPLY, 1));
}

// output is what the line prints between the banner and the "readyok" of the `isready` sent after
// it; an empty one means the engine passes over the line in silence. name becomes part of the
// test's name, so it must be unique and made of letters and digits.
struct OptionCase {
    const char* name;
    const char* line;
    const char* output;
};

// GoogleTest finds this overload through the type's namespace and shows the case's name in its
// messages. Without it the parameter would be printed as raw bytes.
void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

// The table's cases run as the suite Cases/E2eSetoption, so the plain TEST further down that also
// says E2eSetoption belongs to a separate suite and does not use this fixture.
class E2eSetoption : public testing::TestWithParam<OptionCase> {};

TEST_P(E2eSetoption, Reply) {
    const OptionCase& c = GetParam();
    // The `isready` shows that the engine still answers after the line, and its reply marks where
    // the option's output must have ended. This is what gives the cases with empty output
    // something to check.
    EXPECT_TRUE(ended_with(run(std::string(c.line) + "\nisready\n"), banner() + c.output + "readyok\n", 1));
}

// A hash size from 4 to 256 is taken as it is, and values outside are brought to the nearer end:
// -7 gives 4, 1000 gives 256. The exception is 1, which gives 16. Text that is no number counts as
// too small. Keywords match in any case, but the blanks are strict: two of them before "value"
// make the engine ignore the line. A carriage return after the number does no harm, whereas the
// message for an unsupported option repeats it.
INSTANTIATE_TEST_SUITE_P(
    Cases, E2eSetoption,
    testing::Values(OptionCase{"Value64", "setoption name Hash value 64", "setting hash size to 64\n"},
                    OptionCase{"Value1", "setoption name Hash value 1", "setting hash size to 16\n"},
                    OptionCase{"Value2", "setoption name Hash value 2", "setting hash size to 4\n"},
                    OptionCase{"Value3", "setoption name Hash value 3", "setting hash size to 4\n"},
                    OptionCase{"Value0", "setoption name Hash value 0", "setting hash size to 4\n"},
                    OptionCase{"ValueNegative", "setoption name Hash value -7", "setting hash size to 4\n"},
                    OptionCase{"ValueNotANumber", "setoption name Hash value lots", "setting hash size to 4\n"},
                    OptionCase{"Value4", "setoption name Hash value 4", "setting hash size to 4\n"},
                    OptionCase{"Value256", "setoption name Hash value 256", "setting hash size to 256\n"},
                    OptionCase{"Value257", "setoption name Hash value 257", "setting hash size to 256\n"},
                    OptionCase{"Value1000", "setoption name Hash value 1000", "setting hash size to 256\n"},
                    OptionCase{"AnyCase", "SETOPTION NAME HASH VALUE 8", "setting hash size to 8\n"},
                    OptionCase{"CarriageReturn", "setoption name Hash value 32\r", "setting hash size to 32\n"},
                    OptionCase{"Ponder", "setoption name Ponder value true", "unsupported option: Ponder value true\n"},
                    OptionCase{"PonderCarriageReturn", "setoption name Ponder value true\r",
                               "unsupported option: Ponder value true\r\n"},
                    OptionCase{"NameAlone", "setoption name", "unsupported option: name\n"},
                    OptionCase{"HashWithoutValue", "setoption name hash", ""},
                    OptionCase{"HashWithBlankAfter", "setoption name hash ", ""},
                    OptionCase{"ValueNotAtItsPlace", "setoption name Hash  value 64", ""},
                    OptionCase{"OtherKeyword", "setoption value Hash 64", ""},
                    OptionCase{"NoArgument", "setoption", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Nothing past the end of the line is read: a longer line before leaves its
// text behind in the input buffer.
TEST(E2eSetoption, ShortLineDoesNotReadAnEarlierLine) {
    // A bare "hash" follows a full line twice, once after 64 and once after 12. Reading on into
    // the old text would find a value again and print a further "setting hash size" line, which
    // neither of the accepted outputs below has room for.
    Outcome o =
        run("setoption name hash value 64\nsetoption name hash\nsetoption name hash value\n"
            "setoption name hash value 12\nsetoption name hash\nisready\n");
    std::string expected = "setting hash size to 64\n";
    // substr throws when its start lies past the end, so the start is held to the output's length.
    // Output that is too short then fails the comparisons below and is shown, where an exception
    // would hide it.
    std::string rest = o.out.substr(std::min(o.out.size(), banner().size() + expected.size()));
    // "value" with nothing after it: the number is missing, not read from old text.
    bool empty_value_ok = rest.rfind("setting hash size to 4\nsetting hash size to 12\nreadyok\n", 0) == 0 ||
                          rest.rfind("setting hash size to 12\nreadyok\n", 0) == 0;
    EXPECT_EQ(o.out.substr(0, banner().size() + expected.size()), banner() + expected);
    // Two outcomes are accepted for "value" with no number: the smallest size, 4, or no reply at
    // all. After that the 12 must be set and the last bare "hash" must print nothing.
    EXPECT_TRUE(empty_value_ok) << escaped(o.out);
    EXPECT_EQ(o.status, 1);
}

// lines must end with a newline, because the test appends its `board` command directly to it.
struct PositionCase {
    const char* name;
    const char* lines;   // the session before `board`
    const char* output;  // what those lines print
    ExpectedBoard board;
};

void PrintTo(const PositionCase& c, std::ostream* os) { *os << c.name; }

class E2ePosition : public testing::TestWithParam<PositionCase> {};

TEST_P(E2ePosition, ThenBoard) {
    const PositionCase& c = GetParam();
    // The board is printed after the case's own output, so a refused move list is checked twice:
    // for the error text and for the position in which it leaves the game.
    std::string expected = banner() + c.output + c.board.text();
    EXPECT_TRUE(ended_with(run(std::string(c.lines) + "board\n"), expected, 1));
}

// These hold the piece placement alone. Castling rights, en passant square, side to move and
// counters are added by the calls on ExpectedBoard: castle(15) goes with KQkq, and side(1) means
// Black is to move.
constexpr const char* AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR";
constexpr const char* AFTER_E4_E5 = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR";

// A list stops at the first move refused, and the message repeats the rest of the line from there.
// A move takes four characters: in "e2e4,e7e5" the e2e4 is played and ",e7e5" refused. ply counts
// moves since the set-up, so e7e5 after a FEN gives 1 but as the second move from startpos gives
// 2. fifty grows with knight and king moves and is 0 after a pawn move. After a FEN error the key
// holds just what the move changed: the side, and the king's old and new squares.
INSTANTIATE_TEST_SUITE_P(
    Cases, E2ePosition,
    testing::Values(
        PositionCase{"Startpos", "e2e4\nposition startpos\n", "", ExpectedBoard().castle(15)},
        PositionCase{"StartposTwoMoves", "position startpos moves e2e4 e7e5\n", "",
                     ExpectedBoard(AFTER_E4_E5).castle(15).ep("e6").ply(2)},
        PositionCase{"KeywordsInAnyCase", "POSITION STARTPOS MOVES e2e4 e7e5\n", "",
                     ExpectedBoard(AFTER_E4_E5).castle(15).ep("e6").ply(2)},
        PositionCase{"BlanksBetweenMoves", "position startpos  moves   e2e4 \t e7e5   \n", "",
                     ExpectedBoard(AFTER_E4_E5).castle(15).ep("e6").ply(2)},
        PositionCase{"CarriageReturn", "position startpos moves e2e4 e7e5\r\n", "",
                     ExpectedBoard(AFTER_E4_E5).castle(15).ep("e6").ply(2)},
        PositionCase{"KnightMovesCountFifty", "position startpos moves g1f3 g8f6 f3g1\n", "",
                     ExpectedBoard("rnbqkb1r/pppppppp/5n2/8/8/8/PPPPPPPP/RNBQKBNR").castle(15).side(1).ply(3).fifty(3)},
        PositionCase{"RepeatedMove", "position startpos moves e2e4 e2e4\n", "Error, Invalid move: e2e4 \n",
                     ExpectedBoard(AFTER_E4).castle(15).ep("e3").side(1).ply(1)},
        PositionCase{"InvalidTextShowsRestOfLine", "position startpos moves e2e4 e7e5 junk g1f3 more\n",
                     "Error, Invalid move: junk g1f3 more \n", ExpectedBoard(AFTER_E4_E5).castle(15).ep("e6").ply(2)},
        PositionCase{"CapitalMoveText", "position startpos moves E2E4\n", "Error, Invalid move: E2E4 \n",
                     ExpectedBoard().castle(15)},
        PositionCase{"CommaAfterMove", "position startpos moves e2e4,e7e5\n", "Error, Invalid move: ,e7e5 \n",
                     ExpectedBoard(AFTER_E4).castle(15).ep("e3").side(1).ply(1)},
        PositionCase{"InvalidMoveCarriageReturn", "position startpos moves e2e5\r\n", "Error, Invalid move: e2e5\r \n",
                     ExpectedBoard().castle(15)},
        PositionCase{"NoMovesKeyword", "position startpos e2e4\n", "", ExpectedBoard().castle(15)},
        PositionCase{"MovesKeywordAlone", "position startpos moves\n", "", ExpectedBoard().castle(15)},
        PositionCase{"Fen", "position fen rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1\n", "",
                     ExpectedBoard(AFTER_E4).castle(15).ep("e3").side(1)},
        PositionCase{"FenWithMoves",
                     "position fen rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1 moves e7e5\n", "",
                     ExpectedBoard(AFTER_E4_E5).castle(15).ep("e6").ply(1)},
        PositionCase{"FenUpperCase", "POSITION FEN 4k3/8/8/8/8/8/8/4K3 b - - 0 1\n", "",
                     ExpectedBoard("4k3/8/8/8/8/8/8/4K3").side(1)},
        PositionCase{"FenWithoutCounters", "position fen 4k3/8/8/8/8/8/8/4K3 w - -\n", "",
                     ExpectedBoard("4k3/8/8/8/8/8/8/4K3")},
        PositionCase{"MovesOnCurrentPosition", "position moves d2d4\n", "",
                     ExpectedBoard("rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR").castle(15).ep("d3").side(1).ply(1)},
        PositionCase{"MovesContinueFromCurrentPosition", "position startpos moves e2e4\nposition moves e7e5\n", "",
                     ExpectedBoard(AFTER_E4_E5).castle(15).ep("e6").ply(2)},
        PositionCase{"NoArgument", "e2e4\nposition\n", "", ExpectedBoard(AFTER_E4).castle(15).ep("e3").side(1).ply(1)},
        // A move that leaves the mover's king attacked ends the list like a
        // text that is no move; the moves before it stay played.
        PositionCase{"PinnedPieceMayNotMove", "position fen 4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1 moves e2d3 e8d8\n",
                     "Error, Invalid move: e2d3 e8d8 \n", ExpectedBoard("4k3/4r3/8/8/8/8/4B3/4K3")},
        PositionCase{"KingIntoCheck", "position fen 4k3/8/8/8/8/8/8/4K2r w - - 0 1 moves e1e2 h1h2 e2d2 d2d3\n",
                     "Error, Invalid move: e2d2 d2d3 \n", ExpectedBoard("4k3/8/8/8/8/8/4K2r/8").ply(2).fifty(2)},
        PositionCase{"KingCannotBeCaptured", "position fen 4k3/4r3/8/8/8/3B4/8/4K3 b - - 0 1 moves e7e1\n",
                     "Error, Invalid move: e7e1 \n", ExpectedBoard("4k3/4r3/8/8/8/3B4/8/4K3").side(1)},
        PositionCase{"MovesAfterFenError", "position fen 4k3/8/8/8/8/8/8/4K2x w - - 0 1 moves e1e2\n", "FEN error \n",
                     ExpectedBoard("4k3/8/8/8/8/8/4K3/8")
                         .side(1)
                         .ply(1)
                         .fifty(1)
                         .key(side_key() ^ piece_key(6, square_of("e1")) ^ piece_key(6, square_of("e2")))}),
    [](const auto& info) { return std::string(info.param.name); });

// "position fen" with nothing after it sets up nothing from old text.
TEST(E2ePosition, FenAloneReadsNothingPastTheLine) {
    // The first line leaves a full FEN and a move behind in the input. Neither bare form after it,
    // with or without a trailing blank, may print a FEN error or a refused move, so "readyok" has
    // to follow the banner directly.
    Outcome o =
        run("position fen 4k3/8/8/8/8/8/8/4K3 b - - 0 1 moves e8d8\nposition fen\nposition fen \n"
            "isready\n");
    EXPECT_TRUE(ended_with(o, banner() + "readyok\n", 1));
}

// After a move list the ply stack holds only the last move's state.
TEST(E2ePosition, UndoTakesBackOnlyTheLastListedMove) {
    // One undo after two listed moves must bring back the whole state after e2e4 and not just the
    // pieces: the en passant square e3, Black to move and a ply count of 1.
    Outcome o = run("position startpos moves e2e4 e7e5\nundo\nboard\n");
    std::string board = ExpectedBoard(AFTER_E4).castle(15).ep("e3").side(1).ply(1).text();
    EXPECT_TRUE(ended_with(o, banner() + "unmaking move: 0x406444\n" + board, 1));
}

}  // namespace
}  // namespace vossik::e2e
