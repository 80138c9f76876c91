// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by the search tests: a fixture that replaces the clock and
// the input source and puts back every hook and global a search touches,
// move lookup by text, and a reset of the state that survives a search.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "eval/eval.h"
#include "movegen/movegen.h"
#include "search/search.h"
#include "shell/shell.h"
#include "support/fixture.h"
#include "support/names.h"

namespace vossik::searchtest {

using test::move_word;
using test::sq;

// Thrown by the test exit hook: end_process must not return.
struct ExitCalled {
    int status;
};

// The fake clock: each read returns `now` and then adds `step`.
inline uint32_t fake_now = 0;
inline uint32_t fake_step = 0;
inline uint32_t fake_clock() {
    const uint32_t t = fake_now;
    fake_now += fake_step;
    return t;
}

// The fake descriptor: `pending` is what it still holds; one read hands all
// of it over (as a pipe does with what was written at once), so afterwards
// nothing waits even when the engine's buffer still has lines. With nothing
// pending, a read that waits finds the end of input; one that does not wait
// finds it only when `input_ended` is set.
inline std::string pending;
inline bool input_ended = false;
inline long fake_read(char* buf, size_t capacity, bool wait) {
    if (pending.empty()) return wait || input_ended ? -1 : 0;
    const size_t n = pending.size() < capacity ? pending.size() : capacity;
    std::memcpy(buf, pending.data(), n);
    pending.erase(0, n);
    return long(n);
}
inline void throwing_exit(int status) { throw ExitCalled{status}; }

// Every test runs with the fake clock and input and a test exit, from the
// state of a fresh process; TearDown puts back the hooks and resets every
// subsystem again, so that no test sees what another left.
class SearchFixture : public ::testing::Test {
protected:
    void SetUp() override {
        test::init_engine();
        saved_clock_ = clock_hook;
        saved_input_ = input_hook;
        saved_exit_ = exit_hook;
        fake_now = 100000;
        fake_step = 0;
        pending.clear();
        input_ended = false;
        clock_hook = fake_clock;
        input_hook = fake_read;
        exit_hook = throwing_exit;
        test::capture([] { reset_engine(); });
        stop_time = fake_now + 100000000;  // never reached unless a test moves the clock
        last_info_time = fake_now;         // no node report unless a test asks for one
    }

    void TearDown() override {
        pending.clear();
        input_ended = false;
        clock_hook = saved_clock_;
        input_hook = saved_input_;
        exit_hook = saved_exit_;
        test::capture([] { reset_engine(); });
    }

private:
    uint32_t (*saved_clock_)() = nullptr;
    long (*saved_input_)(char*, size_t, bool) = nullptr;
    void (*saved_exit_)(int) = nullptr;
};

// The state that one search leaves for the next: the table, the killers and
// the extension fields. Cleared the same way before every search that must
// not depend on what ran before it.
inline void forget_previous_searches() {
    resize_hash(4);
    for (auto& r : search_stack) {
        r.killer1 = r.killer2 = r.mate_killer = 0;
        r.extension = 0;
    }
}

// The pseudo-legal move of the current position with this text, or 0.
inline Move find_move(const char* text) {
    generate_moves();
    for (int i = list_start(); i < list_end(); ++i)
        if (std::strcmp(move_to_text(move_buffer[i].move), text) == 0) return move_buffer[i].move;
    return 0;
}

inline std::string text_of(Move m) { return std::string(move_to_text(m)); }

// The lines of a text, without their newlines.
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

}  // namespace vossik::searchtest
