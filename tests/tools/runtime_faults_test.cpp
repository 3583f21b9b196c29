// The simulator and the tool against faults of what they read and write:
// stores at and past their limits, numbers past their range, files that
// cannot be written. Each is refused or reported with its reason, and
// nothing is cut to fit or claimed as done.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "files.h"
#include "tool_fixture.h"
#include "tool_process.h"

namespace {

using tooltest::RunResult;

std::string read_file(const std::string &path) {
    std::string text;
    dsltools::read_file(path, &text);
    return text;
}

bool eventually(const std::function<bool()> &done, int timeout_ms = 15000) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < until) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

class RuntimeFaultsTest : public ::testing::Test {
protected:
    void SetUp() override { tooltest::become_subreaper(); }

    void TearDown() override {
        for (pid_t pid : daemons_) {
            kill(pid, SIGCONT);
            kill(pid, SIGTERM);
            if (tooltest::wait_pid(pid, 10000) < 0) {
                kill(pid, SIGKILL);
                tooltest::wait_pid(pid, 10000);
            }
        }
    }

    const std::string &dir() const { return dir_.path(); }

    RunResult sim(const std::string &in, std::vector<std::string> args) {
        std::vector<std::string> argv = {tooltest::dslmgr_sim_path(), "--runtime-dir", in};
        argv.insert(argv.end(), args.begin(), args.end());
        return tooltest::run(argv);
    }

    RunResult tool(const std::string &in, std::vector<std::string> args) {
        std::vector<std::string> argv = {tooltest::dslrmgmt_path(), "--runtime-dir", in};
        argv.insert(argv.end(), args.begin(), args.end());
        return tooltest::run(argv);
    }

    // A frozen line that updates only when asked; the daemon's pid.
    pid_t start_daemon(const std::string &in, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--daemon", "--time-scale", "0", "--update-period", "0", "--quiet"};
        args.insert(args.end(), extra.begin(), extra.end());
        RunResult r = sim(in, args);
        EXPECT_EQ(r.status, 0) << r.err;
        pid_t pid = -1;
        std::ifstream f(in + "/dslmgr-sim.pid");
        f >> pid;
        EXPECT_GT(pid, 0);
        if (pid > 0) daemons_.push_back(pid);
        return pid;
    }

    // A runtime directory of its own for one case.
    std::string fresh_dir() {
        std::string rt = dir() + "/rt" + std::to_string(dirs_++);
        EXPECT_EQ(mkdir(rt.c_str(), 0700), 0);
        return rt;
    }

    tooltest::TempRuntimeDir dir_;
    std::vector<pid_t> daemons_;
    unsigned dirs_ = 0;
};

// A store as JSON of exactly `size` bytes: `text`, then blanks.
std::string padded(const std::string &text, size_t size) { return text + std::string(size - text.size(), ' '); }

// Stores at the start: at the size limit and one byte past it, nested past
// what the parser may recurse through, and with call numbers past their
// range. Each past a limit is refused with its reason, exit 4, and no
// simulator serves.
TEST_F(RuntimeFaultsTest, AStorePastItsLimitsIsRefusedWithItsReason) {
    constexpr size_t kLimit = size_t{4} << 20;
    struct Case {
        const char *name;
        std::string store;
        const char *says;  // null: served
    } cases[] = {
        {.name = "4 MiB", .store = padded("{\"calls\": []}", kLimit), .says = nullptr},
        {.name = "4 MiB and a byte", .store = padded("{\"calls\": []}", kLimit + 1), .says = "is larger than"},
        {.name = "300,000 nested brackets", .store = std::string(300000, '[') + std::string(300000, ']'),
         .says = "nested deeper than 64 levels"},
        {.name = "64 levels", .store = "{\"x\":" + std::string(63, '[') + std::string(63, ']') + "}", .says = nullptr},
        {.name = "65 levels", .store = "{\"x\":" + std::string(64, '[') + std::string(64, ']') + "}",
         .says = "nested deeper than 64 levels"},
        {.name = "brackets inside a string are text",
         .store = "{\"note\": \"" + std::string(100, '[') + "\\\"" + std::string(100, '{') + "\"}", .says = nullptr},
        {.name = "a key past 32 bits", .store = R"({"calls": [{"key": 4294967297, "previous": null, "next": 1}]})",
         .says = "calls[0]: key 4294967297 is out of its range"},
        {.name = "a next value past 32 bits", .store = R"({"calls": [{"key": 0, "previous": 1, "next": 4294967296}]})",
         .says = "calls[0]: next 4294967296 is out of its range"},
        {.name = "a negative previous value", .store = R"({"calls": [{"key": 0, "previous": -5, "next": 1}]})",
         .says = "calls[0]: previous -5 is out of its range"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string rt = fresh_dir();
        ASSERT_TRUE(dsltools::write_file(rt + "/config-store.json", c.store, nullptr));
        RunResult r = sim(rt, {"--daemon", "--time-scale", "0", "--update-period", "0", "--quiet"});
        if (!c.says) {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(sim(rt, {"stop"}).status, 0);
            continue;
        }
        EXPECT_EQ(r.status, 4) << r.err;
        EXPECT_NE(r.err.find(rt + "/config-store.json"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(access((rt + "/dslmgr-sim.pid").c_str(), F_OK), -1);
    }
}

// Lines of the store log past their numbers' range are no calls: skipped,
// never cut to fit (a key of 2^32 + 1 was taken as key 1).
TEST_F(RuntimeFaultsTest, AStoreLogLineWithNumbersPastTheirRangeIsNoCall) {
    start_daemon(dir());
    const std::string log = dir() + "/config-store.log";
    {
        std::ofstream f(log, std::ios::app);
        f << "SetInt key=4294967297 previous=- next=5\n"
          << "SetInt key=2 previous=4294967296 next=5\n"
          << "SetInt key=3 previous=- next=-1\n"
          << "SetInt key=4 previous=- next=5 and more\n"
          << "SetInt key=-7 previous=8 next=9\n";
    }
    const std::string store = dir() + "/config-store.json";
    ASSERT_TRUE(eventually([&] { return read_file(store).find("\"key\": -7") != std::string::npos; }))
        << read_file(store);
    std::string text = read_file(store);
    EXPECT_EQ(tooltest::count_of(text, "\"key\""), 1u) << text;
    EXPECT_NE(text.find("\"previous\": 8"), std::string::npos) << text;
}

}  // namespace
