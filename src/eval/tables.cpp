// SPDX-License-Identifier: GPL-3.0-or-later
// The piece-square tables, built from their grids at compile time.
#include "eval/eval.h"

namespace vossik {

namespace {

using Grid = int32_t[8][8];  // White's table, rank 8 first, files a to h

// `value` is added on the board's squares (a piece's value with its placement).
constexpr SquareTable from_grid(const Grid& g, int value = 0) {
    // Entries off the board stay zero, also when `value` is given, since the loops write the 64
    // board squares of each colour and nothing else.
    SquareTable t{};
    for (int r = 0; r < 8; ++r)
        for (int f = 0; f < 8; ++f) {
            // Row 7 - r turns the grid over, as its first row is rank 8: e2 is r = 1, f = 4, so
            // square 20, read from g[6][4].
            const int s = r * 16 + f;
            t[WHITE][s] = value + g[7 - r][f];
            // The xor with 112 flips the three rank bits and keeps the file, so e2 (20) becomes e7
            // (100) and Black gets the same number from its own side.
            t[BLACK][s ^ 112] = value + g[7 - r][f];
        }
    return t;
}

// clang-format off
constexpr Grid pawn_mg_normal_grid = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {2, 5, 7, 10, 10, 7, 5, 2},
    {0, 3, 5, 8, 8, 5, 3, 0},
    {-1, 2, 4, 8, 8, 4, 2, -1},
    {-3, 1, 9, 15, 15, 9, 1, -3},
    {-4, -1, 1, 0, 0, 1, -1, -4},
    {-4, -2, -2, -10, -10, -2, -2, -4},
    {0, 0, 0, 0, 0, 0, 0, 0},
};

// The a to c pawns gain 3 with each step from rank 2 to rank 5 (-12, -9, -6, -3), while the f to h
// pawns lose by leaving ranks 2 and 3.
constexpr Grid pawn_mg_storm_queenside_grid = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 5, 0, 0, 0, 0, 0},
    {-3, -3, -3, 10, 4, 0, 0, 0},
    {-6, -6, -6, 6, 10, 4, 4, 4},
    {-9, -9, -9, 0, 6, 8, 8, 8},
    {-12, -12, -12, 0, 0, 9, 10, 10},
    {0, 0, 0, 0, 0, 0, 0, 0},
};

// Not quite the mirror of the queen-side table: c2 is 10, not 9.
constexpr Grid pawn_mg_storm_kingside_grid = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 5, 0, 0},
    {0, 0, 0, 4, 10, -3, -3, -3},
    {4, 4, 4, 10, 6, -6, -6, -6},
    {8, 8, 8, 6, 0, -9, -9, -9},
    {10, 10, 10, 0, 0, -12, -12, -12},
    {0, 0, 0, 0, 0, 0, 0, 0},
};

// Depends on the rank alone: each step forward from rank 2 to rank 7 is worth 4, with zero on rank
// 4.
constexpr Grid pawn_eg_grid = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {12, 12, 12, 12, 12, 12, 12, 12},
    {8, 8, 8, 8, 8, 8, 8, 8},
    {4, 4, 4, 4, 4, 4, 4, 4},
    {0, 0, 0, 0, 0, 0, 0, 0},
    {-4, -4, -4, -4, -4, -4, -4, -4},
    {-8, -8, -8, -8, -8, -8, -8, -8},
    {0, 0, 0, 0, 0, 0, 0, 0},
};

// Left and right differ here: c7 is 2 but f7 is 0, and b2 is -5 but g2 is -2. Half a grid mirrored
// across the files would change scores.
constexpr Grid knight_grid = {
    {-20, -15, -10, -10, -10, -10, -15, -20},
    {-15, -5, 2, 2, 2, 0, -5, -15},
    {-10, 0, 8, 8, 8, 8, 0, -10},
    {-10, 0, 6, 10, 10, 6, 0, -10},
    {-10, 0, 6, 10, 10, 6, 0, -10},
    {-10, 0, 5, 5, 5, 5, 0, -10},
    {-15, -5, 0, 2, 2, 0, -2, -15},
    {-20, -15, -10, -10, -10, -10, -15, -20},
};

// Nonzero only on files c to f of ranks 5 to 7, and on d4 and e4, counted from the piece's own
// side.
constexpr Grid knight_outpost_grid = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 6, 10, 10, 6, 0, 0},
    {0, 0, 10, 18, 18, 10, 0, 0},
    {0, 0, 10, 18, 18, 10, 0, 0},
    {0, 0, 0, 8, 8, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
};

// A bishop going from c1 to b2 gains 9, from -2 to 7.
constexpr Grid bishop_grid = {
    {0, 2, 0, 0, 0, 0, 2, 0},
    {0, 4, 3, 2, 2, 3, 4, 0},
    {2, 5, 8, 8, 8, 8, 5, 2},
    {2, 8, 8, 12, 12, 8, 8, 2},
    {2, 6, 8, 10, 10, 8, 6, 2},
    {2, 4, 8, 6, 6, 8, 4, 2},
    {0, 7, 2, 2, 2, 2, 7, 0},
    {2, -1, -2, -5, -5, -2, -1, 2},
};

// Ranks 1 to 5 are equal, so moving up a file pays only from the sixth rank on. h6 is 6 where a6
// is 4.
constexpr Grid rook_grid = {
    {4, 6, 8, 10, 10, 8, 6, 4},
    {8, 10, 12, 14, 14, 12, 10, 8},
    {4, 6, 8, 10, 10, 8, 6, 6},
    {-1, 1, 3, 5, 5, 3, 1, -1},
    {-1, 1, 3, 5, 5, 3, 1, -1},
    {-1, 1, 3, 5, 5, 3, 1, -1},
    {-1, 1, 3, 5, 5, 3, 1, -1},
    {-1, 1, 3, 5, 5, 3, 1, -1},
};

constexpr Grid queen_grid = {
    {-2, 1, 2, 3, 3, 2, 1, -2},
    {2, 4, 8, 12, 12, 8, 4, 2},
    {1, 4, 6, 12, 12, 6, 4, 1},
    {1, 3, 6, 10, 10, 6, 3, 1},
    {0, 2, 4, 8, 8, 4, 2, 0},
    {0, 1, 4, 4, 4, 4, 1, 0},
    {-2, 0, 2, 3, 3, 2, 0, -2},
    {-5, -4, -3, 0, 0, -3, -4, -5},
};

// Wing squares on the first rank score above the centre: c1 and g1 give 4, d1 and e1 give -5, and
// every square from rank 4 up gives -20.
constexpr Grid king_mg_grid = {
    {-20, -20, -20, -20, -20, -20, -20, -20},
    {-20, -20, -20, -20, -20, -20, -20, -20},
    {-20, -20, -20, -20, -20, -20, -20, -20},
    {-20, -20, -20, -20, -20, -20, -20, -20},
    {-20, -20, -20, -20, -20, -20, -20, -20},
    {-10, -10, -10, -10, -10, -10, -10, -10},
    {-1, 0, -10, -10, -10, -10, 0, -1},
    {3, 5, 4, -5, -5, -2, 4, 2},
};

// The pull is toward the centre, the reverse of the middlegame grid: e1 to e4 goes from -10 to 12.
// h2 and h7 are -11 where a2 and a7 are -15.
constexpr Grid king_eg_grid = {
    {-20, -15, -10, -10, -10, -10, -15, -20},
    {-15, -5, 0, 0, 0, 0, -5, -11},
    {-15, 0, 5, 5, 5, 5, 0, -15},
    {-8, 0, 5, 12, 12, 5, 0, -8},
    {-8, 0, 5, 12, 12, 5, 0, -8},
    {-15, 0, 5, 5, 5, 5, 0, -15},
    {-15, -5, 0, 0, 0, 0, -5, -11},
    {-20, -15, -10, -10, -10, -10, -15, -20},
};

// These are danger points, not score: king_danger starts from them and score_king_safety subtracts
// the square of the total. A king on its fourth rank starts at 3, which alone costs 9; three more
// points make it 36.
constexpr Grid king_zone_grid = {
    {3, 3, 3, 3, 3, 3, 3, 3},
    {3, 3, 3, 3, 3, 3, 3, 3},
    {3, 3, 3, 3, 3, 3, 3, 3},
    {3, 3, 3, 3, 3, 3, 3, 3},
    {3, 3, 3, 3, 3, 3, 3, 3},
    {2, 2, 2, 2, 2, 2, 2, 2},
    {1, 1, 1, 1, 1, 1, 1, 1},
    {1, 0, 0, 0, 0, 0, 0, 1},
};
// clang-format on

// Black's king table departs from the mirror on b8.
constexpr SquareTable king_mg_table(int value = 0) {
    SquareTable t = from_grid(king_mg_grid, value);
    // The assignment replaces the mirrored entry, value + 5 from b1, so `value` has to be added
    // again here.
    t[BLACK][B8] = value + 4;
    return t;
}

}  // namespace

// With constinit the tables are filled before any dynamic initialisation runs, so start-up code in
// other files can read them.
constinit const SquareTable pawn_mg_normal = from_grid(pawn_mg_normal_grid);
constinit const SquareTable pawn_mg_storm_queenside = from_grid(pawn_mg_storm_queenside_grid);
constinit const SquareTable pawn_mg_storm_kingside = from_grid(pawn_mg_storm_kingside_grid);
constinit const SquareTable pawn_eg_pst = from_grid(pawn_eg_grid);
constinit const SquareTable knight_pst = from_grid(knight_grid);
constinit const SquareTable knight_outpost = from_grid(knight_outpost_grid);
constinit const SquareTable bishop_pst = from_grid(bishop_grid);
constinit const SquareTable rook_pst = from_grid(rook_grid);
constinit const SquareTable queen_pst = from_grid(queen_grid);
constinit const SquareTable king_mg_pst = king_mg_table();
constinit const SquareTable king_eg_pst = from_grid(king_eg_grid);
constinit const SquareTable king_zone_base = from_grid(king_zone_grid);

// Each entry is already the piece's value plus its placement, so a knight on e4 reads KNIGHT_VALUE
// + 10. Adding the matching table without the value on top would count placement twice.
constinit const SquareTable knight_placed = from_grid(knight_grid, KNIGHT_VALUE);
constinit const SquareTable bishop_placed = from_grid(bishop_grid, BISHOP_VALUE);
constinit const SquareTable rook_placed = from_grid(rook_grid, ROOK_VALUE);
constinit const SquareTable queen_placed = from_grid(queen_grid, QUEEN_VALUE);
// Built through king_mg_table so that b8 keeps its exception, KING_VALUE + 4.
constinit const SquareTable king_mg_placed = king_mg_table(KING_VALUE);
constinit const SquareTable king_eg_placed = from_grid(king_eg_grid, KING_VALUE);

}  // namespace vossik
