// dslmgr-sim: the DSL manager, simulated.
//
// Publishes the port blocks and the global configuration in the runtime
// directory's shared memory, answers the library's refresh requests, routes
// the IPC bus, sends "KPI_PRE_INFORM_NOTIFY" on a period or on request,
// records what arrives for the receiver "KPI", keeps the configuration
// store's calls and the ISP configuration in a file, and retrains its lines
// when the driver configuration is applied.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdarg>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cli.h"
#include "clock.h"
#include "config_store.h"
#include "device.h"
#include "dslhost.h"
#include "exit_status.h"
#include "pid_file.h"
#include "qelipc.h"
#include "runtime_dir.h"
#include "files.h"
#include "hourly_kpi.h"
#include "isp_fields.h"
#include "json.h"
#include "words.h"
#include "sim.h"

using namespace dslmgr_sim;

namespace {

// ---- background start ---------------------------------------------------------------------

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

// ---- the small commands ------------------------------------------------------------------------

int notify_command(const Options &o) {
    std::string dir = runtime_dir_or_fail(o, false);
    int n = dslhost_notify(kNotification);
    if (n < 0 && errno == EUSERS)
        fail(kExitUnreachable, "the DSL manager simulator in " + dir + " has reached its limit of connections");
    if (n < 0 && errno == ETIMEDOUT)
        fail(kExitUnreachable, "the DSL manager in " + dir + " runs but did not answer within 1 s (stopped, or busy)");
    if (n < 0) fail(kExitUnreachable, "no DSL manager simulator answers in " + dir);
    std::printf("%s sent to %d client(s)\n", kNotification, n);
    return finish_output();
}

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

int profiles_command() {
    for (const linemodel::Profile &p : linemodel::profiles()) std::printf("%-12s %s\n", p.name, p.summary);
    return finish_output();
}

}  // namespace

int main(int argc, char **argv) {
    dsltools::guard_standard_streams();
    Options o;
    CLI::App app{"The DSL manager, simulated: publishes the port blocks and the global configuration, "
                 "answers refresh requests and routes the IPC bus.",
                 kProgram};
    app.option_defaults()->always_capture_default();
    app.add_option("--runtime-dir", o.runtime_dir,
                   "Where the shared memory, the sockets and the files live (default: $DSLSIM_DIR, "
                   "$XDG_RUNTIME_DIR/dslsim or /tmp/dslsim-<uid>)")
        ->type_name("DIR")
        ->check(dsltools::cli::not_empty());
    app.add_option("-p,--profile", o.device.profiles[0], "Line on port 0: " + linemodel::profile_names())
        ->type_name("PROFILE");
    app.add_option("--port1-profile", o.device.profiles[1], "Line on port 1 (its trained mode is the bonding status)")
        ->type_name("PROFILE");
    app.add_option("-l,--loop-length", o.device.loop_m[0], "Loop length of port 0 in metres (0: the profile's own)");
    app.add_option("--port1-loop-length", o.device.loop_m[1], "Loop length of port 1 in metres");
    app.add_option("-t,--time-scale", o.device.time_scale,
                   "Simulated seconds per second: 8640 runs a day in 10 s; 0 freezes the lines")
        ->check(dsltools::cli::finite_number(0, 1e7));
    app.add_option("--uptime", o.device.uptime_hours,
                   "Hours the manager has been up at the start, the history it has (0 starts empty and fills as "
                   "time runs). Default: up since 04:13 six days back, 140 to 164 hours by the time of day, so that "
                   "its history fills the week's seven day slots")
        ->check(dsltools::cli::finite_number(0, 24 * 365))
        ->default_str("");
    app.add_option("--seed", o.device.seed, "Seed of the lines' events");
    app.add_option("--clock-step", o.device.clock_step,
                   "Step the clock instead of running it: each update moves it on by this many simulated "
                   "seconds, however long it took (0: the time scale runs it)")
        ->check(dsltools::cli::finite_number(0, 24 * 3600));
    app.add_option("--run-for", o.device.run_hours, "Simulated hours after which the clock stands still (0: never)")
        ->check(dsltools::cli::finite_number(0, 1e9));
    auto *update = app.add_option("--update-period", o.update_period,
                                  "Seconds between the manager's own updates (0: only when a reader asks; "
                                  "default 10, or 1 when the time scale is above 1 or the clock steps)")
                      ->check(dsltools::cli::finite_number(0, 1e9));
    app.add_option("--kpi-period", o.kpi_period, "Seconds between KPI_PRE_INFORM_NOTIFY notifications (0: on request only)")
        ->check(dsltools::cli::finite_number(0, 1e9));
    app.add_option("--answer-delay-ms", o.answer_delay_ms, "Delay of each answer to a refresh request");
    app.add_flag("--ata-mode", o.device.ata_mode, "The device works in ATA mode (its DSL line unused)");
    app.add_option("--kpi-log", o.kpi_log, "File that records each message for the receiver KPI (default: in the runtime directory)")
        ->type_name("FILE")
        ->check(dsltools::cli::not_empty());
    app.add_option("--kpi-hourly", o.kpi_hourly,
                   "Send KPI_PRE_INFORM_NOTIFY as each simulated hour begins, hold the lines still until its "
                   "document is back, and record port 0's history as it stood in this file")
        ->type_name("FILE")
        ->check(dsltools::cli::not_empty());
    app.add_option("--store", o.store, "File that keeps the configuration store's calls and the ISP configuration (default: in the runtime directory)")
        ->type_name("FILE")
        ->check(dsltools::cli::not_empty());
    app.add_option("--pid-file", o.pid_file, "Pid file (default: in the runtime directory)")->type_name("FILE")
        ->check(dsltools::cli::not_empty());
    app.add_flag("-d,--daemon", o.daemon, "Serve in the background; returns once serving");
    app.add_option("--log-file", o.log_file, "Output of the background process (default: in the runtime directory)")
        ->type_name("FILE")
        ->check(dsltools::cli::not_empty());
    app.add_flag("-q,--quiet", o.quiet, "Do not print each KPI message");
    app.require_subcommand(0, 1);
    app.fallthrough();
    auto *notify = app.add_subcommand("notify", "Send KPI_PRE_INFORM_NOTIFY through a running simulator");
    auto *stop = app.add_subcommand("stop", "Stop the simulator that serves the runtime directory");
    auto *list = app.add_subcommand("profiles", "List the line profiles");
    dsltools::cli::Words words;
    for (const linemodel::Profile &p : linemodel::profiles()) words["PROFILE"].push_back(p.name);
    dsltools::cli::setup(app, kProgram, &words);
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success &e) {  // --help
        int status = app.exit(e);
        return status == 0 ? finish_output() : status;
    } catch (const CLI::ParseError &e) {
        fail(kExitUsage, e.what());
    }

    if (list->parsed()) return profiles_command();
    if (notify->parsed()) return notify_command(o);
    if (stop->parsed()) return stop_command(o);

    std::string error;
    if (!linemodel::Device::check(o.device, &error)) fail(kExitUsage, error);
    // Scaled or stepped time: the history should move while one watches it.
    if (update->count() == 0 && (o.device.time_scale > 1 || o.device.clock_step > 0)) o.update_period = 1;
    if (o.update_period < 0 || o.kpi_period < 0) fail(kExitUsage, "periods cannot be negative");

    // Signals are taken by the main loop; no thread may receive them.
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGTERM, SIGINT, SIGHUP, SIGUSR1}) sigaddset(&set, s);
    signal(SIGPIPE, SIG_IGN);

    if (o.daemon) {
        pthread_sigmask(SIG_BLOCK, &set, nullptr);
        return serve_in_background(o);
    }
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    return serve(o, [](const std::string &e) {
        if (!e.empty()) std::fprintf(stderr, "%s: %s\n", kProgram, e.c_str());
    });
}
