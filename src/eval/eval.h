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

// ---- What an evaluation records ---------------------------------------------------

// The search's evaluation records only its score; an explanation records each
// term too, in eval_terms. The procedures below that take a Record are the
// search's with Record::SCORE, in which the explanation's lines are left out
// by `if constexpr` (so that nothing of them reaches the compiler's code).
enum class Record { SCORE, TERMS };

// The terms, in the order the explanation lists them. Penalties are negative.
enum Term : int {
    MATERIAL,           // the piece values (the kings' cancel and are left out)
    PLACEMENT,          // the piece-square tables, the pawns' chosen by the kings' files
    KNIGHT_OUTPOSTS,    // knights that an own pawn defends
    MOBILITY,           // bishops and rooks, by the empty squares they reach
    BISHOP_PAIR,        // two bishops or more, less with more pawns
    ROOK_FILES,         // rooks on files without own pawns, more without any
    ROOK_SEVENTH,       // rooks on the seventh rank (endgame only)
    DOUBLED_PAWNS,      // each pawn with another own pawn on its file
    UNSUPPORTED_PAWNS,  // pawns that no own pawn beside can support
    PASSED_PAWNS,       // half their value in the middlegame
    KING_SHELTER,       // own pieces in front of the king
    KING_DANGER,        // the square of the danger from attacks near the king
    CENTRE_PAWNS,       // centre squares the own pawns attack
    DEVELOPMENT,        // knights and bishops at home, castling rights kept
    TRAPPED_ROOKS,      // a rook shut in by its own king
    TERM_COUNT
};

// The terms of the position explained last, by colour, and what blends them.
struct EvalTerms {
    int32_t mg[TERM_COUNT][2];
    int32_t eg[TERM_COUNT][2];
    int32_t material;  // the non-king material on the board, which sets the phase
    bool drawn;        // no pawns and at most one knight or bishop a side: the score is 0

    // The sum of a colour's terms in the middlegame and in the endgame.
    int32_t mg_total(int colour) const;
    int32_t eg_total(int colour) const;
    // The score from white's view that the terms add up to: the differences
    // of the sums blended, or 0 when drawn.
    int32_t white_score() const;
};
extern EvalTerms eval_terms;

// Adds to a term of the explanation (the same value in both phases when one is given).
inline void note_term(Term t, int colour, int32_t mg, int32_t eg) {
    eval_terms.mg[t][colour] += mg;
    eval_terms.eg[t][colour] += eg;
}
inline void note_term(Term t, int colour, int32_t both) { note_term(t, colour, both, both); }
// A piece's value and its square's table entry, the same in both phases.
inline void note_piece(int colour, int32_t value, int32_t placement) {
    note_term(MATERIAL, colour, value);
    note_term(PLACEMENT, colour, placement);
}

// The material that sets the phase. The search's evaluation reads it from the
// ply's record; an explanation counts it on the board, since a position set up
// from outside has no material in its record until a search starts from it.
template <Record R>
inline int32_t phase_material() {
    if constexpr (R == Record::TERMS) return eval_terms.material;
    else return ply_stack[search_ply].material;
}

// The middlegame and the endgame score blended by the material: all
// middlegame at OPENING_MATERIAL, all endgame at ENDGAME_MATERIAL and below,
// truncated toward zero (the weights are not clamped above the opening's).
// The weights are out of PHASE_SPAN.
inline constexpr int32_t PHASE_SPAN = OPENING_MATERIAL - ENDGAME_MATERIAL;
struct PhaseWeights {
    int32_t mg, eg;
};
inline constexpr PhaseWeights phase_weights(int32_t material) {
    if (material <= ENDGAME_MATERIAL) return {0, PHASE_SPAN};
    return {material - ENDGAME_MATERIAL, OPENING_MATERIAL - material};
}
inline constexpr int32_t blend(int32_t material, int32_t mg, int32_t eg) {
    if (material <= ENDGAME_MATERIAL) return eg;
    return ((material - ENDGAME_MATERIAL) * mg + (OPENING_MATERIAL - material) * eg) / PHASE_SPAN;
}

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
// (a search keeps what it needs of it before it searches a child): one
// record, not one a ply, written by evaluate (both fields) and by a hit of
// cached_evaluate (`pieces`); nothing in it outlasts the next evaluation.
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
// The score of cached_evaluate, and the attack maps of the position, which it
// makes, or nullptr where it left them unmade.
struct Evaluation {
    int score;
    const AttackMaps* maps;
};
// The same score, maps and `pieces`; the score and `pieces` are taken from a
// cache of evaluated positions when the position's key is there, and then
// eval_output's piece_count is left as it was (only the evaluation reads it, as
// scratch). A score from the cache of at least `enough` leaves the maps
// unmade (maps nullptr), for a caller that ends the node on that score at once.
Evaluation cached_evaluate(int enough = INT32_MAX);
// The evaluation as at start-up: the attack maps, the piece counts and the
// scores of the last evaluation zero, no maps made for any position, the caches of pawn
// structures and of evaluated positions empty. The constant tables
// (distance, exchange) stay as built.
void reset_evaluation();
// Starts loading the cache entry of the current position, for a cached_evaluate that follows.
void prefetch_evaluation();
// The evaluation of the current position term by term into eval_terms, with
// the material counted on the board: blended, the terms give evaluate's score
// from white's view (0 when drawn) for the position as a search from it sees
// it. Leaves the maps, eval_output and the scores as evaluate does; the
// caches are neither read nor filled.
const EvalTerms& explain_evaluation();

// The pawn-only terms of colour c from the pawn squares of both colours (bits
// rank * 8 + file): doubled and unsupported pawns added to mg and eg, and the
// passed pawns as a set of such bits. Then the scores of those passed pawns,
// added to mg_score and eg_score.
template <Record R = Record::SCORE>
void pawn_weaknesses(int c, const uint64_t pawns[2], int32_t& mg, int32_t& eg, uint64_t& passed);
template <Record R = Record::SCORE>
void score_passed_pawns(int c, uint64_t passed);
int passed_pawn_score(int colour, int square, int rank);

// Shelter, king danger, development and trapped rooks (middlegame only).
template <Record R = Record::SCORE>
void score_king_safety(const AttackMaps& maps);

}  // namespace vossik
