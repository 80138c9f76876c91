// SPDX-License-Identifier: GPL-3.0-or-later
// Time of the move generators, make/unmake and the attack tests on each of
// the ten benchmark positions. Each figure is for one whole position:
// one generator run, or one pass over all of its moves or squares.
#include <benchmark/benchmark.h>

#include "board/board.h"
#include "eval/eval.h"
#include "movegen/movegen.h"
#include "shell/shell.h"

namespace {

void prepare_position(int index) {
    static bool tables_done = false;
    if (!tables_done) {
        tables_done = true;
        vossik::init_distance();
        vossik::init_direction_table();
        vossik::init_exchange_table();
    }
    vossik::search_ply = 0;
    vossik::set_board(vossik::bench_positions[index]);
    vossik::ply_stack[0].material = vossik::board_material();
    vossik::ply_stack[0].list_begin = 0;
    vossik::evaluate();  // the capture scorer and the evasions read the maps
}

// The pseudo-legal moves of the position, copied out of the move buffer.
int collect_moves(vossik::Move* out) {
    vossik::generate_moves();
    int n = 0;
    for (int i = vossik::list_start(); i < vossik::list_end(); ++i) out[n++] = vossik::move_buffer[i].move;
    return n;
}

void BM_GenerateMoves(benchmark::State& state) {
    prepare_position(int(state.range(0)));
    for (auto _ : state) {
        vossik::generate_moves();
        benchmark::DoNotOptimize(vossik::ply_stack[1].list_begin);
    }
}
BENCHMARK(BM_GenerateMoves)->DenseRange(0, 9);

void BM_GenerateCaptures(benchmark::State& state) {
    prepare_position(int(state.range(0)));
    for (auto _ : state) {
        vossik::generate_captures();
        benchmark::DoNotOptimize(vossik::ply_stack[1].list_begin);
    }
}
BENCHMARK(BM_GenerateCaptures)->DenseRange(0, 9);

// make_move and unmake_move of every pseudo-legal move.
void BM_MakeUnmake(benchmark::State& state) {
    prepare_position(int(state.range(0)));
    vossik::Move moves[vossik::MOVES_PER_PLY];
    const int n = collect_moves(moves);
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            vossik::make_move(moves[i]);
            vossik::unmake_move(moves[i]);
        }
        benchmark::DoNotOptimize(vossik::hash_key);
    }
}
BENCHMARK(BM_MakeUnmake)->DenseRange(0, 9);

// attacked_by for both colours on every square.
void BM_AttackedBy(benchmark::State& state) {
    prepare_position(int(state.range(0)));
    for (auto _ : state) {
        int sum = 0;
        for (int s = 0; s < 128; ++s)
            if (vossik::on_board(s))
                sum += vossik::attacked_by(vossik::WHITE, s) + vossik::attacked_by(vossik::BLACK, s);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_AttackedBy)->DenseRange(0, 9);

// gives_check of every pseudo-legal move.
void BM_GivesCheck(benchmark::State& state) {
    prepare_position(int(state.range(0)));
    vossik::Move moves[vossik::MOVES_PER_PLY];
    const int n = collect_moves(moves);
    for (auto _ : state) {
        int sum = 0;
        for (int i = 0; i < n; ++i) sum += vossik::gives_check(moves[i]);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_GivesCheck)->DenseRange(0, 9);

}  // namespace
