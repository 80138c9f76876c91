// SPDX-License-Identifier: GPL-3.0-or-later
// Standard input as lines: the engine's own buffer over the platform's reads,
// the line reader, and the hooks through which tests replace the clock, the
// input and the end of the process.
#include <cassert>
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

inline constexpr size_t LINE_LIMIT = INPUT_SIZE - 1;

// The bytes read and not yet taken as lines, in_buf[in_pos, in_len). Lines are
// cut to LINE_LIMIT bytes as they come in, so that a complete line always fits:
// the bytes of a line beyond the limit are dropped up to its newline.
char in_buf[1 << 16];
size_t in_pos = 0;
size_t in_len = 0;
size_t partial_kept = 0;  // bytes kept of the line still without its newline
bool ended = false;       // a read found the end of input

static_assert(sizeof in_buf > 2 * INPUT_SIZE, "room for a partial line and more");

// The free bytes at the end of the buffer, after moving what is left to its start.
size_t make_room() {
    if (in_pos > 0) {
        std::memmove(in_buf, in_buf + in_pos, in_len - in_pos);
        in_len -= in_pos;
        in_pos = 0;
    }
    return sizeof in_buf - in_len;
}

// One read into the buffer, waiting for bytes or not: false when nothing came.
bool read_more(bool wait) {
    const size_t room = make_room();
    if (room == 0 || ended) return false;
    const long n = input_hook ? input_hook(in_buf + in_len, room, wait)
                   : wait     ? input_read_wait(in_buf + in_len, room)
                              : input_read_ready(in_buf + in_len, room);
    if (n < 0) ended = true;
    if (n <= 0) return false;
    // Keep the new bytes up to the line limit (moved down over the dropped ones).
    char* out = in_buf + in_len;
    for (const char *p = out, *end = out + n; p < end; ++p) {
        if (*p == '\n') partial_kept = 0;
        else if (partial_kept < LINE_LIMIT) ++partial_kept;
        else continue;
        *out++ = *p;
    }
    in_len = size_t(out - in_buf);
    return true;
}

// The end of the first complete line in the buffer, or nullptr.
const char* first_newline() { return static_cast<const char*>(std::memchr(in_buf + in_pos, '\n', in_len - in_pos)); }

}  // namespace

bool input_arrived() {
    if (make_room() == 0) return true;  // nothing more fits: as if more were waiting
    return read_more(false) || ended;
}

bool input_line_buffered() { return first_newline() != nullptr; }

bool input_ended() { return ended; }

bool copy_buffered_line() {
    const char* nl = first_newline();
    if (!nl) return false;
    const size_t n = size_t(nl - (in_buf + in_pos));
    assert(n < INPUT_SIZE);  // lines are cut to the limit as they enter the buffer
    std::memcpy(input_line, in_buf + in_pos, n);
    input_line[n] = '\0';
    return true;
}

void drop_buffered_line() {
    if (const char* nl = first_newline()) in_pos = size_t(nl - in_buf) + 1;
}

void reset_input() {
    in_pos = in_len = partial_kept = 0;
    ended = false;
}

char input_line[INPUT_SIZE];

void read_line() {
    while (!input_line_buffered())
        if (!read_more(true)) quit_process(1);  // the end of input, also inside a line
    copy_buffered_line();
    drop_buffered_line();
}

}  // namespace vossik
