// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for the command interpreter. The input bytes are what a front
// end or a person types: they are served as standard input to read_line and
// run by handle_command, the same path the engine's main loop takes. The
// clock, the input and the end of the process are replaced through
// the shell's hooks, so that searches end quickly and quit or the end of
// input return here instead of ending the process.
//
// Work per input is bounded: perft deeper than PERFT_DEPTH_CAP, go depths
// above the depth cap (5) and hash sizes above HASH_MB_CAP are rewritten
// before the run; max_depth starts at the depth cap instead of 50, as if
// a "go depth" had set it (hint, think and bench search to max_depth too);
// and an input is abandoned after SEARCH_POLL_CAP search polls (a poll comes
// every 8192 nodes). Timed searches still end by the clock: a search that
// needs more than 8192 nodes polls, reads input and looks at the time.
//
// Set VOSSIK_FUZZ_ECHO=1 to see the engine's output when replaying an input,
// and VOSSIK_FUZZ_DEPTH=N to change the depth cap (50 lets searches run to
// the clock and the poll cap, which is slower but deeper).
#include <unistd.h>

#include <strings.h>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/board.h"
#include "eval/eval.h"
#include "movegen/movegen.h"
#include "search/search.h"
#include "shell/shell.h"

namespace {

using namespace vossik;

constexpr long PERFT_DEPTH_CAP = 2;
int search_depth_cap = 5;
constexpr long HASH_MB_CAP = 16;
constexpr int SEARCH_POLL_CAP = 32;
constexpr int CLOCK_CALL_CAP = 50000;

std::string script;  // the input after rewriting
size_t served = 0;   // bytes of it handed to the engine so far
uint64_t rng = 1;
uint32_t fake_now = 10000;
int clock_calls = 0;
int search_polls = 0;
std::jmp_buf back;

uint32_t next_random() {
    rng ^= rng << 13;
    rng ^= rng >> 7;
    rng ^= rng << 17;
    return uint32_t(rng >> 32);
}

// A clock that jumps up to 16 seconds per reading: a timed search ends after
// a poll or two, and the 5-second report line and the time fields still vary.
uint32_t fake_clock() {
    if (++clock_calls > CLOCK_CALL_CAP) std::longjmp(back, 2);
    // The searchers poll when the node count is a multiple of 8192.
    if (nodes > 0 && (nodes & POLL_MASK) == 0 && ++search_polls > SEARCH_POLL_CAP) std::longjmp(back, 2);
    fake_now += 1 + next_random() % 16384;
    return fake_now;
}

// Standard input as a front end writes it: one to three lines at a time,
// then the end of input. Now and then, when the engine does not wait, the
// front end is still "typing", so a search goes on (or finds a line already
// in the buffer).
long serve_input(char* buf, size_t capacity, bool wait) {
    if (!wait && next_random() % 4 == 0) return 0;
    if (served >= script.size()) return -1;
    size_t end = served;
    for (int lines = 1 + int(next_random() % 3); lines > 0 && end < script.size(); --lines) {
        const size_t nl = script.find('\n', end);
        end = nl == std::string::npos ? script.size() : nl + 1;
    }
    size_t n = end - served;
    if (n > capacity) n = capacity;
    std::memcpy(buf, script.data() + served, n);
    served += n;
    return long(n);
}

[[noreturn]] void back_to_target(int status) { std::longjmp(back, 10 + status); }

// The line as the engine would see it after splitting off the first word
// (cut at 4095 bytes and at the first NUL, as read_line leaves it).
struct SplitLine {
    char text[INPUT_SIZE];
    char word[WORD_SIZE];
};

void split(const std::string& line, SplitLine& s) {
    const size_t n = line.size() < size_t(INPUT_SIZE - 1) ? line.size() : size_t(INPUT_SIZE - 1);
    std::memcpy(s.text, line.data(), n);
    s.text[n] = '\0';
    split_first_word(s.text, s.word);
}

// go reads the number one separator after the first "depth" of its line
// (as far as read_line keeps it); a number above the cap becomes the cap.
std::string capped_go_depth(std::string line) {
    size_t seen = line.find('\0');
    if (seen == std::string::npos) seen = line.size();
    if (seen > size_t(INPUT_SIZE - 1)) seen = INPUT_SIZE - 1;
    const size_t at = line.substr(0, seen).find("depth");
    if (at == std::string::npos || at + 6 >= seen) return line;
    const std::string rest = line.substr(at + 6, seen - at - 6);
    char* end = nullptr;
    const long v = std::strtol(rest.c_str(), &end, 10);
    if (v > search_depth_cap) line.replace(at + 6, size_t(end - rest.c_str()), std::to_string(search_depth_cap));
    return line;
}

// Rewrites the lines whose work has no bound of its own.
std::string bounded(const std::string& line) {
    static SplitLine s;
    split(line, s);
    if (strcasecmp(s.word, "perft") == 0) {
        const long depth = std::strtol(s.text, nullptr, 10);
        if (depth > PERFT_DEPTH_CAP && depth <= PERFT_MAX_DEPTH) return "perft " + std::to_string(PERFT_DEPTH_CAP);
    } else if (strcasecmp(s.word, "go") == 0) {
        return capped_go_depth(line);
    } else if (strcasecmp(s.word, "setoption") == 0) {
        char name[WORD_SIZE];
        split_first_word(s.text, name);
        if (strcasecmp(name, "name") != 0) return line;
        const char* option = skip_space(s.text);
        if (strncasecmp(option, "hash", 4) != 0 || option[4] == '\0' || strncasecmp(option + 5, "value", 5) != 0)
            return line;
        const long v = option[10] == '\0' ? 0 : std::strtol(option + 11, nullptr, 10);
        if (v > HASH_MB_CAP) return "setoption name Hash value " + std::to_string(HASH_MB_CAP);
    }
    return line;
}

std::string rewrite(const uint8_t* data, size_t size) {
    std::string out;
    out.reserve(size + 16);
    size_t start = 0;
    while (start < size) {
        const uint8_t* nl = static_cast<const uint8_t*>(std::memchr(data + start, '\n', size - start));
        if (!nl) {  // a last line without a newline is never executed
            out.append(reinterpret_cast<const char*>(data + start), size - start);
            break;
        }
        const size_t end = size_t(nl - data);
        out += bounded(std::string(reinterpret_cast<const char*>(data + start), end - start));
        out += '\n';
        start = end + 1;
    }
    return out;
}

// Everything as a fresh process has it after start-up, but for the depth cap.
void reset_for_input(const uint8_t* data, size_t size) {
    reset_engine();
    max_depth = search_depth_cap;

    // The fake clock and readiness follow a sequence fixed by the input, so
    // a run can be replayed exactly.
    uint64_t h = 0x9E3779B97F4A7C15ULL ^ size;
    for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 0x100000001B3ULL;
    rng = h ? h : 1;
    fake_now = 10000;
    clock_calls = 0;
    search_polls = 0;
    served = 0;
}

// What no input may break: the position is consistent and every index is in range.
void check_state() {
    if (!board_consistent() || search_ply < 0 || search_ply >= PLY_STACK_SIZE || ply < 0 || ply >= HISTORY_SIZE ||
        fifty < 0 || (side != WHITE && side != BLACK) || xside != (side ^ 1)) {
        std::fprintf(stderr, "inconsistent state: search_ply %d ply %d fifty %d side %d xside %d consistent %d\n",
                     search_ply, ply, fifty, side, xside, int(board_consistent()));
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* echo = std::getenv("VOSSIK_FUZZ_ECHO");
    const bool show = echo && *echo && *echo != '0';
    if (!show && !std::freopen("/dev/null", "w", stdout)) return 1;
    if (const char* depth = std::getenv("VOSSIK_FUZZ_DEPTH"); depth && std::atoi(depth) > 0)
        search_depth_cap = std::atoi(depth);
    clock_hook = fake_clock;
    input_hook = serve_input;
    exit_hook = back_to_target;
    startup();  // also makes standard output unbuffered
    if (!show) {
        static char out_buf[1 << 16];
        std::setvbuf(stdout, out_buf, _IOFBF, sizeof out_buf);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    script = rewrite(data, size);
    reset_for_input(data, size);
    if (setjmp(back) == 0) {
        for (;;) {
            read_line();
            handle_command();
            check_state();
        }
    }
    // Here after quit, end of input or the work bound; a search that was cut
    // off leaves its moves on the board, which the next reset replaces.
    check_state();
    return 0;
}
