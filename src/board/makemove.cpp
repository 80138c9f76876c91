// SPDX-License-Identifier: GPL-3.0-or-later
// Make and unmake of moves and of the null move, with the board delta each move records.
#include <array>
#include <cassert>

#include "board/board.h"

namespace vossik {

namespace {

// Rights that survive a move to a square (a corner loses its rook's right)
// and from a square (the king's square loses both).
constexpr auto castle_keep_to = [] {
    std::array<uint8_t, 128> t{};
    for (auto& v : t) v = 15;
    t[A1] = uint8_t(~CASTLE_WQ & 15);
    t[H1] = uint8_t(~CASTLE_WK & 15);
    t[A8] = uint8_t(~CASTLE_BQ & 15);
    t[H8] = uint8_t(~CASTLE_BK & 15);
    return t;
}();

constexpr auto castle_keep_from = [] {
    // Starts from the corner masks, as a rook leaving its corner costs the same right as one
    // captured there: h1 takes h8 clears CASTLE_WK here and CASTLE_BK through the other table.
    std::array<uint8_t, 128> t = castle_keep_to;
    t[E1] = uint8_t(~(CASTLE_WK | CASTLE_WQ) & 15);
    t[E8] = uint8_t(~(CASTLE_BK | CASTLE_BQ) & 15);
    return t;
}();

}  // namespace

// Walks the piece lists and adds both colours into one sum, without kings, to check the running
// material kept in PlyRecord.
int32_t board_material() {
    int32_t sum = 0;
    for (int code = 1; code < 15; ++code) {
        if ((code & 7) == KING) continue;
        for (int s = list_first(code); s < LIST_END; s = piece_links[s].next) sum += piece_value[code];
    }
    return sum;
}

void make_move(Move move) {
    const int from = move_from(move);
    const int to = move_to(move);
    PlyRecord& r = ply_stack[search_ply];
    PlyRecord& n = ply_stack[search_ply + 1];
#ifndef NDEBUG
    // Checked as changes: after a FEN error the key starts from 0, not from the board.
    const int32_t material_before = board_material();
    const uint64_t scratch_key_before = compute_key();
#endif

    r.saved_enpassant = uint8_t(enpassant);
    r.saved_castle = uint8_t(castle);
    r.saved_fifty = fifty;
    r.saved_hash_key = hash_key;
    r.saved_pawn_set[WHITE] = pawn_set[WHITE];
    r.saved_pawn_set[BLACK] = pawn_set[BLACK];
    n.material = r.material;
    // The delta: the mover leaves `from` and arrives on `to`, which fills
    // unless it held a captured piece; the branches below add the rest and
    // give a promotion its piece.
    const int piece = board[from];
    BoardDelta& d = r.delta;
    d.left[0] = PieceOnSquare{uint8_t(piece), uint8_t(from)};
    d.arrived[0] = PieceOnSquare{uint8_t(piece), uint8_t(to)};
    d.vacated[0] = uint8_t(from);
    d.filled[0] = uint8_t(to);
    d.vacated_count = d.left_count = d.filled_count = d.arrived_count = 1;

    enpassant = NO_SQUARE;
    ++search_ply;
    fifty = (move & (MOVE_CAPTURE | MOVE_PAWN)) ? 0 : fifty + 1;

    uint64_t key = hash_key ^ side_key ^ piece_keys[piece][from];

    if (move & MOVE_CAPTURE) {
        int captured = board[to];
        if (move & MOVE_EP) {
            const int c = side == WHITE ? to - 16 : to + 16;
            link_remove(c);
            captured = side == WHITE ? BLACK_PAWN : WHITE_PAWN;
            board[c] = EMPTY;
            key ^= piece_keys[captured][c];
            pawn_set[xside] ^= square_bit(c);
            colour_set[xside] ^= square_bits[c];
            d.left[1] = PieceOnSquare{uint8_t(captured), uint8_t(c)};
            d.vacated[1] = uint8_t(c);
            d.vacated_count = 2;
            d.left_count = 2;
        } else {
            link_remove(to);
            key ^= piece_keys[captured][to];
            if ((captured & 7) == PAWN) pawn_set[xside] ^= square_bit(to);
            colour_set[xside] ^= square_bits[to];
            d.left[1] = PieceOnSquare{uint8_t(captured), uint8_t(to)};
            d.left_count = 2;
            d.filled_count = 0;
        }
        n.material -= piece_value[captured];
    }

    if (const int promo = move_promo(move)) {
        const int np = side * 8 + promo_type[promo];
        board[to] = uint8_t(np);
        link_remove(from);
        link_insert(np, to);
        key ^= piece_keys[np][to];
        n.material += piece_value[np] - piece_value[WHITE_PAWN];
        d.arrived[0].code = uint8_t(np);
    } else {
        board[to] = uint8_t(piece);
        link_relocate(from, to);
        key ^= piece_keys[piece][to];
    }
    board[from] = EMPTY;
    colour_set[side] ^= square_bits[from] | square_bits[to];
    if ((piece & 7) == PAWN) pawn_set[side] ^= square_bit(from) ^ (board[to] == piece ? square_bit(to) : 0);

    if (move & MOVE_CASTLE) {
        const CastleRook rook = castle_rook(to);
        board[rook.from] = EMPTY;
        board[rook.to] = uint8_t(rook.code);
        link_relocate(rook.from, rook.to);
        colour_set[side] ^= square_bits[rook.from] | square_bits[rook.to];
        key ^= piece_keys[rook.code][rook.from] ^ piece_keys[rook.code][rook.to];
        d.left[1] = PieceOnSquare{uint8_t(rook.code), uint8_t(rook.from)};
        d.arrived[1] = PieceOnSquare{uint8_t(rook.code), uint8_t(rook.to)};
        d.vacated[1] = uint8_t(rook.from);
        d.filled[1] = uint8_t(rook.to);
        d.vacated_count = d.left_count = d.filled_count = d.arrived_count = 2;
    }

    if (piece == WHITE_PAWN && to == from + 32) enpassant = from + 16;
    else if (piece == BLACK_PAWN && to == from - 32) enpassant = from - 16;

    if (castle) {
        castle &= castle_keep_from[from] & castle_keep_to[to];
        if (castle != r.saved_castle) key ^= castle_keys[r.saved_castle] ^ castle_keys[castle];
    }
    hash_key = key;
    d.key_after = key;

    side ^= 1;
    xside ^= 1;
    ++ply;
    game_history[ply] = HistoryEntry{move, hash_key};

    assert(board_consistent());
    assert(n.material - r.material == board_material() - material_before);
    assert((hash_key ^ r.saved_hash_key) == (compute_key() ^ scratch_key_before));
}

void unmake_move(Move move) {
    const int from = move_from(move);
    const int to = move_to(move);

    --search_ply;
    side ^= 1;
    xside ^= 1;
    --ply;
    const PlyRecord& r = ply_stack[search_ply];
    enpassant = r.saved_enpassant;
    castle = r.saved_castle;
    fifty = r.saved_fifty;
    hash_key = r.saved_hash_key;
    pawn_set[WHITE] = r.saved_pawn_set[WHITE];
    pawn_set[BLACK] = r.saved_pawn_set[BLACK];

    const int q = board[to];
    board[to] = EMPTY;
    colour_set[side] ^= square_bits[from] | square_bits[to];
    if (move_promo(move)) {
        link_remove(to);
        link_insert(side * 8 + PAWN, from);
        board[from] = uint8_t(side * 8 + PAWN);
    } else {
        link_relocate(to, from);
        board[from] = uint8_t(q);
    }

    if (move & MOVE_CAPTURE) {
        if (!(move & MOVE_EP)) {
            const int captured = captured_piece(r);
            board[to] = uint8_t(captured);
            link_insert(captured, to);
            colour_set[xside] ^= square_bits[to];
        } else if (rank_of(to) == 5) {
            link_insert(BLACK_PAWN, to - 16);
            board[to - 16] = BLACK_PAWN;
            colour_set[BLACK] ^= square_bits[to - 16];
        } else {
            link_insert(WHITE_PAWN, to + 16);
            board[to + 16] = WHITE_PAWN;
            colour_set[WHITE] ^= square_bits[to + 16];
        }
    }

    if (move & MOVE_CASTLE) {
        const CastleRook rook = castle_rook(to);
        board[rook.to] = EMPTY;
        board[rook.from] = uint8_t(rook.code);
        link_relocate(rook.to, rook.from);
        colour_set[side] ^= square_bits[rook.from] | square_bits[rook.to];
    }

    assert(board_consistent());
}

void make_null_move() {
    PlyRecord& r = ply_stack[search_ply];
    PlyRecord& n = ply_stack[search_ply + 1];
    r.saved_enpassant = uint8_t(enpassant);
    r.saved_castle = uint8_t(castle);
    r.saved_fifty = fifty;
    r.saved_hash_key = hash_key;
    r.delta.vacated_count = r.delta.left_count = r.delta.filled_count = r.delta.arrived_count = 0;
    close_move_list(r.list_begin);  // nothing generated at the null move's ply

    side ^= 1;
    xside ^= 1;
    ++search_ply;
    ++ply;
    enpassant = NO_SQUARE;
    ++fifty;
    hash_key ^= side_key;
    game_history[ply] = HistoryEntry{0, hash_key};
    r.delta.key_after = hash_key;
    n.material = r.material;
}

void unmake_null_move() {
    --search_ply;
    --ply;
    side ^= 1;
    xside ^= 1;
    const PlyRecord& r = ply_stack[search_ply];
    enpassant = r.saved_enpassant;
    castle = r.saved_castle;
    fifty = r.saved_fifty;
    hash_key = r.saved_hash_key;
}

}  // namespace vossik
