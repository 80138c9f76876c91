// SPDX-License-Identifier: GPL-3.0-or-later
// Listing, playing and taking back moves at the console.
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/expected.h"
#include "e2e/harness.h"

namespace vossik::e2e {
namespace {

// Feeds scripts of move commands to the engine and compares the complete output, so one extra or
// missing line fails a test. The expected text is the banner, then the replies in command order,
// with ExpectedBoard rendering the board dumps. Accepted moves print nothing, so a following board
// or undo is what shows that they took effect. The scripts here end without quit, which is why the
// expected exit status is 1 throughout.
constexpr const char* AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR";

// Builds the listing from blank-separated words, where a trailing + marks a checking move. "e1d1"
// becomes "e1d1 " and "h5e5+" becomes "h5e5 +", each with a newline; the blank after the move is
// there even without a check.
std::string move_lines(const std::string& words) {
    std::istringstream in(words);
    std::string w, r;
    while (in >> w) {
        bool check = w.back() == '+';
        r += (check ? w.substr(0, w.size() - 1) + " +" : w + " ") + "\n";
    }
    return r;
}

// The list is expected twice because the command is given in lower and upper case; the second copy
// also shows that listing leaves the position alone.
TEST(E2eMoves, StartPositionInGenerationOrder) {
    std::string list = move_lines(
        "h2h3 h2h4 g2g3 g2g4 f2f3 f2f4 e2e3 e2e4 d2d3 d2d4 c2c3 c2c4 b2b3 b2b4 a2a3 a2a4 "
        "g1f3 g1h3 b1a3 b1c3");
    EXPECT_TRUE(ended_with(run("moves\nMOVES\n"), banner() + list + list, 1));
}

// The queen on h5 checks the king on e8 from e5, along the file, and from f7, next to it. The
// capture on h7 gives no check and stays unmarked.
TEST(E2eMoves, ChecksAreMarked) {
    std::string list = move_lines(
        "e1d1 e1e2 h2h3 h2h4 g2g3 g2g4 f2f3 f2f4 d2d3 d2d4 c2c3 c2c4 b2b3 b2b4 a2a3 a2a4 "
        "g1e2 g1f3 g1h3 b1a3 b1c3 f1e2 f1d3 f1c4 f1b5 f1a6 "
        "h5g5 h5f5 h5e5+ h5h6 h5h7 h5h4 h5h3 h5g6 h5f7+ h5g4 h5f3 h5e2 h5d1");
    EXPECT_TRUE(ended_with(run("position startpos moves e2e4 e7e5 d1h5 b8c6\nmoves\n"), banner() + list, 1));
}

TEST(E2eMoves, PromotionsCastlingAndEnPassant) {
    // White: king e1 with both rooks, a pawn on b7 facing a8 and c8, a pawn
    // on e5 that may take f6 en passant (named after b7, so listed first).
    // Black king g6: rooks reaching the g-file or the sixth rank give check.
    std::string list = move_lines(
        "e1d1 e1f1 e1e2 e1d2 e1f2 e1g1 e1c1 "
        "e5f6 e5e6 "
        "b7a8q b7a8n b7a8r b7a8b b7c8q b7c8n b7c8r b7c8b b7b8q b7b8n b7b8r b7b8b "
        "h1g1+ h1f1 h1h2 h1h3 h1h4 h1h5 h1h6+ h1h7 h1h8 "
        "a1b1 a1c1 a1d1 a1a2 a1a3 a1a4 a1a5 a1a6+ a1a7 a1a8");
    Outcome o = run("position fen r1n5/1P6/6k1/4Pp2/8/8/8/R3K2R w KQ f6 0 1\nmoves\n");
    EXPECT_TRUE(ended_with(o, banner() + list, 1));
}

// The second board must equal the start position in full, so undo has to bring back the en passant
// square, side and ply as well as the pawn.
TEST(E2eMove, PlaysAndTakesBack) {
    std::string after = ExpectedBoard(AFTER_E4).castle(15).ep("e3").side(1).ply(1).text();
    EXPECT_TRUE(ended_with(run("move e2e4\nboard\nundo\nboard\n"),
                           banner() + after + "unmaking move: 0x401434\n" + start_board(), 1));
}

// The lines must end in a newline, because the test appends the board command directly to them.
// The output field holds what is printed between the banner and that board.
struct MoveCase {
    const char* name;
    const char* lines;
    const char* output;
    ExpectedBoard board;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MoveCase; failures then show the case name instead of raw bytes.
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class E2eMoveCommand : public testing::TestWithParam<MoveCase> {};

TEST_P(E2eMoveCommand, ThenBoard) {
    const MoveCase& c = GetParam();
    EXPECT_TRUE(ended_with(run(std::string(c.lines) + "board\n"), banner() + c.output + c.board.text(), 1));
}

// These are macros because the table joins them to further string literals, which the compiler
// does only for literals, not for constants.
#define PROMOTE "setboard 8/4P3/8/8/8/8/k7/4K3 w - - 0 1\n"
#define INTO_CHECK "setboard 4k3/8/8/8/8/8/8/4K2r w - - 0 1\n"
#define INTO_CHECK_BOARD "4k3/8/8/8/8/8/8/4K2r"
// The knight on e2 shields the king on e1 from the rook on e8, so neither of its captures is
// legal, while the bishop may take on c3.
#define PINNED "setboard 4r1k1/8/8/8/8/2n3n1/1B2N3/4K3 w - - 0 1\n"
#define PINNED_BOARD "4r1k1/8/8/8/8/2n3n1/1B2N3/4K3"

// The refusal text tells the two paths apart: "illegal move" for the move command, "illegal
// command" for a bare move. Castling rights start at 15 and drop to 12 when White castles, so
// White's two rights make up 3. The fifty count is 1 after a king move or castling and stays unset
// after captures and pawn moves. In the en passant case b5 and c5 both leave the fifth rank,
// opening the line from the rook on h5 to the king on a5.
INSTANTIATE_TEST_SUITE_P(
    Cases, E2eMoveCommand,
    testing::Values(
        MoveCase{"BlackMoveInStartPosition", "move e7e5\n", "illegal move: e7e5\n", ExpectedBoard().castle(15)},
        MoveCase{"NoArgument", "move\n", "illegal move: move\n", ExpectedBoard().castle(15)},
        MoveCase{"CapitalText", "move E2E4\n", "illegal move: E2E4\n", ExpectedBoard().castle(15)},
        MoveCase{"CarriageReturnEchoed", "move e2e5\r\n", "illegal move: e2e5\r\n", ExpectedBoard().castle(15)},
        MoveCase{"ExtraCharacterIgnored", "move e2e4x\n", "",
                 ExpectedBoard(AFTER_E4).castle(15).ep("e3").side(1).ply(1)},
        MoveCase{"PromotionNeedsItsLetter", PROMOTE "move e7e8\n", "illegal move: e7e8\n",
                 ExpectedBoard("8/4P3/8/8/8/8/k7/4K3")},
        MoveCase{"PromotionLetterUpperCase", PROMOTE "move e7e8Q\n", "",
                 ExpectedBoard("4Q3/8/8/8/8/8/k7/4K3").side(1).ply(1)},
        MoveCase{"PromotionToKnight", PROMOTE "move e7e8n\n", "", ExpectedBoard("4N3/8/8/8/8/8/k7/4K3").side(1).ply(1)},
        MoveCase{"UndoPromotion", PROMOTE "move e7e8q\nundo\n", "unmaking move: 0x486474\n",
                 ExpectedBoard("8/4P3/8/8/8/8/k7/4K3")},
        // A move that leaves the mover's king attacked is refused like a text
        // that is no move, and the position stays.
        MoveCase{"KingIntoCheck", INTO_CHECK "move e1d1\n", "illegal move: e1d1\n", ExpectedBoard(INTO_CHECK_BOARD)},
        MoveCase{"BareKingIntoCheck", INTO_CHECK "e1d1\n", "illegal command: e1d1\n", ExpectedBoard(INTO_CHECK_BOARD)},
        MoveCase{"KingOutOfCheck", INTO_CHECK "e1e2\n", "",
                 ExpectedBoard("4k3/8/8/8/8/8/4K3/7r").side(1).ply(1).fifty(1)},
        MoveCase{"PinnedKnight", PINNED "move e2c3\ne2g3\n", "illegal move: e2c3\nillegal command: e2g3\n",
                 ExpectedBoard(PINNED_BOARD)},
        MoveCase{"CaptureOutOfThePin", PINNED "b2c3\n", "",
                 ExpectedBoard("4r1k1/8/8/8/8/2B3n1/4N3/4K3").side(1).ply(1)},
        MoveCase{"EnPassantUncoversTheKing", "setboard 8/8/8/KPp4r/8/8/8/4k3 w - c6 0 1\nmove b5c6\n",
                 "illegal move: b5c6\n", ExpectedBoard("8/8/8/KPp4r/8/8/8/4k3").ep("c6")},
        MoveCase{"BareMoveOnKinglessBoard", "setboard 8/4P3/8/8/8/8/8/4K3 w - - 0 1\ne7e8q\n",
                 "illegal command: e7e8q\n", ExpectedBoard("8/4P3/8/8/8/8/8/4K3")},
        MoveCase{"EnPassantCapture", "position startpos moves e2e4 a7a6 e4e5 d7d5\nmove e5d6\n", "",
                 ExpectedBoard("rnbqkbnr/1pp1pppp/p2P4/8/8/8/PPPP1PPP/RNBQKBNR").castle(15).side(1).ply(5)},
        MoveCase{"CastlingMovesTheRook", "position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1\nmove e1g1\n", "",
                 ExpectedBoard("r3k2r/8/8/8/8/8/8/R4RK1").castle(12).side(1).ply(1).fifty(1)},
        MoveCase{"UndoCastling", "position fen r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1\nmove e8c8\nundo\n",
                 "unmaking move: 0x807472\n", ExpectedBoard("r3k2r/8/8/8/8/8/8/R3K2R").castle(15).side(1)},
        MoveCase{"UndoCaptureRestoresRights", "position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1\nmove h1h8\nundo\n",
                 "unmaking move: 0x100777\n", ExpectedBoard("r3k2r/8/8/8/8/8/8/R3K2R").castle(15)}),
    [](const auto& info) { return std::string(info.param.name); });

#undef PROMOTE
#undef INTO_CHECK
#undef INTO_CHECK_BOARD
#undef PINNED
#undef PINNED_BOARD

// Knight moves that return to the start position every four plies.
const char* const SHUFFLE[4] = {"g1f3", "g8f6", "f3g1", "f6g8"};
// Move words that undo prints, index for index with SHUFFLE; reordering one array means reordering
// the other.
const char* const SHUFFLE_WORDS[4] = {"0x625", "0x7655", "0x2506", "0x5576"};

// Expected undo output, newest move first, with moves numbered from 1. For (2, 2) the indexes are
// 1 and 0, giving 0x7655 and then 0x625. The count must not exceed from_move, or the index turns
// negative.
std::string undo_lines(int from_move, int count) {
    std::string r;
    for (int i = from_move; i > from_move - count; --i)
        r += std::string("unmaking move: ") + SHUFFLE_WORDS[(i - 1) % 4] + "\n";
    return r;
}

const char* const NO_UNDO = "no move to take back\n";

TEST(E2eUndo, NothingToTakeBack) {
    EXPECT_TRUE(ended_with(run("undo\nboard\nUNDO\n"), banner() + NO_UNDO + start_board() + NO_UNDO, 1));
}

// One move is entered with the command and one bare, so both forms must land on the same undo
// record.
TEST(E2eUndo, OnlyAsManyAsWerePlayed) {
    std::string script = "move g1f3\ng8f6\nundo\nundo\nundo\nboard\n";
    EXPECT_TRUE(ended_with(run(script), banner() + undo_lines(2, 2) + NO_UNDO + start_board(), 1));
}

// Both setboard and position must clear the record: each undo follows a played move that would
// otherwise be taken back.
TEST(E2eUndo, AfterSetUpThereIsNothingToTakeBack) {
    std::string script =
        "move e2e4\nsetboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\nundo\n"
        "move e2e4\nposition startpos\nundo\nboard\n";
    EXPECT_TRUE(ended_with(run(script), banner() + NO_UNDO + NO_UNDO + start_board(), 1));
}

// Only e7e5 can be taken back, yet the board still shows ply 1 after e2e4. The ply shown is
// therefore no measure of how many undos remain.
TEST(E2eUndo, PositionListLeavesOneMoveToTakeBack) {
    std::string script = "position startpos moves e2e4 e7e5\nundo\nundo\nboard\n";
    std::string board = ExpectedBoard(AFTER_E4).castle(15).ep("e3").side(1).ply(1).text();
    EXPECT_TRUE(ended_with(run(script), banner() + "unmaking move: 0x406444\n" + NO_UNDO + board, 1));
}

// The parameter is true for bare moves and false for the move command.
class E2ePlyLimit : public testing::TestWithParam<bool> {};

// The ply stack takes 59 moves entered one by one; the next one is refused
// with the usual error and every accepted move can be taken back.
TEST_P(E2ePlyLimit, MovesUpToTheLastRecord) {
    const bool bare = GetParam();
    std::string script;
    for (int i = 0; i < 60; ++i) script += std::string(bare ? "" : "move ") + SHUFFLE[i % 4] + "\n";
    script += "board\n";
    // One undo more than the 59 accepted moves, so the last must find nothing left.
    for (int i = 0; i < 60; ++i) script += "undo\n";
    script += "board\n";
    // The sixtieth move has index 59, and 59 % 4 is 3, so f6g8 is the one refused.
    std::string refused = std::string(bare ? "illegal command: " : "illegal move: ") + SHUFFLE[59 % 4] + "\n";
    // 59 plies are 14 full cycles and three more moves, which leaves the black knight on f6 with
    // Black to move. Knight moves alone never reset the fifty count, so it equals the ply.
    std::string full =
        ExpectedBoard("rnbqkb1r/pppppppp/5n2/8/8/8/PPPPPPPP/RNBQKBNR").castle(15).side(1).ply(59).fifty(59).text();
    EXPECT_TRUE(ended_with(run(script), banner() + refused + full + undo_lines(59, 59) + NO_UNDO + start_board(), 1));
}

INSTANTIATE_TEST_SUITE_P(Commands, E2ePlyLimit, testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "BareMove" : "MoveCommand"); });

}  // namespace
}  // namespace vossik::e2e
