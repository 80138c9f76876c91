// Random legal playouts (fixed seed): every attack-map byte matches a slow
// recount from the board, each ply's maps are its own, and a position and
// its colour mirror evaluate to the same number.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "eval/eval.h"
#include "eval_support.h"
#include "movegen/movegen.h"

namespace vossik {
namespace {

using evaltest::setup_eval;

const char* const playout_starts[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqk1nr/pp4b1/2p1p1B1/3pP2p/3P4/8/PPP2PPP/RNBQK2R b KQkq - 0 8",
    "r1b1kb1r/1pqppppp/p4n2/1Bp5/3nP3/2N2N2/PPPP1PPP/R1BQR1K1 w kq - 0 7",
    "rnbqkb1r/ppp2p1p/3p1n2/8/4PpNP/8/PPPP2P1/RNBQKB1R w KQkq - 0 7",
    "r3k2r/2q1bppp/p1b1pn2/1p2P3/8/P1N2B2/1PP3PP/R1BQ1R1K b kq - 0 14",
    "1n1b1kr1/r4p1p/pp1q4/2pNN2Q/8/6P1/PPP2PBP/2KR4 w - - 0 19",
    "3rr1k1/pp2bppp/1qp1n1b1/3n4/2BP4/P4NNP/1P1B1PP1/2RQR1K1 w - - 0 19",
    "4rbk1/2pb1qpp/p2p1p2/3P4/n1NQNB2/RP1P1P1P/6P1/6K1 b - - 0 26",
    "2rr2k1/pp2Bnq1/4R1p1/5p1p/B2P1P2/2P5/P5P1/4Q1K1 w - - 0 33",
    "8/8/8/3K1P2/2p4p/k2p3P/3Br3/1R6 w - - 0 67",
    // Sparse positions: the endgame blend, passed pawns, promotions.
    "r3k2r/pppq1ppp/2n5/8/8/2N5/PPPQ1PPP/R3K2R w KQkq - 0 1",
    "4k3/pp3ppp/8/8/8/8/PP3PPP/4K3 w - - 0 1",
    "8/5pk1/6p1/8/8/6P1/R4PK1/r7 w - - 0 1",
    "8/P5pk/8/8/8/8/1p4PK/8 w - - 0 1",
    "2b1k3/8/8/3n4/8/2N5/8/2B1K3 b - - 0 1",
};

struct Sample {
    std::string fen;
    int score;
};

struct Failures {
    int count = 0;
    bool report() { return ++count <= 10; }
};

// Compares this ply's maps with the recount; true when they agree.
bool maps_match_board(Failures& failures, const std::string& fen) {
    bool ok = true;
    for (int c : {WHITE, BLACK}) {
        if (attack_map[c] != ply_map(search_ply, c)) {
            if (failures.report()) ADD_FAILURE() << "attack_map[" << c << "] is not ply " << search_ply << "'s";
            ok = false;
        }
        const auto expected = evaltest::recount_attacks(c);
        const uint8_t* map = ply_map(search_ply, c);
        for (int s = 0; s < 128; ++s) {
            if (!on_board(s) || map[s] == expected[s]) continue;
            if (failures.report())
                ADD_FAILURE() << fen << " colour " << c << " " << evaltest::square_name(s) << ": map " << int(map[s])
                              << ", recount " << int(expected[s]);
            ok = false;
        }
    }
    return ok;
}

std::array<uint8_t, 256> copy_maps(int p) {
    std::array<uint8_t, 256> out{};
    for (int s = 0; s < 128; ++s) {
        out[s] = ply_map(p, WHITE)[s];
        out[128 + s] = ply_map(p, BLACK)[s];
    }
    return out;
}

// Plays random legal moves from a start position, checking the maps at each
// ply; returns the positions met with their scores.
std::vector<Sample> playout(const char* start, std::mt19937& rng, int max_plies, Failures& failures) {
    std::vector<Sample> samples;
    setup_eval(start);
    std::array<uint8_t, 256> previous{};
    for (int step = 0;; ++step) {
        const int score = evaluate();
        const std::string fen = evaltest::board_fen();
        samples.push_back({fen, score});
        maps_match_board(failures, fen);
        if (search_ply > 0) {
            const auto now = copy_maps(search_ply - 1);
            for (int s = 0; s < 128; ++s)
                if (on_board(s) && (now[s] != previous[s] || now[128 + s] != previous[128 + s])) {
                    if (failures.report())
                        ADD_FAILURE() << "evaluate at ply " << search_ply << " changed ply " << search_ply - 1
                                      << "'s maps at " << evaltest::square_name(s);
                    break;
                }
        }
        previous = copy_maps(search_ply);
        if (step == max_plies) break;

        generate_moves();
        std::vector<Move> legal;
        for (int i = list_start(); i < list_end(); ++i) {
            const Move m = move_buffer[i].move;
            make_move(m);
            if (!attacked_by(side, king_square(xside))) legal.push_back(m);
            unmake_move(m);
        }
        if (legal.empty()) break;
        make_move(legal[rng() % legal.size()]);
    }
    return samples;
}

bool king_on_b1_or_b8() {
    return king_square(WHITE) == B1 || king_square(WHITE) == B8 || king_square(BLACK) == B1 ||
           king_square(BLACK) == B8;
}

TEST(EvalProperty, RandomPlayoutsMapsAndMirrorSymmetry) {
    std::mt19937 rng(20240917u);
    Failures failures;
    int positions = 0, mirrored = 0;
    for (int round = 0; round < 8; ++round)
        for (const char* start : playout_starts) {
            const auto samples = playout(start, rng, 50, failures);
            for (const auto& sample : samples) {
                ++positions;
                // The same position set up afresh scores the same as in the playout.
                setup_eval(sample.fen.c_str());
                const int fresh = evaluate();
                if (fresh != sample.score && failures.report())
                    ADD_FAILURE() << sample.fen << ": " << fresh << " set up, " << sample.score << " in playout";
                if (ply_stack[0].material > ENDGAME_MATERIAL && king_on_b1_or_b8()) continue;

                const std::string mirror = evaltest::mirror_fen(sample.fen);
                setup_eval(mirror.c_str());
                const int score = evaluate();
                maps_match_board(failures, mirror);
                ++mirrored;
                if (score != fresh && failures.report())
                    ADD_FAILURE() << sample.fen << " scores " << fresh << ", mirror " << mirror << " scores " << score;
            }
        }
    EXPECT_EQ(failures.count, 0) << "mismatches in " << positions << " positions";
    EXPECT_GT(positions, 3000);
    EXPECT_GT(mirrored, 2500);
}

}  // namespace
}  // namespace vossik
