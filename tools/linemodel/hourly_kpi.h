// A KPI notification as each simulated hour begins, with the history the
// DSL manager held when it sent it. The document that answers it is built
// without a lock while the manager may write, so the manager holds its
// lines still until the document has come back: the document then reads
// exactly the history recorded for its notification.
#ifndef LINEMODEL_HOURLY_KPI_H
#define LINEMODEL_HOURLY_KPI_H

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <mutex>
#include <string>

#include "dslremotemgmt.h"

namespace linemodel {

class Device;

// One hour's record, appended to the file as one piece, in the host's
// byte order.
struct HourRecord {
    uint32_t sequence;    // 1 for the first hour reported, one more for each next
    int32_t clients;      // clients the notification went to; -1 without a bus
    int64_t local_time;   // the simulated clock, local seconds (history.h)
    uint16_t hour_index;  // port 0's indices as they stood
    uint16_t day_index;
    uint32_t reserved;    // 0
    DslIntervalStats history[DSL_SHM_HISTORY_DAYS * DSL_SHM_HISTORY_HOURS];  // port 0's, storage order
};
static_assert(sizeof(HourRecord) == offsetof(HourRecord, history) + sizeof(HourRecord::history),
              "HourRecord has padding");

class HourlyKpi {
public:
    // Sends the notification; the number of clients it went to, -1 when no
    // bus runs.
    using Notify = std::function<int()>;

    HourlyKpi() = default;
    ~HourlyKpi();
    HourlyKpi(const HourlyKpi &) = delete;
    HourlyKpi &operator=(const HourlyKpi &) = delete;

    // Records into `path` (truncated). False with a one-line reason.
    bool open(const std::string &path, Notify notify, std::string *error);

    // The receiver of the documents took a message (on the receiver's thread).
    void document_received();

    // After each update of the device, on the thread that updates it: once
    // the clock has entered an hour not reported yet, records the history,
    // notifies, and waits until the receiver has taken as many messages as
    // the notifications asked for documents (at most kDocumentWaitMs;
    // messages sent to it otherwise count too). The lines stay where they
    // are only if nothing else moves them meanwhile: with a stepping clock,
    // a refresh does not.
    void after_update(const Device &device);

    // The errno of the record that could not be written, which ended the
    // recording; 0 while it goes on. The file holds whole records only.
    int write_error() const { return write_error_; }

    static constexpr int kDocumentWaitMs = 10000;

private:
    FILE *file_ = nullptr;
    int write_error_ = 0;
    Notify notify_;
    int64_t hour_ = std::numeric_limits<int64_t>::min();
    uint32_t sequence_ = 0;
    std::mutex mu_;
    std::condition_variable cv_;
    uint64_t received_ = 0;  // messages the receiver took
    uint64_t expected_ = 0;  // documents the notifications asked for
};

}  // namespace linemodel

#endif
