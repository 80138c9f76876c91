// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by the board and move-generation tests: square names,
// move lists of the current ply, legality filtering and a snapshot of the
// whole position state for restore checks.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "eval/eval.h"
#include "movegen/movegen.h"
#include "support/fixture.h"
#include "support/names.h"

namespace vossik::movetest {

using test::move_word;
using test::sq;
using test::square_name;
using test::squares;

// Squares of the list of a piece code, in list order. The walk is bounded so
// that a corrupt (cyclic) list cannot hang a test.
inline std::vector<int> list_squares(int code) {
    std::vector<int> out;
    for (int s = list_first(code); s < LIST_END && out.size() <= 64; s = piece_links[s].next) out.push_back(s);
    return out;
}

// Moves of the current ply's list, in list order.
inline std::vector<Move> current_moves() {
    std::vector<Move> out;
    for (int i = list_start(); i < list_end(); ++i) out.push_back(move_buffer[i].move);
    return out;
}

inline std::string text_of(Move m) { return std::string(move_to_text(m)); }

inline std::vector<std::string> texts_of(const std::vector<Move>& moves) {
    std::vector<std::string> out;
    for (Move m : moves) out.push_back(text_of(m));
    return out;
}

inline std::string join(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts) {
        if (!out.empty()) out += ' ';
        out += p;
    }
    return out;
}

inline std::vector<Move> generated_moves() {
    generate_moves();
    return current_moves();
}

// The side to move is in check.
inline bool side_in_check() { return attacked_by(xside, king_square(side)) != 0; }

// After make_move: the king of the side that moved is safe.
inline bool mover_king_safe() { return attacked_by(side, king_square(xside)) == 0; }

// The moves of a list that do not leave the mover's king attacked.
inline std::vector<Move> legal_only(const std::vector<Move>& moves) {
    std::vector<Move> out;
    for (Move m : moves) {
        make_move(m);
        if (mover_king_safe()) out.push_back(m);
        unmake_move(m);
    }
    return out;
}

inline std::vector<Move> sorted(std::vector<Move> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// Sum of piece values over the non-king pieces on the board.
inline int32_t material_on_board() {
    int32_t sum = 0;
    for (int s = 0; s < 128; ++s)
        if (on_board(s) && board[s] != EMPTY && (board[s] & 7) != KING) sum += piece_value[board[s]];
    return sum;
}

// Everything make/unmake must restore. Piece lists are kept as sets: the code
// of the list each square is on (0 for none).
struct Snapshot {
    uint8_t squares[128];
    uint8_t list_code[128];
    int castle, side, xside, enpassant, fifty, ply, search_ply;
    uint64_t key;
    bool operator==(const Snapshot& o) const {
        return std::memcmp(squares, o.squares, sizeof squares) == 0 &&
               std::memcmp(list_code, o.list_code, sizeof list_code) == 0 && castle == o.castle && side == o.side &&
               xside == o.xside && enpassant == o.enpassant && fifty == o.fifty && ply == o.ply &&
               search_ply == o.search_ply && key == o.key;
    }
};

inline Snapshot snapshot() {
    Snapshot s;
    std::memcpy(s.squares, board, sizeof s.squares);
    std::memset(s.list_code, 0, sizeof s.list_code);
    for (int code = 1; code < 15; ++code) {
        int count = 0;
        for (int q = piece_links[LIST_HEAD + code].next; q < LIST_END && count < 64; q = piece_links[q].next, ++count)
            s.list_code[q] = uint8_t(code);
    }
    s.castle = castle;
    s.side = vossik::side;
    s.xside = xside;
    s.enpassant = enpassant;
    s.fifty = fifty;
    s.ply = ply;
    s.search_ply = search_ply;
    s.key = hash_key;
    return s;
}

// Names the first difference of two snapshots ("" when equal).
inline std::string diff(const Snapshot& a, const Snapshot& b) {
    std::ostringstream o;
    for (int i = 0; i < 128; ++i) {
        if (a.squares[i] != b.squares[i])
            o << "board[" << square_name(i) << "] " << int(a.squares[i]) << " vs " << int(b.squares[i]) << "; ";
        if (a.list_code[i] != b.list_code[i])
            o << "list of " << square_name(i) << " " << int(a.list_code[i]) << " vs " << int(b.list_code[i]) << "; ";
    }
    auto field = [&](const char* name, long long x, long long y) {
        if (x != y) o << name << " " << x << " vs " << y << "; ";
    };
    field("castle", a.castle, b.castle);
    field("side", a.side, b.side);
    field("xside", a.xside, b.xside);
    field("enpassant", a.enpassant, b.enpassant);
    field("fifty", a.fifty, b.fifty);
    field("ply", a.ply, b.ply);
    field("search_ply", a.search_ply, b.search_ply);
    if (a.key != b.key) o << "key " << std::hex << a.key << " vs " << b.key << std::dec << "; ";
    return o.str();
}

// Checks the piece lists against the board independently of the engine's own
// consistency test: every list is well linked (prev of each node names its
// predecessor, the first prev is the head), each piece square is on the list
// of its code and nothing else is on a list.
inline bool lists_match_board() {
    std::array<uint8_t, 128> seen{};
    int on_lists = 0;
    for (int code : {1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14}) {
        int prev = LIST_HEAD + code;
        int count = 0;
        for (int s = list_first(code); s < LIST_END; s = piece_links[s].next) {
            if (++count > 64 || !on_board(s) || piece_links[s].prev != prev || board[s] != code || seen[s]++)
                return false;
            prev = s;
            ++on_lists;
        }
    }
    int pieces = 0;
    for (int s = 0; s < 128; ++s)
        if (on_board(s) && board[s] != EMPTY) ++pieces;
    return pieces == on_lists;
}

// A cheaper form of the same check for hot loops: walks only the lists (the
// caller knows how many pieces there must be). Returns the number of pieces
// on the lists, or -1 when a list is broken; adds their values to material.
inline int walk_lists(int32_t& material) {
    uint8_t seen[128];
    std::memset(seen, 0, sizeof seen);
    int on_lists = 0;
    material = 0;
    for (int code = 1; code < 15; ++code) {
        int prev = LIST_HEAD + code;
        int count = 0;
        for (int s = piece_links[LIST_HEAD + code].next; s < LIST_END; s = piece_links[s].next) {
            if (++count > 64 || !on_board(s) || piece_links[s].prev != prev || board[s] != code || seen[s]++) return -1;
            prev = s;
            ++on_lists;
            if ((code & 7) != KING) material += piece_value[code];
        }
    }
    return on_lists;
}

inline int pieces_on_board() {
    int pieces = 0;
    for (int s = 0; s < 128; ++s)
        if (on_board(s) && board[s] != EMPTY) ++pieces;
    return pieces;
}

// The same check with a description of what is wrong ("" when all holds).
inline std::string list_fault() {
    if (lists_match_board()) return "";
    std::ostringstream o;
    std::array<int, 128> seen{};
    for (int code : {1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14}) {
        int prev = LIST_HEAD + code;
        int count = 0;
        for (int s = list_first(code); s < LIST_END; s = piece_links[s].next) {
            if (++count > 64) {
                o << "list " << code << " does not end; ";
                break;
            }
            if (!on_board(s)) {
                o << "list " << code << " holds non-square " << s << "; ";
                break;
            }
            if (piece_links[s].prev != prev)
                o << "prev of " << square_name(s) << " is " << int(piece_links[s].prev) << "; ";
            if (board[s] != code) o << square_name(s) << " on list " << code << " holds " << int(board[s]) << "; ";
            if (seen[s]++) o << square_name(s) << " on two lists; ";
            prev = s;
        }
    }
    for (int s = 0; s < 128; ++s)
        if (on_board(s) && board[s] != EMPTY && !seen[s])
            o << square_name(s) << " holds " << int(board[s]) << " but is on no list; ";
    return o.str();
}

// Deterministic generator for the random playouts (same sequence on every
// platform, unlike the standard distributions).
struct PlayoutRng {
    uint64_t state;
    explicit PlayoutRng(uint64_t seed) : state(seed) {}
    uint64_t next() {
        state += 0x9E3779B97F4A7C15ULL;
        uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    size_t below(size_t n) { return size_t(next() % n); }
};

// A line of moves as text, for failure messages.
inline std::string line_text(const std::vector<Move>& line) {
    std::vector<std::string> parts;
    for (Move m : line) parts.push_back(text_of(m));
    return join(parts);
}

// Runs set_board on a copy of the text in a buffer of exactly its size, so
// that the sanitizer build catches any read past the terminating NUL.
inline int set_board_exact(const std::string& fen, std::string* output = nullptr) {
    auto buf = std::make_unique<char[]>(fen.size() + 1);
    std::memcpy(buf.get(), fen.c_str(), fen.size() + 1);
    int result = 0;
    std::string out = test::capture([&] { result = set_board(buf.get()); });
    if (output) *output = out;
    return result;
}

// The same for parse_move.
inline Move parse_exact(const std::string& text) {
    auto buf = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(buf.get(), text.c_str(), text.size() + 1);
    return parse_move(buf.get());
}

}  // namespace vossik::movetest
