// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/fixture.h"

#include <gtest/gtest.h>

#include "board/board.h"
#include "shell/shell.h"

namespace vossik::test {

void init_engine() {
    static bool done = false;
    if (done) return;
    done = true;
    capture([] { startup(); });
}

void setup(const char* fen) {
    // Comes first because start-up leaves the start position, which would otherwise replace the
    // one from fen.
    init_engine();
    reset_search_ply();
    restart_move_list();
    ply_stack[1].list_begin = 0;
    capture([fen] { set_board(fen); });
}

std::string capture(const std::function<void()>& f) {
    // GoogleTest allows one stdout capture at a time, so f must not call capture or setup itself.
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

}  // namespace vossik::test
