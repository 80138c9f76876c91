// SPDX-License-Identifier: GPL-3.0-or-later
// The pseudo-legal move generator, move input and the playability test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board.h"
#include "movegen/move_helpers.h"
#include "movegen/movegen.h"
#include "support/fixture.h"

namespace vossik {
namespace {

using movetest::current_moves;
using movetest::generated_moves;
using movetest::join;
using movetest::move_word;
using movetest::sq;
using movetest::texts_of;

constexpr const char* KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";

// Moves of the generated list that start on a square, in list order.
std::vector<std::string> moves_from(const char* square) {
    std::vector<std::string> out;
    for (Move m : generated_moves())
        if (move_from(m) == sq(square)) out.push_back(movetest::text_of(m));
    return out;
}

TEST(GenerateMoves, StartPositionOrder) {
    test::setup(START_FEN);
    const auto moves = generated_moves();
    EXPECT_EQ(join(texts_of(moves)),
              "h2h3 h2h4 g2g3 g2g4 f2f3 f2f4 e2e3 e2e4 d2d3 d2d4 c2c3 c2c4 b2b3 b2b4 a2a3 a2a4 "
              "g1f3 g1h3 b1a3 b1c3");
    ASSERT_EQ(moves.size(), 20u);
    EXPECT_EQ(moves[7], move_word("e2e4", MOVE_PAWN));
    EXPECT_EQ(moves[6], move_word("e2e3", MOVE_PAWN));
    EXPECT_EQ(moves[16], move_word("g1f3"));
    EXPECT_EQ(list_start(), 0);
    EXPECT_EQ(list_end(), 20);
}

// Order of the moves of single pieces: step lists, walks, captures that end
// a walk, pawn captures before pushes, promotions queen, knight, rook, bishop.
TEST(GenerateMoves, PieceMoveOrders) {
    struct Case {
        const char* fen;
        const char* from;
        const char* moves;
    };
    const std::vector<Case> cases = {
        // En passant from the second capture step, then the push.
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", "e5", "e5f6 e5e6"},
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq - 0 3", "e5", "e5e6"},
        {"rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 2", "e4", "e4d3 e4e3"},
        // Promotions.
        {"r1n1k3/1P6/8/8/8/8/8/4K3 w - -", "b7",
         "b7a8q b7a8n b7a8r b7a8b b7c8q b7c8n b7c8r b7c8b b7b8q b7b8n b7b8r b7b8b"},
        {"rnn1k3/1P6/8/8/8/8/8/4K3 w - -", "b7", "b7a8q b7a8n b7a8r b7a8b b7c8q b7c8n b7c8r b7c8b"},
        {"4k3/8/8/8/8/8/6p1/4K2R b - -", "g2", "g2h1q g2h1n g2h1r g2h1b g2g1q g2g1n g2g1r g2g1b"},
        // Pushes and double steps.
        {"4k3/8/8/8/4p3/8/4P3/4K3 w - -", "e2", "e2e3"},
        {"4k3/8/8/8/8/4p3/4P3/4K3 w - -", "e2", ""},
        {"4k3/8/8/8/8/4P3/8/4K3 w - -", "e3", "e3e4"},
        {"4k3/4p3/8/8/8/8/8/4K3 b - -", "e7", "e7e6 e7e5"},
        {"4k3/8/3p4/2P1P3/8/8/8/4K3 b - -", "d6", "d6c5 d6e5 d6d5"},
        {"4k3/8/8/8/8/8/P6P/4K3 w - -", "a2", "a2a3 a2a4"},
        {"4k3/8/8/1p4p1/P6P/8/8/4K3 w - -", "h4", "h4g5 h4h5"},
        // Knights in step order, cut at the edge.
        {"4k3/8/8/8/3N4/8/8/4K3 w - -", "d4", "d4b5 d4c6 d4e6 d4f5 d4f3 d4e2 d4c2 d4b3"},
        {"4k3/8/8/8/8/8/8/N3K3 w - -", "a1", "a1b3 a1c2"},
        // King steps, attacked squares included.
        {"4k3/8/8/8/4K3/8/8/3r4 w - -", "e4", "e4d4 e4f4 e4e5 e4e3 e4d5 e4f5 e4f3 e4d3"},
        // Slider walks.
        {"4k3/8/7p/8/8/8/K7/7R w - -", "h1", "h1g1 h1f1 h1e1 h1d1 h1c1 h1b1 h1a1 h1h2 h1h3 h1h4 h1h5 h1h6"},
        {"4k3/8/8/8/8/8/8/2B1K3 w - -", "c1", "c1b2 c1a3 c1d2 c1e3 c1f4 c1g5 c1h6"},
        {"4k3/8/8/8/8/8/2P5/3QK3 w - -", "d1", "d1c1 d1b1 d1a1 d1d2 d1d3 d1d4 d1d5 d1d6 d1d7 d1d8 d1e2 d1f3 d1g4 d1h5"},
    };
    for (const auto& c : cases) {
        test::setup(c.fen);
        EXPECT_EQ(join(moves_from(c.from)), c.moves) << c.fen;
    }
}

TEST(GenerateMoves, MoveWordsCarryTheirFlags) {
    struct Case {
        const char* fen;
        const char* text;
        Move word;
    };
    const std::vector<Case> cases = {
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", "e5f6",
         move_word("e5f6", MOVE_PAWN | MOVE_CAPTURE | MOVE_EP)},
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", "e5e6", move_word("e5e6", MOVE_PAWN)},
        {"r1n1k3/1P6/8/8/8/8/8/4K3 w - -", "b7a8q", move_word("b7a8q", MOVE_PAWN | MOVE_CAPTURE)},
        {"r1n1k3/1P6/8/8/8/8/8/4K3 w - -", "b7c8n", move_word("b7c8n", MOVE_PAWN | MOVE_CAPTURE)},
        {"r1n1k3/1P6/8/8/8/8/8/4K3 w - -", "b7b8r", move_word("b7b8r", MOVE_PAWN)},
        {"r1n1k3/1P6/8/8/8/8/8/4K3 w - -", "b7b8b", move_word("b7b8b", MOVE_PAWN)},
        {"4k3/8/8/8/8/8/6p1/4K2R b - -", "g2h1q", move_word("g2h1q", MOVE_PAWN | MOVE_CAPTURE)},
        {"4k3/8/8/8/7p/8/K7/7R w - -", "h1h4", move_word("h1h4", MOVE_CAPTURE)},
        {"4k3/8/8/8/7p/8/K7/7R w - -", "h1h3", move_word("h1h3")},
        {"4k3/8/3p4/2P1P3/8/8/8/4K3 b - -", "d6c5", move_word("d6c5", MOVE_PAWN | MOVE_CAPTURE)},
    };
    for (const auto& c : cases) {
        test::setup(c.fen);
        bool found = false;
        for (Move m : generated_moves())
            if (movetest::text_of(m) == c.text) {
                EXPECT_EQ(m, c.word) << c.text;
                found = true;
            }
        EXPECT_TRUE(found) << c.text;
    }
}

// King first, then castling, pawns, knights, bishops, rooks, queens.
TEST(GenerateMoves, PieceKindsInOrder) {
    for (const char* fen : {KIWIPETE, "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1"}) {
        test::setup(fen);
        const int rank_of_kind[7] = {-1, 1, 2, 3, 4, 5, 0};
        int last = 0;
        for (Move m : generated_moves()) {
            const int kind = rank_of_kind[board[move_from(m)] & 7];
            EXPECT_GE(kind, last) << fen << " " << movetest::text_of(m);
            last = kind;
        }
    }
}

TEST(GenerateMoves, CastlingConditions) {
    struct Case {
        const char* fen;
        bool short_castle, long_castle;
    };
    const std::vector<Case> cases = {
        {"4k3/8/8/8/8/8/8/R3K2R w KQ -", true, true},
        {"4k1r1/8/8/8/8/8/8/R3K2R w KQ -", true, true},    // g1 attacked: the landing square is not tested
        {"4kr2/8/8/8/8/8/8/R3K2R w KQ -", false, true},    // f1 attacked
        {"3rk3/8/8/8/8/8/8/R3K2R w KQ -", true, false},    // d1 attacked
        {"2r1k3/8/8/8/8/8/8/R3K2R w KQ -", true, true},    // c1 attacked
        {"1r2k3/8/8/8/8/8/8/R3K2R w KQ -", true, true},    // b1 attacked
        {"4k3/4r3/8/8/8/8/8/R3K2R w KQ -", false, false},  // in check
        {"4k3/8/8/8/8/8/8/RN2K2R w KQ -", true, false},    // b1 occupied
        {"4k3/8/8/8/8/8/8/R2QK2R w KQ -", true, false},    // d1 occupied
        {"4k3/8/8/8/8/8/8/R3KB1R w KQ -", false, true},    // f1 occupied
        {"4k3/8/8/8/8/8/8/R3K1NR w KQ -", false, true},    // g1 occupied
        {"4k3/8/8/8/8/8/8/R3K2R w K -", true, false},
        {"4k3/8/8/8/8/8/8/R3K2R w Q -", false, true},
        {"4k3/8/8/8/8/8/8/R3K2R w - -", false, false},
        {"r3k2r/8/8/8/8/8/8/4K3 b kq -", true, true},
        {"r3k2r/8/8/8/8/B7/8/4K3 b kq -", false, true},  // f8 attacked
        {"r3k2r/8/8/8/8/8/8/1R2K3 b kq -", true, true},  // b8 attacked
        {"r3k2r/8/8/8/8/8/8/3RK3 b kq -", true, false},  // d8 attacked
        {"r3k2r/8/8/8/8/8/8/4K3 w kq -", false, false},  // not black's move
    };
    for (const auto& c : cases) {
        test::setup(c.fen);
        const bool black = c.fen[std::string(c.fen).find(' ') + 1] == 'b';
        const Move short_word = black ? move_word("e8g8", MOVE_CASTLE) : move_word("e1g1", MOVE_CASTLE);
        const Move long_word = black ? move_word("e8c8", MOVE_CASTLE) : move_word("e1c1", MOVE_CASTLE);
        const auto moves = generated_moves();
        int shorts = 0, longs = 0, castles = 0;
        for (Move m : moves) {
            shorts += m == short_word;
            longs += m == long_word;
            castles += (m & MOVE_CASTLE) != 0;
        }
        EXPECT_EQ(shorts, c.short_castle ? 1 : 0) << c.fen;
        EXPECT_EQ(longs, c.long_castle ? 1 : 0) << c.fen;
        EXPECT_EQ(castles, shorts + longs) << c.fen;
    }
    // Castling comes right after the king's own moves, king side first.
    test::setup("4k3/8/8/8/8/8/8/R3K2R w KQ -");
    const auto texts = texts_of(generated_moves());
    ASSERT_GE(texts.size(), 7u);
    EXPECT_EQ(join(std::vector<std::string>(texts.begin(), texts.begin() + 7)), "e1d1 e1f1 e1e2 e1d2 e1f2 e1g1 e1c1");
}

// Each ply's list starts where the previous one ends; a deeper list leaves
// the shallower ones alone.
TEST(GenerateMoves, ListsStackByPly) {
    test::setup(START_FEN);
    generate_moves();
    ASSERT_EQ(ply_stack[1].list_begin, 20);
    const auto root = current_moves();
    make_move(parse_move("e2e4"));
    generate_moves();
    EXPECT_EQ(list_start(), 20);
    EXPECT_EQ(list_end(), 40);
    generate_captures();
    EXPECT_EQ(list_end(), 20);
    unmake_move(move_word("e2e4", MOVE_PAWN));
    EXPECT_EQ(current_moves(), root);
    // Generating twice in a row gives the same list in the same entries.
    generate_moves();
    EXPECT_EQ(current_moves(), root);
    EXPECT_EQ(ply_stack[1].list_begin, 20);
}

TEST(MoveInput, ParseMove) {
    struct Case {
        const char* fen;
        const char* text;
        Move expected;
    };
    const char* promo = "k7/4P3/8/8/8/8/8/4K3 w - -";
    const Move e2e4 = move_word("e2e4", MOVE_PAWN);
    const std::vector<Case> cases = {
        {START_FEN, "e2e4", e2e4},
        {START_FEN, "g1f3", move_word("g1f3")},
        {START_FEN, "b1c3", move_word("b1c3")},
        {START_FEN, "e2e5", 0},
        {START_FEN, "e7e5", 0},
        {START_FEN, "E2E4", 0},
        {START_FEN, "e2E4", 0},
        {START_FEN, "e2e4q", 0},
        {START_FEN, "e2e4x", e2e4},
        {START_FEN, "e2e4 ", e2e4},
        {START_FEN, "e2e4\n", e2e4},
        {START_FEN, "e2e4 e7e5", e2e4},
        {START_FEN, "e2e", 0},
        {START_FEN, "e2", 0},
        {START_FEN, "", 0},
        {START_FEN, "i2i4", 0},
        {START_FEN, "e0e4", 0},
        {START_FEN, "e2e9", 0},
        {START_FEN, "e1g1", 0},
        {promo, "e7e8", 0},
        {promo, "e7e8q", move_word("e7e8q", MOVE_PAWN)},
        {promo, "e7e8Q", move_word("e7e8q", MOVE_PAWN)},
        {promo, "e7e8n", move_word("e7e8n", MOVE_PAWN)},
        {promo, "e7e8N", move_word("e7e8n", MOVE_PAWN)},
        {promo, "e7e8r", move_word("e7e8r", MOVE_PAWN)},
        {promo, "e7e8B", move_word("e7e8b", MOVE_PAWN)},
        {promo, "e7e8k", 0},
        {promo, "e7e8qn", move_word("e7e8q", MOVE_PAWN)},
        {"4k3/8/8/8/8/8/8/4K2R w K -", "e1g1", move_word("e1g1", MOVE_CASTLE)},
        {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", "e4d5",
         move_word("e4d5", MOVE_PAWN | MOVE_CAPTURE)},
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", "e5f6",
         move_word("e5f6", MOVE_PAWN | MOVE_CAPTURE | MOVE_EP)},
        // A pinned knight's move is still found: the callers test legality.
        {"4r1k1/8/8/8/8/8/4N3/4K3 w - -", "e2c3", move_word("e2c3")},
        // Unplayable positions give no move: no black king, two white kings,
        // and a king that could be captured.
        {"8/8/8/8/8/8/4P3/4K3 w - -", "e2e4", 0},
        {"4k3/8/8/8/8/8/4P3/3KK3 w - -", "e2e4", 0},
        {"4k3/8/8/8/8/8/4P3/4K2r b - -", "h1e1", 0},
        {"4k3/8/8/8/8/8/4P3/4K2r b - -", "e8d8", 0},
    };
    for (const auto& c : cases) {
        test::setup(c.fen);
        EXPECT_EQ(movetest::parse_exact(c.text), c.expected) << c.fen << " \"" << c.text << '"';
    }
}

TEST(MoveInput, PositionPlayable) {
    struct Case {
        const char* fen;
        bool playable;
    };
    const std::vector<Case> cases = {
        {START_FEN, true},
        {KIWIPETE, true},
        {"8/8/8/8/8/8/8/4K3 w - -", false},                  // no black king
        {"4k3/8/8/8/8/8/8/8 b - -", false},                  // no white king
        {"4k3/8/8/8/8/8/8/3KK3 w - -", false},               // two white kings
        {"3kk3/8/8/8/8/8/8/4K3 b - -", false},               // two black kings
        {"4k3/8/8/8/8/NNNNNNNN/PPPPPPPP/4K3 w - -", false},  // 17 white pieces
        {"4k3/8/8/8/8/NNNNNNN1/PPPPPPPP/4K3 w - -", true},   // 16
        {"4k3/pppppppp/nnnnnnnn/8/8/8/8/4K3 w - -", false},  // 17 black pieces
        {"4k3/pppppppp/nnnnnnn1/8/8/8/8/4K3 b - -", true},
        {"4k3/8/8/8/8/8/8/4K2r w - -", true},   // the side to move is in check
        {"4k3/8/8/8/8/8/8/4K2r b - -", false},  // the side not to move is
        {"4k2R/8/8/8/8/8/8/4K3 w - -", false},
        {"4k2R/8/8/8/8/8/8/4K3 b - -", true},
        {"8/8/8/8/8/8/3k4/4K3 w - -", false},  // kings side by side
    };
    for (const auto& c : cases) {
        test::setup(c.fen);
        EXPECT_EQ(position_playable(), c.playable) << c.fen;
    }
}

}  // namespace
}  // namespace vossik
