// SPDX-License-Identifier: GPL-3.0-or-later
// The UCI commands: uci, isready, setoption and position.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "movegen/movegen.h"
#include "search/search.h"
#include "shell/shell.h"

namespace vossik {

void cmd_uci() {
    std::printf("id name %s %s\n", ENGINE_NAME, ENGINE_VERSION);
    std::printf("id author Kestrune\n");
    std::printf("option name Hash type spin default 8 min 4 max 128\n");
    std::printf("option name Ponder type check default true\n");
    std::printf("uciok\n");
    uci_mode |= UCI_ON;
}

void cmd_isready() { std::printf("readyok\n"); }

void cmd_setoption() {
    char word[WORD_SIZE];
    split_first_word(input_line, word);
    if (!same_nocase(word, "name")) return;
    const char* option = skip_space(input_line);
    if (!starts_nocase(option, "hash")) {
        std::printf("unsupported option: %s\n", option);
        return;
    }
    // "value" one separator after the name, the number one separator after it.
    if (option[4] == '\0' || !starts_nocase(option + 5, "value")) return;
    const long v = option[10] == '\0' ? 0 : std::strtol(option + 11, nullptr, 10);
    const int megabytes = v == 1 ? 16 : v <= 3 ? 4 : v <= 256 ? int(v) : 256;
    std::printf("setting hash size to %d\n", megabytes);
    resize_hash(megabytes);
}

// A position line with every move the history takes (five characters and a
// blank each, the refused one included) after a FEN of up to 100 characters.
static_assert(INPUT_SIZE - 1 >= 13 + 100 + 7 + (HISTORY_SIZE - HISTORY_RESERVE) * 6);

void cmd_position() {
    const char* p = input_line;
    if (starts_nocase(input_line, "startpos")) {
        set_up_position(START_FEN);
        p = input_line + 8;
    } else if (starts_nocase(input_line, "fen")) {
        const char* fen = input_line[3] ? input_line + 4 : input_line + 3;
        set_up_position(fen);
        p = std::strchr(fen, 'm');
        if (!p) return;
    }
    p = skip_space(p);
    if (!starts_nocase(p, "moves")) return;
    p = skip_space(p + 5);
    while (*p) {
        const Move m = ply + 1 < HISTORY_SIZE - HISTORY_RESERVE ? parse_legal_move(p) : 0;
        if (!m) {
            std::printf("Error, Invalid move: %s \n", p);
            return;
        }
        reset_search_ply();
        make_move(m);
        undo_count = 1;
        while (std::isalnum(static_cast<unsigned char>(*p))) ++p;
        if (is_space(*p)) p = skip_space(p);
    }
}

}  // namespace vossik
