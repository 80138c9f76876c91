// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by the evaluation tests: set-up with a known material
// figure, FEN text of the current board, the colour mirror of a FEN, and the
// slow attack-map recount of the attack tests.
#pragma once

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <sstream>
#include <string>

#include "attacks/maps_support.h"
#include "board/board.h"
#include "eval/eval.h"
#include "support/fixture.h"
#include "support/names.h"

namespace vossik::evaltest {

// Sets up a FEN at ply 0. Only a search start fills in the root's material,
// so it is set here: from the board, or to a forced figure when given.
inline void setup_eval(const char* fen, int material = -1) {
    test::setup(fen);
    ply_stack[0].material = material < 0 ? board_material() : material;
}

inline char piece_letter(int code) {
    static const char letters[] = "?PNBRQK??pnbrqk?";
    return letters[code & 15];
}

// FEN of the current board: placement, side, castling; no en-passant square.
inline std::string board_fen() {
    std::string out;
    for (int r = 7; r >= 0; --r) {
        int gap = 0;
        for (int f = 0; f < 8; ++f) {
            const int code = board[r * 16 + f];
            if (code == EMPTY) {
                ++gap;
                continue;
            }
            if (gap) out += char('0' + gap);
            gap = 0;
            out += piece_letter(code);
        }
        if (gap) out += char('0' + gap);
        if (r) out += '/';
    }
    out += side == WHITE ? " w " : " b ";
    std::string rights;
    if (castle & CASTLE_WK) rights += 'K';
    if (castle & CASTLE_WQ) rights += 'Q';
    if (castle & CASTLE_BK) rights += 'k';
    if (castle & CASTLE_BQ) rights += 'q';
    out += rights.empty() ? "-" : rights;
    out += " - 0 1";
    return out;
}

// Ranks in reverse order, colours of pieces, side and castling rights swapped.
inline std::string mirror_fen(const std::string& fen) {
    std::istringstream in(fen);
    std::string placement, colour, rights;
    in >> placement >> colour >> rights;
    std::string ranks[8];
    int n = 0;
    for (char ch : placement) {
        if (ch == '/') ++n;
        else
            ranks[n] += std::isupper(static_cast<unsigned char>(ch))
                            ? char(std::tolower(static_cast<unsigned char>(ch)))
                            : char(std::toupper(static_cast<unsigned char>(ch)));
    }
    std::string out;
    for (int i = 7; i >= 0; --i) out += ranks[i] + (i ? "/" : "");
    out += colour == "w" ? " b " : " w ";
    std::string swapped;
    for (char ch : std::string("KQkq")) {
        const char other = std::isupper(static_cast<unsigned char>(ch))
                               ? char(std::tolower(static_cast<unsigned char>(ch)))
                               : char(std::toupper(static_cast<unsigned char>(ch)));
        if (rights.find(other) != std::string::npos) swapped += ch;
    }
    out += swapped.empty() ? "-" : swapped;
    out += " - 0 1";
    return out;
}

using attackstest::recount_attacks;
using test::square_name;

}  // namespace vossik::evaltest
