// SPDX-License-Identifier: GPL-3.0-or-later
#include "e2e/expected.h"

#include <array>
#include <cstdio>
#include <stdexcept>

namespace vossik::e2e {
namespace {

// Rebuilds the board display and the 64-bit position key from rules written out here, for
// comparison with what the engine prints. A placement string is expanded to 128 squares by
// squares_of; key_of XORs one table entry per piece with the castling and side keys, and
// ExpectedBoard::text prints squares and key together. The table is filled once, on first use, by
// successive splitmix draws, each of which advances the caller's state, so the order of the draws
// fixes every value.
constexpr uint64_t splitmix(uint64_t& state) {
    state += 0x9E3779B97F4A7C15ull;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

struct KeyTable {
    std::array<std::array<uint64_t, 128>, 15> piece{};
    KeyTable() {
        uint64_t state = 0;
        // Entry [code][square] is draw number code * 128 + square + 1: a white pawn on e2 (code 1,
        // square 20) takes draw 149. Unused codes and off-board squares take draws too; skipping
        // them would shift all later keys. The fixed rook entries are written afterwards for the
        // same reason.
        for (auto& row : piece)
            for (auto& k : row) k = splitmix(state);
        // The rook squares of the castling moves (white rook 4, black rook 12).
        piece[4][square_of("a1")] = 0x5cd1e19b3889da6cull;
        piece[4][square_of("d1")] = 0x5328e60b75f45cf6ull;
        piece[4][square_of("f1")] = 0x18bc652314464b68ull;
        piece[4][square_of("h1")] = 0x3f6f628f644cc580ull;
        piece[12][square_of("a8")] = 0xbe63d25c69e39125ull;
        piece[12][square_of("d8")] = 0x645cadfabee7fcffull;
        piece[12][square_of("f8")] = 0x295bc481bdb72b98ull;
        piece[12][square_of("h8")] = 0xeaf751b36b062bcdull;
    }
};

const KeyTable& keys() {
    static const KeyTable table;
    return table;
}

// Indexed by the castling set, 0 to 15. Entry 0 is not zero, so a position without rights still
// has it in its key.
constexpr std::array<uint64_t, 16> CASTLE_KEYS = {
    0x7902cc016099d570ull, 0x47f06b275c171da0ull, 0x2f0f5e85685de4e1ull, 0x70ff7fe54f703da5ull,
    0x781e012d7607dfc1ull, 0x3eebb295353cd184ull, 0x7c15f9452dbc0819ull, 0x44968ee1529665cfull,
    0x6a39d8f46bfb10d4ull, 0x710941cd578e502eull, 0x0482480601f21aacull, 0x5899cc384a085e1full,
    0x4f5b805c2ca4e8a4ull, 0x0b004fc87b64b8f3ull, 0x30ed15f377aa474aull, 0x35cd254029efe1f5ull};

// White codes are 1 to 6 and black 9 to 14: 'R' gives 3 + 1 = 4, 'r' gives 3 + 9 = 12. Zero means
// no piece letter.
int code_of(char letter) {
    const std::string white = "PNBRQK", black = "pnbrqk";
    if (auto i = white.find(letter); i != std::string::npos) return static_cast<int>(i) + 1;
    if (auto i = black.find(letter); i != std::string::npos) return static_cast<int>(i) + 9;
    return 0;
}

// Piece letter (or '.') of every square, indexed by 0x88 number.
std::array<char, 128> squares_of(const std::string& placement) {
    std::array<char, 128> sq;
    sq.fill('.');
    int rank = 7, file = 0;
    for (char c : placement) {
        if (c == '/') {
            --rank;
            file = 0;
        } else if (c >= '1' && c <= '8') {
            file += c - '0';
        } else if (code_of(c) != 0 && rank >= 0 && file < 8) {
            sq[rank * 16 + file++] = c;
        } else {
            throw std::invalid_argument("bad placement in test: " + placement);
        }
    }
    return sq;
}

}  // namespace

// "e4" gives 3 * 16 + 4 = 52. The name is not checked.
int square_of(const char* name) { return (name[1] - '1') * 16 + (name[0] - 'a'); }

uint64_t piece_key(int code, int square) { return keys().piece[code][square]; }
uint64_t castle_key(int castle) { return CASTLE_KEYS[castle]; }
uint64_t side_key() { return 0x2c09389704482d4full; }

uint64_t key_of(const std::string& placement, int side, int castle) {
    auto sq = squares_of(placement);
    uint64_t key = 0;
    for (int s = 0; s < 128; ++s)
        if (sq[s] != '.') key ^= piece_key(code_of(sq[s]), s);
    key ^= castle_key(castle);
    if (side == 1) key ^= side_key();
    return key;
}

std::string ExpectedBoard::text() const {
    auto sq = squares_of(placement_);
    std::string r = "The Board ...\n";
    for (int rank = 7; rank >= 0; --rank) {
        r += "\n";
        for (int file = 0; file < 8; ++file) {
            r += "  ";
            r += sq[rank * 16 + file];
            r += " ";
        }
    }
    r += "\n";
    // The argument of value_or is evaluated even when a key was set, so the placement must be
    // valid either way.
    uint64_t k = key_.value_or(key_of(placement_, side_, castle_));
    char buf[256];
    // The key is printed as two 32-bit halves, each padded to eight digits so that inner zeros are
    // kept. With no en-passant square, 192 prints as c0.
    std::snprintf(buf, sizeof buf,
                  "Castle: %x\nfifty: %x\nenpassant: %x\nside: %d\ntotal ply: %d\nhash key: %08x%08x \n\n\n", castle_,
                  fifty_, enpassant_, side_, ply_, static_cast<unsigned>(k >> 32), static_cast<unsigned>(k));
    return r + buf;
}

std::string start_board() { return ExpectedBoard().castle(15).text(); }

}  // namespace vossik::e2e
