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

using dslmgr_sim::Store;
using dslmgr_sim::StoreCall;
using dslmgr_sim::StoreLog;
using Clock = std::chrono::steady_clock;

// How long a start waits for a device that holds the runtime directory (a
// dslrmgmt command's in-process one) before it says who holds it.
constexpr int kClaimWaitMs = 5000;

// ---- the daemon ------------------------------------------------------------------------

std::string describe_isp(const DslIspParameters &p) {
    std::string s;
    char buf[64];
    for (const linemodel::IspField &f : linemodel::kIspFields) {
        bool bits = f.member == &DslIspParameters::ctl_bits;
        std::snprintf(buf, sizeof buf, bits ? "%s%s=0x%08" PRIX32 : "%s%s=%" PRIu32, s.empty() ? "" : " ", f.name,
                      p.*f.member);
        s += buf;
    }
    return s;
}

std::string describe_line(const linemodel::Line &l) {
    char buf[160];
    if (!l.up())
        std::snprintf(buf, sizeof buf, "%s, %u m, down", l.profile().name, l.loop_m());
    else
        std::snprintf(buf, sizeof buf, "%s, %u m, %u/%u kbit/s", l.profile().name, l.loop_m(),
                      l.shape().ds_rate, l.shape().us_rate);
    return buf;
}

// What a serving simulator holds, from its setup to its teardown.
struct Served {
    std::string dir;
    Store store;
    StoreLog store_log;
    std::unique_ptr<linemodel::Device> device;
    linemodel::HourlyKpi hourly;
    linemodel::MessageSink sink;
    std::mutex kpi_mu;  // the KPI log, written from the sink's thread
    dsltools::FilePlace kpi_log;
    dsltools::FilePlace pid_file;
    dsltools::FileId pid_written;
    // The store's write: due while the file does not hold what changed,
    // tried again every kStoreRetry while it fails.
    bool store_due = false;
    unsigned store_applies = 0;  // the driver applies the store is to hold
    dslhost_store_state store_state{};
    Clock::time_point next_store_try{};
};

constexpr auto kStoreRetry = std::chrono::seconds(1);

// Writes the store when it is due, and tells the device's users what it
// holds; a write that fails is said once, tried again, and said again when
// it succeeds.
void write_store(Served &s) {
    if (!s.store_due || Clock::now() < s.next_store_try) return;
    std::string error;
    bool failing = s.store_state.error != 0;
    s.store_state.tried = s.store_applies;
    if (s.store.save(&error)) {
        s.store_due = false;
        s.store_state.held = s.store_applies;
        s.store_state.error = 0;
        if (failing) say("store: written again, %s holds the configuration", s.store.place.shown().c_str());
    } else {
        s.store_state.error = errno ? errno : EIO;
        s.next_store_try = Clock::now() + kStoreRetry;
        if (!failing) note_problem(error + " (tried again every second)");
    }
    dslhost_set_store_state(&s.store_state);
}

// Appends one message to the KPI log; the reason when it cannot.
std::string record_kpi_message(Served &s, const std::string &message) {
    std::lock_guard<std::mutex> lock(s.kpi_mu);
    std::string error;
    int fd = dsltools::open_append_in(s.kpi_log.dir(), s.kpi_log.leaf(), s.kpi_log.shown(), &error);
    if (fd < 0) return "cannot record the message in " + s.kpi_log.shown() + ": " + error;
    std::string line = message + "\n";
    // Whole lines or none: a line cut short (a full disk) is taken back, so
    // that the next one does not continue it.
    struct stat st {};
    bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    int e = 0;
    for (size_t done = 0; done < line.size() && !e;) {
        ssize_t n = write(fd, line.data() + done, line.size() - done);
        if (n > 0)
            done += static_cast<size_t>(n);
        else if (n < 0 && errno != EINTR)
            e = errno;
        else if (n == 0)
            e = EIO;
    }
    if (e && regular && ftruncate(fd, st.st_size) != 0) {
        // What was cut stays; the message below says the line was not recorded.
    }
    if (close(fd) != 0 && !e) e = errno ? errno : EIO;
    if (!e) return "";
    return "cannot record the message in " + s.kpi_log.shown() + ": " + std::strerror(e) + " (not recorded)";
}

// Takes the runtime directory and starts the device, the sink and the pid
// file. 0, or the exit status with the reason in *error.
int setup(Options &o, Served &s, std::string *error) {
    switch (linemodel::use_runtime_dir(o.runtime_dir, true, &s.dir, error)) {
    case linemodel::DirProblem::None: break;
    default: return kExitEnvironment;
    }
    if (!place_file(o.kpi_log, s.dir, "kpi-messages.log", &s.kpi_log, error) ||
        !place_file(o.store, s.dir, "config-store.json", &s.store.place, error) ||
        !place_file(o.pid_file, s.dir, "dslmgr-sim.pid", &s.pid_file, error))
        return kExitEnvironment;
    s.store_log.place = dsltools::FilePlace(dslhost_runtime_dir_fd(), "config-store.log", s.dir + "/config-store.log");
    if (!s.store.load(error)) return kExitEnvironment;

    s.device = std::make_unique<linemodel::Device>(o.device);
    // The manager first: it refuses when another one serves the directory,
    // before anything of that one's is touched.
    if (!s.device->start_manager(error, kClaimWaitMs) ||
        !s.device->create(error, s.store.have_isp ? &s.store.isp : nullptr))
        return dsltools::disk_full(errno) ? kExitEnvironment : kExitUnreachable;
    if (o.answer_delay_ms) {
        dslhost_behaviour b{DSLHOST_ANSWER_FRESH, 0, o.answer_delay_ms};
        dslhost_manager_set_behaviour(&b);
    }
    if (!o.kpi_hourly.empty() && !s.hourly.open(o.kpi_hourly, [] { return dslhost_notify(kNotification); }, error))
        return kExitEnvironment;
    bool quiet = o.quiet;
    bool sink_ok = s.sink.open("KPI", [&s, quiet](const std::string &message) {
        std::string note = "not a KPI message";
        if (message.compare(0, 4, "DSL ") == 0) {
            size_t doc = message.find(' ', 4);
            std::string why;
            if (doc != std::string::npos && dsltools::json::parse(message.substr(doc + 1), &why))
                note = "valid JSON";
            else
                note = "invalid JSON: " + why;
        }
        if (std::string problem = record_kpi_message(s, message); !problem.empty()) note_problem(problem);
        if (!quiet) say("KPI <- %s (%s)", message.c_str(), note.c_str());
        s.hourly.document_received();
    });
    if (!sink_ok) {
        *error = "cannot open the receiver KPI on the bus";
        return kExitUnreachable;
    }
    if (!dslmgr_sim::write_pid_file(s.pid_file, {getpid(), s.dir}, error, &s.pid_written)) return kExitEnvironment;
    s.store_log.skip_existing();
    return 0;
}

// Serves until SIGTERM or SIGINT: the manager's own updates, the periodic
// notification, and the store calls and driver configurations that
// arrive.
void serve_loop(const Options &o, Served &s) {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGUSR1}) sigaddset(&set, sig);
    auto next_update = Clock::now() + dsltools::seconds(o.update_period);
    auto next_kpi = Clock::now() + dsltools::seconds(o.kpi_period);
    auto notify = [&](const char *why) {
        int n = dslhost_notify(kNotification);
        say("%s: %s to %d client(s)", why, kNotification, n);
    };
    bool hourly_failed = false;
    for (;;) {
        // At least every 100 ms, sooner when the next update is due sooner.
        auto until_update = std::chrono::duration_cast<std::chrono::nanoseconds>(next_update - Clock::now()).count();
        long wait_ns = 100 * 1000 * 1000;
        if (o.update_period > 0 && until_update < wait_ns) wait_ns = until_update > 0 ? static_cast<long>(until_update) : 0;
        struct timespec wait = {0, wait_ns};
        int sig = sigtimedwait(&set, nullptr, &wait);
        if (sig == SIGTERM || sig == SIGINT) return;
        if (sig == SIGUSR1) notify("on request");
        auto now = Clock::now();
        if (o.update_period > 0 && now >= next_update) {
            s.device->update();
            next_update = now + dsltools::seconds(o.update_period);
            s.hourly.after_update(*s.device);
            if (int e = s.hourly.write_error(); e && !hourly_failed) {
                hourly_failed = true;
                note_problem("cannot record the hour in " + o.kpi_hourly + ": " + std::strerror(e) +
                             " (not recorded; the file holds the hours before it, and no later ones are sent)");
            }
        }
        if (o.kpi_period > 0 && now >= next_kpi) {
            notify("period");
            next_kpi = now + dsltools::seconds(o.kpi_period);
        }
        std::vector<StoreCall> calls = s.store_log.take_new();
        // Read before the configuration is: every apply counted is in it.
        unsigned applies = dslhost_driver_applies();
        bool applied = s.device->apply_driver_config();
        for (const StoreCall &c : calls)
            say("store: SetInt key=%lld previous=%lld next=%" PRIu32, c.key, c.previous, c.next);
        if (applied) {
            say("driver configuration applied: %s; port 0 %s", describe_isp(*dslhost_global_config()).c_str(),
                describe_line(s.device->line(0)).c_str());
        }
        if (applied || !calls.empty()) {
            s.store.calls.insert(s.store.calls.end(), calls.begin(), calls.end());
            s.store.isp = *dslhost_global_config();
            s.store.have_isp = true;
            s.store_due = true;
            s.store_applies = applies;
            s.next_store_try = {};
        }
        write_store(s);
    }
}

// Stops what setup started; removes the pid file only while it is the one
// written. The exit status.
int teardown(const Options &o, Served &s) {
    s.sink.close();
    // A last try, told to `stop` through the area before it goes.
    if (s.store_due) {
        s.next_store_try = {};
        write_store(s);
    }
    if (s.device) s.device->stop();
    dsltools::remove_if_same(s.pid_file.dir(), s.pid_file.leaf(), s.pid_written);
    say("stopped");
    if (std::string problem = output_problem(o); !problem.empty()) {
        std::fprintf(stderr, "%s: %s\n", kProgram, dsltools::shown(problem).c_str());
        return kExitEnvironment;
    }
    return 0;
}

// Removes the pid file of a start that did not come to serve.
void teardown_quietly(Served &s) {
    dsltools::remove_if_same(s.pid_file.dir(), s.pid_file.leaf(), s.pid_written);
}

// Runs until SIGTERM or SIGINT. `ready` is called once the device serves,
// with an empty text, or with the reason it cannot.
int serve(Options &o, const std::function<void(const std::string &)> &ready) {
    Served s;
    std::string error;
    if (int status = setup(o, s, &error); status != 0) {
        ready(error);
        teardown_quietly(s);
        return status;
    }
    say("serving %s (port 0: %s; port 1: %s; time scale %g%s)", s.dir.c_str(), describe_line(s.device->line(0)).c_str(),
        describe_line(s.device->line(1)).c_str(), o.device.time_scale, o.device.ata_mode ? "; ATA mode" : "");
    say("ISP configuration: %s", describe_isp(*dslhost_global_config()).c_str());
    // A simulator whose output goes nowhere would serve unseen: refused.
    if (std::string problem = output_problem(o); !problem.empty()) {
        ready(problem);
        teardown_quietly(s);
        return kExitEnvironment;
    }
    ready("");
    serve_loop(o, s);
    return teardown(o, s);
}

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
