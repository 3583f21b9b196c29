// The simulator serving: it takes the runtime directory, starts the device,
// the receiver of the KPI messages and the pid file, and serves until it is
// told to stop: the manager's own updates, the periodic notification, and
// the store calls and driver configurations that arrive.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "clock.h"
#include "config_store.h"
#include "device.h"
#include "dslhost.h"
#include "files.h"
#include "hourly_kpi.h"
#include "isp_fields.h"
#include "json.h"
#include "pid_file.h"
#include "runtime_dir.h"
#include "sim.h"
#include "words.h"

namespace dslmgr_sim {

namespace {

using Clock = std::chrono::steady_clock;

// How long a start waits for a device that holds the runtime directory (a
// dslrmgmt command's in-process one) before it says who holds it.
constexpr int kClaimWaitMs = 5000;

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
    bool sink_ok = s.sink.open(DSL_REMOTE_MGMT_KPI_RECEIVER, [&s, quiet](const std::string &message) {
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

}  // namespace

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

}  // namespace dslmgr_sim
