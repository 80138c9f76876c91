// SPDX-License-Identifier: GPL-3.0-or-later
// reset_engine: after a session that changed every subsystem (UCI mode, the
// table's size and contents, killers and history, the position, the undo
// count, the statistics), the resets leave the engine printing exactly what
// a fresh process prints for the same commands.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "search/search_support.h"

namespace vossik {
namespace {

using searchtest::fake_clock;
using searchtest::fake_read;
using searchtest::pending;
using searchtest::throwing_exit;

void install_fakes() {
    searchtest::fake_now = 100000;
    searchtest::fake_step = 0;
    clock_hook = fake_clock;
    input_hook = fake_read;
    exit_hook = throwing_exit;
}

// Each line through the command loop, typed after the previous one was answered.
std::string run_lines(const std::vector<std::string>& lines) {
    return test::capture([&] {
        for (const std::string& line : lines) {
            pending = line + "\n";
            read_line();
            handle_command();
        }
    });
}

// Console search and statistics, moves and undo, the evaluation, then a UCI search and the board.
const std::vector<std::string> probe_session = {
    "go depth 5", "undo",  "e2e4", "undo", "undo", "eval", "uci", "position startpos moves d2d4 g8f6",
    "go depth 6", "board",
};

const std::vector<std::string> messy_session = {
    "go depth 4",
    "e2e4",
    "uci",
    "setoption name Hash value 16",
    "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - moves e1g1",
    "go depth 6",
    "perft 2",
    "setboard 4k3/8/8/8/8/8/8/4K2R w K -",
    "go depth 5",
    "setboard 8/8/8/8 w",
};

TEST(ResetEngine, SessionAfterResetsPrintsWhatAFreshProcessPrints) {
    // The fresh process: the test binary started again, running only this.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string fresh_file = testing::TempDir() + "vossik_fresh_session.txt";
    EXPECT_EXIT(
        {
            install_fakes();
            test::capture([] { startup(); });
            std::ofstream(fresh_file, std::ios::binary) << run_lines(probe_session);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    std::ifstream in(fresh_file, std::ios::binary);
    std::ostringstream fresh;
    fresh << in.rdbuf();
    ASSERT_NE(fresh.str().find("bestmove g1f3"), std::string::npos) << fresh.str();
    ASSERT_NE(fresh.str().find("check 0  prom 0"), std::string::npos) << fresh.str();

    test::init_engine();
    const auto saved_clock = clock_hook;
    const auto saved_input = input_hook;
    const auto saved_exit = exit_hook;
    install_fakes();
    const std::string messy = run_lines(messy_session);
    const std::string unreset = run_lines(probe_session);
    test::capture([] { reset_engine(); });
    const std::string after = run_lines(probe_session);
    clock_hook = saved_clock;
    input_hook = saved_input;
    exit_hook = saved_exit;
    test::capture([] { reset_engine(); });

    ASSERT_NE(messy.find("bestmove"), std::string::npos) << messy;
    // The messy session leaves its mark: without the resets the probe prints otherwise.
    EXPECT_NE(unreset, fresh.str());
    EXPECT_EQ(after, fresh.str());
}

}  // namespace
}  // namespace vossik
