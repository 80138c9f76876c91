// SPDX-License-Identifier: GPL-3.0-or-later
// The explain command's display, written out once on a position that shows
// every term: black to move, between the middlegame and the endgame.
#include <string>

#include "e2e/harness.h"

namespace vossik::e2e {
namespace {

TEST(E2eExplain, EveryTermOfAPosition) {
    const std::string expected =
        "evaluation by term, in centipawns (mg middlegame, eg endgame)\n"
        "                      white           black           white - black\n"
        "term                   mg     eg       mg     eg       mg     eg   blend\n"
        "material             2770   2850     1550   1590     1220   1260    1248\n"
        "placement              30    -18       -2    -22       32      4      12\n"
        "knight outposts        18     18        0      0       18     18      18\n"
        "mobility               13     13       10     10        3      3       3\n"
        "bishop pair            16     16        0      0       16     16      16\n"
        "rook open files         5      5        0      0        5      5       5\n"
        "rook seventh            0     30        0      0        0     30      21\n"
        "doubled pawns          -8    -14        0      0       -8    -14     -12\n"
        "unsupported pawns     -21    -42       -7    -14      -14    -28     -23\n"
        "passed pawns           55    110        0      0       55    110      93\n"
        "king shelter           18      0       39      0      -21      0      -6\n"
        "king danger             0      0      -49      0       49      0      14\n"
        "centre pawns           15      0        0      0       15      0       4\n"
        "development           -41      0        0      0      -41      0     -12\n"
        "trapped rooks           0      0      -60      0       60      0      17\n"
        "total                2870   2968     1481   1564     1389   1404    1399\n"
        "phase: material 4440, middlegame weight 1710, endgame weight 4020, of 5730\n"
        "drawn: no\n"
        "score: 1399 for white, -1399 for black to move\n";
    const std::string fen = "5kr1/1R3pp1/p1n1b2p/3N4/1PP1P3/P2P1PP1/6P1/1B2KB1R b K - 0 24";
    EXPECT_TRUE(ended_with(run("setboard " + fen + "\nexplain\nquit\n"), banner() + expected + "Bye\n", 0));
}

}  // namespace
}  // namespace vossik::e2e
