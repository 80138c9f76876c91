// SPDX-License-Identifier: GPL-3.0-or-later
// The command loop as a front end or a person sees it: start-up, end of
// input, line reading limits and the dispatch of command words.
#include <ostream>
#include <string>

#include "e2e/expected.h"
#include "e2e/harness.h"

namespace vossik::e2e {
namespace {

std::string illegal(const std::string& text) { return "illegal command: " + text + "\n"; }

TEST(E2eLoop, QuitPrintsBannerAndBye) { EXPECT_TRUE(ended_with(run("quit\n"), banner() + "Bye\n", 0)); }

TEST(E2eLoop, EmptyInputEndsWithStatusOne) { EXPECT_TRUE(ended_with(run(""), banner(), 1)); }

TEST(E2eLoop, LinesAfterQuitAreNotRead) { EXPECT_TRUE(ended_with(run("quit\nisready\n"), banner() + "Bye\n", 0)); }

TEST(E2eLoop, QuitEndsTheProcessWhileInputStaysOpen) {
    EXPECT_TRUE(ended_with(run_open("isready\nquit\n"), banner() + "readyok\nBye\n", 0));
}

// Output is unbuffered: each answer arrives while the engine still waits for
// more input, so the next line can be sent in reply to it.
TEST(E2eLoop, AnswersArriveBeforeInputEnds) {
    Session s;
    s.chunks = {Chunk("isready\n"), Chunk("uci\n", 0, "readyok\n"), Chunk("isready\n", 0, "uciok\n")};
    s.close_delay_ms = 50;
    s.timeout_ms = 10000;
    Outcome o = run(s);
    EXPECT_TRUE(ended_with(o,
                           banner() + "readyok\nid name Vossik " VOSSIK_VERSION "\nid author Kestrune\n"
                                      "option name Hash type spin default 8 min 4 max 128\n"
                                      "option name Ponder type check default true\nuciok\nreadyok\n",
                           1));
}

struct LastLineCase {
    const char* name;
    const char* script;
    const char* output;  // after the banner
};

void PrintTo(const LastLineCase& c, std::ostream* os) { *os << c.name; }

class E2eLastLine : public testing::TestWithParam<LastLineCase> {};

// A line that end of input cuts off is never executed, whatever it holds.
TEST_P(E2eLastLine, IsNotExecuted) { EXPECT_TRUE(ended_with(run(GetParam().script), banner() + GetParam().output, 1)); }

INSTANTIATE_TEST_SUITE_P(Cases, E2eLastLine,
                         testing::Values(LastLineCase{"Quit", "quit", ""},
                                         LastLineCase{"QuitAfterCommand", "isready\nquit", "readyok\n"},
                                         LastLineCase{"Board", "board", ""},
                                         LastLineCase{"QuitWithCarriageReturn", "quit\r", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(E2eLastLine, EndWhileDroppingTheRestOfALongLine) {
    std::string script = "foo " + std::string(6000, 'b');  // no newline
    EXPECT_TRUE(ended_with(run(script), banner(), 1));
}

struct WordCase {
    const char* name;
    const char* line;
    const char* output;
    int status;
};

void PrintTo(const WordCase& c, std::ostream* os) { *os << c.name; }

class E2eCommandWord : public testing::TestWithParam<WordCase> {};

// Each line is followed by isready and the end of input; a line that ends
// the process leaves the rest unread.
TEST_P(E2eCommandWord, Dispatch) {
    const WordCase& c = GetParam();
    std::string tail = c.status == 0 ? "" : "readyok\n";
    EXPECT_TRUE(ended_with(run(std::string(c.line) + "\nisready\n"), banner() + c.output + tail, c.status));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, E2eCommandWord,
    testing::Values(
        WordCase{"QuitUpper", "QUIT", "Bye\n", 0}, WordCase{"QuitMixed", "Quit", "Bye\n", 0},
        WordCase{"QuitLeadingBlanks", "  \t quit", "Bye\n", 0}, WordCase{"QuitWithArgument", "quit now", "Bye\n", 0},
        WordCase{"QuitCarriageReturn", "quit\r", "Bye\n", 0}, WordCase{"QuitUpperCarriageReturn", "QUIT\r", "Bye\n", 0},
        WordCase{"Quitx", "quitx", "illegal command: quitx\n", 1}, WordCase{"Qui", "qui", "illegal command: qui\n", 1},
        WordCase{"TwoWordsShowTheArgument", "foo bar", "illegal command: bar\n", 1},
        WordCase{"ArgumentKeepsInnerBlanks", "foo bar  baz", "illegal command: bar  baz\n", 1},
        WordCase{"OneWordWithTrailingBlanks", "foo   ", "illegal command: foo   \n", 1},
        WordCase{"CarriageReturnIsEchoed", "foo bar\r", "illegal command: bar\r\n", 1},
        WordCase{"OneWordCarriageReturnIsEchoed", "foo\r", "illegal command: foo\r\n", 1},
        WordCase{"IsreadyCarriageReturn", "isready\r", "readyok\n", 1},
        WordCase{"IsreadyUpper", "ISREADY", "readyok\n", 1}, WordCase{"BareMoveIsPlayedSilently", "e2e4", "", 1},
        WordCase{"BareMoveNotPossible", "e2e5", "illegal command: e2e5\n", 1},
        WordCase{"BareBlackMoveInStartPosition", "e7e5", "illegal command: e7e5\n", 1},
        WordCase{"MoveAsArgumentIsPlayed", "foo e2e4", "", 1}, WordCase{"DebugIsAccepted", "debug on", "", 1},
        WordCase{"UcinewgameIsAccepted", "ucinewgame", "", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Lines without a word print nothing at all.
TEST(E2eLoop, EmptyAndBlankLinesAreIgnored) {
    EXPECT_TRUE(ended_with(run("\n   \n\t\n\r\n \t\r \n\nisready\n\n"), banner() + "readyok\n", 1));
}

TEST(E2eLoop, CarriageReturnLineFeedSession) {
    std::string script = "isready\r\nfoo bar\r\nposition startpos moves e2e4\r\nboard\r\nquit\r\n";
    std::string board =
        ExpectedBoard("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR").castle(15).ep("e3").side(1).ply(1).text();
    EXPECT_TRUE(ended_with(run(script), banner() + "readyok\nillegal command: bar\r\n" + board + "Bye\n", 0));
}

TEST(E2eLoop, BareMoveChangesThePosition) {
    std::string board =
        ExpectedBoard("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR").castle(15).ep("e3").side(1).ply(1).text();
    EXPECT_TRUE(ended_with(run("e2e4\nboard\n"), banner() + board, 1));
    EXPECT_TRUE(ended_with(run("foo e2e4\nboard\n"), banner() + board, 1));
}

// The longest line kept; the rest of a longer line is dropped.
constexpr size_t LINE_LIMIT = 16383;

class E2eLongLine : public testing::TestWithParam<size_t> {};

// A line of n characters is executed as its first 16383; what is dropped is
// not read as a line of its own, and the next line is read normally.
TEST_P(E2eLongLine, KeepsFirst16383Characters) {
    const size_t n = GetParam();
    std::string line = "foo " + std::string(n - 4, 'b');
    if (n > LINE_LIMIT + 4) line.replace(LINE_LIMIT, 4, "quit");  // would end the session if read as a line
    std::string kept = line.substr(4, LINE_LIMIT - 4);
    EXPECT_TRUE(ended_with(run(line + "\nisready\n"), banner() + illegal(kept) + "readyok\n", 1));
}

INSTANTIATE_TEST_SUITE_P(Lengths, E2eLongLine,
                         testing::Values(4094, 4095, 4096, 5000, 16382, 16383, 16384, 16385, 20000, 1 << 20));

TEST(E2eLongLine, CommandIsTakenFromTheKeptPart) {
    // The board command with blanks after it up to the limit, then text
    // beyond it that must not reach the command.
    std::string line = "board" + std::string(LINE_LIMIT - 5, ' ') + std::string(905, 'x');
    EXPECT_TRUE(ended_with(run(line + "\nquit\n"), banner() + start_board() + "Bye\n", 0));
}

TEST(E2eLoop, LongFirstWordIsRefused) {
    std::string word(300, 'q');
    EXPECT_TRUE(ended_with(run(word + "\nisready\n"), banner() + illegal(word) + "readyok\n", 1));
    std::string quitx = "quit" + std::string(200, 'x');
    EXPECT_TRUE(ended_with(run(quitx + "\nquit\n"), banner() + illegal(quitx) + "Bye\n", 0));
}

}  // namespace
}  // namespace vossik::e2e
