// SPDX-License-Identifier: GPL-3.0-or-later
// Static evaluation: constant tables, attack maps, pawn structure, king
// safety and the exchange tables.
#pragma once

#include <array>
#include <bit>
#include <cassert>
#include <cstdint>

#include "board/board.h"

namespace vossik {

// ---- Shared constant tables ---------------------------------------------------

// Centipawns by piece code; EMPTY (16) reads 0.
inline constexpr int32_t piece_value[17] = {0,   100, 330, 330, 530,  1050,  10000, 0, 0,
                                            100, 330, 330, 530, 1050, 10000, 0,     0};

inline constexpr int32_t OPENING_MATERIAL = 8460;
inline constexpr int32_t ENDGAME_MATERIAL = 2730;

// Rank index of a square seen from each colour; 0 off the board.
inline constexpr std::array<std::array<int32_t, 128>, 2> relative_rank = [] {
    std::array<std::array<int32_t, 128>, 2> t{};
    for (int s = 0; s < 128; ++s)
        if (on_board(s)) {
            t[WHITE][s] = rank_of(s);
            t[BLACK][s] = 7 - rank_of(s);
        }
    return t;
}();

// King-move distance by the absolute difference of two squares (built at start-up).
extern uint8_t distance[120];
void init_distance();

// Piece-square tables [colour][square] (black mirrors white, with the
// exceptions noted where they are defined).
using SquareTable = std::array<std::array<int32_t, 128>, 2>;
extern const SquareTable pawn_mg_normal;
extern const SquareTable pawn_mg_storm_queenside;
extern const SquareTable pawn_mg_storm_kingside;
extern const SquareTable pawn_eg_pst;
extern const SquareTable knight_pst;
extern const SquareTable knight_outpost;
extern const SquareTable bishop_pst;
extern const SquareTable rook_pst;
extern const SquareTable queen_pst;
extern const SquareTable king_mg_pst;
extern const SquareTable king_eg_pst;
extern const SquareTable king_zone_base;

inline constexpr int32_t bishop_mobility[15] = {-15, -5, 0, 5, 10, 15, 20, 24, 28, 32, 36, 38, 40, 42, 0};
inline constexpr int32_t rook_mobility[15] = {-15, -5, -2, 0, 3, 6, 9, 12, 15, 18, 20, 22, 24, 25, 26};

// Shelter value by the code on a square in front of the king (GUARD reads 0).
inline constexpr std::array<std::array<int32_t, GUARD + 1>, 2> king_shield = [] {
    std::array<std::array<int32_t, GUARD + 1>, 2> t{};
    t[WHITE][WHITE_PAWN] = 18;
    t[WHITE][WHITE_KNIGHT] = 2;
    t[WHITE][WHITE_BISHOP] = 6;
    t[BLACK][BLACK_PAWN] = 18;
    t[BLACK][BLACK_KNIGHT] = 2;
    t[BLACK][BLACK_BISHOP] = 6;
    return t;
}();

// King danger by the set of attacker kinds near the king: bit 0 pawn,
// 1 knight or bishop, 2 rook, 3 queen, 4 king.
inline constexpr int8_t king_attack_kinds[32] = {
    0, 0, 0, 0,  // none
    0, 0, 1, 1,  // rook
    0, 1, 2, 2,  // queen
    2, 3, 3, 3,  // queen, rook
    0, 0, 0, 0,  // king
    1, 1, 2, 2,  // king, rook
    2, 3, 3, 3,  // king, queen
    3, 3, 3, 3,  // king, queen, rook
};

inline constexpr int32_t development_penalty[6] = {0, 10, 21, 41, 65, 100};

// By colour and absolute rank index.
inline constexpr int32_t passed_pawn_bonus[2][8] = {{0, 5, 10, 20, 35, 55, 90, 0}, {0, 90, 55, 35, 20, 10, 5, 0}};

struct AttackMaps;

// ---- Exchange tables -----------------------------------------------------------

// Pawn units by piece code; EMPTY (16) reads 0.
inline constexpr int32_t piece_units[17] = {0, 1, 3, 3, 5, 10, 100, 0, 0, 1, 3, 3, 5, 10, 100, 0, 0};
// Attack-map kind bit by piece type.
inline constexpr int32_t kind_bit[8] = {0, 8, 16, 16, 32, 64, 128, 0};

extern const std::array<uint8_t, 256> lowest_attacker_value;
extern const std::array<uint8_t, 256> remaining_attackers;
// [target type - 1][attacker byte][defender byte]: pawn units the attacker wins.
extern uint8_t exchange_table[6][256][256];

int swap_off(int att, int def, int value);
void init_exchange_table();
// Material the capture from -> to wins by exchange on `to`, in pawn units, and
// the value the colour's hanging pieces could lose, in centipawns; both read
// the maps of the position.
int capture_gain(const AttackMaps& maps, int from, int to);
int hung_value(const AttackMaps& maps, int colour);

// ---- Attack maps and evaluation ---------------------------------------------------

// The attack maps of one ply's position (layout and update at the head of
// maps.cpp): by colour the attackers of each square counted by kind, the
// empty squares each slider reaches, the occupied squares and the sliders'
// squares.
struct alignas(64) AttackMaps {
    uint16_t counts[2][256];  // square s at entry 64 + s
    uint8_t mobility[128];    // by the square of a bishop, rook or queen
    uint64_t occupied;        // bit rank * 8 + file
    uint64_t sliders[2];      // [0] bishops and queens, [1] rooks and queens
    // The map of a colour, indexed by square.
    const uint16_t* of(int colour) const { return counts[colour] + 64; }
};
extern AttackMaps ply_maps[PLY_STACK_SIZE];
// The maps of ply p as made last.
inline const AttackMaps& maps_of(int p) { return ply_maps[p]; }

// One attacker of a kind in a count word, by kind (8 pawn .. 128 king as rows 0 .. 4).
inline constexpr uint16_t count_step[5] = {1, 1 << 2, 1 << 6, 1 << 9, 1 << 13};
inline constexpr int COUNT_BITS = 14;

// The map byte of a word: the kind bits of the kinds present and the number
// of attackers, stopping at 7.
inline constexpr std::array<uint8_t, 1 << COUNT_BITS> map_byte = [] {
    std::array<uint8_t, 1 << COUNT_BITS> t{};
    for (int w = 0; w < (1 << COUNT_BITS); ++w) {
        const int n[5] = {w & 3, (w >> 2) & 15, (w >> 6) & 7, (w >> 9) & 15, (w >> 13) & 1};
        int total = 0, kinds = 0;
        for (int row = 0; row < 5; ++row) {
            total += n[row];
            if (n[row]) kinds |= 8 << row;
        }
        t[w] = uint8_t(kinds | (total < 7 ? total : 7));
    }
    return t;
}();

// The map byte of square s, on the board (off-board entries have no meaning).
inline uint8_t map_byte_at(const uint16_t* map, int s) {
    assert(map[s] < map_byte.size());
    return map_byte[map[s]];
}

// Makes the maps of ply p, the current position's: from ply p - 1's maps and
// the delta of the move made there, when those maps were made for the
// position the move started from, else from the board.
const AttackMaps& make_maps(int p);
// From now on no ply's maps count as made for a position (the next ones are built from the board).
void forget_maps();
// Ply p's maps agree with a build from the board, or were not made for the
// current position.
bool maps_consistent(int p);

// The side to move's king is attacked, told by the maps of its position.
inline bool in_check(const AttackMaps& maps) { return maps.of(xside)[king_square(side)] != 0; }

extern int32_t mg_score[2];
extern int32_t eg_score[2];
// Pawns by colour and file (a to h at 1 to 8), and the rank of the rearmost
// pawn, of the position evaluated last: two rows each, kept in the pawn cache.
extern int16_t (*pawn_file_count)[10];
extern int16_t (*rear_pawn_rank)[10];
// Centre squares (files c to f, fifth rank for white, fourth for black) attacked by the colour's pawns.
extern int32_t centre_pawn_attacks[2];

// The static score of the position in centipawns, from the side to move's
// view. Makes this ply's attack maps (make_maps), fills piece_count and pieces of this ply's record, and leaves
// mg_score, eg_score and the pawn tables of this position behind. The
// position is not changed.
int evaluate();
// The same score, maps and piece counts; the score and piece counts are taken from a cache
// of evaluated positions when the position's key is there.
int cached_evaluate();
// The evaluation as at start-up: the attack maps and the scores of the last
// evaluation zero, no maps made for any position, the caches of pawn
// structures and of evaluated positions empty. The constant tables
// (distance, exchange) stay as built.
void reset_evaluation();
// Starts loading the cache entry of the current position, for a cached_evaluate that follows.
void prefetch_evaluation();

// The pawn-only terms of colour c: doubled and unsupported
// pawns added to mg and eg, and the passed pawns as a set of bits rank * 8 +
// file. Then the scores of those passed pawns, added to mg_score and eg_score.
void pawn_weaknesses(int c, int32_t& mg, int32_t& eg, uint64_t& passed);
void score_passed_pawns(int c, uint64_t passed);
int passed_pawn_score(int colour, int square, int rank);

// Shelter, king danger, development and trapped rooks (middlegame only).
void score_king_safety(const AttackMaps& maps);

}  // namespace vossik
