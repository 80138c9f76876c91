// SPDX-License-Identifier: GPL-3.0-or-later
// make_move / unmake_move: the effects of single moves, and a property run
// over random legal lines checking keys, material and full restoration.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "eval/eval.h"
#include "movegen/move_helpers.h"
#include "movegen/movegen.h"
#include "support/fixture.h"

namespace vossik {
namespace {

using movetest::diff;
using movetest::list_fault;
using movetest::list_squares;
using movetest::material_on_board;
using movetest::move_word;
using movetest::snapshot;
using movetest::sq;
using movetest::squares;

// Plays moves on the engine's global position and checks that a make changes exactly what it
// should and that an unmake brings the position back. A typical hand-written test sets up a FEN,
// takes a snapshot, looks a move up by its text, makes it, compares board, piece lists, counters
// and key, then unmakes it and diffs against the snapshot. The property run does the same along
// random lines, with key and material recomputed from scratch as the reference. The position is
// shared global state, so each test begins with its own test::setup, and moves have to be taken
// back last one first.
constexpr const char* KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";

// Finds the generated move of a text; fails the test when there is none.
Move play_text(const char* text) {
    // A text that matches no move gives 0. EXPECT_NE marks the test failed but does not stop it,
    // so the 0 is still returned, and table-driven callers can skip that case and run the rest.
    const Move m = parse_move(text);
    EXPECT_NE(m, 0u) << text;
    return m;
}

// Besides the make and unmake, this ties the incremental key to FEN set-up: the position after
// e2e4 and the same position read from a FEN with e3 must have one key.
TEST(MakeUnmake, DoubleStepFromStart) {
    test::setup(START_FEN);
    const auto before = snapshot();
    const Move m = play_text("e2e4");
    ASSERT_EQ(m, move_word("e2e4", MOVE_PAWN));
    make_move(m);
    EXPECT_EQ(board[sq("e4")], WHITE_PAWN);
    EXPECT_EQ(board[sq("e2")], EMPTY);
    EXPECT_EQ(enpassant, sq("e3"));
    EXPECT_EQ(fifty, 0);
    EXPECT_EQ(side, BLACK);
    EXPECT_EQ(xside, WHITE);
    EXPECT_EQ(ply, 1);
    EXPECT_EQ(search_ply, 1);
    EXPECT_EQ(list_squares(WHITE_PAWN), squares("h2 g2 f2 e4 d2 c2 b2 a2"));
    // The history entry at index ply holds the move that led to the position and the key after it,
    // so the first move lands in entry 1, not 0.
    EXPECT_EQ(game_history[1].move, m);
    EXPECT_EQ(game_history[1].key, hash_key);
    EXPECT_EQ(hash_key, compute_key());
    // Kept in a local because the unmake and the later test::setup both overwrite hash_key.
    const uint64_t key_after = hash_key;

    unmake_move(m);
    EXPECT_EQ(diff(snapshot(), before), "");
    EXPECT_EQ(list_squares(WHITE_PAWN), squares("h2 g2 f2 e2 d2 c2 b2 a2"));

    test::setup("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    EXPECT_EQ(hash_key, key_after);
}

// fifty counts quiet moves, castling included, and restarts at pawn moves
// and captures; enpassant is set by every double step and only by it.
TEST(MakeUnmake, FiftyAndEnPassantAlongALine) {
    // Values expected after the move was made. The line mixes the resets: d7d5 is a double step
    // (0, d6), e2e3 a single step (0, no square), b5c6 a bishop's capture (0), and e1g1 counts as
    // a quiet move (1).
    struct Step {
        const char* move;
        int fifty, enpassant;
    };
    const std::vector<Step> line = {
        {"g1f3", 1, NO_SQUARE}, {"g8f6", 2, NO_SQUARE}, {"f3g1", 3, NO_SQUARE}, {"d7d5", 0, sq("d6")},
        {"e2e3", 0, NO_SQUARE}, {"b8c6", 1, NO_SQUARE}, {"f1b5", 2, NO_SQUARE}, {"a7a6", 0, NO_SQUARE},
        {"b5c6", 0, NO_SQUARE}, {"b7c6", 0, NO_SQUARE}, {"g1f3", 1, NO_SQUARE}, {"h7h5", 0, sq("h6")},
        {"e1g1", 1, NO_SQUARE},
    };
    test::setup(START_FEN);
    // before[i] is the state just before made[i], so the way back can be checked after each unmake
    // and not only at the start position.
    std::vector<movetest::Snapshot> before;
    std::vector<Move> made;
    for (const auto& step : line) {
        before.push_back(snapshot());
        const Move m = play_text(step.move);
        ASSERT_NE(m, 0u) << step.move;
        make_move(m);
        made.push_back(m);
        EXPECT_EQ(fifty, step.fifty) << step.move;
        EXPECT_EQ(enpassant, step.enpassant) << step.move;
        EXPECT_EQ(hash_key, compute_key()) << step.move;
    }
    // The test i-- > 0 compares first and decrements after, so the unsigned index runs from size -
    // 1 down to 0 and the loop ends without using a wrapped value.
    for (size_t i = made.size(); i-- > 0;) {
        unmake_move(made[i]);
        EXPECT_EQ(diff(snapshot(), before[i]), "") << "unmaking " << line[i].move;
    }
}

// A captured piece that comes back goes to the front of its list.
TEST(MakeUnmake, CapturedPieceReturnsToFrontOfList) {
    test::setup("rn2k1nr/8/8/8/8/8/8/1R2K3 w - -");
    // Set-up puts each new piece at the front of its list, and the FEN names b8 before g8, so g8
    // comes first. The order matters here because b8 has to be captured from the back to show that
    // it returns to the front.
    ASSERT_EQ(list_squares(BLACK_KNIGHT), squares("g8 b8"));
    const auto before = snapshot();
    const Move m = play_text("b1b8");
    ASSERT_EQ(m, move_word("b1b8", MOVE_CAPTURE));
    make_move(m);
    // The captured piece is recorded in the stack entry of the ply the move was made from, here 0,
    // and not in the new ply's entry.
    EXPECT_EQ(captured_piece(ply_stack[0]), BLACK_KNIGHT);
    EXPECT_EQ(board[sq("b8")], WHITE_ROOK);
    EXPECT_EQ(list_squares(BLACK_KNIGHT), squares("g8"));
    EXPECT_EQ(list_squares(WHITE_ROOK), squares("b8"));
    EXPECT_EQ(hash_key, compute_key());
    unmake_move(m);
    EXPECT_EQ(list_squares(BLACK_KNIGHT), squares("b8 g8"));
    // The diff is empty although the knights are now listed b8, g8 instead of g8, b8: a snapshot
    // does not count list order as a difference. That is why the order is checked separately
    // above.
    EXPECT_EQ(diff(snapshot(), before), "");
    EXPECT_EQ(list_fault(), "");
}

// Castling rights and the key terms of king moves, rook moves, captures on
// corners and the four castling moves.
TEST(MakeUnmake, CastlingRightsAndKeys) {
    // Short names for the key tables. A key change is the XOR of every term that enters or leaves,
    // so the order of the terms in the cases does not matter.
    const auto& pk = piece_keys;
    const auto& ck = castle_keys;
    struct Case {
        const char* fen;
        const char* move;
        int castle_after;
        uint64_t key_change;
        std::vector<std::pair<const char*, int>> squares_after;
    };
    const char* both = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -";
    const char* both_black = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -";
    // The rights are a bit mask: 1 and 2 for White's king and queen side, 4 and 8 for Black's. A
    // king move clears both bits of its side (15 to 12), a1b1 clears 2 (13), and h1h8 clears 1 for
    // the rook that left and 4 for the rook taken (10). Each change swaps the old castle key for
    // the new one, as in ck[15] ^ ck[10].
    const std::vector<Case> cases = {
        {"r3k2r/6B1/8/8/8/8/8/R3K2R w KQkq -",
         "g7h8",
         11,
         side_key ^ pk[WHITE_BISHOP][sq("g7")] ^ pk[WHITE_BISHOP][H8] ^ pk[BLACK_ROOK][H8] ^ ck[15] ^ ck[11],
         {{"h8", WHITE_BISHOP}}},
        {both, "e1f1", 12, side_key ^ pk[WHITE_KING][E1] ^ pk[WHITE_KING][F1] ^ ck[15] ^ ck[12], {{"f1", WHITE_KING}}},
        {both, "a1b1", 13, side_key ^ pk[WHITE_ROOK][A1] ^ pk[WHITE_ROOK][B1] ^ ck[15] ^ ck[13], {{"b1", WHITE_ROOK}}},
        {both,
         "h1h8",
         10,
         side_key ^ pk[WHITE_ROOK][H1] ^ pk[WHITE_ROOK][H8] ^ pk[BLACK_ROOK][H8] ^ ck[15] ^ ck[10],
         {{"h8", WHITE_ROOK}}},
        {both,
         "e1g1",
         12,
         side_key ^ pk[WHITE_KING][E1] ^ pk[WHITE_KING][G1] ^ ck[15] ^ ck[12] ^ pk[WHITE_ROOK][H1] ^ pk[WHITE_ROOK][F1],
         {{"e1", EMPTY}, {"f1", WHITE_ROOK}, {"g1", WHITE_KING}, {"h1", EMPTY}}},
        {both,
         "e1c1",
         12,
         side_key ^ pk[WHITE_KING][E1] ^ pk[WHITE_KING][C1] ^ ck[15] ^ ck[12] ^ pk[WHITE_ROOK][A1] ^ pk[WHITE_ROOK][D1],
         {{"a1", EMPTY}, {"c1", WHITE_KING}, {"d1", WHITE_ROOK}, {"e1", EMPTY}}},
        {both_black,
         "e8g8",
         3,
         side_key ^ pk[BLACK_KING][E8] ^ pk[BLACK_KING][G8] ^ ck[15] ^ ck[3] ^ pk[BLACK_ROOK][H8] ^ pk[BLACK_ROOK][F8],
         {{"e8", EMPTY}, {"f8", BLACK_ROOK}, {"g8", BLACK_KING}, {"h8", EMPTY}}},
        {both_black,
         "e8c8",
         3,
         side_key ^ pk[BLACK_KING][E8] ^ pk[BLACK_KING][C8] ^ ck[15] ^ ck[3] ^ pk[BLACK_ROOK][A8] ^ pk[BLACK_ROOK][D8],
         {{"a8", EMPTY}, {"c8", BLACK_KING}, {"d8", BLACK_ROOK}, {"e8", EMPTY}}},
        {both_black,
         "h8h1",
         10,
         side_key ^ pk[BLACK_ROOK][H8] ^ pk[BLACK_ROOK][H1] ^ pk[WHITE_ROOK][H1] ^ ck[15] ^ ck[10],
         {{"h1", BLACK_ROOK}}},
        // Without rights nothing changes in the castle term.
        {"r3k2r/8/8/8/8/8/8/R3K2R w - -",
         "e1d1",
         0,
         side_key ^ pk[WHITE_KING][E1] ^ pk[WHITE_KING][D1],
         {{"d1", WHITE_KING}}},
    };
    for (const auto& c : cases) {
        test::setup(c.fen);
        const auto before = snapshot();
        const auto rooks_before = list_squares(WHITE_ROOK);
        const auto black_rooks_before = list_squares(BLACK_ROOK);
        const Move m = play_text(c.move);
        // The lookup has already recorded the failure; making move 0 would only disturb the
        // position.
        if (m == 0) continue;
        make_move(m);
        EXPECT_EQ(castle, c.castle_after) << c.move;
        // XOR with the old key cancels the terms that stayed, leaving just those the move changed.
        // The check against compute_key that follows covers the result as a whole.
        EXPECT_EQ(hash_key ^ before.key, c.key_change) << c.move;
        EXPECT_EQ(hash_key, compute_key()) << c.move;
        // No case moves a pawn, so only a capture resets the counter. Each set-up starts it at 0,
        // hence 1 after a quiet move.
        EXPECT_EQ(fifty, (m & MOVE_CAPTURE) ? 0 : 1) << c.move;
        for (const auto& [name, code] : c.squares_after) EXPECT_EQ(board[sq(name)], code) << c.move << " " << name;
        EXPECT_EQ(list_fault(), "") << c.move;
        unmake_move(m);
        EXPECT_EQ(diff(snapshot(), before), "") << c.move;
        // A captured rook goes back to the front of its list, so the old order is only required
        // after moves that capture nothing.
        if (!(m & MOVE_CAPTURE)) {
            EXPECT_EQ(list_squares(WHITE_ROOK), rooks_before) << c.move;
            EXPECT_EQ(list_squares(BLACK_ROOK), black_rooks_before) << c.move;
        }
    }
}

// A castled rook keeps its place in the rook list.
TEST(MakeUnmake, CastlingRookKeepsListPlace) {
    test::setup("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
    // The rook that castles is at the front of White's list, while Black's a8 rook below is at the
    // back. Together the two moves show that the place is kept at either end.
    ASSERT_EQ(list_squares(WHITE_ROOK), squares("h1 a1"));
    make_move(play_text("e1g1"));
    EXPECT_EQ(list_squares(WHITE_ROOK), squares("f1 a1"));
    make_move(play_text("e8c8"));
    EXPECT_EQ(list_squares(BLACK_ROOK), squares("h8 d8"));
}

TEST(MakeUnmake, PromotionWithCapture) {
    test::setup("r3k2r/1P6/8/8/8/8/P7/3QK3 w - -");
    ASSERT_EQ(list_squares(WHITE_PAWN), squares("a2 b7"));
    ASSERT_EQ(list_squares(BLACK_ROOK), squares("h8 a8"));
    // The expected total of ply 1 is the total of ply 0 plus the change, so the root entry is
    // given the true sum before the move is made.
    ply_stack[0].material = material_on_board();
    const auto before = snapshot();
    const Move m = play_text("b7a8q");
    ASSERT_EQ(m, move_word("b7a8q", MOVE_PAWN | MOVE_CAPTURE));
    make_move(m);
    EXPECT_EQ(board[sq("a8")], WHITE_QUEEN);
    EXPECT_EQ(board[sq("b7")], EMPTY);
    EXPECT_EQ(captured_piece(ply_stack[0]), BLACK_ROOK);
    // The total adds up both sides' pieces without sign. The 530 is the rook taken; the 950 is a
    // queen of 1050 less the pawn of 100 that she replaces. The net change is +420.
    EXPECT_EQ(ply_stack[1].material, ply_stack[0].material - 530 + 950);
    EXPECT_EQ(ply_stack[1].material, material_on_board());
    EXPECT_EQ(list_squares(WHITE_PAWN), squares("a2"));
    // The promoted queen is a new entry and goes in front of the one on d1; the pawn has left its
    // own list.
    EXPECT_EQ(list_squares(WHITE_QUEEN), squares("a8 d1"));
    EXPECT_EQ(list_squares(BLACK_ROOK), squares("h8"));
    EXPECT_EQ(hash_key, compute_key());
    EXPECT_EQ(hash_key ^ before.key,
              side_key ^ piece_keys[WHITE_PAWN][sq("b7")] ^ piece_keys[WHITE_QUEEN][A8] ^ piece_keys[BLACK_ROOK][A8]);
    unmake_move(m);
    EXPECT_EQ(board[sq("b7")], WHITE_PAWN);
    EXPECT_EQ(board[sq("a8")], BLACK_ROOK);
    // The pawn was taken out of its list by the promotion, so like the captured rook it returns to
    // the front: b7, a2 where set-up gave a2, b7.
    EXPECT_EQ(list_squares(WHITE_PAWN), squares("b7 a2"));
    EXPECT_EQ(list_squares(BLACK_ROOK), squares("a8 h8"));
    EXPECT_EQ(list_squares(WHITE_QUEEN), squares("d1"));
    EXPECT_EQ(diff(snapshot(), before), "");
}

TEST(MakeUnmake, PromotionMaterialByPiece) {
    // Each case names the piece code that must appear on the last rank and the net change of the
    // material total: piece gained, less the pawn, less anything captured. For g2h1q that is 1050
    // - 100 - 530 = 420.
    struct Case {
        const char* fen;
        const char* move;
        int code;
        int32_t change;
    };
    const std::vector<Case> cases = {
        {"4k3/8/8/8/8/8/6p1/4K3 b - -", "g2g1n", BLACK_KNIGHT, 330 - 100},
        {"4k3/8/8/8/8/8/6p1/4K3 b - -", "g2g1b", BLACK_BISHOP, 330 - 100},
        {"4k3/8/8/8/8/8/6p1/4K3 b - -", "g2g1r", BLACK_ROOK, 530 - 100},
        {"4k3/8/8/8/8/8/6p1/4K3 b - -", "g2g1q", BLACK_QUEEN, 1050 - 100},
        {"4k3/8/8/8/8/8/6p1/4K2R b - -", "g2h1q", BLACK_QUEEN, 1050 - 100 - 530},
        {"8/1P2k3/8/8/8/8/8/4K3 w - -", "b7b8r", WHITE_ROOK, 530 - 100},
    };
    for (const auto& c : cases) {
        test::setup(c.fen);
        ply_stack[0].material = material_on_board();
        const auto before = snapshot();
        const Move m = play_text(c.move);
        if (m == 0) continue;
        make_move(m);
        const int to = move_to(m);
        EXPECT_EQ(board[to], c.code) << c.move;
        // No case has another piece of the promoted code on the board, so its list must begin at
        // the promotion square.
        EXPECT_EQ(list_first(c.code), to) << c.move;
        EXPECT_EQ(ply_stack[1].material - ply_stack[0].material, c.change) << c.move;
        EXPECT_EQ(hash_key, compute_key()) << c.move;
        EXPECT_EQ(fifty, 0) << c.move;
        unmake_move(m);
        EXPECT_EQ(diff(snapshot(), before), "") << c.move;
    }
}

TEST(MakeUnmake, EnPassantCaptures) {
    // The captured pawn does not stand on the target square, so removed gives its own square: for
    // e5d6 it is d5.
    struct Case {
        const char* fen;
        const char* move;
        Move word;
        const char* removed;
        int captured;
    };
    const std::vector<Case> cases = {
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5d6", move_word("e5d6", MOVE_PAWN | MOVE_CAPTURE | MOVE_EP), "d5",
         BLACK_PAWN},
        {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3", "e4d3", move_word("e4d3", MOVE_PAWN | MOVE_CAPTURE | MOVE_EP), "d4",
         WHITE_PAWN},
    };
    for (const auto& c : cases) {
        test::setup(c.fen);
        ply_stack[0].material = material_on_board();
        const auto before = snapshot();
        const Move m = play_text(c.move);
        // Compares the whole move word, so the generator must have set the pawn, capture and
        // en-passant flags together.
        ASSERT_EQ(m, c.word) << c.move;
        make_move(m);
        EXPECT_EQ(board[sq(c.removed)], EMPTY) << c.move;
        // The two colours of a piece differ by 8 in their code, so flipping that bit of the
        // captured pawn gives the capturing one.
        EXPECT_EQ(board[move_to(m)], c.captured ^ 8) << c.move;
        EXPECT_EQ(captured_piece(ply_stack[0]), c.captured) << c.move;
        EXPECT_EQ(ply_stack[1].material, ply_stack[0].material - 100) << c.move;
        EXPECT_EQ(list_squares(c.captured), std::vector<int>{}) << c.move;
        EXPECT_EQ(enpassant, NO_SQUARE) << c.move;
        EXPECT_EQ(hash_key, compute_key()) << c.move;
        unmake_move(m);
        EXPECT_EQ(board[sq(c.removed)], c.captured) << c.move;
        // The unmake must put the pawn back on its own square and leave the target empty, unlike
        // an ordinary capture, where the piece returns to the target.
        EXPECT_EQ(board[move_to(m)], EMPTY) << c.move;
        EXPECT_EQ(diff(snapshot(), before), "") << c.move;
    }
}

// The null move passes the turn: the key is that of the same board with the
// other side to move and no en-passant square, the board is untouched, and
// the unmake restores the en-passant square and the key.
TEST(MakeUnmake, NullMovePassesTheTurn) {
    test::setup("4k3/8/8/3pP3/8/8/8/R3K2R w KQ d6 0 1");
    ply_stack[0].material = material_on_board();
    // A recognisable value, so that the check on ply 1 below shows the null move carrying it over
    // from ply 0.
    ply_stack[0].list_begin = 7;
    const auto before = snapshot();
    make_null_move();
    EXPECT_EQ(vossik::side, BLACK);
    EXPECT_EQ(xside, WHITE);
    EXPECT_EQ(enpassant, NO_SQUARE);
    EXPECT_EQ(fifty, 1);
    EXPECT_EQ(castle, CASTLE_WK | CASTLE_WQ);
    EXPECT_EQ(search_ply, 1);
    EXPECT_EQ(ply, before.ply + 1);
    // A null move takes a history entry like any other move, with 0 as its move word.
    EXPECT_EQ(game_history[ply].move, 0u);
    EXPECT_EQ(game_history[ply].key, hash_key);
    EXPECT_EQ(ply_stack[0].delta.left_count, 0);
    EXPECT_EQ(ply_stack[1].list_begin, 7);
    EXPECT_EQ(ply_stack[1].material, ply_stack[0].material);
    EXPECT_EQ(std::memcmp(snapshot().squares, before.squares, sizeof before.squares), 0);
    // Saved before the next set-up replaces hash_key with the key of the same board with Black to
    // move and no en-passant square.
    const uint64_t passed = hash_key;
    test::setup("4k3/8/8/3pP3/8/8/8/R3K2R b KQ - 0 1");
    EXPECT_EQ(passed, hash_key);

    // The set-up above replaced the position with the one for Black, so the round trip starts
    // again from the original FEN.
    test::setup("4k3/8/8/3pP3/8/8/8/R3K2R w KQ d6 0 1");
    const auto start = snapshot();
    make_null_move();
    unmake_null_move();
    EXPECT_EQ(diff(snapshot(), start), "");
}

// ---- Property run over random legal lines ----------------------------------------

struct PlayoutCounts {
    // positions counts the places where all moves were tried, pairs every checked make and unmake.
    // The kinds of move are counted only at those places and only for legal moves.
    long positions = 0;
    long pairs = 0;
    long captures = 0, promotions = 0, castlings = 0, en_passants = 0;
};

// Plays `playouts` random legal lines of up to `max_len` moves from `fen`.
// Every move made is checked: after the make the key equals the key from
// scratch, the material of the new ply equals the material on the board and
// the lists match the board; after the unmake the whole state is what it was.
// At every `full_every`-th position of a line all pseudo-legal moves are
// checked so; elsewhere moves are tried in random order until a legal one is
// found. The chosen move is played, and at the end of the line everything is
// taken back again move by move. Returns the first fault, "" when none.
std::string random_line_faults(const char* fen, int playouts, int max_len, int full_every, uint64_t seed,
                               PlayoutCounts& counts) {
    movetest::PlayoutRng rng(seed);
    // Each line starts from where the previous one was taken back to (the
    // same position, its lists perhaps in another order).
    test::setup(fen);
    // Root value from which the totals of later plies follow; without it the material check would
    // compare against a wrong base.
    ply_stack[0].material = material_on_board();
    for (int game = 0; game < playouts; ++game) {
        std::vector<Move> line;
        std::vector<movetest::Snapshot> states;
        // Captures line by reference, so the text shows the moves played up to the moment of the
        // fault. Move 0 stands for a fault found before any move was tried.
        auto where = [&](Move m) {
            std::ostringstream o;
            o << " from " << fen << " after [" << movetest::line_text(line) << "] at " << movetest::text_of(m) << " (0x"
              << std::hex << m << ")";
            return o.str();
        };
        for (int depth = 0; depth < max_len; ++depth) {
            const auto here = snapshot();
            if (!movetest::lists_match_board()) return "lists: " + list_fault() + where(0);
            const int pieces = movetest::pieces_on_board();
            // Makes, checks and takes back one move; `legal` tells whether it was.
            auto try_move = [&](Move m, bool& legal) -> std::string {
                make_move(m);
                ++counts.pairs;
                if (hash_key != compute_key()) return "incremental key differs from key from scratch" + where(m);
                int32_t material = 0;
                const int listed = movetest::walk_lists(material);
                // The lists must hold one piece fewer after a capture, en passant included, and
                // the same number otherwise: a promotion swaps one piece for another and castling
                // only moves two.
                if (listed != pieces - ((m & MOVE_CAPTURE) ? 1 : 0)) return "lists: " + list_fault() + where(m);
                if (ply_stack[search_ply].material != material) return "material of new ply wrong" + where(m);
                if (vossik::side != (here.side ^ 1) || xside != here.side || ply != here.ply + 1 ||
                    search_ply != here.search_ply + 1)
                    return "side or ply counters wrong" + where(m);
                if (game_history[ply].move != m || game_history[ply].key != hash_key)
                    return "history entry wrong" + where(m);
                // Has to be asked while the move is still on the board. Moves that leave the king
                // in check are taken back and compared too, so unmake is tested on them as well.
                legal = movetest::mover_king_safe();
                unmake_move(m);
                const auto back = snapshot();
                if (!(back == here)) return "unmake left " + diff(back, here) + where(m);
                return "";
            };
            const auto moves = movetest::generated_moves();
            std::vector<Move> legal;
            // With full_every at 4, depths 0, 4, 8 and so on get the full check. The value must
            // not be 0, as it is a divisor.
            if (depth % full_every == 0) {
                ++counts.positions;
                for (Move m : moves) {
                    bool ok = false;
                    if (auto fault = try_move(m, ok); !fault.empty()) return fault;
                    if (!ok) continue;
                    legal.push_back(m);
                    if (m & MOVE_CAPTURE) ++counts.captures;
                    if (move_promo(m)) ++counts.promotions;
                    if (m & MOVE_CASTLE) ++counts.castlings;
                    if (m & MOVE_EP) ++counts.en_passants;
                }
            } else if (!moves.empty()) {
                // Starts at a random index and wraps round, so each move is tried at most once:
                // with 30 moves and first 28 the order is 28, 29, 0, 1. The empty list is excluded
                // above, so the modulo never divides by 0.
                const size_t first = rng.below(moves.size());
                for (size_t k = 0; k < moves.size() && legal.empty(); ++k) {
                    const Move m = moves[(first + k) % moves.size()];
                    bool ok = false;
                    if (auto fault = try_move(m, ok); !fault.empty()) return fault;
                    if (ok) legal.push_back(m);
                }
            }
            // No legal move means mate or stalemate; the line ends early and is still unwound
            // below.
            if (legal.empty()) break;
            const Move m = legal[rng.below(legal.size())];
            // Pushed before the make, so states and line grow together and states.back() is the
            // position before line.back().
            states.push_back(here);
            make_move(m);
            line.push_back(m);
        }
        while (!line.empty()) {
            const Move m = line.back();
            // Popped before the unmake so that a fault text lists the moves leading up to m and
            // then m itself.
            line.pop_back();
            unmake_move(m);
            const auto back = snapshot();
            if (!(back == states.back())) return "unwinding left " + diff(back, states.back()) + where(m);
            states.pop_back();
        }
    }
    return "";
}

TEST(MakeUnmakeProperty, RandomLegalLinesRestoreEverything) {
    constexpr int MAX_LINE = 24;
    constexpr int FULL_EVERY = 4;
    struct Start {
        const char* fen;
        int playouts;
    };
    const std::vector<Start> starts = {
        {START_FEN, 300},
        {KIWIPETE, 300},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 250},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 250},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 250},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", 250},
        {"4k3/1P4p1/8/8/8/8/1p4P1/4K3 w - -", 250},
        {"8/5k2/8/3pP3/8/8/5K2/8 w - d6", 150},
    };
    PlayoutCounts counts;
    // A fixed seed makes a failure repeatable, and seed++ gives each start position its own random
    // sequence.
    uint64_t seed = 20240611;
    for (const auto& s : starts) {
        const std::string fault = random_line_faults(s.fen, s.playouts, MAX_LINE, FULL_EVERY, seed++, counts);
        // Stops at the first fault, because random_line_faults returns at once and may leave moves
        // on the global board.
        ASSERT_EQ(fault, "");
    }
    // The run must reach every kind of move, or it proves little.
    EXPECT_GT(counts.captures, 1000);
    // These minimums are far below the size of the run: 2000 lines of up to 24 moves, with all
    // moves tried at up to 6 depths of each line.
    EXPECT_GT(counts.promotions, 100);
    EXPECT_GT(counts.castlings, 100);
    EXPECT_GT(counts.en_passants, 20);
    RecordProperty("positions", std::to_string(counts.positions));
    RecordProperty("pairs", std::to_string(counts.pairs));
}

}  // namespace
}  // namespace vossik
