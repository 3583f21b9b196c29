// A simulated device for one test: a private runtime directory, a fresh
// shared-memory area with two ports, the DSL manager side running in a
// thread, and a log file of the test's own.
#ifndef DSLRM_TEST_SIM_FIXTURE_H
#define DSLRM_TEST_SIM_FIXTURE_H

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dslhost.h"

// Whether n bytes at p are all zero: a record that read nothing.
inline bool all_zero(const void *p, size_t n) {
    const auto *b = static_cast<const uint8_t *>(p);
    for (size_t i = 0; i < n; ++i)
        if (b[i]) return false;
    return true;
}

class SimTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Registers the library with the shared memory directly (gpDslShmData
    // set, no KPI channel), as the getters need.
    void attach_shm();
    // Full Init with the fixture's log stream placed in g_LoggingFD.
    int init_library(int level = 1);
    // Places the fixture's log stream in g_LoggingFD without Init.
    void open_log();
    // Everything written to the fixture's log so far.
    std::string log_text() const;
    std::vector<std::string> log_lines() const;

    // Marks port 0's data as fresh, so that a getter's refresh makes no
    // event call.
    void mark_fresh();

    // The platform calls journaled since the last clear.
    std::vector<dslhost_call> journal() const;
    std::vector<dslhost_call> journal_of(dslhost_call_kind kind) const;

    uint8_t *port(unsigned n) { return dslhost_port(n); }

    std::string dir_;
    std::string log_path_;
    bool initialized_ = false;
    bool manager_running_ = false;
};

#endif
