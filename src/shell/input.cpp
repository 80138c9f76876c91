// Standard input as lines: the engine's own buffer over the platform's reads,
// the line reader, and the hooks through which tests replace the clock, the
// input and the end of the process.
#include <cstring>

#include "shell/shell.h"

namespace vossik {

uint32_t (*clock_hook)() = nullptr;
long (*input_hook)(char* buf, size_t capacity, bool wait) = nullptr;
void (*exit_hook)(int status) = nullptr;

uint32_t now_ms() { return clock_hook ? clock_hook() : clock_ms(); }

void quit_process(int status) {
    if (exit_hook) exit_hook(status);
    end_process(status);
}

namespace {

// Lines are taken from this buffer; it also tells whether a complete line is
// already waiting.
char in_buf[1 << 16];
size_t in_pos = 0;
size_t in_len = 0;

long read_input(char* buf, size_t capacity, bool wait) {
    if (input_hook) return input_hook(buf, capacity, wait);
    return wait ? input_read_wait(buf, capacity) : input_read_ready(buf, capacity);
}

// The free bytes at the end of the buffer, after moving what is left to its start
// when the end is full.
size_t make_room() {
    if (in_pos == in_len) in_pos = in_len = 0;
    if (in_len == sizeof in_buf) {
        std::memmove(in_buf, in_buf + in_pos, in_len - in_pos);
        in_len -= in_pos;
        in_pos = 0;
    }
    return sizeof in_buf - in_len;
}

// Waits for more input: false at its end.
bool refill() {
    make_room();
    const long n = read_input(in_buf + in_len, sizeof in_buf - in_len, true);
    if (n <= 0) return false;
    in_len += size_t(n);
    return true;
}

inline int next_byte() {
    if (in_pos == in_len && !refill()) return -1;
    return static_cast<unsigned char>(in_buf[in_pos++]);
}

}  // namespace

bool input_arrived() {
    const size_t room = make_room();
    if (room == 0) return true;  // nothing more fits: the reader takes from what is buffered
    const long n = read_input(in_buf + in_len, room, false);
    if (n > 0) in_len += size_t(n);
    return n != 0;
}

bool input_line_buffered() { return std::memchr(in_buf + in_pos, '\n', in_len - in_pos) != nullptr; }

void reset_input() { in_pos = in_len = 0; }

char input_line[INPUT_SIZE];

void read_line() {
    int n = 0;
    for (;;) {
        const int c = next_byte();
        if (c < 0) quit_process(1);
        if (c == '\n') break;
        if (n < INPUT_SIZE - 1) input_line[n++] = char(c);
    }
    input_line[n] = '\0';
}

}  // namespace vossik
