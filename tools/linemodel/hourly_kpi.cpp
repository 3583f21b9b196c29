// The hourly KPI notification and its record.
#include "hourly_kpi.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>

#include "device.h"
#include "files.h"
#include "dslhost.h"
#include "history.h"

namespace linemodel {

namespace {

// Writes a record at the end of the file open at fd, whole or not at all:
// a record cut short (a full disk) is taken back. 0, or the errno.
int append_whole(int fd, const void *data, size_t len) {
    off_t start = lseek(fd, 0, SEEK_END);
    if (start < 0) return errno;
    const char *p = static_cast<const char *>(data);
    for (size_t done = 0; done < len;) {
        ssize_t n = write(fd, p + done, len - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            int e = n < 0 ? errno : EIO;
            if (ftruncate(fd, start) != 0) {
                // A device or a pipe cannot be cut back; what was written stays.
            }
            return e;
        }
        done += static_cast<size_t>(n);
    }
    return 0;
}

}  // namespace

HourlyKpi::~HourlyKpi() {
    if (file_) std::fclose(file_);
}

bool HourlyKpi::open(const std::string &path, Notify notify, std::string *error) {
    // A name given on the command line: never through a link, never another
    // user's file, created owner only.
    dsltools::FilePlace place;
    std::string why;
    int fd = place.open(path, &why) ? dsltools::open_write_in(place.dir(), place.leaf(), path, true, &why) : -1;
    file_ = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!file_) {
        if (fd >= 0) {
            why = "cannot write " + path + ": " + std::strerror(errno);
            close(fd);
        }
        *error = why;
        return false;
    }
    notify_ = std::move(notify);
    return true;
}

void HourlyKpi::document_received() {
    std::lock_guard<std::mutex> lock(mu_);
    ++received_;
    cv_.notify_all();
}

void HourlyKpi::after_update(const Device &device) {
    if (!file_) return;
    const int64_t now = device.now();
    if (hour_number(now) == hour_) return;
    // The history is read under the writer's lock; when the lock cannot be
    // had (a reader stalled past the bound), the next update tries this hour
    // again rather than recording a history it could not read.
    if (dslhost_write_lock() != 0) return;
    hour_ = hour_number(now);

    auto record = std::make_unique<HourRecord>();
    record->sequence = ++sequence_;
    record->local_time = now;
    const uint8_t *block = dslhost_port(0);
    if (block) {
        std::memcpy(&record->hour_index, block + DSL_SHM_OFF_HOUR_INDEX, sizeof record->hour_index);
        std::memcpy(&record->day_index, block + DSL_SHM_OFF_DAY_INDEX, sizeof record->day_index);
        std::memcpy(record->history, block + DSL_SHM_OFF_HISTORY, sizeof record->history);
    }
    dslhost_write_unlock();

    record->clients = notify_();
    std::unique_lock<std::mutex> lock(mu_);
    if (record->clients > 0) expected_ += static_cast<uint64_t>(record->clients);
    if (int e = append_whole(fileno(file_), record.get(), sizeof *record)) {
        // A record that cannot be written ends the hourly notifications.
        std::fclose(file_);
        file_ = nullptr;
        write_error_ = e;
    }
    cv_.wait_for(lock, std::chrono::milliseconds(kDocumentWaitMs), [this] { return received_ >= expected_; });
}

}  // namespace linemodel
