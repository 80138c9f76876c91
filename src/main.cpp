// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/shell.h"

int main() {
    vossik::startup();
    for (;;) {
        vossik::read_line();
        vossik::handle_command();
    }
}
