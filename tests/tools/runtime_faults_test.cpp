// The simulator and the tool against faults of what they read and write:
// stores at and past their limits, numbers past their range, files that
// cannot be written. Each is refused or reported with its reason, and
// nothing is cut to fit or claimed as done.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "device.h"
#include "dsl_shm_interface.h"
#include "dslhost.h"
#include "files.h"
#include "hourly_kpi.h"
#include "qelipc.h"
#include "tool_fixture.h"
#include "tool_process.h"

namespace {

using tooltest::RunResult;
using tooltest::eventually;
using tooltest::read_file;


// A small file system of its own (a tmpfs), which a filler file makes full
// and its removal frees: a full disk, deterministically. Mounted in a mount
// namespace of the test's process, which the tools it runs share and
// nothing else sees. Mounting needs root; elsewhere the cases that need it
// are skipped, saying why.
class SmallDisk {
public:
    explicit SmallDisk(const std::string &path) : path_(path) {
        if (mkdir(path.c_str(), 0700) != 0) return;
        mounted_ = unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                   mount("tmpfs", path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0700") == 0;
    }
    ~SmallDisk() {
        if (mounted_) umount2(path_.c_str(), MNT_DETACH);
        rmdir(path_.c_str());
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return mounted_; }
    const std::string &path() const { return path_; }
    // Fills the disk to its last byte.
    bool fill() {
        int fd = open((path_ + "/filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        char block[4096] = {};
        for (size_t size = sizeof block; size > 0; size /= 2)
            while (write(fd, block, size) == static_cast<ssize_t>(size)) {
            }
        int e = errno;
        close(fd);
        return e == ENOSPC;
    }
    void free_space() { unlink((path_ + "/filler").c_str()); }
    // Frees a page or two: room for part of a long record, and for a short one.
    bool free_a_little() {
        struct stat st {};
        std::string filler = path_ + "/filler";
        return stat(filler.c_str(), &st) == 0 && truncate(filler.c_str(), st.st_size - 8192) == 0;
    }

private:
    std::string path_;
    bool mounted_ = false;
};

class RuntimeFaultsTest : public tooltest::DaemonTest {
protected:
    // A runtime directory of its own for one case.
    std::string fresh_dir() {
        std::string rt = dir() + "/rt" + std::to_string(dirs_++);
        EXPECT_EQ(mkdir(rt.c_str(), 0700), 0);
        return rt;
    }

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

// A store on a full disk: isp set says that the line has the change and
// the store does not (exit 4, the disk's own words), the simulator tries
// again and writes it once there is room, and isp set then succeeds.
TEST_F(RuntimeFaultsTest, IspSetOnAFullDiskSaysTheStoreDoesNotHoldTheChangeUntilItDoes) {
    SmallDisk disk(dir() + "/disk");
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (needs root): " << std::strerror(errno);
    const std::string store = disk.path() + "/config-store.json";
    start_daemon(dir(), {"--store", store});
    ASSERT_TRUE(disk.fill());

    RunResult set = tool(dir(), {"--attach", "isp", "set", "ds_margin_offset=20"});
    EXPECT_EQ(set.status, 4) << set.err;
    EXPECT_NE(set.err.find("the line has the change, but the DSL manager's store does not"), std::string::npos)
        << set.err;
    EXPECT_NE(set.err.find("No space left on device"), std::string::npos) << set.err;
    EXPECT_NE(set.out.find("-> 20"), std::string::npos) << set.out;
    EXPECT_EQ(read_file(store).find("\"ds_margin_offset\": 20"), std::string::npos);

    disk.free_space();
    EXPECT_TRUE(eventually([&] { return read_file(store).find("\"ds_margin_offset\": 20") != std::string::npos; }))
        << "the write was not tried again";
    EXPECT_TRUE(eventually([&] { return read_file(dir() + "/dslmgr-sim.log").find("store: written again") != std::string::npos; }));
    RunResult again = tool(dir(), {"--attach", "isp", "set", "ds_margin_offset=30"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(read_file(store).find("\"ds_margin_offset\": 30"), std::string::npos) << "claimed before stored";
    RunResult stop = sim(dir(), {"stop"});
    EXPECT_EQ(stop.status, 0) << stop.err;
    daemons_.clear();
}

// A stop while the store cannot be written says so: the next start would
// bring back the old values.
TEST_F(RuntimeFaultsTest, StopReportsAStoreItCouldNotWrite) {
    SmallDisk disk(dir() + "/disk");
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (needs root): " << std::strerror(errno);
    start_daemon(dir(), {"--store", disk.path() + "/config-store.json"});
    ASSERT_TRUE(disk.fill());
    EXPECT_EQ(tool(dir(), {"--attach", "isp", "set", "rfi_mode=0"}).status, 4);
    RunResult stop = sim(dir(), {"stop"});
    EXPECT_EQ(stop.status, 4) << stop.err;
    EXPECT_NE(stop.out.find("stopped the simulator"), std::string::npos) << stop.out;
    EXPECT_NE(stop.err.find("its store does not hold the last ISP configuration (No space left on device)"),
              std::string::npos)
        << stop.err;
    daemons_.clear();
}

// A KPI message the log has room for only in part is taken back whole, and
// the log says so: the next message is a line of its own, not the tail of
// a cut one.
TEST_F(RuntimeFaultsTest, TheKpiLogHoldsWholeMessagesOnAFullDisk) {
    SmallDisk disk(dir() + "/disk");
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (needs root): " << std::strerror(errno);
    const std::string log = disk.path() + "/kpi.log";
    ASSERT_TRUE(dsltools::write_file(log, "", nullptr));
    start_daemon(dir(), {"--kpi-log", log});
    ASSERT_TRUE(disk.fill());
    ASSERT_TRUE(disk.free_a_little());

    ASSERT_EQ(dslhost_set_runtime_dir(dir().c_str()), 0);
    qelipc_client *c = qelipc_create("sender");
    ASSERT_NE(c, nullptr);
    const std::string cut(20000, 'c');
    EXPECT_GT(qelipc_msg_printf(c, "KPI", "DSL 1 \"%s\"", cut.c_str()), 0);
    EXPECT_GT(qelipc_msg_printf(c, "KPI", "DSL 1 {}"), 0);
    qelipc_destroy(c);
    const std::string sim_log = dir() + "/dslmgr-sim.log";
    ASSERT_TRUE(eventually([&] { return read_file(log).find("DSL 1 {}") != std::string::npos; })) << read_file(sim_log);
    EXPECT_EQ(read_file(log), "DSL 1 {}\n");
    EXPECT_NE(read_file(sim_log).find("cannot record the message in " + log + ": No space left on device (not recorded)"),
              std::string::npos)
        << read_file(sim_log);
}

// The hourly record alike: a record cut short is taken back, the file holds
// the hours before it, and the recorder says why it stopped.
TEST_F(RuntimeFaultsTest, TheHourlyFileHoldsWholeRecordsOnAFullDisk) {
    SmallDisk disk(dir() + "/disk");
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (needs root): " << std::strerror(errno);
    ASSERT_EQ(dslhost_set_runtime_dir(dir().c_str()), 0);
    linemodel::DeviceOptions o;
    o.clock_step = 3600;  // each update a new hour
    linemodel::Device device(o);
    std::string error;
    ASSERT_TRUE(device.start_manager(&error)) << error;
    ASSERT_TRUE(device.create(&error)) << error;
    const std::string path = disk.path() + "/hours.rec";
    linemodel::HourlyKpi hours;
    ASSERT_TRUE(hours.open(path, [] { return 0; }, &error)) << error;
    auto recorded = [&] {
        struct stat st {};
        return stat(path.c_str(), &st) == 0 ? static_cast<size_t>(st.st_size) : SIZE_MAX;
    };
    hours.after_update(device);
    ASSERT_EQ(recorded(), sizeof(linemodel::HourRecord));
    ASSERT_TRUE(disk.fill());
    ASSERT_TRUE(disk.free_a_little());
    ASSERT_GT(sizeof(linemodel::HourRecord), 8192u) << "a record must not fit the room freed";
    device.update();
    hours.after_update(device);
    EXPECT_EQ(recorded(), sizeof(linemodel::HourRecord)) << "a record cut short stayed";
    EXPECT_EQ(hours.write_error(), ENOSPC);
    device.stop();
}

// A manager that holds the bus and does not answer (stopped) is said to
// run: the user is not sent to start a second one.
TEST_F(RuntimeFaultsTest, AStoppedManagerIsNotSaidToBeMissing) {
    pid_t daemon = start_daemon(dir());
    ASSERT_GT(daemon, 0);
    ASSERT_EQ(kill(daemon, SIGSTOP), 0);
    RunResult r = tool(dir(), {"--attach", "config"});
    RunResult notify = sim(dir(), {"notify"});
    kill(daemon, SIGCONT);
    for (const RunResult *one : {&r, &notify}) {
        EXPECT_EQ(one->status, 3) << one->err;
        EXPECT_NE(one->err.find("runs but did not answer within 1 s"), std::string::npos) << one->err;
        EXPECT_EQ(one->err.find("start dslmgr-sim"), std::string::npos) << one->err;
    }
    RunResult after = tool(dir(), {"--attach", "isp", "get"});
    EXPECT_EQ(after.status, 0) << after.err;
}

// An agent stopped inside its reader lock (a debugged agent) holds off the
// refreshes, and nothing else: while other commands' refreshes wait on it,
// the bus answers every command, and none is told that no manager runs.
TEST_F(RuntimeFaultsTest, AStoppedReaderDelaysRefreshesAndTheBusStillAnswers) {
    start_daemon(dir());
    pid_t agent = tooltest::fork_reader_holder(dir(), true);
    ASSERT_GT(agent, 0);
    // Refreshes that wait on the stopped reader.
    std::vector<std::unique_ptr<tooltest::Child>> waiting;
    for (int i = 0; i < 3; ++i) {
        waiting.push_back(std::make_unique<tooltest::Child>());
        ASSERT_TRUE(waiting.back()->start({tooltest::dslrmgmt_path(), "--runtime-dir", dir(), "--attach", "config"}));
    }
    for (int i = 0; i < 5; ++i) {
        RunResult r = tool(dir(), {"--attach", "isp", "get"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err.find("start dslmgr-sim"), std::string::npos) << r.err;
    }
    for (auto &w : waiting) {
        std::string err;
        int status = w->wait(20000, &err);
        EXPECT_NE(status, 0) << "read without a refresh";
        EXPECT_EQ(err.find("start dslmgr-sim"), std::string::npos) << err;
    }
    kill(agent, SIGKILL);
    waitpid(agent, nullptr, 0);
    RunResult after = tool(dir(), {"--attach", "config"});
    EXPECT_EQ(after.status, 0) << after.err;
}

// The command run through /bin/sh with its output sent to `to`.
std::vector<std::string> output_to(const std::vector<std::string> &argv, const std::string &to) {
    std::vector<std::string> out = {"/bin/sh", "-c", "\"$@\" > \"$0\"", to};
    out.insert(out.end(), argv.begin(), argv.end());
    return out;
}

// A full disk is exit 4 with the system's words for it, wherever it is met:
// the output (a device that is full, a file on a full file system) and the
// runtime directory at the start.
TEST_F(RuntimeFaultsTest, AFullDiskIsExitFourInItsOwnWordsEverywhere) {
    const std::string rt = dir();
    const std::string tool_path = tooltest::dslrmgmt_path(), sim_path = tooltest::dslmgr_sim_path();
    struct Case {
        const char *name;
        std::vector<std::string> argv;
    } cases[] = {
        {.name = "dslrmgmt --version", .argv = {tool_path, "--version"}},
        {.name = "dslrmgmt names", .argv = {tool_path, "--runtime-dir", rt, "names", "Device.DSL."}},
        {.name = "dslrmgmt watch", .argv = {tool_path, "--runtime-dir", rt, "watch", "--count", "1"}},
        {.name = "dslmgr-sim --version", .argv = {sim_path, "--version"}},
        {.name = "dslmgr-sim profiles", .argv = {sim_path, "profiles"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RunResult r = tooltest::run(output_to(c.argv, "/dev/full"));
        EXPECT_EQ(r.status, 4) << r.err;
        EXPECT_NE(r.err.find("cannot write the output: No space left on device"), std::string::npos) << r.err;
    }

    SmallDisk disk(dir() + "/disk");
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (needs root): " << std::strerror(errno);
    ASSERT_TRUE(disk.fill());
    RunResult names = tooltest::run(output_to(cases[1].argv, disk.path() + "/names.txt"));
    EXPECT_EQ(names.status, 4) << names.err;
    EXPECT_NE(names.err.find("cannot write the output: No space left on device"), std::string::npos) << names.err;
    for (const std::vector<std::string> &argv : {std::vector<std::string>{sim_path, "--runtime-dir", disk.path(), "--daemon"},
                                                  {tool_path, "--runtime-dir", disk.path(), "config"}}) {
        SCOPED_TRACE(argv[0]);
        RunResult r = tooltest::run(argv);
        EXPECT_EQ(r.status, 4) << r.err;
        EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
    }
}

}  // namespace
