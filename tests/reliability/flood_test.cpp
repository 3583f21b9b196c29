// The KPI channel under load: thousands of notifications a second while the
// DSL manager rewrites the port blocks and the host calls getters, and the
// library started and stopped
// again and again while notifications keep coming. Every notification the
// bus delivers runs one handler; every handler's document either reaches the
// receiver whole or its failure is logged; nothing runs after Exit; nothing
// stays open.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "frame/frame.h"
#include "reliability/reliability_support.h"
#include "support/sim_fixture.h"

namespace {

using reliability::now_ms;

constexpr const char kNotification[] = DSL_REMOTE_MGMT_KPI_NOTIFICATION;

// The manager's writes that the documents read (without a lock): the
// history, the day index and the trained modes change all the time.
void churn(uint8_t *block, uint32_t g) {
    dslrm::store_u32(block + DSL_SHM_OFF_LAST_UPDATE_MS, dslhost_now_ms());
    const uint16_t day = static_cast<uint16_t>(g % 9);  // past the ring's end now and then
    std::memcpy(block + DSL_SHM_OFF_DAY_INDEX, &day, sizeof day);
    block[DSL_SHM_OFF_TRAINED_MODE] = static_cast<uint8_t>(g);
    for (uint32_t h = 0; h < DSL_SHM_HISTORY_DAYS * DSL_SHM_HISTORY_HOURS; ++h) {
        uint8_t *rec = block + DSL_SHM_OFF_HISTORY + h * sizeof(DslIntervalStats);
        dslrm::store_u32(rec + offsetof(DslIntervalStats, crc_ds), g + h);
        dslrm::store_u32(rec + offsetof(DslIntervalStats, datarate_ds_min), g * h);
    }
}

class FloodTest : public SimTest {
protected:
    void TearDown() override {
        stop_notifier();
        if (receiver_) dslhost_receiver_close(receiver_);
        SimTest::TearDown();
    }

    unsigned failures_logged() const {
        unsigned n = 0;
        for (const std::string &line : log_lines())
            if (line.find("dsl_remote_mgmt_kpi_update: retcode:") != std::string::npos) ++n;
        return n;
    }

    // Notifies from a thread of its own as fast as the bus takes it, until
    // `count` have been sent (0: until stopped).
    void start_notifier(unsigned count) {
        notifier_ = std::thread([this, count] {
            for (unsigned i = 0; (count == 0 || i < count) && !stop_; ++i) {
                const int n = dslhost_notify(kNotification);
                ++sent_;
                if (n > 0) delivered_ += static_cast<unsigned>(n);
            }
        });
    }
    void stop_notifier() {
        stop_ = true;
        if (notifier_.joinable()) notifier_.join();
    }

    std::thread notifier_;
    std::atomic<bool> stop_{false};
    std::atomic<unsigned> sent_{0};
    std::atomic<unsigned> delivered_{0};
    dslhost_receiver *receiver_ = nullptr;
};

TEST_F(FloodTest, EveryDeliveredNotificationGivesOneDocumentOrOneLoggedFailure) {
    const size_t fds = reliability::open_fds();
    ASSERT_EQ(init_library(), 0);
    receiver_ = dslhost_receiver_open(DSL_REMOTE_MGMT_KPI_RECEIVER);
    ASSERT_NE(receiver_, nullptr);
    reliability::ManagerWriter writer(churn);
    writer.start();

    // The receiver drains as fast as documents come.
    std::atomic<unsigned> received{0}, malformed{0};
    std::atomic<bool> draining{true};
    std::thread drain([&] {
        std::vector<char> buf(DSL_REMOTE_MGMT_KPI_BUF_SIZE + 64);
        for (;;) {
            if (dslhost_receiver_next(receiver_, buf.data(), buf.size(), 50) < 0) {
                if (!draining) break;
                continue;
            }
            const std::string msg = buf.data();
            if (msg.compare(0, 6, "DSL 1 ") != 0 || !reliability::parses(msg.substr(6))) ++malformed;
            ++received;
        }
    });

    const unsigned handlersBefore = dslhost_ipc_handler_calls();
    constexpr unsigned kNotifications = 3000;
    const uint64_t start = now_ms();
    start_notifier(kNotifications);
    // The host reads line data meanwhile, on its own thread, as it may.
    unsigned getterCalls = 0;
    while (sent_ < kNotifications) {
        static DslTr69ConfigRecord config;
        static DslTr69StatsRecord stats;
        EXPECT_EQ(getQelDslRemoteMgmtIfTR69WANDSLConfigPerPort(getterCalls % 2, &config), 0);
        EXPECT_EQ(getQelDslRemoteMgmtIfTR69WANDSLStatsPerPort(getterCalls % 2, &stats, DSL_STATS_TYPE_WEEK), 0);
        ++getterCalls;
    }
    notifier_.join();
    const uint64_t floodMs = now_ms() - start;

    // Every delivered notification ran its handler ...
    const unsigned delivered = delivered_;
    EXPECT_EQ(dslhost_ipc_wait_handler_calls(handlersBefore + delivered, 60000), 0);
    const unsigned handled = dslhost_ipc_handler_calls() - handlersBefore;
    // ... and every handler's document arrived, or its failure was logged.
    reliability::wait_until([&] { return received + failures_logged() >= handled; }, 30000);
    writer.stop();
    draining = false;
    drain.join();

    reliability::figure("notifications_sent", sent_);
    reliability::figure("notifications_delivered", delivered);
    reliability::figure("notifications_per_second", floodMs ? sent_ * 1000ull / floodMs : sent_.load());
    reliability::figure("handlers_run", handled);
    reliability::figure("documents_received", received);
    reliability::figure("failures_logged", failures_logged());
    reliability::figure("manager_writes", writer.written());
    reliability::figure("getter_calls_meanwhile", getterCalls * 2);
    EXPECT_EQ(sent_, kNotifications);
    EXPECT_GT(delivered, 0u);
    EXPECT_EQ(handled, delivered) << "a delivered notification ran no handler, or one ran twice";
    EXPECT_EQ(received + failures_logged(), handled) << "a document was lost without a trace";
    EXPECT_EQ(malformed, 0u);

    qelDslRemoteMgmtIf_Exit();
    initialized_ = false;
    dslhost_receiver_close(receiver_);
    receiver_ = nullptr;
    // The manager closes its side of each connection when its loop sees the end.
    EXPECT_TRUE(reliability::wait_until([&] { return reliability::open_fds() == fds; }, 10000))
        << reliability::open_fds() << " descriptors open, " << fds << " before";
}

TEST_F(FloodTest, InitAndExitAgainAndAgainWhileNotificationsKeepComing) {
    const size_t fds = reliability::open_fds();
    // No receiver: every update fails its send and writes the log, which
    // Exit closes.
    start_notifier(0);
    constexpr int kCycles = 20;
    unsigned handled = 0;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        ASSERT_EQ(init_library(), 0);
        const unsigned before = dslhost_ipc_handler_calls();
        reliability::wait_until([&] { return dslhost_ipc_handler_calls() >= before + 3; }, 10000);

        const uint64_t start = now_ms();
        qelDslRemoteMgmtIf_Exit();
        initialized_ = false;
        EXPECT_LT(now_ms() - start, 10000u);
        EXPECT_EQ(gpDslShmData, nullptr);
        EXPECT_EQ(g_LoggingFD, nullptr);

        // Detached: notifications go nowhere and no handler runs any more.
        const unsigned after = dslhost_ipc_handler_calls();
        handled += after - before;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(dslhost_ipc_handler_calls(), after) << "a handler ran after Exit";
    }
    stop_notifier();
    reliability::figure("cycles", kCycles);
    reliability::figure("notifications_sent", sent_);
    reliability::figure("handlers_run", handled);
    EXPECT_TRUE(reliability::wait_until([&] { return reliability::open_fds() == fds; }, 10000))
        << "a cycle left a descriptor open: " << reliability::open_fds() << ", " << fds << " before";
}

}  // namespace
