// Faults around the library: the DSL manager gone (no socket, or its socket
// closed while a refresh waits), a manager that never answers or answers
// only with stale data, the IPC bus gone at send, the receiver gone. No
// getter fails or hangs: each fills its record from the block and returns
// within the refresh's bound (at most four 500 ms polls), says that what it
// read is not fresh, every event handle is given back and no descriptor is
// left open; a failed send is reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <string>
#include <thread>

#include "frame/frame.h"
#include "reliability/reliability_support.h"
#include "support/seams.h"
#include "support/sim_fixture.h"

namespace {

using reliability::now_ms;

// Values planted in the block that each getter's record must show.
constexpr uint32_t kMarker = 0x00C0FFEEu;
constexpr uint16_t kMarker16 = 0xBEEF;

void plant_markers() {
    for (unsigned p = 0; p < DSL_REMOTE_MGMT_MAX_PORTS; ++p) {
        dslhost_port_write_u32(p, offsetof(DslShmPortData, value16), kMarker);
        dslhost_port_write_u32(p, offsetof(DslShmPortData, totalStat0), kMarker);
        dslhost_port_write_u16(p, offsetof(DslShmPortData, hlogMeasTime), kMarker16);
        dslhost_port_write_u32(p, DSL_SHM_OFF_HISTORY + offsetof(DslIntervalStats, crc_ds), kMarker);
    }
}

// One getter kind: calls it for a port and gives back the planted field.
struct Getter {
    const char *name;
    int (*call)(uint32_t port, uint32_t *seen);
    uint32_t expected;
};

const Getter kGetters[] = {
    {"config",
     [](uint32_t port, uint32_t *seen) {
         static DslTr69ConfigRecord r;
         int rc = getQelDslRemoteMgmtIfTR69WANDSLConfigPerPort(port, &r);
         *seen = r.Value16;
         return rc;
     },
     kMarker},
    {"stats",
     [](uint32_t port, uint32_t *seen) {
         static DslTr69StatsRecord r;
         int rc = getQelDslRemoteMgmtIfTR69WANDSLStatsPerPort(port, &r, DSL_STATS_TYPE_TOTAL);
         *seen = r.stat0;
         return rc;
     },
     kMarker},
    {"test_params",
     [](uint32_t port, uint32_t *seen) {
         static DslTr69TestParamsRecord r;
         int rc = getQelDslRemoteMgmtIfTR69WANDSLTestParamsPerPort(port, &r);
         *seen = r.HLOGMTds;
         return rc;
     },
     kMarker16},
    {"week_stats",
     [](uint32_t port, uint32_t *seen) {
         static DslTr69WeekStatsRecord r;
         int rc = getQelDslRemoteMgmtIfTR69WANDSLWeekStatsPerPort(port, &r);
         *seen = r.hours[0].crc_ds;
         return rc;
     },
     kMarker},
};

// A getter with the manager in trouble still returns well within this.
constexpr uint64_t kGenerousMs = 10000;
constexpr int kPollTimeoutMs = 500;

class FaultTest : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        if (HasFatalFailure()) return;
        attach_shm();
        open_log();
        plant_markers();
        // Port 0's data is old: every getter asks for a refresh.
        seams::set_monotonic_ms(50000000, /*ticking=*/true);
        dslhost_set_last_update_ms(dslhost_now_ms() - 60000);
        dslhost_journal_clear();
    }
    void TearDown() override {
        dslhost_manager_set_behaviour(nullptr);
        SimTest::TearDown();
    }

    void stop_manager() {
        dslhost_manager_stop();
        manager_running_ = false;
    }
    // The manager back, idle, holding what it held at the start.
    void restart_manager() {
        if (manager_running_) return;
        ASSERT_EQ(dslhost_manager_start(), 0);
        manager_running_ = true;
    }

    // Runs a getter and checks what every fault must leave: result 0, the
    // record filled from the block but not called fresh, a bounded wait of
    // at most four polls and their time, the handle given back.
    void run_getter(const Getter &g, uint32_t port = 0) {
        SCOPED_TRACE(g.name);
        reliability::reset_refresh_polls();
        const uint64_t start = now_ms();
        uint32_t seen = 0;
        EXPECT_EQ(g.call(port, &seen), 0);
        const uint64_t took = now_ms() - start;
        EXPECT_EQ(seen, g.expected) << "the record was not filled from the block";
        EXPECT_EQ(dsl_remote_mgmt_last_read_fresh(), 0) << "a fault was reported as fresh";
        EXPECT_LT(took, kGenerousMs);
        const reliability::RefreshPolls polls = reliability::refresh_polls();
        EXPECT_LE(polls.count, 4u);
        if (polls.count) {
            // A poll's timeout is the attempt's, or less when the wait's
            // time is nearly spent.
            EXPECT_EQ(polls.longestTimeoutMs, kPollTimeoutMs);
            EXPECT_GT(polls.shortestTimeoutMs, 0);
            EXPECT_LE(polls.shortestTimeoutMs, kPollTimeoutMs);
        }
        EXPECT_EQ(g_dslstat_event_handle, -1) << "the handle is -1 whenever no registration is live";
        total_polls_ += polls.count;
        ++getters_run_;
    }

    unsigned count_in_log(const std::string &needle) const {
        unsigned n = 0;
        for (const std::string &line : log_lines())
            if (line.find(needle) != std::string::npos) ++n;
        return n;
    }

    unsigned total_polls_ = 0;
    unsigned getters_run_ = 0;
};

TEST_F(FaultTest, WithoutTheManagerEveryGetterFillsItsRecordAtOnce) {
    stop_manager();  // its sockets are gone
    const size_t fds = reliability::open_fds();
    for (const Getter &g : kGetters)
        for (uint32_t port : {0u, 1u}) run_getter(g, port);
    EXPECT_EQ(total_polls_, 0u) << "no registration, so nothing to wait for";
    EXPECT_EQ(count_in_log("qel_event_register failed"), getters_run_);
    EXPECT_EQ(reliability::open_fds(), fds);

    // The KPI update needs no manager: without a channel it reports 64 and
    // still leaves a document.
    EXPECT_EQ(dsl_remote_mgmt_kpi_update(0, gpDslShmData), 64);
    EXPECT_TRUE(reliability::parses(g_buf)) << g_buf;
    reliability::figure("faults_injected", getters_run_);
}

// The control of the faults above: the same getters, the manager back and
// answering, read fresh again.
TEST_F(FaultTest, TheManagerBackMakesTheNextReadFresh) {
    stop_manager();
    run_getter(kGetters[0]);
    restart_manager();
    for (const Getter &g : kGetters) {
        SCOPED_TRACE(g.name);
        dslhost_set_last_update_ms(dslhost_now_ms() - 60000);
        uint32_t seen = 0;
        EXPECT_EQ(g.call(0, &seen), 0);
        EXPECT_EQ(seen, g.expected);
        EXPECT_EQ(dsl_remote_mgmt_last_read_fresh(), 1);
    }
}

// A writer that keeps the lock through every wait: neither the refresh nor
// the getter reads anything, the record stays zeroed with the result 0, and
// the read is not fresh.
TEST_F(FaultTest, AWriterHoldingTheLockLeavesTheRecordZeroed) {
    std::atomic<bool> held{false}, release{false};
    std::thread writer([&] {
        ASSERT_EQ(dslhost_write_lock(), 0);
        held = true;
        reliability::wait_until([&] { return release.load(); }, 60000);
        dslhost_write_unlock();
    });
    ASSERT_TRUE(reliability::wait_until([&] { return held.load(); }, kGenerousMs));
    static DslTr69ConfigRecord r;
    std::memset(&r, 0xFF, sizeof r);
    EXPECT_EQ(getQelDslRemoteMgmtIfTR69WANDSLConfigPerPort(0, &r), 0);
    release = true;
    writer.join();
    const auto *bytes = reinterpret_cast<const uint8_t *>(&r);
    EXPECT_EQ(std::count(bytes, bytes + sizeof r, 0), static_cast<std::ptrdiff_t>(sizeof r))
        << "the record was read without the lock";
    EXPECT_EQ(dsl_remote_mgmt_last_read_fresh(), 0);
    EXPECT_TRUE(journal_of(DSLHOST_CALL_EVENT_REGISTER).empty()) << "an update time never read asks for nothing";
    EXPECT_EQ(journal_of(DSLHOST_CALL_READER_UNLOCK).size(), 0u);
}

// What the manager does with the registration of each getter's refresh.
enum class Trouble { NeverAnswers, StaleForever, ClosesMidWait };

struct TroubleCase {
    Trouble trouble;
    const Getter *getter;
};

std::string case_label(const TroubleCase &c) {
    static const char *const names[] = {"NeverAnswers", "StaleForever", "ClosesMidWait"};
    return std::string(names[static_cast<int>(c.trouble)]) + "_" + c.getter->name;
}
std::string case_name(const ::testing::TestParamInfo<TroubleCase> &info) { return case_label(info.param); }
void PrintTo(const TroubleCase &c, std::ostream *os) { *os << case_label(c); }

class ManagerTrouble : public FaultTest, public ::testing::WithParamInterface<TroubleCase> {};

TEST_P(ManagerTrouble, GetterWaitsAtMostFourPollsAndLeavesNothingOpen) {
    const TroubleCase &c = GetParam();
    dslhost_behaviour b{};
    b.answer = c.trouble == Trouble::StaleForever ? DSLHOST_ANSWER_STALE_FIRST : DSLHOST_ANSWER_NEVER;
    b.stale_events = 1000;
    b.answer_delay_ms = 20;
    dslhost_manager_set_behaviour(&b);
    const size_t fds = reliability::open_fds();

    std::thread closer;
    if (c.trouble == Trouble::ClosesMidWait) {
        // Once the refresh has registered and is waiting, the manager goes.
        closer = std::thread([this] {
            reliability::wait_until([] { return dslhost_manager_registrations() > 0; }, kGenerousMs);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            stop_manager();
        });
    }
    run_getter(*c.getter);
    if (closer.joinable()) closer.join();
    restart_manager();

    EXPECT_EQ(journal_of(DSLHOST_CALL_EVENT_REGISTER).size(), 1u);
    EXPECT_EQ(journal_of(DSLHOST_CALL_EVENT_RELEASE).size(), 1u) << "the handle was not released";
    EXPECT_EQ(g_dslstat_event_handle, -1);
    if (c.trouble == Trouble::NeverAnswers) {
        EXPECT_EQ(total_polls_, 4u);
    }
    // The manager's side of a connection closes when its loop sees the end.
    EXPECT_TRUE(reliability::wait_until([&] { return reliability::open_fds() == fds; }, kGenerousMs))
        << reliability::open_fds() << " descriptors open, " << fds << " before";
    reliability::figure("refresh_polls", total_polls_);
}

std::vector<TroubleCase> trouble_cases() {
    std::vector<TroubleCase> cases;
    for (Trouble t : {Trouble::NeverAnswers, Trouble::StaleForever, Trouble::ClosesMidWait})
        for (const Getter &g : kGetters) cases.push_back({t, &g});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Faults, ManagerTrouble, ::testing::ValuesIn(trouble_cases()), case_name);

// ---- the KPI channel ----------------------------------------------------------------

class ChannelFaultTest : public SimTest {
protected:
    void TearDown() override {
        if (receiver_) dslhost_receiver_close(receiver_);
        SimTest::TearDown();
    }
    unsigned count_in_log(const std::string &needle) const {
        unsigned n = 0;
        for (const std::string &line : log_lines())
            if (line.find(needle) != std::string::npos) ++n;
        return n;
    }
    // Notifies once and waits until its handler has returned.
    void notify_and_wait() {
        const unsigned before = dslhost_ipc_handler_calls();
        ASSERT_EQ(dslhost_notify(DSL_REMOTE_MGMT_KPI_NOTIFICATION), 1);
        ASSERT_EQ(dslhost_ipc_wait_handler_calls(before + 1, 10000), 0);
    }
    std::string next_message(int timeout_ms = 5000) {
        char buf[DSL_REMOTE_MGMT_KPI_BUF_SIZE + 64];
        return dslhost_receiver_next(receiver_, buf, sizeof buf, timeout_ms) < 0 ? "" : buf;
    }
    dslhost_receiver *receiver_ = nullptr;
};

TEST_F(ChannelFaultTest, BusGoneAtSendIsReportedAndExitStillCloses) {
    const size_t fds = reliability::open_fds();
    ASSERT_EQ(init_library(), 0);
    dslhost_manager_stop();  // the bus goes with it
    manager_running_ = false;
    EXPECT_EQ(dslhost_notify(DSL_REMOTE_MGMT_KPI_NOTIFICATION), -1);

    EXPECT_EQ(dsl_remote_mgmt_kpi_update(0, gpDslShmData), -1) << "the message call's -1 with 2 OR-ed in";
    EXPECT_NE(std::string(g_buf).find("\"crc_us\""), std::string::npos) << "the document was built: " << g_buf;
    EXPECT_TRUE(reliability::parses(g_buf));
    EXPECT_EQ(count_in_log("retcode: 0xffffffff"), 1u);

    const uint64_t start = now_ms();
    qelDslRemoteMgmtIf_Exit();
    initialized_ = false;
    EXPECT_LT(now_ms() - start, kGenerousMs);
    ASSERT_EQ(dslhost_manager_start(), 0);  // as it was when the count was taken
    manager_running_ = true;
    EXPECT_TRUE(reliability::wait_until([&] { return reliability::open_fds() == fds; }, kGenerousMs))
        << "the client's descriptors outlived Exit: " << reliability::open_fds() << ", " << fds << " before";
}

TEST_F(ChannelFaultTest, ReceiverGoneIsReportedAndTheNextReceiverGetsTheNextDocument) {
    ASSERT_EQ(init_library(), 0);
    notify_and_wait();  // nobody listens at the KPI receiver
    EXPECT_EQ(count_in_log("retcode: 0xfffffffe"), 1u) << "no receiver: -2 with 2 OR-ed in";

    // A receiver that goes away with messages still queued for it.
    receiver_ = dslhost_receiver_open(DSL_REMOTE_MGMT_KPI_RECEIVER);
    ASSERT_NE(receiver_, nullptr);
    for (int i = 0; i < 5; ++i) notify_and_wait();
    dslhost_receiver_close(receiver_);
    receiver_ = nullptr;
    for (int i = 0; i < 5; ++i) notify_and_wait();
    EXPECT_EQ(count_in_log("retcode: 0xfffffffe"), 6u);

    receiver_ = dslhost_receiver_open(DSL_REMOTE_MGMT_KPI_RECEIVER);
    ASSERT_NE(receiver_, nullptr);
    notify_and_wait();
    const std::string msg = next_message();
    ASSERT_EQ(msg.compare(0, 6, "DSL 1 "), 0) << msg;
    EXPECT_TRUE(reliability::parses(msg.substr(6))) << msg;
    EXPECT_EQ(count_in_log("retcode:"), 6u) << "the delivered document logged nothing";
    reliability::figure("faults_injected", 11);
}

}  // namespace
