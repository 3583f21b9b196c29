// The simulator in the background: a start that returns once the child
// serves, and the stop of the simulator that serves a runtime directory,
// which signals nothing but that one.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "dslhost.h"
#include "files.h"
#include "pid_file.h"
#include "qelipc.h"
#include "sim.h"

namespace dslmgr_sim {

// Forks; the parent returns once the child serves (or has failed), so a
// script may use the device as soon as the command returns. A start that
// fails leaves nothing behind: no pid file, and no log that it created.
int serve_in_background(Options &o) {
    std::string dir = runtime_dir_or_fail(o, true);
    std::string error;
    dsltools::FilePlace place;
    if (!place_file(o.log_file, dir, "dslmgr-sim.log", &place, &error)) fail(kExitEnvironment, error);
    o.output_name = "the log " + place.shown();
    struct stat st {};
    bool log_existed = fstatat(place.dir(), place.leaf().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    dsltools::FileId log_id;
    int log = dsltools::open_append_in(place.dir(), place.leaf(), "the log " + place.shown(), &error, &log_id);
    if (log < 0) fail(kExitEnvironment, error);
    auto forget_log = [&] {
        if (!log_existed) dsltools::remove_if_same(place.dir(), place.leaf(), log_id);
    };

    int pipefd[2];
    if (pipe(pipefd) != 0) fail(kExitEnvironment, std::string("pipe: ") + std::strerror(errno));
    pid_t pid = fork();
    if (pid < 0) fail(kExitEnvironment, std::string("fork: ") + std::strerror(errno));
    if (pid > 0) {
        close(pipefd[1]);
        close(log);
        std::string answer = dsltools::read_all(pipefd[0]);
        close(pipefd[0]);
        if (answer.compare(0, 3, "OK ") == 0) {
            std::printf("%s: serving in the background, pid %s", kProgram, answer.c_str() + 3);
            return finish_output();
        }
        int status = 0;
        waitpid(pid, &status, 0);
        forget_log();
        if (answer.compare(0, 4, "ERR ") == 0) answer = answer.substr(4);
        while (!answer.empty() && answer.back() == '\n') answer.pop_back();
        fail(WIFEXITED(status) && WEXITSTATUS(status) ? WEXITSTATUS(status) : kExitFailed,
             answer.empty() ? "the background process ended before it served" : answer);
    }
    close(pipefd[0]);
    setsid();
    int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null >= 0) dup2(null, STDIN_FILENO);
    if (null > STDERR_FILENO) close(null);
    dup2(log, STDOUT_FILENO);
    dup2(log, STDERR_FILENO);
    close(log);
    int fd = pipefd[1];
    return serve(o, [fd](const std::string &why) {
        std::string m = why.empty() ? "OK " + std::to_string(getpid()) + "\n" : "ERR " + why + "\n";
        if (write(fd, m.data(), m.size()) < 0) {
            // The parent is gone; nothing to tell.
        }
        close(fd);
    });
}

namespace {

// Whether a DSL manager answers on the bus of the runtime directory.
bool manager_answers() {
    qelipc_client *c = qelipc_create("dslmgr-sim-probe");
    if (!c) return false;
    qelipc_destroy(c);
    return true;
}

// After a simulator that was killed: with the runtime directory claimed (so
// that no device holds it), removes the sockets and the shared memory it
// left. What was removed, as the tail of a message.
std::string remove_leftovers() {
    if (dslhost_claim_runtime_dir(0, nullptr) != 0) return "";
    int removed = dslhost_remove_leftovers();
    dslhost_release_runtime_dir();
    if (removed <= 0) return "";
    return "; removed what it left: its sockets and shared memory";
}

}  // namespace

// Stops the simulator that serves the runtime directory, and nothing else:
// the pid file must name a dslmgr-sim that holds the directory's bus socket.
int stop_command(Options &o) {
    std::string dir = runtime_dir_or_fail(o, false);
    std::string error;
    dsltools::FilePlace pid_place;
    if (!place_file(o.pid_file, dir, "dslmgr-sim.pid", &pid_place, &error)) fail(kExitEnvironment, error);
    const std::string &pid_file = pid_place.shown();
    dslmgr_sim::PidFile p;
    if (!dslmgr_sim::read_pid_file(pid_place, &p)) {
        if (errno == EINVAL) fail(kExitEnvironment, pid_file + " is not a pid file of dslmgr-sim: nothing stopped");
        if (errno != ENOENT) fail(kExitEnvironment, "cannot read the pid file " + pid_file + ": " + std::strerror(errno));
        if (manager_answers())
            fail(kExitFailed, "a DSL manager serves " + dir + " but left no pid file " + pid_file +
                                  " (the in-process device of a running dslrmgmt?): nothing stopped");
        fail(kExitUnreachable, "no simulator runs in " + dir + " (no pid file " + pid_file + ")");
    }
    std::string process = "process " + std::to_string(p.pid);
    if (kill(p.pid, 0) != 0 && errno == EPERM)
        fail(kExitFailed, pid_file + " names " + process + " of another user: not stopped");
    if (!dslmgr_sim::process_runs(p.pid)) {
        unlinkat(pid_place.dir(), pid_place.leaf().c_str(), 0);
        fail(kExitUnreachable, "no simulator runs in " + dir + ": removed the stale pid file " + pid_file + " (" +
                                   process + " is gone)" + remove_leftovers());
    }
    std::string name = dslmgr_sim::process_name(p.pid);
    if (name != kProgram)
        fail(kExitFailed, pid_file + " names " + process + " (" + name + "), which is not a dslmgr-sim: not stopped; " +
                              "remove the pid file if no simulator serves " + dir);
    if (!dslmgr_sim::holds_socket(p.pid, dslhost_runtime_dir_fd(), "bus.sock")) {
        std::string other = !p.runtime_dir.empty() && p.runtime_dir != dir ? ", which serves " + p.runtime_dir : "";
        fail(kExitFailed, pid_file + " names the dslmgr-sim " + process + other + ", not the one serving " + dir +
                              ": not stopped");
    }
    // Mapped before the stop, so that what its store holds at the end can
    // still be read once it has gone.
    bool area = dslhost_area_attach() == 0;
    if (kill(p.pid, SIGTERM) != 0) fail(kExitFailed, "cannot stop " + process + ": " + std::strerror(errno));
    for (int i = 0; i < 100 && dslmgr_sim::process_runs(p.pid); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (dslmgr_sim::process_runs(p.pid))
        fail(kExitFailed, process + " did not stop within 10 s");
    std::printf("%s: stopped the simulator serving %s (process %ld)\n", kProgram, dir.c_str(), static_cast<long>(p.pid));
    dslhost_store_state st{};
    if (area && dslhost_get_store_state(&st) == 0 && static_cast<int>(st.held - dslhost_driver_applies()) < 0) {
        finish_output();
        std::string why = st.error ? std::strerror(st.error) : "it ended before it wrote it";
        fail(kExitEnvironment, "its store does not hold the last ISP configuration (" + why +
                                   "): the next start brings back the values it holds");
    }
    return finish_output();
}

}  // namespace dslmgr_sim
