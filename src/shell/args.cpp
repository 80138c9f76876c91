// SPDX-License-Identifier: GPL-3.0-or-later
// The command line: --help and --version answer and end the process; without
// arguments, as front ends start it, the engine starts as usual.
#include <cstdio>
#include <cstring>

#include "shell/shell.h"

namespace vossik {

namespace {

// The text comes out in three steps, with the command list between the two fixed blocks, so the
// first block must end by introducing that list.
void print_usage() {
    std::printf(
        "%s %s, a chess engine that plays through the UCI protocol.\n"
        "\n"
        "Usage: vossik             start the engine; it reads commands on standard input\n"
        "       vossik --help      print this text\n"
        "       vossik --version   print the name and version\n"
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

}  // namespace

// Returns to the caller only when there are no arguments. Each other path prints and ends in
// end_process, and the code relies on that call not returning: after a lone --version, control
// would otherwise run on to the error message with argv[2] null.
void command_line(int argc, char** argv) {
    if (argc <= 1) return;
    output_init();
    // Both matches are computed before argc is checked because the error path needs them too.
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
    // The first argument that is not taken.
    const char* unexpected = version || help ? argv[2] : argv[1];
    // With a known option in argv[1], argc is at least 3 here, so argv[2] exists: "--help foo"
    // names foo, while "foo --help" names foo from argv[1]. The message goes to stderr, and status
    // 2 tells a caller this was not an answered request, which ends with 0.
    std::fprintf(stderr, "vossik: unexpected argument '%s' (vossik --help lists the arguments)\n", unexpected);
    end_process(2);
}

}  // namespace vossik
