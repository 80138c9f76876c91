// SPDX-License-Identifier: GPL-3.0-or-later
// Engine shell (layer 6, the top; may include every folder): start-up, the
// command loop, UCI and console commands, the go command with its time
// allocation, input polling during a search, and the input buffer and the
// small platform layer they stand on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "search/search.h"

namespace vossik {

inline constexpr const char* ENGINE_NAME = "Vossik";
// The version comes from the build (the project version in CMakeLists.txt).
inline constexpr const char* ENGINE_VERSION = VOSSIK_VERSION;

// ---- Platform layer -----------------------------------------------------------------
// The engine reaches the system only through these (platform_posix.cpp, platform_windows.cpp,
// platform_wasm.cpp).

// Milliseconds on a monotonic clock, 10000 at start-up.
uint32_t clock_ms();
// Moves the bytes already waiting on standard input into buf, never waiting:
// the count (> 0), 0 when nothing waits, -1 at end of input (or a read error).
long input_read_ready(char* buf, size_t capacity);
// Waits until standard input has bytes, then moves them into buf:
// the count (> 0), or -1 at end of input (or a read error).
long input_read_wait(char* buf, size_t capacity);
// Standard output unbuffered, and it and standard error in binary mode where the
// system has one (no CR added).
void output_init();
// Memory for the transposition table: `bytes` zero-filled bytes, or nullptr when it cannot
// be had. Every page is written before it returns, so that the memory is the
// process's own and resident: the search then meets no first-touch page fault,
// which costs a search right after a Hash change hundreds of milliseconds at
// 128 MiB and more. The layer may align it and add hints (huge pages on Linux).
void* table_memory_alloc(size_t bytes);
void table_memory_free(void* p, size_t bytes);
// Ends the process with this status.
[[noreturn]] void end_process(int status);

// ---- Input and the test hooks (input.cpp) -------------------------------------------------

// The clock the engine reads: clock_ms, or the clock hook.
uint32_t now_ms();
// Ends the process (through the exit hook when one is set).
[[noreturn]] void quit_process(int status);
// Moves the bytes waiting on standard input into the input buffer without
// waiting: true when some arrived, the input has ended, or the buffer is full
// (it then holds a complete line to take).
bool input_arrived();
// The input buffer already holds a complete line.
bool input_line_buffered();
// A read has found the end of input.
bool input_ended();
// The first complete buffered line into input_line (false when there is none),
// and dropping it from the buffer.
bool copy_buffered_line();
void drop_buffered_line();
// Drops whatever input is buffered.
void reset_input();

// Hooks: a replacement clock, input source and process end, for the tests
// (and an input source for the command-line bench, which reads none). The input
// hook stands for input_read_wait when `wait` is set and for input_read_ready
// otherwise, with their results. The exit hook must not return.
extern uint32_t (*clock_hook)();
extern long (*input_hook)(char* buf, size_t capacity, bool wait);
extern void (*exit_hook)(int status);

// ---- Command loop -----------------------------------------------------------------

// Lines are cut to INPUT_SIZE - 1 characters. The longest move list the game
// history takes, after "position fen", a FEN and "moves", fits in a line.
inline constexpr int INPUT_SIZE = 16384;
inline constexpr int WORD_SIZE = 128;

extern char input_line[INPUT_SIZE];
// Bit of uci_mode: set by the uci command and never cleared; while it is
// clear the engine talks to a person (console mode).
enum : int { UCI_ON = 1 };
extern int uci_mode;
inline constexpr int STARTUP_MAX_DEPTH = 50;
extern int max_depth;

// The command line: returns when there are no arguments; otherwise answers
// --help or --version, or runs the bench (status 0), or refuses the arguments
// (status 2), and ends the process.
void command_line(int argc, char** argv);
// Start-up up to, not including, the command loop.
void startup();
// The shell as at start-up: console mode, no search limits or clock times,
// nothing to undo, no input buffered.
void reset_shell();
// Every subsystem as at start-up (shell, board, evaluation, search): what
// follows prints what it would print in a fresh process.
void reset_engine();
// One line of input into input_line; ends the process at end of input.
void read_line();
// Executes the line in input_line.
void handle_command();

// White space of the command parsers: blank, tab, newline, vertical tab,
// form feed, carriage return.
inline bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline const char* skip_space(const char* p) {
    while (is_space(*p)) ++p;
    return p;
}
// Text compared without regard to the case of ASCII letters, as strcasecmp
// compares in the C locale: two whole texts, and the start of a text with a prefix.
inline char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
inline bool same_nocase(const char* a, const char* b) {
    for (; ascii_lower(*a) == ascii_lower(*b); ++a, ++b)
        if (*a == '\0') return true;
    return false;
}
inline bool starts_nocase(const char* text, const char* prefix) {
    for (; *prefix; ++text, ++prefix)
        if (ascii_lower(*text) != ascii_lower(*prefix)) return false;
    return true;
}
// Splits `text` in place: its first word (cut to WORD_SIZE - 1 characters)
// goes to `word`, and the rest after its white space replaces the text;
// when nothing follows the word the text stays as it was.
void split_first_word(char* text, char (&word)[WORD_SIZE]);
// The line is the word `name` (any case), alone or followed by white space.
bool line_is(const char* line, const char* name);
// Playing one more move from outside leaves room on the ply stack and in the history.
bool room_for_move();
// Prints the line for commands refused on a position that cannot be played.
bool refuse_unplayable();

// Moves that `undo` can still take back; commands that reuse the ply stack reset it.
extern int undo_count;
// Sets up a position from outside: the moves before it can no longer be taken
// back, so the ply stack starts again at its first record.
void set_up_position(const char* fen);

// ---- UCI set-up, go, polling -----------------------------------------------------------

// The limits of the search that runs or ran last: its last iteration, its
// start and how its iterations run.
extern SearchLimits search_limits;
// The channel of the engine's searches: a go or a console search sets its
// mode, the poll raises its stop and clears mode bits.
extern SearchChannel search_channel;
// The search of a go or a console search: to max_depth, from now, with the
// engine's shell, in the channel's mode; its last report.
SearchReport run_search();
extern uint32_t stop_time;
extern int32_t time_left;
extern int32_t moves_to_go;
extern uint32_t last_info_time;

// The start-up table (STARTUP_HASH_COUNT entries) and a table of `megabytes`;
// each releases the table before it and starts empty. A table of `megabytes`
// has two entries fewer than fit, a rule kept as it is (the last two entries'
// bytes are never indexed), so the count is no power of two and the index is
// key modulo the count.
void alloc_hash();
void resize_hash(int megabytes);

// The shell's side of its searches: polls input and the clock, prints the
// report lines (UCI info or the console's columns) and, after a console
// search, the statistics.
extern const SearchShell engine_shell;
// One report line: depth, score, time, nodes and the report's line (in
// console mode at most 10 moves, never more than its depth), ending before
// the first move that is not legal where the moves before it lead.
void print_pv(const SearchReport& report);
// The console statistics lines printed after a console search of `searched` nodes.
void print_statistics(int64_t searched);

void cmd_uci();
void cmd_isready();
void cmd_setoption();
void cmd_position();
void cmd_go();
// The poll of the searchers, every 8192 nodes: input, the clock, the report
// of the nodes searched.
void check_input(int64_t searched);
// Reads and answers lines until an infinite or ponder search is released.
void wait_for_release();
// Prints the bestmove line (with a ponder move when the root row has a legal reply).
void print_best_move();

// ---- Console commands ----------------------------------------------------------------

void cmd_board();
void cmd_lists();
void cmd_eval();
void cmd_hint();
void cmd_think();
void cmd_bench();
// The bench's work (cmd_bench): the ten positions to max_depth, with their
// reports and averages; returns the nodes searched in all.
int64_t bench();
void cmd_attacks();
void cmd_hung();
void cmd_moves();
void cmd_evasions();
void cmd_captures();
void cmd_move();
void cmd_setboard();
void cmd_undo();
void cmd_perft();
// The evaluation of the position term by term (explain.cpp).
void cmd_explain();
void cmd_help();
// The console and UCI commands, one screen (help, and --help on the command line).
void print_command_list();

inline constexpr int BENCH_COUNT = 10;
extern const char* const bench_positions[BENCH_COUNT];

}  // namespace vossik
