// SPDX-License-Identifier: GPL-3.0-or-later
// Squares and moves by name for the unit tests: sq("e4"), lists of squares,
// and move words built from their text.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"

namespace vossik::test {

// 0x88 number of a square name such as "e4", or of a file and rank.
constexpr int sq(const char* name) { return (name[1] - '1') * 16 + (name[0] - 'a'); }
constexpr int sq(char file, int rank) { return (rank - 1) * 16 + (file - 'a'); }

// Name of a square ("??" for an index off the board), for messages.
inline std::string square_name(int s) {
    if (!on_board(s)) return "??";
    return std::string{char('a' + file_of(s)), char('1' + rank_of(s))};
}

// 0x88 numbers of blank-separated square names, in their order: squares("h1 a1").
inline std::vector<int> squares(const char* names) {
    std::vector<int> out;
    std::istringstream in(names);
    for (std::string name; in >> name;) out.push_back(sq(name.c_str()));
    return out;
}

// The word of a move text ("e2e4", "b7a8q") with the flags the generators
// give that move, built from the word's layout here and not by the engine's
// parser, so that a test of the generated words compares against an
// independent encoding: move_word("b7a8q", MOVE_PAWN | MOVE_CAPTURE).
constexpr Move move_word(const char* text, uint32_t flags = 0) {
    uint32_t promo = 0;
    switch (text[4]) {
        case 'q': promo = PROMO_QUEEN; break;
        case 'r': promo = PROMO_ROOK; break;
        case 'b': promo = PROMO_BISHOP; break;
        case 'n': promo = PROMO_KNIGHT; break;
        default: break;
    }
    return flags | promo << 16 | Move(sq(text)) << 8 | Move(sq(text + 2));
}

}  // namespace vossik::test
