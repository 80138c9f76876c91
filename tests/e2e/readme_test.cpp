// The README's example session and its polyglot configuration, read from
// README.md itself so that the text and the engine cannot drift apart.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/harness.h"

namespace vossik::e2e {
namespace {

namespace fs = std::filesystem;

// "…" in an expected line of the README stands for any text within that line.
constexpr const char* ELLIPSIS = "\xE2\x80\xA6";

fs::path readme_path() {
    // tests/e2e/readme_test.cpp -> the repository root
    return fs::path(__FILE__).parent_path().parent_path().parent_path() / "README.md";
}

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
    std::vector<std::string> parts;
    for (size_t at = 0;;) {
        const size_t e = expected.find(ELLIPSIS, at);
        parts.push_back(expected.substr(at, e == std::string::npos ? e : e - at));
        if (e == std::string::npos) break;
        at = e + std::strlen(ELLIPSIS);
    }
    if (parts.size() == 1) return expected == actual;
    const std::string& first = parts.front();
    const std::string& last = parts.back();
    if (actual.size() < first.size() + last.size() || actual.compare(0, first.size(), first) != 0 ||
        actual.compare(actual.size() - last.size(), last.size(), last) != 0)
        return false;
    size_t at = first.size();
    const size_t end = actual.size() - last.size();
    for (size_t k = 1; k + 1 < parts.size(); ++k) {
        const size_t found = actual.find(parts[k], at);
        if (found == std::string::npos || found + parts[k].size() > end) return false;
        at = found + parts[k].size();
    }
    return true;
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The expected text with every line that matches through "…" replaced by the
// actual line, so that an exact comparison then shows only real differences.
std::string resolve(const std::string& expected, const std::string& actual) {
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
        << "README.md's example session no longer matches the engine (blanks at the ends of lines count)";
}

TEST(E2eReadme, EllipsisMatchesWithinOneLineOnly) {
    EXPECT_TRUE(line_matches("time: \xE2\x80\xA6   Nodes/sec: \xE2\x80\xA6", "time: 0.1   Nodes/sec: 4567000"));
    EXPECT_TRUE(line_matches("a\xE2\x80\xA6", "a"));
    EXPECT_FALSE(line_matches("time: \xE2\x80\xA6 s", "time: 0.1"));
    EXPECT_FALSE(line_matches("ab\xE2\x80\xA6" "bc", "abc"));
    EXPECT_EQ(resolve("x \xE2\x80\xA6\ny\n", "x 1\nz\n"), "x 1\ny\n");
}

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
    EXPECT_NE(first_moves.find(" " + m[1].str() + " "), std::string::npos) << m[1];
}

}  // namespace
}  // namespace vossik::e2e
