// A simulated device: the DSL manager's shared-memory area with a line on
// each port, the global configuration, and the manager's side of the event
// service and the IPC bus (the host platform library's). Both the daemon
// (dslmgr-sim) and the agent's tool (dslrmgmt, when no daemon runs) build
// their device from this.
#ifndef LINEMODEL_DEVICE_H
#define LINEMODEL_DEVICE_H

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dslremotemgmt.h"
#include "files.h"
#include "line.h"
#include "profiles.h"

struct dslhost_receiver;

namespace linemodel {

struct DeviceOptions {
    // One profile per port; port 1's trained mode is what the KPI report
    // calls the bonding status, so a single line leaves it down.
    std::string profiles[DSL_REMOTE_MGMT_MAX_PORTS] = {"vdsl2-17a", "down"};
    unsigned loop_m[DSL_REMOTE_MGMT_MAX_PORTS] = {0, 0};  // 0: the profile's own
    double time_scale = 1.0;  // simulated seconds per real second; 0 freezes the lines
    // Above 0, the clock steps instead of running: each update() moves it on
    // by this many simulated seconds however long the update was in coming,
    // and a refresh finds the lines where the last step left them. The time
    // scale plays no part then.
    double clock_step = 0;
    // Simulated hours after which the clock stands still; 0: it never does.
    double run_hours = 0;
    // How long the manager has been up when the device starts, in hours:
    // its history covers that much. Negative: since a little after midnight
    // six days back, a full week.
    double uptime_hours = -1;
    uint64_t seed = 1;
    bool ata_mode = false;
};

// The ISP configuration a fresh device starts with.
DslIspParameters default_isp_parameters();
// How a line trains under an ISP configuration: the margin offset is in
// 0.1 dB, the impulse protection in symbols, any RFI mode notches.
TrainConditions conditions_from(const DslIspParameters &cfg);

class Device {
public:
    explicit Device(DeviceOptions options);
    ~Device();
    Device(const Device &) = delete;
    Device &operator=(const Device &) = delete;

    // Validates the options; false with a one-line reason.
    static bool check(const DeviceOptions &o, std::string *error);

    // Creates the area in the runtime directory in force, fills each port
    // and the global configuration (`isp`, or the defaults), and hooks the
    // lines into the manager's refresh. The data starts out older than the
    // library's freshness limit, so the first reader asks for an update.
    // False with a one-line reason, errno the failure's.
    bool create(std::string *error, const DslIspParameters *isp = nullptr);
    // Claims the runtime directory (waiting up to claim_wait_ms for another
    // device that holds it), clears what a killed one left there, and runs
    // the manager side (event service and bus) in a thread. The claim is
    // held until stop(). False with the reason, naming another holder, and
    // errno EWOULDBLOCK when a device that ends with its command still held
    // it, EBUSY when a daemon or a device that runs until stopped holds it.
    bool start_manager(std::string *error, int claim_wait_ms = 0);
    // Whether another process's device that ends with its command (an
    // in-process device of dslrmgmt, not the daemon) holds the runtime
    // directory: one to wait for rather than to read from.
    static bool passing_device_holds();
    // Says in the runtime directory that this in-process device runs until
    // its command is stopped (a watch): the other commands then use it at
    // once instead of waiting for it to end. Undone by stop().
    void serve_until_stopped();
    // The pid of another process's device that said so and still holds the
    // runtime directory; 0 when none.
    static long lasting_holder();
    // Stops the manager, removes the area (and with it the sockets) and
    // gives up the claim.
    void stop();

    // The manager's own periodic update: the lines move on to now and the
    // update time is stamped.
    void update();
    // Applies the global configuration to the lines when the driver was
    // asked to since the last call; true when it did.
    bool apply_driver_config();

    int64_t now() const;  // simulated local seconds
    const Line &line(unsigned port) const { return *lines_.at(port); }
    unsigned ports() const { return static_cast<unsigned>(lines_.size()); }
    const DeviceOptions &options() const { return options_; }

private:
    static void on_refresh(void *self);
    void update_locked();

    DeviceOptions options_;
    std::chrono::steady_clock::time_point real_start_;
    int64_t sim_start_ = 0;
    std::atomic<uint32_t> steps_{0};  // updates made, for a stepping clock
    std::vector<std::unique_ptr<Line>> lines_;
    bool area_ = false;
    bool manager_ = false;
    unsigned applies_seen_ = 0;
    dsltools::FileId lasting_;  // the file that serve_until_stopped wrote
};

// A receiver on the bus that hands each message to a callback, on a thread
// of its own: the DSL manager's end of the KPI report.
class MessageSink {
public:
    using Handler = std::function<void(const std::string &)>;
    MessageSink() = default;
    ~MessageSink();
    MessageSink(const MessageSink &) = delete;
    MessageSink &operator=(const MessageSink &) = delete;
    bool open(const char *name, Handler handler);
    void close();

private:
    dslhost_receiver *receiver_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    Handler handler_;
};

}  // namespace linemodel

#endif
