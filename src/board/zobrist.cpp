// SPDX-License-Identifier: GPL-3.0-or-later
// The Zobrist keys and the key of a position from scratch.
#include "board/board.h"

namespace vossik {

namespace {

using KeyTable = std::array<std::array<uint64_t, 128>, 15>;

// SplitMix64 from state 0, code by code and square by square, then the
// fixed keys of the rooks that castling moves.
constexpr KeyTable build_piece_keys() {
    KeyTable t{};
    uint64_t state = 0;
    for (int c = 0; c < 15; ++c)
        for (int s = 0; s < 128; ++s) {
            // One step per slot, unused codes and off-board squares included, so a key depends on
            // its place: code 1, square 0 takes the 129th step. Changing the loop bounds or order
            // changes the keys.
            state += 0x9E3779B97F4A7C15ULL;
            uint64_t z = state;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
            t[c][s] = z ^ (z >> 31);
        }
    // Written after the loop, so these keys replace generated ones without shifting the others.
    t[WHITE_ROOK][A1] = 0x5cd1e19b3889da6cULL;
    t[WHITE_ROOK][D1] = 0x5328e60b75f45cf6ULL;
    t[WHITE_ROOK][F1] = 0x18bc652314464b68ULL;
    t[WHITE_ROOK][H1] = 0x3f6f628f644cc580ULL;
    t[BLACK_ROOK][A8] = 0xbe63d25c69e39125ULL;
    t[BLACK_ROOK][D8] = 0x645cadfabee7fcffULL;
    t[BLACK_ROOK][F8] = 0x295bc481bdb72b98ULL;
    t[BLACK_ROOK][H8] = 0xeaf751b36b062bcdULL;
    return t;
}

}  // namespace

constinit const KeyTable piece_keys = build_piece_keys();

// Indexed by the whole set of four rights, so a position with no rights still carries a key,
// castle_keys[0].
constinit const std::array<uint64_t, 16> castle_keys = {
    0x7902cc016099d570ULL, 0x47f06b275c171da0ULL, 0x2f0f5e85685de4e1ULL, 0x70ff7fe54f703da5ULL,
    0x781e012d7607dfc1ULL, 0x3eebb295353cd184ULL, 0x7c15f9452dbc0819ULL, 0x44968ee1529665cfULL,
    0x6a39d8f46bfb10d4ULL, 0x710941cd578e502eULL, 0x0482480601f21aacULL, 0x5899cc384a085e1fULL,
    0x4f5b805c2ca4e8a4ULL, 0x0b004fc87b64b8f3ULL, 0x30ed15f377aa474aULL, 0x35cd254029efe1f5ULL,
};

// Walks the piece lists, then adds the rights and the side to move. The en passant square is left
// out, as in make_move, whose incremental key must change by the same XOR as this one.
uint64_t compute_key() {
    uint64_t key = 0;
    for (int colour = WHITE; colour <= BLACK; ++colour)
        for (int type = PAWN; type <= KING; ++type) {
            const int code = colour * 8 + type;
            for (int s = list_first(code); s < LIST_END; s = piece_links[s].next) key ^= piece_keys[code][s];
        }
    key ^= castle_keys[castle & 15];
    if (side == BLACK) key ^= side_key;
    return key;
}

}  // namespace vossik
