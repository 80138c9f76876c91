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
    ply_stack[0].material = board_material();
}

int search_root(int depth, int alpha, int beta) {
    const int p = search_ply;
    root_best = -INF_SCORE;
    root_moves = 0;
    ++nodes;
    // Row 0 keeps its length until a move replaces its line, so that the
    // report of a failed window or of an interrupted iteration shows the line
    // the row still holds (init_search empties it).
    evaluate();
    generate_moves();
    score_moves(maps_of(p), pv_table[p][p]);

    while (const Move m = pick_move()) {
        make_move(m);
        if (king_left_attacked()) {
            unmake_move(m);
            continue;
        }
        ++root_moves;
        const bool checking = in_check(make_maps(p + 1));
        const int d = depth - ONE_PLY + (checking ? ONE_PLY : 0);  // a check is extended by a ply
        const int score = search_made_move(d, alpha, beta, root_moves == 1);
        unmake_move(m);
        if (stop_flag) return root_best;

        if (score <= root_best) continue;
        root_best = score;
        if (score <= alpha) continue;
        const Move previous_best = pv_table[p][p];
        update_pv(p, m);
        if (iter_depth >= 3 && m != previous_best) search_shell->line(score);
        if (score >= beta) return root_best;
        alpha = score;
    }
    return root_best;
}

bool search_full_window(int plies, int& score) {
    iter_depth = plies;
    const int s = search_root(ONE_PLY * plies, -INF_SCORE, INF_SCORE);
    if (stop_flag) {
        if (root_moves >= 2) score = s;
        return false;
    }
    score = s;
    return true;
}

void iterate(const SearchLimits& limits, const SearchShell& shell) {
    init_search(shell);
    int score = 0, prev = 0, alpha = -INF_SCORE, beta = INF_SCORE;
    for (int i = 1; i <= limits.depth;) {
        iter_depth = i;
        score = search_root(ONE_PLY * i, alpha, beta);
        if (stop_flag) {
            if (root_moves <= 1) score = prev;
            break;
        }
        if (score >= beta || score <= alpha) {
            shell.line(score);
            if (!search_full_window(i, score)) break;
        }
        // One legal reply to a check: nothing to think about.
        if (i > 3 && root_moves == 1 && in_check(maps_of(0)) && !(limits.mode & GO_UNTIMED)) break;
        if (i > 2) shell.line(score);
        if (++i > limits.depth) break;
        alpha = score - 100 > -INF_SCORE ? score - 100 : -INF_SCORE;
        beta = score + 100 < INF_SCORE ? score + 100 : INF_SCORE;
        prev = score;
    }
    shell.finished(score);
}

}  // namespace vossik
