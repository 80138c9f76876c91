// SPDX-License-Identifier: GPL-3.0-or-later
// Attack maps carried from ply to ply.
//
// Layout. Each ply has an AttackMaps: per colour a map laid out like the
// board (square s at entry 64 + s, so that steps and rays from any square
// may write a little past the edge, where no reader looks) whose word
// counts the colour's attackers of each kind exactly: pawns in bits 0-1,
// knights and bishops 2-5, rooks 6-8, queens 9-12, the king bit 13. A byte
// whose count stopped at 7 could not lose an attacker again; a word can.
// The map byte (attackers in bits 0-2, stopping at 7; kind bits 8 pawn, 16
// knight or bishop, 32 rook, 64 queen, 128 king) is read off the word
// through map_byte, and a word is 0 exactly when its byte is. With the
// counts go the empty squares each bishop, rook and queen reaches
// (mobility, by its square), the occupied squares and the squares of the
// sliders of either colour (bit rank * 8 + file).
//
// Update. The maps of ply p start as a copy of ply p - 1's, made for the
// position the move started from, and take in the move's BoardDelta in four
// steps: (1) the attacks of the pieces that left are taken away, with the
// rays the parent's occupancy gave them; (2) the vacated squares are emptied
// one at a time and (3) the filled squares filled one at a time, each
// lengthening or shortening the rays of the sliders that stay on the board
// along the lines through it (a piece in transit counts as a plain blocker,
// which no ray passes); (4) the pieces that arrived attack with the rays the
// board now gives them. Every step adds or takes away exact counts, so none
// loses information, and the board is only read.
//
// A worked example (kings left out): white Ra1 and Bc1, black Rd8; white
// plays Bc1-f4. The delta: left {B c1}, arrived {B f4}, vacated {c1},
// filled {f4}.
//   (1) The bishop's attacks from c1 go: b2, a3, d2, e3, f4, g5, h6 lose one
//       knight-or-bishop count in white's map; c1 leaves the sliders.
//   (2) c1 empties. On rank 1 the nearest pieces are a1 and none (h1 ends
//       the line): the rook on a1, whose ray stopped on c1, now runs on to
//       h1, so d1 to h1 gain one rook count and its mobility grows from 1
//       to 6. The c-file and the diagonals through c1 hold no slider.
//   (3) f4 fills: no slider stands on a line through f4, nothing changes.
//   (4) The bishop attacks from f4 on the board as it is now: e3, d2, c1,
//       g5, h6, e5, d6, c7, b8, g3, h2, each one count, and its mobility 11.
// The black rook's map is untouched: no line through c1 or f4 reaches d8.
#include <cassert>
#include <cstring>

#include "attacks/attacks.h"

namespace vossik {

AttackMaps ply_maps[PLY_STACK_SIZE];

namespace {

// The position each ply's maps were made for, by its key; only a key that
// names its position counts.
uint64_t maps_key[PLY_STACK_SIZE];
bool maps_made[PLY_STACK_SIZE];

// Count step by piece code (GUARD and EMPTY 0), and the step of a slider
// that moves along a diagonal or along a rank or file (0 for other codes).
constexpr auto code_step = [] {
    std::array<uint16_t, GUARD + 1> t{};
    for (int c = 0; c < 2; ++c) {
        t[c * 8 + PAWN] = count_step[0];
        t[c * 8 + KNIGHT] = t[c * 8 + BISHOP] = count_step[1];
        t[c * 8 + ROOK] = count_step[2];
        t[c * 8 + QUEEN] = count_step[3];
        t[c * 8 + KING] = count_step[4];
    }
    return t;
}();

constexpr auto line_slider = [] {
    std::array<std::array<uint16_t, GUARD + 1>, 2> t{};  // [0] diagonal, [1] rank or file
    for (int c = 0; c < 2; ++c) {
        t[0][c * 8 + BISHOP] = count_step[1];
        t[0][c * 8 + QUEEN] = t[1][c * 8 + QUEEN] = count_step[3];
        t[1][c * 8 + ROOK] = count_step[2];
    }
    return t;
}();

inline uint16_t* counts_of(AttackMaps& m, int colour) { return m.counts[colour] + 64; }

// Adds (SIGN 1) or takes away (SIGN -1) one attacker of a count step on square t.
template <int SIGN>
inline void mark(uint16_t* counts, int t, uint16_t step) {
    counts[t] = uint16_t(counts[t] + SIGN * step);
}

// The attacks of a piece of a type and colour that stands on square s on
// the board, added; a slider's rays end on the first square that is not
// empty, and its mobility is set. Steps and rays write the off-board entries
// around the board too, which no reader gives a meaning.
template <int TYPE>
[[gnu::always_inline]] inline void attacks_added(AttackMaps& m, int colour, int s) {
    uint16_t* const counts = counts_of(m, colour);
    constexpr uint16_t step = code_step[TYPE];
    if constexpr (TYPE == PAWN) {
        mark<1>(counts, s + pawn_steps[colour][0], step);
        mark<1>(counts, s + pawn_steps[colour][1], step);
    } else if constexpr (TYPE == KNIGHT || TYPE == KING) {
        constexpr const int* list = TYPE == KNIGHT ? knight_steps : king_steps;
#pragma GCC unroll 8
        for (int i = 0; i < 8; ++i) mark<1>(counts, s + list[i], step);
    } else {
        constexpr const int* dirs = TYPE == BISHOP ? bishop_dirs : TYPE == ROOK ? rook_dirs : queen_dirs;
        constexpr int n = TYPE == QUEEN ? 8 : 4;
        int empty = 0;
#pragma GCC unroll 8
        for (int i = 0; i < n; ++i) {
            const int dir = dirs[i];
            int t = s + dir;
            for (; board[t] == EMPTY; t += dir, ++empty) mark<1>(counts, t, step);
            mark<1>(counts, t, step);
        }
        m.mobility[s] = uint8_t(empty);
    }
}

// The pieces whose attacks attacks_taken_away takes away, each with the one
// square of its rays that the move changed (`changed`):
enum class Leaving {
    // The mover: the square its move filled, empty before (its new square, seen
    // from its old one), or NO_SQUARE when the move filled none (a capture).
    MOVER,
    // A captured piece: the mover's old square, where its rays toward the
    // mover ended, over squares empty before the move.
    CAPTURED,
    // The castling rook: the king's old square, as for a captured piece; the
    // king and the rook stand on the ray toward it now.
    CASTLING_ROOK,
};

// The attacks of a piece of a type and colour that stood on square s in the
// parent's position, taken away; the board is the child's. The two differ
// on a slider's rays only on the square `changed` (Leaving). Rays may end
// off the board, as when they were added.
template <int TYPE, Leaving WHO>
[[gnu::always_inline]] inline void attacks_taken_away(AttackMaps& m, int colour, int s, int changed) {
    uint16_t* const counts = counts_of(m, colour);
    constexpr uint16_t step = code_step[TYPE];
    if constexpr (TYPE == PAWN) {
        mark<-1>(counts, s + pawn_steps[colour][0], step);
        mark<-1>(counts, s + pawn_steps[colour][1], step);
    } else if constexpr (TYPE == KNIGHT || TYPE == KING) {
        constexpr const int* list = TYPE == KNIGHT ? knight_steps : king_steps;
#pragma GCC unroll 8
        for (int i = 0; i < 8; ++i) mark<-1>(counts, s + list[i], step);
    } else {
        constexpr const int* dirs = TYPE == BISHOP ? bishop_dirs : TYPE == ROOK ? rook_dirs : queen_dirs;
        constexpr int n = TYPE == QUEEN ? 8 : 4;
        // A castling rook's ray toward the king's old square: the king and the
        // rook stand on it now, so it is walked to that square, not on the board.
        const int toward_stop = WHO == Leaving::CASTLING_ROOK ? direction_table[s - changed].step : 0;
#pragma GCC unroll 8
        for (int i = 0; i < n; ++i) {
            const int dir = dirs[i];
            int t = s + dir;
            if (WHO == Leaving::CASTLING_ROOK && dir == toward_stop) {
                for (; t != changed; t += dir) mark<-1>(counts, t, step);
            } else {
                for (; board[t] == EMPTY; t += dir) mark<-1>(counts, t, step);
            }
            mark<-1>(counts, t, step);
        }
        // One branch per piece, not one per ray: the mover's ray through the
        // square it filled runs on past it, and a captured piece's ray through
        // the mover's old square (empty now) went too far past it, which is given back.
        constexpr int along = TYPE == BISHOP ? DIAGONAL : TYPE == ROOK ? ORTHOGONAL : LINE;
        if (WHO == Leaving::MOVER && changed != NO_SQUARE) {
            const int dir = direction_table[s - changed].step;
            int t = changed + dir;
            for (; board[t] == EMPTY; t += dir) mark<-1>(counts, t, step);
            mark<-1>(counts, t, step);
        }
        if (WHO == Leaving::CAPTURED && (direction_table[s - changed].flags & along)) {
            const int dir = direction_table[s - changed].step;
            int t = changed + dir;
            for (; board[t] == EMPTY; t += dir) mark<1>(counts, t, step);
            mark<1>(counts, t, step);
        }
    }
}

void piece_added(AttackMaps& m, int code, int s) {
    const int colour = code >> 3;
    switch (code & 7) {
        case PAWN: attacks_added<PAWN>(m, colour, s); break;
        case KNIGHT: attacks_added<KNIGHT>(m, colour, s); break;
        case BISHOP: attacks_added<BISHOP>(m, colour, s); break;
        case ROOK: attacks_added<ROOK>(m, colour, s); break;
        case QUEEN: attacks_added<QUEEN>(m, colour, s); break;
        case KING: attacks_added<KING>(m, colour, s); break;
        default: break;
    }
}

// A captured piece on s, whose rays stopped on the mover's old square `stop`.
void piece_taken_away(AttackMaps& m, int code, int s, int stop) {
    const int colour = code >> 3;
    switch (code & 7) {
        case PAWN: attacks_taken_away<PAWN, Leaving::CAPTURED>(m, colour, s, stop); break;
        case KNIGHT: attacks_taken_away<KNIGHT, Leaving::CAPTURED>(m, colour, s, stop); break;
        case BISHOP: attacks_taken_away<BISHOP, Leaving::CAPTURED>(m, colour, s, stop); break;
        case ROOK: attacks_taken_away<ROOK, Leaving::CAPTURED>(m, colour, s, stop); break;
        case QUEEN: attacks_taken_away<QUEEN, Leaving::CAPTURED>(m, colour, s, stop); break;
        case KING: attacks_taken_away<KING, Leaving::CAPTURED>(m, colour, s, stop); break;
        default: break;
    }
}

// Square s has just been emptied (SIGN 1) or filled (SIGN -1) in the
// occupancy, the rest as before. A slider of m.sliders whose ray stopped at
// s now reaches on to the next piece beyond it, or one whose ray went
// through s now stops there: the squares past s change, the attack on s
// itself stays. The sliders' codes are read off the board, where a square
// of m.sliders holds the same piece before and after the move.
template <int SIGN, int LINE, int D>
[[gnu::always_inline]] inline void cross_line(AttackMaps& m, int s, int i, uint64_t occupied) {
    const uint64_t sliders = m.sliders[LINE >> 1];
    // Most lines hold no slider that moves along them.
    if (!(line_rays.line[LINE][i] & sliders)) return;
    const int ib = nearest_up<LINE>(i, occupied);
    const int ia = nearest_down<LINE>(i, occupied);
    const int b = square_of_bit(ib);
    const int a = square_of_bit(ia);
    if (sliders >> ia & 1) {
        // A ray from a ends on b, or runs on past an empty last square.
        const int code = board[a];
        uint16_t* const counts = counts_of(m, code >> 3);
        const uint16_t step = line_slider[LINE >> 1][code];
        for (int t = s + D; t != b + D; t += D) mark<SIGN>(counts, t, step);
        const int past = distance[b - s] + (!(occupied >> ib & 1) || b == s);
        m.mobility[a] = uint8_t(m.mobility[a] + SIGN * past);
    }
    if (sliders >> ib & 1) {
        const int code = board[b];
        uint16_t* const counts = counts_of(m, code >> 3);
        const uint16_t step = line_slider[LINE >> 1][code];
        for (int t = s - D; t != a - D; t -= D) mark<SIGN>(counts, t, step);
        const int past = distance[s - a] + (!(occupied >> ia & 1) || a == s);
        m.mobility[b] = uint8_t(m.mobility[b] + SIGN * past);
    }
}

template <int SIGN>
void cross_square(AttackMaps& m, int s) {
    const int i = bit_index(s);
    const uint64_t occupied = SIGN > 0 ? m.occupied & ~square_bit(s) : m.occupied | square_bit(s);
    m.occupied = occupied;
    cross_line<SIGN, 0, 15>(m, s, i, occupied);
    cross_line<SIGN, 1, 17>(m, s, i, occupied);
    cross_line<SIGN, 2, 1>(m, s, i, occupied);
    cross_line<SIGN, 3, 16>(m, s, i, occupied);
}

// Copies the on-board part of one ply's maps to another's.
void copy_maps(AttackMaps& to, const AttackMaps& from) {
    for (int c = WHITE; c <= BLACK; ++c)
        for (int r = 0; r < 128; r += 16) std::memcpy(to.counts[c] + 64 + r, from.counts[c] + 64 + r, 16);
    // Rank by rank: as one block the copy becomes a call.
    for (int r = 0; r < 128; r += 16) std::memcpy(to.mobility + r, from.mobility + r, 8);
    to.occupied = from.occupied;
    to.sliders[0] = from.sliders[0];
    to.sliders[1] = from.sliders[1];
}

void build_from_board(AttackMaps& m) {
    for (int c = WHITE; c <= BLACK; ++c)
        for (int r = 0; r < 128; r += 16) std::memset(m.counts[c] + 64 + r, 0, 16);
    m.occupied = 0;
    m.sliders[0] = m.sliders[1] = 0;
    for (int code = 1; code < 15; ++code)
        for (int s = list_first(code); s < LIST_END; s = piece_links[s].next) {
            piece_added(m, code, s);
            m.occupied |= square_bit(s);
            if (line_slider[0][code]) m.sliders[0] |= square_bit(s);
            if (line_slider[1][code]) m.sliders[1] |= square_bit(s);
        }
}

// Takes in a move's delta on maps that hold the parent's position, in the
// four steps of the head of this file; the board is the child's. One copy
// per type of the mover, so that its attacks need no dispatch.
template <int TYPE>
void apply_delta(AttackMaps& m, const BoardDelta& d) {
    constexpr bool diagonal = TYPE == BISHOP || TYPE == QUEEN;
    constexpr bool straight = TYPE == ROOK || TYPE == QUEEN;
    const PieceOnSquare mover = d.left[0];
    const PieceOnSquare arrived = d.arrived[0];
    // (1) The pieces that left, and their squares out of the sliders'.
    const int pass = (diagonal || straight) && d.filled_count ? d.filled[0] : int(NO_SQUARE);
    attacks_taken_away<TYPE, Leaving::MOVER>(m, mover.code >> 3, mover.square, pass);
    if (diagonal) m.sliders[0] &= ~square_bit(mover.square);
    if (straight) m.sliders[1] &= ~square_bit(mover.square);
    if (d.left_count > 1) {
        const PieceOnSquare other = d.left[1];
        if (TYPE == KING && d.arrived_count > 1)
            attacks_taken_away<ROOK, Leaving::CASTLING_ROOK>(m, other.code >> 3, other.square, mover.square);
        else piece_taken_away(m, other.code, other.square, mover.square);
        m.sliders[0] &= ~square_bit(other.square);
        m.sliders[1] &= ~square_bit(other.square);
    }
    // (2, 3) The squares that empty, then those that fill.
    cross_square<1>(m, d.vacated[0]);
    if (d.vacated_count > 1) cross_square<1>(m, d.vacated[1]);
    for (int k = 0; k < d.filled_count; ++k) cross_square<-1>(m, d.filled[k]);
    // (4) The pieces that arrived; a promotion arrives as another type than
    // the pawn that left.
    if (TYPE == PAWN && arrived.code != mover.code) {
        if (line_slider[0][arrived.code]) m.sliders[0] |= square_bit(arrived.square);
        if (line_slider[1][arrived.code]) m.sliders[1] |= square_bit(arrived.square);
        piece_added(m, arrived.code, arrived.square);
    } else {
        if (diagonal) m.sliders[0] |= square_bit(arrived.square);
        if (straight) m.sliders[1] |= square_bit(arrived.square);
        attacks_added<TYPE>(m, arrived.code >> 3, arrived.square);
    }
    if (TYPE == KING && d.arrived_count > 1) {
        const PieceOnSquare rook = d.arrived[1];
        m.sliders[1] |= square_bit(rook.square);
        attacks_added<ROOK>(m, rook.code >> 3, rook.square);
    }
}

void apply_any_delta(AttackMaps& m, const BoardDelta& d) {
    switch (d.left[0].code & 7) {
        case KNIGHT: apply_delta<KNIGHT>(m, d); break;
        case BISHOP: apply_delta<BISHOP>(m, d); break;
        case ROOK: apply_delta<ROOK>(m, d); break;
        case QUEEN: apply_delta<QUEEN>(m, d); break;
        case KING: apply_delta<KING>(m, d); break;
        default: apply_delta<PAWN>(m, d); break;
    }
}

// Builds the maps of ply p from the board.
void build_maps(int p) {
    build_from_board(ply_maps[p]);
    maps_key[p] = hash_key;
    maps_made[p] = key_names_position;
}

}  // namespace

const AttackMaps& make_maps() {
    const int p = search_ply;
    // The delta of the parent's record leads from the parent's position to
    // this one, when it ends on this key and the parent's maps were made for
    // the position it started from.
    const PlyRecord* const parent = p > 0 ? &ply_stack[p - 1] : nullptr;
    if (!parent || !key_names_position || parent->delta.key_after != hash_key || !maps_made[p - 1] ||
        maps_key[p - 1] != parent->saved_hash_key) {
        build_maps(p);
        return ply_maps[p];
    }
    AttackMaps& m = ply_maps[p];
    copy_maps(m, ply_maps[p - 1]);
    // A null move leaves the board, and so the maps, as they were.
    if (parent->delta.left_count) apply_any_delta(m, parent->delta);
    maps_key[p] = hash_key;
    maps_made[p] = true;
    assert(maps_consistent(p));
    return m;
}

void forget_maps() { std::memset(maps_made, 0, sizeof maps_made); }

bool maps_consistent(int p) {
    if (!maps_made[p] || maps_key[p] != hash_key || !key_names_position) return true;
    static AttackMaps fresh;
    build_from_board(fresh);
    const AttackMaps& kept = ply_maps[p];
    if (kept.occupied != fresh.occupied || kept.sliders[0] != fresh.sliders[0] || kept.sliders[1] != fresh.sliders[1])
        return false;
    for (int s = 0; s < 128; ++s) {
        if (!on_board(s)) continue;
        for (int c = WHITE; c <= BLACK; ++c)
            if (kept.of(c)[s] != fresh.of(c)[s]) return false;
        const int type = board[s] & 7;
        if (board[s] != EMPTY && type >= BISHOP && type <= QUEEN && kept.mobility[s] != fresh.mobility[s]) return false;
    }
    return true;
}

}  // namespace vossik
