// SPDX-License-Identifier: GPL-3.0-or-later
// Move generation: move text, the direction table with the attack and
// check tests, the generators of all moves, captures and check evasions,
// perft and move input.
#pragma once

#include <cstdint>

#include "board/board.h"

namespace vossik {

// ---- Step lists (the generators follow their order) ------------------------------

inline constexpr int knight_steps[9] = {14, 31, 33, 18, -14, -31, -33, -18, 0};
inline constexpr int king_steps[9] = {-1, 1, 16, -16, 15, 17, -15, -17, 0};
inline constexpr int bishop_dirs[5] = {15, 17, -15, -17, 0};
inline constexpr int rook_dirs[5] = {-1, 1, 16, -16, 0};
inline constexpr int queen_dirs[9] = {-1, 1, 16, -16, 15, 17, -15, -17, 0};
// First capture, second capture, push.
inline constexpr int pawn_steps[2][3] = {{15, 17, 16}, {-17, -15, -16}};

inline constexpr const int* piece_steps[16] = {
    nullptr, pawn_steps[WHITE], knight_steps, bishop_dirs, rook_dirs, queen_dirs, king_steps, nullptr,
    nullptr, pawn_steps[BLACK], knight_steps, bishop_dirs, rook_dirs, queen_dirs, king_steps, nullptr};

// ---- Direction table -----------------------------------------------------------

enum : int {
    BPAWN_ATTACK = 1,
    WPAWN_ATTACK = 2,
    KNIGHT_ATTACK = 4,
    DIAGONAL = 8,
    ORTHOGONAL = 16,
    LINE = 32,
    KING_ATTACK = 64,
};

inline constexpr int32_t attack_mask[16] = {0, WPAWN_ATTACK, KNIGHT_ATTACK, DIAGONAL, ORTHOGONAL, LINE, KING_ATTACK, 0,
                                            0, BPAWN_ATTACK, KNIGHT_ATTACK, DIAGONAL, ORTHOGONAL, LINE, KING_ATTACK, 0};

struct Direction {
    uint16_t flags;
    int16_t step;
};

// Indexed by the difference of two squares, -128..127.
extern Direction direction_area[256];
inline constexpr Direction* direction_table = direction_area + 128;

void init_direction_table();
int attacked_by(int colour, int square);
// After make_move: the mover's king is attacked, so the move was not legal.
inline bool king_left_attacked() { return attacked_by(side, king_square(xside)) != 0; }
int gives_check(Move move);
// After make_move(move), for a mover whose king was not in check: 1 when the
// move left that king attacked, as attacked_by(side, king_square(xside))
// would say. `enemy_map` is the attack map of the side now to move, built
// for the position before the move.
bool exposes_king(Move move, const uint16_t* enemy_map);
// The same answer for a move not yet made (side to move is the mover), for a
// move that is neither a capture nor a promotion.
int quiet_move_exposes_king(Move move, const uint16_t* enemy_map);

// ---- Generators ---------------------------------------------------------------------

// Each appends at the current ply's list_begin and stores the end as the
// next ply's list_begin. The evasions' king steps read the maps of the position.
struct AttackMaps;
void generate_moves();
void generate_captures();
void generate_evasions(const AttackMaps& maps);

// Each side has one king, at most 16 pieces, and the side not to move is not in check.
bool position_playable();

// ---- Move text and input ---------------------------------------------------------------

extern char move_text[6];
const char* move_to_text(Move move);
// The generated move the text names, or 0; it may leave the mover's king attacked.
Move parse_move(const char* text);

// ---- Legality outside the search -------------------------------------------------------

// How many of the first `count` moves of `line` are legal one after the
// other: each a generated move of the position the moves before it reach that
// leaves the mover's king safe (0 in a position that is not playable). It
// generates and makes the moves above search_ply, so this ply's move list
// stays, and leaves the position as found, the order of the piece lists too.
int legal_line_length(const Move* line, int count);
inline bool is_legal_move(Move move) { return legal_line_length(&move, 1) == 1; }
// The move the text names when it is legal here, or 0.
inline Move parse_legal_move(const char* text) {
    const Move move = parse_move(text);
    return move && is_legal_move(move) ? move : 0;
}

// ---- Perft ------------------------------------------------------------------------------

inline constexpr int PERFT_MAX_DEPTH = 20;
void perft(int depth);
void perft_command(const char* args);

}  // namespace vossik
