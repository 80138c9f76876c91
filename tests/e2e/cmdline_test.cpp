// SPDX-License-Identifier: GPL-3.0-or-later
// The command line (--help, --version, anything else refused; bench's runs
// are in play_console_test.cpp) and the console's help command.
#include <ostream>
#include <string>
#include <vector>

#include "e2e/harness.h"

namespace vossik::e2e {
namespace {

const std::string COMMAND_LIST =
    "Console commands (command words in any case; moves as e2e4, e1g1, e7e8q):\n"
    "  board               show the board and the position state\n"
    "  setboard FEN        set up a position\n"
    "  move M, or just M   play a move\n"
    "  undo                take back the last move entered\n"
    "  moves               list the pseudo-legal moves (+ marks a check)\n"
    "  captures            list the captures with their expected gain in pawns\n"
    "  evasions            list the check evasions\n"
    "  attacks             show both sides' attack maps\n"
    "  hung                the material the opponent threatens, in centipawns\n"
    "  explain             the evaluation term by term, and how it is blended\n"
    "  perft N             count the legal move sequences of lengths 1 to N\n"
    "  think N, hint       search for N seconds (hint: 5) and print the reports\n"
    "  bench               search the ten benchmark positions\n"
    "  eval, test, lists   evaluate silently, do nothing, show the piece lists\n"
    "  help                this list\n"
    "  quit                end the program\n"
    "UCI commands, which work here too:\n"
    "  uci, isready, ucinewgame, debug, setoption name Hash value MB,\n"
    "  position startpos|fen FEN [moves M ...],\n"
    "  go [wtime T] [btime T] [movestogo N] [movetime T] [depth N] [ponder|infinite],\n"
    "  stop, ponderhit, quit\n";

// The quit script matters when an argument is wrongly accepted: an engine that starts anyway can
// read it and end, so the test fails on text or status, not on the time limit.
Outcome run_with(std::vector<std::string> args, const std::string& script = "quit\n") {
    Session s;
    s.chunks = {Chunk(script)};
    s.args = std::move(args);
    return run(s);
}

TEST(E2eCommandLine, VersionPrintsNameVersionAndLicence) {
    // The text is compared byte for byte. VOSSIK_VERSION is a string literal joined to its
    // neighbours at compile time, so the expected line follows the version these tests are built
    // with.
    EXPECT_TRUE(ended_with(run_with({"--version"}),
                           "Vossik " VOSSIK_VERSION "\n"
                           "Copyright (C) 2026 Kestrune\n"
                           "Licence GPL-3.0-or-later: GNU GPL version 3 or later "
                           "<https://www.gnu.org/licenses/gpl-3.0.html>.\n"
                           "This is free software: you are free to change and redistribute it.\n"
                           "There is NO WARRANTY, to the extent permitted by law.\n",
                           0));
}

// --help reads no input: the quit of the script is never answered.
TEST(E2eCommandLine, HelpTellsUseFrontEndsCommandsAndTheReadme) {
    EXPECT_TRUE(ended_with(run_with({"--help"}),
                           "Vossik " VOSSIK_VERSION ", a chess engine that plays through the UCI protocol.\n"
                           "\n"
                           "Usage: vossik             start the engine; it reads commands on standard input\n"
                           "       vossik --help      print this text\n"
                           "       vossik --version   print the name and version\n"
                           "       vossik bench [D]   run the console's bench to depth D (1 to 50, default 8)\n"
                           "                          and end with the line \"<nodes> nodes <speed> nps\"\n"
                           "\n"
                           "In a front end (Arena, Cute Chess, Scid vs. PC, xboard through polyglot, ...),\n"
                           "add it as a UCI engine: the full path of this program, no arguments. Its\n"
                           "options are Hash (megabytes) and Ponder.\n"
                           "\n"
                           "At a terminal, start it without arguments and type one command a line (a line\n"
                           "that is no command is tried as a move, such as e2e4):\n"
                           "\n" +
                               COMMAND_LIST +
                               "\n"
                               "The README tells the rest: README.md beside the engine in the release archives,\n"
                               "/usr/share/doc/vossik/README.md from the Debian package, and\n"
                               "<prefix>/share/doc/vossik/README.md after cmake --install. Manual: vossik(6).\n",
                           0));
}

// The offending argument is stored apart from the list because it can stand at either place:
// {"--help", "extra"} must name extra, {"-x", "--help"} must name -x. The name becomes part of the
// test name, so it must be unique and made of characters GoogleTest allows there.
struct RefusedCase {
    const char* name;
    std::vector<std::string> args;
    const char* named;  // the argument the message names
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RefusedCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class E2eRefusedArguments : public testing::TestWithParam<RefusedCase> {};

// One line on standard error, nothing on standard output, status 2, and the
// engine does not start.
TEST_P(E2eRefusedArguments, OneLineOnStandardErrorAndStatusTwo) {
    const Outcome o = run_with(GetParam().args);
    // For {"--help", "extra"} this also proves that the arguments are checked before the help text
    // is printed.
    EXPECT_TRUE(same_text("", o.out));
    // The argument is quoted as typed, so the empty argument must appear as ''.
    EXPECT_TRUE(same_text(
        std::string("vossik: unexpected argument '") + GetParam().named + "' (vossik --help lists the arguments)\n",
        o.err));
    EXPECT_EQ(o.status, 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, E2eRefusedArguments,
                         testing::Values(RefusedCase{"Word", {"uci"}, "uci"}, RefusedCase{"ShortHelp", {"-h"}, "-h"},
                                         RefusedCase{"UpperCase", {"--VERSION"}, "--VERSION"},
                                         RefusedCase{"Prefix", {"--vers"}, "--vers"}, RefusedCase{"Empty", {""}, ""},
                                         RefusedCase{"AfterHelp", {"--help", "extra"}, "extra"},
                                         RefusedCase{"AfterVersion", {"--version", "--help"}, "--help"},
                                         RefusedCase{"BeforeHelp", {"-x", "--help"}, "-x"},
                                         RefusedCase{"BenchUpperCase", {"BENCH"}, "BENCH"},
                                         RefusedCase{"BenchDepthZero", {"bench", "0"}, "0"},
                                         RefusedCase{"BenchDepthPastTheLimit", {"bench", "51"}, "51"},
                                         RefusedCase{"BenchDepthOfThreeDigits", {"bench", "008"}, "008"},
                                         RefusedCase{"BenchDepthNegative", {"bench", "-3"}, "-3"},
                                         RefusedCase{"BenchDepthNotANumber", {"bench", "8x"}, "8x"},
                                         RefusedCase{"BenchDepthEmpty", {"bench", ""}, ""},
                                         RefusedCase{"AfterBenchDepth", {"bench", "8", "9"}, "9"},
                                         RefusedCase{"BenchAfterHelp", {"--help", "bench"}, "bench"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(E2eConsoleHelp, ListsTheCommandsInAnyCaseAndMode) {
    // The list is expected twice, once for each spelling, with nothing between the copies, so a
    // prompt or an echo of the command would fail the test.
    EXPECT_TRUE(ended_with(run("help\nHELP\nquit\n"), banner() + COMMAND_LIST + COMMAND_LIST + "Bye\n", 0));
}

}  // namespace
}  // namespace vossik::e2e
