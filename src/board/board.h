// SPDX-License-Identifier: GPL-3.0-or-later
// The position (layer 1, the bottom; includes no other folder): 0x88 board
// with guard entries, piece lists threaded through one link table, position
// state, Zobrist keys, ply stack, game history, FEN set-up and make/unmake.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

namespace vossik {

// ---- Colours, piece codes, squares -------------------------------------

enum Colour : int { WHITE = 0, BLACK = 1 };

// A piece code is colour * 8 + type; code >> 3 gives 0 white, 1 black,
// 2 EMPTY, 4 GUARD; code & 7 gives the type (0 for EMPTY and GUARD).
enum PieceType : int { PAWN = 1, KNIGHT = 2, BISHOP = 3, ROOK = 4, QUEEN = 5, KING = 6 };
// clang-format off
enum : int {
    WHITE_PAWN = 1, WHITE_KNIGHT, WHITE_BISHOP, WHITE_ROOK, WHITE_QUEEN, WHITE_KING,
    BLACK_PAWN = 9, BLACK_KNIGHT, BLACK_BISHOP, BLACK_ROOK, BLACK_QUEEN, BLACK_KING,
    EMPTY = 16,
    GUARD = 32,
};

enum Square : int {
    A1 = 0, B1, C1, D1, E1, F1, G1, H1,
    A8 = 112, B8, C8, D8, E8, F8, G8, H8,
    NO_SQUARE = 192,
};
// clang-format on

inline constexpr int LIST_HEAD = 176;  // head node of code c is LIST_HEAD + c
inline constexpr int LIST_END = 128;   // any link of 128 or more ends a list

inline constexpr bool on_board(int s) { return (s & 0x88) == 0; }
inline constexpr int file_of(int s) { return s & 15; }
inline constexpr int rank_of(int s) { return s >> 4; }

// Rank index of a square seen from each colour; 0 off the board.
inline constexpr std::array<std::array<int32_t, 128>, 2> relative_rank = [] {
    std::array<std::array<int32_t, 128>, 2> t{};
    for (int s = 0; s < 128; ++s)
        if (on_board(s)) {
            t[WHITE][s] = rank_of(s);
            t[BLACK][s] = 7 - rank_of(s);
        }
    return t;
}();

// Castling bits of `castle`.
enum : int { CASTLE_WK = 1, CASTLE_WQ = 2, CASTLE_BK = 4, CASTLE_BQ = 8 };

// ---- Move word ----------------------------------------------------------

// Bits 0-7 to-square, 8-15 from-square, 16-19 promotion field, 20-23 flags.
using Move = uint32_t;

enum : uint32_t {
    PROMO_KNIGHT = 1,
    PROMO_BISHOP = 2,
    PROMO_ROOK = 4,
    PROMO_QUEEN = 8,
    MOVE_CAPTURE = 0x100000,
    MOVE_EP = 0x200000,
    MOVE_PAWN = 0x400000,
    MOVE_CASTLE = 0x800000,
};

// The four castling moves: the king's step of two squares with MOVE_CASTLE.
enum : Move {
    CASTLING_WK = MOVE_CASTLE | E1 << 8 | G1,
    CASTLING_WQ = MOVE_CASTLE | E1 << 8 | C1,
    CASTLING_BK = MOVE_CASTLE | E8 << 8 | G8,
    CASTLING_BQ = MOVE_CASTLE | E8 << 8 | C8,
};

inline constexpr int move_to(Move m) { return int(m & 0xff); }
inline constexpr int move_from(Move m) { return int((m >> 8) & 0xff); }
inline constexpr int move_promo(Move m) { return int((m >> 16) & 0xf); }

// Piece type of the promotion field.
inline constexpr int promo_type[16] = {0, KNIGHT, BISHOP, 0, ROOK, 0, 0, 0, QUEEN, 0, 0, 0, 0, 0, 0, 0};

struct MoveEntry {
    Move move;
    int32_t score;
};

// Rook squares of a castling move, by the king's destination.
struct CastleRook {
    int from, to, code;
};

inline constexpr CastleRook castle_rook(int to) {
    switch (to) {
        case G1: return {H1, F1, WHITE_ROOK};
        case C1: return {A1, D1, WHITE_ROOK};
        case G8: return {H8, F8, BLACK_ROOK};
        default: return {A8, D8, BLACK_ROOK};
    }
}

// ---- Board and piece lists ------------------------------------------------

// Both arrays cover indices -64..191; index s lives at entry 64 + s.
extern uint8_t board_area[256];
inline constexpr uint8_t* board = board_area + 64;

struct Link {
    uint8_t next;
    uint8_t prev;
};
extern Link link_area[256];
inline constexpr Link* piece_links = link_area + 64;

// Position state.
extern int castle;
extern int side;
extern int xside;
extern int enpassant;
extern int fifty;
extern int ply;
extern uint64_t hash_key;
// True when hash_key names the position: set up from a whole FEN and changed
// by moves since. After clear_board (and so after a FEN error) the key starts
// at 0 and then tells only what the moves changed, so two different boards
// can share one key.
extern bool key_names_position;
// Square sets beside the 0x88 board: bit rank * 8 + file stands for square
// rank * 16 + file (square_bit, bit_index, square_of_bit), so the steps +1,
// +15, +16 and +17 raise the bit index by 1, 7, 8 and 9, and the nearest
// piece along a ray is one bit scan up (steps above 0) or down. They answer
// "which squares hold a piece" and "where does a ray stop" for the
// generators and the check tests, where a walk on the board ends on a square
// that depends on the position, a branch the processor often mispredicts.
// The board and the piece lists stay the position (the lists' order is the
// move order); the attack maps keep an occupancy of their own, which
// make_maps takes over from the parent's one square at a time. Kept by
// make/unmake (a null move leaves them), checked by board_consistent.
//
// Pawn squares of each colour.
extern uint64_t pawn_set[2];
// Squares holding a piece of each colour.
extern uint64_t colour_set[2];
inline uint64_t occupied_set() { return colour_set[WHITE] | colour_set[BLACK]; }

// Bit of an on-board square in a square set: rank * 8 + file.
inline constexpr uint64_t square_bit(int s) { return uint64_t(1) << ((s + (s & 7)) >> 1); }
inline constexpr int bit_index(int s) { return (s + (s & 7)) >> 1; }
inline constexpr int square_of_bit(int i) { return i + (i & 56); }
// The bits of a square set, counted and scanned: the one set of helpers of
// every layer. The scans take a set that is not empty: they have no case for
// 0, which std::countr_zero and countl_zero test for on a target without BMI.
inline constexpr int lowest_bit(uint64_t set) { return __builtin_ctzll(set); }
inline constexpr int highest_bit(uint64_t set) { return 63 - __builtin_clzll(set); }
// By shifts and adds: std::popcount is a library call in g++ where the target
// has no popcnt instruction (the release builds do not assume one).
inline constexpr int bit_count(uint64_t set) {
    set -= (set >> 1) & 0x5555555555555555ULL;
    set = (set & 0x3333333333333333ULL) + ((set >> 2) & 0x3333333333333333ULL);
    set = (set + (set >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return int((set * 0x0101010101010101ULL) >> 56);
}
// The bits of a number below 16 by a table, one load where the evaluation
// counts four squares at a time.
inline constexpr int bit_count_below_16(unsigned four) {
    constexpr uint8_t bits[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
    return bits[four];
}
// square_bit by table, one load where make/unmake would compute it on every move.
inline constexpr std::array<uint64_t, 128> square_bits = [] {
    std::array<uint64_t, 128> t{};
    for (int s = 0; s < 128; ++s)
        if (on_board(s)) t[s] = square_bit(s);
    return t;
}();

void clear_board();

// Zero-fills the objects of a subsystem's reset, except at its first call:
// at start-up static storage is zero already, and pages left untouched stay
// out of the resident set.
template <class... T>
inline void zero_after_first_reset(bool& reset_before, T&... objects) {
    if (reset_before) (std::memset(&objects, 0, sizeof objects), ...);
    reset_before = true;
}
// The position subsystem as at start-up: the ply stack and the game history
// empty, search_ply 0, the start position set up.
void reset_board();

inline void link_insert(int code, int s) {
    const int h = LIST_HEAD + code;
    const int f = piece_links[h].next;
    piece_links[s].prev = uint8_t(h);
    piece_links[s].next = uint8_t(f);
    piece_links[f].prev = uint8_t(s);
    piece_links[h].next = uint8_t(s);
}

inline void link_remove(int s) {
    const int p = piece_links[s].prev;
    const int n = piece_links[s].next;
    piece_links[p].next = uint8_t(n);
    piece_links[n].prev = uint8_t(p);
    piece_links[s].next = 0;
    piece_links[s].prev = 0;
}

inline void link_relocate(int f, int t) {
    piece_links[t] = piece_links[f];
    const int n = piece_links[t].next;
    const int p = piece_links[t].prev;
    piece_links[n].prev = uint8_t(t);
    piece_links[p].next = uint8_t(t);
    piece_links[f].next = 0;
    piece_links[f].prev = 0;
}

// First square of the list of a piece code (>= LIST_END when empty).
inline int list_first(int code) { return piece_links[LIST_HEAD + code].next; }
inline int king_square(int colour) { return list_first(colour * 8 + KING); }

// Iterate a piece list: for (int s = list_first(c); s < LIST_END; s = piece_links[s].next)

// ---- Zobrist keys -------------------------------------------------------------

extern const std::array<std::array<uint64_t, 128>, 15> piece_keys;
extern const std::array<uint64_t, 16> castle_keys;
inline constexpr uint64_t side_key = 0x2c09389704482d4fULL;

// Key of the current position from scratch.
uint64_t compute_key();

// ---- Ply stack, move buffer, game history -------------------------------------

inline constexpr int PLY_STACK_SIZE = 60;
inline constexpr int MOVES_PER_PLY = 512;  // more than any position with 16 pieces a side has
inline constexpr int MOVE_BUFFER_SIZE = PLY_STACK_SIZE * MOVES_PER_PLY;
inline constexpr int HISTORY_SIZE = 2048;
// Moves entered from outside stop this far from the end of the history, so
// that a search from the last position still has room for its whole line.
inline constexpr int HISTORY_RESERVE = 64;

// A piece and the square it stands on.
struct PieceOnSquare {
    uint8_t code;
    uint8_t square;
};

// What a move changed on the board, written by make_move into the record of
// the ply it is made at, so that the next ply's attack maps can be made from
// this ply's without the board before the move. A move takes at most two
// pieces off their squares (the mover and a captured piece or a castling
// rook) and puts at most two on squares (the mover or the piece a pawn
// promotes to, and the castling rook). It empties at most two squares (the
// mover's and the rook's, or the mover's and that of a pawn taken en
// passant) and fills at most two (the mover's new square unless it captured
// there, and the rook's): 16 bytes besides the key. The mover is entry 0 of `left` and of `arrived`; the counts
// say how many entries hold something, all 0 for the null move.
struct BoardDelta {
    uint64_t key_after;  // the key of the position the move led to
    PieceOnSquare left[2];
    PieceOnSquare arrived[2];
    uint8_t vacated[2];
    uint8_t filled[2];
    // In this order, so that make_move's changes of two neighbours are one store.
    uint8_t vacated_count;
    uint8_t left_count;
    uint8_t filled_count;
    uint8_t arrived_count;
};

// The board's record of a ply. The rest of a ply's state has other owners: the
// attack maps (ply_maps), the evaluation's piece counts (eval_output, of the
// position evaluated last) and the node's search state, killers, pick cursors
// and extension (search_stack). One cache line a record, so that make_move
// writes one line of it and its index is a shift. Each field has one writer:
//   material      copied at a make into the next record (make_move, the null
//                 move), changed there by a capture or a promotion; ply 0's
//                 recomputed by reset_search_ply
//   list_begin    the next record's written where this ply's list ends
//                 (close_move_list: the generators, the null move's empty
//                 list); ply 0's reset by restart_move_list
//   saved_*, delta  written by the move made at this ply, read by its unmake
// Nothing here is read from one search into the next.
struct alignas(64) PlyRecord {
    // Non-king material on the board at this ply.
    int32_t material;
    int32_t list_begin;  // where this ply's move list starts in move_buffer
    // The undo state of the move made at this ply (the null move leaves the
    // pawn sets out) and what it changed on the board.
    int32_t saved_fifty;
    uint8_t saved_enpassant;  // a square or NO_SQUARE
    uint8_t saved_castle;     // CASTLE_ bits
    uint64_t saved_hash_key;
    uint64_t saved_pawn_set[2];
    BoardDelta delta;
};
static_assert(sizeof(PlyRecord) == 64);

// The piece the move made at a ply captured, for a move that captures: the
// second piece that left its square.
inline int captured_piece(const PlyRecord& r) { return r.delta.left[1].code; }

struct HistoryEntry {
    Move move;
    uint64_t key;
};

extern int search_ply;
// One spare record past the last ply so that a generator run at the last ply
// has a place for the end of its list.
extern PlyRecord ply_stack[PLY_STACK_SIZE + 1];
extern MoveEntry move_buffer[MOVE_BUFFER_SIZE];
extern HistoryEntry game_history[HISTORY_SIZE];

// The position occurred before since the last capture or pawn move (the
// game-history entries ply - fifty to ply - 1 hold the earlier keys).
inline bool repeats_position() {
    for (int i = ply - fifty; i < ply; ++i)
        if (game_history[i].key == hash_key) return true;
    return false;
}

// Entries of the list of the current ply: [list_begin of this ply, list_begin of the next).
inline int list_start() { return ply_stack[search_ply].list_begin; }
inline int list_end() { return ply_stack[search_ply + 1].list_begin; }

// The current position becomes ply 0 of the ply stack, with its material; the
// game history keeps its moves (a new game, a set-up, each move of a UCI
// position, a search, the best-move report, the console's perft and
// evasions). The only place search_ply is reset.
void reset_search_ply();
// The current ply's move list starts at the buffer's start again, over the lists
// of the plies below, which nothing reads any more (the console's commands that
// list or parse moves, so that moves made one by one never fill the buffer).
// The only place a list_begin is reset.
inline void restart_move_list() { ply_stack[search_ply].list_begin = 0; }
// The current ply's list ends at entry `end`, where the next ply's begins:
// the generators' end of a list, and the null move's empty one.
inline void close_move_list(int end) { ply_stack[search_ply + 1].list_begin = end; }

// ---- FEN set-up -------------------------------------------------------------------

inline constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 2";

// Sets up the position of a FEN text; 0 on success, -1 after "FEN error ".
int set_board(const char* fen);

// ---- Make and unmake ------------------------------------------------------------

// Plays a pseudo-legal move of the side to move on the board, the piece
// lists, the square sets and the key. Saves the undo state (en passant,
// castling, fifty, key, pawn sets) and the board delta, which names the captured piece, in ply_stack[search_ply],
// gives the next record its material, raises search_ply and ply, writes
// the move and new key into the history, and swaps side and xside. It does
// not test legality: the caller tests the mover's king.
void make_move(Move move);
// Takes back the move made last from this position (the same move word): the
// board, the square sets, the position state, the key and search_ply are as
// before it, but not the piece lists' order: a captured piece comes back at
// the head of its list, and a promoted pawn at the head of the pawns'. A
// caller outside the search that makes and unmakes moves puts the order back
// itself (the lists' order is the move order).
void unmake_move(Move move);

// The null move: passes the turn without touching the board or the piece
// lists. Saves en passant, castling, fifty and key in this ply's record
// (an empty delta), enters the next ply with the side key flipped, en passant
// cleared, fifty + 1 and a history entry of move 0; the next record starts
// its list where this ply's starts and takes this ply's material.
void make_null_move();
// Takes make_null_move back: the state of the ply it was made at.
void unmake_null_move();

// Centipawns by piece code; EMPTY (16) reads 0. The material of a position
// (PlyRecord::material, kept by make_move) and the victim and attacker values
// of the move order and the search's pruning; the evaluation takes its piece
// values from here (KNIGHT_VALUE ..., eval.h). The exchange tables count in
// whole pawns instead (piece_units, eval.h), to fit their bytes.
inline constexpr int32_t piece_value[17] = {0,   100, 330, 330, 530,  1050,  10000, 0, 0,
                                            100, 330, 330, 530, 1050, 10000, 0,     0};

// Sum of piece_value over the non-king pieces on the board.
int32_t board_material();

// Piece lists agree with the board.
bool board_consistent();

}  // namespace vossik
