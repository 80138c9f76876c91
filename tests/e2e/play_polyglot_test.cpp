// SPDX-License-Identifier: GPL-3.0-or-later
// Whole games through polyglot, the adapter that lets xboard drive a UCI
// engine: this test plays xboard's part for two polyglot instances, each
// running the engine, relays the moves between them and keeps the clocks.
// Each move is checked twice by the client: the mover's polyglot accepts it
// from its engine, and the opponent's polyglot accepts it as the user's
// move. A clock that falls below zero loses the game, and the test.
//
// Skipped when polyglot is not installed. scripts/polyglot-game.sh runs it
// with more games or another time control (the variables below).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness.h"

extern char** environ;

namespace vossik::e2e {
namespace {

using Clock = std::chrono::steady_clock;

long env_number(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

bool executable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

// polyglot from VOSSIK_POLYGLOT, the PATH, or Debian's games directory.
std::string find_polyglot() {
    if (const char* v = std::getenv("VOSSIK_POLYGLOT"); v && *v) return executable(v) ? v : "";
    std::string dirs = std::getenv("PATH") ? std::getenv("PATH") : "";
    dirs += ":/usr/games:/usr/local/games";
    std::istringstream in(dirs);
    for (std::string dir; std::getline(in, dir, ':');)
        if (!dir.empty() && executable(dir + "/polyglot")) return dir + "/polyglot";
    return "";
}

// A child process spoken to line by line over two pipes.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { finish(0); }

    bool start(const std::vector<std::string>& args, std::string& error) {
        static const bool sigpipe_ignored = [] {
            signal(SIGPIPE, SIG_IGN);
            return true;
        }();
        (void)sigpipe_ignored;
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
            error = std::strerror(errno);
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, out[1], 2);
        std::vector<std::string> copy = args;
        std::vector<char*> argv;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        to_ = in[1];
        from_ = out[0];
        if (rc != 0) {
            error = std::string("cannot start ") + argv[0] + ": " + std::strerror(rc);
            pid_ = -1;
            return false;
        }
        return true;
    }

    void send(const std::string& line) {
        transcript_ += "> " + line + "\n";
        const std::string text = line + "\n";
        size_t done = 0;
        while (to_ >= 0 && done < text.size()) {
            const ssize_t n = write(to_, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += size_t(n);
        }
    }

    // The next line, or nothing when none arrived by the deadline or the
    // output has ended (eof() tells which).
    std::optional<std::string> line(Clock::time_point deadline) {
        for (;;) {
            if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
                std::string l = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                if (!l.empty() && l.back() == '\r') l.pop_back();
                transcript_ += "< " + l + "\n";
                return l;
            }
            if (from_ < 0) return std::nullopt;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            pollfd p{from_, POLLIN, 0};
            const int r = poll(&p, 1, left > 0 ? int(left) : 0);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return std::nullopt;
            char buf[4096];
            const ssize_t n = read(from_, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                close(from_);
                from_ = -1;
                continue;
            }
            buffer_.append(buf, size_t(n));
        }
    }

    bool eof() const { return from_ < 0 && buffer_.find('\n') == std::string::npos; }

    // Closes input and waits up to wait_ms for the exit; kills it after that.
    // Returns the exit status, or -1 when it had to be killed.
    int finish(int wait_ms) {
        if (to_ >= 0) close(to_);
        to_ = -1;
        if (pid_ < 0) return status_;
        const auto deadline = Clock::now() + std::chrono::milliseconds(wait_ms);
        int ws = 0;
        for (;;) {
            const pid_t w = waitpid(pid_, &ws, WNOHANG);
            if (w == pid_) break;
            if (w < 0 && errno != EINTR) {
                pid_ = -1;
                return status_;
            }
            if (Clock::now() >= deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &ws, 0);
                pid_ = -1;
                if (from_ >= 0) close(from_);
                from_ = -1;
                return status_ = -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        pid_ = -1;
        if (from_ >= 0) close(from_);
        from_ = -1;
        return status_ = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
    }

    const std::string& transcript() const { return transcript_; }

private:
    pid_t pid_ = -1;
    int to_ = -1;
    int from_ = -1;
    int status_ = -1;
    std::string buffer_;
    std::string transcript_;
};

struct GameSettings {
    std::string polyglot;
    std::string log_dir;
    long base_ms;
    long inc_ms;
    bool ponder;
    int max_plies;  // a game still going then is adjudicated a draw
};

struct GameResult {
    bool ok = false;
    std::string failure;
    std::string result;  // the result line, or "adjudicated"
    std::vector<std::string> moves;
    long min_clock_ms[2] = {0, 0};
};

// xboard's "level" wants minutes:seconds and an increment in seconds.
std::string level_line(long base_ms, long inc_ms) {
    const long s = base_ms / 1000;
    std::ostringstream l;
    l << "level 0 " << s / 60 << ":" << (s % 60 < 10 ? "0" : "") << s % 60 << " " << inc_ms / 1000;
    if (inc_ms % 1000) l << "." << (inc_ms % 1000 < 100 ? "0" : "") << (inc_ms % 1000 < 10 ? "0" : "") << inc_ms % 1000;
    return l.str();
}

bool is_result(const std::string& l) {
    return l.rfind("1-0", 0) == 0 || l.rfind("0-1", 0) == 0 || l.rfind("1/2-1/2", 0) == 0;
}

// A result that polyglot declared on the engine's behalf (it resigns for an
// engine that sends an illegal move) rather than one the rules gave.
bool is_forfeit(const std::string& result) {
    std::string l;
    for (char c : result) l += char(std::tolower(static_cast<unsigned char>(c)));
    return l.find("illegal") != std::string::npos || l.find("resign") != std::string::npos ||
           l.find("polyglot") != std::string::npos;
}

bool is_complaint(const std::string& l) {
    return l.rfind("Illegal move", 0) == 0 || l.rfind("Error", 0) == 0 || l.rfind("tellusererror", 0) == 0;
}

GameResult play_game(const GameSettings& g, int game_number) {
    GameResult r;
    r.min_clock_ms[0] = r.min_clock_ms[1] = g.base_ms;
    Child side[2];
    const char* names[2] = {"white", "black"};
    auto fail = [&](const std::string& why) {
        r.failure = "game " + std::to_string(game_number) + ": " + why;
        for (int s = 0; s < 2; ++s) {
            const std::string& t = side[s].transcript();
            r.failure += "\n--- last lines to and from " + std::string(names[s]) + "'s polyglot:\n" +
                         t.substr(t.size() > 3000 ? t.size() - 3000 : 0);
        }
        r.failure += "\n--- polyglot logs in " + g.log_dir;
        return r;
    };

    for (int s = 0; s < 2; ++s) {
        std::string error;
        const std::string log = g.log_dir + "/game" + std::to_string(game_number) + "-" + names[s] + ".log";
        if (!side[s].start({g.polyglot, "-noini", "-ec", ENGINE_PATH, "-log", "true", "-lf", log}, error))
            return fail(error);
        side[s].send("xboard");
        side[s].send("protover 2");
    }
    for (int s = 0; s < 2; ++s) {
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        for (;;) {
            auto l = side[s].line(deadline);
            if (!l) return fail(std::string(names[s]) + "'s polyglot sent no \"feature done=1\"");
            if (*l == "feature done=1") break;
        }
        side[s].send("new");
        side[s].send("nopost");
        side[s].send(g.ponder ? "hard" : "easy");
        side[s].send(level_line(g.base_ms, g.inc_ms));
        // A ping answered shows the set-up was taken.
        side[s].send("ping 1");
        for (;;) {
            auto l = side[s].line(deadline);
            if (!l) return fail(std::string(names[s]) + "'s polyglot did not answer the ping");
            if (*l == "pong 1") break;
            if (is_complaint(*l)) return fail(std::string(names[s]) + ": " + *l);
        }
    }

    static const std::regex move_text(R"([a-h][1-8][a-h][1-8][qrbn]?)");
    long clock_ms[2] = {g.base_ms, g.base_ms};
    auto centis = [](long ms) { return std::to_string(ms > 0 ? ms / 10 : 0); };
    int mover = 0;
    side[0].send("time " + centis(clock_ms[0]));
    side[0].send("otim " + centis(clock_ms[1]));
    side[0].send("go");
    auto sent_at = Clock::now();

    while (true) {
        const int other = 1 - mover;
        // The other side ponders silently; anything it says now is a fault
        // unless it reports the result of the game.
        while (auto l = side[other].line(Clock::now())) {
            if (is_result(*l)) {
                r.result = *l;
                r.ok = true;
                break;
            }
            if (is_complaint(*l)) return fail(std::string(names[other]) + " while waiting: " + *l);
        }
        if (r.ok) break;
        if (side[other].eof()) return fail(std::string(names[other]) + "'s polyglot ended");

        // The mover's reply: a move, a result, or a complaint. It may take
        // at most its clock plus a second of slack before it counts as hung.
        const auto deadline = sent_at + std::chrono::milliseconds(clock_ms[mover] + 1000);
        std::string move;
        while (move.empty() && !r.ok) {
            auto l = side[mover].line(deadline);
            if (!l) {
                return fail(std::string(names[mover]) +
                            (side[mover].eof() ? "'s polyglot ended" : " did not move within its time"));
            }
            if (l->rfind("move ", 0) == 0) {
                move = l->substr(5);
            } else if (is_result(*l)) {
                r.result = *l;
                r.ok = true;
            } else if (is_complaint(*l)) {
                return fail(std::string(names[mover]) + ": " + *l);
            }
        }
        if (r.ok) break;
        const long used = long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent_at).count());
        clock_ms[mover] -= used;
        if (clock_ms[mover] < 0)
            return fail(std::string(names[mover]) + " lost on time after " + std::to_string(r.moves.size()) +
                        " plies (used " + std::to_string(used) + " ms for " + move + ")");
        if (clock_ms[mover] < r.min_clock_ms[mover]) r.min_clock_ms[mover] = clock_ms[mover];
        clock_ms[mover] += g.inc_ms;
        if (!std::regex_match(move, move_text)) return fail(std::string(names[mover]) + " sent move " + move);
        r.moves.push_back(move);
        if (int(r.moves.size()) >= g.max_plies) {
            r.result = "adjudicated";
            r.ok = true;
            break;
        }
        side[other].send("time " + centis(clock_ms[other]));
        side[other].send("otim " + centis(clock_ms[mover]));
        side[other].send("usermove " + move);
        sent_at = Clock::now();
        mover = other;
    }

    if (is_forfeit(r.result)) {
        r.ok = false;
        return fail("game ended by " + r.result);
    }
    for (int s = 0; s < 2; ++s) side[s].send("quit");
    for (int s = 0; s < 2; ++s) {
        const int status = side[s].finish(5000);
        if (status != 0) return fail(std::string(names[s]) + "'s polyglot ended with status " + std::to_string(status));
    }
    return r;
}

TEST(E2ePlayPolyglot, GamesAtAFastTimeControl) {
#ifndef NDEBUG
    GTEST_SKIP() << "games through polyglot are played by the release build only: a debug build searches "
                    "too slowly for a fast time control";
#endif
    GameSettings g;
    g.polyglot = find_polyglot();
    if (g.polyglot.empty())
        GTEST_SKIP() << "polyglot is not installed (Debian package polyglot); no game was played through it";
    // Logs go to VOSSIK_POLYGLOT_LOGS when it is set, and are kept there.
    const char* keep = std::getenv("VOSSIK_POLYGLOT_LOGS");
    char dir[] = "/tmp/vossik-polyglot-XXXXXX";
    if (keep && *keep) {
        std::filesystem::create_directories(keep);
        g.log_dir = keep;
    } else {
        ASSERT_NE(mkdtemp(dir), nullptr);
        g.log_dir = dir;
    }
    g.base_ms = env_number("VOSSIK_POLYGLOT_BASE_MS", 3000);
    g.inc_ms = env_number("VOSSIK_POLYGLOT_INC_MS", 50);
    g.ponder = env_number("VOSSIK_POLYGLOT_PONDER", 1) != 0;
    g.max_plies = int(env_number("VOSSIK_POLYGLOT_MAX_PLIES", 300));
    const long games = env_number("VOSSIK_POLYGLOT_GAMES", 1);

    bool all_ok = true;
    for (long n = 1; n <= games; ++n) {
        GameResult r = play_game(g, int(n));
        if (!r.ok) {
            all_ok = false;
            ADD_FAILURE() << r.failure;
            continue;
        }
        std::string moves;
        for (const auto& m : r.moves) moves += m + " ";
        std::cout << "game " << n << ": " << r.moves.size() << " plies, " << r.result << "; lowest clock white "
                  << r.min_clock_ms[0] << " ms, black " << r.min_clock_ms[1] << " ms\n  " << moves << "\n";
    }
    if (all_ok && !(keep && *keep)) {
        std::error_code ignored;  // nothing to look at when every game passed
        std::filesystem::remove_all(g.log_dir, ignored);
    }
}

}  // namespace
}  // namespace vossik::e2e
