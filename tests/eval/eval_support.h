// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by the evaluation tests: set-up with a known material
// figure, FEN text of the current board, the colour mirror of a FEN, the
// slow attack-map recount of the attack tests, and random legal playouts.
#pragma once

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "attacks/maps_support.h"
#include "board/board.h"
#include "eval/eval.h"
#include "movegen/movegen.h"
#include "shell/shell.h"
#include "support/fixture.h"
#include "support/names.h"

namespace vossik::evaltest {

// Sets up a FEN at ply 0. Only a search start fills in the root's material,
// so it is set here: from the board, or to a forced figure when given.
inline void setup_eval(const char* fen, int material = -1) {
    test::setup(fen);
    ply_stack[0].material = material < 0 ? board_material() : material;
}

inline char piece_letter(int code) {
    static const char letters[] = "?PNBRQK??pnbrqk?";
    return letters[code & 15];
}

// FEN of the current board: placement, side, castling; no en-passant square.
inline std::string board_fen() {
    std::string out;
    for (int r = 7; r >= 0; --r) {
        int gap = 0;
        for (int f = 0; f < 8; ++f) {
            const int code = board[r * 16 + f];
            if (code == EMPTY) {
                ++gap;
                continue;
            }
            if (gap) out += char('0' + gap);
            gap = 0;
            out += piece_letter(code);
        }
        if (gap) out += char('0' + gap);
        if (r) out += '/';
    }
    out += side == WHITE ? " w " : " b ";
    std::string rights;
    if (castle & CASTLE_WK) rights += 'K';
    if (castle & CASTLE_WQ) rights += 'Q';
    if (castle & CASTLE_BK) rights += 'k';
    if (castle & CASTLE_BQ) rights += 'q';
    out += rights.empty() ? "-" : rights;
    out += " - 0 1";
    return out;
}

// Ranks in reverse order, colours of pieces, side and castling rights swapped.
inline std::string mirror_fen(const std::string& fen) {
    std::istringstream in(fen);
    std::string placement, colour, rights;
    in >> placement >> colour >> rights;
    std::string ranks[8];
    int n = 0;
    for (char ch : placement) {
        if (ch == '/') ++n;
        else
            ranks[n] += std::isupper(static_cast<unsigned char>(ch))
                            ? char(std::tolower(static_cast<unsigned char>(ch)))
                            : char(std::toupper(static_cast<unsigned char>(ch)));
    }
    std::string out;
    for (int i = 7; i >= 0; --i) out += ranks[i] + (i ? "/" : "");
    out += colour == "w" ? " b " : " w ";
    std::string swapped;
    for (char ch : std::string("KQkq")) {
        const char other = std::isupper(static_cast<unsigned char>(ch))
                               ? char(std::tolower(static_cast<unsigned char>(ch)))
                               : char(std::toupper(static_cast<unsigned char>(ch)));
        if (rights.find(other) != std::string::npos) swapped += ch;
    }
    out += swapped.empty() ? "-" : swapped;
    out += " - 0 1";
    return out;
}

using attackstest::recount_attacks;

// The legal moves of the current position.
inline std::vector<Move> legal_moves() {
    generate_moves();
    std::vector<Move> legal;
    for (int i = list_start(); i < list_end(); ++i) {
        const Move m = move_buffer[i].move;
        make_move(m);
        if (!attacked_by(side, king_square(xside))) legal.push_back(m);
        unmake_move(m);
    }
    return legal;
}

// Where the random playouts start: the ten benchmark positions, then sparse
// ones for the endgame blend, passed pawns and promotions.
inline std::vector<const char*> playout_starts() {
    static const char* const sparse[] = {
        "r3k2r/pppq1ppp/2n5/8/8/2N5/PPPQ1PPP/R3K2R w KQkq - 0 1",
        "4k3/pp3ppp/8/8/8/8/PP3PPP/4K3 w - - 0 1",
        "8/5pk1/6p1/8/8/6P1/R4PK1/r7 w - - 0 1",
        "8/P5pk/8/8/8/8/1p4PK/8 w - - 0 1",
        "2b1k3/8/8/3n4/8/2N5/8/2B1K3 b - - 0 1",
    };
    std::vector<const char*> starts(bench_positions, bench_positions + BENCH_COUNT);
    starts.insert(starts.end(), std::begin(sparse), std::end(sparse));
    return starts;
}

// Sets up `start` and plays random legal moves from it (rng with a fixed
// seed repeats them), calling visit() at each position met, the start
// included, until max_plies moves are made or no move is left.
template <class Visit>
void random_playout(const char* start, std::mt19937& rng, int max_plies, Visit visit) {
    setup_eval(start);
    for (int step = 0;; ++step) {
        visit();
        if (step == max_plies) break;
        const std::vector<Move> legal = legal_moves();
        if (legal.empty()) break;
        make_move(legal[rng() % legal.size()]);
    }
}
using test::square_name;

}  // namespace vossik::evaltest
