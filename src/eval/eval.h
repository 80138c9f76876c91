// SPDX-License-Identifier: GPL-3.0-or-later
// Static evaluation (layer 4, above board, attacks and movegen): constant
// tables, pawn structure, king safety and the exchange tables, read off the
// attack maps of the position.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>

#include "attacks/attacks.h"
#include "board/board.h"

namespace vossik {

// ---- Shared constant tables ---------------------------------------------------

inline constexpr int32_t OPENING_MATERIAL = 8460;
inline constexpr int32_t ENDGAME_MATERIAL = 2730;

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

// The evaluation's piece values, the board's material values (piece_value),
// and the tables above with them added, so that a piece's score is one read.
inline constexpr int32_t KNIGHT_VALUE = piece_value[KNIGHT];
inline constexpr int32_t BISHOP_VALUE = piece_value[BISHOP];
inline constexpr int32_t ROOK_VALUE = piece_value[ROOK];
inline constexpr int32_t QUEEN_VALUE = piece_value[QUEEN];
inline constexpr int32_t KING_VALUE = piece_value[KING];
extern const SquareTable knight_placed;
extern const SquareTable bishop_placed;
extern const SquareTable rook_placed;
extern const SquareTable queen_placed;
extern const SquareTable king_mg_placed;
extern const SquareTable king_eg_placed;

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

// ---- Exchange tables -----------------------------------------------------------

// Pawn units by piece code, EMPTY (16) reads 0: piece_value in whole pawns
// (a bishop and a knight 3, a king 100), the scale of the exchange tables,
// whose entries are bytes.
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

// ---- Evaluation ---------------------------------------------------------------------

extern int32_t mg_score[2];
extern int32_t eg_score[2];
// King danger from files without own pawns in the position evaluated last: by
// the king's file f, bits 2f and 2f + 1 count the files f - 1, f and f + 1
// that have no pawn of the colour (beyond the board's edge counts as one).
extern uint16_t king_file_danger[2];
// Centre squares (files c to f, fifth rank for white, fourth for black) attacked by the colour's pawns.
extern int32_t centre_pawn_attacks[2];

// What an evaluation leaves besides its score, of the position evaluated last
// (a search keeps what it needs of it before it searches a child).
struct EvalOutput {
    int32_t piece_count[5][2];  // [kind pawn..queen][colour]: the evaluation's scratch
    int32_t pieces[2];          // knights + bishops + rooks + queens, for the search
};
extern EvalOutput eval_output;

// The static score of the position in centipawns, from the side to move's
// view. Makes this ply's attack maps (make_maps), fills eval_output, and leaves
// mg_score, eg_score and the pawn tables of this position behind. The
// position is not changed.
int evaluate();
// The same score, maps and `pieces`; the score and `pieces` are taken from a
// cache of evaluated positions when the position's key is there, and then
// eval_output's piece_count is left as it was (only the evaluation reads it, as
// scratch). A score from the cache of at least `enough` leaves the maps
// unmade, for a caller that ends the node on that score at once.
int cached_evaluate(int enough = INT32_MAX);
// The evaluation as at start-up: the attack maps, the piece counts and the
// scores of the last evaluation zero, no maps made for any position, the caches of pawn
// structures and of evaluated positions empty. The constant tables
// (distance, exchange) stay as built.
void reset_evaluation();
// Starts loading the cache entry of the current position, for a cached_evaluate that follows.
void prefetch_evaluation();

// The pawn-only terms of colour c from the pawn squares of both colours (bits
// rank * 8 + file): doubled and unsupported pawns added to mg and eg, and the
// passed pawns as a set of such bits. Then the scores of those passed pawns,
// added to mg_score and eg_score.
void pawn_weaknesses(int c, const uint64_t pawns[2], int32_t& mg, int32_t& eg, uint64_t& passed);
void score_passed_pawns(int c, uint64_t passed);
int passed_pawn_score(int colour, int square, int rank);

// Shelter, king danger, development and trapped rooks (middlegame only).
void score_king_safety(const AttackMaps& maps);

}  // namespace vossik
