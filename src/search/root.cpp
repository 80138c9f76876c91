// SPDX-License-Identifier: GPL-3.0-or-later
// The root search and iterative deepening, with the search state they start.
#include "eval/eval.h"
#include "movegen/movegen.h"
#include "search/search.h"

namespace vossik {

int64_t nodes = 0;
int stop_flag = 0;
int iter_depth = 0;
const SearchShell* search_shell = &quiet_shell;
int32_t root_best = 0;
int32_t root_moves = 0;
SearchStats stats{};
SearchPly search_stack[PLY_STACK_SIZE];

namespace {

uint32_t search_start = 0;  // the clock when the search began, on the shell's clock

// Hands the shell a report of the root's row at this iteration.
SearchReport send_report(ReportReason reason, int score) {
    SearchReport r;
    r.reason = reason;
    r.depth = iter_depth;
    r.score = score;
    r.nodes = nodes;
    r.time = int32_t(search_shell->clock() - search_start);
    r.line_length = pv_length[0] < PV_SIZE ? pv_length[0] : PV_SIZE;
    for (int i = 0; i < r.line_length; ++i) r.line[i] = pv_table[0][i];
    search_shell->report(r);
    return r;
}

}  // namespace

// The search's state, each piece in one of two groups: per-search state is
// cleared at the start of every search and at a reset; persistent state runs on
// from search to search and is cleared only at a reset. (The table's entries
// persist too, in the shell's memory.)
namespace {

// Per-search: the shell, the stop flag, nodes, the root's best score and move
// count, the statistics but `check`, history, the PV table.
// `reset_before` false (the start-up reset) leaves the tables alone: static
// storage is zero already.
void clear_per_search_state(const SearchShell& shell, bool& reset_before) {
    zero_after_first_reset(reset_before, history, pv_table, pv_length);
    search_shell = &shell;
    stop_flag = 0;
    nodes = 0;
    root_best = root_moves = 0;
    hist = 0;
    stats = SearchStats{stats.check, 0, 0, 0, 0, 0, 0};
}

// Persistent: the table age (init_search raises it), the check count, the
// last iteration's depth (a search of no iteration reports it), and the search
// stack (killers and extensions). `reset_before` as for the per-search state.
void clear_persistent_state(bool& reset_before) {
    zero_after_first_reset(reset_before, search_stack);
    search_age = 0;
    stats.check = 0;
    iter_depth = 0;
}

}  // namespace

void reset_search() {
    static bool reset_before = false;
    bool tables_written = reset_before;
    clear_persistent_state(reset_before);
    clear_per_search_state(quiet_shell, tables_written);
}

void init_search(const SearchShell& shell) {
    bool tables_written = true;
    clear_per_search_state(shell, tables_written);
    search_age = (search_age + 1) & 63;
    reset_search_ply();
}

int search_root(int depth, int alpha, int beta) {
    const int p = search_ply;
    root_best = -INF_SCORE;
    root_moves = 0;
    ++nodes;
    // Row 0 keeps its length until a move replaces its line, so that the
    // report of a failed window or of an interrupted iteration shows the line
    // the row still holds (init_search empties it).
    const AttackMaps& maps = make_maps();
    generate_moves();
    score_moves(maps, pv_table[p][p]);

    while (const Move m = pick_move()) {
        make_move(m);
        if (king_left_attacked()) {
            unmake_move(m);
            continue;
        }
        ++root_moves;
        const bool checking = in_check(make_maps());
        const int d = depth - ONE_PLY + (checking ? ONE_PLY : 0);  // a check is extended by a ply
        const int score = search_made_move(d, alpha, beta, root_moves == 1);
        unmake_move(m);
        if (stop_flag) return root_best;

        if (score <= root_best) continue;
        root_best = score;
        if (score <= alpha) continue;
        const Move previous_best = pv_table[p][p];
        update_pv(p, m);
        if (iter_depth >= 3 && m != previous_best) send_report(ReportReason::NEW_BEST, score);
        if (score >= beta) return root_best;
        alpha = score;
    }
    return root_best;
}

SearchReport iterate(SearchLimits limits, const SearchShell& shell) {
    init_search(shell);
    search_start = limits.start_time;
    const bool game = limits.iterations == Iterations::GAME;
    const int first_reported = game ? 3 : 6;
    int score = 0, prev = 0, alpha = -INF_SCORE, beta = INF_SCORE;
    for (int i = 1; i <= limits.depth;) {
        iter_depth = i;
        score = search_root(ONE_PLY * i, alpha, beta);
        if (stop_flag) {
            if (root_moves <= 1) score = prev;
            break;
        }
        if (game && (score >= beta || score <= alpha)) {
            send_report(ReportReason::FAILED_WINDOW, score);
            // The same iteration in the full window; stopped with two or more
            // moves searched, it keeps its best score so far.
            const int s = search_root(ONE_PLY * i, -INF_SCORE, INF_SCORE);
            if (!stop_flag || root_moves >= 2) score = s;
            if (stop_flag) break;
        }
        // One legal reply to a check: nothing to think about.
        if (game && i > 3 && root_moves == 1 && in_check(maps_of(0)) && !(shell.channel->mode & GO_UNTIMED)) break;
        if (i >= first_reported) send_report(ReportReason::ITERATION, score);
        if (++i > limits.depth) break;
        prev = score;
        if (!game) continue;
        alpha = score - 100 > -INF_SCORE ? score - 100 : -INF_SCORE;
        beta = score + 100 < INF_SCORE ? score + 100 : INF_SCORE;
    }
    return send_report(ReportReason::FINISHED, score);
}

}  // namespace vossik
