// SPDX-License-Identifier: GPL-3.0-or-later
// FEN set-up: a position from its text, with the key computed from scratch.
#include <cstdio>

#include "board/board.h"

namespace vossik {

namespace {

int piece_code_of(char ch) {
    switch (ch) {
        case 'P': return WHITE_PAWN;
        case 'N': return WHITE_KNIGHT;
        case 'B': return WHITE_BISHOP;
        case 'R': return WHITE_ROOK;
        case 'Q': return WHITE_QUEEN;
        case 'K': return WHITE_KING;
        case 'p': return BLACK_PAWN;
        case 'n': return BLACK_KNIGHT;
        case 'b': return BLACK_BISHOP;
        case 'r': return BLACK_ROOK;
        case 'q': return BLACK_QUEEN;
        case 'k': return BLACK_KING;
        default: return 0;
    }
}

int fen_error() {
    std::printf("FEN error \n");
    return -1;
}

// An en-passant square is kept only where a capture onto it is possible:
// the passed-over square is empty and the pawn that passed it stands behind it.
int checked_enpassant(int square) {
    if (side == WHITE && rank_of(square) == 5 && board[square] == EMPTY && board[square - 16] == BLACK_PAWN)
        return square;
    if (side == BLACK && rank_of(square) == 2 && board[square] == EMPTY && board[square + 16] == WHITE_PAWN)
        return square;
    return NO_SQUARE;
}

// Rights whose king or rook is not on its home square are dropped.
int checked_castle(int rights) {
    if (board[E1] != WHITE_KING) rights &= ~(CASTLE_WK | CASTLE_WQ);
    if (board[H1] != WHITE_ROOK) rights &= ~CASTLE_WK;
    if (board[A1] != WHITE_ROOK) rights &= ~CASTLE_WQ;
    if (board[E8] != BLACK_KING) rights &= ~(CASTLE_BK | CASTLE_BQ);
    if (board[H8] != BLACK_ROOK) rights &= ~CASTLE_BK;
    if (board[A8] != BLACK_ROOK) rights &= ~CASTLE_BQ;
    return rights;
}

}  // namespace

int set_board(const char* fen) {
    clear_board();
    int r = 7, f = 0;
    const char* p = fen;

    // Piece placement; a blank separates ranks just like '/'.
    char last_separator = '\0';
    for (;; ++p) {
        const char ch = *p;
        if (ch == '\0') break;  // the NUL stands for the side to move
        if (ch == ' ' || ch == '/') {
            f = 0;
            if (--r < 0) {
                last_separator = ch;
                ++p;
                break;
            }
        } else if (ch >= '1' && ch <= '8') {
            const int d = ch - '0';
            if (f + d > 8) return fen_error();
            for (int i = 0; i < d; ++i) board[r * 16 + f + i] = EMPTY;
            f += d;
        } else if (const int code = piece_code_of(ch)) {
            if (f >= 8) return fen_error();
            board[r * 16 + f] = uint8_t(code);
            link_insert(code, r * 16 + f);
            if ((code & 7) == PAWN) pawn_set[code >> 3] |= square_bit(r * 16 + f);
            colour_set[code >> 3] |= square_bit(r * 16 + f);
            ++f;
        } else {
            return fen_error();
        }
    }

    // After a '/' ending the eighth rank, a digit or a piece letter would be a
    // ninth rank; after a blank the next character is the side to move, whatever it is.
    const char side_char = *p;
    if (last_separator == '/' && ((side_char >= '0' && side_char <= '9') || piece_code_of(side_char)))
        return fen_error();

    if (side_char == 'b') {
        side = BLACK;
        xside = WHITE;
    }
    castle = 0;

    // Castling field from the second character after the side to move.
    if (side_char != '\0' && p[1] != '\0') {
        const char* q = p + 2;
        bool ended = false;
        int examined = 0;
        for (; examined < 4; ++examined, ++q) {
            const char ch = *q;
            if (ch == '\0') {
                ended = true;
                break;
            }
            if (ch == ' ') break;
            if (ch == 'K') castle |= CASTLE_WK;
            else if (ch == 'Q') castle |= CASTLE_WQ;
            else if (ch == 'k') castle |= CASTLE_BK;
            else if (ch == 'q') castle |= CASTLE_BQ;
            else if (ch == '-') castle = 0;
        }
        // q is now the separator (examined or not).
        if (!ended && *q != '\0') {
            const char c1 = q[1];
            const char c2 = c1 != '\0' ? q[2] : '\0';
            if (c1 >= 'a' && c1 <= 'h' && c2 >= '1' && c2 <= '8')
                enpassant = checked_enpassant((c2 - '1') * 16 + (c1 - 'a'));
        }
    }

    castle = checked_castle(castle);
    hash_key = compute_key();
    key_names_position = true;
    return 0;
}

}  // namespace vossik
