// SPDX-License-Identifier: GPL-3.0-or-later
// Board representation, FEN set-up and the key tables.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "board/board.h"
#include "movegen/move_helpers.h"
#include "movegen/movegen.h"
#include "support/fixture.h"

namespace vossik {
namespace {

using movetest::list_fault;
using movetest::list_squares;
using movetest::set_board_exact;
using movetest::sq;
using movetest::squares;

// Clearing is tested on a board that was just filled, so pieces, links, rights or a key left over
// from the start position would show up in the checks.
TEST(BoardClear, EmptyBoardGuardsAndState) {
    test::setup(START_FEN);
    clear_board();
    for (int s = -64; s < 192; ++s) {
        // The range test comes first, so on_board is asked only about indices 0 to 127, and of
        // those 64 are real squares. The others, and the 64 entries on either side of that range,
        // must hold GUARD.
        const int expected = (s >= 0 && s < 128 && on_board(s)) ? EMPTY : GUARD;
        // ASSERT stops at the first wrong entry; a badly cleared board would otherwise report up
        // to 256 failures.
        ASSERT_EQ(board[s], expected) << "index " << s;
    }
    // Knight steps from the corners land on guard entries inside the array.
    EXPECT_EQ(board[A1 - 33], GUARD);
    // 33 is two ranks of sixteen plus one file, the longest knight step, so no knight step from a
    // real square can leave the window checked above.
    EXPECT_EQ(board[H8 + 33], GUARD);
    // An empty list is a head whose next is LIST_END, while the links of the squares themselves
    // are plain zeros. The heads of codes that stand for no piece are set as well.
    for (int code = 0; code < 16; ++code) EXPECT_EQ(piece_links[LIST_HEAD + code].next, LIST_END) << "code " << code;
    for (int s = 0; s < 128; ++s) {
        EXPECT_EQ(piece_links[s].next, 0) << s;
        EXPECT_EQ(piece_links[s].prev, 0) << s;
    }
    EXPECT_EQ(castle, 0);
    EXPECT_EQ(side, WHITE);
    EXPECT_EQ(xside, BLACK);
    EXPECT_EQ(enpassant, NO_SQUARE);
    EXPECT_EQ(fifty, 0);
    EXPECT_EQ(ply, 0);
    // The cleared key is plain 0, without the castle entry that a finished set-up mixes in even
    // when there are no rights. PlacementErrors relies on this to recognise a set-up that stopped
    // early.
    EXPECT_EQ(hash_key, 0u);
}

// A FEN names squares from a8 to h8 and so on down to h1, and each list must run the other way: h2
// is the last white pawn named and comes first. The order is compared as well as the contents, so
// a set-up that appended pieces at the tail would fail here.
TEST(BoardFen, StartPositionListsRunFromLastNamedToFirst) {
    test::setup(START_FEN);
    const std::vector<std::pair<int, std::vector<int>>> lists = {
        {WHITE_PAWN, squares("h2 g2 f2 e2 d2 c2 b2 a2")},
        {WHITE_KNIGHT, squares("g1 b1")},
        {WHITE_BISHOP, squares("f1 c1")},
        {WHITE_ROOK, squares("h1 a1")},
        {WHITE_QUEEN, squares("d1")},
        {WHITE_KING, squares("e1")},
        {BLACK_PAWN, squares("h7 g7 f7 e7 d7 c7 b7 a7")},
        {BLACK_KNIGHT, squares("g8 b8")},
        {BLACK_BISHOP, squares("f8 c8")},
        {BLACK_ROOK, squares("h8 a8")},
        {BLACK_QUEEN, squares("d8")},
        {BLACK_KING, squares("e8")},
    };
    for (const auto& [code, squares] : lists) EXPECT_EQ(list_squares(code), squares) << "code " << code;
    // Piece codes are 1 to 6 for White and 9 to 14 for Black; these four lie outside both ranges,
    // so their lists must stay empty.
    for (int code : {0, 7, 8, 15}) EXPECT_EQ(list_first(code), LIST_END) << "code " << code;
    EXPECT_EQ(list_fault(), "");
    EXPECT_EQ(castle, 15);
    EXPECT_EQ(side, WHITE);
    EXPECT_EQ(xside, BLACK);
    EXPECT_EQ(enpassant, NO_SQUARE);
    EXPECT_EQ(fifty, 0);
    EXPECT_EQ(ply, 0);
    EXPECT_EQ(hash_key, compute_key());
}

// The fields after the placement: side, castling, en passant, clocks ignored.
TEST(BoardFen, StateFields) {
    // The castle numbers add one bit per right: K is 1, Q is 2, k is 4 and q is 8. "Kq" therefore
    // gives 1 + 8 = 9, and "K-q" gives 8, because the dash wipes the K before the q is read.
    struct Case {
        const char* fen;
        int side, castle, enpassant;
    };
    const std::vector<Case> cases = {
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", BLACK, 15, sq("e3")},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Kq - 0 1", WHITE, 9, NO_SQUARE},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", WHITE, 0, NO_SQUARE},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 45 60", WHITE, 15, NO_SQUARE},
        // Any side character but 'b' means white, also a digit or a piece
        // letter after the blank that ends the placement.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x kq -", WHITE, 12, NO_SQUARE},
        {"4k3/8/8/8/8/8/8/4K3 B - - 0 1", WHITE, 0, NO_SQUARE},
        {"4k3/8/8/8/8/8/8/4K3 8 - - 0 1", WHITE, 0, NO_SQUARE},
        {"r3k2r/8/8/8/8/8/8/R3K2R K KQkq -", WHITE, 15, NO_SQUARE},
        // Unknown castling letters change nothing; '-' clears what was set.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KzQ -", WHITE, 3, NO_SQUARE},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w K-q -", WHITE, 8, NO_SQUARE},
    };
    for (const auto& c : cases) {
        // The start position comes first because it has all four rights: a case expecting fewer
        // would then reveal rights carried over from the position before.
        test::setup(START_FEN);
        EXPECT_EQ(set_board_exact(c.fen), 0) << c.fen;
        EXPECT_EQ(side, c.side) << c.fen;
        // The two sides are 0 and 1, so flipping the low bit gives the opponent.
        EXPECT_EQ(xside, c.side ^ 1) << c.fen;
        EXPECT_EQ(castle, c.castle) << c.fen;
        EXPECT_EQ(enpassant, c.enpassant) << c.fen;
        // The FEN with the clocks "45 60" must also end with 0 here.
        EXPECT_EQ(fifty, 0) << c.fen;
        EXPECT_EQ(ply, 0) << c.fen;
        EXPECT_EQ(hash_key, compute_key()) << c.fen;
        EXPECT_EQ(list_fault(), "") << c.fen;
    }
}

// The second text has a blank wherever the first has a slash. Only the blank after the eighth rank
// may end the placement; ending it at the first one would leave a single rank on the board and
// take the next character for the side to move.
TEST(BoardFen, BlanksSeparateRanksLikeSlashes) {
    test::setup("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    const auto with_slashes = movetest::snapshot();
    test::setup("rnbqkbnr pppppppp 8 8 8 8 PPPPPPPP RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(movetest::diff(movetest::snapshot(), with_slashes), "");
}

TEST(BoardFen, KeyIgnoresEnPassantAndTogglesWithSide) {
    test::setup("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    const uint64_t with_ep = hash_key;
    test::setup("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
    EXPECT_EQ(hash_key, with_ep);
    test::setup("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1");
    // The expected key belongs to Black to move and the new one to White to move, so one XOR with
    // side_key must turn one into the other.
    EXPECT_EQ(hash_key ^ side_key, with_ep);
    // No rights still carries castle entry 0.
    test::setup("4k3/8/8/8/8/8/8/4K3 w - -");
    // Built by hand from its parts, this also shows that White to move adds nothing: side_key is
    // mixed in for Black only.
    EXPECT_EQ(hash_key, piece_keys[WHITE_KING][E1] ^ piece_keys[BLACK_KING][E8] ^ castle_keys[0]);
}

// Bad characters and overlong placements: "FEN error ", -1, and a position
// holding only what was placed before the fault, with the cleared state.
TEST(BoardFen, PlacementErrors) {
    struct Case {
        const char* fen;
        std::vector<std::pair<const char*, int>> placed;  // squares filled before the fault
    };
    // The placed squares are samples, not the full position. In "4K2RR" the count runs 4 + 1 + 2 +
    // 1 = 8 at the first rook, so the second would be a ninth square. In "k8" the king and the
    // digit make nine.
    const std::vector<Case> cases = {
        {"rnbqkbnr/pppxpppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
         {{"a8", BLACK_ROOK}, {"h8", BLACK_ROOK}, {"c7", BLACK_PAWN}}},
        {"rnbqkbnr/pppppppp/0/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {{"e8", BLACK_KING}, {"h7", BLACK_PAWN}}},
        {"rnbqkbnr/pppppppp/8/8/9/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {{"d8", BLACK_QUEEN}}},
        // A rank of nine squares, by a digit or by a piece letter.
        {"4k3/8/8/8/8/8/8/4K4 w - -", {{"e8", BLACK_KING}, {"e1", WHITE_KING}}},
        {"4k3/8/8/8/8/8/8/4K2RR w K -", {{"e1", WHITE_KING}}},
        {"4k3/PPPPPPPPP/8/8/8/8/8/4K3 w - -", {{"e8", BLACK_KING}}},
        {"k7/8/8/8/8/8/8/8/K7 w - -", {{"a8", BLACK_KING}}},
        // After a '/' that ends the eighth rank, a digit or any piece letter is a ninth rank.
        {"4k3/8/8/8/8/8/8/4K3/b w - -", {{"e8", BLACK_KING}, {"e1", WHITE_KING}}},
        {"4k3/8/8/8/8/8/8/4K3/1 w - -", {{"e8", BLACK_KING}, {"e1", WHITE_KING}}},
        {"k8/8/8/8/8/8/8/K7 w - -", {}},
    };
    for (const auto& c : cases) {
        test::setup(START_FEN);
        std::string out;
        EXPECT_EQ(set_board_exact(c.fen, &out), -1) << c.fen;
        // The message has a blank before the newline, and the comparison is exact.
        EXPECT_EQ(out, "FEN error \n") << c.fen;
        // Key, rights and side keep their cleared values even where the text goes on with "w
        // KQkq", so nothing after the fault may be applied.
        EXPECT_EQ(hash_key, 0u) << c.fen;
        EXPECT_EQ(castle, 0) << c.fen;
        EXPECT_EQ(side, WHITE) << c.fen;
        EXPECT_EQ(enpassant, NO_SQUARE) << c.fen;
        for (const auto& [name, code] : c.placed) EXPECT_EQ(board[sq(name)], code) << c.fen << " " << name;
        // Nothing was written outside the 64 squares.
        for (int s = -64; s < 192; ++s) {
            // Ranks are read downwards, so a ninth rank would land below the first one and a ninth
            // square just right of the h-file. Both places hold guards, which is why the whole
            // window is scanned again.
            if (!(s >= 0 && s < 128 && on_board(s))) {
                ASSERT_EQ(board[s], GUARD) << c.fen << " index " << s;
            }
        }
        EXPECT_EQ(list_fault(), "") << c.fen;
    }
}

// Texts that end early give no rights and no en-passant square, and are read
// no further than their terminating NUL (the sanitizer build checks that).
TEST(BoardFen, TruncatedTexts) {
    struct Case {
        const char* fen;
        int side, castle, enpassant;
    };
    const std::vector<Case> cases = {
        {"r3k2r/8/8/8/8/8/8/R3K2R", WHITE, 0, NO_SQUARE},
        {"r3k2r/8/8/8/8/8/8/R3K2R ", WHITE, 0, NO_SQUARE},
        {"r3k2r/8/8/8/8/8/8/R3K2R b", BLACK, 0, NO_SQUARE},
        {"r3k2r/8/8/8/8/8/8/R3K2R b ", BLACK, 0, NO_SQUARE},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQ", WHITE, 3, NO_SQUARE},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq", WHITE, 15, NO_SQUARE},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq ", WHITE, 15, NO_SQUARE},
        {"r3k2r/8/8/8/8/8/8/R3K2R b - ", BLACK, 0, NO_SQUARE},
        {"r3k2r/8/8/8/8/8/8/R3K2R w - e", WHITE, 0, NO_SQUARE},
        {"r3k2r/8/8/4p3/8/8/8/R3K2R w - e6", WHITE, 0, sq("e6")},
    };
    for (const auto& c : cases) {
        test::setup(START_FEN);
        std::string out;
        // A missing field is no error: the call must return 0 and print nothing, unlike a fault in
        // the placement.
        EXPECT_EQ(set_board_exact(c.fen, &out), 0) << '"' << c.fen << '"';
        EXPECT_EQ(out, "") << '"' << c.fen << '"';
        EXPECT_EQ(side, c.side) << '"' << c.fen << '"';
        EXPECT_EQ(castle, c.castle) << '"' << c.fen << '"';
        EXPECT_EQ(enpassant, c.enpassant) << '"' << c.fen << '"';
        EXPECT_EQ(hash_key, compute_key()) << '"' << c.fen << '"';
    }
}

// Each field is tried with both sides to move. The characters just outside the files, the
// backquote before 'a' and 'i' after 'h', check both ends of the range, and "E6" shows that
// capitals are refused.
TEST(BoardFen, EnPassantFieldOnlyOnThirdOrSixthRank) {
    struct Case {
        const char* field;
        int expected;
    };
    // Both bases end in a blank after the castling dash, so the field can be appended directly.
    // Their pawns stand where a double step would have left them, on the a, e and h files.
    const char* white_to_move = "4k3/8/8/p3p2p/8/8/8/4K3 w - ";
    const char* black_to_move = "4k3/8/8/8/P3P2P/8/8/4K3 b - ";
    const std::vector<Case> cases = {
        {"a6", sq("a6")},  {"e6", sq("e6")},  {"h6", sq("h6")},  {"-", NO_SQUARE},  {"e5", NO_SQUARE},
        {"e4", NO_SQUARE}, {"e8", NO_SQUARE}, {"e1", NO_SQUARE}, {"i6", NO_SQUARE}, {"E6", NO_SQUARE},
        {"e9", NO_SQUARE}, {"`6", NO_SQUARE}, {"x", NO_SQUARE},
    };
    for (const auto& c : cases)
        for (const char* base : {white_to_move, black_to_move}) {
            // A fresh copy for each base, since the next step may rewrite its rank.
            std::string field = c.field;
            // The same cases seen from black: the third rank instead of the sixth.
            if (base == black_to_move && field.size() == 2 && field[1] == '6') field[1] = '3';
            const std::string fen = std::string(base) + field + " 0 1";
            // Only accepted squares need translating. For Black "e6" has become "e3", so sq is
            // asked about the rewritten field; refused fields expect NO_SQUARE from either side.
            const int expected = (base == black_to_move && c.expected != NO_SQUARE) ? sq(field.c_str()) : c.expected;
            test::setup(START_FEN);
            EXPECT_EQ(set_board_exact(fen), 0) << fen;
            EXPECT_EQ(enpassant, expected) << fen;
        }
}

// Rights whose king or rook is not at home are dropped, and the key is the
// one of the rights that remain.
TEST(BoardFen, CastlingRightsNeedKingAndRookAtHome) {
    struct Case {
        const char* fen;
        const char* same_with_rights;  // the same position with only the kept rights written
        int castle;
    };
    // The colour of the rook counts too: with a black rook on h1, White loses K and 15 - 1 = 14
    // remains. With the kings on each other's home squares no right survives, although a rook
    // stands in every corner.
    const std::vector<Case> cases = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", 15},
        {"4k3/8/8/8/8/8/8/R3K3 w KQkq -", "4k3/8/8/8/8/8/8/R3K3 w Q -", 2},
        {"r3k2r/8/8/8/8/8/8/R4K1R w KQkq -", "r3k2r/8/8/8/8/8/8/R4K1R w kq -", 12},
        {"r3k1r1/8/8/8/8/8/8/R3K2R b KQkq -", "r3k1r1/8/8/8/8/8/8/R3K2R b KQq -", 11},
        {"1r2k2r/8/8/8/8/8/8/R3K2R b KQkq -", "1r2k2r/8/8/8/8/8/8/R3K2R b KQk -", 7},
        {"r3k2r/8/8/8/8/8/8/R3K2r w KQkq -", "r3k2r/8/8/8/8/8/8/R3K2r w Qkq -", 14},
        {"R3k2r/8/8/8/8/8/8/r3K2R w KQkq -", "R3k2r/8/8/8/8/8/8/r3K2R w Kk -", 5},
        {"r3K2r/8/8/8/8/8/8/R3k2R w KQkq -", "r3K2r/8/8/8/8/8/8/R3k2R w - -", 0},
        {"rn2k2r/8/8/8/8/8/8/RN2K2R w KQkq -", "rn2k2r/8/8/8/8/8/8/RN2K2R w KQkq -", 15},
    };
    for (const auto& c : cases) {
        test::setup(c.same_with_rights);
        // The key must be saved now, because the next set-up overwrites hash_key.
        const uint64_t expected_key = hash_key;
        test::setup(c.fen);
        EXPECT_EQ(castle, c.castle) << c.fen;
        // This fails if the key is made from the rights as written and the impossible ones are
        // dropped only afterwards.
        EXPECT_EQ(hash_key, expected_key) << c.fen;
        EXPECT_EQ(hash_key, compute_key()) << c.fen;
    }
}

// The keys are fixed data: the positions' keys, and with them the table's
// entries and every search, stay what they were. The eight rook entries that
// castling moves touch have fixed values of their own; every other entry in
// use is pinned by the XOR of all of them (a change to any one key shows
// there) and by the key of the start position, which `board` prints.
TEST(BoardKeys, FixedValues) {
    const struct {
        int code, square;
        uint64_t key;
    } rooks[] = {
        {WHITE_ROOK, A1, 0x5cd1e19b3889da6cULL}, {WHITE_ROOK, D1, 0x5328e60b75f45cf6ULL},
        {WHITE_ROOK, F1, 0x18bc652314464b68ULL}, {WHITE_ROOK, H1, 0x3f6f628f644cc580ULL},
        {BLACK_ROOK, A8, 0xbe63d25c69e39125ULL}, {BLACK_ROOK, D8, 0x645cadfabee7fcffULL},
        {BLACK_ROOK, F8, 0x295bc481bdb72b98ULL}, {BLACK_ROOK, H8, 0xeaf751b36b062bcdULL},
    };
    for (const auto& r : rooks) EXPECT_EQ(piece_keys[r.code][r.square], r.key) << r.code << " " << r.square;
    uint64_t all = 0;
    for (int c : {1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14})
        for (int s = 0; s < 128; ++s)
            if (on_board(s)) all ^= piece_keys[c][s];
    EXPECT_EQ(all, 0x60b5b43f694bea0fULL) << std::hex << all;
    test::setup(START_FEN);
    EXPECT_EQ(hash_key, 0x16bd4f423d2a1888ULL);

    const uint64_t castle_expected[16] = {
        0x7902cc016099d570ULL, 0x47f06b275c171da0ULL, 0x2f0f5e85685de4e1ULL, 0x70ff7fe54f703da5ULL,
        0x781e012d7607dfc1ULL, 0x3eebb295353cd184ULL, 0x7c15f9452dbc0819ULL, 0x44968ee1529665cfULL,
        0x6a39d8f46bfb10d4ULL, 0x710941cd578e502eULL, 0x0482480601f21aacULL, 0x5899cc384a085e1fULL,
        0x4f5b805c2ca4e8a4ULL, 0x0b004fc87b64b8f3ULL, 0x30ed15f377aa474aULL, 0x35cd254029efe1f5ULL,
    };
    for (int i = 0; i < 16; ++i) EXPECT_EQ(castle_keys[i], castle_expected[i]) << "castle_keys[" << i << "]";
    EXPECT_EQ(side_key, 0x2c09389704482d4fULL);
}

// Keys are combined by XOR, so a zero key would make its piece invisible and two equal keys would
// cancel or stand in for each other.
TEST(BoardKeys, KeysInUseNonzeroAndDistinct) {
    std::set<uint64_t> keys;
    size_t count = 0;
    for (int c : {1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14})
        for (int s = 0; s < 128; ++s)
            if (on_board(s)) {
                EXPECT_NE(piece_keys[c][s], 0u) << c << " " << s;
                // The set drops duplicates while the counter does not, so the two sizes agree only
                // when no key occurs twice.
                keys.insert(piece_keys[c][s]);
                ++count;
            }
    for (int i = 0; i < 16; ++i) {
        EXPECT_NE(castle_keys[i], 0u) << i;
        keys.insert(castle_keys[i]);
        ++count;
    }
    keys.insert(side_key);
    ++count;
    // 768 piece keys, 16 castle keys and the side key make 785. This pins the loops themselves: if
    // on_board accepted too few squares, the comparison below could still pass.
    EXPECT_EQ(count, 12u * 64 + 16 + 1);
    EXPECT_EQ(keys.size(), count);
}

}  // namespace
}  // namespace vossik
