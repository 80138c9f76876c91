// SPDX-License-Identifier: GPL-3.0-or-later
// The board and piece-list displays, and FEN set-up seen through them.
#include <array>
#include <cstdio>
#include <ostream>
#include <string>

#include "e2e/expected.h"
#include "e2e/harness.h"

namespace vossik::e2e {
namespace {

// Runs the engine on short command scripts and compares its whole output with expected text, after
// the banner, together with the exit status: 1 when the input just ends, 0 after quit. The board
// tests build that text from an ExpectedBoard or write it out. The list tests cut the two link
// tables out of the output, parse them into LinkTables and follow the links between squares and
// list heads. The FEN cases send a setboard line followed by board, so the display shows what the
// parser kept, also after an error.
TEST(E2eBoard, StartPosition) { EXPECT_TRUE(ended_with(run("board\n"), banner() + start_board(), 1)); }

// The display itself, written out once so that the layout is visible here.
TEST(E2eBoard, StartPositionLayout) {
    // Start position with side 0 and all four castling rights, 15, which the display prints in hex
    // as f.
    uint64_t key = key_of(START_PLACEMENT, 0, 15);
    char key_line[64];
    // The cast makes the argument match %llx on platforms where uint64_t is another integer type.
    std::snprintf(key_line, sizeof key_line, "hash key: %016llx \n", static_cast<unsigned long long>(key));
    std::string expected =
        "The Board ...\n"
        "\n"
        "  r   n   b   q   k   b   n   r \n"
        "  p   p   p   p   p   p   p   p \n"
        "  .   .   .   .   .   .   .   . \n"
        "  .   .   .   .   .   .   .   . \n"
        "  .   .   .   .   .   .   .   . \n"
        "  .   .   .   .   .   .   .   . \n"
        "  P   P   P   P   P   P   P   P \n"
        "  R   N   B   Q   K   B   N   R \n"
        "Castle: f\n"
        "fifty: 0\n"
        "enpassant: c0\n"
        "side: 0\n"
        "total ply: 0\n" +
        std::string(key_line) + "\n\n";
    // The command word is accepted in capitals too. With quit the session says Bye and ends with
    // status 0.
    EXPECT_TRUE(ended_with(run("BOARD\nquit\n"), banner() + expected + "Bye\n", 0));
}

// Links of the `lists` tables that are no square: the end of a list, and the
// head node of piece code c at LIST_HEAD + c.
constexpr int LIST_END = 0x80;
// Node numbers run from -64 to 191: the sixteen heads are 176 to 191, so LIST_HEAD + 1 is the
// white pawns' head.
constexpr int LIST_HEAD = 176;

// The two link tables of `lists`, parsed from the exact layout.
struct LinkTables {
    // The offset of 64 maps the lowest node, -64, to index 0 and the highest, 191, to 255, which
    // just fills the 256 entries.
    std::array<int, 256> next{}, prev{};  // indexed by node + 64
    int& next_of(int node) { return next[node + 64]; }
    int& prev_of(int node) { return prev[node + 64]; }
};

std::string lists_text(const LinkTables& t) {
    std::string r;
    for (int table = 0; table < 2; ++table) {
        // Each row begins with a line break instead of ending with one, so a header is followed by
        // an empty line, and the second header needs its own leading break to close the last row
        // above it.
        r += table == 0 ? "Next List ...\n" : "\nPrev List ...\n";
        for (int row = 0; row < 16; ++row) {
            r += "\n";
            for (int col = 0; col < 16; ++col) {
                char f[16];
                // The display runs from high nodes to low: row 0 holds the heads, 176 to 191, and
                // row 15 holds -64 to -49.
                int node = 176 - 16 * row + col;
                std::snprintf(f, sizeof f, "%3x ", (table == 0 ? t.next : t.prev)[node + 64]);
                r += f;
            }
        }
    }
    return r + "\n";
}

// Reads the tables back from the engine's text; fails unless the text is
// exactly in the display's layout.
testing::AssertionResult parse_lists(const std::string& text, LinkTables& t) {
    size_t pos = 0;
    // Moves pos on even when the text differs, so a caller has to return on false. That also keeps
    // pos within the text, which compare and substr need to avoid throwing.
    auto expect = [&](const std::string& s) {
        bool ok = text.compare(pos, s.size(), s) == 0;
        pos += s.size();
        return ok;
    };
    for (int table = 0; table < 2; ++table) {
        if (!expect(table == 0 ? "Next List ...\n" : "\nPrev List ...\n"))
            return testing::AssertionFailure() << "table header " << table << " missing";
        for (int row = 0; row < 16; ++row) {
            if (!expect("\n")) return testing::AssertionFailure() << "row " << row << " does not start a line";
            for (int col = 0; col < 16; ++col) {
                unsigned v = 0;
                int used = 0;
                std::string field = text.substr(pos, 4);
                // A field is three characters of hex and a blank. The size test catches text that
                // ends early, and sscanf returns 1 for the one value, as %n does not count.
                if (field.size() != 4 || std::sscanf(field.c_str(), "%x%n", &v, &used) != 1 || field[3] != ' ')
                    return testing::AssertionFailure() << "bad field " << escaped(field);
                int node = 176 - 16 * row + col;
                (table == 0 ? t.next : t.prev)[node + 64] = static_cast<int>(v);
                pos += 4;
            }
        }
    }
    // Printing the parsed values again catches what the field test lets through, such as a 7 at
    // the left of its field instead of the right, or extra text after the tables.
    testing::AssertionResult same = same_text(lists_text(t), text);
    if (!same) return same;
    return testing::AssertionSuccess();
}

// Returns everything after the banner, including what the script's own commands printed before the
// tables. It uses EXPECT because ASSERT cannot be used in a function that returns a value.
std::string lists_of(const std::string& script) {
    Outcome o = run(script + "lists\n");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "");
    std::string head = banner();
    EXPECT_EQ(o.out.substr(0, head.size()), head);
    // Output no longer than the banner gives an empty string, since substr past the end would
    // throw; parse_lists then reports the missing header.
    return o.out.size() > head.size() ? o.out.substr(head.size()) : "";
}

TEST(E2eLists, StartPosition) {
    LinkTables t;
    ASSERT_TRUE(parse_lists(lists_of(""), t));
    // Heads, one per piece code: each list starts at the piece named last in the FEN.
    const std::array<int, 16> heads = {LIST_END,        square_of("h2"), square_of("g1"), square_of("f1"),
                                       square_of("h1"), square_of("d1"), square_of("e1"), LIST_END,
                                       LIST_END,        square_of("h7"), square_of("g8"), square_of("f8"),
                                       square_of("h8"), square_of("d8"), square_of("e8"), LIST_END};
    // Codes 0, 7, 8 and 15 belong to no piece, yet their heads hold the end mark and not 0, just
    // like an empty list. Nothing comes before a head, so its prev link is 0.
    for (int code = 0; code < 16; ++code) {
        EXPECT_EQ(t.next_of(LIST_HEAD + code), heads[code]) << "head of code " << code;
        EXPECT_EQ(t.prev_of(LIST_HEAD + code), 0) << "prev of head " << code;
    }
    // White pawns h2, g2, ..., a2.
    const int a2 = square_of("a2"), h2 = square_of("h2");
    // The squares of a rank have consecutive numbers, so walking from h2 to a2 means each next
    // link is one lower.
    for (int s = a2; s < h2; ++s) EXPECT_EQ(t.next_of(s + 1), s) << "next of " << s + 1;
    EXPECT_EQ(t.next_of(a2), LIST_END);
    EXPECT_EQ(t.prev_of(h2), LIST_HEAD + 1);  // the white pawns' head
    // The same chain backwards; a next link updated without its prev partner would show up here.
    for (int s = a2; s < h2; ++s) EXPECT_EQ(t.prev_of(s), s + 1) << "prev of " << s;
    // Empty squares and non-squares (two off-board entries of the 0x88 rows) are on no list.
    for (int node : {square_of("a3"), square_of("e4"), square_of("h6"), a2 + 8, h2 + 8, -1, -64, 150})
        EXPECT_TRUE(t.next_of(node) == 0 && t.prev_of(node) == 0) << "node " << node;
}

// A node is identified by its square, so moving a piece means relinking both neighbours to the new
// node: f2, e2, d2 becomes f2, e4, d2, and the e2 node is cleared.
TEST(E2eLists, MovedPieceKeepsItsPlace) {
    LinkTables t;
    ASSERT_TRUE(parse_lists(lists_of("move e2e4\n"), t));
    const int f2 = square_of("f2"), e4 = square_of("e4"), d2 = square_of("d2"), e2 = square_of("e2");
    EXPECT_EQ(t.next_of(f2), e4);
    EXPECT_EQ(t.next_of(e4), d2);
    EXPECT_EQ(t.prev_of(e4), f2);
    EXPECT_EQ(t.prev_of(d2), e4);
    EXPECT_TRUE(t.next_of(e2) == 0 && t.prev_of(e2) == 0);
}

TEST(E2eLists, CapturedPieceReturnsToTheFront) {
    // Black knights listed g8, b8; a white knight on a6 takes b8 and the
    // capture is taken back: b8 comes back first.
    LinkTables t;
    // White's knights are listed g1, a6, because the FEN names g1 last. The capturing knight is
    // therefore at the back, and the final checks can tell whether it kept its place.
    std::string text = lists_of(
        "setboard rnbqkbnr/pppppppp/N7/8/8/8/PPPPPPPP/R1BQKBNR w KQkq - 0 1\n"
        "move a6b8\nundo\n");
    std::string undo_line = "unmaking move: 0x105071\n";
    // undo prints the move it takes back ahead of the tables, so that line is checked and cut off
    // before parsing. ASSERT stops here, as the remaining text would not parse.
    ASSERT_EQ(text.substr(0, undo_line.size()), undo_line);
    ASSERT_TRUE(parse_lists(text.substr(undo_line.size()), t));
    EXPECT_EQ(t.next_of(LIST_HEAD + 10), square_of("b8"));  // the black knights
    EXPECT_EQ(t.next_of(square_of("b8")), square_of("g8"));
    EXPECT_EQ(t.next_of(square_of("g8")), LIST_END);
    EXPECT_EQ(t.next_of(LIST_HEAD + 2), square_of("g1"));  // the white knight kept its place
    EXPECT_EQ(t.next_of(square_of("g1")), square_of("a6"));
}

// The board is expected after an error as well: it holds the pieces placed before the bad
// character, with a key of 0.
struct FenCase {
    const char* name;
    const char* line;  // the whole command line
    bool fen_error;
    ExpectedBoard board;
};

// Lets GoogleTest print a failing case by its name and not as raw bytes.
void PrintTo(const FenCase& c, std::ostream* os) { *os << c.name; }

class E2eFen : public testing::TestWithParam<FenCase> {};

TEST_P(E2eFen, SetboardThenBoard) {
    const FenCase& c = GetParam();
    std::string expected = banner() + (c.fen_error ? "FEN error \n" : "") + c.board.text();
    EXPECT_TRUE(ended_with(run(std::string(c.line) + "\nboard\n"), expected, 1));
}

constexpr const char* AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR";
constexpr const char* KINGS = "4k3/8/8/8/8/8/8/4K3";

// Rights survive only where king and rook stand on their home squares: r3k3 against 4K2R keeps 1
// and 8 of KQkq, so 9. After a placement error the squares already read stay: rnbqkbnr/ppx leaves
// the first rank and two pawns, and 4p4, nine squares in all, still leaves its pawn on e7. The
// names become test names, so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, E2eFen,
    testing::Values(
        FenCase{"StartFen", "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 2", false,
                ExpectedBoard().castle(15)},
        FenCase{"EnPassantAndBlack", "setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", false,
                ExpectedBoard(AFTER_E4).castle(15).ep("e3").side(1)},
        FenCase{"EnPassantSixthRank", "setboard rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3", false,
                ExpectedBoard("rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR").castle(15).ep("d6")},
        FenCase{"CarriageReturnAtEnd", "setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1\r", false,
                ExpectedBoard(AFTER_E4).castle(15).ep("e3").side(1)},
        FenCase{"CastleKq", "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Kq - 0 1", false,
                ExpectedBoard().castle(9)},
        FenCase{"CastleNone", "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", false, ExpectedBoard()},
        FenCase{"BlankSeparators", "setboard rnbqkbnr pppppppp 8 8 8 8 PPPPPPPP RNBQKBNR w KQkq - 0 1", false,
                ExpectedBoard().castle(15)},
        FenCase{"HalfmoveClockIgnored", "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 45 30", false,
                ExpectedBoard().castle(15)},
        FenCase{"OtherSideLetterIsWhite", "setboard 4k3/8/8/8/8/8/8/4K3 x - - 0 1", false, ExpectedBoard(KINGS)},
        FenCase{"PieceLetterAfterBlankIsTheSide", "setboard 4k3/8/8/8/8/8/8/4K3 B - - 0 1", false,
                ExpectedBoard(KINGS)},
        FenCase{"NinthRankAfterSlash", "setboard 4k3/8/8/8/8/8/8/4K3/b w - - 0 1", true, ExpectedBoard(KINGS).key(0)},
        FenCase{"NoKingsAccepted", "setboard 8/8/8/8/8/8/8/8 w - - 0 1", false, ExpectedBoard("8/8/8/8/8/8/8/8")},
        FenCase{"EndsAfterPlacement", "setboard 4k3/8/8/8/8/8/8/4K3", false, ExpectedBoard(KINGS)},
        FenCase{"EndsAfterSide", "setboard 4k3/8/8/8/8/8/8/4K3 b", false, ExpectedBoard(KINGS).side(1)},
        FenCase{"EndsAfterCastling", "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq", false,
                ExpectedBoard().castle(15)},
        FenCase{"EndsInsideCastling", "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ", false,
                ExpectedBoard().castle(3)},
        FenCase{"EndsAfterThreeRanks", "setboard 4k3/8/8", false, ExpectedBoard("4k3/8/8/8/8/8/8/8")},
        FenCase{"EnPassantOnFourthRank", "setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e4 0 1", false,
                ExpectedBoard(AFTER_E4).castle(15).side(1)},
        FenCase{"EnPassantNotASquare", "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq z9 0 1", false,
                ExpectedBoard().castle(15)},
        FenCase{"RightsWithoutRooksDropped", "setboard r3k3/8/8/8/8/8/8/4K2R w KQkq - 0 1", false,
                ExpectedBoard("r3k3/8/8/8/8/8/8/4K2R").castle(9)},
        FenCase{"RightsOfMovedKingDropped", "setboard r3k2r/8/8/8/8/8/8/R4K1R w KQkq - 0 1", false,
                ExpectedBoard("r3k2r/8/8/8/8/8/8/R4K1R").castle(12)},
        FenCase{"RightsWithoutAnyRookDropped", "setboard 4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1", false,
                ExpectedBoard(KINGS)},
        FenCase{"BadLetter", "setboard rnbqkbnr/ppxppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", true,
                ExpectedBoard("rnbqkbnr/pp6/8/8/8/8/8/8").key(0)},
        FenCase{"DigitZero", "setboard rnbqkbnr/pppppppp/8/8/0/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", true,
                ExpectedBoard("rnbqkbnr/pppppppp/8/8/8/8/8/8").key(0)},
        FenCase{"DigitNine", "setboard 9/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", true,
                ExpectedBoard("8/8/8/8/8/8/8/8").key(0)},
        FenCase{"RankOfNineLetters", "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRR w KQkq - 0 1", true,
                ExpectedBoard().key(0)},
        FenCase{"RankOfNineSquares", "setboard rnbqkbnr/4p4/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", true,
                ExpectedBoard("rnbqkbnr/4p3/8/8/8/8/8/8").key(0)},
        FenCase{"FirstRankTooLong", "setboard 8/8/8/8/8/8/8/K6k1 w - - 0 1", true,
                ExpectedBoard("8/8/8/8/8/8/8/K6k").key(0)},
        FenCase{"NoArgument", "setboard", true, ExpectedBoard("8/8/8/8/8/8/8/8").key(0)}),
    [](const auto& info) { return std::string(info.param.name); });

// The key does not depend on how the position was reached.
TEST(E2eFen, SetUpKeyEqualsKeyAfterMove) {
    // The display includes the key, so the two outputs may differ only in the total ply, 0 after
    // set-up and 1 after the move.
    Outcome o =
        run("setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1\nboard\n"
            "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\nmove e2e4\nboard\n");
    std::string board = ExpectedBoard(AFTER_E4).castle(15).ep("e3").side(1).text();
    std::string moved = ExpectedBoard(AFTER_E4).castle(15).ep("e3").side(1).ply(1).text();
    EXPECT_TRUE(ended_with(o, banner() + board + moved, 1));
}

TEST(E2eFen, ErrorLeavesAPlayablePartialPosition) {
    // Both kings are placed before the bad character; the rest of the
    // session goes on from that position.
    Outcome o = run("setboard 4k3/8/8/8/8/8/8/4K2x w - - 0 1\nmove e1e2\nboard\n");
    // The error leaves the key at 0, and the move then changes it step by step. The result is just
    // the side key and the white king's two squares, code 6 on e1 and e2, not the full key of the
    // board.
    uint64_t key = side_key() ^ piece_key(6, square_of("e1")) ^ piece_key(6, square_of("e2"));
    std::string board = ExpectedBoard("4k3/8/8/8/8/8/4K3/8").side(1).ply(1).fifty(1).key(key).text();
    EXPECT_TRUE(ended_with(o, banner() + "FEN error \n" + board, 1));
}

}  // namespace
}  // namespace vossik::e2e
