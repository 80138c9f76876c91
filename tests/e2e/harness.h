// SPDX-License-Identifier: GPL-3.0-or-later
// End-to-end harness: runs the real engine binary as a child process, feeds
// it a script on standard input and collects the exact bytes it prints.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vossik::e2e {

#ifdef VOSSIK_BINARY
inline constexpr const char* ENGINE_PATH = VOSSIK_BINARY;
#else
inline constexpr const char* ENGINE_PATH = "";
#endif

// The engine the sessions run: the build's own binary, or the file named by
// the environment variable VOSSIK_ENGINE. When VOSSIK_RUNNER is set too, the
// engine is started through that program, e.g. wine64 for vossik.exe.
std::string engine_path();

// One piece of the script. It is written once delay_ms have passed since the
// previous piece was written (or since start), and, when wait_for is not
// empty, once the output printed since the previous piece contains wait_for.
struct Chunk {
    Chunk(std::string text_, int delay_ms_ = 0, std::string wait_for_ = {})
        : text(std::move(text_)), delay_ms(delay_ms_), wait_for(std::move(wait_for_)) {}
    std::string text;
    int delay_ms;
    std::string wait_for;
};

struct Session {
    std::vector<Chunk> chunks;
    // Close standard input after the last chunk (after close_delay_ms). When
    // false it stays open until the engine exits by itself.
    bool close_stdin = true;
    int close_delay_ms = 0;
    // The engine is killed after this long and the session fails.
    int timeout_ms = 30000;
    // Another program to run instead of the engine (not through the runner).
    std::string program = engine_path();
    // The program's command-line arguments.
    std::vector<std::string> args;
};

struct Outcome {
    std::string out;  // exact bytes of standard output
    std::string err;  // standard error (the engine writes nothing there)
    int status = -1;  // exit status, -1 when ended by a signal
    int signal = 0;   // the signal that ended it, if any
    bool timed_out = false;
};

// Runs one session. A session that times out is killed and reported as a
// test failure here.
Outcome run(const Session& session);
// The whole script in one piece, standard input closed at its end.
Outcome run(const std::string& script);
// The whole script in one piece, standard input left open.
Outcome run_open(const std::string& script, int timeout_ms = 30000);

// The start-up banner.
std::string banner();

// Exact comparison with a readable line diff when the texts differ.
testing::AssertionResult same_text(const std::string& expected, const std::string& actual);

// The output is exactly expected, the exit status is status, nothing was
// written to standard error and the engine did not hang.
testing::AssertionResult ended_with(const Outcome& outcome, const std::string& expected, int status);

// Text shown as a C string literal: blanks at the end, tabs, carriage
// returns and other control bytes become visible.
std::string escaped(const std::string& text);

}  // namespace vossik::e2e
