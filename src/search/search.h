// Search: transposition table, iterative deepening and the root loop, the
// principal variation search, quiescence, move ordering and the PV table.
#pragma once

#include <cstdint>

#include "board/board.h"

namespace vossik {

inline constexpr int32_t INF_SCORE = 32767;
inline constexpr int32_t MATE_BOUND = 32468;  // magnitude of a mate score
// Beyond it a score is a mate within 200 plies: reported as "mate N", and a
// null-move score below its negative is a mate threat.
inline constexpr int32_t MATE_SCORE_BOUND = INF_SCORE - 200;

// ---- Search state ----------------------------------------------------------------

extern int64_t nodes;
extern int stop_flag;
extern int iter_depth;
extern uint32_t start_time;
extern int32_t root_best;
extern int32_t root_moves;

// Statistics counters; `check` counts from program start.
// Kept as unsigned so that they wrap; printed as signed 32-bit numbers.
extern uint32_t check, prom, p7, single, mt, kt, simple, iid_cnt;

// The search as at start-up: node count, statistics, history, PV table and
// table age zero, and a new empty table of the start-up size in place of the
// old one (the killers live in the ply stack, which reset_board empties).
void reset_search();

void init_search();
void iterate();
int search_root(int depth, int alpha, int beta);
int search(int depth, int alpha, int beta, int null_ok);
int quiesce(int depth, int alpha, int beta);
// The console statistics lines printed after a console search.
void print_statistics();

// ---- Transposition table ---------------------------------------------------------

enum : int { BOUND_UPPER = 1, BOUND_LOWER = 2, BOUND_EXACT = 3 };

struct HashEntry {
    uint64_t key;
    int16_t depth;
    int16_t score;
    uint32_t word;  // move in bits 0-23, bound 24-25, age 26-31
};
static_assert(sizeof(HashEntry) == 16);

inline constexpr int32_t STARTUP_HASH_COUNT = 262144;

extern HashEntry* hash_table;
extern int32_t hash_count;
extern uint32_t search_age;

// The start-up table (STARTUP_HASH_COUNT entries) and a table of `megabytes`;
// each releases the table before it and starts empty.
void alloc_hash();
void resize_hash(int megabytes);

struct HashProbe {
    bool cutoff;    // the node ends with `score`
    int32_t score;
    Move move;      // hash move, 0 when none
    bool no_null;   // a BOUND_UPPER entry below beta forbids the null move
};
HashProbe probe_hash(int depth, int alpha, int beta);
// Starts loading the entry of the current key into the cache, for a probe
// that follows shortly; changes nothing.
void prefetch_hash();
// The same for the position after a move, before it is made.
void prefetch_hash_after(Move move);
void store_hash(int depth, int score, int bound, Move move);

// ---- Move ordering ---------------------------------------------------------------

extern uint32_t history[2][128][128];
extern uint32_t hist;

// Division of 32-bit numbers by one divisor d >= 2 through its reciprocal
// ceil(2^64 / d): the high half of n times it is n / d, exactly, for every
// 32-bit n (the error of the rounding stays below 1 / d). Two multiplications
// instead of a division for every move of a list.
constexpr uint64_t reciprocal_of(uint32_t d) { return UINT64_MAX / d + 1; }
constexpr uint32_t divide_by_reciprocal(uint32_t n, uint64_t reciprocal) {
    const uint64_t high = uint64_t(n) * (reciprocal >> 32);
    const uint64_t low = uint64_t(n) * (reciprocal & 0xffffffffu);
    return uint32_t((high + (low >> 32)) >> 32);
}

void score_moves(Move hash_move);
Move pick_move();
void record_cutoff(Move move, int score, int depth);

// ---- PV table and reports -----------------------------------------------------------

inline constexpr int PV_SIZE = 60;
extern Move pv_table[PV_SIZE][PV_SIZE];
extern int32_t pv_length[PV_SIZE];

// Copies the child's row below move m into the row of ply p.
inline void update_pv(int p, Move m) {
    for (int k = p + 1; k < pv_length[p + 1]; ++k) pv_table[p][k] = pv_table[p + 1][k];
    pv_length[p] = pv_length[p + 1];
    pv_table[p][p] = m;
}

void print_pv(int score);

}  // namespace vossik
