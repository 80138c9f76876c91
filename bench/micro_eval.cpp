// SPDX-License-Identifier: GPL-3.0-or-later
// Time of one evaluate() call on each of the ten benchmark positions.
#include <benchmark/benchmark.h>

#include "board/board.h"
#include "eval/eval.h"
#include "movegen/movegen.h"
#include "shell/shell.h"

namespace {

// The ten benchmark positions of the engine's `bench` command.
const char* const* const positions = vossik::bench_positions;

void prepare_tables() {
    static bool done = false;
    if (done) return;
    done = true;
    vossik::init_distance();
    vossik::init_direction_table();
    vossik::init_exchange_table();
}

void BM_Evaluate(benchmark::State& state) {
    prepare_tables();
    vossik::search_ply = 0;
    vossik::set_board(positions[state.range(0)]);
    vossik::ply_stack[0].material = vossik::board_material();
    for (auto _ : state) benchmark::DoNotOptimize(vossik::evaluate());
}
BENCHMARK(BM_Evaluate)->DenseRange(0, 9);

}  // namespace

BENCHMARK_MAIN();
