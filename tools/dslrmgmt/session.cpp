#include "session.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "dsl_shm_interface.h"
#include "files.h"
#include "dslremotemgmt.h"
#include "dslhost.h"
#include "qelipc.h"
#include "runtime_dir.h"
#include "words.h"

namespace dslrmgmt {

namespace {

// How long a start waits for another command's in-process device to end.
constexpr int kClaimWaitMs = 60000;
constexpr int kClaimSliceMs = 250;

// Shows on a terminal that a refresh is waiting for the DSL manager; says
// nothing when the call is quick or stderr is not a terminal.
class WaitNotice {
public:
    WaitNotice() {
        if (!isatty(STDERR_FILENO)) return;
        thread_ = std::thread([this] { run(); });
    }
    ~WaitNotice() {
        {
            std::lock_guard<std::mutex> lock(mu_);
            done_ = true;
        }
        cv_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

private:
    void run() {
        static const char kSpin[] = "|/-\\";
        std::unique_lock<std::mutex> lock(mu_);
        if (cv_.wait_for(lock, std::chrono::milliseconds(250), [this] { return done_; })) return;
        for (unsigned i = 0; !done_; ++i) {
            std::fprintf(stderr, "\r%c waiting for the DSL manager to refresh the port data...", kSpin[i % 4]);
            std::fflush(stderr);
            cv_.wait_for(lock, std::chrono::milliseconds(150), [this] { return done_; });
        }
        std::fprintf(stderr, "\r\033[K");
        std::fflush(stderr);
    }

    std::mutex mu_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread thread_;
};

// Whether a DSL manager answers on the bus of the runtime directory; when
// not, errno says why (ETIMEDOUT: one listens there, and did not answer).
bool manager_answers() {
    qelipc_client *c = qelipc_create("dslrmgmt-probe");
    if (!c) return false;
    qelipc_destroy(c);
    return true;
}

// A manager that holds the bus and did not answer runs: the user is told
// so, and not sent to start another.
bool silent_manager(int probe_errno) { return probe_errno == ETIMEDOUT; }

}  // namespace

struct LogSink {
    int fd = -1;
    int error = 0;  // errno of the first failed write

    static ssize_t write(void *cookie, const char *buf, size_t size) {
        auto *s = static_cast<LogSink *>(cookie);
        size_t done = 0;
        while (done < size) {
            ssize_t n = ::write(s->fd, buf + done, size - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                if (!s->error) s->error = n < 0 ? errno : ENOSPC;
                return 0;
            }
            done += static_cast<size_t>(n);
        }
        return static_cast<ssize_t>(size);
    }
    static int close(void *cookie) {
        auto *s = static_cast<LogSink *>(cookie);
        int rc = s->fd >= 0 ? ::close(s->fd) : 0;
        s->fd = -1;
        return rc;
    }
};

Session::Session() = default;

Session::~Session() { close(); }

std::string Session::log_error() const {
    if (!sink_ || !sink_->error) return "";
    return "cannot write the log " + log_ + ": " + std::strerror(sink_->error);
}

void Session::open(const SessionOptions &o) {
    std::string error;
    switch (linemodel::use_runtime_dir(o.runtime_dir, !o.attach_only, &dir_, &error)) {
    case linemodel::DirProblem::None: break;
    case linemodel::DirProblem::Missing: throw Failure{kExitUnreachable, error};
    case linemodel::DirProblem::Unusable: throw Failure{kExitEnvironment, error};
    }

    // A log stream of our own: Init then never opens the device's log file
    // (and never ends the process when it cannot).
    log_ = o.log_path.empty() ? dir_ + "/dslrmgmt.log" : o.log_path;
    sink_ = std::make_unique<LogSink>();
    dsltools::FilePlace place;
    if (!o.log_path.empty() && !place.open(log_, &error)) throw Failure{kExitEnvironment, error};
    if (o.log_path.empty()) place = dsltools::FilePlace(dslhost_runtime_dir_fd(), "dslrmgmt.log", log_);
    sink_->fd = dsltools::open_append_in(place.dir(), place.leaf(), "the log " + log_, &error);
    if (sink_->fd < 0) throw Failure{kExitEnvironment, error};
    FILE *log = fopencookie(sink_.get(), "a", {nullptr, &LogSink::write, nullptr, &LogSink::close});
    if (!log) throw Failure{kExitEnvironment, "cannot open the log " + log_ + ": " + std::strerror(errno)};

    bool passing = linemodel::Device::passing_device_holds();
    bool answers = manager_answers();
    if (!answers && errno == EPERM) {
        std::fclose(log);
        throw Failure{kExitEnvironment, "the bus socket in " + dir_ + " is served by a process of another user, " +
                                            "neither its owner nor root: nothing was sent to it"};
    }
    if (!answers && errno == EUSERS) {
        std::fclose(log);
        throw Failure{kExitUnreachable, "the DSL manager in " + dir_ + " has reached its limit of connections: try again " +
                                            "when fewer agents are attached"};
    }
    int probe_errno = answers ? 0 : errno;
    // Another command's in-process device ends with that command: wait for
    // it below, and start a device of our own (unless told to attach only).
    // Looked at before and after the probe, so that a device that starts or
    // ends around the probe is seen; a manager that answered with nobody
    // holding the directory is probed again, as it may have been ending.
    passing = passing || linemodel::Device::passing_device_holds();
    if (answers && !passing && dslhost_runtime_dir_holder() == 0) {
        answers = manager_answers();
        probe_errno = answers ? 0 : errno;
    }
    // --attach uses a running dslmgr-sim only: another command's in-process
    // device (a short command's, or a watch's that serves others) ends with
    // that command.
    if (o.attach_only && (passing || linemodel::Device::lasting_holder() != 0)) {
        std::fclose(log);
        const long holder = dslhost_runtime_dir_holder();
        throw Failure{kExitUnreachable,
                      "no dslmgr-sim serves " + dir_ + ": the DSL manager there is another dslrmgmt's in-process device" +
                          (holder > 0 ? " (process " + std::to_string(holder) + ")" : std::string()) +
                          ", which ends with its command; --attach uses a running dslmgr-sim only: start one with "
                          "'dslmgr-sim --runtime-dir " + dir_ + " --daemon' once that command has ended"};
    }
    answers = answers && !passing;
    if (answers && !o.device_options_given.empty()) {
        std::fclose(log);
        bool one = o.device_options_given.size() == 1;
        throw Failure{kExitUsage, dsltools::word_list(o.device_options_given, " and ") +
                                      (one ? " shapes" : " shape") + " the in-process device, but a dslmgr-sim already serves " +
                                      dir_ + " with its own line: leave " + (one ? "it" : "them") +
                                      " out, or give " + (one ? "it" : "them") + " to dslmgr-sim when you start it"};
    }
    if (!answers) {
        if (o.attach_only) {
            std::fclose(log);
            if (silent_manager(probe_errno))
                throw Failure{kExitUnreachable, "the DSL manager in " + dir_ +
                                                    " runs but did not answer within 1 s (stopped, or busy): not "
                                                    "attached; do not start another"};
            throw Failure{kExitUnreachable, "no DSL manager simulator answers in " + dir_ + " (start dslmgr-sim)"};
        }
        device_ = std::make_unique<linemodel::Device>(o.device);
        // In slices: a device waited for that says meanwhile that it runs
        // until stopped (a watch that has just begun) is used at once.
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kClaimWaitMs);
        bool started = device_->start_manager(&error, kClaimSliceMs);
        while (!started && errno == EWOULDBLOCK && std::chrono::steady_clock::now() < until)
            started = device_->start_manager(&error, kClaimSliceMs);
        if (!started) {
            device_.reset();
            // Another one has just started: use it.
            if (!manager_answers()) {
                std::fclose(log);
                throw Failure{kExitUnreachable, error};
            }
        } else if (!device_->create(&error)) {
            int e = errno;
            device_.reset();
            std::fclose(log);
            throw Failure{dsltools::disk_full(e) ? kExitEnvironment : kExitUnreachable, error};
        }
    }

    g_LoggingFD = log;
    if (qelDslRemoteMgmtIf_Init(1) != 0) {
        // Init has closed the stream.
        if (!log_error().empty()) throw Failure{kExitEnvironment, log_error()};
        throw Failure{kExitUnreachable, "the library could not attach to the DSL manager in " + dir_ + " (see " + log_ + ")"};
    }
    initialized_ = true;
    // Init has written its first line.
    if (!log_error().empty()) throw Failure{kExitEnvironment, log_error()};
    unsigned char *area = nullptr;
    // The KPI update takes the area as the agent passes it: the pointer of
    // the library's own registration, which the library does not export.
    // Init holds that registration, and a register call while it is held
    // hands back its pointer (no second mapping). The host platform's
    // dslhost_port() is another mapping, the DSL manager side's writable
    // view: what dslhost.h promises a registration (zeros in place of an
    // area that shrank, a restarted manager's area at the same address) is
    // the registration's alone, so that view does not stand in for it.
    if (dsl_shared_memory_interface_register(&area) < 0 || !area)
        throw Failure{kExitUnreachable, "the shared memory in " + dir_ + " went away"};
    area_ = area;
}

std::string Session::close() {
    if (initialized_) qelDslRemoteMgmtIf_Exit();
    initialized_ = false;
    area_ = nullptr;
    if (device_) device_->stop();
    device_.reset();
    return log_error();
}

unsigned Session::today_slot(unsigned port) const {
    if (!area_) return 0;
    uint16_t day;
    dsl_shared_memory_interface_reader_lock("dslrmgmt");
    std::memcpy(&day, area_ + port * DSL_SHM_PORT_BLOCK_SIZE + DSL_SHM_OFF_DAY_INDEX, sizeof day);
    dsl_shared_memory_interface_reader_unlock("dslrmgmt");
    return day;
}

Failure Session::stale() const {
    if (manager_answers())
        return Failure{kExitUnreachable, "the DSL manager in " + dir_ +
                                             " is slow: it answers on the bus but did not answer the library's "
                                             "refresh request within the library's wait"};
    return Failure{kExitUnreachable, "the DSL manager in " + dir_ + " did not answer the refresh (simulator stopped?)"};
}

void Session::read(const std::function<void()> &call) {
    // The call's own first getter refreshes data that is not fresh, and the
    // rest of its records find it fresh: no record is read for the refresh
    // alone. The call's last getter says whether what it read was fresh (a
    // layer call refuses stale records itself); a call that was not fresh is
    // made once more.
    bool fresh = false;
    {
        WaitNotice notice;
        for (int round = 0; round < 2 && !fresh; ++round) {
            call();
            fresh = dsl_remote_mgmt_last_read_fresh() != 0;
        }
    }
    if (!fresh) throw stale();
}

}  // namespace dslrmgmt
