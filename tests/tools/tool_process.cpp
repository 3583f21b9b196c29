/*
 * Runs programs as children and collects their output and exit status within time limits. run does
 * it in one call, while Child keeps the process open so that a test can read lines, send signals
 * and wait in steps. Both build the environment with merged_env, start the program with exec_child
 * and read through drain, which relies on descriptors set non-blocking. The remaining helpers wait
 * for processes or conditions, hold a reader lock in a forked process, and pick text apart.
 */
#include "tool_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "dsl_shm_interface.h"
#include "dslhost.h"

extern char **environ;

namespace tooltest {

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, since poll takes a negative timeout as no limit. Less than a whole millisecond
// left counts as 0, which the callers treat as expired.
int remaining_ms(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

std::vector<std::string> merged_env(const std::vector<std::string> &extra) {
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        bool overridden = false;
        for (const std::string &x : extra)
            if (x.compare(0, name.size() + 1, name + "=") == 0) overridden = true;
        if (!overridden) env.push_back(entry);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// The pointer arrays borrow from the strings, which must live until execve. No PATH search is
// made, so argv[0] is a path. On failure _exit avoids flushing stdio buffers copied from the
// parent and running its exit handlers.
[[noreturn]] void exec_child(const std::vector<std::string> &argv, const std::vector<std::string> &env) {
    std::vector<char *> a, e;
    for (const std::string &s : argv) a.push_back(const_cast<char *>(s.c_str()));
    a.push_back(nullptr);
    for (const std::string &s : env) e.push_back(const_cast<char *>(s.c_str()));
    e.push_back(nullptr);
    execve(a[0], a.data(), e.data());
    std::fprintf(stderr, "exec %s: %s\n", a[0], std::strerror(errno));
    _exit(127);
}

int decode_status(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // As a shell reports it: a child ended by SIGKILL (9) gives 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// Reads what is there from fd into out; false at end of file.
bool drain(int fd, std::string *out) {
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            out->append(buf, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return true;
        return false;  // end of file, or EIO on a pty whose other side closed
    }
}

}  // namespace

const char *dslrmgmt_path() { return DSLRMGMT_PATH; }
const char *dslmgr_sim_path() { return DSLMGR_SIM_PATH; }

RunResult run(const std::vector<std::string> &argv, const RunOptions &o) {
    RunResult r;
    std::vector<std::string> env = merged_env(o.env);
    int out[2] = {-1, -1}, err[2] = {-1, -1};
    int master = -1;
    pid_t pid;
    if (o.pty) {
        // On a terminal both output streams of the child arrive at master, so all text lands in
        // r.out and r.err stays empty.
        pid = forkpty(&master, nullptr, nullptr, nullptr);
    } else {
        // Close-on-exec keeps these descriptors out of the program; the copies dup2 makes lack the
        // flag, so only its standard streams survive.
        if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return r;
        pid = fork();
    }
    if (pid < 0) return r;
    if (pid == 0) {
        if (!o.pty) {
            dup2(out[1], STDOUT_FILENO);
            dup2(err[1], STDERR_FILENO);
            int null = open("/dev/null", O_RDONLY);
            if (null >= 0) dup2(null, STDIN_FILENO);
        }
        exec_child(argv, env);
    }
    std::vector<int> fds;
    if (o.pty) {
        fds.push_back(master);
    } else {
        // While the parent held a write end, the read end would never report end of file and the
        // loop below would run to its deadline.
        close(out[1]);
        close(err[1]);
        fds.push_back(out[0]);
        fds.push_back(err[0]);
    }
    for (int fd : fds) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    auto deadline = Clock::now() + std::chrono::milliseconds(o.timeout_ms);
    std::vector<bool> open(fds.size(), true);
    auto any_open = [&] {
        for (bool b : open)
            if (b) return true;
        return false;
    };
    // Ends when both streams reach end of file, which takes every holder of the write ends to
    // close them, not just the child to exit.
    while (any_open()) {
        std::vector<struct pollfd> p;
        // poll skips a negative descriptor and sets its revents to 0, so a finished stream keeps
        // its slot and the indexes still match fds.
        for (size_t i = 0; i < fds.size(); ++i) p.push_back({open[i] ? fds[i] : -1, POLLIN, 0});
        int left = remaining_ms(deadline);
        if (left == 0) {
            r.timed_out = true;
            // The waitpid below still reaps the killed child, and what it wrote so far stays in
            // the result.
            kill(pid, SIGKILL);
            break;
        }
        if (poll(p.data(), p.size(), left) < 0 && errno != EINTR) break;
        for (size_t i = 0; i < fds.size(); ++i)
            if (open[i] && p[i].revents) open[i] = drain(fds[i], i == 0 ? &r.out : &r.err);
    }
    for (int fd : fds) close(fd);
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = decode_status(status);
    return r;
}

size_t count_of(const std::string &s, const std::string &what) {
    size_t n = 0;
    // Steps one character on, so overlapping matches count: "aa" occurs twice in "aaa".
    for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
    return n;
}

std::vector<std::string> lines(const std::string &text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // A terminal turns "\n" into "\r\n"; dropping the "\r" makes its lines equal to those from
        // a pipe.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

Child::~Child() {
    // pid_ is positive only while the child is not yet reaped; wait sets it to -1, so no reaped
    // pid is signalled here.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
    if (err_ >= 0) close(err_);
}

bool Child::start(const std::vector<std::string> &argv, const std::vector<std::string> &env) {
    std::vector<std::string> e = merged_env(env);
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return false;
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        int null = open("/dev/null", O_RDONLY);
        if (null >= 0) dup2(null, STDIN_FILENO);
        exec_child(argv, e);
    }
    close(out[1]);
    close(err[1]);
    out_ = out[0];
    err_ = err[0];
    fcntl(out_, F_SETFL, fcntl(out_, F_GETFL) | O_NONBLOCK);
    fcntl(err_, F_SETFL, fcntl(err_, F_GETFL) | O_NONBLOCK);
    return true;
}

bool Child::read_line(std::string *line, int timeout_ms) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // Looked for before the deadline is checked, so a line already buffered is returned even
        // with a timeout of 0.
        size_t nl = buffered_.find('\n');
        if (nl != std::string::npos) {
            *line = buffered_.substr(0, nl);
            buffered_.erase(0, nl + 1);
            return true;
        }
        int left = remaining_ms(deadline);
        if (left == 0) return false;
        struct pollfd p[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
        if (poll(p, 2, left) < 0 && errno != EINTR) return false;
        // Standard error is emptied too, or a child that fills that pipe would block and never
        // write the awaited line.
        if (p[1].revents) drain(err_, &err_text_);
        // At end of file a last read may still have brought a full line, which the next turn
        // returns. A tail without a newline is not returned and stays in buffered_.
        if (p[0].revents && !drain(out_, &buffered_) && buffered_.find('\n') == std::string::npos) return false;
    }
}

void Child::signal(int sig) {
    if (pid_ > 0) kill(pid_, sig);
}

int Child::wait(int timeout_ms, std::string *err) {
    if (pid_ <= 0) return -1;
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // Emptied on each turn, so that a child with more output than a pipe holds can go on to
        // its exit.
        drain(out_, &buffered_);
        drain(err_, &err_text_);
        int status = 0;
        pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            pid_ = -1;
            // Catches what the child wrote between the drain above and its exit.
            drain(err_, &err_text_);
            if (err) *err = err_text_;
            return decode_status(status);
        }
        // After a timeout the child still runs and pid_ is kept, so wait can be called again.
        if (remaining_ms(deadline) == 0) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void become_subreaper() { prctl(PR_SET_CHILD_SUBREAPER, 1); }

int wait_pid(pid_t pid, int timeout_ms) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return decode_status(status);
        // Not a child of this process, or already reaped: there is no status to wait for.
        if (r < 0) return -1;
        if (remaining_ms(deadline) == 0) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Returns once the forked agent holds the reader lock, or -1 if it could not take it. The caller
// owns the agent and must kill and reap it.
pid_t fork_reader_holder(const std::string &dir, bool stopped) {
    int held[2];
    if (pipe(held) != 0) return -1;
    pid_t agent = fork();
    if (agent == 0) {
        unsigned char *area = nullptr;
        if (dslhost_set_runtime_dir(dir.c_str()) != 0 || dsl_shared_memory_interface_register(&area) != 0 ||
            dsl_shared_memory_interface_reader_lock("agent") != 0 || write(held[1], "h", 1) != 1)
            _exit(2);
        if (stopped) raise(SIGSTOP);
        for (;;) pause();
    }
    // Closed before the read: if the agent exits without its byte, no write end is left and the
    // read returns 0 instead of blocking.
    close(held[1]);
    char c = 0;
    const bool holds = agent > 0 && read(held[0], &c, 1) == 1;
    close(held[0]);
    if (agent > 0 && !holds) {
        kill(agent, SIGKILL);
        waitpid(agent, nullptr, 0);
    }
    return holds ? agent : -1;
}

// A file that cannot be opened reads as empty text, so a condition given to eventually may look
// for a file not yet there.
std::string read_file(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream text;
    text << f.rdbuf();
    return text.str();
}

bool eventually(const std::function<bool()> &done, int timeout_ms) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < until) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // One more try after the deadline, so done runs at least once even with a timeout of 0.
    return done();
}

}  // namespace tooltest
