// SPDX-License-Identifier: GPL-3.0-or-later
// The check-evasion and capture generators: fixed examples with their
// orders, and completeness against the full generator over random games.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/board.h"
#include "eval/eval.h"
#include "movegen/move_helpers.h"
#include "movegen/movegen.h"
#include "support/fixture.h"

namespace vossik {
namespace {

using movetest::current_moves;
using movetest::join;
using movetest::legal_only;
using movetest::move_word;
using movetest::sorted;
using movetest::texts_of;

constexpr const char* KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";

// The evasion list of the current position, after the evaluation that
// builds the attack maps it reads.
std::vector<Move> evasions_now() {
    evaluate();
    generate_evasions(maps_of(search_ply));
    return current_moves();
}

std::vector<Move> captures_now() {
    generate_captures();
    return current_moves();
}

TEST(EvasionGenerator, ListsInOrder) {
    struct Case {
        const char* fen;
        const char* moves;
    };
    const std::vector<Case> cases = {
        // Rook check on the e-file: king moves in step order (e2 is attacked),
        // then the knight, then the bishop's walks across the file.
        {"k3r3/8/8/8/2B5/8/8/4K1N1 w - -", "e1d1 e1f1 e1d2 e1f2 g1e2 c4e6 c4e2"},
        // The bishop blocks; the rook behind the checker on its line and the
        // queen along the rank take it.
        {"7k/4R3/7B/Q3r3/8/8/8/4K3 w - -", "e1d1 e1f1 e1d2 e1f2 h6e3 e7e5 a5e5"},
        // The map stops at the king, so the step away along the rook's line
        // is listed (the legality test removes it).
        {"k3r3/8/8/8/4K3/8/8/8 w - -", "e4d4 e4f4 e4e3 e4d5 e4f5 e4f3 e4d3"},
        // Check by a pawn that has just made its double step: the king takes
        // it, and so does the en-passant capture, whose target is unmarked.
        {"8/8/8/4k3/3Pp3/8/8/7K b - d3", "e5d5 e5f5 e5e6 e5d6 e5f6 e5f4 e5d4 e4d3"},
        // Double check (knight and bishop): king moves only.
        {"7k/8/8/b7/8/3n4/R7/4KB2 w - -", "e1d1 e1e2"},
        // A push onto a marked square of the last rank: four promotions.
        {"r6K/2P5/8/8/8/8/8/k7 w - -", "h8h7 h8g7 c7c8q c7c8n c7c8r c7c8b"},
        // A capture of the checker that promotes, and a blocking promotion.
        // (The c7 pawn was named last, so it leads the pawn list.)
        {"1r5K/P1P5/8/8/8/8/8/k7 w - -",
         "h8h7 h8g7 c7b8q c7b8n c7b8r c7b8b c7c8q c7c8n c7c8r c7c8b a7b8q a7b8n a7b8r a7b8b"},
        // Knight check: the knight can be taken, not blocked.
        {"4k3/8/8/8/8/3n4/4P3/1B2K3 w - -", "e1d1 e1f1 e1d2 b1d3 e2d3"},
        // Not in check: free king squares and the en-passant capture only.
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e1d1 e1f1 e1e2 e1d2 e1f2 e5d6"},
    };
    for (const auto& c : cases) {
        test::setup(c.fen);
        EXPECT_EQ(join(texts_of(evasions_now())), c.moves) << c.fen;
    }
}

TEST(EvasionGenerator, MoveWordsAndLegality) {
    test::setup("8/8/8/4k3/3Pp3/8/8/7K b - d3");
    const auto moves = evasions_now();
    ASSERT_EQ(moves.size(), 8u);
    EXPECT_EQ(moves[6], move_word("e5d4", MOVE_CAPTURE));  // the king takes the checker
    EXPECT_EQ(moves[7], move_word("e4d3", MOVE_PAWN | MOVE_CAPTURE | MOVE_EP));
    // Both replies, and every other one listed, are legal here.
    EXPECT_EQ(sorted(legal_only(moves)), sorted(legal_only(movetest::generated_moves())));

    test::setup("k3r3/8/8/8/4K3/8/8/8 w - -");
    const auto legal = legal_only(evasions_now());
    EXPECT_EQ(join(texts_of(legal)), "e4d4 e4f4 e4d5 e4f5 e4f3 e4d3");
}

TEST(CaptureGenerator, ListsInOrder) {
    struct Case {
        const char* fen;
        const char* moves;
    };
    const std::vector<Case> cases = {
        {START_FEN, ""},
        {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", "e4d5"},
        // Queen promotions only, capture before push.
        {"r3k3/1P6/8/8/8/8/8/4K3 w - -", "b7a8q b7b8q"},
        {"4k3/8/8/8/8/8/6p1/4K2R b - -", "g2h1q g2g1q"},
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", "e5f6"},
        // The king takes a defended piece; the legality test rejects it later.
        {"3rk3/8/8/8/8/8/3r4/4K3 w - -", "e1d2"},
        // King, knights, bishops, rooks, queens, then pawns.
        {"4k3/8/8/1pp1p3/Q1pPp3/2N2n1r/1r6/K2B3R w - -", "a1b2 c3b5 c3e4 d1f3 h1h3 a4c4 a4b5 d4c5 d4e5"},
    };
    for (const auto& c : cases) {
        test::setup(c.fen);
        EXPECT_EQ(join(texts_of(captures_now())), c.moves) << c.fen;
    }
    test::setup(START_FEN);
    generate_captures();
    EXPECT_EQ(list_end(), list_start());
}

TEST(CaptureGenerator, MoveWords) {
    test::setup("rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2");
    EXPECT_EQ(captures_now(), std::vector<Move>{move_word("e4d5", MOVE_PAWN | MOVE_CAPTURE)});
    test::setup("r3k3/1P6/8/8/8/8/8/4K3 w - -");
    EXPECT_EQ(captures_now(),
              (std::vector<Move>{move_word("b7a8q", MOVE_PAWN | MOVE_CAPTURE), move_word("b7b8q", MOVE_PAWN)}));
    test::setup("rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3");
    EXPECT_EQ(captures_now(), std::vector<Move>{move_word("e5f6", MOVE_PAWN | MOVE_CAPTURE | MOVE_EP)});
}

// Moves of the current position in the order the capture and evasion
// generators take the pieces (king, knights, bishops, rooks, queens, pawns),
// each piece's moves in the order they have in `moves`.
std::vector<Move> in_piece_order(std::vector<Move> moves) {
    static constexpr int rank_of_type[7] = {0, 5, 1, 2, 3, 4, 0};
    std::stable_sort(moves.begin(), moves.end(), [](Move a, Move b) {
        return rank_of_type[board[move_from(a)] & 7] < rank_of_type[board[move_from(b)] & 7];
    });
    return moves;
}

// Over random legal games: the capture list is exactly the captures and
// queen promotions of the full list, and in check the legal evasions are
// exactly the legal moves, both in the full list's order piece by piece.
TEST(GeneratorCompleteness, RandomGames) {
    struct Start {
        const char* fen;
        int games;
    };
    const std::vector<Start> starts = {
        {START_FEN, 400},
        {KIWIPETE, 400},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 250},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 250},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 250},
        {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 250},
        {"n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", 200},
    };
    constexpr int MAX_LINE = 40;
    movetest::PlayoutRng rng(777);
    long positions = 0, in_check = 0, evasion_en_passants = 0;
    for (const auto& s : starts) {
        test::setup(s.fen);
        ply_stack[0].material = movetest::material_on_board();
        for (int game = 0; game < s.games; ++game) {
            std::vector<Move> line;
            for (int depth = 0; depth < MAX_LINE; ++depth) {
                ++positions;
                const auto all = movetest::generated_moves();
                std::vector<Move> expected_captures;
                for (Move m : all)
                    if (((m & MOVE_CAPTURE) || move_promo(m)) && (move_promo(m) == 0 || move_promo(m) == PROMO_QUEEN))
                        expected_captures.push_back(m);
                ASSERT_EQ(captures_now(), in_piece_order(expected_captures))
                    << s.fen << " after " << movetest::line_text(line);
                if (movetest::side_in_check()) {
                    ++in_check;
                    const auto evasions = evasions_now();
                    const auto legal_evasions = legal_only(evasions);
                    const auto legal_all = legal_only(all);
                    ASSERT_EQ(legal_evasions, in_piece_order(legal_all))
                        << s.fen << " after " << movetest::line_text(line)
                        << "\n evasions: " << join(texts_of(legal_evasions))
                        << "\n legal: " << join(texts_of(legal_all));
                    for (Move m : legal_evasions) evasion_en_passants += (m & MOVE_EP) != 0;
                }
                // A random legal move: try them from a random place on.
                Move chosen = 0;
                const size_t first = all.empty() ? 0 : rng.below(all.size());
                for (size_t k = 0; k < all.size() && !chosen; ++k) {
                    const Move m = all[(first + k) % all.size()];
                    make_move(m);
                    if (movetest::mover_king_safe()) chosen = m;
                    unmake_move(m);
                }
                if (!chosen) break;
                make_move(chosen);
                line.push_back(chosen);
            }
            while (!line.empty()) {
                unmake_move(line.back());
                line.pop_back();
            }
        }
    }
    EXPECT_GT(in_check, 2000);
    RecordProperty("positions", std::to_string(positions));
    RecordProperty("in_check", std::to_string(in_check));
    RecordProperty("evasion_en_passants", std::to_string(evasion_en_passants));
}

}  // namespace
}  // namespace vossik
