// SPDX-License-Identifier: GPL-3.0-or-later
// The evaluation explained: the terms add up to evaluate's score and to each
// side's scores on random playouts, and each term is the part of the
// evaluation it names on positions built to show it.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "eval/eval.h"
#include "eval_support.h"

namespace vossik {
namespace {

using evaltest::setup_eval;

// The scores evaluate leaves, against the explanation of the same position.
// The kings' 10000 are in each side's score and not in the terms.
std::string mismatch(int score, const int32_t mg[2], const int32_t eg[2], const EvalTerms& t) {
    std::string out;
    const int white = side == WHITE ? score : -score;
    if (t.white_score() != white)
        out += " score " + std::to_string(t.white_score()) + ", evaluate " + std::to_string(white);
    for (int c : {WHITE, BLACK}) {
        if (t.mg_total(c) + KING_VALUE != mg[c])
            out += " mg[" + std::to_string(c) + "] " + std::to_string(t.mg_total(c) + KING_VALUE) + ", evaluate " +
                   std::to_string(mg[c]);
        if (t.eg_total(c) + KING_VALUE != eg[c])
            out += " eg[" + std::to_string(c) + "] " + std::to_string(t.eg_total(c) + KING_VALUE) + ", evaluate " +
                   std::to_string(eg[c]);
    }
    return out;
}

// The playouts start at the ten benchmark positions, which are checked first of all.
TEST(EvalExplain, TermsAddUpToEvaluateOnRandomPlayouts) {
    std::mt19937 rng(3504u);
    int positions = 0, failures = 0, drawn = 0, endgames = 0;
    for (int round = 0; round < 6; ++round)
        for (const char* start : evaltest::playout_starts())
            evaltest::random_playout(start, rng, 50, [&] {
                const int score = evaluate();
                const int32_t mg[2] = {mg_score[WHITE], mg_score[BLACK]};
                const int32_t eg[2] = {eg_score[WHITE], eg_score[BLACK]};
                const EvalTerms& t = explain_evaluation();
                ++positions;
                drawn += t.drawn;
                endgames += t.material <= ENDGAME_MATERIAL;
                const std::string wrong = mismatch(score, mg, eg, t);
                if (!wrong.empty() && ++failures <= 10) ADD_FAILURE() << evaltest::board_fen() << ":" << wrong;
                // Explaining changes nothing that evaluate or its cache gives.
                if (evaluate() != score || cached_evaluate().score != score) {
                    if (++failures <= 10) ADD_FAILURE() << evaltest::board_fen() << ": evaluated again differently";
                }
            });
    EXPECT_EQ(failures, 0);
    EXPECT_GT(positions, 4000);
    EXPECT_GT(endgames, 300);
    EXPECT_GT(drawn, 0);
}

struct TermCase {
    const char* what;
    const char* fen;
    Term term;
    int32_t mg[2];  // white, black
    int32_t eg[2];
};

const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char* const AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";

// The worked values of the evaluation's own tests where there are some.
const TermCase term_cases[] = {
    // Eight pawns at 90 and 100, two knights and bishops at 330, two rooks at 530, a queen at 1050.
    {"material", START, MATERIAL, {4150, 4150}, {4230, 4230}},
    {"shelter", START, KING_SHELTER, {54, 54}, {0, 0}},
    {"development", START, DEVELOPMENT, {-100, -100}, {0, 0}},
    // 1. e4: d5 and f5 attacked, the e2 pawn gone from the shelter, the f1 bishop free.
    {"centre", AFTER_E4, CENTRE_PAWNS, {10, 0}, {0, 0}},
    {"shelter after e4", AFTER_E4, KING_SHELTER, {36, 54}, {0, 0}},
    {"mobility after e4", AFTER_E4, MOBILITY, {-30, -60}, {-30, -60}},
    // Danger 4 for white (f2 and h2 attacked once), 3 for black: no black pawn
    // on the f-, g- and h-files, the open files before its king.
    {"open files before a king", "r5k1/8/8/8/7q/8/5PPP/3Q2K1 w - - 0 1", KING_DANGER, {-16, -9}, {0, 0}},
    {"trapped rook", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1BKR w kq - 0 1", TRAPPED_ROOKS, {-60, 0}, {0, 0}},
    // Each of the two pawns on the e-file pays 4 and 7.
    {"doubled pawn", "4k3/8/8/4P3/4P3/8/8/4K3 w - - 0 1", DOUBLED_PAWNS, {-8, 0}, {-14, 0}},
    // d5 with the kings at e1 and f7 (material 100): 35 + 7 - 14, half in the middlegame.
    {"passed pawn", "8/5k2/8/3P4/8/8/8/4K3 w - - 0 1", PASSED_PAWNS, {14, 0}, {28, 0}},
    {"unsupported pawn", "8/5k2/8/3P4/8/8/8/4K3 w - - 0 1", UNSUPPORTED_PAWNS, {-7, 0}, {-14, 0}},
    // e7 with e8 taken, above the material where the kings' distances count: 90 / 2.
    {"passed pawn on the seventh", "k3n3/4P3/8/8/8/8/8/1QQQK3 w - - 0 1", PASSED_PAWNS, {22, 0}, {45, 0}},
    {"rook on the seventh", "4k3/R7/8/8/8/8/8/4K3 w - - 0 1", ROOK_SEVENTH, {0, 0}, {30, 0}},
    {"rook on an open file", "4k3/R7/8/8/8/8/8/4K3 w - - 0 1", ROOK_FILES, {15, 0}, {15, 0}},
    {"rook on a half-open file", "4k3/p7/8/8/8/8/8/R3K3 w - - 0 1", ROOK_FILES, {5, 0}, {5, 0}},
    // 64 less 4 for each of the eight pawns.
    {"bishop pair", "4k3/8/8/8/8/8/PPPPPPPP/2B1KB2 w - - 0 1", BISHOP_PAIR, {32, 0}, {32, 0}},
    // Seven empty squares from a1 to h8.
    {"bishop mobility", "4k3/8/8/8/8/8/8/B3K3 w - - 0 1", MOBILITY, {24, 0}, {24, 0}},
    {"knight outpost", "4k3/8/8/3N4/4P3/8/8/4K3 w - - 0 1", KNIGHT_OUTPOSTS, {18, 0}, {18, 0}},
};

TEST(EvalExplain, EachTermOnAPositionThatShowsIt) {
    for (const TermCase& c : term_cases) {
        setup_eval(c.fen);
        const EvalTerms& t = explain_evaluation();
        for (int colour : {WHITE, BLACK}) {
            EXPECT_EQ(t.mg[c.term][colour], c.mg[colour]) << c.what << ", colour " << colour;
            EXPECT_EQ(t.eg[c.term][colour], c.eg[colour]) << c.what << ", colour " << colour;
        }
    }
}

// The phase counts the material on the board, whatever the ply's record holds
// (a position set up from outside gets its material only when a search starts).
TEST(EvalExplain, PhaseFromTheBoard) {
    setup_eval("8/5k2/8/3P4/8/8/8/4K3 w - - 0 1", 8460);
    const EvalTerms& t = explain_evaluation();
    EXPECT_EQ(t.material, 100);
    EXPECT_EQ(t.white_score(), 108);
}

}  // namespace
}  // namespace vossik
