// Helpers of the reliability tests: descriptor counts for leak checks, a
// stopwatch the test seams cannot freeze, the refresh's polls, figures for
// the test log, and a parse check for KPI texts.
#ifndef DSLRM_TESTS_RELIABILITY_SUPPORT_H
#define DSLRM_TESTS_RELIABILITY_SUPPORT_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

namespace reliability {

// Descriptors open in this process.
size_t open_fds();

// Milliseconds since some fixed point of a clock that the test seams do not
// interpose (CLOCK_BOOTTIME), for generous upper bounds and rates.
uint64_t now_ms();

// Polls that the refresh makes: calls of poll() on one descriptor that the
// event service handed out. Counted by an interposer of poll() in this test
// executable; every other poll passes straight through.
struct RefreshPolls {
    unsigned count;
    int longestTimeoutMs;
    int shortestTimeoutMs;
};
void reset_refresh_polls();
RefreshPolls refresh_polls();

// Writes a figure into the test's XML result and its output.
void figure(const char *name, uint64_t value);

// Whether text is one JSON document that yajl's parser accepts.
bool parses(const std::string &text);

// The DSL manager side writing as fast as it can: in a thread of its own,
// takes the writer lock, calls fill(block, generation) for every port block,
// releases the lock, and starts over with the next generation (1, 2, ...),
// after a pause of pauseUs microseconds when one is given.
class ManagerWriter {
public:
    using Fill = void (*)(uint8_t *block, uint32_t generation);
    explicit ManagerWriter(Fill fill, unsigned pauseUs = 0) : fill_(fill), pauseUs_(pauseUs) {}
    ManagerWriter(const ManagerWriter &) = delete;
    ManagerWriter &operator=(const ManagerWriter &) = delete;
    ~ManagerWriter() { stop(); }

    void start();
    void stop();
    // The last generation written in full.
    uint32_t written() const { return written_; }

private:
    Fill fill_;
    unsigned pauseUs_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<uint32_t> written_{0};
};

// Waits, in short sleeps, until pred() holds or timeout_ms has passed;
// whether it holds.
template <class Pred>
bool wait_until(Pred pred, uint64_t timeout_ms);

}  // namespace reliability

#include <chrono>
#include <thread>

template <class Pred>
bool reliability::wait_until(Pred pred, uint64_t timeout_ms) {
    const uint64_t deadline = now_ms() + timeout_ms;
    while (!pred()) {
        if (now_ms() >= deadline) return pred();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

#endif
