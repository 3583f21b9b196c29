// Shared pieces of the tools' tests: a private runtime directory, the
// library attached in the test's own process, and the TR-098 reference data.
#ifndef DSLRM_TEST_TOOL_FIXTURE_H
#define DSLRM_TEST_TOOL_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dslremotemgmt.h"
#include "json.h"
#include "tool_process.h"

namespace tooltest {

// A fresh directory (0700) for one test, removed with everything in it, the
// shared-memory object named after it included.
class TempRuntimeDir {
public:
    TempRuntimeDir();
    ~TempRuntimeDir();
    const std::string &path() const { return path_; }

private:
    std::string path_;
};

// The library attached in this process, with its log in `dir`.
class Library {
public:
    explicit Library(const std::string &dir);
    ~Library();
    bool ok() const { return ok_; }
    const uint8_t *area() const { return area_; }

    DslTr69ConfigRecord config(unsigned port = 0) const;
    DslTr69StatsRecord stats(uint32_t type, unsigned port = 0) const;
    std::unique_ptr<DslTr69TestParamsRecord> test_params(unsigned port = 0) const;
    std::unique_ptr<DslTr69WeekStatsRecord> week(unsigned port = 0) const;
    // Builds the KPI document without sending it (the channel is closed
    // for it and stays closed).
    std::string kpi_document(unsigned port = 0);

private:
    bool ok_ = false;
    const uint8_t *area_ = nullptr;
};

// A test that runs dslmgr-sim daemons and the tools against them, each in
// a runtime directory of the test's: every daemon it started is stopped
// (woken first, should it be stopped) at the end.
class DaemonTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    const std::string &dir() const { return dir_.path(); }
    // A frozen line that updates only when asked; the daemon's pid.
    pid_t start_daemon(const std::string &in, std::vector<std::string> extra = {});
    RunResult tool(const std::string &in, std::vector<std::string> args, const RunOptions &o = {});
    RunResult sim(const std::string &in, std::vector<std::string> args);

    TempRuntimeDir dir_;
    std::vector<pid_t> daemons_;
};

// The TR-098 reference data: parameter name -> {type, list, maxLength, enum}.
yajl_val tr098();
yajl_val tr098_parameter(const std::string &object, const std::string &name);
bool tr098_enum_has(yajl_val parameter, const std::string &value);

std::vector<std::string> split(const std::string &s, char sep);

}  // namespace tooltest

#endif
