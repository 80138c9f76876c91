// SPDX-License-Identifier: GPL-3.0-or-later
// Search (layer 5, above board, attacks, movegen and eval): transposition
// table, iterative deepening and the root loop, the principal variation
// search, quiescence, move ordering and the PV table.
#pragma once

#include <cstdint>

#include "board/board.h"

namespace vossik {

// Scores: a side mated at ply p scores p - INF_SCORE, so a mate n plies from
// the root is INF_SCORE - n. The mate thresholds, all of them, by the plies
// to the mate they allow:
inline constexpr int32_t INF_SCORE = 32767;
// At or beyond it (299 plies) the table stores a score as a mate counted from
// its own ply and gives it back counted from the probing one.
inline constexpr int32_t MATE_BOUND = INF_SCORE - 299;
// Beyond it (200 plies) a score is reported as "mate N", and a null-move
// score below its negative is a mate threat.
inline constexpr int32_t MATE_SCORE_BOUND = INF_SCORE - 200;
// At or beyond it (99 plies) a cutoff move becomes the mate killer, not a killer.
inline constexpr int32_t MATE_KILLER_BOUND = INF_SCORE - 99;

// Depths are in quarter plies: one ply is 4, and extensions come in quarters.
inline constexpr int ONE_PLY = 4;
// No node beyond this ply searches: the quiescence search ends every line by
// ply 51, where the ply stack, the attack maps and the PV table end.
inline constexpr int MAX_SEARCH_PLY = 50;
// The searchers poll input when the node count is a multiple of 8192.
inline constexpr int64_t POLL_MASK = 8191;

// ---- The search and the shell ------------------------------------------------------

// Bits of a search's mode: one that the clock does not end, released by stop
// (infinite) or by stop or ponderhit (pondering). GO_TIMED, no bit, is a
// search the clock ends.
enum : int { GO_TIMED = 0, GO_INFINITE = 1, GO_PONDER = 2, GO_UNTIMED = GO_INFINITE | GO_PONDER };

// The one way into a running search from outside. The shell that runs the
// search owns it: it sets it up before the search, raises `stop` (a stop
// command, the clock) and clears mode bits (stop, ponderhit) from its poll.
// The search only reads it: the stop after each poll, the mode where it decides.
struct SearchChannel {
    int stop;
    int mode;  // GO_ bits
};

// How the iterations run. GAME: an aspiration window of +-100 around the
// previous score, searched again in the full window when the score falls
// outside (the failed window reported); a report at each iteration's end from
// iteration 3; a timed search stops after iteration 4 or later at a forced
// single reply to a check. FIXED (the bench and the signature): the full
// window at every iteration, a report at each iteration's end from iteration
// 6, every iteration searched.
enum class Iterations { GAME, FIXED };

// What a search is asked for, handed over by value when it starts.
struct SearchLimits {
    int depth;            // the last iteration
    uint32_t start_time;  // the clock when the search began, ms: the reports' time counts from it
    Iterations iterations;
};

// Why a report was sent.
enum class ReportReason {
    NEW_BEST,       // a new best move at the root, from iteration 3
    FAILED_WINDOW,  // the score fell outside the aspiration window
    ITERATION,      // an iteration ended
    FINISHED,       // the search is over: its last line
};

inline constexpr int PV_SIZE = 60;

// A report of the search to its shell: everything the shell prints of it.
struct SearchReport {
    ReportReason reason;
    int depth;        // the iteration
    int score;        // from the root's side to move
    int64_t nodes;    // searched so far
    int32_t time;     // ms since the search began
    int line_length;  // the moves of `line` (the root's row of the PV table)
    Move line[PV_SIZE];
};

// The shell's side of a search: the search polls input and the clock and
// reports through these, and neither prints nor reads the shell's state.
struct SearchShell {
    // When the node count is a multiple of POLL_MASK + 1: input, the clock,
    // the periodic node report (of `searched` nodes); it may raise the channel's stop.
    void (*poll)(int64_t searched);
    // A report: a new best move, a failed window, an iteration's end, and the end.
    void (*report)(const SearchReport& report);
    // The clock the reports' time is read on, ms.
    uint32_t (*clock)();
    const SearchChannel* channel;
};
inline void no_poll(int64_t) {}
inline void no_report(const SearchReport&) {}
inline uint32_t no_clock() { return 0; }
// The channel of searches that nothing stops.
inline constexpr SearchChannel quiet_channel{0, GO_TIMED};
// A shell that neither polls nor reports, for searches run from tests and tools.
inline constexpr SearchShell quiet_shell{no_poll, no_report, no_clock, &quiet_channel};
// The shell of the search that runs (or ran last).
extern const SearchShell* search_shell;

// ---- Search state ----------------------------------------------------------------

extern int64_t nodes;
// The search is stopping: the channel's stop, latched at a poll (and raised
// by tests directly); init_search clears it.
extern int stop_flag;
extern int iter_depth;
extern int32_t root_best;
extern int32_t root_moves;

// The search's record of a ply, beside the board's (ply_stack), the attack
// maps (ply_maps) and the evaluation's (eval_output). Nothing is copied at a
// make. Each field has one writer:
//   killer1, killer2, mate_killer  record_cutoff; persist between searches
//   pick_first, pick_last,         start_pick (from score_moves and the
//   only_zero_left                 quiescence's scoring), narrowed by pick_move;
//                                  recomputed at each node that picks
//   extension                      write_extension; persists between searches
// Everything here is cleared only at a reset (reset_search).
struct alignas(32) SearchPly {
    // Cutoff moves of this ply: the last two, and the last with a mate score.
    Move killer1;
    Move killer2;
    Move mate_killer;
    // The pick's range in this ply's list: its first entry (the list's start,
    // kept here beside the cursor) and the last entry not yet picked, below
    // the first when all are.
    int32_t pick_first;
    int32_t pick_last;
    bool only_zero_left;  // the last pick scored 0: no unpicked score is above 0
    // The last extension written for this ply: by a parent below the root,
    // the extension of the move it searches into this ply; by the node, that
    // of each move of its own (0 for a futile move counted unmade) into its
    // own entry and its child's. A node that is no PV node reads it at its
    // start as "the move here was not extended"; at ply 1, which the root
    // never writes, that is what the nodes at ply 1 before it wrote last (the
    // fixed-depth searches depend on it).
    int32_t extension;
};
extern SearchPly search_stack[PLY_STACK_SIZE];

// Statistics counters, printed after a console search. Kept as unsigned so
// that they wrap; printed as signed 32-bit numbers. Each extension trigger
// counts the moves it extended:
struct SearchStats {
    uint32_t check;    // checking moves; counts from program start (init_search keeps it)
    uint32_t prom;     // queen promotions
    uint32_t p7;       // pawn moves to the mover's seventh rank
    uint32_t single;   // single replies to a check
    uint32_t mt;       // moves of a node under a mate threat (the null move was mated)
    uint32_t simple;   // captures of the last piece, leaving a pawn ending
    uint32_t iid_cnt;  // internal iterative deepening searches
};
extern SearchStats stats;

// The search as at start-up: its per-search and its persistent state cleared
// (root.cpp lists both groups; search_stack, killers and all, is persistent);
// the table's memory is the shell's: it hands a table over with use_hash_table.
void reset_search();

// Polls the shell and takes a stop it raised.
inline void poll_shell() {
    search_shell->poll(nodes);
    if (search_shell->channel->stop) stop_flag = 1;
}

// Starts a search: clears the per-search state (the stop flag, nodes, the
// statistics but `check`, history, the PV table, ...), raises the table age,
// makes the current position ply 0 (reset_search_ply, with its material);
// polls and reports go to `shell`.
void init_search(const SearchShell& shell = quiet_shell);
// The whole search of the current position, the one driver of the
// iterations (a go, a console search, the bench, the signature): init_search,
// then iterations 1 to limits.depth of search_root as limits.iterations says,
// until the last iteration or the stop flag. Reports through `shell`, the
// last report (FINISHED) returned too; the best move is pv_table[0][0]. The
// position is as on entry.
SearchReport iterate(SearchLimits limits, const SearchShell& shell);
// One iteration at the root: every legal move searched to `depth` (quarter
// plies; checks extended by one ply) by principal variation search in the
// window (alpha, beta). Updates root_best, root_moves and row 0 of the PV
// table, reports each new best move from iteration 3 (iter_depth), and
// returns the best score (fail-soft; after a stop, the best so far).
int search_root(int depth, int alpha, int beta);
// The principal variation search of a node below the root at search_ply:
// `depth` in quarter plies (3 or less goes to quiesce), the window (alpha,
// beta), null_ok 1 when a null move may be tried. Returns the score from
// the side to move's view, fail-soft (it may lie outside the window). With
// the stop flag set it returns 0 on entry, and at once with what it has when
// the flag comes up during its moves (the caller discards it). Stores the result
// in the table and updates killers, history and this ply's PV row; the
// position and search_ply are as on entry.
int search(int depth, int alpha, int beta, int null_ok);
// The principal variation search of a made move, the step of the move loops of
// search_root and search: the first move with the full window, the others
// with a null window at alpha and again with the full one when they land
// inside, but not once the stop flag is up: the caller discards the score,
// and a search entered then would only poll the shell once more.
[[gnu::always_inline]] inline int search_made_move(int depth, int alpha, int beta, bool first) {
    if (first) return -search(depth, -beta, -alpha, 1);
    const int score = -search(depth, -alpha - 1, -alpha, 1);
    if (alpha < score && score < beta && !stop_flag) return -search(depth, -beta, -alpha, 1);
    return score;
}
// The quiescence search: the stand-pat evaluation, then captures filtered
// by exchange (all evasions when in check) in the window (alpha, beta).
// Returns a score, fail-hard below (at least alpha) and fail-soft above, or
// the mate score when in check without an evasion; 0 when entered with the
// stop flag set. Nothing is stored in the table; the position is as on entry.
int quiesce(int depth, int alpha, int beta);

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

// A 64-bit key modulo a count n >= 2 without a division, through the
// reciprocal m = floor(2^64 / n): the high half of key times m is key / n or
// one less, so one conditional subtraction leaves the exact remainder.
constexpr uint64_t remainder_reciprocal(uint64_t n) { return UINT64_MAX / n + (UINT64_MAX % n == n - 1); }
// The high half of a * b from four 32 x 32 -> 64-bit products; no sum carries
// out of 64 bits.
constexpr uint64_t mul_high_halves(uint64_t a, uint64_t b) {
    const uint64_t a_lo = uint32_t(a), a_hi = a >> 32, b_lo = uint32_t(b), b_hi = b >> 32;
    const uint64_t lo_lo = a_lo * b_lo, hi_lo = a_hi * b_lo, lo_hi = a_lo * b_hi;
    const uint64_t middle = (lo_lo >> 32) + uint32_t(hi_lo) + lo_hi;
    return a_hi * b_hi + (hi_lo >> 32) + (middle >> 32);
}
// One multiply where the target has a 64-bit one that gives the high half.
// WebAssembly has none (its 128-bit product is the compiler's runtime routine,
// which costs more than the four products), nor has a compiler without the
// 128-bit type.
constexpr uint64_t mul_high(uint64_t a, uint64_t b) {
#if defined(__SIZEOF_INT128__) && !defined(__wasm__)
    return uint64_t((unsigned __int128)a * b >> 64);
#else
    return mul_high_halves(a, b);
#endif
}
constexpr uint64_t remainder_by_reciprocal(uint64_t key, uint64_t n, uint64_t reciprocal) {
    const uint64_t q = mul_high(key, reciprocal);
    const uint64_t r = key - q * n;
    return r >= n ? r - n : r;
}

extern HashEntry* hash_table;
extern int32_t hash_count;
extern uint32_t search_age;

// Takes `count` entries of zero-filled memory as the table (the shell's
// alloc_hash and resize_hash own the memory).
void use_hash_table(HashEntry* table, int32_t count);

struct HashProbe {
    bool cutoff;  // the node ends with `score`
    int32_t score;
    Move move;     // hash move, 0 when none
    bool no_null;  // a BOUND_UPPER entry below beta forbids the null move
};
// Looks up the current position's key. Gives the stored move as the hash
// move (0 when the entry holds another key), forbids the null move after an
// upper bound below beta, and ends the node (cutoff, with the score adjusted
// from "mate from this ply" to "mate from the root") when the entry is at
// least `depth` deep and its bound decides the window. Changes nothing.
HashProbe probe_hash(int depth, int alpha, int beta);
// Starts loading the entry of the current key into the cache, for a probe
// that follows shortly; changes nothing.
void prefetch_hash();
// The same for the position after a move, before it is made.
void prefetch_hash_after(Move move);
// Writes the current position's entry: depth, score (a mate score counted
// from this ply), bound, move and age. An entry of this search that is
// deeper stays; any other is replaced.
void store_hash(int depth, int score, int bound, Move move);

// ---- Move ordering ---------------------------------------------------------------

// The tiers of the move scores, highest first; within a capture tier the
// values of victim and attacker order the moves, and quiet moves score their
// history, below 256. The quiescence search scores its captures on their own
// scale: a tier plus victim minus attacker, -1 for a losing exchange.
enum : int32_t {
    ORDER_HASH_MOVE = 1000000,
    ORDER_MATE_KILLER = 900000,
    ORDER_WINNING_CAPTURE = 800000,  // the victim is worth more than the attacker
    ORDER_EVEN_CAPTURE = 750000,
    ORDER_GAINING_CAPTURE = 600000,  // a cheaper victim, but the exchange wins material
    ORDER_LOSING_CAPTURE = 550000,
    ORDER_KILLER1 = 500000,
    ORDER_KILLER2 = 400000,
    ORDER_QUIESCENCE_CAPTURE = 100000,
};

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

struct AttackMaps;
// Scores the moves of this ply's list for pick_move: the hash move, captures
// by exchange on the maps of the position, killers, then history.
void score_moves(const AttackMaps& maps, Move hash_move);
Move pick_move();
// Begins the pick over this ply's list, entries begin to end - 1.
inline void start_pick(int begin, int end) {
    SearchPly& r = search_stack[search_ply];
    r.pick_first = begin;
    r.pick_last = end - 1;
    r.only_zero_left = false;
}
void record_cutoff(Move move, int score, int depth);

// ---- PV table ----------------------------------------------------------------------

// A row a ply: the line found below that ply's node, from column p on, with
// its end in pv_length[p]. The node at ply p is its one writer: it empties the
// row on entry (pv_length[p] = p) and takes the child's row at a better move
// (update_pv); nothing is copied at a make. Cleared at the start of every
// search; the shell reads row 0 from the reports and the best move after.
extern Move pv_table[PV_SIZE][PV_SIZE];
extern int32_t pv_length[PV_SIZE];

// Copies the child's row below move m into the row of ply p. Entries of row p
// beyond its new length are not cleared: they keep older moves, which the
// report does not print.
inline void update_pv(int p, Move m) {
    for (int k = p + 1; k < pv_length[p + 1]; ++k) pv_table[p][k] = pv_table[p + 1][k];
    pv_length[p] = pv_length[p + 1];
    pv_table[p][p] = m;
}

}  // namespace vossik
