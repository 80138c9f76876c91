// SPDX-License-Identifier: GPL-3.0-or-later
// The quiescence search: captures (all evasions in check) after a stand-pat evaluation.
#include "eval/eval.h"
#include "movegen/movegen.h"
#include "search/search.h"

namespace vossik {

namespace {

// Captures by gain of material, losing exchanges dropped; a promotion
// without capture is searched last.
void score_captures(const AttackMaps& maps) {
    const int begin = list_start(), end = list_end();
    for (int i = begin; i < end; ++i) {
        const Move m = move_buffer[i].move;
        int32_t score = 0;
        if (m & MOVE_CAPTURE) {
            const int from = move_from(m), to = move_to(m);
            const int32_t v = piece_value[board[to]];
            const int32_t a = piece_value[board[from]];
            score = ORDER_QUIESCENCE_CAPTURE + v - a;
            if (a > v && capture_gain(maps, from, to) < 0) score = -1;
        }
        move_buffer[i].score = score;
    }
    start_pick(begin, end);
}

}  // namespace

int quiesce(int depth, int alpha, int beta) {
    if ((nodes & POLL_MASK) == 0) poll_shell();
    if (stop_flag) return 0;
    ++nodes;
    pv_length[search_ply] = search_ply;
    if (search_ply > MAX_SEARCH_PLY) return cached_evaluate(-INF_SCORE).score;

    if (repeats_position()) return 0;

    // A cached score that stands pat at beta ends the node before the maps are made.
    const Evaluation evaluation = cached_evaluate(beta);
    const int stand_pat = evaluation.score;
    if (stand_pat >= beta) return stand_pat;

    const AttackMaps& maps = *evaluation.maps;
    const bool checked = in_check(maps);
    if (checked) {
        generate_evasions(maps);
        if (list_end() == list_start()) return search_ply - INF_SCORE;
        score_moves(maps, 0);
    } else {
        generate_captures();
        score_captures(maps);
    }
    if (stand_pat >= alpha) alpha = stand_pat;

    while (const Move m = pick_move()) {
        make_move(m);
        prefetch_evaluation();
        if (checked ? king_left_attacked() : exposes_king(m, maps.of(side))) {
            unmake_move(m);
            continue;
        }
        const int score = -quiesce(depth - ONE_PLY, -beta, -alpha);
        unmake_move(m);
        if (score > alpha) {
            if (score >= beta) return score;
            alpha = score;
        }
    }
    return alpha;
}

}  // namespace vossik
