// SPDX-License-Identifier: GPL-3.0-or-later
// Attack maps carried from ply to ply. A child's maps start as a copy of its
// parent's; the move then takes away the attacks of the pieces that leave
// their squares, lengthens or shortens the rays of the sliders that pass
// through a square that empties or fills, and adds the attacks of the pieces
// that arrive. The exact counts behind each byte make every step reversible.
#include <cassert>
#include <cstring>

#include "eval/eval.h"
#include "movegen/movegen.h"

namespace vossik {

uint16_t attack_maps[PLY_STACK_SIZE][2][256];
uint16_t* attack_map[2] = {attack_maps[0][WHITE] + 64, attack_maps[0][BLACK] + 64};
uint8_t slider_mobility[PLY_STACK_SIZE][128];

namespace {

// The position each ply's maps were made for, by its key; only a key that
// names its position counts.
uint64_t maps_key[PLY_STACK_SIZE];
bool maps_made[PLY_STACK_SIZE];
// The occupied squares of each ply's position, bit rank * 8 + file, kept with its maps.
uint64_t occupancy[PLY_STACK_SIZE];
// The squares of each ply's sliders of both colours, bit rank * 8 + file: [0]
// bishops and queens (diagonals), [1] rooks and queens (ranks and files).
uint64_t slider_squares[PLY_STACK_SIZE][2];

// A set of maps being written: both colours', the mobility row, the occupied
// squares and the sliders' squares.
struct Maps {
    uint16_t* counts[2];
    uint8_t* mobility;
    uint64_t* occupied;
    uint64_t* sliders;
};

Maps ply_maps(int p) {
    return {{ply_map(p, WHITE), ply_map(p, BLACK)}, slider_mobility[p], &occupancy[p], slider_squares[p]};
}

// By line (steps 15, 17, 1, 16), by side (the step up, then down) and square
// (bit index): the squares beyond the square to the edge, and one bit that
// ends the search for the nearest piece: the last square before the edge,
// or the square itself when it stands on that edge.
struct LineRays {
    uint64_t ray[4][2][64];
    uint64_t end[4][2][64];
    uint64_t line[4][64];  // both rays
};

constexpr LineRays line_rays = [] {
    LineRays t{};
    constexpr int steps[4] = {15, 17, 1, 16};
    for (int line = 0; line < 4; ++line)
        for (int side = 0; side < 2; ++side)
            for (int s = 0; s < 128; ++s) {
                if (!on_board(s)) continue;
                const int step = side == 0 ? steps[line] : -steps[line];
                const int i = (s + (s & 7)) >> 1;
                int last = s;
                for (int q = s + step; on_board(q); q += step) {
                    t.ray[line][side][i] |= square_bit(q);
                    last = q;
                }
                t.end[line][side][i] = square_bit(last);
                t.line[line][i] |= t.ray[line][side][i];
            }
    return t;
}();

inline int square_of_bit(int i) { return i + (i & 56); }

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

// Adds (SIGN 1) or takes away (SIGN -1) one attacker of a count step on square t.
template <int SIGN>
inline void mark(uint16_t* counts, int t, uint16_t step) {
    counts[t] = uint16_t(counts[t] + SIGN * step);
}

// The attacks of a piece of a type and colour on square s, added or taken
// away, with the board as it stands; a slider's rays end on the first square
// that is not empty, and an added slider's mobility is set. Steps and rays
// write the off-board entries around the board too, which no reader gives a
// meaning.
template <int SIGN, int TYPE>
[[gnu::always_inline]] inline void attacks_of(const Maps& m, int colour, int s) {
    uint16_t* const counts = m.counts[colour];
    constexpr uint16_t step = code_step[TYPE];
    if constexpr (TYPE == PAWN) {
        mark<SIGN>(counts, s + pawn_steps[colour][0], step);
        mark<SIGN>(counts, s + pawn_steps[colour][1], step);
    } else if constexpr (TYPE == KNIGHT || TYPE == KING) {
        constexpr const int* list = TYPE == KNIGHT ? knight_steps : king_steps;
#pragma GCC unroll 8
        for (int i = 0; i < 8; ++i) mark<SIGN>(counts, s + list[i], step);
    } else {
        constexpr const int* dirs = TYPE == BISHOP ? bishop_dirs : TYPE == ROOK ? rook_dirs : queen_dirs;
        constexpr int n = TYPE == QUEEN ? 8 : 4;
        int empty = 0;
#pragma GCC unroll 8
        for (int i = 0; i < n; ++i) {
            const int dir = dirs[i];
            int t = s + dir;
            for (; board[t] == EMPTY; t += dir, ++empty) mark<SIGN>(counts, t, step);
            mark<SIGN>(counts, t, step);
        }
        if (SIGN > 0) m.mobility[s] = uint8_t(empty);
    }
}

template <int SIGN>
void piece_attacks(const Maps& m, int code, int s) {
    const int colour = code >> 3;
    switch (code & 7) {
        case PAWN: attacks_of<SIGN, PAWN>(m, colour, s); break;
        case KNIGHT: attacks_of<SIGN, KNIGHT>(m, colour, s); break;
        case BISHOP: attacks_of<SIGN, BISHOP>(m, colour, s); break;
        case ROOK: attacks_of<SIGN, ROOK>(m, colour, s); break;
        case QUEEN: attacks_of<SIGN, QUEEN>(m, colour, s); break;
        case KING: attacks_of<SIGN, KING>(m, colour, s); break;
        default: break;
    }
}

// Square s has just been emptied (SIGN 1) or filled (SIGN -1), the rest of
// the board as before. A slider whose ray stopped at s now reaches on to the
// next piece beyond it, or one whose ray went through s now stops there: the
// squares past s change, the attack on s itself stays.
template <int SIGN, int LINE, int D>
[[gnu::always_inline]] inline void cross_line(const Maps& m, int s, int i, uint64_t occupied) {
    // Most lines hold no slider that moves along them.
    if (!(line_rays.line[LINE][i] & m.sliders[LINE >> 1])) return;
    // The nearest piece each way, or the last square before the edge (s itself on the edge).
    // The end bit keeps each set non-empty, so the bit scans need no case for 0
    // (std::countr_zero and countl_zero test for it without BMI).
    const int b = square_of_bit(__builtin_ctzll((line_rays.ray[LINE][0][i] & occupied) | line_rays.end[LINE][0][i]));
    const int a =
        square_of_bit(63 - __builtin_clzll((line_rays.ray[LINE][1][i] & occupied) | line_rays.end[LINE][1][i]));
    const uint16_t step_a = line_slider[LINE >> 1][board[a]];
    const uint16_t step_b = line_slider[LINE >> 1][board[b]];
    if (step_a) {
        // A ray from a ends on b, or runs on past an empty last square.
        uint16_t* const counts = m.counts[board[a] >> 3];
        for (int t = s + D; t != b + D; t += D) mark<SIGN>(counts, t, step_a);
        const int past = distance[b - s] + (board[b] == EMPTY || b == s);
        m.mobility[a] = uint8_t(m.mobility[a] + SIGN * past);
    }
    if (step_b) {
        uint16_t* const counts = m.counts[board[b] >> 3];
        for (int t = s - D; t != a - D; t -= D) mark<SIGN>(counts, t, step_b);
        const int past = distance[s - a] + (board[a] == EMPTY || a == s);
        m.mobility[b] = uint8_t(m.mobility[b] + SIGN * past);
    }
}

// Square s has just been emptied (SIGN 1) or filled (SIGN -1), the rest of
// the board as before. A slider whose ray stopped at s now reaches on to the
// next piece beyond it, or one whose ray went through s now stops there: the
// squares past s change, the attack on s itself stays. The occupied squares
// change with it.
template <int SIGN>
void cross_square(const Maps& m, int s) {
    const int i = (s + (s & 7)) >> 1;
    const uint64_t occupied = SIGN > 0 ? *m.occupied & ~square_bit(s) : *m.occupied | square_bit(s);
    *m.occupied = occupied;
    cross_line<SIGN, 0, 15>(m, s, i, occupied);
    cross_line<SIGN, 1, 17>(m, s, i, occupied);
    cross_line<SIGN, 2, 1>(m, s, i, occupied);
    cross_line<SIGN, 3, 16>(m, s, i, occupied);
}

// Copies the on-board part of one ply's maps to another's.
void copy_maps(const Maps& to, const Maps& from) {
    for (int c = WHITE; c <= BLACK; ++c)
        for (int r = 0; r < 128; r += 16) std::memcpy(to.counts[c] + r, from.counts[c] + r, 16);
    // Rank by rank: as one block the copy becomes a call.
    for (int r = 0; r < 128; r += 16) std::memcpy(to.mobility + r, from.mobility + r, 8);
    *to.occupied = *from.occupied;
    to.sliders[0] = from.sliders[0];
    to.sliders[1] = from.sliders[1];
}

void clear_maps(const Maps& m) {
    for (int c = WHITE; c <= BLACK; ++c)
        for (int r = 0; r < 128; r += 16) std::memset(m.counts[c] + r, 0, 16);
}

void build_from_board(const Maps& m) {
    clear_maps(m);
    *m.occupied = 0;
    m.sliders[0] = m.sliders[1] = 0;
    for (int code = 1; code < 15; ++code)
        for (int s = list_first(code); s < LIST_END; s = piece_links[s].next) {
            piece_attacks<1>(m, code, s);
            *m.occupied |= square_bit(s);
            if (line_slider[0][code]) m.sliders[0] |= square_bit(s);
            if (line_slider[1][code]) m.sliders[1] |= square_bit(s);
        }
}

// Applies the move that led from the parent's position to the current one to
// maps that hold the parent's attacks. The board is set back square by
// square, and each square then changes on its own: the pieces that leave
// are taken away where they stand (as plain blockers, which no ray passes),
// their squares are emptied one at a time, the squares that fill are filled
// one at a time (blockers still), and last the arriving pieces attack. One
// copy per type of the mover, so that its attacks need no dispatch.
template <int TYPE>
void apply_move(const Maps& m, Move move, int captured) {
    const int from = move_from(move);
    const int to = move_to(move);
    const int arrived = board[to];
    const int mover = arrived >> 3;
    const bool capture = move & MOVE_CAPTURE;
    const bool ep = TYPE == PAWN && (move & MOVE_EP);
    const bool castling = TYPE == KING && (move & MOVE_CASTLE);
    const int taken = ep ? (mover == WHITE ? to - 16 : to + 16) : to;
    const CastleRook rook = castling ? castle_rook(to) : CastleRook{};

    board[from] = GUARD;
    board[taken] = capture ? GUARD : EMPTY;
    if (ep) board[to] = EMPTY;
    if (castling) {
        board[rook.from] = GUARD;
        board[rook.to] = EMPTY;
    }

    attacks_of<-1, TYPE>(m, mover, from);
    if (capture) piece_attacks<-1>(m, captured, taken);
    if (castling) attacks_of<-1, ROOK>(m, mover, rook.from);

    board[from] = EMPTY;
    cross_square<1>(m, from);
    if (ep) {
        board[taken] = EMPTY;
        cross_square<1>(m, taken);
    }
    if (castling) {
        board[rook.from] = EMPTY;
        cross_square<1>(m, rook.from);
    }
    if (!capture || ep) {
        board[to] = GUARD;
        cross_square<-1>(m, to);
    }
    if (castling) {
        board[rook.to] = GUARD;
        cross_square<-1>(m, rook.to);
    }

    // The sliders' squares: the parent's served the crossings, since a piece
    // in transit is a plain blocker there and a square too many only costs a
    // line looked at. Now any piece captured on `to` leaves them, a sliding
    // mover moves in them, and a promoted piece or a castling rook joins them.
    const uint64_t arrival = square_bit(to);
    m.sliders[0] &= ~arrival;
    m.sliders[1] &= ~arrival;
    if constexpr (TYPE == BISHOP || TYPE == QUEEN) m.sliders[0] ^= square_bit(from) | arrival;
    if constexpr (TYPE == ROOK || TYPE == QUEEN) m.sliders[1] ^= square_bit(from) | arrival;
    if (TYPE == PAWN && move_promo(move)) {
        if (line_slider[0][arrived]) m.sliders[0] |= arrival;
        if (line_slider[1][arrived]) m.sliders[1] |= arrival;
    }
    if (castling) m.sliders[1] ^= square_bit(rook.from) | square_bit(rook.to);

    board[to] = uint8_t(arrived);
    if (castling) board[rook.to] = uint8_t(rook.code);
    if (TYPE == PAWN && move_promo(move)) piece_attacks<1>(m, arrived, to);
    else attacks_of<1, TYPE>(m, mover, to);
    if (castling) attacks_of<1, ROOK>(m, mover, rook.to);
}

void apply_any_move(const Maps& m, Move move, int captured) {
    // A promoting pawn stands on its square as the piece it became.
    switch (move_promo(move) ? PAWN : board[move_to(move)] & 7) {
        case KNIGHT: apply_move<KNIGHT>(m, move, captured); break;
        case BISHOP: apply_move<BISHOP>(m, move, captured); break;
        case ROOK: apply_move<ROOK>(m, move, captured); break;
        case QUEEN: apply_move<QUEEN>(m, move, captured); break;
        case KING: apply_move<KING>(m, move, captured); break;
        default: apply_move<PAWN>(m, move, captured); break;
    }
}

void mark_made(int p) {
    maps_key[p] = hash_key;
    maps_made[p] = key_names_position;
}

}  // namespace

void build_maps() {
    const int p = search_ply;
    attack_map[WHITE] = ply_map(p, WHITE);
    attack_map[BLACK] = ply_map(p, BLACK);
    build_from_board(ply_maps(p));
    mark_made(p);
}

void update_maps() {
    const int p = search_ply;
    // The move that led here is the last one in the game history, when that
    // entry is this position's and the parent's maps were made for the
    // position the move started from.
    if (p == 0 || ply == 0 || !key_names_position || game_history[ply].key != hash_key || !maps_made[p - 1] ||
        maps_key[p - 1] != ply_stack[p - 1].saved_hash_key) {
        build_maps();
        return;
    }
    attack_map[WHITE] = ply_map(p, WHITE);
    attack_map[BLACK] = ply_map(p, BLACK);
    const Maps m = ply_maps(p);
    copy_maps(m, ply_maps(p - 1));
    // A null move leaves the board, and so the maps, as they were.
    if (const Move move = game_history[ply].move) apply_any_move(m, move, ply_stack[p - 1].captured);
    mark_made(p);
    assert(maps_consistent());
}

void forget_maps() { std::memset(maps_made, 0, sizeof maps_made); }

bool maps_consistent() {
    const int p = search_ply;
    if (!maps_made[p] || maps_key[p] != hash_key || !key_names_position) return true;
    static uint16_t counts[2][256];
    static uint8_t mobility[128];
    static uint64_t occupied;
    static uint64_t sliders[2];
    const Maps fresh{{counts[WHITE] + 64, counts[BLACK] + 64}, mobility, &occupied, sliders};
    build_from_board(fresh);
    const Maps kept = ply_maps(p);
    if (*kept.occupied != occupied || kept.sliders[0] != sliders[0] || kept.sliders[1] != sliders[1]) return false;
    for (int s = 0; s < 128; ++s) {
        if (!on_board(s)) continue;
        for (int c = WHITE; c <= BLACK; ++c)
            if (kept.counts[c][s] != fresh.counts[c][s]) return false;
        const int type = board[s] & 7;
        if (board[s] != EMPTY && type >= BISHOP && type <= QUEEN && kept.mobility[s] != fresh.mobility[s]) return false;
    }
    return true;
}

}  // namespace vossik
