// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers for the playing sessions: searches print clock readings and
// elapsed times, which are masked here so that everything else can be
// compared byte for byte.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/harness.h"

namespace vossik::e2e::play {

inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> r;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) r.push_back(line);
    return r;
}

// The lines after uciok that are not search reports, with each bestmove line
// shortened to "bestmove": what a session answered, in order.
inline std::vector<std::string> uci_answers(const std::string& out) {
    std::vector<std::string> r;
    bool after_uciok = false;
    for (const std::string& line : lines_of(out)) {
        if (!after_uciok) {
            after_uciok = line == "uciok";
            continue;
        }
        if (line.rfind("info ", 0) == 0) continue;
        r.push_back(line.rfind("bestmove ", 0) == 0 ? "bestmove" : line);
    }
    return r;
}

// Replaces the fields that depend on the clock:
//   "cur_time: 10002    stop_time: 11502 " -> "cur_time: T    stop_time: T+1500 "
//   console report line: the milliseconds column becomes "     T"
//   "Time: 0.001  Nodes: 23  Nps: 23000 " -> "Time: T  Nodes: 23  Nps: N "
//   "info depth 1 score cp 66 time 3 nodes ..." -> "... time T nodes ..."
//   "info nodes 8192 nps 512000" -> "info nodes 8192 nps N"
// Everything else, node counts included, is kept.
inline std::string masked(const std::string& out) {
    static const std::regex clock_line(R"(cur_time: (-?\d+)    stop_time: (-?\d+) )");
    static const std::regex console_report(R"(([ \-\d]{3}  [ \-\d]{6}    )[ \d]{6}(  [ \d]{8}    .*))");
    static const std::regex statistics(R"(Time: \d+\.\d{3}  Nodes: (\d+)  Nps: -?\d+ )");
    static const std::regex uci_report(R"((info depth -?\d+ score (cp|mate) -?\d+ time )-?\d+( nodes .*))");
    static const std::regex node_report(R"(info nodes (\d+) nps -?\d+)");
    std::string r;
    std::smatch m;
    size_t start = 0;
    while (start < out.size()) {
        size_t nl = out.find('\n', start);
        const bool has_nl = nl != std::string::npos;
        std::string line = out.substr(start, has_nl ? nl - start : std::string::npos);
        start = has_nl ? nl + 1 : out.size();
        if (std::regex_match(line, m, clock_line)) {
            const uint32_t now = uint32_t(std::stoll(m[1])), stop = uint32_t(std::stoll(m[2]));
            line = "cur_time: T    stop_time: T+" + std::to_string(stop - now) + " ";
        } else if (std::regex_match(line, m, console_report)) {
            line = m[1].str() + "     T" + m[2].str();
        } else if (std::regex_match(line, m, statistics)) {
            line = "Time: T  Nodes: " + m[1].str() + "  Nps: N ";
        } else if (std::regex_match(line, m, uci_report)) {
            line = m[1].str() + "T" + m[3].str();
        } else if (std::regex_match(line, m, node_report)) {
            line = "info nodes " + m[1].str() + " nps N";
        }
        r += line;
        if (has_nl) r += '\n';
    }
    return r;
}

// The lines that `go` prints before it searches: the two console clock
// lines and the movestogo echo, clock masked.
inline std::vector<std::string> clock_lines(const std::string& out) {
    std::vector<std::string> r;
    for (const std::string& line : lines_of(masked(out)))
        if (line.rfind("cur_time:", 0) == 0 || line.rfind("Using ", 0) == 0 || line.rfind("got ", 0) == 0)
            r.push_back(line);
    return r;
}

// The words after "bestmove" on every best-move line, in order.
inline std::vector<std::string> best_moves(const std::string& out) {
    std::vector<std::string> r;
    for (const std::string& line : lines_of(out))
        if (line.rfind("bestmove ", 0) == 0) r.push_back(line.substr(9));
    return r;
}

// Session output as masked text, with the exit status and the hang check.
inline testing::AssertionResult masked_end(const Outcome& o, const std::string& expected, int status) {
    Outcome copy = o;
    copy.out = masked(o.out);
    return ended_with(copy, expected, status);
}

// The three statistics lines a console search ends with.
inline std::string statistics(long nodes, int check = 0, int prom = 0, int p7 = 0, int single = 0, int mt = 0,
                              int simple = 0, int hist = 0, int iid = 0) {
    std::ostringstream s;
    s << "Time: T  Nodes: " << nodes << "  Nps: N \n"
      << "check " << check << "  prom " << prom << "  p7 " << p7 << "  single " << single << "  mt " << mt
      << "  kt 0 simple " << simple << " \n"
      << "max hist: " << hist << "  iid_cnt: " << iid << "\n";
    return s.str();
}

}  // namespace vossik::e2e::play
