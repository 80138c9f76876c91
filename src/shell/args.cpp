// SPDX-License-Identifier: GPL-3.0-or-later
// The command line: --help and --version answer and end the process, and so
// does bench after its run; without arguments, as front ends start it, the
// engine starts as usual.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "shell/shell.h"

namespace vossik {

namespace {

void print_usage() {
    std::printf(
        "%s %s, a chess engine that plays through the UCI protocol.\n"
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
        "\n",
        ENGINE_NAME, ENGINE_VERSION);
    print_command_list();
    std::printf(
        "\n"
        "The README tells the rest: README.md beside the engine in the release archives,\n"
        "/usr/share/doc/vossik/README.md from the Debian package, and\n"
        "<prefix>/share/doc/vossik/README.md after cmake --install. Manual: vossik(6).\n");
}

// The depth of `vossik bench` without one: the signature's, about a second on a PC.
constexpr int BENCH_DEPTH = 8;

// The input of the command-line bench: nothing, ever (not even its end).
long no_input(char*, size_t, bool) { return 0; }

// The console's bench to a fixed depth from a fresh start, then the total
// nodes and their speed on one line, which distributed testers read. Standard
// input is not read, so that a terminal, a pipe or /dev/null give the same run.
[[noreturn]] void run_bench(int depth) {
    input_hook = no_input;
    startup();
    max_depth = depth;
    const uint32_t start = now_ms();
    const int64_t nodes = bench();
    const uint32_t elapsed = now_ms() - start;
    std::printf("%" PRId64 " nodes %" PRId64 " nps\n", nodes, nodes * 1000 / (elapsed ? elapsed : 1));
    end_process(0);
}

// One line on standard error, status 2: the engine does not start.
[[noreturn]] void refuse(const char* argument) {
    std::fprintf(stderr, "vossik: unexpected argument '%s' (vossik --help lists the arguments)\n", argument);
    end_process(2);
}

// A depth of 1 to STARTUP_MAX_DEPTH in one or two digits; 0 for anything else.
int bench_depth(const char* text) {
    if (!text[0] || (text[1] && text[2])) return 0;
    int depth = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return 0;
        depth = depth * 10 + (*p - '0');
    }
    return depth <= STARTUP_MAX_DEPTH ? depth : 0;
}

}  // namespace

void command_line(int argc, char** argv) {
    if (argc <= 1) return;
    output_init();
    const bool version = std::strcmp(argv[1], "--version") == 0;
    const bool help = std::strcmp(argv[1], "--help") == 0;
    if (argc == 2 && version) {
        std::printf("%s %s\n", ENGINE_NAME, ENGINE_VERSION);
        std::printf("Copyright (C) 2026 Kestrune\n");
        std::printf(
            "Licence GPL-3.0-or-later: GNU GPL version 3 or later <https://www.gnu.org/licenses/gpl-3.0.html>.\n");
        std::printf("This is free software: you are free to change and redistribute it.\n");
        std::printf("There is NO WARRANTY, to the extent permitted by law.\n");
        end_process(0);
    }
    if (argc == 2 && help) {
        print_usage();
        end_process(0);
    }
    if (std::strcmp(argv[1], "bench") == 0) {
        if (argc == 2) run_bench(BENCH_DEPTH);
        const int depth = bench_depth(argv[2]);
        if (argc == 3 && depth) run_bench(depth);
        refuse(argv[depth ? 3 : 2]);
    }
    // The first argument that is not taken.
    refuse(version || help ? argv[2] : argv[1]);
}

}  // namespace vossik
