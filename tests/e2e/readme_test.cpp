// SPDX-License-Identifier: GPL-3.0-or-later
// What the README and doc/ show and claim, read from the files themselves so
// that the text and the engine cannot drift apart: the console's example
// session, the polyglot configuration, the scripted search, the sentences
// about timing and input, the set-up line against CI's packages, and the
// relative links.
#include <unistd.h>

#include <algorithm>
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

// tests/e2e/readme_test.cpp -> the repository root
const fs::path ROOT = fs::path(__FILE__).parent_path().parent_path().parent_path();

// The files that hold what the tests below read, relative to the root.
constexpr const char* README = "README.md";
constexpr const char* CONSOLE_DOC = "doc/console.md";
constexpr const char* UCI_DOC = "doc/uci.md";
constexpr const char* FRONTENDS_DOC = "doc/frontends.md";

std::vector<std::string> file_lines(const fs::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The lines of the first fenced block after the line holding marker in the
// document doc, or nothing when there is no such block.
std::vector<std::string> block_after(const char* doc, const std::string& marker) {
    const std::vector<std::string> lines = file_lines(ROOT / doc);
    size_t i = 0;
    while (i < lines.size() && lines[i].find(marker) == std::string::npos) ++i;
    while (i < lines.size() && lines[i].rfind("```", 0) != 0) ++i;
    std::vector<std::string> block;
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
    const std::vector<std::string> block = block_after(CONSOLE_DOC, "<!-- example session");
    ASSERT_FALSE(block.empty()) << "no example session block in " << CONSOLE_DOC;
    // The lines after a `go` are written once its best move is out, so that
    // the search does not read them while it polls its input.
    Session s;
    s.chunks.emplace_back("");
    std::string expected = banner();
    for (const std::string& line : block) {
        if (line.rfind("> ", 0) != 0) {
            expected += line + "\n";
            continue;
        }
        s.chunks.back().text += line.substr(2) + "\n";
        if (line.rfind("> go", 0) == 0) s.chunks.emplace_back("", 0, "bestmove");
    }
    ASSERT_EQ(block.back(), "Bye") << "the example session should end with quit";
    const Outcome outcome = run(s);
    EXPECT_TRUE(ended_with(outcome, resolve(expected, outcome.out), 0))
        << CONSOLE_DOC << "'s example session no longer matches the engine (blanks at the ends of lines count)";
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

// The polyglot configuration of doc/frontends.md, used as written: polyglot finds the
// engine as `vossik` on the PATH and plays the first move of a game over the
// xboard protocol, as xboard would drive it.
TEST(E2eReadme, PolyglotConfigurationPlaysAMove) {
    const std::string polyglot = find_polyglot();
    if (polyglot.empty()) GTEST_SKIP() << "polyglot is not installed (Debian package polyglot)";
    const std::vector<std::string> ini = block_after(FRONTENDS_DOC, "<!-- polyglot ini");
    ASSERT_FALSE(ini.empty()) << "no polyglot ini block in " << FRONTENDS_DOC;

    char dir_template[] = "/tmp/vossik-readme-XXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    const fs::path dir = dir_template;
    {
        std::ofstream out(dir / "vossik.ini");
        for (const std::string& line : ini) out << line << "\n";
    }
    const fs::path wrapper = dir / "start-polyglot";
    {
        std::ofstream out(wrapper);
        out << "#!/bin/sh\n"
            << "PATH='" << fs::path(ENGINE_PATH).parent_path().string() << "':\"$PATH\"\n"
            << "cd '" << dir.string() << "' && exec '" << polyglot << "' vossik.ini\n";
    }
    fs::permissions(wrapper, fs::perms::owner_all);

    Session s;
    s.program = wrapper.string();
    s.chunks.emplace_back("xboard\nprotover 2\n");
    s.chunks.emplace_back("new\nst 1\ngo\n", 0, "feature done=1");
    s.chunks.emplace_back("quit\n", 0, "move ");
    const Outcome outcome = run(s);
    fs::remove_all(dir);

    EXPECT_FALSE(outcome.timed_out);
    EXPECT_EQ(outcome.status, 0) << outcome.out;
    EXPECT_NE(outcome.out.find("feature myname=\"Vossik\""), std::string::npos) << outcome.out;
    // One of the twenty moves of the start position.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(outcome.out, m, std::regex("\nmove ([a-h][1-8][a-h][1-8])\n"))) << outcome.out;
    const std::string first_moves =
        " a2a3 a2a4 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 g2g3 g2g4 h2h3 h2h4 b1a3 b1c3 g1f3 g1h3 ";
    std::string word = " ";
    word += m[1].str();
    word += ' ';
    EXPECT_NE(first_moves.find(word), std::string::npos) << m[1];
}

// ---- The claims about timing and input ------------------------------------

// A document as one line of text, every run of white space one blank.
std::string prose(const char* doc) {
    std::string r;
    for (const std::string& line : file_lines(ROOT / doc)) {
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

// Each claim is a sentence of a document (white space aside) and a check of it.
struct Claim {
    const char* doc;
    // Must be written as readme_prose gives it: the README's own back quotes and markup, but
    // single blanks and no line breaks.
    const char* text;
    // An ASSERT needs a function returning void and leaves just that function, so a fatal failure
    // in one check does not keep the following claims from running.
    std::function<void()> check;
};

const Claim claims[] = {
    {UCI_DOC, "A bare `go depth 10` therefore stops after 8192 nodes.",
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
    {UCI_DOC, "a `go wtime 60000 winc 5000` gets the same 1.5 seconds as one without `winc`",
     [] {
         // `depth 1` keeps both searches short; the budget is printed all the same. The second
         // figure is what remains: 60 - 1.5 = 58.5.
         const Outcome o = run("go wtime 60000 winc 5000 depth 1\ngo wtime 60000 depth 1\n");
         EXPECT_EQ(lines_with(o.out, "Using "),
                   (Lines{"Using 1.500  secs out of 58.500 time left", "Using 1.500  secs out of 58.500 time left"}));
     }},
    {UCI_DOC, "`movetime N` thinks N milliseconds.",
     [] {
         const Timed t = timed_run(open_session({Chunk("uci\ngo movetime 500\n"), Chunk("quit\n", 0, "bestmove")}));
         EXPECT_GE(t.ms, 500);
         EXPECT_LT(t.ms, 2500);
         EXPECT_EQ(uci_answers(t.outcome.out), (Lines{"bestmove", "Bye"}));
     }},
    {UCI_DOC, "On `stop` it prints its `bestmove` at once",
     [] {
         // The pause lets the search get under way, so the stop comes in a write of its own.
         const Timed t = timed_run(open_session(
             {Chunk("uci\ngo ponder wtime 60000\n"), Chunk("stop\n", 200), Chunk("quit\n", 0, "bestmove")}));
         // A ponder search never ends by itself: the bound only has to leave a
         // loaded sanitizer build its time (one at load 33 took 4 s).
         EXPECT_LT(t.ms, 8000);
         EXPECT_EQ(uci_answers(t.outcome.out), (Lines{"bestmove", "Bye"}));
     }},
    {UCI_DOC,
     "During any search it answers `isready` with `readyok`, also when the `isready` came in the same write as "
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
    {UCI_DOC, "half a line that has arrived waits for its end while the search keeps to its clock.",
     [] {
         // "isr" arrives within the 300 ms search and "eady" long after it. `bestmove` must come
         // first; a search that waited for the rest of the line would overrun.
         const Outcome o = run(open_session({Chunk("uci\ngo movetime 300\n"), Chunk("isr", 50), Chunk("eady\n", 3000),
                                             Chunk("quit\n", 0, "readyok")}));
         EXPECT_EQ(uci_answers(o.out), (Lines{"bestmove", "readyok", "Bye"}));
     }},
    {UCI_DOC,
     "Lines are read as at the command loop: leading blanks and tabs are skipped, and a blank line does nothing.",
     [] {
         // An empty line, a line of blanks and an indented `isready` give a single reply, so the
         // first two did nothing.
         const Outcome o = run(open_session({Chunk("uci\ngo infinite\n"), Chunk("\n \t\n  isready\n", 100),
                                             Chunk("\tstop\n", 0, "readyok"), Chunk("quit\n", 0, "bestmove")}));
         EXPECT_EQ(uci_answers(o.out), (Lines{"readyok", "bestmove", "Bye"}));
     }},
    {UCI_DOC,
     "a line that arrives during a search is answered with `Unexpected command: ...` and dropped (in a timed "
     "search, lines that came in the same write as the `go` wait for its `bestmove` until more input arrives).",
     [] {
         const Outcome o = run(open_session({Chunk("uci\ngo infinite\n"), Chunk("position startpos\n", 100),
                                             Chunk("stop\n", 100), Chunk("quit\n", 0, "bestmove")}));
         EXPECT_EQ(uci_answers(o.out), (Lines{"Unexpected command: position startpos", "bestmove", "Bye"}));
         const Outcome same = run(open_session(
             {Chunk("uci\ngo movetime 300\nposition startpos moves e2e4\n"), Chunk("quit\n", 0, "bestmove")}));
         EXPECT_EQ(uci_answers(same.out), (Lines{"bestmove", "Bye"}));
     }},
    {UCI_DOC,
     "The lines sent after a `stop` (typically the next `position` and `go`, without waiting for the "
     "`bestmove`) are not read by the stopping search: the engine runs them after its `bestmove`.",
     [] {
         const Outcome o = run(
             open_session({Chunk("uci\ngo ponder\n"), Chunk("stop\n", 100), Chunk("position startpos moves e2e4\n", 0),
                           Chunk("go depth 1\nisready\n", 0), Chunk("quit\n", 0, "readyok")}));
         EXPECT_EQ(uci_answers(o.out), (Lines{"bestmove", "bestmove", "readyok", "Bye"}));
         const Lines best = lines_with(o.out, "bestmove ");
         ASSERT_EQ(best.size(), 2u);
         EXPECT_TRUE(best[1][10] == '7' || best[1][10] == '8') << best[1];  // a black move, as after 1. e4
     }},
    {UCI_DOC,
     "A line is at most 16383 characters, which holds a `position fen ... moves ...` line with the longest "
     "game the engine keeps (1983 plies); the rest of a longer line is dropped.",
     [] {
         static const char* const cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
         std::string moves;
         for (int i = 0; i < 1984; ++i) moves += std::string(" ") + cycle[i % 4];
         const std::string fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
         const std::string line = "position fen " + fen + " moves" + moves;
         ASSERT_LE(line.size(), 16383u);
         // 1983 moves played (the board shows them), the 1984th refused.
         const Outcome o = run(line + "\nboard\n");
         EXPECT_EQ(lines_with(o.out, "Error, Invalid move: "), Lines{"Error, Invalid move: f6g8 "});
         EXPECT_EQ(lines_with(o.out, "total ply: "), Lines{"total ply: 1983"});
         const Outcome cut = run("foo " + std::string(20000, 'b') + "\n");
         EXPECT_EQ(lines_with(cut.out, "illegal command: "), Lines{"illegal command: " + std::string(16383 - 4, 'b')});
     }},
    {UCI_DOC, "It ignores `winc`, `binc`, `nodes`, `mate` and `searchmoves` (it always searches every move).",
     [] {
         // The same search with and without a searchmoves that leaves out its best move.
         const std::string go = "uci\nposition startpos\ngo depth 4 movetime 30000";
         const Outcome all = run(open_session({Chunk(go + "\n"), Chunk("quit\n", 0, "bestmove")}));
         const Outcome only = run(open_session({Chunk(go + " searchmoves h2h3\n"), Chunk("quit\n", 0, "bestmove")}));
         const Lines best = lines_with(all.out, "bestmove ");
         ASSERT_EQ(best.size(), 1u) << all.out;
         EXPECT_NE(best[0].rfind("bestmove h2h3", 0), 0u);
         EXPECT_EQ(lines_with(only.out, "bestmove "), best);
     }},
    {UCI_DOC,
     "A `go ponder` gets the budget of a plain `go` with the same clock plus 1/100 of the time left after it: at "
     "`wtime 20000` early in a game 0.695 s against 0.500 s, about 1.4 times",
     [] {
         const Outcome o = run("go wtime 20000 depth 1\ngo ponder wtime 20000 depth 1\nponderhit\n");
         EXPECT_EQ(lines_with(o.out, "Using "),
                   (Lines{"Using 0.500  secs out of 19.500 time left", "Using 0.695  secs out of 19.305 time left"}));
         EXPECT_EQ(lines_with(o.out, "bestmove ").size(), 2u);
     }},
    {UCI_DOC,
     "`printf 'uci\\nposition startpos\\ngo movetime 1000\\nquit\\n' | vossik` prints `Quitting during think, bye` "
     "and no `bestmove`, and without the `quit` it exits with status 1, again with no `bestmove`.",
     [] {
         const Outcome quit = run("uci\nposition startpos\ngo movetime 1000\nquit\n");
         EXPECT_EQ(uci_answers(quit.out), Lines{"Quitting during think, bye"});
         EXPECT_EQ(quit.status, 0);
         const Outcome end = run("uci\nposition startpos\ngo movetime 1000\n");
         EXPECT_EQ(uci_answers(end.out), Lines{});
         EXPECT_EQ(end.status, 1);
     }},
    {CONSOLE_DOC, "`undo` | takes back the last move entered, back to the last search, `perft` or set-up",
     [] {
         const Outcome o = run("e2e4\nperft 1\nundo\ne7e5\nundo\nundo\n");
         EXPECT_EQ(lines_with(o.out, "no move to take back"), (Lines{"no move to take back", "no move to take back"}));
         EXPECT_EQ(lines_with(o.out, "unmaking move: ").size(), 1u);
     }},
    {CONSOLE_DOC,
     "It ends with `Averages:`, two means over the ten positions. `depth` is where the iteration count stood at the "
     "end: the depth that was cut off by the time, or one past the limit for a position that reached it (so "
     "`9.00` after `go depth 8`). `nps` is each position's nodes divided by its full 10 seconds",
     [] {
         const Outcome o = run("go depth 3\nbench\n");
         EXPECT_EQ(lines_with(o.out, "  depth: "), Lines{"  depth: 4.00 "});
         int64_t sum = 0;
         const Lines stats = lines_with(o.out, "Time: ");
         ASSERT_EQ(stats.size(), 11u);  // the go's, then one for each position
         for (size_t i = 1; i < stats.size(); ++i) {
             std::smatch m;
             ASSERT_TRUE(std::regex_search(stats[i], m, std::regex("Nodes: (\\d+)"))) << stats[i];
             sum += std::stoll(m[1]) / 10;
         }
         EXPECT_EQ(lines_with(o.out, "  nps: "), Lines{"  nps: " + std::to_string(sum / 10) + " "});
     }},
};

// The scripted search of doc/uci.md, run as written with bash: `vossik` is the
// build's engine, found on the PATH.
TEST(E2eReadme, ScriptedSearchGetsItsBestMove) {
    const std::vector<std::string> script = block_after(UCI_DOC, "<!-- scripted search");
    ASSERT_FALSE(script.empty()) << "no scripted search block in " << UCI_DOC;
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
    s.chunks.emplace_back("");
    const Outcome o = run(s);
    fs::remove_all(dir);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(std::regex_match(o.out, std::regex("bestmove [a-h][1-8][a-h][1-8]( ponder [a-h][1-8][a-h][1-8])?\n")))
        << escaped(o.out);
}

TEST(E2eReadme, TimingAndInputClaimsHold) {
    for (const Claim& c : claims) {
        SCOPED_TRACE(c.text);
        ASSERT_NE(prose(c.doc).find(c.text), std::string::npos) << c.doc << " no longer says this";
        c.check();
    }
}

// ---- The documents as files ----------------------------------------------------

std::vector<fs::path> documents() {
    std::vector<fs::path> docs{ROOT / README};
    for (const auto& entry : fs::recursive_directory_iterator(ROOT / "doc"))
        if (entry.path().extension() == ".md") docs.push_back(entry.path());
    return docs;
}

// The targets of a document's Markdown links and images, inline or by
// reference, and of its HTML src and href attributes, outside code blocks and
// code spans.
std::vector<std::string> link_targets(const fs::path& doc) {
    static const std::regex inline_link(R"re(\]\(\s*<?([^)\s>]+)>?(\s+"[^"]*")?\s*\))re");
    static const std::regex reference(R"re(^\s{0,3}\[[^\]]+\]:\s*<?([^\s>]+))re");
    static const std::regex attribute(R"re((src|href)\s*=\s*"([^"]*)")re");
    static const std::regex code_span("`[^`]*`");
    std::vector<std::string> targets;
    bool fenced = false;
    for (const std::string& raw : file_lines(doc)) {
        const size_t first = raw.find_first_not_of(' ');
        if (first != std::string::npos && (raw.compare(first, 3, "```") == 0 || raw.compare(first, 3, "~~~") == 0)) {
            fenced = !fenced;
            continue;
        }
        if (fenced || raw.rfind("    ", 0) == 0) continue;
        const std::string line = std::regex_replace(raw, code_span, "");
        for (std::sregex_iterator m(line.begin(), line.end(), inline_link), end; m != end; ++m)
            targets.push_back((*m)[1]);
        for (std::sregex_iterator m(line.begin(), line.end(), attribute), end; m != end; ++m)
            targets.push_back((*m)[2]);
        std::smatch m;
        if (std::regex_search(line, m, reference)) targets.push_back(m[1]);
    }
    return targets;
}

TEST(E2eReadme, LinkTargetsAreFoundInTextImagesAndReferences) {
    char dir_template[] = "/tmp/vossik-readme-XXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    const fs::path doc = fs::path(dir_template) / "sample.md";
    std::ofstream(doc) << "See [a](doc/a.md) and ![b](doc/b.png \"title\"), [c](https://x.org/c)\n"
                          "`[not](code.md)` <img src=\"doc/d.png\">\n"
                          "```\n[not](fenced.md)\n```\n"
                          "    [not](indented.md)\n"
                          "[e]: doc/e.md#part\n";
    const std::vector<std::string> targets = link_targets(doc);
    fs::remove_all(dir_template);
    EXPECT_EQ(targets,
              (std::vector<std::string>{"doc/a.md", "doc/b.png", "https://x.org/c", "doc/d.png", "doc/e.md#part"}));
}

// A relative link must name a file of the checkout, and one that is installed
// with the documents (the README and doc/), so that the copies in the
// archives and under share/doc keep working.
TEST(E2eReadme, RelativeLinksPointAtFiles) {
    const fs::path doc_dir = (ROOT / "doc").lexically_normal();
    for (const fs::path& doc : documents()) {
        for (std::string target : link_targets(doc)) {
            SCOPED_TRACE(doc.string() + ": " + target);
            if (target.find("://") != std::string::npos || target.rfind("mailto:", 0) == 0 || target[0] == '#')
                continue;
            target = target.substr(0, target.find('#'));
            const fs::path file = (doc.parent_path() / target).lexically_normal();
            EXPECT_TRUE(fs::is_regular_file(file)) << "no such file: " << file;
            const std::string rel = file.lexically_relative(doc_dir).string();
            EXPECT_TRUE(file == (ROOT / README).lexically_normal() || (!rel.empty() && rel.rfind("..", 0) != 0))
                << "a link outside README.md and doc/ breaks in the installed copies: " << file;
        }
    }
}

// The packages .ci/run installs: the words of every array it hands to
// apt-get install, and the package names written on such a line itself.
std::vector<std::string> ci_packages() {
    const std::vector<std::string> lines = file_lines(ROOT / ".ci/run");
    static const std::regex array_use(R"(\$\{(\w+)\[@\]\})");
    static const std::regex package(R"(^[a-z0-9][a-z0-9+.-]+$)");
    std::vector<std::string> arrays, packages;
    for (const std::string& line : lines) {
        const size_t install = line.find("apt-get install");
        if (install == std::string::npos) continue;
        for (std::sregex_iterator m(line.begin(), line.end(), array_use), end; m != end; ++m) arrays.push_back((*m)[1]);
        std::istringstream words(line.substr(install + 15));
        for (std::string w; words >> w;)
            if (std::regex_match(w, package)) packages.push_back(w);
    }
    for (const std::string& name : arrays) {
        const std::regex assignment("\\b" + name + R"(\+?=\(([^)]*)\))");
        for (const std::string& line : lines) {
            for (std::sregex_iterator m(line.begin(), line.end(), assignment), end; m != end; ++m) {
                std::istringstream words((*m)[1].str());
                for (std::string w; words >> w;)
                    if (std::regex_match(w, package)) packages.push_back(w);
            }
        }
    }
    return packages;
}

// A fresh machine set up by the README's line has every package CI would
// install, so that both commands, and CI's own run, work there.
TEST(E2eReadme, SetUpLineInstallsEveryPackageCiInstalls) {
    const std::vector<std::string> block = block_after(README, "<!-- set-up");
    ASSERT_FALSE(block.empty()) << "no set-up block in " << README;
    std::vector<std::string> words;
    for (const std::string& line : block) {
        std::istringstream in(line);
        for (std::string w; in >> w;) words.push_back(w);
    }
    const std::vector<std::string> packages = ci_packages();
    ASSERT_GE(packages.size(), 10u) << "too few packages found in .ci/run";
    for (const std::string& p : packages)
        EXPECT_NE(std::find(words.begin(), words.end(), p), words.end()) << README << "'s set-up line lacks " << p;
}

}  // namespace
}  // namespace vossik::e2e
