// SPDX-License-Identifier: GPL-3.0-or-later
// Input polling during a search, through the replaceable clock and input:
// the lines read, the clock limit, lines already buffered, the node report,
// and stop, ponderhit, quit and isready arriving while a search runs.
#include <functional>

#include "search/search_support.h"

namespace vossik::searchtest {
namespace {

const char* const kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

struct Outcome {
    std::string out;
    int status = -1;  // exit status, -1 when the process would go on
};

Outcome guarded(const std::function<void()>& f) {
    Outcome o;
    o.out = test::capture([&] {
        try {
            f();
        } catch (const ExitCalled& e) {
            o.status = e.status;
        }
    });
    return o;
}

// The search's poll, with the nodes it has searched.
void poll_now() { check_input(nodes); }

class PollingTest : public SearchFixture {
protected:
    // A fresh search of the start position to `depth` with the current hooks.
    static Outcome search_start(int depth) {
        test::setup(kStart);
        forget_previous_searches();
        max_depth = depth;
        return guarded([] { run_search(); });
    }
};

TEST_F(PollingTest, LinesReadWhilePolling) {
    struct Case {
        const char* line;
        int go_mode_before;
        const char* out;
        int stop, go_mode_after, status;
    };
    const Case cases[] = {
        {"stop", GO_INFINITE | GO_PONDER, "", 1, GO_TIMED, -1},
        {"stopnow", GO_INFINITE, "", 1, GO_TIMED, -1},  // the first characters only
        {"STOP", GO_PONDER, "", 1, GO_TIMED, -1},
        {"ponderhit", GO_INFINITE | GO_PONDER, "", 0, GO_INFINITE, -1},
        {"PonderHit please", GO_PONDER, "", 0, GO_TIMED, -1},
        {"quit", GO_TIMED, "Quitting during think, bye\n", 0, GO_TIMED, 0},
        {"QUIT2", GO_INFINITE | GO_PONDER, "Quitting during think, bye\n", 0, GO_INFINITE | GO_PONDER, 0},
        {"isready", GO_INFINITE, "readyok\n", 0, GO_INFINITE, -1},
        {"isready\r", GO_PONDER, "readyok\n", 0, GO_PONDER, -1},
        {"isreadyx", GO_INFINITE, "Unexpected command: isreadyx\n", 0, GO_INFINITE, -1},
        {"position startpos moves e2e4", GO_INFINITE, "Unexpected command: position startpos moves e2e4\n", 0,
         GO_INFINITE, -1},
        {"sto", GO_INFINITE, "Unexpected command: sto\n", 0, GO_INFINITE, -1},
        {"ponder", GO_PONDER, "Unexpected command: ponder\n", 0, GO_PONDER, -1},
        // Leading white space is skipped, as at the command loop; a blank line is ignored.
        {" stop", GO_INFINITE, "", 1, GO_TIMED, -1},
        {"\t \tSTOP", GO_PONDER, "", 1, GO_TIMED, -1},
        {"  ponderhit", GO_PONDER, "", 0, GO_TIMED, -1},
        {"\tquit", GO_INFINITE | GO_PONDER, "Quitting during think, bye\n", 0, GO_INFINITE | GO_PONDER, 0},
        {"  isready", GO_INFINITE, "readyok\n", 0, GO_INFINITE, -1},
        {" \tisready \r", GO_PONDER, "readyok\n", 0, GO_PONDER, -1},
        {" position startpos", GO_INFINITE, "Unexpected command:  position startpos\n", 0, GO_INFINITE, -1},
        {"", GO_INFINITE, "", 0, GO_INFINITE, -1},
        {" \t ", GO_PONDER, "", 0, GO_PONDER, -1},
        {"\r", GO_INFINITE, "", 0, GO_INFINITE, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        reset_input();
        pending = std::string(c.line) + "\n";
        search_channel.stop = 0;
        search_channel.mode = c.go_mode_before;
        const Outcome o = guarded(poll_now);
        EXPECT_EQ(o.out, c.out);
        EXPECT_EQ(o.status, c.status);
        if (c.status < 0) {
            EXPECT_EQ(search_channel.stop, c.stop);
            EXPECT_EQ(search_channel.mode, c.go_mode_after);
        }
        EXPECT_TRUE(pending.empty());
    }

    // Nothing to read: nothing happens.
    search_channel.mode = GO_INFINITE;
    const Outcome idle = guarded(poll_now);
    EXPECT_EQ(idle.out, "");
    EXPECT_EQ(search_channel.stop, 0);

    // The end of input: exit status 1 and no message.
    input_ended = true;
    const Outcome end = guarded(poll_now);
    EXPECT_EQ(end.out, "");
    EXPECT_EQ(end.status, 1);
}

// The clock stops a timed search at stop_time (unsigned comparison), never
// an infinite or ponder search.
TEST_F(PollingTest, ClockLimit) {
    struct Case {
        int mode;
        uint32_t now, stop_time;
        int stop;
    };
    const Case cases[] = {
        {GO_TIMED, 200000, 200000, 1},    {GO_TIMED, 200000, 200001, 0},  {GO_TIMED, 200001, 200000, 1},
        {GO_INFINITE, 900000, 200000, 0}, {GO_PONDER, 900000, 200000, 0}, {GO_INFINITE | GO_PONDER, 900000, 200000, 0},
        {GO_TIMED, 0x10, 0xffffff00u, 0}, {GO_TIMED, 0x80000000u, 10, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " now " << c.now << " stop " << c.stop_time);
        fake_now = c.now;
        last_info_time = c.now;
        stop_time = c.stop_time;
        search_channel.mode = c.mode;
        search_channel.stop = 0;
        poll_now();
        EXPECT_EQ(search_channel.stop, c.stop);
        EXPECT_EQ(search_channel.mode, c.mode);
    }

    // ponderhit clears the ponder bit, and the same poll then sees the time is up.
    fake_now = 300000;
    last_info_time = fake_now;
    stop_time = 250000;
    search_channel.mode = GO_PONDER;
    search_channel.stop = 0;
    pending = "ponderhit\n";
    poll_now();
    EXPECT_EQ(search_channel.mode, GO_TIMED);
    EXPECT_EQ(search_channel.stop, 1);
}

// Lines that arrive in one read. An infinite or ponder search takes them all
// at one poll, up to a stop (the rest is left buffered for the command loop)
// or a ponderhit that hands the search to the clock. A timed search takes the
// first at once; the second then sits in the buffer, not on the descriptor,
// and is taken at the next poll only when it is stop or isready, and
// otherwise once new input arrives.
TEST_F(PollingTest, LinesAlreadyBuffered) {
    struct Case {
        const char* input;
        int mode;
        const char* out;  // of the first poll
        int stop, go_mode_after;
        const char* left;  // the first line still buffered after it, or ""
    };
    const Case cases[] = {
        {"isready\n\n \t\nfoo\nisready\n stop\nisready\ngo\n", GO_INFINITE,
         "readyok\nUnexpected command: foo\nreadyok\n", 1, GO_TIMED, "isready"},
        {"isready\nisready\nisready\n", GO_PONDER, "readyok\nreadyok\nreadyok\n", 0, GO_PONDER, ""},
        {"isready\nponderhit\nisready\nfoo\n", GO_PONDER, "readyok\n", 0, GO_TIMED, "isready"},
        {"isready\nponderhit\nisready\n", GO_INFINITE | GO_PONDER, "readyok\nreadyok\n", 0, GO_INFINITE, ""},
        {"isready\nstop\nisready\n", GO_TIMED, "readyok\n", 0, GO_TIMED, "stop"},
        {"isready\nisready\nquit\n", GO_INFINITE, "readyok\nreadyok\nQuitting during think, bye\n", 0, GO_INFINITE, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.input << " mode " << c.mode);
        reset_input();
        search_channel.mode = c.mode;
        search_channel.stop = 0;
        pending = c.input;
        const Outcome o = guarded(poll_now);
        EXPECT_EQ(o.out, c.out);
        EXPECT_TRUE(pending.empty());
        EXPECT_EQ(search_channel.stop, c.stop);
        EXPECT_EQ(search_channel.mode, c.go_mode_after);
        EXPECT_EQ(input_line_buffered(), *c.left != '\0');
        if (*c.left) {
            copy_buffered_line();
            EXPECT_STREQ(input_line, c.left);
        }
    }

    // A timed search and its second buffered line.
    struct Second {
        const char* line;
        const char* out;  // of the second poll
        int stop;
    };
    const Second seconds[] = {
        {"stop", "", 1},
        {"STOPNOW", "", 1},
        {" \tstop", "", 1},
        {"isready", "readyok\n", 0},
        {"  isready", "readyok\n", 0},
        {"ponderhit", "", 0},
        {"quit", "", 0},
        {"position startpos", "", 0},
        {"", "", 0},
    };
    for (const auto& c : seconds) {
        SCOPED_TRACE(c.line);
        reset_input();
        search_channel.mode = GO_TIMED;
        search_channel.stop = 0;
        pending = std::string("isready\n") + c.line + "\n";
        EXPECT_EQ(test::capture(poll_now), "readyok\n");
        EXPECT_TRUE(input_line_buffered());
        EXPECT_EQ(test::capture(poll_now), c.out);
        EXPECT_EQ(search_channel.stop, c.stop);
        const bool waits = std::string(c.out).empty() && !c.stop;
        EXPECT_EQ(input_line_buffered(), waits);
        if (waits && std::strncmp(c.line, "position", 8) == 0) {
            // New bytes, even a partial line, let the waiting line in.
            pending = "is";
            EXPECT_EQ(test::capture(poll_now), "Unexpected command: position startpos\n");
            EXPECT_FALSE(input_line_buffered());
        }
    }
}

// A line that arrives in pieces is taken when its newline arrives; until
// then the poll returns at once (a read that waited would find the end of
// the fake input and end the process) and the clock still stops the search.
TEST_F(PollingTest, LineInPieces) {
    struct Case {
        std::vector<std::string> pieces;
        int mode;
        const char* out;
        int stop, go_mode_after;
    };
    const Case cases[] = {
        {{"isr", "ea", "dy\n"}, GO_TIMED, "readyok\n", 0, GO_TIMED},
        {{"st", "op\n"}, GO_TIMED, "", 1, GO_TIMED},
        {{"st", "op\n"}, GO_INFINITE, "", 1, GO_TIMED},
        {{"pond", "erh", "it\n"}, GO_PONDER, "", 0, GO_TIMED},
        {{"qu", "it\n"}, GO_INFINITE | GO_PONDER, "Quitting during think, bye\n", 0, GO_INFINITE | GO_PONDER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pieces.front());
        reset_input();
        search_channel.mode = c.mode;
        search_channel.stop = 0;
        for (size_t i = 0; i + 1 < c.pieces.size(); ++i) {
            pending = c.pieces[i];
            const Outcome o = guarded(poll_now);
            EXPECT_EQ(o.out, "");
            EXPECT_EQ(o.status, -1);
            EXPECT_EQ(search_channel.stop, 0);
            EXPECT_EQ(search_channel.mode, c.mode);
        }
        pending = c.pieces.back();
        const Outcome o = guarded(poll_now);
        EXPECT_EQ(o.out, c.out);
        EXPECT_EQ(search_channel.stop, c.stop);
        EXPECT_EQ(search_channel.mode, c.go_mode_after);
    }

    // The clock ends a timed search while half a line waits.
    reset_input();
    search_channel.mode = GO_TIMED;
    search_channel.stop = 0;
    stop_time = fake_now;
    pending = "isre";
    const Outcome timed_out = guarded(poll_now);
    EXPECT_EQ(timed_out.status, -1);
    EXPECT_EQ(search_channel.stop, 1);

    // The end of input inside a line ends the process, as at any point of reading.
    reset_input();
    search_channel.stop = 0;
    stop_time = fake_now + 1000;
    pending = "isre";
    input_ended = true;
    EXPECT_EQ(guarded(poll_now).status, -1);  // the piece arrives
    EXPECT_EQ(guarded(poll_now).status, 1);   // then the end
}

// Once the search is stopping the poll reads nothing more: what follows the
// stop, even when it arrives on the descriptor while the search unwinds, is
// left for the command loop.
TEST_F(PollingTest, NothingReadOnceStopping) {
    pending = "stop\n";
    search_channel.mode = GO_PONDER;
    EXPECT_EQ(test::capture(poll_now), "");
    EXPECT_EQ(search_channel.stop, 1);
    pending = "position startpos moves e2e4\ngo depth 1\n";
    for (int i = 0; i < 5; ++i) EXPECT_EQ(test::capture(poll_now), "");
    EXPECT_FALSE(pending.empty());
    read_line();
    EXPECT_STREQ(input_line, "position startpos moves e2e4");
    read_line();
    EXPECT_STREQ(input_line, "go depth 1");

    // Not even the end of input is seen.
    reset_input();
    input_ended = true;
    EXPECT_EQ(guarded(poll_now).status, -1);
}

// Whole searches stopped at their k-th poll: a line that keeps arriving
// after the stop is never read while the searchers unwind (the nodes they
// still enter call the poll, the node count standing on its multiple of 8192).
int polls_before_stop = 0;
long stop_then_isready(char* buf, size_t capacity, bool wait) {
    static const char stop[] = "stop\n", isready[] = "isready\n";
    if (wait) return -1;
    const int k = polls_before_stop--;
    if (k > 0) return 0;
    const char* text = k == 0 ? stop : isready;
    const size_t n = std::strlen(text) < capacity ? std::strlen(text) : capacity;
    std::memcpy(buf, text, n);
    return long(n);
}

TEST_F(PollingTest, StopLeavesLaterLinesDuringTheUnwinding) {
    const char* const positions[] = {kStart, "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
                                     "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"};
    input_hook = stop_then_isready;
    for (const char* fen : positions)
        for (int k = 0; k < 12; ++k) {
            SCOPED_TRACE(::testing::Message() << fen << " stop at poll " << k + 1);
            test::setup(fen);
            forget_previous_searches();
            reset_input();
            polls_before_stop = k;
            search_channel.mode = GO_INFINITE;
            max_depth = 50;
            const Outcome o = guarded([] { run_search(); });
            EXPECT_EQ(o.status, -1);
            EXPECT_EQ(search_channel.stop, 1);
            EXPECT_EQ(nodes % 8192, 0);  // stopped at a poll, and no node counted after it
            EXPECT_EQ(o.out.find("readyok"), std::string::npos) << o.out;
            EXPECT_EQ(polls_before_stop, -1);  // no read after the stop
        }
}

// A child stopped in a null window returns 0, which can lie inside the window:
// it is not searched again, where the second search would only poll the shell
// once more (check_input ignores it, another shell need not).
int shell_polls = 0;
void count_poll(int64_t) { ++shell_polls; }

TEST_F(PollingTest, StoppedChildIsNotSearchedAgain) {
    const SearchShell counting{count_poll, no_report, no_clock, &quiet_channel};
    for (const bool first : {false, true}) {
        SCOPED_TRACE(first ? "first move" : "later move");
        test::setup(kStart);
        init_search(counting);
        make_move(move_word("e2e4", MOVE_PAWN));
        stop_flag = 1;  // nodes stays 0: every search entered polls
        shell_polls = 0;
        EXPECT_EQ(search_made_move(4 * ONE_PLY, -100, 100, first), 0);
        EXPECT_EQ(shell_polls, 1);
        unmake_move(move_word("e2e4", MOVE_PAWN));
    }
}

// "info nodes %d nps %d\n" when the clock has passed the last report by more
// than 5000 ms; the rate is (nodes / elapsed) * 1000, elapsed from a second
// clock read and 1 when it is 0. Console mode prints nothing but moves on.
TEST_F(PollingTest, NodeReport) {
    uci_mode = 1;
    nodes = 123456;
    last_info_time = 100000;
    search_limits.start_time = 100000;
    fake_now = 105000;  // 5000 ms after the last report: not yet
    EXPECT_EQ(test::capture(poll_now), "");
    EXPECT_EQ(last_info_time, 100000u);
    fake_now = 105001;
    EXPECT_EQ(test::capture(poll_now), "info nodes 123456 nps 24000\n");  // 123456 / 5001 = 24
    EXPECT_EQ(last_info_time, 105001u);

    // A poll every second for 20 seconds: reports at 106000, 112000, 118000.
    last_info_time = 100000;
    std::vector<uint32_t> report_times;
    for (uint32_t t = 101000; t <= 120000; t += 1000) {
        fake_now = t;
        const std::string out = test::capture(poll_now);
        if (out.empty()) continue;
        report_times.push_back(t);
        const int32_t e = int32_t(t - 100000);
        EXPECT_EQ(out, "info nodes 123456 nps " + std::to_string((123456 / e) * 1000) + "\n");
    }
    EXPECT_EQ(report_times, (std::vector<uint32_t>{106000, 112000, 118000}));

    // The elapsed time comes from a second clock read; 0 counts as 1.
    last_info_time = 0;
    fake_now = 200000;
    fake_step = 1000;  // the report's own clock read is 1000 ms later
    search_limits.start_time = 196000;
    EXPECT_EQ(test::capture(poll_now), "info nodes 123456 nps 24000\n");  // 123456 / 5000
    EXPECT_EQ(last_info_time, 200000u);
    fake_step = 0;
    last_info_time = 0;
    fake_now = 300000;
    search_limits.start_time = 300000;
    EXPECT_EQ(test::capture(poll_now), "info nodes 123456 nps 123456000\n");

    uci_mode = 0;
    last_info_time = 0;
    fake_now = 400000;
    EXPECT_EQ(test::capture(poll_now), "");
    EXPECT_EQ(last_info_time, 400000u);
}

// A stop in the input ends an infinite search at its first poll, when the
// node counter first reaches 8192; the search unwinds without counting more.
TEST_F(PollingTest, StopDuringSearch) {
    search_channel.mode = GO_INFINITE;
    pending = "stop\n";
    const Outcome o = search_start(50);
    EXPECT_EQ(o.status, -1);
    EXPECT_EQ(search_channel.stop, 1);
    EXPECT_EQ(search_channel.mode, GO_TIMED);
    EXPECT_EQ(nodes, 8192);
    EXPECT_NE(pv_table[0][0], 0u);  // the last iteration's best move is kept
    // The final report line, then the console statistics.
    const auto lines = lines_of(o.out);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[lines.size() - 3].rfind("Time: ", 0), 0u) << o.out;
}

TEST_F(PollingTest, QuitDuringSearch) {
    search_channel.mode = GO_INFINITE;
    pending = "quit\n";
    const Outcome o = search_start(50);
    EXPECT_EQ(o.status, 0);
    const std::string bye = "Quitting during think, bye\n";
    ASSERT_GE(o.out.size(), bye.size());
    EXPECT_EQ(o.out.substr(o.out.size() - bye.size()), bye);
    EXPECT_EQ(nodes, 8192);
}

// The clock ends a timed search at its first poll; an infinite or ponder
// search with the same clock runs to its depth, and ponderhit hands it back
// to the clock.
TEST_F(PollingTest, ClockDuringSearch) {
    uci_mode = 1;  // no statistics lines: their check counter runs on from search to search
    const Outcome free_run = search_start(7);
    const int64_t full_nodes = nodes;
    ASSERT_EQ(search_channel.stop, 0);
    ASSERT_GT(full_nodes, 8192);

    stop_time = fake_now;  // time is up from the start
    search_start(7);
    EXPECT_EQ(search_channel.stop, 1);
    EXPECT_EQ(nodes, 8192);

    const int untimed_modes[] = {GO_INFINITE, GO_PONDER, GO_INFINITE | GO_PONDER};
    for (const int mode : untimed_modes) {
        SCOPED_TRACE(mode);
        search_channel.mode = mode;
        const Outcome o = search_start(7);
        EXPECT_EQ(search_channel.stop, 0);
        EXPECT_EQ(nodes, full_nodes);
        EXPECT_EQ(o.out, free_run.out);
    }

    search_channel.mode = GO_PONDER;
    pending = "ponderhit\n";
    search_start(7);
    EXPECT_EQ(search_channel.mode, GO_TIMED);
    EXPECT_EQ(search_channel.stop, 1);
    EXPECT_EQ(nodes, 8192);
}

// isready during a search is answered at once, and the search goes on
// exactly as it would have without it.
TEST_F(PollingTest, IsreadyDuringSearch) {
    uci_mode = 1;
    const Outcome quiet = search_start(7);
    const int64_t full_nodes = nodes;
    ASSERT_GT(full_nodes, 8192);

    pending = "isready\n";
    const Outcome o = search_start(7);
    EXPECT_EQ(search_channel.stop, 0);
    EXPECT_EQ(nodes, full_nodes);
    EXPECT_NE(o.out.find("readyok\n"), std::string::npos);
    std::string without = o.out;
    without.erase(without.find("readyok\n"), 8);
    EXPECT_EQ(without, quiet.out);

    pending = "go depth 3\n";
    const Outcome other = search_start(7);
    EXPECT_NE(other.out.find("Unexpected command: go depth 3\n"), std::string::npos);
    EXPECT_EQ(nodes, full_nodes);
}

// In UCI mode the first poll of a search prints the node report; in console
// mode none is printed.
TEST_F(PollingTest, NodeReportDuringSearch) {
    last_info_time = 0;
    uci_mode = 1;
    const Outcome uci = search_start(7);
    const auto lines = lines_of(uci.out);
    int reports = 0;
    for (const auto& line : lines)
        if (line.rfind("info nodes ", 0) == 0) {
            ++reports;
            EXPECT_EQ(line, "info nodes 8192 nps 8192000");  // elapsed 0 counts as 1
        }
    EXPECT_EQ(reports, 1);  // the clock stands still: one report only

    last_info_time = 0;
    uci_mode = 0;
    const Outcome console = search_start(7);
    EXPECT_EQ(console.out.find("info nodes"), std::string::npos);
    EXPECT_EQ(last_info_time, fake_now);
}

}  // namespace
}  // namespace vossik::searchtest
