#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "board/board.h"
#include "movegen/movegen.h"
#include "search/search.h"
#include "shell/shell.h"

namespace vossik {

int go_mode = 0;
uint32_t stop_time = 0;
int32_t time_left = 0;
int32_t moves_to_go = 0;
uint32_t last_info_time = 0;

namespace {

inline constexpr int MAX_GO_DEPTH = 100;

// The number one separator after a parameter name, or nothing.
const char* parameter(const char* text, const char* name) {
    const char* p = std::strstr(text, name);
    if (!p) return nullptr;
    p += std::strlen(name);
    return *p ? p + 1 : p;
}

int32_t read_int(const char* p) {
    const long v = std::strtol(p, nullptr, 10);
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int32_t(v);
}

bool is_legal(Move m) {
    make_move(m);
    const bool legal = !attacked_by(side, king_square(xside));
    unmake_move(m);
    return legal;
}

// First legal move in generation order, or 0.
Move first_legal_move() {
    generate_moves();
    const int end = list_end();
    for (int i = list_start(); i < end; ++i)
        if (is_legal(move_buffer[i].move)) return move_buffer[i].move;
    return 0;
}

// The second move of the root row, when it is a legal reply to the first.
Move ponder_move(Move best) {
    const Move reply = pv_table[0][1];
    if (!reply) return 0;
    make_move(best);
    bool found = false;
    generate_moves();
    for (int i = list_start(); i < list_end() && !found; ++i)
        found = move_buffer[i].move == reply && is_legal(reply);
    unmake_move(best);
    return found ? reply : 0;
}

void print_best_move() {
    search_ply = 0;
    Move best = pv_table[0][0];
    if (!best && position_playable()) best = first_legal_move();
    if (!best) {
        std::printf("bestmove (none) \n");
        return;
    }
    const Move reply = ponder_move(best);
    std::printf("bestmove %s ", move_to_text(best));
    if (reply) std::printf("ponder %s\n", move_to_text(reply));
    else std::printf("\n");
}

// Reads the lines that release a ponder or infinite search that has ended.
void wait_for_release() {
    while (go_mode & 3) {
        read_line();
        if (strncasecmp(input_line, "stop", 4) == 0) go_mode &= ~3;
        else if (strncasecmp(input_line, "ponderhit", 9) == 0) go_mode &= ~2;
        else if (strncasecmp(input_line, "quit", 4) == 0) {
            std::printf("Quitting during think, bye\n");
            quit_process(0);
        } else if (line_is(input_line, "isready")) std::printf("readyok\n");
        else std::printf("Unexpected command: %s\n", input_line);
    }
}

}  // namespace

void cmd_go() {
    go_mode = 0;
    moves_to_go = 0;
    const char* args = input_line;
    if (std::strstr(args, "ponder")) go_mode = 2;
    if (std::strstr(args, "infinite")) go_mode = go_mode == 2 ? 3 : 1;
    if (const char* p = parameter(args, "wtime"); p && side == WHITE) time_left = read_int(p);
    if (const char* p = parameter(args, "btime"); p && side == BLACK) time_left = read_int(p);
    if (time_left < 0) time_left = 0;
    if (const char* p = parameter(args, "movestogo")) {
        moves_to_go = read_int(p);
        std::printf("got %d from line %s\n", moves_to_go, p);
    }
    if (const char* p = parameter(args, "depth")) {
        const int32_t d = read_int(p);
        max_depth = d > MAX_GO_DEPTH ? MAX_GO_DEPTH : d;
    }
    int32_t movetime = 0;
    if (const char* p = parameter(args, "movetime")) movetime = read_int(p);

    uint32_t budget;
    int32_t remaining;
    if (movetime > 0) {
        budget = uint32_t(movetime);
        remaining = time_left;
    } else {
        if (moves_to_go > 0) {
            const int32_t q = time_left / moves_to_go;
            budget = (uint32_t(q) * 8u) / 10u;
        } else {
            const int d = ply <= 39 ? 40 : ply <= 59 ? 28 : ply <= 79 ? 23 : 18;
            budget = uint32_t(time_left / d);
        }
        remaining = time_left - int32_t(budget);
        if (go_mode & 2) {
            budget += uint32_t(remaining / 100);
            remaining -= remaining / 100;
        }
        time_left = remaining;
    }

    const uint32_t now = now_ms();
    stop_time = now + budget;
    if (!(uci_mode & 1)) {
        std::printf("cur_time: %d    stop_time: %d \n", int32_t(now), int32_t(stop_time));
        std::printf("Using %u.%u  secs out of %d.%d time left\n", budget / 1000, budget % 1000, remaining / 1000,
                    remaining % 1000);
    }

    undo_count = 0;
    if (position_playable()) {
        iterate();
        wait_for_release();
        print_best_move();
    } else {
        go_mode = 0;
        std::printf("bestmove (none) \n");
    }
}

void check_input() {
    const uint32_t now = now_ms();
    if (input_arrived() || ((go_mode & 3) && input_line_buffered())) {
        read_line();
        if (strncasecmp(input_line, "stop", 4) == 0) {
            stop_flag = 1;
            go_mode &= ~3;
        } else if (strncasecmp(input_line, "ponderhit", 9) == 0) {
            go_mode &= ~2;
        } else if (strncasecmp(input_line, "quit", 4) == 0) {
            std::printf("Quitting during think, bye\n");
            quit_process(0);
        } else if (line_is(input_line, "isready")) {
            std::printf("readyok\n");
        } else {
            std::printf("Unexpected command: %s\n", input_line);
        }
    }
    if (!(go_mode & 3) && now >= stop_time) stop_flag = 1;
    if (now > last_info_time + 5000u) {
        last_info_time = now;
        int32_t e = int32_t(now_ms() - start_time);
        if (e == 0) e = 1;
        if (uci_mode & 1) std::printf("info nodes %" PRId64 " nps %" PRId64 "\n", nodes, (nodes / e) * 1000);
    }
}

}  // namespace vossik
