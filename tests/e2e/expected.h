// SPDX-License-Identifier: GPL-3.0-or-later
// Expected texts for end-to-end sessions: the board display and the position
// key, computed from the key rules independently of the engine's tables.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vossik::e2e {

// The engine's answer to `uci`.
inline constexpr const char* UCI_REPLY = "id name Vossik " VOSSIK_VERSION
                                         "\nid author Kestrune\n"
                                         "option name Hash type spin default 8 min 4 max 128\n"
                                         "option name Ponder type check default true\n"
                                         "uciok\n";

inline constexpr const char* START_PLACEMENT = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";

// 0x88 number of a square name such as "e4", and the number of no square
// (the en-passant field when there is none).
int square_of(const char* name);
inline constexpr int NO_SQUARE = 192;

// Key table entries, from SplitMix64 and the eight fixed rook entries.
uint64_t piece_key(int code, int square);
uint64_t castle_key(int castle);
uint64_t side_key();

// Key from scratch of a FEN piece placement ('/' between ranks), side and castle set.
uint64_t key_of(const std::string& placement, int side, int castle);

// The `board` display of a position; unset fields take the values of a
// freshly set-up position (no rights, no en-passant square, white, ply 0),
// and the key defaults to the key from scratch.
class ExpectedBoard {
public:
    explicit ExpectedBoard(std::string placement = START_PLACEMENT) : placement_(std::move(placement)) {}
    ExpectedBoard& castle(int v) {
        castle_ = v;
        return *this;
    }
    ExpectedBoard& ep(const char* square) {
        enpassant_ = square_of(square);
        return *this;
    }
    ExpectedBoard& side(int v) {
        side_ = v;
        return *this;
    }
    ExpectedBoard& ply(int v) {
        ply_ = v;
        return *this;
    }
    ExpectedBoard& fifty(int v) {
        fifty_ = v;
        return *this;
    }
    ExpectedBoard& key(uint64_t v) {
        key_ = v;
        return *this;
    }
    std::string text() const;

private:
    std::string placement_;
    int castle_ = 0;
    int enpassant_ = NO_SQUARE;
    int side_ = 0;
    int ply_ = 0;
    int fifty_ = 0;
    std::optional<uint64_t> key_;
};

// The start position as `board` shows it.
std::string start_board();

}  // namespace vossik::e2e
