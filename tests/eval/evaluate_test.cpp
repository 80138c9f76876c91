// SPDX-License-Identifier: GPL-3.0-or-later
// evaluate() on small positions whose scores are worked out by hand, the
// passed-pawn values, king safety, the material thresholds and the drawish
// material rule.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "eval/eval.h"
#include "eval_support.h"

namespace vossik {
namespace {

using evaltest::setup_eval;

using test::sq;

struct ScoreCase {
    const char* fen;
    int expected;
};

TEST(EvalScore, HandComputedPositions) {
    const ScoreCase cases[] = {
        // Symmetric start, either side to move.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", 0},
        // 1.e4: +25 pawn table, +30 bishop mobility, +10 centre, -18 shelter.
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", -47},
        // King and pawn: passed pawn 28 with king distances, unsupported -14.
        {"8/5k2/8/3P4/8/8/8/4K3 w - - 0 1", 108},
        {"8/5k2/8/3P4/8/8/8/4K3 b - - 0 1", -108},
        // Doubled passed pawns e4/e5, kings a1 and h8:
        // e5 104-7-14+31, e4 100-7-14+10, kings -20 each.
        {"7k/8/8/4P3/4P3/8/8/K7 w - - 0 1", 203},
        // Black pawn d4 beside white e4: both passed.
        // White e4 100-14+22, black d4 104-14+31.
        {"4k3/8/8/8/3pP3/8/8/4K3 w - - 0 1", -13},
        // King danger example (material 2930): blended
        // mg 11380-11614, eg 11366-11604 -> (200*-234 + 5530*-238)/5730.
        {"r5k1/8/8/8/7q/8/5PPP/3Q2K1 w - - 0 1", -237},
        // Bishop pair with no pawns: 353 + 352 + 64.
        {"7k/8/8/8/8/8/8/KBB5 w - - 0 1", 769},
        // One bishop and a pawn: no pair bonus. Pawn 92-14+8, bishop 349.
        {"7k/8/8/8/8/8/P7/KB6 w - - 0 1", 435},
        // Rook on the seventh with the enemy king on the eighth: 579 + 30.
        {"4k3/R7/8/8/8/8/8/4K3 w - - 0 1", 609},
    };
    for (const auto& c : cases) {
        setup_eval(c.fen);
        EXPECT_EQ(evaluate(), c.expected) << c.fen;
    }
}

TEST(EvalScore, KingDangerExampleScores) {
    setup_eval("r5k1/8/8/8/7q/8/5PPP/3Q2K1 w - - 0 1");
    ASSERT_EQ(ply_stack[0].material, 2930);
    evaluate();
    // White: pawns 262, pawn structure +26, queen 1050, king 10004,
    // shelter 54, danger 4 (f2 and h2 each 1+1) -> -16.
    EXPECT_EQ(mg_score[WHITE], 11380);
    // Black: rook 568, queen 1051, king 10004, no shelter,
    // danger 3 (no pawn on f, g, h) -> -9.
    EXPECT_EQ(mg_score[BLACK], 11614);
    EXPECT_EQ(eg_score[WHITE], 11366);
    EXPECT_EQ(eg_score[BLACK], 11604);

    // The king-safety terms alone, run again on the maps evaluate left.
    mg_score[WHITE] = mg_score[BLACK] = 0;
    score_king_safety(maps_of(search_ply));
    EXPECT_EQ(mg_score[WHITE], 54 - 16);
    EXPECT_EQ(mg_score[BLACK], -9);
}

// King-safety terms alone: shelter, danger, development, centre, trapped rooks.
TEST(EvalScore, PieceCountsLeftInEvalOutput) {
    setup_eval("r1bqk2r/pppp1ppp/2n2n2/4p3/1b2P3/2N2N2/PPPP1PPP/R1BQKB1R w KQkq - 0 1");
    evaluate();
    const EvalOutput& rec = eval_output;
    const int white[5] = {8, 2, 2, 2, 1}, black[5] = {8, 2, 2, 2, 1};
    for (int kind = 0; kind < 5; ++kind) {
        EXPECT_EQ(rec.piece_count[kind][WHITE], white[kind]) << kind;
        EXPECT_EQ(rec.piece_count[kind][BLACK], black[kind]) << kind;
    }
    EXPECT_EQ(rec.pieces[WHITE], 7);
    EXPECT_EQ(rec.pieces[BLACK], 7);
    setup_eval("4k3/8/8/8/8/8/PP6/QR2K3 w - - 0 1");
    evaluate();
    EXPECT_EQ(eval_output.pieces[WHITE], 2);
    EXPECT_EQ(eval_output.pieces[BLACK], 0);
    EXPECT_EQ(eval_output.piece_count[0][WHITE], 2);
}

TEST(EvalKingSafety, TermsByPosition) {
    const struct {
        const char* fen;
        int material;  // forced above the endgame limit where the board has less
        int white, black;
    } cases[] = {
        // 54 shelter, 5 undeveloped items (100) each.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", -1, -46, -46},
        // e2 pawn gone from the shelter (-18), e4 attacks d5 and f5 (+10).
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", -1, -54, -46},
        // Three pawnless files (9) and the rook shut in on h1 (60).
        {"4k3/8/8/8/8/8/8/6KR w - - 0 1", 3000, -69, -9},
        // King h1: zone 1 and the edge file counts: danger 4.
        {"4k3/8/8/8/8/8/8/6RK w - - 0 1", 3000, -16, -9},
        {"4k3/8/8/8/8/8/8/R3K2R w - - 0 1", 3000, -9, -9},
        // A castling right still held is one undeveloped item (10).
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", 3000, -19, -9},
        {"4k3/8/8/8/8/8/8/R1K5 w - - 0 1", 3000, -69, -9},
        {"4k3/8/8/8/8/8/8/1R1K4 w - - 0 1", 3000, -69, -9},
        {"6kr/8/8/8/8/8/8/4K3 w - - 0 1", 3000, -9, -69},
        {"1rk5/8/8/8/8/8/8/4K3 w - - 0 1", 3000, -9, -69},
        // The h5 bishop reaches f3 two ranks ahead of the king: with the queen's
        // attacks on f2 and h2 the kinds add 2, danger 6.
        {"r5k1/8/8/7b/7q/8/5PPP/3Q2K1 w - - 0 1", -1, 54 - 36, -9},
    };
    for (const auto& c : cases) {
        setup_eval(c.fen, c.material);
        evaluate();
        mg_score[WHITE] = mg_score[BLACK] = 0;
        score_king_safety(maps_of(search_ply));
        EXPECT_EQ(mg_score[WHITE], c.white) << c.fen;
        EXPECT_EQ(mg_score[BLACK], c.black) << c.fen;
    }
}

TEST(EvalPassedPawn, NegativeValueHalvesTowardZero) {
    // Pawn a2 with an enemy rook behind it: 5 - 20; the middlegame gets -7.
    setup_eval("4k3/8/8/8/8/8/P7/r3K3 w - - 0 1", 3000);
    evaluate();
    EXPECT_EQ(passed_pawn_score(WHITE, sq('a', 2), 1), -15);
    // Pawn 86, unsupported -7, passed -7, king 9995, danger 5 (rook on d1).
    EXPECT_EQ(mg_score[WHITE], 10042);
}

TEST(EvalPassedPawn, Values) {
    const struct {
        const char* fen;
        int colour, square, expected;
    } cases[] = {
        // Material 100: P 35, enemy king 2 away (+7), own king 4 away (-14).
        {"8/5k2/8/3P4/8/8/8/4K3 w - - 0 1", WHITE, sq('d', 5), 28},
        // Above the king-distance limit from here on (three queens).
        // e7 blocked on e8: 90 / 2.
        {"4k3/4P3/8/8/8/8/8/QQQ1K3 w - - 0 1", WHITE, sq('e', 7), 45},
        // e5 defended from d4: 35 + 2 * 35.
        {"4k3/8/8/4P3/3P4/8/8/QQQ1K3 w - - 0 1", WHITE, sq('e', 5), 105},
        {"qqq1k3/8/8/3p4/4p3/8/8/4K3 b - - 0 1", BLACK, sq('e', 4), 105},
        // Rook behind on the file, enemy and own; a pawn in between hides it.
        {"4k3/8/8/4P3/8/8/8/QQQKr3 w - - 0 1", WHITE, sq('e', 5), 15},
        {"4k3/8/8/4P3/8/8/8/QQQKR3 w - - 0 1", WHITE, sq('e', 5), 55},
        {"4k3/8/8/4P3/8/4P3/8/QQQKr3 w - - 0 1", WHITE, sq('e', 5), 35},
        {"qqqkR3/8/8/8/4p3/8/8/4K3 b - - 0 1", BLACK, sq('e', 4), 35 - 20},
        // Two pawns on one file: the rear one is blocked, half of 20.
        {"4k3/8/8/4P3/4P3/8/8/QQQ1K3 w - - 0 1", WHITE, sq('e', 4), 10},
        {"4k3/8/8/4P3/4P3/8/8/QQQ1K3 w - - 0 1", WHITE, sq('e', 5), 35},
    };
    for (const auto& c : cases) {
        setup_eval(c.fen);
        evaluate();
        EXPECT_EQ(passed_pawn_score(c.colour, c.square, rank_of(c.square)), c.expected)
            << c.fen << " " << evaltest::square_name(c.square);
    }
}

// The pawn-only terms counted pawn by pawn from file tables: the count of
// each file and its rearmost pawn's rank, 6 for white and 1 for black where
// the file (or the file beyond the board's edge) has none.
struct PawnTerms {
    int32_t mg = 0, eg = 0;
    uint64_t passed = 0;
};

PawnTerms pawn_terms_by_files(int c, const uint64_t pawns[2]) {
    int count[2][10] = {}, rear[2][10];
    for (int f = 0; f < 10; ++f) {
        rear[WHITE][f] = 6;
        rear[BLACK][f] = 1;
    }
    for (int colour : {WHITE, BLACK})
        for (int i = 0; i < 64; ++i)
            if (pawns[colour] >> i & 1) {
                const int f = i % 8 + 1, r = i / 8;
                ++count[colour][f];
                if (colour == WHITE ? r < rear[colour][f] : r > rear[colour][f]) rear[colour][f] = r;
            }
    PawnTerms t;
    const int* own = rear[c];
    const int* enemy = rear[c ^ 1];
    for (int i = 0; i < 64; ++i) {
        if (!(pawns[c] >> i & 1)) continue;
        const int f = i % 8, r = i / 8;
        if (count[c][f + 1] > 1) t.mg -= 4, t.eg -= 7;
        if (c == WHITE ? r < own[f] && r < own[f + 2] : r > own[f] && r > own[f + 2]) t.mg -= 7, t.eg -= 14;
        if (c == WHITE ? r >= enemy[f] && r >= enemy[f + 1] && r >= enemy[f + 2]
                       : r <= enemy[f] && r <= enemy[f + 1] && r <= enemy[f + 2])
            t.passed |= uint64_t(1) << i;
    }
    return t;
}

// Random pawn sets of every density, pawns on the first and last ranks too
// (no search reaches those), against the count from file tables.
TEST(EvalPawnStructure, SetTermsMatchACountFromFileTables) {
    std::mt19937_64 rng(28u);
    int failures = 0;
    for (int round = 0; round < 20000 && failures < 10; ++round) {
        const int white_in_64 = int(rng() % 24), black_in_64 = int(rng() % 24);
        uint64_t pawns[2] = {0, 0};
        for (int i = 0; i < 64; ++i) {
            const int roll = int(rng() % 64);
            if (roll < white_in_64) pawns[WHITE] |= uint64_t(1) << i;
            else if (roll < white_in_64 + black_in_64) pawns[BLACK] |= uint64_t(1) << i;
        }
        for (int c : {WHITE, BLACK}) {
            const PawnTerms expected = pawn_terms_by_files(c, pawns);
            PawnTerms got;
            pawn_weaknesses(c, pawns, got.mg, got.eg, got.passed);
            if (got.mg != expected.mg || got.eg != expected.eg || got.passed != expected.passed) {
                ++failures;
                ADD_FAILURE() << std::hex << "white " << pawns[WHITE] << " black " << pawns[BLACK] << " colour " << c
                              << ": mg " << std::dec << got.mg << " vs " << expected.mg << ", eg " << got.eg << " vs "
                              << expected.eg << ", passed " << std::hex << got.passed << " vs " << expected.passed;
            }
        }
    }
}

// King e1, pawn a2, king e8: mg difference 81, eg difference 83 (84 with
// the king-distance term, which stops at 2729).
TEST(EvalMaterialBoundary, BlendAndLimits) {
    const char* fen = "4k3/8/8/8/8/8/P7/4K3 w - - 0 1";
    const struct {
        int material, expected;
    } cases[] = {
        {100, 84},
        {2729, 84},
        {2730, 83},
        {2731, 82},
        {8460, 81},
        // Above the opening figure the endgame weight turns negative.
        {14190, 79},
    };
    for (const auto& c : cases) {
        setup_eval(fen, c.material);
        EXPECT_EQ(evaluate(), c.expected) << "material " << c.material;
    }
    // King safety (three pawnless files: -9 each) joins only above 2730.
    setup_eval(fen, 2730);
    evaluate();
    EXPECT_EQ(mg_score[WHITE], 10076);
    EXPECT_EQ(mg_score[BLACK], 9995);
    setup_eval(fen, 2731);
    evaluate();
    EXPECT_EQ(mg_score[WHITE], 10067);
    EXPECT_EQ(mg_score[BLACK], 9986);

    setup_eval("4k3/8/8/8/8/8/P7/4K3 b - - 0 1", 2731);
    EXPECT_EQ(evaluate(), -82);
}

TEST(EvalScore, DrawishMaterial) {
    const struct {
        const char* fen;
        bool drawn;
    } cases[] = {
        {"7k/8/8/8/8/8/8/KB6 w - - 0 1", true},   {"7k/8/8/8/8/8/8/KN6 w - - 0 1", true},
        {"6nk/8/8/8/8/8/8/KB6 w - - 0 1", true},  {"6nk/8/8/8/8/8/8/KB6 b - - 0 1", true},
        {"6bk/8/8/8/8/8/8/KB6 w - - 0 1", true},  {"7k/8/8/8/8/8/8/K7 w - - 0 1", true},
        {"7k/8/8/8/8/8/8/KR6 w - - 0 1", false},  {"7k/8/8/8/8/8/8/KQ6 w - - 0 1", false},
        {"7k/8/8/8/8/8/8/KNN5 w - - 0 1", false}, {"7k/8/8/8/8/8/8/KBN5 w - - 0 1", false},
        {"7k/8/8/8/8/8/P7/KB6 w - - 0 1", false}, {"6nk/8/8/8/8/8/8/KR6 w - - 0 1", false},
    };
    for (const auto& c : cases) {
        setup_eval(c.fen);
        const int score = evaluate();
        if (c.drawn) EXPECT_EQ(score, 0) << c.fen;
        else EXPECT_GT(score, 0) << c.fen;
    }
}
}  // namespace
}  // namespace vossik
