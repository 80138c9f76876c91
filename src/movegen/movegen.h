// SPDX-License-Identifier: GPL-3.0-or-later
// Move generation (layer 3, above board and attacks): the generators of all
// moves, captures and check evasions, move text and input, legality outside
// the search, and perft.
#pragma once

#include <cstdint>

#include "attacks/attacks.h"
#include "board/board.h"

namespace vossik {

// ---- Generators ---------------------------------------------------------------------

// Each appends at the current ply's list_begin and stores the end as the
// next ply's list_begin. The evasions' king steps read the maps of the position.
void generate_moves();
void generate_captures();
void generate_evasions(const AttackMaps& maps);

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
// The nodes of the tree of legal moves `depth` plies deep from the current
// position, the root left out; the position is as on entry.
uint64_t perft(int depth);

}  // namespace vossik
