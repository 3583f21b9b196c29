// Running the tools as separate processes: a command to completion, or a
// long-running child whose output is read line by line.
#ifndef DSLRM_TEST_TOOL_PROCESS_H
#define DSLRM_TEST_TOOL_PROCESS_H

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace tooltest {

// Paths of the tools under test.
const char *dslrmgmt_path();
const char *dslmgr_sim_path();

// A file's whole text, or "" when it cannot be read.
std::string read_file(const std::string &path);
// Whether done() holds within timeout_ms, asked every 20 ms.
bool eventually(const std::function<bool()> &done, int timeout_ms = 15000);

// An agent process inside its reader lock on the area of the manager in
// dir: it registers, takes the lock and then waits, or stops itself
// (SIGSTOP, as a debugged agent) when `stopped`. Returns its pid once it
// holds the lock, or -1; the caller ends it.
pid_t fork_reader_holder(const std::string &dir, bool stopped);

struct RunResult {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
    bool timed_out = false;
};

// Extra environment entries ("NAME=value") override the test's own.
struct RunOptions {
    std::vector<std::string> env;
    bool pty = false;  // stdout and stderr on one pseudo-terminal (err stays empty)
    int timeout_ms = 60000;  // a guard against a hang, not a speed check
};

RunResult run(const std::vector<std::string> &argv, const RunOptions &o = {});

// Lines of a text, without their ends.
std::vector<std::string> lines(const std::string &text);

// How often `what` stands in `s`, overlapping places included.
size_t count_of(const std::string &s, const std::string &what);

class Child {
public:
    Child() = default;
    ~Child();
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;

    bool start(const std::vector<std::string> &argv, const std::vector<std::string> &env = {});
    // The next line of stdout; false at its end or after timeout_ms.
    bool read_line(std::string *line, int timeout_ms);
    void signal(int sig);
    // Exit status (128 + signal when killed), or -1 if it did not end in
    // timeout_ms. Whatever is left on stderr goes to *err.
    int wait(int timeout_ms, std::string *err = nullptr);
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    std::string buffered_;
    std::string err_text_;
};

// Makes this process the reaper of its orphans, so a daemon started by a
// test can be waited for.
void become_subreaper();
// Waits for a process that is this process's child or orphan; as Child::wait.
int wait_pid(pid_t pid, int timeout_ms);

}  // namespace tooltest

#endif
