// SPDX-License-Identifier: GPL-3.0-or-later
// Attacks (layer 2, above board): the step lists and the direction table, the
// attack, check and legality tests from the board, and the attack maps of
// each ply with their in-check test.
#pragma once

#include <array>
#include <cassert>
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

// The flags of the kinds of attack along a difference of two squares, and
// for a line the step from the first square toward the second and its ray
// on the square sets (see LineRays).
struct Direction {
    uint16_t flags;
    int8_t step;
    uint8_t ray;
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
inline bool exposes_king(Move move, const uint16_t* enemy_map);
// The same answer for a move not yet made (side to move is the mover), for a
// move that is neither a capture nor a promotion.
int quiet_move_exposes_king(Move move, const uint16_t* enemy_map);

// Each side has one king, at most 16 pieces, and the side not to move is not in check.
bool position_playable();

// ---- Rays on the square sets ---------------------------------------------------

// By ray and square (bit index, see square_bit): the squares beyond the
// square to the edge, and one bit that ends the search for the nearest
// piece: the last square before the edge, or the square itself when it
// stands on that edge. Ray r = line * 2 + sense: lines by steps 15, 17, 1,
// 16; sense 0 steps up (raising the bit index), 1 down. The direction table
// gives the ray of each line's step.
struct LineRays {
    uint64_t ray[8][64];
    uint64_t end[8][64];
    uint64_t line[4][64];  // both rays
};

inline constexpr int line_of_step(int step) {
    const int a = step < 0 ? -step : step;
    return a == 15 ? 0 : a == 17 ? 1 : a == 1 ? 2 : 3;
}
inline constexpr int ray_of_step(int step) { return line_of_step(step) * 2 + (step < 0); }

inline constexpr LineRays line_rays = [] {
    LineRays t{};
    constexpr int steps[8] = {15, -15, 17, -17, 1, -1, 16, -16};
    for (int r = 0; r < 8; ++r)
        for (int s = 0; s < 128; ++s) {
            if (!on_board(s)) continue;
            const int i = bit_index(s);
            int last = s;
            for (int q = s + steps[r]; on_board(q); q += steps[r]) {
                t.ray[r][i] |= square_bit(q);
                last = q;
            }
            t.end[r][i] = square_bit(last);
            t.line[r >> 1][i] |= t.ray[r][i];
        }
    return t;
}();

// The bit index of the nearest occupied square of line LINE from square bit
// i, up and down, or of the last square before the edge (i itself on the
// edge). The end bit keeps each set non-empty, as the bit scans need.
template <int LINE>
inline int nearest_up(int i, uint64_t occupied) {
    return lowest_bit((line_rays.ray[LINE * 2][i] & occupied) | line_rays.end[LINE * 2][i]);
}
template <int LINE>
inline int nearest_down(int i, uint64_t occupied) {
    return highest_bit((line_rays.ray[LINE * 2 + 1][i] & occupied) | line_rays.end[LINE * 2 + 1][i]);
}

// Where a ray from square bit i along a constant board step stops: the bit
// of the nearest piece of `occupied`, or of the last square before the edge.
// The board's walk `t = s + STEP; while (board[t] == EMPTY) t += STEP;` ends
// on this square when it holds a piece.
template <int STEP>
inline int ray_stop(int i, uint64_t occupied) {
    if constexpr (STEP > 0) return nearest_up<line_of_step(STEP)>(i, occupied);
    else return nearest_down<line_of_step(STEP)>(i, occupied);
}

// The same along ray r (the direction table's `ray`), a choice between the
// two scans instead of a branch on the sense.
inline int ray_stop_on(int r, int i, uint64_t occupied) {
    const uint64_t set = (line_rays.ray[r][i] & occupied) | line_rays.end[r][i];
    const int up = lowest_bit(set), down = highest_bit(set);
    return r & 1 ? down : up;
}

// The squares strictly between square bits i and j, j on ray r from i.
inline uint64_t between(int r, int i, int j) { return line_rays.ray[r][i] ^ line_rays.ray[r][j] ^ (uint64_t(1) << j); }

// Whether a piece code is a slider of the colour that moves along the line:
// a queen, or a bishop on a diagonal, a rook on a rank or file.
inline bool slider_of_line(int code, int colour, const Direction& line) {
    if ((code >> 3) != colour) return false;
    const int type = code & 7;
    return type == QUEEN || type == ((line.flags & DIAGONAL) ? BISHOP : ROOK);
}

// A king that was not in check can only be attacked after its own move when
// it steps onto an attacked square (the map of the position before tells, as
// no line ran through its old square), and after another piece's move when
// a line from the king through the vacated square now reaches an enemy
// slider. An en-passant capture empties a second square: it gets the full
// test. Inline: the search calls it after every move it makes.
inline bool exposes_king(Move move, const uint16_t* enemy_map) {
    const int k = king_square(xside);
    const int from = move_from(move);
    const int to = move_to(move);
    if (k == to) return enemy_map[to] != 0;
    if (move & MOVE_EP) return attacked_by(side, k) != 0;
    const Direction line = direction_table[k - from];
    if (!(line.flags & LINE)) return 0;
    // A square of no piece (the ray's last one) is EMPTY on the board.
    const int t = ray_stop_on(line.ray, bit_index(k), occupied_set());
    return slider_of_line(board[square_of_bit(t)], side, line);
}

// ---- Distance ------------------------------------------------------------------

// King-move distance by the absolute difference of two squares (built at start-up).
extern uint8_t distance[120];
void init_distance();

// ---- Attack maps -------------------------------------------------------------------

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
// One record a ply, written only by make_maps, wholly, for the position at
// that ply (nothing is copied at a make: the child's maps are made from the
// parent's when it asks). Whether a ply's maps are those of the position
// there is kept beside them and persists between searches, until forget_maps.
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

// Makes the maps of the current position, at search_ply: from the maps of
// the ply below and the delta of the move made there, when those maps were
// made for the position the move started from, else from the board.
const AttackMaps& make_maps();
// From now on no ply's maps count as made for a position (the next ones are built from the board).
void forget_maps();
// Ply p's maps agree with a build from the board, or were not made for the
// current position.
bool maps_consistent(int p);

// The side to move's king is attacked, told by the maps of its position.
inline bool in_check(const AttackMaps& maps) { return maps.of(xside)[king_square(side)] != 0; }

}  // namespace vossik
