#include "eval/eval.h"
#include "movegen/movegen.h"
#include "search/search.h"
#include "shell/shell.h"

namespace vossik {

namespace {

inline void select_maps(int p) {
    attack_map[WHITE] = ply_map(p, WHITE);
    attack_map[BLACK] = ply_map(p, BLACK);
}

// Passes the move to the opponent and searches the reply with a reduced
// depth and a null window at beta.
int null_move_search(int depth, int beta) {
    const PlyRecord& rec = ply_stack[search_ply];
    make_null_move();
    const int reduction = rec.pieces[side] >= 3 ? 14 : 12;
    const int score = -search(depth - reduction, -beta, -beta + 1, 0);
    unmake_null_move();
    return score;
}

}  // namespace

int search(int depth, int alpha, int beta, int null_ok) {
    if ((nodes & 8191) == 0) check_input();
    if (stop_flag) return 0;
    for (int i = ply - fifty; i < ply; ++i)
        if (game_history[i].key == hash_key) return 0;
    if (depth <= 3 || search_ply > 50) return quiesce(depth, alpha, beta);

    const int p = search_ply;
    PlyRecord& rec = ply_stack[p];
    pv_length[p] = p;
    ++nodes;

    const HashProbe probe = probe_hash(depth, alpha, beta);
    if (probe.cutoff) return probe.score;
    Move hash_move = probe.move;
    if (probe.no_null) null_ok = 0;

    const bool pv_node = beta - alpha > 1;
    const int static_eval = cached_evaluate();
    const bool in_check = ply_map(p, xside)[king_square(side)] != 0;
    bool mate_threat = false;
    bool single_reply = false;

    if (in_check) {
        generate_evasions();
        single_reply = list_end() - list_start() == 1;
    } else {
        if (null_ok == 1 && rec.pieces[side] != 0 && static_eval >= beta) {
            if (depth == 4) {
                // Frontier: a position whose hanging pieces still leave it above beta.
                if (!pv_node && rec.extension == 0 && rec.material > ENDGAME_MATERIAL &&
                    static_eval - hung_value(side) >= beta)
                    return beta;
            } else {
                const int score = null_move_search(depth, beta);
                if (score >= beta) return score;
                mate_threat = score < -32567;
                select_maps(p);
            }
        }
        generate_moves();
    }

    // Internal iterative deepening finds a move to try first.
    if (hash_move == 0 && depth >= 12 && pv_node) {
        ++iid_cnt;
        const int s = search(depth - 8, alpha, beta, 1);
        if (s <= alpha) search(depth - 8, -INF_SCORE, beta, 1);
        select_maps(p);
        hash_move = pv_table[p][p];
    }

    const bool futility_node = !in_check && depth <= 11 && !pv_node;
    const int margin = rec.material >= ENDGAME_MATERIAL ? (depth <= 7 ? 150 : 300) : (depth <= 7 ? 200 : 400);

    score_moves(hash_move);
    int best = -INF_SCORE;
    Move best_move = 0;
    int bound = BOUND_UPPER;
    int tried = 0;

    const bool futile = futility_node && static_eval < alpha - margin;

    while (const Move m = pick_move()) {
        // From depth 8 every child probes the table: start loading its entry now.
        if (depth >= 8) prefetch_hash_after(m);
        const bool checking = gives_check(m);
        // A quiet move without extension at a futile node is only counted
        // when legal, which is told without making it.
        if (futile && !checking && !mate_threat && !single_reply && !(m & MOVE_CAPTURE) && !move_promo(m) &&
            !((m & MOVE_PAWN) && relative_rank[side][move_to(m)] == 6)) {
            if (quiet_move_exposes_king(m, ply_map(p, xside))) continue;
            ++tried;
            ply_stack[p + 1].extension = 0;
            rec.extension = 0;
            continue;
        }
        make_move(m);
        prefetch_evaluation();
        if (in_check ? attacked_by(side, king_square(xside)) : exposes_king(m, ply_map(p, side))) {
            unmake_move(m);
            continue;
        }
        ++tried;

        int e = 0;
        if (checking) {
            e += 4;
            ++check;
        }
        if (mate_threat) {
            e += 3;
            ++mt;
        }
        if (move_promo(m) == PROMO_QUEEN) {
            e += 3;
            ++prom;
        }
        if ((m & MOVE_PAWN) && relative_rank[xside][move_to(m)] == 6) {
            e += 3;
            ++p7;
        }
        if (single_reply) {
            e += 3;
            ++single;
        }
        if (ply_stack[p + 1].material < ENDGAME_MATERIAL && (m & MOVE_CAPTURE) &&
            rec.pieces[WHITE] + rec.pieces[BLACK] == 1 && piece_value[rec.captured] > 100) {
            e += 4;
            ++simple;
        }
        if (e > 4) e = 4;
        ply_stack[p + 1].extension = e;
        rec.extension = e;

        if (futility_node && e == 0 && !(m & MOVE_CAPTURE) && !move_promo(m) && static_eval < alpha - margin) {
            unmake_move(m);
            continue;
        }

        const int d = depth - 4 + e;
        if (d > 3) prefetch_hash();  // the child probes the table first thing
        int score;
        if (tried == 1) {
            score = -search(d, -beta, -alpha, 1);
        } else {
            score = -search(d, -alpha - 1, -alpha, 1);
            if (alpha < score && score < beta) score = -search(d, -beta, -alpha, 1);
        }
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

    if (tried == 0) return in_check ? p - INF_SCORE : 0;
    store_hash(depth, best, bound, bound == BOUND_EXACT ? best_move : 0);
    return best;
}

}  // namespace vossik
