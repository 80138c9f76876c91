// SPDX-License-Identifier: GPL-3.0-or-later
// The transposition table: the index of a key, probe, store and prefetch, on
// memory the shell hands over.
#include "search/search.h"

namespace vossik {

HashEntry* hash_table = nullptr;
int32_t hash_count = 0;
uint32_t search_age = 0;

namespace {

uint64_t hash_reciprocal = 0;  // remainder_reciprocal of the entry count

// The entry of the key is key modulo the entry count; for a power of two (the
// table at start-up) a mask gives the same index.
inline HashEntry& entry_of_key(uint64_t key = hash_key) {
    const uint64_t n = uint64_t(hash_count);
    return hash_table[(n & (n - 1)) == 0 ? key & (n - 1) : remainder_by_reciprocal(key, n, hash_reciprocal)];
}

}  // namespace

void use_hash_table(HashEntry* table, int32_t count) {
    hash_table = table;
    hash_count = count;
    hash_reciprocal = remainder_reciprocal(uint64_t(count));
}

void prefetch_hash() { __builtin_prefetch(&entry_of_key()); }

void prefetch_hash_after(Move move) {
    // The key the move gives when it changes no castling right, en-passant
    // square or piece type; for the other moves the load is wasted.
    const int from = move_from(move), to = move_to(move);
    const int piece = board[from], victim = board[to];
    if (piece >= EMPTY) return;
    uint64_t key = hash_key ^ side_key ^ piece_keys[piece][from] ^ piece_keys[piece][to];
    if (victim < EMPTY) key ^= piece_keys[victim][to];
    __builtin_prefetch(&entry_of_key(key));
}

HashProbe probe_hash(int depth, int alpha, int beta) {
    HashProbe r{false, 0, 0, false};
    const HashEntry& e = entry_of_key();
    if (e.key != hash_key) return r;
    const int raw = e.score;
    const int bound = int((e.word >> 24) & 3);
    r.move = e.word & 0xffffff;
    if (bound == BOUND_UPPER && raw < beta) r.no_null = true;
    int score = raw;
    if (raw >= MATE_BOUND) score = raw - search_ply;
    else if (raw <= -MATE_BOUND) score = raw + search_ply;
    if (e.depth >= depth &&
        (bound == BOUND_EXACT || (bound == BOUND_LOWER && score >= beta) || (bound == BOUND_UPPER && score <= alpha))) {
        r.cutoff = true;
        r.score = score;
    }
    return r;
}

void store_hash(int depth, int score, int bound, Move move) {
    HashEntry& e = entry_of_key();
    if ((e.word >> 26) == search_age && depth < e.depth) return;
    if (score >= MATE_BOUND) score += search_ply;
    else if (score <= -MATE_BOUND) score -= search_ply;
    e.key = hash_key;
    e.depth = int16_t(depth);
    // A 16-bit field: a score out of its range (a mate score counted from a
    // deep ply) wraps, as meant; scores stay within +-32767 in practice.
    e.score = int16_t(score);
    e.word = (move & 0xffffff) | (uint32_t(bound) << 24) | (search_age << 26);
}

}  // namespace vossik
