// SPDX-License-Identifier: GPL-3.0-or-later
// The principal variation search of the nodes below the root.
#include <climits>

#include "eval/eval.h"
#include "movegen/movegen.h"
#include "search/search.h"

namespace vossik {

namespace {

// ---- Tunables: depths in quarter plies, margins in centipawns ---------------------

// Depth 3 and less is the quiescence search's, and so is every node beyond
// MAX_SEARCH_PLY.
constexpr int HORIZON_DEPTH = 3;
// One ply above the horizon a static threat test stands in for the null move,
// whose reduced search would be a bare quiescence search.
constexpr int FRONTIER_DEPTH = 4;
// The null move searches 3.5 plies shallower when the opponent has three
// pieces or more, 3 plies otherwise: with few pieces zugzwang is likelier,
// so the pass is checked more deeply.
constexpr int NULL_REDUCTION = 14;
constexpr int NULL_REDUCTION_FEW_PIECES = 12;
constexpr int NULL_FEW_PIECES = 3;
// A PV node of 3 plies or more without a hash move first searches 2 plies
// shallower to find one: shallower nodes are cheaper to search unordered.
constexpr int IID_MIN_DEPTH = 12;
constexpr int IID_REDUCTION = 8;
// Quiet moves of non-PV nodes below 3 plies, whose children are in or next
// to the quiescence search, are pruned when the evaluation lies this far
// below alpha; the margin grows with the depth (from 2 plies) and in the
// endgame, where passed pawns and kings swing the score more.
constexpr int FUTILITY_MAX_DEPTH = 11;
constexpr int FUTILITY_NEAR_DEPTH = 7;
constexpr int FUTILITY_MARGIN_NEAR = 150;
constexpr int FUTILITY_MARGIN_FAR = 300;
constexpr int ENDGAME_FUTILITY_MARGIN_NEAR = 200;
constexpr int ENDGAME_FUTILITY_MARGIN_FAR = 400;
// Extensions: a check is worth a whole ply, the other triggers three
// quarters, and a move gets one ply at most so that no line runs away.
constexpr int CHECK_EXTENSION = 4;
constexpr int MINOR_EXTENSION = 3;
constexpr int SIMPLIFY_EXTENSION = 4;
constexpr int MAX_EXTENSION = 4;
constexpr int SEVENTH_RANK = 6;  // relative_rank of the mover's seventh rank

// Returned by a step that does not end the node.
constexpr int NO_CUTOFF = INT_MIN;

// Passes the move to the opponent and searches the reply with a reduced
// depth and a null window at beta.
int null_move_search(int depth, int beta) {
    const int reduction = eval_output.pieces[xside] >= NULL_FEW_PIECES ? NULL_REDUCTION : NULL_REDUCTION_FEW_PIECES;
    make_null_move();
    const int score = -search(depth - reduction, -beta, -beta + 1, 0);
    unmake_null_move();
    return score;
}

// The null move, or at the frontier the threat test, for a node whose
// evaluation is at or above beta: the score that ends the node, or
// NO_CUTOFF. A null move that fails tells whether the opponent, moving
// twice, mates.
[[gnu::always_inline]] inline int null_move_or_frontier(const AttackMaps& maps, int depth, int beta, bool pv_node,
                                                        int static_eval, bool& mate_threat) {
    const int p = search_ply;
    if (depth == FRONTIER_DEPTH) {
        // A position whose hanging pieces still leave it above beta.
        if (!pv_node && search_stack[p].extension == 0 && ply_stack[p].material > ENDGAME_MATERIAL &&
            static_eval - hung_value(maps, side) >= beta)
            return beta;
        return NO_CUTOFF;
    }
    const int score = null_move_search(depth, beta);
    if (score >= beta) return score;
    mate_threat = score < -MATE_SCORE_BOUND;
    return NO_CUTOFF;
}

// Internal iterative deepening: a shallower search of this node whose best
// move becomes the hash move. It regenerates and consumes this ply's list.
[[gnu::always_inline]] inline Move internal_iterative_deepening(int depth, int alpha, int beta) {
    const int p = search_ply;
    ++stats.iid_cnt;
    const int s = search(depth - IID_REDUCTION, alpha, beta, 1);
    if (s <= alpha) search(depth - IID_REDUCTION, -INF_SCORE, beta, 1);
    return pv_table[p][p];
}

[[gnu::always_inline]] inline int futility_margin(int depth, int material) {
    if (material >= ENDGAME_MATERIAL) return depth <= FUTILITY_NEAR_DEPTH ? FUTILITY_MARGIN_NEAR : FUTILITY_MARGIN_FAR;
    return depth <= FUTILITY_NEAR_DEPTH ? ENDGAME_FUTILITY_MARGIN_NEAR : ENDGAME_FUTILITY_MARGIN_FAR;
}

// A move that no extension trigger can fire for and that neither captures
// nor promotes: the kind futility pruning drops. Told before the move is made.
[[gnu::always_inline]] inline bool quiet_unextended(Move m, bool checking, bool mate_threat, bool single_reply) {
    return !checking && !mate_threat && !single_reply && !(m & MOVE_CAPTURE) && !move_promo(m) &&
           !((m & MOVE_PAWN) && relative_rank[side][move_to(m)] == SEVENTH_RANK);
}

// The extension of a move just made from ply p, whose position has `pieces`
// knights, bishops, rooks and queens, counted by trigger and capped at one ply.
[[gnu::always_inline]] inline int extension(Move m, int p, int pieces, bool checking, bool mate_threat,
                                            bool single_reply) {
    int e = 0;
    if (checking) {
        e += CHECK_EXTENSION;
        ++stats.check;
    }
    if (mate_threat) {
        e += MINOR_EXTENSION;
        ++stats.mt;
    }
    if (move_promo(m) == PROMO_QUEEN) {
        e += MINOR_EXTENSION;
        ++stats.prom;
    }
    if ((m & MOVE_PAWN) && relative_rank[xside][move_to(m)] == SEVENTH_RANK) {
        e += MINOR_EXTENSION;
        ++stats.p7;
    }
    if (single_reply) {
        e += MINOR_EXTENSION;
        ++stats.single;
    }
    // The capture of the last knight, bishop, rook or queen: a pawn ending.
    if (ply_stack[p + 1].material < ENDGAME_MATERIAL && (m & MOVE_CAPTURE) && pieces == 1 &&
        piece_value[captured_piece(ply_stack[p])] > piece_value[WHITE_PAWN]) {
        e += SIMPLIFY_EXTENSION;
        ++stats.simple;
    }
    return e > MAX_EXTENSION ? MAX_EXTENSION : e;
}

// The extension of a move of ply p, written for its child and for the node
// (SearchPly::extension says who reads it).
[[gnu::always_inline]] inline void write_extension(int p, int e) {
    search_stack[p + 1].extension = e;
    search_stack[p].extension = e;
}

// The child of a made move, its table entry loaded first.
[[gnu::always_inline]] inline int search_child(int d, int alpha, int beta, bool first) {
    if (d > HORIZON_DEPTH) prefetch_hash();  // the child probes the table first thing
    return search_made_move(d, alpha, beta, first);
}

}  // namespace

int search(int depth, int alpha, int beta, int null_ok) {
    // ---- Stop, repetition, horizon ---------------------------------------------------
    if ((nodes & POLL_MASK) == 0) poll_shell();
    if (stop_flag) return 0;
    if (repeats_position()) {
        pv_length[search_ply] = search_ply;  // a parent copies no older row as this node's line
        return 0;
    }
    if (depth <= HORIZON_DEPTH || search_ply > MAX_SEARCH_PLY) return quiesce(depth, alpha, beta);

    const int p = search_ply;
    pv_length[p] = p;
    ++nodes;

    // ---- Table probe -----------------------------------------------------------------
    const HashProbe probe = probe_hash(depth, alpha, beta);
    if (probe.cutoff) return probe.score;
    Move hash_move = probe.move;
    if (probe.no_null) null_ok = 0;

    // ---- Static evaluation, null move or frontier test, move generation --------------
    const bool pv_node = beta - alpha > 1;
    const Evaluation evaluation = cached_evaluate();
    const int static_eval = evaluation.score;
    const int pieces = eval_output.pieces[WHITE] + eval_output.pieces[BLACK];  // the children evaluate too
    const AttackMaps& maps = *evaluation.maps;
    const bool checked = in_check(maps);
    bool mate_threat = false;
    bool single_reply = false;
    if (checked) {
        generate_evasions(maps);
        single_reply = list_end() - list_start() == 1;
    } else {
        if (null_ok == 1 && eval_output.pieces[side] != 0 && static_eval >= beta) {
            const int cut = null_move_or_frontier(maps, depth, beta, pv_node, static_eval, mate_threat);
            if (cut != NO_CUTOFF) return cut;
        }
        generate_moves();
    }

    // ---- Internal iterative deepening ------------------------------------------------
    if (hash_move == 0 && depth >= IID_MIN_DEPTH && pv_node)
        hash_move = internal_iterative_deepening(depth, alpha, beta);

    // ---- Move loop: legality, extensions, futility, child search ---------------------
    // A non-PV node has beta <= alpha + 1, so a score above alpha cuts off and
    // alpha stays what it is here: a futile node stays futile for every move.
    const bool futile = !checked && depth <= FUTILITY_MAX_DEPTH && !pv_node &&
                        static_eval < alpha - futility_margin(depth, ply_stack[p].material);
    score_moves(maps, hash_move);
    int best = -INF_SCORE;
    Move best_move = 0;
    int bound = BOUND_UPPER;
    int tried = 0;

    while (const Move m = pick_move()) {
        const bool checking = gives_check(m);
        // A futile quiet move without extension is pruned, and counted when
        // legal, which is told without making it.
        if (futile && quiet_unextended(m, checking, mate_threat, single_reply)) {
            // Once a move was counted and both extensions are 0, whether this
            // one is legal changes nothing: it is neither tested nor counted.
            if (tried > 0 && (search_stack[p].extension | search_stack[p + 1].extension) == 0) continue;
            if (quiet_move_exposes_king(m, maps.of(xside))) continue;
            ++tried;
            write_extension(p, 0);
            continue;
        }
        // From depth 8 every child probes the table: start loading its entry now.
        if (depth >= 2 * ONE_PLY) prefetch_hash_after(m);
        make_move(m);
        prefetch_evaluation();
        if (checked ? king_left_attacked() : exposes_king(m, maps.of(side))) {
            unmake_move(m);
            continue;
        }
        ++tried;
        const int e = extension(m, p, pieces, checking, mate_threat, single_reply);
        write_extension(p, e);

        const int score = search_child(depth - ONE_PLY + e, alpha, beta, tried == 1);
        unmake_move(m);
        if (stop_flag) return best;

        if (score <= best) continue;
        if (score <= alpha) {
            best = score;
            best_move = m;
            continue;
        }
        update_pv(p, m);
        if (score >= beta) {
            if (!(m & MOVE_CAPTURE)) record_cutoff(m, score, depth);
            store_hash(depth, score, BOUND_LOWER, m);
            return score;
        }
        alpha = score;
        best = score;
        best_move = m;
        bound = BOUND_EXACT;
    }

    // ---- Mate, stalemate, table store ------------------------------------------------
    if (tried == 0) return checked ? p - INF_SCORE : 0;
    store_hash(depth, best, bound, bound == BOUND_EXACT ? best_move : 0);
    return best;
}

}  // namespace vossik
