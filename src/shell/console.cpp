// SPDX-License-Identifier: GPL-3.0-or-later
// The console commands: board, eval, bench, attacks, moves, perft and the rest.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "board/board.h"
#include "eval/eval.h"
#include "movegen/movegen.h"
#include "search/search.h"
#include "shell/shell.h"

namespace vossik {

// Entries are walked by cmd_bench, which divides its totals by BENCH_COUNT. The list must fill the
// array, as a missing entry would be a null pointer handed to set_board.
const char* const bench_positions[BENCH_COUNT] = {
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
};

namespace {

// Indexed by piece code: 1 to 6 are the white pieces, 9 to 14 the same pieces in black, 8 higher.
// Code 3 gives B and code 11 gives b; 0, 7 and 8 are blanks that keep the positions aligned.
constexpr char piece_letters[] = " PNBRQK  pnbrqk";

// Prints 256 links in rows of 16. Numbers rise within a row but each row starts 16 lower than the
// one before, from LIST_HEAD down to LIST_HEAD - 240.
void print_link_rows(bool next) {
    for (int row = 0; row < 16; ++row) {
        std::printf("\n");
        const int first = LIST_HEAD - 16 * row;
        for (int n = first; n < first + 16; ++n) std::printf("%3x ", next ? piece_links[n].next : piece_links[n].prev);
    }
}

// Prints rank 8 first, so that White is at the bottom. Squares are numbered 16 to a rank: e4 is 3
// * 16 + 4 = 52.
void print_map(const uint16_t* map) {
    for (int r = 7; r >= 0; --r) {
        for (int f = 0; f < 8; ++f) std::printf("%02x ", map_byte_at(map, r * 16 + f));
        std::printf("\n");
    }
}

// A console search of the given length.
void timed_search(uint32_t milliseconds) {
    undo_count = 0;
    if (refuse_unplayable()) return;
    search_channel.mode = GO_TIMED;
    stop_time = now_ms() + milliseconds;
    run_search();
}

}  // namespace

void cmd_board() {
    std::printf("The Board ...\n");
    for (int r = 7; r >= 0; --r) {
        std::printf("\n");
        for (int f = 0; f < 8; ++f) {
            const int code = board[r * 16 + f];
            // Codes above 14 have no letter in the table and print as a dot, which also keeps the
            // index inside piece_letters.
            if (code <= 14) std::printf("%3c ", piece_letters[code]);
            else std::printf("  . ");
        }
    }
    std::printf("\n");
    std::printf("Castle: %x\n", castle);
    std::printf("fifty: %x\n", fifty);
    std::printf("enpassant: %x\n", enpassant);
    std::printf("side: %d\n", side);
    std::printf("total ply: %d\n", ply);
    // The 64-bit key is printed as two zero-padded 32-bit halves, high half first.
    std::printf("hash key: %08x%08x \n", uint32_t(hash_key >> 32), uint32_t(hash_key));
    std::printf("\n\n");
}

void cmd_lists() {
    std::printf("Next List ...\n");
    print_link_rows(true);
    std::printf("\n");
    std::printf("Prev List ...\n");
    print_link_rows(false);
    std::printf("\n");
}

// Runs the evaluation for its own sake: no result is printed here, only the refusal of an
// unplayable position.
void cmd_eval() {
    undo_count = 0;
    if (refuse_unplayable()) return;
    init_search();
    evaluate();
}

void cmd_hint() { timed_search(5000); }

// The argument is in seconds, so "think 3" searches for 3000 ms. Text without a leading number
// reads as 0, which puts the stop time at the present moment.
void cmd_think() { timed_search(uint32_t(std::strtol(input_line, nullptr, 10)) * 1000u); }

void cmd_bench() { bench(); }

int64_t bench() {
    undo_count = 0;
    int32_t depth_sum = 0;
    int64_t speed_sum = 0;
    int64_t nodes_sum = 0;
    for (const char* fen : bench_positions) {
        std::printf("position   %s\n", fen);
        set_board(fen);
        stop_time = now_ms() + 10000;
        search_channel = SearchChannel{0, GO_TIMED};
        search_limits = SearchLimits{max_depth, now_ms(), Iterations::FIXED};
        const SearchReport last = iterate(search_limits, engine_shell);
        // The number of the iteration the clock stopped, or one past the last.
        depth_sum += search_channel.stop ? last.depth : (max_depth > 0 ? max_depth : 0) + 1;
        speed_sum += last.nodes / 10;
        nodes_sum += last.nodes;
    }
    std::printf("Averages: \n");
    std::printf("  depth: %d.%02d \n", depth_sum / BENCH_COUNT, (100 / BENCH_COUNT) * (depth_sum % BENCH_COUNT));
    std::printf("  nps: %" PRId64 " \n", speed_sum / BENCH_COUNT);
    return nodes_sum;
}

void cmd_attacks() {
    if (refuse_unplayable()) return;
    const AttackMaps& maps = make_maps();
    std::printf("white attacks\n");
    print_map(maps.of(WHITE));
    std::printf("\n");
    std::printf("black attacks\n");
    print_map(maps.of(BLACK));
}

void cmd_hung() {
    if (refuse_unplayable()) return;
    std::printf("hung value: %d\n", hung_value(make_maps(), side));
}

// The moves are printed as generated, without a legality test, so a listed move may still be
// refused by cmd_move.
void cmd_moves() {
    if (refuse_unplayable()) return;
    restart_move_list();
    generate_moves();
    for (int i = list_start(); i < list_end(); ++i) {
        const Move m = move_buffer[i].move;
        std::printf("%s ", move_to_text(m));
        if (gives_check(m)) std::printf("+");
        std::printf("\n");
    }
}

void cmd_evasions() {
    if (refuse_unplayable()) return;
    undo_count = 0;
    reset_search_ply();
    std::printf("generating evasions ... \n");
    generate_evasions(make_maps());
    for (int i = list_start(); i < list_end(); ++i) std::printf("%s \n", move_to_text(move_buffer[i].move));
}

void cmd_captures() {
    if (refuse_unplayable()) return;
    restart_move_list();
    std::printf("generating captures ... \n");
    const AttackMaps& maps = make_maps();
    generate_captures();
    for (int i = list_start(); i < list_end(); ++i) {
        const Move m = move_buffer[i].move;
        std::printf(" %s (%d)\n", move_to_text(m), capture_gain(maps, move_from(m), move_to(m)));
    }
}

void cmd_move() {
    restart_move_list();
    // Room is tested first: with the stacks full the move is not even parsed, and is reported as
    // illegal instead of being made.
    const Move m = room_for_move() ? parse_legal_move(input_line) : 0;
    if (!m) {
        std::printf("illegal move: %s\n", input_line);
        return;
    }
    make_move(m);
    // Raised only after a move was made, so that cmd_undo can pair each count with one
    // unmake_move.
    ++undo_count;
}

void cmd_setboard() { set_up_position(input_line); }

void cmd_undo() {
    // The count limits undo to moves entered since it was last zeroed; the two ply tests keep it
    // from stepping below the start of either stack.
    if (undo_count <= 0 || ply <= 0 || search_ply <= 0) {
        std::printf("no move to take back\n");
        return;
    }
    // The history entry at the current ply holds the move that led to this position, so it is read
    // before unmake_move.
    const Move m = game_history[ply].move;
    std::printf("unmaking move: 0x%x\n", m);
    unmake_move(m);
    --undo_count;
}

void cmd_perft() {
    undo_count = 0;
    long depth = std::strtol(input_line, nullptr, 10);
    // A negative depth counts as 0; a missing number already reads as 0.
    if (depth < 0) depth = 0;
    if (depth > PERFT_MAX_DEPTH) {
        std::printf("perft depth %ld is too deep (at most %d)\n", depth, PERFT_MAX_DEPTH);
        return;
    }
    if (!position_playable()) {
        std::printf("illegal position\n");
        return;
    }
    std::printf("perft for depth %d\n", int(depth));
    const uint32_t t0 = now_ms();
    reset_search_ply();
    const uint64_t count = perft(int(depth));
    uint32_t elapsed = now_ms() - t0;
    // A run shorter than a millisecond counts as one, since the rate below divides by it.
    if (elapsed == 0) elapsed = 1;
    std::printf("Nodes: %" PRIu64 "   time: %u.%u   Nodes/sec: %" PRIu64 "\n", count, elapsed / 1000, elapsed % 1000,
                (count / elapsed) * 1000);
}

void print_command_list() {
    std::printf(
        "Console commands (command words in any case; moves as e2e4, e1g1, e7e8q):\n"
        "  board               show the board and the position state\n"
        "  setboard FEN        set up a position\n"
        "  move M, or just M   play a move\n"
        "  undo                take back the last move entered\n"
        "  moves               list the pseudo-legal moves (+ marks a check)\n"
        "  captures            list the captures with their expected gain in pawns\n"
        "  evasions            list the check evasions\n"
        "  attacks             show both sides' attack maps\n"
        "  hung                the material the opponent threatens, in centipawns\n"
        "  explain             the evaluation term by term, and how it is blended\n"
        "  perft N             count the legal move sequences of lengths 1 to N\n"
        "  think N, hint       search for N seconds (hint: 5) and print the reports\n"
        "  bench               search the ten benchmark positions\n"
        "  eval, test, lists   evaluate silently, do nothing, show the piece lists\n"
        "  help                this list\n"
        "  quit                end the program\n"
        "UCI commands, which work here too:\n"
        "  uci, isready, ucinewgame, debug, setoption name Hash value MB,\n"
        "  position startpos|fen FEN [moves M ...],\n"
        "  go [wtime T] [btime T] [movestogo N] [movetime T] [depth N] [ponder|infinite],\n"
        "  stop, ponderhit, quit\n");
}

void cmd_help() { print_command_list(); }

}  // namespace vossik
