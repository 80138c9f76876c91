// SPDX-License-Identifier: GPL-3.0-or-later
// The program: its command line, then the engine.
#include "shell/shell.h"

int main(int argc, char** argv) {
    vossik::command_line(argc, argv);
    vossik::startup();
    for (;;) {
        vossik::read_line();
        vossik::handle_command();
    }
}
