// SPDX-License-Identifier: GPL-3.0-or-later
// The board, piece lists and position state: clearing, reset and the consistency check.
#include "board/board.h"

namespace vossik {

uint8_t board_area[256];
Link link_area[256];

int castle = 0;
int side = WHITE;
int xside = BLACK;
int enpassant = NO_SQUARE;
int fifty = 0;
int ply = 0;
uint64_t hash_key = 0;
bool key_names_position = false;
uint64_t pawn_set[2] = {0, 0};
uint64_t colour_set[2] = {0, 0};

void clear_board() {
    for (int s = -64; s < 192; ++s) {
        board[s] = GUARD;
        piece_links[s] = Link{0, 0};
    }
    for (int s = 0; s < 128; ++s)
        if (on_board(s)) board[s] = EMPTY;
    for (int c = 0; c < 16; ++c) piece_links[LIST_HEAD + c].next = LIST_END;
    castle = 0;
    side = WHITE;
    xside = BLACK;
    enpassant = NO_SQUARE;
    fifty = 0;
    ply = 0;
    hash_key = 0;
    key_names_position = false;
    pawn_set[WHITE] = 0;
    pawn_set[BLACK] = 0;
    colour_set[WHITE] = 0;
    colour_set[BLACK] = 0;
}

bool board_consistent() {
    // Every listed square holds its code, and every piece on the board is listed once.
    int listed = 0;
    uint64_t pawns[2] = {0, 0};
    uint64_t pieces[2] = {0, 0};
    for (int code = 1; code < 15; ++code) {
        if ((code & 7) == 0 || (code & 7) == 7) continue;
        int prev = LIST_HEAD + code;
        for (int s = list_first(code), guard = 0; s < LIST_END; s = piece_links[s].next) {
            if (++guard > 64 || !on_board(s) || board[s] != code || piece_links[s].prev != prev) return false;
            if ((code & 7) == PAWN) pawns[code >> 3] |= square_bit(s);
            pieces[code >> 3] |= square_bit(s);
            prev = s;
            ++listed;
        }
    }
    if (pawns[WHITE] != pawn_set[WHITE] || pawns[BLACK] != pawn_set[BLACK]) return false;
    if (pieces[WHITE] != colour_set[WHITE] || pieces[BLACK] != colour_set[BLACK]) return false;
    int on_squares = 0;
    for (int s = 0; s < 128; ++s) {
        if (!on_board(s)) {
            if (board[s] != GUARD) return false;
            continue;
        }
        const int code = board[s];
        if (code == EMPTY) continue;
        const int type = code & 7;
        if (code > 14 || type == 0 || type == 7) return false;
        ++on_squares;
    }
    return listed == on_squares;
}

void reset_board() {
    // The move buffer is not cleared: a generator writes every entry before it is read.
    static bool reset_before = false;
    zero_after_first_reset(reset_before, ply_stack, game_history);
    clear_board();
    set_board(START_FEN);
    reset_search_ply();
}

}  // namespace vossik
