// SPDX-License-Identifier: GPL-3.0-or-later
#include "e2e/harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

// Starts a program as a child process, feeds it scripted input through a pipe, collects both
// output streams and judges the result. The run overload that takes a Session does the work: a
// poll loop writes each chunk when it is due and drains the outputs until both are closed, then
// the process is reaped, under one deadline for both stages. A descriptor of -1 marks a closed
// stream and steers the loop. The Outcome goes to ended_with, which relies on same_text and
// line_diff for a readable report.
extern char** environ;

namespace vossik::e2e {
namespace {

using Clock = std::chrono::steady_clock;

// Clamped at zero because poll takes a negative timeout as waiting without limit. The cast drops
// fractions, so 0.9 ms becomes 0; callers waiting for a due time add 1 to avoid spinning.
long ms_until(Clock::time_point t) {
    auto d = std::chrono::duration_cast<std::chrono::milliseconds>(t - Clock::now()).count();
    return d < 0 ? 0 : static_cast<long>(d);
}

// Takes a reference so that the caller's variable becomes -1, which makes a second call harmless.
void close_fd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// Appends what is available on fd to text; closes fd at end of file.
void drain(int& fd, std::string& text) {
    char buf[65536];
    // The descriptor must be non-blocking: EAGAIN is how the loop learns that the pipe is empty
    // for now.
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0) {
            text.append(buf, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        close_fd(fd);
        return;
    }
}

// "a" and "a\n" both split into one line; only final_newline tells them apart. Empty text gives no
// lines and leaves the flag true.
struct Lines {
    std::vector<std::string> lines;
    bool final_newline = true;
};

Lines split_lines(const std::string& text) {
    Lines r;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) {
            r.lines.push_back(text.substr(start));
            r.final_newline = false;
            break;
        }
        r.lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return r;
}

// Line diff (longest common subsequence) with three lines of context.
std::string line_diff(const std::string& expected, const std::string& actual) {
    Lines a = split_lines(expected), b = split_lines(actual);
    const size_t n = a.lines.size(), m = b.lines.size();
    std::ostringstream os;
    // The table below needs about n * m counters, so large inputs get only their first difference.
    // Two texts of 2000 lines each still get the full diff.
    if (n * m > 4'000'000) {
        size_t i = 0;
        while (i < n && i < m && a.lines[i] == b.lines[i]) ++i;
        os << "  first difference at line " << i + 1 << "\n";
        if (i < n) os << "- " << escaped(a.lines[i]) << "\n";
        if (i < m) os << "+ " << escaped(b.lines[i]) << "\n";
        return os.str();
    }
    // lcs[i][j] is the length of the longest common subsequence of the lines from i and from j
    // onwards. It is filled from the end, with a zero row and column for the empty tails, so the
    // walk below can run forwards.
    std::vector<std::vector<unsigned>> lcs(n + 1, std::vector<unsigned>(m + 1, 0));
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            lcs[i][j] = a.lines[i] == b.lines[j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
    struct Op {
        char kind;
        std::string text;
    };
    std::vector<Op> ops;
    size_t i = 0, j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && a.lines[i] == b.lines[j]) {
            ops.push_back({' ', a.lines[i]});
            ++i, ++j;
        } else if (i < n && (j == m || lcs[i + 1][j] >= lcs[i][j + 1])) {
            // Ties go to the removal, so a changed line shows as - followed by +.
            ops.push_back({'-', a.lines[i++]});
        } else {
            ops.push_back({'+', b.lines[j++]});
        }
    }
    std::vector<bool> show(ops.size(), false);
    for (size_t k = 0; k < ops.size(); ++k) {
        if (ops[k].kind == ' ') continue;
        // The range is half-open: a change at entry 10 shows entries 7 to 13. The test on k keeps
        // the unsigned subtraction from wrapping.
        size_t lo = k >= 3 ? k - 3 : 0, hi = std::min(ops.size(), k + 4);
        for (size_t q = lo; q < hi; ++q) show[q] = true;
    }
    bool gap = false;
    for (size_t k = 0; k < ops.size(); ++k) {
        if (!show[k]) {
            gap = true;
            continue;
        }
        if (gap) os << "  ...\n";
        gap = false;
        os << ops[k].kind << ' ' << escaped(ops[k].text) << "\n";
    }
    // Texts that differ just in the last newline have equal lines, so nothing above would show the
    // difference.
    if (a.final_newline != b.final_newline)
        os << "  expected text " << (a.final_newline ? "ends" : "does not end") << " with a newline, actual text "
           << (b.final_newline ? "does" : "does not") << "\n";
    return os.str();
}

}  // namespace

std::string escaped(const std::string& text) {
    std::string r = "\"";
    // The unsigned type keeps bytes from 128 up positive, so 0xC3 is written as \xc3 and not
    // sign-extended.
    for (unsigned char c : text) {
        switch (c) {
            case '\n': r += "\\n"; break;
            case '\t': r += "\\t"; break;
            case '\r': r += "\\r"; break;
            case '"': r += "\\\""; break;
            case '\\': r += "\\\\"; break;
            default:
                if (c < 32 || c >= 127) {
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "\\x%02x", c);
                    r += hex;
                } else {
                    r += static_cast<char>(c);
                }
        }
    }
    return r + "\"";
}

std::string engine_path() {
    const char* e = std::getenv("VOSSIK_ENGINE");
    // An empty variable counts as unset.
    return e && *e ? e : ENGINE_PATH;
}

std::string banner() { return "\n\t Vossik " VOSSIK_VERSION " \n\n"; }

Outcome run(const Session& session) {
    static const bool sigpipe_ignored = [] {
        signal(SIGPIPE, SIG_IGN);  // a write to an engine that has quit must not kill us
        return true;
    }();
    (void)sigpipe_ignored;

    Outcome result;
    int in[2], out[2], err[2];
    // Close-on-exec keeps the spare pipe ends out of the child; dup2 clears the flag on
    // descriptors 0 to 2. A child holding its own write end of the input pipe would never see end
    // of file.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe2: " << std::strerror(errno);
        return result;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t sigs;
    sigemptyset(&sigs);
    // An ignored signal stays ignored across exec, so the SIGPIPE setting above would leak into
    // the engine. The child gets the default action back and an empty signal mask.
    sigaddset(&sigs, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &sigs);
    sigemptyset(&sigs);
    posix_spawnattr_setsigmask(&attr, &sigs);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::string program = session.program;
    std::string runner;
    // The runner wraps the engine only, not another program named by the session. It then becomes
    // argv[0] and the engine's path its first argument.
    if (const char* r = std::getenv("VOSSIK_RUNNER"); r && *r && program == engine_path()) runner = r;
    // These pointers refer into runner, program and args, which must stay alive and unchanged
    // until posix_spawn returns.
    std::vector<char*> argv;
    if (!runner.empty()) argv.push_back(runner.data());
    argv.push_back(program.data());
    std::vector<std::string> args = session.args;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string& started = runner.empty() ? program : runner;
    pid_t pid = -1;
    int rc = posix_spawn(&pid, started.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // The parent must drop its copies of the child's ends; with the write end of out still open
    // here, reading would never reach end of file and each run would last until the deadline.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    int to_child = in[1], from_child = out[0], err_child = err[0];
    if (rc != 0) {
        ADD_FAILURE() << "cannot start " << started << ": " << std::strerror(rc);
        close_fd(to_child);
        close_fd(from_child);
        close_fd(err_child);
        return result;
    }
    // Non-blocking mode lets one thread serve all three pipes. A blocking write of a long script
    // could deadlock with an engine that is itself stuck on a full output pipe.
    for (int fd : {to_child, from_child, err_child}) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);

    const auto start = Clock::now();
    const auto deadline = start + std::chrono::milliseconds(session.timeout_ms);
    size_t chunk = 0, offset = 0;
    auto last_write = start;  // when the previous chunk was finished
    size_t out_mark = 0;      // output size at that moment
    bool killed = false;

    while (from_child >= 0 || err_child >= 0) {
        auto now = Clock::now();
        if (now >= deadline) {
            kill(pid, SIGKILL);
            killed = true;
            break;
        }
        long wait = ms_until(deadline);
        bool want_write = false;
        if (to_child >= 0) {
            if (chunk < session.chunks.size()) {
                const Chunk& c = session.chunks[chunk];
                auto due = last_write + std::chrono::milliseconds(c.delay_ms);
                // The search starts at out_mark, so the same text printed before the previous
                // chunk was finished does not count.
                bool seen = c.wait_for.empty() || result.out.find(c.wait_for, out_mark) != std::string::npos;
                // A chunk already begun is continued regardless of delay or awaited text. When the
                // chunk is due but its text is missing, wait stays at the deadline and new output
                // wakes poll.
                if (offset > 0 || (now >= due && seen)) want_write = true;
                else if (now < due) wait = std::min(wait, ms_until(due) + 1);
            } else if (session.close_stdin) {
                auto due = last_write + std::chrono::milliseconds(session.close_delay_ms);
                if (now >= due) {
                    // This is the end of file the engine sees. The loop goes on, since it ends on
                    // closed outputs and not on finished input.
                    close_fd(to_child);
                    continue;
                }
                wait = std::min(wait, ms_until(due) + 1);
            }
        }

        pollfd fds[3];
        int nfds = 0;
        int out_i = -1, err_i = -1, in_i = -1;
        if (from_child >= 0) out_i = nfds, fds[nfds++] = {from_child, POLLIN, 0};
        if (err_child >= 0) err_i = nfds, fds[nfds++] = {err_child, POLLIN, 0};
        if (want_write) in_i = nfds, fds[nfds++] = {to_child, POLLOUT, 0};
        int ready = poll(fds, static_cast<nfds_t>(nfds), static_cast<int>(wait));
        if (ready < 0) {
            if (errno == EINTR) continue;
            ADD_FAILURE() << "poll: " << std::strerror(errno);
            kill(pid, SIGKILL);
            killed = true;
            break;
        }
        // Any event counts, not just POLLIN: at end of file poll may report POLLHUP alone, and
        // drain must still run to close the descriptor.
        if (out_i >= 0 && fds[out_i].revents) drain(from_child, result.out);
        if (err_i >= 0 && fds[err_i].revents) drain(err_child, result.err);
        if (in_i >= 0 && fds[in_i].revents) {
            const std::string& text = session.chunks[chunk].text;
            // A chunk without text writes nothing and is finished at once, so it can serve as a
            // pure delay or wait step. A partial write only advances offset, and the rest follows
            // in later rounds.
            ssize_t n = text.size() > offset ? write(to_child, text.data() + offset, text.size() - offset) : 0;
            if (n >= 0) {
                offset += static_cast<size_t>(n);
            } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                close_fd(to_child);  // the engine no longer reads (it has quit)
            }
            if (to_child >= 0 && offset >= text.size()) {
                ++chunk;
                offset = 0;
                last_write = Clock::now();
                out_mark = result.out.size();
            }
        }
    }
    close_fd(to_child);

    // Output closed: wait for the process itself, still within the deadline.
    int wstatus = 0;
    for (;;) {
        // After SIGKILL a blocking wait is fine. Before that, waitpid returns 0 while the process
        // runs and is retried every millisecond, so a process that closed its outputs but lives on
        // still meets the deadline.
        pid_t w = waitpid(pid, &wstatus, killed ? 0 : WNOHANG);
        if (w == pid) break;
        if (w < 0 && errno != EINTR) break;
        if (!killed && Clock::now() >= deadline) {
            kill(pid, SIGKILL);
            killed = true;
            continue;
        }
        if (!killed) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    close_fd(from_child);
    close_fd(err_child);

    result.timed_out = killed;
    if (WIFEXITED(wstatus)) {
        result.status = WEXITSTATUS(wstatus);
    } else if (WIFSIGNALED(wstatus)) {
        result.signal = WTERMSIG(wstatus);
    }
    // ADD_FAILURE does not stop the test, so the caller still receives the Outcome with the
    // partial output.
    if (killed)
        ADD_FAILURE() << "engine did not end within " << session.timeout_ms << " ms and was killed; output so far:\n"
                      << result.out;
    return result;
}

Outcome run(const std::string& script) {
    Session s;
    s.chunks.emplace_back(script);
    return run(s);
}

Outcome run_open(const std::string& script, int timeout_ms) {
    Session s;
    s.chunks.emplace_back(script);
    // With its input left open the engine gets no end of file, so it must end by itself before the
    // timeout or be killed.
    s.close_stdin = false;
    s.timeout_ms = timeout_ms;
    return run(s);
}

testing::AssertionResult same_text(const std::string& expected, const std::string& actual) {
    if (expected == actual) return testing::AssertionSuccess();
    // Counts from 0: "abc" against "abd" gives 2. When one text is a prefix of the other, it is
    // the shorter length.
    size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
    return testing::AssertionFailure() << "output differs from byte " << at << " on (expected " << expected.size()
                                       << " bytes, got " << actual.size() << "); - expected, + actual:\n"
                                       << line_diff(expected, actual);
}

testing::AssertionResult ended_with(const Outcome& outcome, const std::string& expected, int status) {
    // A killed run has cut-off output, so a diff would mislead. Otherwise the problems are
    // collected, so that one message shows wrong text, wrong ending and standard error together.
    if (outcome.timed_out) return testing::AssertionFailure() << "the engine hung and was killed";
    testing::AssertionResult text = same_text(expected, outcome.out);
    std::ostringstream problems;
    if (!text) problems << text.message() << "\n";
    // A process ended by a signal has no exit status, so the status is compared only without one.
    if (outcome.signal != 0)
        problems << "ended by signal " << outcome.signal << " (" << strsignal(outcome.signal) << ")\n";
    else if (outcome.status != status) problems << "exit status " << outcome.status << ", expected " << status << "\n";
    if (!outcome.err.empty()) problems << "standard error:\n" << outcome.err << "\n";
    if (problems.str().empty()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << problems.str();
}

}  // namespace vossik::e2e
