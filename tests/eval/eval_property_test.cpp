// SPDX-License-Identifier: GPL-3.0-or-later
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
#include "shell/shell.h"

namespace vossik {
namespace {

using evaltest::legal_moves;
using evaltest::setup_eval;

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
        const auto expected = evaltest::recount_attacks(c);
        const uint16_t* map = maps_of(search_ply).of(c);
        for (int s = 0; s < 128; ++s) {
            if (!on_board(s) || map_byte_at(map, s) == expected[s]) continue;
            if (failures.report())
                ADD_FAILURE() << fen << " colour " << c << " " << evaltest::square_name(s) << ": map "
                              << int(map_byte_at(map, s)) << ", recount " << int(expected[s]);
            ok = false;
        }
    }
    return ok;
}

std::array<uint8_t, 256> copy_maps(int p) {
    std::array<uint8_t, 256> out{};
    for (int s = 0; s < 128; ++s) {
        if (!on_board(s)) continue;  // off-board entries have no meaning
        out[s] = map_byte_at(maps_of(p).of(WHITE), s);
        out[128 + s] = map_byte_at(maps_of(p).of(BLACK), s);
    }
    return out;
}

// Plays random legal moves from a start position, checking the maps at each
// ply; returns the positions met with their scores.
std::vector<Sample> playout(const char* start, std::mt19937& rng, int max_plies, Failures& failures) {
    std::vector<Sample> samples;
    std::array<uint8_t, 256> previous{};
    evaltest::random_playout(start, rng, max_plies, [&] {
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
    });
    return samples;
}

bool king_on_b1_or_b8() {
    return king_square(WHITE) == B1 || king_square(WHITE) == B8 || king_square(BLACK) == B1 || king_square(BLACK) == B8;
}

TEST(EvalProperty, RandomPlayoutsMapsAndMirrorSymmetry) {
    std::mt19937 rng(20240917u);
    Failures failures;
    int positions = 0, mirrored = 0;
    for (int round = 0; round < 8; ++round)
        for (const char* start : evaltest::playout_starts()) {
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

// What a cached evaluation must give as evaluate does (the counts by kind are
// evaluate's scratch, which a score from the cache leaves alone).
struct EvalResult {
    int score;
    std::array<uint8_t, 128> maps;  // on-board bytes of both maps
    int32_t pieces[2];
};

EvalResult eval_result(int score) {
    EvalResult r{score, {}, {}};
    int i = 0;
    for (int c : {WHITE, BLACK})
        for (int s = 0; s < 128; ++s)
            if (on_board(s)) r.maps[i++] = map_byte_at(maps_of(search_ply).of(c), s);
    std::memcpy(r.pieces, eval_output.pieces, sizeof r.pieces);
    return r;
}

bool same(const EvalResult& a, const EvalResult& b) {
    return a.score == b.score && a.maps == b.maps && std::memcmp(a.pieces, b.pieces, sizeof a.pieces) == 0;
}

// Overwrites this ply's maps (squares 0 to 127; the padding around them is the
// evaluation's own) and counts, so that a cached result must set all it gives.
void scribble_ply() {
    for (int c : {WHITE, BLACK}) std::memset(ply_maps[search_ply].counts[c] + 64, 0xa5, 128 * sizeof(uint16_t));
    std::memset(eval_output.piece_count, 0x5a, sizeof eval_output.piece_count);
    std::memset(eval_output.pieces, 0x5a, sizeof eval_output.pieces);
}

TEST(EvalProperty, CachedEvaluationGivesWhatEvaluateGives) {
    std::mt19937 rng(7771u);
    Failures failures;
    int checked = 0;
    for (int round = 0; round < 3; ++round)
        for (int b = 0; b < BENCH_COUNT; ++b) {
            setup_eval(bench_positions[b]);
            for (int step = 0; step < 40; ++step) {
                const EvalResult fresh = eval_result(evaluate());
                // First call: whatever the cache held for this slot; second: a hit.
                for (int call = 0; call < 2; ++call) {
                    scribble_ply();
                    const EvalResult cached = eval_result(cached_evaluate().score);
                    ++checked;
                    if (!same(cached, fresh)) {
                        if (failures.report())
                            ADD_FAILURE() << evaltest::board_fen() << ": call " << call << " scores " << cached.score
                                          << ", evaluate " << fresh.score;
                    }
                }
                const std::vector<Move> legal = legal_moves();
                if (legal.empty() || search_ply + 2 >= PLY_STACK_SIZE) break;
                make_move(legal[rng() % legal.size()]);
            }
        }
    EXPECT_EQ(failures.count, 0);
    EXPECT_GT(checked, 1500);
}

// After a FEN error the key starts at 0 and then tells only what the moves
// changed: the same king step from two different partial boards gives one
// key. The second position must be evaluated, not taken from the first's entry.
TEST(EvalProperty, KeyAfterAFenErrorIsNotLookedUp) {
    const char* const partial[2] = {"4k3/8/8/8/8/8/8/4K2x", "4k3/8/8/3q4/8/8/8/4K2x"};
    uint64_t keys[2];
    EvalResult fresh[2], cached[2];
    for (int i = 0; i < 2; ++i) {
        EXPECT_NE(set_board(partial[i]), 0);
        reset_search_ply();  // ply 0, with the partial board's material
        make_move(test::move_word("e1f1"));
        keys[i] = hash_key;
        fresh[i] = eval_result(evaluate());
        scribble_ply();
        cached[i] = eval_result(cached_evaluate().score);
        unmake_move(test::move_word("e1f1"));
    }
    EXPECT_EQ(keys[0], keys[1]);
    EXPECT_NE(fresh[0].score, fresh[1].score);
    EXPECT_TRUE(same(cached[0], fresh[0]));
    EXPECT_TRUE(same(cached[1], fresh[1]));
}

}  // namespace
}  // namespace vossik
