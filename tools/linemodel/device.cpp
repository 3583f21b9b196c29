// A simulated device over the host platform library.
#include "device.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

#include "clock.h"
#include "dslhost.h"
#include "isp_fields.h"

namespace linemodel {

namespace {

// The data of a fresh area counts as an hour old.
constexpr uint32_t kInitialAgeMs = 3600u * 1000u;

}  // namespace

// Value-initialisation zeroes whatever is not set here, so a field added to the structure starts
// at 0 until it gets a line of its own.
DslIspParameters default_isp_parameters() {
    DslIspParameters p{};
    p.ctl_bits = DSL_ISP_CTL_BITS_FORCED;
    p.ds_margin_offset = 0;
    p.us_noise_bits = 0;
    p.rfi_mode = 1;
    p.ds_inp = 2;
    return p;
}

// Reads the raw configuration fields through the table of field ranges, so create() and
// apply_driver_config() train the lines by the same rules.
TrainConditions conditions_from(const DslIspParameters &cfg) {
    TrainConditions c;
    // Values outside a field's range (isp_fields.h) are held to it: a
    // target margin below 0 dB or above 31 dB is not something a
    // transceiver trains to.
    auto held = [](uint32_t DslIspParameters::*member, const DslIspParameters &p) {
        // The row is found by comparing member pointers, and the value is clamped after isp_read
        // has turned the stored unsigned number into the one the range is given in.
        for (const IspField &f : kIspFields)
            if (f.member == member) return std::clamp(isp_read(f, p.*member), f.min, f.max);
        // A field without a row in the table counts as 0. The type is spelled out because both
        // returns of the lambda must deduce the same one.
        return int64_t{0};
    };
    // The field counts tenths of a dB: a stored 35 becomes 3.5 dB, if the field's range allows it.
    c.ds_margin_offset_db = static_cast<double>(held(&DslIspParameters::ds_margin_offset, cfg)) / 10.0;
    c.ds_inp = static_cast<unsigned>(held(&DslIspParameters::ds_inp, cfg));
    c.rfi_notching = cfg.rfi_mode != 0;
    return c;
}

Device::Device(DeviceOptions options) : options_(std::move(options)) {}

Device::~Device() { stop(); }

// Stops at the first fault found. create() relies on this having passed: it dereferences the
// result of find_profile without testing it again.
bool Device::check(const DeviceOptions &o, std::string *error) {
    for (unsigned port = 0; port < DSL_REMOTE_MGMT_MAX_PORTS; ++port) {
        if (!find_profile(o.profiles[port])) {
            *error = "unknown profile '" + o.profiles[port] + "' (known: " + profile_names() + ")";
            return false;
        }
        if (o.loop_m[port] > 10000) {
            *error = "a loop of " + std::to_string(o.loop_m[port]) + " m is longer than any DSL line (at most 10000)";
            return false;
        }
    }
    // Written as a negated comparison so that a NaN, which compares false with everything, is
    // refused along with negative numbers. The clock step and the run hours below are tested the
    // same way.
    if (!(o.time_scale >= 0) || o.time_scale > 1e7) {
        *error = "the time scale must be between 0 and 10000000";
        return false;
    }
    if (!(o.clock_step >= 0) || o.clock_step > 24 * 3600) {
        *error = "a clock step must be between 0 and a day (86400 s)";
        return false;
    }
    if (!(o.run_hours >= 0)) {
        *error = "the hours to run cannot be negative";
        return false;
    }
    // Only the upper end is checked, since a negative uptime is the valid request for the default
    // start.
    if (o.uptime_hours > 24 * 365) {
        *error = "an uptime of more than a year is not simulated";
        return false;
    }
    return true;
}

bool Device::create(std::string *error, const DslIspParameters *isp) {
    if (!check(options_, error)) return false;
    if (dslhost_area_create(DSL_REMOTE_MGMT_MAX_PORTS) != 0) {
        // errno is saved before the message is built, because the calls in between may change it,
        // and is put back for the caller afterwards.
        int e = errno;
        const char *dir = dslhost_runtime_dir();
        *error = std::string("cannot create the shared memory for ") + (dir ? dir : "the runtime directory") +
                 ": " + std::strerror(e);
        errno = e;
        return false;
    }
    // Set as soon as the area exists, so that stop(), which the destructor also calls, removes it
    // even if a later step here fails.
    area_ = true;
    // The two starting points are taken together: now() measures the real time since the first and
    // adds the simulated run to the second.
    real_start_ = std::chrono::steady_clock::now();
    sim_start_ = dsltools::local_seconds();
    // By default the manager has been up since a little after midnight six
    // days back, so the whole of its history fits the week the block keeps.
    int64_t manager_start = options_.uptime_hours < 0
                                ? (day_number(sim_start_) - 6) * kDay + 4 * kHour + 13 * 60
                                : sim_start_ - static_cast<int64_t>(options_.uptime_hours * kHour);

    DslIspParameters cfg = isp ? *isp : default_isp_parameters();
    TrainConditions conditions = conditions_from(cfg);
    uint32_t mono = dslhost_now_secs();
    lines_.clear();
    // The configuration and all the ports are filled under one hold of the writer lock, so nobody
    // who takes that lock finds the area half filled.
    if (dslhost_write_lock() != 0) {
        *error = std::string("cannot take the writer lock of the new shared memory: ") + std::strerror(errno);
        return false;
    }
    *dslhost_global_config() = cfg;
    for (unsigned port = 0; port < DSL_REMOTE_MGMT_MAX_PORTS; ++port) {
        const Profile *p = find_profile(options_.profiles[port]);
        // The port is added to the scaled seed so that the ports differ while a run can be
        // repeated: seed 1 gives 7919 for port 0 and 7920 for port 1.
        auto line = std::make_unique<Line>(*p, options_.loop_m[port], options_.seed * 7919 + port);
        line->set_conditions(conditions);
        uint8_t *block = dslhost_port(port);
        line->start(block, manager_start, sim_start_, mono);
        // The stamp is a 32-bit count that may wrap. At 1000000 ms the subtraction gives
        // 4292367296, and an unsigned 32-bit difference from now is still 3600000.
        uint32_t stamp = dslhost_now_ms() - kInitialAgeMs;
        std::memcpy(block + DSL_SHM_OFF_LAST_UPDATE_MS, &stamp, sizeof stamp);
        lines_.push_back(std::move(line));
    }
    dslhost_write_unlock();
    dslhost_set_ata_mode(options_.ata_mode ? 1 : 0);
    // The count so far is the baseline: only requests made after this point make
    // apply_driver_config() retrain the lines.
    applies_seen_ = dslhost_driver_applies();
    // Hooked in last, when every port has its line. The library keeps a bare pointer to this
    // object, which must stay valid until stop() clears the hook.
    dslhost_manager_set_refresh(&Device::on_refresh, this);
    return true;
}

namespace {

// "process N (name)" for messages about another holder.
std::string describe_process(long pid) {
    std::string s = "process " + std::to_string(pid);
    char path[40];
    std::snprintf(path, sizeof path, "/proc/%ld/comm", pid);
    // The name is an extra: if the process has ended or its entry cannot be read, the text is just
    // "process N".
    if (FILE *f = std::fopen(path, "re")) {
        char name[64] = {};
        if (std::fgets(name, sizeof name, f)) {
            name[std::strcspn(name, "\n")] = '\0';
            s += std::string(" (") + name + ")";
        }
        std::fclose(f);
    }
    return s;
}

// The pid of the process whose in-process device runs until it is stopped.
constexpr const char *kLastingFile = "device.lasting";

}  // namespace

// Claims the directory first, then clears leftovers, then starts the manager. The order matters,
// because only the holder of the claim may take what lies there for stale.
bool Device::start_manager(std::string *error, int claim_wait_ms) {
    const char *dir = dslhost_runtime_dir();
    std::string where = dir ? dir : "the runtime directory";
    long holder = 0;
    // A daemon holds the directory for its life, and so does a device that
    // runs until its command is stopped: no use waiting for either.
    int rc = dslhost_claim_runtime_dir(0, &holder);
    int e = errno;
    // The parentheses are part of the match, so a process with a longer name, such as
    // "dslmgr-sim2", is not taken for the daemon.
    bool daemon = rc != 0 && holder > 0 && describe_process(holder).find("(dslmgr-sim)") != std::string::npos;
    bool lasting = rc != 0 && !daemon && lasting_holder() != 0;
    if (rc != 0 && e == EWOULDBLOCK && !daemon && !lasting && claim_wait_ms > 0) {
        rc = dslhost_claim_runtime_dir(claim_wait_ms, &holder);
        e = errno;
    }
    if (rc != 0) {
        // The holder's pid may be unknown (0). Where a wait is reported below, it is rounded up to
        // whole seconds: 1500 ms reads as 2 s.
        std::string who = holder ? describe_process(holder) : std::string("another process");
        if (e != EWOULDBLOCK)
            *error = "cannot claim the runtime directory " + where + ": " + std::strerror(e);
        else if (daemon)
            *error = "another DSL manager already serves " + where + ": " + who;
        else if (lasting)
            *error = "the in-process device of " + who + ", a command that runs until it is stopped (a watch), holds " +
                     where + ": stop that command first";
        else
            *error = "another simulated device holds " + where + ": the in-process device of " + who +
                     ", whose command has not ended" +
                     (claim_wait_ms > 0 ? " within " + std::to_string((claim_wait_ms + 999) / 1000) + " s" : "") +
                     ": it ends with that command; let it end (or stop it), or give this one another runtime directory";
        // EBUSY: held by one that will not end (no use waiting again).
        errno = e == EWOULDBLOCK && (daemon || lasting) ? EBUSY : e;
        return false;
    }
    // Whatever a device that was killed left here is stale now.
    dslhost_remove_leftovers();
    if (dslhost_manager_start() != 0) {
        *error = errno == EADDRINUSE ? "another DSL manager already serves " + where
                                     : "cannot start the DSL manager in " + where + ": " + std::strerror(errno);
        // Without a running manager the claim has no use here, and manager_ is still false, so
        // stop() would not give it up.
        dslhost_release_runtime_dir();
        return false;
    }
    // The sockets are ours now, so no other device lives here: a lasting
    // device's file is one that a killed one left.
    unlinkat(dslhost_runtime_dir_fd(), kLastingFile, 0);
    manager_ = true;
    return true;
}

// True for a holder that is neither this process, the daemon nor a lasting device. A negative
// holder, one without a usable pid, counts as passing too.
bool Device::passing_device_holds() {
    long holder = dslhost_runtime_dir_holder();
    if (holder == 0 || holder == static_cast<long>(getpid())) return false;
    return (holder < 0 || describe_process(holder).find("(dslmgr-sim)") == std::string::npos) && lasting_holder() == 0;
}

long Device::lasting_holder() {
    long holder = dslhost_runtime_dir_holder();
    int dir = dslhost_runtime_dir_fd();
    std::string text, error;
    if (holder <= 0 || holder == static_cast<long>(getpid()) || dir < 0 ||
        !dsltools::read_file_in(dir, kLastingFile, kLastingFile, 64, &text, &error))
        return 0;
    // The file counts only if it names the present holder: one left by process 1234 means nothing
    // while 5678 holds the directory. Text that is no number parses as 0, which never equals a
    // holder here.
    return std::strtol(text.c_str(), nullptr, 10) == holder ? holder : 0;
}

void Device::serve_until_stopped() {
    // Needs the claim that start_manager() took, and does its work once: a nonzero inode in
    // lasting_ means that the file has been written.
    if (!manager_ || lasting_.ino) return;
    std::string error;
    dsltools::replace_file_in(dslhost_runtime_dir_fd(), kLastingFile, kLastingFile, std::to_string(getpid()) + "\n",
                              &error, &lasting_);
}

// Undoes start_manager() and create() in an order that matters: the manager stops before the hook
// and the area it uses go, and the claim is given up last. Each step depends on its own flag, so a
// second call does nothing.
void Device::stop() {
    if (manager_) dslhost_manager_stop();
    if (area_) {
        dslhost_manager_set_refresh(nullptr, nullptr);
        dslhost_area_remove();
    }
    // Still under the claim: nobody else's file of that name can be there.
    if (lasting_.ino) dsltools::remove_if_same(dslhost_runtime_dir_fd(), kLastingFile, lasting_);
    lasting_ = {};
    if (manager_) dslhost_release_runtime_dir();
    manager_ = false;
    area_ = false;
}

// Simulated time is the start plus the run, cut to whole seconds. With a step of 60, five updates
// give 300 s; with a time scale of 60 and no step, ten real seconds give 600 s.
int64_t Device::now() const {
    double run;
    if (options_.clock_step > 0) {
        run = static_cast<double>(steps_.load()) * options_.clock_step;
    } else {
        auto real = std::chrono::duration<double>(std::chrono::steady_clock::now() - real_start_).count();
        run = real * options_.time_scale;
    }
    // The cap holds for both kinds of clock; once it is reached, further updates find the same
    // time.
    if (options_.run_hours > 0) run = std::fmin(run, options_.run_hours * kHour);
    return sim_start_ + static_cast<int64_t>(run);
}

// Takes no lock and counts no step: the library calls it with the writer lock held, and a stepping
// clock moves only in update().
void Device::on_refresh(void *self) { static_cast<Device *>(self)->update_locked(); }

// Under the writer lock.
void Device::update_locked() {
    // Both times are read once, before the loop, so that all ports advance to the same moment.
    int64_t t = now();
    uint32_t mono = dslhost_now_secs();
    for (unsigned port = 0; port < lines_.size(); ++port) {
        uint8_t *block = dslhost_port(port);
        if (!block) continue;
        lines_[port]->advance(block, t, mono);
        uint32_t stamp = dslhost_now_ms();
        std::memcpy(block + DSL_SHM_OFF_LAST_UPDATE_MS, &stamp, sizeof stamp);
    }
}

void Device::update() {
    if (!area_) return;
    // Counted before the lock is tried: if the lock fails, the step is not lost, and the next
    // update carries the lines over both.
    if (options_.clock_step > 0) ++steps_;
    if (dslhost_write_lock() != 0) return;
    update_locked();
    dslhost_write_unlock();
}

bool Device::apply_driver_config() {
    if (!area_) return false;
    unsigned applies = dslhost_driver_applies();
    // Only a change of the count matters, so several requests between two calls lead to one
    // retraining.
    if (applies == applies_seen_) return false;
    applies_seen_ = applies;
    if (dslhost_write_lock() != 0) return false;
    // Read under the lock, so that the conditions come from one consistent state of the
    // configuration.
    TrainConditions c = conditions_from(*dslhost_global_config());
    int64_t t = now();
    uint32_t mono = dslhost_now_secs();
    for (unsigned port = 0; port < lines_.size(); ++port) {
        uint8_t *block = dslhost_port(port);
        if (!block) continue;
        lines_[port]->retrain(block, c, t, mono);
        uint32_t stamp = dslhost_now_ms();
        std::memcpy(block + DSL_SHM_OFF_LAST_UPDATE_MS, &stamp, sizeof stamp);
    }
    dslhost_write_unlock();
    return true;
}

// ---- the receiving end of messages -------------------------------------------

MessageSink::~MessageSink() { close(); }

// Closes an earlier receiver first, so a sink can be opened again. The handler runs on the sink's
// own thread and must not call close(), which would have that thread join itself.
bool MessageSink::open(const char *name, Handler handler) {
    close();
    receiver_ = dslhost_receiver_open(name);
    if (!receiver_) return false;
    handler_ = std::move(handler);
    // Must be reset before the thread starts, since the close() above has just set it.
    stop_ = false;
    thread_ = std::thread([this] {
        std::string buf(70000, '\0');
        while (!stop_) {
            auto asked = std::chrono::steady_clock::now();
            // The 200 ms limit lets the loop look at stop_ again even when no message comes, which
            // bounds how long close() waits for an idle receiver.
            int n = dslhost_receiver_next(receiver_, buf.data(), buf.size(), 200);
            if (n < 0) {
                // Without a bus the call returns at once; do not spin.
                if (std::chrono::steady_clock::now() - asked < std::chrono::milliseconds(50))
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                continue;
            }
            // The reported length is held to one less than the buffer: a result of 80000 would
            // hand on 69999 bytes rather than read past the end.
            size_t len = static_cast<size_t>(n) < buf.size() - 1 ? static_cast<size_t>(n) : buf.size() - 1;
            handler_(std::string(buf.data(), len));
        }
    });
    return true;
}

void MessageSink::close() {
    stop_ = true;
    // The thread must have ended before the receiver is closed, as it may still be waiting on it.
    if (thread_.joinable()) thread_.join();
    if (receiver_) dslhost_receiver_close(receiver_);
    receiver_ = nullptr;
}

}  // namespace linemodel
