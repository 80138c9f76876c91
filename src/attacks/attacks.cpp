// SPDX-License-Identifier: GPL-3.0-or-later
// The direction table, the distance table, and the attack, check and
// legality tests read straight from the board.
#include "attacks/attacks.h"

namespace vossik {

Direction direction_area[256];
uint8_t distance[120];

void init_distance() {
    for (int a = 0; a < 128; a = (a + 9) & ~8)
        for (int b = 0; b < 128; b = (b + 9) & ~8) {
            const int df = file_of(a) > file_of(b) ? file_of(a) - file_of(b) : file_of(b) - file_of(a);
            const int dr = rank_of(a) > rank_of(b) ? rank_of(a) - rank_of(b) : rank_of(b) - rank_of(a);
            distance[a > b ? a - b : b - a] = uint8_t(df > dr ? df : dr);
        }
}

void init_direction_table() {
    for (auto& e : direction_area) e = Direction{0, 0, 0};
    for (int i = 0; knight_steps[i]; ++i) direction_table[knight_steps[i]].flags |= KNIGHT_ATTACK;
    for (int i = 0; king_steps[i]; ++i) direction_table[king_steps[i]].flags |= KING_ATTACK;
    direction_table[15].flags |= WPAWN_ATTACK;
    direction_table[17].flags |= WPAWN_ATTACK;
    direction_table[-15].flags |= BPAWN_ATTACK;
    direction_table[-17].flags |= BPAWN_ATTACK;
    auto rays = [](const int* dirs, int flags) {
        for (int a = 0; a < 128; ++a) {
            if (!on_board(a)) continue;
            for (int i = 0; dirs[i]; ++i)
                for (int b = a + dirs[i]; on_board(b); b += dirs[i]) {
                    direction_table[a - b].flags |= uint16_t(flags);
                    direction_table[a - b].step = int8_t(dirs[i]);
                    direction_table[a - b].ray = uint8_t(ray_of_step(dirs[i]));
                }
        }
    };
    rays(bishop_dirs, DIAGONAL | LINE);
    rays(rook_dirs, ORTHOGONAL | LINE);
}

namespace {

// A slider of `code` on a square of its list attacks sq along a line of `flag`.
inline bool slider_attacks(int code, int flag, int sq) {
    for (int b = list_first(code); b < LIST_END; b = piece_links[b].next) {
        const Direction d = direction_table[sq - b];
        if (!(d.flags & flag)) continue;
        if (!(between(d.ray, bit_index(sq), bit_index(b)) & occupied_set())) return true;
    }
    return false;
}

}  // namespace

int attacked_by(int colour, int sq) {
    const int base = colour * 8;
    for (int n = list_first(base + KNIGHT); n < LIST_END; n = piece_links[n].next)
        if (direction_table[n - sq].flags == KNIGHT_ATTACK) return 1;
    if (slider_attacks(base + BISHOP, DIAGONAL, sq)) return 1;
    if (slider_attacks(base + ROOK, ORTHOGONAL, sq)) return 1;
    if (slider_attacks(base + QUEEN, LINE, sq)) return 1;
    if (colour == BLACK) {
        if (board[sq + 15] == BLACK_PAWN || board[sq + 17] == BLACK_PAWN) return 1;
    } else {
        if (board[sq - 15] == WHITE_PAWN || board[sq - 17] == WHITE_PAWN) return 1;
    }
    const int k = king_square(colour);
    if (k < LIST_END) {
        const int diff = k > sq ? k - sq : sq - k;
        if (distance[diff] <= 1) return 1;
    }
    return 0;
}

// The direct check of a slider: the squares between its new square and the
// king are empty once it has left its old one. The discovered check: the
// nearest piece from the king along the line through the old square, that
// square left empty, is a slider of the mover's that moves along the line
// (the ray's last square, which the scan gives when no piece is left on
// the ray, may be the old square itself: it counts only when occupied).
int gives_check(Move move) {
    const int from = move_from(move);
    const int to = move_to(move);
    const int king = king_square(xside);
    if (king >= LIST_END) return 0;
    const int promo = move_promo(move);
    const int piece = promo ? promo_type[promo] : board[from];
    // The squares with a piece once the mover has left.
    const auto occupied = [from] { return occupied_set() & ~square_bits[from]; };

    const Direction direct = direction_table[king - to];
    if (direct.flags & attack_mask[piece]) {
        const int type = piece & 7;
        if (type == PAWN || type == KNIGHT || type == KING) return 1;
        if (!(between(direct.ray, bit_index(king), bit_index(to)) & occupied())) return 1;
    }

    const Direction line = direction_table[king - from];
    if (line.step == direct.step) return 0;
    int first_of, second_of;
    if (line.flags & DIAGONAL) {
        first_of = side * 8 + BISHOP;
        second_of = side * 8 + QUEEN;
    } else if (line.flags & ORTHOGONAL) {
        first_of = side * 8 + ROOK;
        second_of = side * 8 + QUEEN;
    } else {
        return 0;
    }
    const uint64_t rest = occupied();
    const int t = ray_stop_on(line.ray, bit_index(king), rest);
    const int code = board[square_of_bit(t)];
    return (rest >> t & 1) && (code == first_of || code == second_of);
}

int quiet_move_exposes_king(Move move, const uint16_t* enemy_map) {
    const int k = king_square(side);
    const int from = move_from(move);
    const int to = move_to(move);
    if (k == from) return enemy_map[to] != 0;
    const Direction line = direction_table[k - from];
    if (!(line.flags & LINE)) return 0;
    // The squares after the move: from empty, to holding the mover's piece.
    // The ray's last square, when it holds no piece, is EMPTY or `from`,
    // which holds the mover's piece on the board: neither is the opponent's.
    const uint64_t occupied = (occupied_set() & ~square_bits[from]) | square_bits[to];
    const int t = ray_stop_on(line.ray, bit_index(k), occupied);
    if (t == bit_index(to)) return 0;
    return slider_of_line(board[square_of_bit(t)], xside, line);
}

bool position_playable() {
    int count[2] = {0, 0};
    for (int colour = WHITE; colour <= BLACK; ++colour) {
        const int k = king_square(colour);
        if (k >= LIST_END || piece_links[k].next < LIST_END) return false;
        for (int type = PAWN; type <= KING; ++type)
            for (int s = list_first(colour * 8 + type); s < LIST_END; s = piece_links[s].next) ++count[colour];
    }
    if (count[WHITE] > 16 || count[BLACK] > 16) return false;
    return !king_left_attacked();
}

}  // namespace vossik
