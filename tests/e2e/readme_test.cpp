// SPDX-License-Identifier: GPL-3.0-or-later
// The README's example session, its polyglot configuration and its claims
// about timing and input, read from README.md itself so that the text and
// the engine cannot drift apart.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/play_support.h"

namespace vossik::e2e {
namespace {

namespace fs = std::filesystem;

// "…" in an expected line of the README stands for any text within that line.
constexpr const char* ELLIPSIS = "\xE2\x80\xA6";

// Each parent_path drops one part (the file name, then e2e, then tests), so this file must stay
// two directories below the root. __FILE__ is the path the compiler was given; a relative one is
// resolved against the directory the tests run in.
fs::path readme_path() {
    // tests/e2e/readme_test.cpp -> the repository root
    return fs::path(__FILE__).parent_path().parent_path().parent_path() / "README.md";
}

// A README that cannot be opened gives an empty list and no error. block_after then returns
// nothing and the claim search finds no text, so it is the callers' assertions that fail.
std::vector<std::string> readme_lines() {
    std::ifstream in(readme_path());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The lines of the first fenced block after the line holding marker, or
// nothing when there is no such block.
std::vector<std::string> block_after(const std::string& marker) {
    const std::vector<std::string> lines = readme_lines();
    // One index runs through all the loops. The fence search goes on from the marker's line and
    // looks at the first three characters, so an opening fence with a language name counts and an
    // indented one does not. Without the marker, i is already at the end and stays there.
    size_t i = 0;
    while (i < lines.size() && lines[i].find(marker) == std::string::npos) ++i;
    while (i < lines.size() && lines[i].rfind("```", 0) != 0) ++i;
    std::vector<std::string> block;
    // The first ++i steps over the opening fence. When no fence was found it takes i one past
    // size(), which is why the test after the loop is >= and not ==.
    for (++i; i < lines.size() && lines[i].rfind("```", 0) != 0; ++i) block.push_back(lines[i]);
    if (i >= lines.size()) block.clear();  // no closing fence
    return block;
}

// Whether actual matches the expected line, each "…" matching any text.
bool line_matches(const std::string& expected, const std::string& actual) {
    // Cut the expected line at each ellipsis: n of them give n + 1 parts, and a part may be empty.
    // "a…" becomes "a" and "".
    std::vector<std::string> parts;
    for (size_t at = 0;;) {
        const size_t e = expected.find(ELLIPSIS, at);
        parts.push_back(expected.substr(at, e == std::string::npos ? e : e - at));
        if (e == std::string::npos) break;
        at = e + std::strlen(ELLIPSIS);
    }
    // No ellipsis at all: the lines must be equal, blanks at the end included.
    if (parts.size() == 1) return expected == actual;
    const std::string& first = parts.front();
    const std::string& last = parts.back();
    // The length test comes first for two reasons. It keeps the unsigned subtraction below from
    // wrapping, and it stops the first and last parts from sharing characters: "ab…bc" needs four,
    // so "abc" is refused although it starts with "ab" and ends with "bc".
    if (actual.size() < first.size() + last.size() || actual.compare(0, first.size(), first) != 0 ||
        actual.compare(actual.size() - last.size(), last.size(), last) != 0)
        return false;
    size_t at = first.size();
    const size_t end = actual.size() - last.size();
    // The middle parts must follow in order between the two ends. Taking the leftmost place for
    // each leaves the most room for the next. For "time: …   Nodes/sec: …" against "time: 0.1
    // Nodes/sec: 4567000" the search starts at 6, finds the 14 characters of the middle part at 9
    // and goes on from 23.
    for (size_t k = 1; k + 1 < parts.size(); ++k) {
        const size_t found = actual.find(parts[k], at);
        if (found == std::string::npos || found + parts[k].size() > end) return false;
        at = found + parts[k].size();
    }
    return true;
}

// getline gives no extra empty line after a final newline, so "a\nb" and "a\nb\n" split alike.
// Empty lines in between are kept.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The expected text with every line that matches through "…" replaced by the
// actual line, so that an exact comparison then shows only real differences.
std::string resolve(const std::string& expected, const std::string& actual) {
    // Lines are paired by their number. After a line too many or too few in the output, later "…"
    // lines meet the wrong partner and mostly keep their ellipsis, so they show up in the
    // comparison as well. The actual text itself is left as it is.
    const std::vector<std::string> want = split_lines(expected), got = split_lines(actual);
    std::string r;
    for (size_t i = 0; i < want.size(); ++i) {
        const bool wild = want[i].find(ELLIPSIS) != std::string::npos;
        r += (wild && i < got.size() && line_matches(want[i], got[i]) ? got[i] : want[i]) + "\n";
    }
    return r;
}

TEST(E2eReadme, ExampleSessionPrintsWhatTheReadmeShows) {
    const std::vector<std::string> block = block_after("<!-- example session");
    ASSERT_FALSE(block.empty()) << "no example session block in " << readme_path();
    // The lines after a `go` are written once its best move is out, so that
    // the search does not read them while it polls its input.
    Session s;
    // The first chunk waits for nothing and collects the commands up to and including the first
    // `go`.
    s.chunks.emplace_back("");
    std::string expected = banner();
    for (const std::string& line : block) {
        // A line that starts with "> " is typed input and is sent without that prompt; the others
        // are output the engine must print, in the same order.
        if (line.rfind("> ", 0) != 0) {
            expected += line + "\n";
            continue;
        }
        s.chunks.back().text += line.substr(2) + "\n";
        // Open a new chunk that is held back until "bestmove" has been printed. With "> go depth
        // 5" followed by "> quit", the quit lands in this new chunk and cannot cut the search
        // short.
        if (line.rfind("> go", 0) == 0) s.chunks.emplace_back("", 0, "bestmove");
    }
    // The expected status 0 below goes with a session that ends by `quit`; one whose input merely
    // ends gives 1.
    ASSERT_EQ(block.back(), "Bye") << "the example session should end with quit";
    const Outcome outcome = run(s);
    EXPECT_TRUE(ended_with(outcome, resolve(expected, outcome.out), 0))
        << "README.md's example session no longer matches the engine (blanks at the ends of lines count)";
}

TEST(E2eReadme, EllipsisMatchesWithinOneLineOnly) {
    EXPECT_TRUE(line_matches("time: \xE2\x80\xA6   Nodes/sec: \xE2\x80\xA6", "time: 0.1   Nodes/sec: 4567000"));
    // An ellipsis may also stand for no text at all.
    EXPECT_TRUE(line_matches("a\xE2\x80\xA6", "a"));
    EXPECT_FALSE(line_matches("time: \xE2\x80\xA6 s", "time: 0.1"));
    // The literal is cut in two because a hex escape takes in every hex digit that follows:
    // "\xA6bc" would be read as one escape, with b and c as part of its number.
    EXPECT_FALSE(
        line_matches("ab\xE2\x80\xA6"
                     "bc",
                     "abc"));
    // The first line takes the actual text through its ellipsis. The second has none, so "y" stays
    // and would differ from the "z" that was printed.
    EXPECT_EQ(resolve("x \xE2\x80\xA6\ny\n", "x 1\nz\n"), "x 1\ny\n");
}

// Returns the first of these paths that may be executed, or an empty string, on which the test
// skips itself.
std::string find_polyglot() {
    for (const char* p : {"/usr/games/polyglot", "/usr/bin/polyglot", "/usr/local/bin/polyglot"})
        if (access(p, X_OK) == 0) return p;
    return {};
}

// The README's polyglot configuration, used as written: polyglot finds the
// engine as `vossik` on the PATH and plays the first move of a game over the
// xboard protocol, as xboard would drive it.
TEST(E2eReadme, PolyglotConfigurationPlaysAMove) {
    const std::string polyglot = find_polyglot();
    if (polyglot.empty()) GTEST_SKIP() << "polyglot is not installed (Debian package polyglot)";
    const std::vector<std::string> ini = block_after("<!-- polyglot ini");
    ASSERT_FALSE(ini.empty()) << "no polyglot ini block in " << readme_path();

    // mkdtemp writes the directory's final name over the X characters, so this has to be a
    // writable array and not a pointer to a literal.
    char dir_template[] = "/tmp/vossik-readme-XXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    const fs::path dir = dir_template;
    {
        // The inner scope closes the stream, so the whole file is written out before polyglot
        // opens it.
        std::ofstream out(dir / "vossik.ini");
        for (const std::string& line : ini) out << line << "\n";
    }
    const fs::path wrapper = dir / "start-polyglot";
    {
        // This scope matters too: the system may refuse to run a script that is still open for
        // writing. The script puts the build's engine directory ahead of the rest of PATH, changes
        // to the directory that holds vossik.ini, and uses exec so that the exit status seen by
        // the test is polyglot's own.
        std::ofstream out(wrapper);
        out << "#!/bin/sh\n"
            << "PATH='" << fs::path(ENGINE_PATH).parent_path().string() << "':\"$PATH\"\n"
            << "cd '" << dir.string() << "' && exec '" << polyglot << "' vossik.ini\n";
    }
    // A file made by ofstream has no execute permission, and the session runs this one as its
    // program.
    fs::permissions(wrapper, fs::perms::owner_all);

    Session s;
    s.program = wrapper.string();
    // Each further chunk waits for the reply to the one before: the game starts once the feature
    // list has ended with "feature done=1", and `quit` is held back until a move is out, so it
    // cannot end the one-second search early.
    s.chunks.emplace_back("xboard\nprotover 2\n");
    s.chunks.emplace_back("new\nst 1\ngo\n", 0, "feature done=1");
    s.chunks.emplace_back("quit\n", 0, "move ");
    const Outcome outcome = run(s);
    // Removed before the checks, because a failing ASSERT below returns from the test at once and
    // would leave the directory behind.
    fs::remove_all(dir);

    EXPECT_FALSE(outcome.timed_out);
    EXPECT_EQ(outcome.status, 0) << outcome.out;
    EXPECT_NE(outcome.out.find("feature myname=\"Vossik\""), std::string::npos) << outcome.out;
    // One of the twenty moves of the start position.
    std::smatch m;
    // The newline in front ties "move" to the start of a line, so the word inside another message
    // does not count. The match holds iterators into outcome.out, which has to outlive m.
    ASSERT_TRUE(std::regex_search(outcome.out, m, std::regex("\nmove ([a-h][1-8][a-h][1-8])\n"))) << outcome.out;
    const std::string first_moves =
        " a2a3 a2a4 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 g2g3 g2g4 h2h3 h2h4 b1a3 b1c3 g1f3 g1h3 ";
    // With a blank on both sides the move has to equal a whole entry of the list, which starts and
    // ends with a blank for the same reason.
    std::string word = " ";
    word += m[1].str();
    word += ' ';
    EXPECT_NE(first_moves.find(word), std::string::npos) << m[1];
}

// ---- The README's claims about timing and input ------------------------------------

// The README as one line of text, every run of white space one blank.
std::string readme_prose() {
    std::string r;
    for (const std::string& line : readme_lines()) {
        // The added blank stands for the line break, so a sentence that wraps in the README is
        // still found as one run of text. Blanks at the start of a line merge with it: "at" and "
        // once" on two lines become "at once".
        for (char c : line + " ") {
            if (c == ' ' || c == '\t') {
                if (!r.empty() && r.back() != ' ') r += ' ';
            } else {
                r += c;
            }
        }
    }
    return r;
}

// Keeps the order and any repeats, so callers can count the lines as well as compare them. The
// prefix must stand at the very start of the line.
std::vector<std::string> lines_with(const std::string& out, const std::string& prefix) {
    std::vector<std::string> r;
    for (const std::string& line : split_lines(out))
        if (line.rfind(prefix, 0) == 0) r.push_back(line);
    return r;
}

using Lines = std::vector<std::string>;
using play::uci_answers;

// ms covers the whole session, including the engine's start and the waits between chunks. Lower
// bounds on it are therefore easy to meet, while upper bounds need room to spare.
struct Timed {
    Outcome outcome;
    long ms;
};

Timed timed_run(const Session& s) {
    // The steady clock is not moved by changes to the system time.
    const auto start = std::chrono::steady_clock::now();
    Outcome o = run(s);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    return {std::move(o), long(ms.count())};
}

Session open_session(std::vector<Chunk> chunks) {
    Session s;
    s.chunks = std::move(chunks);
    // The input stays open after the last chunk. Were it closed during a search, the engine would
    // exit with status 1 and print no `bestmove`, as the claim on `printf` below shows. Sessions
    // made here therefore end with a `quit` of their own.
    s.close_stdin = false;
    return s;
}

// Each claim is a sentence of the README (white space aside) and a check of it.
struct Claim {
    // Must be written as readme_prose gives it: the README's own back quotes and markup, but
    // single blanks and no line breaks.
    const char* text;
    // An ASSERT needs a function returning void and leaves just that function, so a fatal failure
    // in one check does not keep the following claims from running.
    std::function<void()> check;
};

const Claim claims[] = {
    {"A bare `go depth 10` therefore stops after 8192 nodes.",
     [] {
         const Outcome o = run(open_session({Chunk("uci\ngo depth 10\n"), Chunk("quit\n", 0, "bestmove")}));
         const Lines reports = lines_with(o.out, "info nodes ");
         // One report, and that at 8192, together with no depth line above that count, shows where
         // the search stopped.
         ASSERT_EQ(reports.size(), 1u) << o.out;
         EXPECT_EQ(reports[0].rfind("info nodes 8192 nps ", 0), 0u) << reports[0];
         for (const std::string& line : lines_with(o.out, "info depth ")) {
             std::smatch m;
             ASSERT_TRUE(std::regex_search(line, m, std::regex(" nodes (\\d+) "))) << line;
             EXPECT_LE(std::stoll(m[1]), 8192) << line;
         }
         EXPECT_EQ(lines_with(o.out, "bestmove ").size(), 1u);
     }},
    {"a `go wtime 60000 winc 5000` gets the same 1.5 seconds as one without `winc`",
     [] {
         // `depth 1` keeps both searches short; the budget is printed all the same. The second
         // figure is what remains: 60 - 1.5 = 58.5.
         const Outcome o = run("go wtime 60000 winc 5000 depth 1\ngo wtime 60000 depth 1\n");
         EXPECT_EQ(lines_with(o.out, "Using "),
                   (Lines{"Using 1.500  secs out of 58.500 time left", "Using 1.500  secs out of 58.500 time left"}));
     }},
    {"`movetime N` thinks N milliseconds.",
     [] {
         const Timed t = timed_run(open_session({Chunk("uci\ngo movetime 500\n"), Chunk("quit\n", 0, "bestmove")}));
         EXPECT_GE(t.ms, 500);
         EXPECT_LT(t.ms, 2500);
         EXPECT_EQ(uci_answers(t.outcome.out), (Lines{"bestmove", "Bye"}));
     }},
    {"On `stop` it prints its `bestmove` at once",
     [] {
         // The pause lets the search get under way, so the stop comes in a write of its own.
         const Timed t = timed_run(open_session(
             {Chunk("uci\ngo ponder wtime 60000\n"), Chunk("stop\n", 200), Chunk("quit\n", 0, "bestmove")}));
         // A ponder search never ends by itself: the bound only has to leave a
         // loaded sanitizer build its time (one at load 33 took 4 s).
         EXPECT_LT(t.ms, 8000);
         EXPECT_EQ(uci_answers(t.outcome.out), (Lines{"bestmove", "Bye"}));
     }},
    {"During any search it answers `isready` with `readyok`, also when the `isready` came in the same write as "
     "the `go`; a `stop` sent that way ends a timed search at once as well.",
     [] {
         // The stop goes only once readyok is out: a late readyok would show as a long session.
         const Timed t = timed_run(open_session({Chunk("uci\ngo movetime 10000\nisready\n"),
                                                 Chunk("stop\n", 0, "readyok"), Chunk("quit\n", 0, "bestmove")}));
         // Half of the 10 seconds asked for: a session this short cannot have run to the end of
         // its clock.
         EXPECT_LT(t.ms, 5000);
         EXPECT_EQ(uci_answers(t.outcome.out), (Lines{"readyok", "bestmove", "Bye"}));
         const Timed stop =
             timed_run(open_session({Chunk("uci\ngo movetime 10000\nstop\n"), Chunk("quit\n", 0, "bestmove")}));
         EXPECT_LT(stop.ms, 5000);
     }},
    {"half a line that has arrived waits for its end while the search keeps to its clock.",
     [] {
         // "isr" arrives within the 300 ms search and "eady" long after it. `bestmove` must come
         // first; a search that waited for the rest of the line would overrun.
         const Outcome o = run(open_session({Chunk("uci\ngo movetime 300\n"), Chunk("isr", 50), Chunk("eady\n", 3000),
                                             Chunk("quit\n", 0, "readyok")}));
         EXPECT_EQ(uci_answers(o.out), (Lines{"bestmove", "readyok", "Bye"}));
     }},
    {"Lines are read as at the command loop: leading blanks and tabs are skipped, and a blank line does nothing.",
     [] {
         // An empty line, a line of blanks and an indented `isready` give a single reply, so the
         // first two did nothing.
         const Outcome o = run(open_session({Chunk("uci\ngo infinite\n"), Chunk("\n \t\n  isready\n", 100),
                                             Chunk("\tstop\n", 0, "readyok"), Chunk("quit\n", 0, "bestmove")}));
         EXPECT_EQ(uci_answers(o.out), (Lines{"readyok", "bestmove", "Bye"}));
     }},
    {"a line that arrives during a search is answered with `Unexpected command: ...` and dropped (in a timed "
     "search, lines that came in the same write as the `go` wait for its `bestmove` until more input arrives).",
     [] {
         const Outcome o = run(open_session({Chunk("uci\ngo infinite\n"), Chunk("position startpos\n", 100),
                                             Chunk("stop\n", 100), Chunk("quit\n", 0, "bestmove")}));
         EXPECT_EQ(uci_answers(o.out), (Lines{"Unexpected command: position startpos", "bestmove", "Bye"}));
         // Here the `position` shares a write with a timed `go`. It must bring no "Unexpected
         // command", as it is left until after the `bestmove`.
         const Outcome same = run(open_session(
             {Chunk("uci\ngo movetime 300\nposition startpos moves e2e4\n"), Chunk("quit\n", 0, "bestmove")}));
         EXPECT_EQ(uci_answers(same.out), (Lines{"bestmove", "Bye"}));
     }},
    {"The lines sent after a `stop` (typically the next `position` and `go`, without waiting for the "
     "`bestmove`) are not read by the stopping search: the engine runs them after its `bestmove`.",
     [] {
         // `quit` waits for readyok because "bestmove" is already printed by the first search and
         // would let it go too early.
         const Outcome o = run(
             open_session({Chunk("uci\ngo ponder\n"), Chunk("stop\n", 100), Chunk("position startpos moves e2e4\n", 0),
                           Chunk("go depth 1\nisready\n", 0), Chunk("quit\n", 0, "readyok")}));
         EXPECT_EQ(uci_answers(o.out), (Lines{"bestmove", "bestmove", "readyok", "Bye"}));
         const Lines best = lines_with(o.out, "bestmove ");
         ASSERT_EQ(best.size(), 2u);
         // "bestmove " has nine characters, so index 10 is the rank the move starts from. Had the
         // `position` been lost, White would be to move and the rank would be 1 or 2.
         EXPECT_TRUE(best[1][10] == '7' || best[1][10] == '8') << best[1];  // a black move, as after 1. e4
     }},
    {"A line is at most 16383 characters, which holds a `position fen ... moves ...` line with the longest "
     "game the engine keeps (1983 plies); the rest of a longer line is dropped.",
     [] {
         // Four knight moves lead back to the start position, so the list stays legal at any
         // length. The last index, 1983, leaves 3 when divided by 4, hence f6g8 is the move
         // refused.
         static const char* const cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
         std::string moves;
         for (int i = 0; i < 1984; ++i) moves += std::string(" ") + cycle[i % 4];
         const std::string fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
         const std::string line = "position fen " + fen + " moves" + moves;
         // The line has 13 + 56 + 6 + 1984 * 5 = 9995 characters, so it is the ply limit that is
         // tested here and not the line limit.
         ASSERT_LE(line.size(), 16383u);
         // 1983 moves played (the board shows them), the 1984th refused.
         const Outcome o = run(line + "\nboard\n");
         EXPECT_EQ(lines_with(o.out, "Error, Invalid move: "), Lines{"Error, Invalid move: f6g8 "});
         EXPECT_EQ(lines_with(o.out, "total ply: "), Lines{"total ply: 1983"});
         // "foo " uses four of the 16383 characters, which leaves 16379 of the 20000 letters. A
         // single message also shows that the dropped rest is not run as a command of its own.
         const Outcome cut = run("foo " + std::string(20000, 'b') + "\n");
         EXPECT_EQ(lines_with(cut.out, "illegal command: "), Lines{"illegal command: " + std::string(16383 - 4, 'b')});
     }},
    {"It ignores `winc`, `binc`, `nodes`, `mate` and `searchmoves` (it always searches every move).",
     [] {
         // The same search with and without a searchmoves that leaves out its best move.
         const std::string go = "uci\nposition startpos\ngo depth 4 movetime 30000";
         const Outcome all = run(open_session({Chunk(go + "\n"), Chunk("quit\n", 0, "bestmove")}));
         const Outcome only = run(open_session({Chunk(go + " searchmoves h2h3\n"), Chunk("quit\n", 0, "bestmove")}));
         const Lines best = lines_with(all.out, "bestmove ");
         ASSERT_EQ(best.size(), 1u) << all.out;
         // Equal best moves prove something only if the plain search does not choose h2h3 anyway.
         EXPECT_NE(best[0].rfind("bestmove h2h3", 0), 0u);
         EXPECT_EQ(lines_with(only.out, "bestmove "), best);
     }},
    {"A `go ponder` gets the budget of a plain `go` with the same clock plus 1/100 of the time left after it: at "
     "`wtime 20000` early in a game 0.695 s against 0.500 s, about 1.4 times",
     [] {
         // The plain budget is 0.500 s, which leaves 19.500 s; pondering adds a hundredth of that,
         // 0.195 s, making 0.695 s and leaving 19.305 s.
         const Outcome o = run("go wtime 20000 depth 1\ngo ponder wtime 20000 depth 1\nponderhit\n");
         EXPECT_EQ(lines_with(o.out, "Using "),
                   (Lines{"Using 0.500  secs out of 19.500 time left", "Using 0.695  secs out of 19.305 time left"}));
         EXPECT_EQ(lines_with(o.out, "bestmove ").size(), 2u);
     }},
    {"`printf 'uci\\nposition startpos\\ngo movetime 1000\\nquit\\n' | vossik` prints `Quitting during think, bye` "
     "and no `bestmove`, and without the `quit` it exits with status 1, again with no `bestmove`.",
     [] {
         // Both sessions let the input end during the search on purpose, so they use the plain run
         // and not open_session.
         const Outcome quit = run("uci\nposition startpos\ngo movetime 1000\nquit\n");
         EXPECT_EQ(uci_answers(quit.out), Lines{"Quitting during think, bye"});
         EXPECT_EQ(quit.status, 0);
         const Outcome end = run("uci\nposition startpos\ngo movetime 1000\n");
         EXPECT_EQ(uci_answers(end.out), Lines{});
         EXPECT_EQ(end.status, 1);
     }},
    {"`undo` | takes back the last move entered, back to the last search, `perft` or set-up",
     [] {
         // `perft` makes e2e4 final, so the first undo is refused. The second takes back e7e5, and
         // the third is refused again: two refusals and one move unmade.
         const Outcome o = run("e2e4\nperft 1\nundo\ne7e5\nundo\nundo\n");
         EXPECT_EQ(lines_with(o.out, "no move to take back"), (Lines{"no move to take back", "no move to take back"}));
         EXPECT_EQ(lines_with(o.out, "unmaking move: ").size(), 1u);
     }},
    {"It ends with `Averages:`, two means over the ten positions. `depth` is where the iteration count stood at the "
     "end: the depth that was cut off by the time, or one past the limit for a position that reached it (so "
     "`9.00` after `go depth 8`). `nps` is each position's nodes divided by its full 10 seconds",
     [] {
         // The limit of 3 set by this `go` also holds for `bench`, and a position that reaches it
         // counts as 4.
         const Outcome o = run("go depth 3\nbench\n");
         EXPECT_EQ(lines_with(o.out, "  depth: "), Lines{"  depth: 4.00 "});
         int64_t sum = 0;
         const Lines stats = lines_with(o.out, "Time: ");
         ASSERT_EQ(stats.size(), 11u);  // the go's, then one for each position
         for (size_t i = 1; i < stats.size(); ++i) {
             std::smatch m;
             ASSERT_TRUE(std::regex_search(stats[i], m, std::regex("Nodes: (\\d+)"))) << stats[i];
             // Divide each position before adding, since integer division drops the remainder each
             // time: 125 and 239 nodes give 12 + 23 = 35, but their sum divided by 10 gives 36.
             sum += std::stoll(m[1]) / 10;
         }
         EXPECT_EQ(lines_with(o.out, "  nps: "), Lines{"  nps: " + std::to_string(sum / 10) + " "});
     }},
};

// The README's scripted search, run as written with bash: `vossik` is the
// build's engine, found on the PATH.
TEST(E2eReadme, ScriptedSearchGetsItsBestMove) {
    const std::vector<std::string> script = block_after("<!-- scripted search");
    ASSERT_FALSE(script.empty()) << "no scripted search block in " << readme_path();
    char dir_template[] = "/tmp/vossik-readme-XXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    const fs::path dir = dir_template;
    const fs::path wrapper = dir / "scripted-search";
    {
        std::ofstream out(wrapper);
        out << "#!/bin/bash\n"
            << "PATH='" << fs::path(ENGINE_PATH).parent_path().string() << "':\"$PATH\"\n";
        for (const std::string& line : script) out << line << "\n";
    }
    fs::permissions(wrapper, fs::perms::owner_all);
    Session s;
    s.program = wrapper.string();
    // The session itself sends no text; the script has to feed the engine.
    s.chunks.emplace_back("");
    const Outcome o = run(s);
    fs::remove_all(dir);
    EXPECT_EQ(o.status, 0) << o.err;
    // regex_match covers the whole output, so one line with the best move, and perhaps a ponder
    // move, is all that may be printed.
    EXPECT_TRUE(std::regex_match(o.out, std::regex("bestmove [a-h][1-8][a-h][1-8]( ponder [a-h][1-8][a-h][1-8])?\n")))
        << escaped(o.out);
}

TEST(E2eReadme, TimingAndInputClaimsHold) {
    const std::string prose = readme_prose();
    for (const Claim& c : claims) {
        SCOPED_TRACE(c.text);
        // Checked before the claim is run: a sentence that is gone from the README ends the whole
        // test here, and the trace above names it.
        ASSERT_NE(prose.find(c.text), std::string::npos) << "README.md no longer says this";
        c.check();
    }
}

}  // namespace
}  // namespace vossik::e2e
