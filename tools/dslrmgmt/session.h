// The library as the agent runs it: a log stream of the host's choosing,
// Init, the calls, Exit. When no DSL manager simulator serves the runtime
// directory, a simulated device runs in this process for the session.
#ifndef DSLRMGMT_SESSION_H
#define DSLRMGMT_SESSION_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device.h"
#include "exit_status.h"

namespace dslrmgmt {

using dsltools::kExitEnvironment;
using dsltools::kExitFailed;
using dsltools::kExitUnreachable;
using dsltools::kExitUsage;

// A failure to report as one line and an exit status.
struct Failure {
    int status;
    std::string message;
};

struct SessionOptions {
    std::string runtime_dir;  // empty: the platform's default
    std::string log_path;     // empty: dslrmgmt.log in the runtime directory
    bool attach_only = false; // never start a simulated device in-process
    linemodel::DeviceOptions device;
    // The options given that shape the in-process device ("--profile"): a
    // simulator that already serves the directory has its own line.
    std::vector<std::string> device_options_given;
};

// The library's log as this host hands it over: a stream whose first failed
// write is kept with its reason, since the library's own writes are not
// checked by anyone.
struct LogSink;

class Session {
public:
    Session();
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // Opens the log, finds or starts the DSL manager, and runs Init. Throws
    // Failure.
    void open(const SessionOptions &o);
    // Exit, and the in-process device's end. Returns what went wrong with
    // the log while the library wrote it ("" when nothing did).
    std::string close();
    // A write to the log that has failed so far, as a message; "" for none.
    std::string log_error() const;

    // Runs one library call that reads port data with the data fresh: the
    // call (whose first getter refreshes data that is not fresh; no record
    // is read for the refresh alone), then the library's word that the
    // call's last read was fresh (a call that was not is made once more).
    // Throws stale() when the manager did not refresh the data. While the
    // call waits, a terminal on stderr shows it.
    void read(const std::function<void()> &call);
    // The failure of a read whose records the manager did not refresh (a
    // getter's read not fresh, or the layer's E_STALE): it names a manager
    // that still answers on its bus as slow, else one that did not answer.
    Failure stale() const;

    bool embedded() const { return device_ != nullptr; }
    // For a command that runs until it is stopped: its in-process device, if
    // any, serves the other commands meanwhile, which then use it at once
    // instead of waiting for it to end.
    void serve_others() {
        if (device_) device_->serve_until_stopped();
    }
    linemodel::Device *device() { return device_.get(); }
    const std::string &runtime_dir() const { return dir_; }
    const std::string &log_path() const { return log_; }
    // The day slot of the current day in a port's history (the port block's
    // day index, read under the reader lock).
    unsigned today_slot(unsigned port) const;
    // The shared memory as Init registered it (what the KPI update takes).
    const uint8_t *area() const { return area_; }

private:

    std::string dir_;
    std::string log_;
    std::unique_ptr<LogSink> sink_;
    std::unique_ptr<linemodel::Device> device_;
    const uint8_t *area_ = nullptr;
    bool initialized_ = false;
};

}  // namespace dslrmgmt

#endif
