// SPDX-License-Identifier: GPL-3.0-or-later
// The explain command: the static evaluation of the position term by term,
// for each side in the middlegame and the endgame, and the blend by the phase.
#include <cstdio>

#include "eval/eval.h"
#include "shell/shell.h"

namespace vossik {

namespace {

// By Term, at most 17 characters.
constexpr const char* term_names[TERM_COUNT] = {
    "material",        "placement",    "knight outposts", "mobility",          "bishop pair",
    "rook open files", "rook seventh", "doubled pawns",   "unsupported pawns", "passed pawns",
    "king shelter",    "king danger",  "centre pawns",    "development",       "trapped rooks",
};

// One row: the name, white's and black's middlegame and endgame values, their
// differences, and the differences blended at the phase's weights.
void print_row(const char* name, const int32_t mg[2], const int32_t eg[2], int32_t material) {
    const int32_t mg_diff = mg[WHITE] - mg[BLACK];
    const int32_t eg_diff = eg[WHITE] - eg[BLACK];
    std::printf("%-18s%7d%7d  %7d%7d  %7d%7d%8d\n", name, mg[WHITE], eg[WHITE], mg[BLACK], eg[BLACK], mg_diff, eg_diff,
                blend(material, mg_diff, eg_diff));
}

}  // namespace

void cmd_explain() {
    if (refuse_unplayable()) return;
    const EvalTerms& t = explain_evaluation();
    std::printf("evaluation by term, in centipawns (mg middlegame, eg endgame)\n");
    std::printf("                      white           black           white - black\n");
    std::printf("term                   mg     eg       mg     eg       mg     eg   blend\n");
    for (int term = 0; term < TERM_COUNT; ++term) print_row(term_names[term], t.mg[term], t.eg[term], t.material);
    const int32_t mg[2] = {t.mg_total(WHITE), t.mg_total(BLACK)};
    const int32_t eg[2] = {t.eg_total(WHITE), t.eg_total(BLACK)};
    print_row("total", mg, eg, t.material);
    const PhaseWeights w = phase_weights(t.material);
    std::printf("phase: material %d, middlegame weight %d, endgame weight %d, of %d\n", t.material, w.mg, w.eg,
                PHASE_SPAN);
    std::printf(t.drawn ? "drawn: yes (no pawns, no rook or queen, at most one knight or bishop a side)\n"
                        : "drawn: no\n");
    const int32_t white = t.white_score();
    std::printf("score: %d for white, %d for %s to move\n", white, side == WHITE ? white : -white,
                side == WHITE ? "white" : "black");
}

}  // namespace vossik
