// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by the evaluation tests: set-up with a known material
// figure, FEN text of the current board, the colour mirror of a FEN, and a
// slow attack-map recount straight from the board.
#pragma once

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <sstream>
#include <string>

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

// Attack bytes of one colour for the 128 indexes (off-board ones 0),
// counted piece by piece on file/rank coordinates. The count stops at 7;
// further attackers only add their kind bit.
inline std::array<uint8_t, 128> recount_attacks(int colour) {
    int count[128] = {};
    int kinds[128] = {};
    auto mark = [&](int f, int r, int kind) {
        if (f < 0 || f > 7 || r < 0 || r > 7) return false;
        count[r * 16 + f] += 1;
        kinds[r * 16 + f] |= kind;
        return true;
    };
    auto ray = [&](int f, int r, int df, int dr, int kind) {
        for (int tf = f + df, tr = r + dr; mark(tf, tr, kind); tf += df, tr += dr)
            if (board[tr * 16 + tf] != EMPTY) break;
    };
    static const int knight[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    static const int diag[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    static const int ortho[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (int r = 0; r < 8; ++r)
        for (int f = 0; f < 8; ++f) {
            const int code = board[r * 16 + f];
            if (code == EMPTY || (code >> 3) != colour) continue;
            switch (code & 7) {
                case PAWN: {
                    const int fwd = colour == WHITE ? 1 : -1;
                    mark(f - 1, r + fwd, 8);
                    mark(f + 1, r + fwd, 8);
                    break;
                }
                case KNIGHT:
                    for (auto& k : knight) mark(f + k[0], r + k[1], 16);
                    break;
                case BISHOP:
                    for (auto& d : diag) ray(f, r, d[0], d[1], 16);
                    break;
                case ROOK:
                    for (auto& d : ortho) ray(f, r, d[0], d[1], 32);
                    break;
                case QUEEN:
                    for (auto& d : diag) ray(f, r, d[0], d[1], 64);
                    for (auto& d : ortho) ray(f, r, d[0], d[1], 64);
                    break;
                case KING:
                    for (int df = -1; df <= 1; ++df)
                        for (int dr = -1; dr <= 1; ++dr)
                            if (df || dr) mark(f + df, r + dr, 128);
                    break;
            }
        }
    std::array<uint8_t, 128> out{};
    for (int s = 0; s < 128; ++s) out[s] = uint8_t(kinds[s] | std::min(count[s], 7));
    return out;
}

using test::square_name;

}  // namespace vossik::evaltest
