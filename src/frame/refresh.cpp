// On-demand refresh of the port data: ask the DSL manager for an update when
// its last one is as old as the freshness limit or older, and wait a bounded time for it.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "dsl_shm_interface.h"
#include "frame/frame.h"
#include "qel_event.h"

int32_t g_dslstat_event_handle = -1;

namespace {

constexpr int32_t kFreshnessLimitMs = DSL_REMOTE_MGMT_FRESHNESS_LIMIT_MS;
// The registration and the read as the event service's contract fixes them
// (qel_event.h): the library's name and two values whose meaning is the
// service's, and the largest read that takes an event off the descriptor.
constexpr const char *kEventName = "libdslremotemgmt";
constexpr int kEventArg1 = 1;
constexpr int kEventArg2 = 16;
constexpr size_t kMaxEventRead = 27896;
// The bounded wait: at most four polls of 500 ms that find no fresh data,
// and never longer than their time in all.
constexpr int kPollTimeoutMs = DSL_REMOTE_MGMT_REFRESH_POLL_MS;
constexpr int kWaitAttempts = DSL_REMOTE_MGMT_REFRESH_ATTEMPTS;

// The event's contents are discarded; the read only takes it off the
// descriptor. Static: it is too large for a small thread stack, and only one
// refresh runs at a time.
unsigned char sEventScratch[kMaxEventRead];

// The manager's last update time, read under the reader lock; false when
// the lock could not be had (nothing is read then).
bool read_last_update_ms(const char *tag, uint32_t *ms) {
    if (dsl_shared_memory_interface_reader_lock(tag) < 0) return false;
    *ms = dslrm::load<uint32_t>(gpDslShmData + DSL_SHM_OFF_LAST_UPDATE_MS);
    dsl_shared_memory_interface_reader_unlock(tag);
    return true;
}

uint32_t monotonic_now_ms() {
    struct timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint32_t>(ts.tv_sec) * 1000u + static_cast<uint32_t>(ts.tv_nsec / 1000000);
}

// Millisecond stamps wrap at 2^32; their difference read as signed stays
// right while they are less than 2^31 ms apart.
int32_t ms_diff(uint32_t later, uint32_t earlier) {
    return static_cast<int32_t>(later - earlier);
}

}  // namespace

extern "C" {

int qelDslRemoteMgmtIf__poll_triggered_event_response(int32_t handle, uint32_t requestMs) {
    struct pollfd entry {};
    entry.fd = qel_event_get_fd(handle);
    entry.events = POLLIN;
    int attempts = kWaitAttempts;
    // The whole wait stays within the attempts' time, whatever the
    // descriptor does: wake-ups that cost no attempt still cost time.
    const uint32_t start = monotonic_now_ms();
    constexpr int32_t kWaitBoundMs = kWaitAttempts * kPollTimeoutMs;

    for (;;) {
        const int32_t left = kWaitBoundMs - ms_diff(monotonic_now_ms(), start);
        if (left <= 0) return -1;
        entry.revents = 0;
        if (poll(&entry, 1, left < kPollTimeoutMs ? left : kPollTimeoutMs) > 0) {
            ssize_t n = read(entry.fd, sEventScratch, sizeof sEventScratch);
            if (n < 0) {
                if (errno == EAGAIN) continue;  // a spurious wake-up costs no attempt
                return -1;
            }
            uint32_t last = 0;
            if (read_last_update_ms("qelDslRemoteMgmtIf__poll_triggered_event_response", &last) &&
                ms_diff(last, requestMs) >= 0)
                return 0;
        }
        if (--attempts == 0) return -1;
    }
}

int qelDslRemoteMgmtIf_updatePortInfoData(void) {
    // An update time that cannot be read is no fresh data, and a request
    // would not make it readable.
    uint32_t last = 0;
    if (!read_last_update_ms("qelDslRemoteMgmtIf_updatePortInfoData", &last)) return -1;
    uint32_t now = monotonic_now_ms();
    if (ms_diff(now, last) < kFreshnessLimitMs) return 0;

    g_dslstat_event_handle = qel_event_register20(kEventName, kEventArg1, kEventArg2);
    if (g_dslstat_event_handle <= 0) {
        g_dslstat_event_handle = -1;  // no registration is live
        dslrm::log_line("[RMGMT MAIN][ERR]%s: qel_event_register failed\n",
                        "qelDslRemoteMgmtIf_updatePortInfoData");
        return -1;
    }
    qel_event_set_non_blocking(g_dslstat_event_handle);
    int rc = qelDslRemoteMgmtIf__poll_triggered_event_response(g_dslstat_event_handle, now);
    qel_event_release(g_dslstat_event_handle);
    g_dslstat_event_handle = -1;
    return rc;
}

}  // extern "C"
