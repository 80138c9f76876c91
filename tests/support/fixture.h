// SPDX-License-Identifier: GPL-3.0-or-later
// Shared set-up for the unit tests: the engine's tables are built once, and
// each test sets up the position it needs.
#pragma once

#include <functional>
#include <string>

namespace vossik::test {

// Runs start-up once (tables, hash table, start position); output discarded.
void init_engine();

// init_engine, then set_board(fen) with search_ply 0 and fresh list starts.
void setup(const char* fen);

// Runs f and returns what it printed on standard output.
std::string capture(const std::function<void()>& f);

}  // namespace vossik::test
