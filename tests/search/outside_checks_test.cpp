// SPDX-License-Identifier: GPL-3.0-or-later
// The legality tests made outside the search (a move entered, the best and
// ponder moves, the printed PV): what each accepts, and that each leaves the
// position and the order of the piece lists as it found them.
#include "search/search_support.h"

namespace vossik::searchtest {
namespace {

// Black knights g3 and c3 (c3 second in its list); the white knight e2 is
// pinned by the rook e8, the bishop b2 may take c3.
constexpr const char* PINNED = "4r1k1/8/8/8/8/2n3n1/1B2N3/4K3 w - - 0 1";

std::string lists() { return test::capture(cmd_lists); }

class OutsideChecksTest : public SearchFixture {};

TEST_F(OutsideChecksTest, EnteredMoveMustLeaveTheKingSafe) {
    test::setup(PINNED);
    const std::string before = lists();
    const uint64_t key = hash_key;
    // The fixture shows the fault: making and taking back the capture reorders the knights.
    const Move pinned = parse_move("e2c3");
    ASSERT_NE(pinned, 0u);
    make_move(pinned);
    unmake_move(pinned);
    ASSERT_NE(lists(), before);

    test::setup(PINNED);
    EXPECT_EQ(parse_legal_move("e2c3"), 0u);
    EXPECT_EQ(parse_legal_move("e2g3"), 0u);
    EXPECT_EQ(lists(), before);
    EXPECT_EQ(hash_key, key);
    EXPECT_EQ(search_ply, 0);

    // An accepted capture is made as if it had been made at once.
    const Move taken = parse_legal_move("b2c3");
    ASSERT_NE(taken, 0u);
    make_move(taken);
    const std::string accepted = lists();
    test::setup(PINNED);
    make_move(parse_move("b2c3"));
    EXPECT_EQ(accepted, lists());

    // Out of check by a king move, and not into it; a text that is no move.
    test::setup("4k3/8/8/8/8/8/8/4K2r w - - 0 1");
    EXPECT_EQ(parse_legal_move("e1d1"), 0u);
    EXPECT_EQ(parse_legal_move("e1f1"), 0u);
    EXPECT_NE(parse_legal_move("e1e2"), 0u);
    EXPECT_EQ(parse_legal_move("e1e3"), 0u);
    // En passant that uncovers the rook on the fifth rank.
    test::setup("8/8/8/KPp4r/8/8/8/4k3 w - c6 0 1");
    EXPECT_NE(parse_move("b5c6"), 0u);
    EXPECT_EQ(parse_legal_move("b5c6"), 0u);
    EXPECT_NE(parse_legal_move("b5b6"), 0u);
}

constexpr const char* KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

// A fixed-depth UCI search that the clock does not stop, its lines dropped.
void search_to_depth(int depth) {
    stop_time = fake_now + 100000000;
    last_info_time = fake_now;
    max_depth = depth;
    uci_mode = UCI_ON;
    search_channel.mode = GO_TIMED;
    test::capture(run_search);
}

// The answer e2a6 ponder e6d5 tries two captures. The search after it, from
// the same position with the table cleared by a new Hash, searches the tree
// it searches with no answer between: the one of the lists as the first
// search left them.
TEST_F(OutsideChecksTest, AnswerLeavesTheListsAsTheSearchLeftThem) {
    const auto second_search = [](bool answer) {
        test::capture(reset_engine);
        test::setup(KIWIPETE);
        search_to_depth(5);
        EXPECT_EQ(nodes, 84355);
        if (answer) {
            const std::string before = lists();
            EXPECT_EQ(test::capture(print_best_move), "bestmove e2a6 ponder e6d5\n");
            EXPECT_EQ(lists(), before);
        }
        test::capture([] { resize_hash(16); });
        search_to_depth(5);
        return nodes;
    };
    EXPECT_EQ(second_search(false), 84051);
    EXPECT_EQ(second_search(true), 84051);
}

TEST_F(OutsideChecksTest, FirstLegalMoveLeavesTheLists) {
    // The king's first move takes the knight d1, second in its list and
    // guarded by the rook d8; the next, e1f1, is legal.
    test::setup("3r2k1/8/8/8/8/8/8/3nK2n w - - 0 1");
    const std::string before = lists();
    init_search();  // an empty root row: the answer is the first legal move
    EXPECT_EQ(test::capture(print_best_move), "bestmove e1f1 \n");
    EXPECT_EQ(lists(), before);
}

// The report walks the row while the root's move list is being searched: the
// walk leaves that list, and the lists' order, as they were.
TEST_F(OutsideChecksTest, ReportLeavesTheRootAndTheLists) {
    test::setup(KIWIPETE);
    const std::string before = lists();
    const char* const line[] = {"e2a6", "e6d5", "c3d5", "f6d5", "e4d5"};  // five captures
    SearchReport r{};
    for (int i = 0; i < 5; ++i) {
        r.line[i] = parse_move(line[i]);
        ASSERT_NE(r.line[i], 0u) << line[i];
        make_move(r.line[i]);
    }
    for (int i = 5; i-- > 0;) unmake_move(r.line[i]);
    ASSERT_NE(lists(), before);  // taking the line back reorders the lists

    test::setup(KIWIPETE);
    r.line_length = 5;
    r.depth = 5;
    uci_mode = UCI_ON;
    generate_moves();
    for (int i = list_start(); i < list_end(); ++i) move_buffer[i].score = 1000 + i;  // as scored and picked
    const std::vector<MoveEntry> root(move_buffer + list_start(), move_buffer + list_end());
    const int root_end = list_end();
    const uint64_t key = hash_key;
    const std::string report = test::capture([&r] { print_pv(r); });
    EXPECT_NE(report.find(" pv e2a6 e6d5 c3d5 f6d5 e4d5 \n"), std::string::npos) << report;
    EXPECT_EQ(lists(), before);
    EXPECT_EQ(hash_key, key);
    EXPECT_EQ(search_ply, 0);
    ASSERT_EQ(list_end(), root_end);
    for (size_t i = 0; i < root.size(); ++i) {
        EXPECT_EQ(move_buffer[list_start() + int(i)].move, root[i].move) << i;
        EXPECT_EQ(move_buffer[list_start() + int(i)].score, root[i].score) << i;
    }
}

}  // namespace
}  // namespace vossik::searchtest
