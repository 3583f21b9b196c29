#include "session.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "dsl_shm_interface.h"
#include "dslremotemgmt.h"
#include "dslsim.h"
#include "qelipc.h"

namespace dslrmgmt {

namespace {

// The library's freshness limit: data younger than this is not refreshed.
constexpr int32_t kFreshMs = 3000;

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

// Whether a DSL manager answers on the bus of the runtime directory.
bool manager_answers() {
    qelipc_client *c = qelipc_create("dslrmgmt-probe");
    if (!c) return false;
    qelipc_destroy(c);
    return true;
}

}  // namespace

Session::~Session() { close(); }

void Session::open(const SessionOptions &o) {
    std::string error;
    if (!linesim::use_runtime_dir(o.runtime_dir, &dir_, &error)) throw Failure{kExitUsage, error};

    // A log stream of our own: Init then never opens the device's log file
    // (and never ends the process when it cannot).
    log_ = o.log_path.empty() ? dir_ + "/dslrmgmt.log" : o.log_path;
    FILE *log = std::fopen(log_.c_str(), "a");
    if (!log) throw Failure{kExitUsage, "cannot open the log " + log_ + ": " + std::strerror(errno)};

    if (!manager_answers()) {
        if (o.attach_only) {
            std::fclose(log);
            throw Failure{kExitUnreachable, "no DSL manager simulator answers in " + dir_ + " (start dslmgr-sim)"};
        }
        device_ = std::make_unique<linesim::Device>(o.device);
        if (!device_->start_manager(&error)) {
            device_.reset();
            // Another one has just started: use it.
            if (!manager_answers()) {
                std::fclose(log);
                throw Failure{kExitUnreachable, error};
            }
        } else if (!device_->create(&error)) {
            device_.reset();
            std::fclose(log);
            throw Failure{kExitUnreachable, error};
        }
    }

    g_LoggingFD = log;
    if (qelDslRemoteMgmtIf_Init(1) != 0) {
        // Init has closed the stream.
        throw Failure{kExitUnreachable, "the library could not attach to the DSL manager in " + dir_ + " (see " + log_ + ")"};
    }
    initialized_ = true;
    unsigned char *area = nullptr;
    // Init holds the registration; this hands back its pointer.
    if (dsl_shared_memory_interface_register(&area) < 0 || !area)
        throw Failure{kExitUnreachable, "the shared memory in " + dir_ + " went away"};
    area_ = area;
}

void Session::close() {
    if (initialized_) qelDslRemoteMgmtIf_Exit();
    initialized_ = false;
    area_ = nullptr;
    if (device_) device_->stop();
    device_.reset();
}

bool Session::data_fresh() const {
    if (!area_) return false;
    uint32_t last;
    dsl_shared_memory_interface_reader_lock("dslrmgmt");
    std::memcpy(&last, area_ + DSL_SHM_OFF_LAST_UPDATE_MS, sizeof last);
    dsl_shared_memory_interface_reader_unlock("dslrmgmt");
    return static_cast<int32_t>(dslsim_now_ms() - last) < kFreshMs;
}

void Session::read(const std::function<void()> &call) {
    {
        WaitNotice notice;
        call();
        if (!data_fresh()) call();
    }
    if (!data_fresh())
        throw Failure{kExitUnreachable, "the DSL manager in " + dir_ + " did not answer the refresh (simulator stopped?)"};
}

}  // namespace dslrmgmt
