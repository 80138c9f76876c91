// SPDX-License-Identifier: GPL-3.0-or-later
// Move text: a move word as coordinate text, and text back to a generated move.
#include "movegen/movegen.h"

namespace vossik {

char move_text[6];

const char* move_to_text(Move move) {
    const int from = move_from(move);
    const int to = move_to(move);
    move_text[0] = char('a' + (from & 15));
    move_text[1] = char('1' + (from >> 4));
    move_text[2] = char('a' + (to & 15));
    move_text[3] = char('1' + (to >> 4));
    if (const int promo = move_promo(move)) {
        move_text[4] = (promo & PROMO_QUEEN) ? 'q' : (promo & PROMO_ROOK) ? 'r' : (promo & PROMO_BISHOP) ? 'b' : 'n';
        move_text[5] = '\0';
    } else {
        move_text[4] = '\0';
    }
    return move_text;
}

Move parse_move(const char* text) {
    if (text[0] < 'a' || text[0] > 'h') return 0;
    if (text[1] < '1' || text[1] > '8') return 0;
    if (text[2] < 'a' || text[2] > 'h') return 0;
    if (text[3] < '1' || text[3] > '8') return 0;
    const int from = (text[1] - '1') * 16 + (text[0] - 'a');
    const int to = (text[3] - '1') * 16 + (text[2] - 'a');
    Move word = Move(from * 256 + to);
    switch (text[4]) {
        case 'q':
        case 'Q': word += 0x80000; break;
        case 'r':
        case 'R': word += 0x40000; break;
        case 'b':
        case 'B': word += 0x20000; break;
        case 'n':
        case 'N': word += 0x10000; break;
        default: break;
    }
    // Nothing is played on a board without both kings or with a king en prise.
    if (!position_playable()) return 0;
    generate_moves();
    for (int i = list_start(); i < list_end(); ++i)
        if ((move_buffer[i].move & 0xfffff) == word) return move_buffer[i].move;
    return 0;
}

}  // namespace vossik
