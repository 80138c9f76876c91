/*
 * Reads standard input by lines and supplies the clock and the process end, with hooks that can
 * stand in for the system calls. Bytes go from descriptor 0 into in_buf through refill, then one
 * at a time through next_byte to read_line, which fills the shared input_line. input_line_buffered
 * looks only at in_buf and input_readable only at the descriptor, so neither alone tells whether
 * input is waiting.
 */
#include <sys/select.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "shell/shell.h"

namespace vossik {

uint32_t (*clock_hook)() = nullptr;
long (*input_hook)(char* buf, size_t capacity) = nullptr;
bool (*readable_hook)() = nullptr;
void (*exit_hook)(int status) = nullptr;

namespace {

const auto process_start = std::chrono::steady_clock::now();

// Our own buffer over descriptor 0: lines are taken from it, and it tells
// whether a complete line is already waiting.
char in_buf[1 << 16];
size_t in_pos = 0;
size_t in_len = 0;

bool refill() {
    if (in_pos == in_len) in_pos = in_len = 0;
    if (in_len == sizeof in_buf) {
        std::memmove(in_buf, in_buf + in_pos, in_len - in_pos);
        in_len -= in_pos;
        in_pos = 0;
    }
    for (;;) {
        const long n = input_hook ? input_hook(in_buf + in_len, sizeof in_buf - in_len)
                                  : long(::read(0, in_buf + in_len, sizeof in_buf - in_len));
        if (n > 0) {
            in_len += size_t(n);
            return true;
        }
        // A signal may interrupt read() without the input having ended. The errno test applies to
        // the real read only; zero or less from a hook ends the input.
        if (n < 0 && !input_hook && errno == EINTR) continue;
        return false;
    }
}

inline int next_byte() {
    if (in_pos == in_len && !refill()) return -1;
    // The cast keeps a byte of 0xFF at 255, apart from the -1 that marks the end.
    return static_cast<unsigned char>(in_buf[in_pos++]);
}

}  // namespace

uint32_t clock_ms() {
    if (clock_hook) return clock_hook();
    const auto elapsed = std::chrono::steady_clock::now() - process_start;
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()) + 10000u;
}

bool input_readable() {
    if (readable_hook) return readable_hook();
    fd_set set;
    FD_ZERO(&set);
    FD_SET(0, &set);
    timeval zero{0, 0};
    return ::select(1, &set, nullptr, nullptr, &zero) > 0;
}

bool input_line_buffered() { return std::memchr(in_buf + in_pos, '\n', in_len - in_pos) != nullptr; }

void reset_input() { in_pos = in_len = 0; }

void end_process(int status) {
    // A hook that returns does not keep the process alive.
    if (exit_hook) exit_hook(status);
    std::exit(status);
}

char input_line[INPUT_SIZE];

void read_line() {
    int n = 0;
    for (;;) {
        const int c = next_byte();
        if (c < 0) end_process(1);
        if (c == '\n') break;
        // Bytes past the limit are still consumed up to the newline, so they never start the next
        // line.
        if (n < INPUT_SIZE - 1) input_line[n++] = char(c);
    }
    input_line[n] = '\0';
}

}  // namespace vossik
