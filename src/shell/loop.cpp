// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up, the command table and the command loop.
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "eval/eval.h"
#include "movegen/movegen.h"
#include "search/search.h"
#include "shell/shell.h"

namespace vossik {

int uci_mode = 0;
// The depth limit of a search. "go depth N" overwrites it, with N cut to 100, and cmd_bench obeys
// it as well.
int max_depth = STARTUP_MAX_DEPTH;
// How many entered moves cmd_undo may still take back.
int undo_count = 0;

// Moves the first word of text into word and shifts the rest to the front: "perft 5" gives "perft"
// and leaves "5". A word standing alone stays in text too, which lets handle_command try it as a
// move. Characters beyond WORD_SIZE - 1 are dropped.
void split_first_word(char* text, char (&word)[WORD_SIZE]) {
    const char* p = skip_space(text);
    int n = 0;
    for (; *p && !is_space(*p); ++p)
        if (n < WORD_SIZE - 1) word[n++] = *p;
    word[n] = '\0';
    p = skip_space(p);
    // The two ranges overlap, hence memmove; the extra byte carries the terminator.
    if (*p) std::memmove(text, p, std::strlen(p) + 1);
}

// True when only space follows the name, so "ucinewgame" does not pass for "uci".
bool line_is(const char* line, const char* name) {
    if (!starts_nocase(line, name)) return false;
    return *skip_space(line + std::strlen(name)) == '\0';
}

void set_up_position(const char* fen) {
    set_board(fen);
    reset_search_ply();
    undo_count = 0;
}

// Both stacks need a free entry for one more move, and the game history also keeps HISTORY_RESERVE
// entries back.
bool room_for_move() { return search_ply + 1 < PLY_STACK_SIZE && ply + 1 < HISTORY_SIZE - HISTORY_RESERVE; }

// Returns true when it refused, with the message already printed, so the caller just returns.
bool refuse_unplayable() {
    if (position_playable()) return false;
    std::printf("illegal position\n");
    return true;
}

namespace {

void cmd_quit() {
    std::printf("Bye\n");
    quit_process(0);
}

// Accepted commands that do nothing.
void cmd_nothing() {}

// Handlers take no arguments: they read what is left in input_line.
struct Command {
    const char* name;
    void (*handler)();
};

// clang-format off
constexpr Command commands[] = {
    {"uci", cmd_uci},
    {"isready", cmd_isready},
    {"debug", cmd_nothing},
    {"setoption", cmd_setoption},
    {"position", cmd_position},
    {"ucinewgame", cmd_nothing},
    {"go", cmd_go},
    {"stop", cmd_nothing},
    {"ponderhit", cmd_nothing},
    {"quit", cmd_quit},
    {"board", cmd_board},
    {"lists", cmd_lists},
    {"eval", cmd_eval},
    {"hint", cmd_hint},
    {"think", cmd_think},
    {"bench", cmd_bench},
    {"perft", cmd_perft},
    {"attacks", cmd_attacks},
    {"hung", cmd_hung},
    {"explain", cmd_explain},
    {"moves", cmd_moves},
    {"evasions", cmd_evasions},
    {"captures", cmd_captures},
    {"move", cmd_move},
    {"setboard", cmd_setboard},
    {"undo", cmd_undo},
    {"test", cmd_nothing},
    {"help", cmd_help},
};
// clang-format on

}  // namespace

void reset_shell() {
    uci_mode = 0;
    max_depth = STARTUP_MAX_DEPTH;
    undo_count = 0;
    search_limits = SearchLimits{};
    search_channel = SearchChannel{};
    stop_time = 0;
    time_left = 0;
    moves_to_go = 0;
    last_info_time = 0;
    reset_input();
    std::memset(input_line, 0, sizeof input_line);
}

void reset_engine() {
    reset_shell();
    reset_board();
    reset_evaluation();
    reset_search();
    alloc_hash();
}

void startup() {
    // Comes before the first printf, because a stream's buffering must be set before it is used.
    output_init();
    std::printf("\n\t %s %s \n\n", ENGINE_NAME, ENGINE_VERSION);
    // The constant tables, then the state.
    init_distance();
    init_direction_table();
    init_exchange_table();
    reset_engine();
}

void handle_command() {
    char word[WORD_SIZE];
    split_first_word(input_line, word);
    if (word[0] == '\0') return;  // an empty line
    for (const Command& c : commands)
        if (same_nocase(word, c.name)) {
            c.handler();
            return;
        }
    // Not a command: perhaps a move.
    const Move m = room_for_move() ? parse_legal_move(input_line) : 0;
    // A bare move such as "e2e4" is played and counted just as cmd_move does it.
    if (m) {
        make_move(m);
        ++undo_count;
    } else {
        std::printf("illegal command: %s\n", input_line);
    }
}

}  // namespace vossik
