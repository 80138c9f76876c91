// SPDX-License-Identifier: GPL-3.0-or-later
// The attack maps recounted the slow way, straight from the board, for the
// tests of the maps and of what reads them.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "board/board.h"

namespace vossik::attackstest {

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

}  // namespace vossik::attackstest
