// SPDX-License-Identifier: GPL-3.0-or-later
// Move ordering: scores for the hash move, captures, killers and history, and the pick of the next move.
#include "eval/eval.h"
#include "search/search.h"

namespace vossik {

uint32_t history[2][128][128];
uint32_t hist = 0;

void score_moves(const AttackMaps& maps, Move hash_move) {
    SearchPly& r = search_stack[search_ply];
    const int end = list_end();
    const uint32_t divisor = hist + 1;
    const uint64_t reciprocal = divisor >= 2 ? reciprocal_of(divisor) : 0;
    const int begin = list_start();
    for (int i = begin; i < end; ++i) {
        const Move m = move_buffer[i].move;
        const int from = move_from(m), to = move_to(m);
        int32_t score;
        if (m == hash_move) {
            score = ORDER_HASH_MOVE;
        } else if (m & MOVE_CAPTURE) {
            const int32_t v = piece_value[board[to]];
            const int32_t a = piece_value[board[from]];
            if (v > a) score = ORDER_WINNING_CAPTURE + v - a;
            else if (v == a) score = ORDER_EVEN_CAPTURE + v;
            else score = (capture_gain(maps, from, to) > 0 ? ORDER_GAINING_CAPTURE : ORDER_LOSING_CAPTURE) + v - a;
        } else if (m == r.mate_killer) {
            score = ORDER_MATE_KILLER;
        } else if (m == r.killer1) {
            score = ORDER_KILLER1;
        } else if (m == r.killer2) {
            score = ORDER_KILLER2;
        } else {
            // Unsigned arithmetic: the product wraps, and the quotient is below 256.
            const uint32_t n = history[side][from][to] * 256u;
            score = divisor >= 2 ? int32_t(divide_by_reciprocal(n, reciprocal)) : divisor == 1 ? int32_t(n) : 0;
        }
        move_buffer[i].score = score;
    }
    start_pick(begin, end);
}

Move pick_move() {
    SearchPly& r = search_stack[search_ply];
    const int begin = r.pick_first;
    if (r.pick_last < begin) return 0;
    int candidate = -1;
    if (r.only_zero_left) {
        // The highest score left is 0, so the first 0 is the pick: the quiet
        // moves without history at the end of a list are taken without a scan.
        for (int i = begin; i <= r.pick_last; ++i)
            if (move_buffer[i].score == 0) {
                candidate = i;
                break;
            }
    } else {
        int32_t best = -1;
        // Unrolled: the scan over the list is most of the cost of a pick.
#pragma GCC unroll 4
        for (int i = begin; i <= r.pick_last; ++i)
            if (move_buffer[i].score > best) {
                best = move_buffer[i].score;
                candidate = i;
            }
    }
    if (candidate < 0) return 0;
    MoveEntry& c = move_buffer[candidate];
    MoveEntry& l = move_buffer[r.pick_last];
    const Move picked = c.move;
    r.only_zero_left = c.score == 0;
    c = l;
    l = MoveEntry{picked, -1};
    --r.pick_last;
    return picked;
}

void record_cutoff(Move move, int score, int depth) {
    SearchPly& r = search_stack[search_ply];
    if (score < MATE_KILLER_BOUND) {
        r.killer2 = r.killer1;
        r.killer1 = move;
    } else {
        r.mate_killer = move;
    }
    uint32_t& h = history[side][move_from(move)][move_to(move)];
    h += uint32_t(depth);
    if (h > hist) hist = h;
}

}  // namespace vossik
