// The KPI channel over the simulated IPC bus: registration, notifications
// from another thread, the message at the KPI receiver, and closing.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "kpi/kpi_test_support.h"

namespace {

constexpr const char kNotification[] = DSL_REMOTE_MGMT_KPI_NOTIFICATION;

class KpiChannel : public KpiSimTest {
protected:
    // Sends the notification from a thread of its own, as the bus would.
    static int notify_from_another_thread() {
        int delivered = -2;
        // The lambda writes delivered by reference; the join completes that write before the value
        // is returned.
        std::thread t([&] { delivered = dslhost_notify(kNotification); });
        t.join();
        return delivered;
    }
    size_t calls(dslhost_call_kind kind) const { return journal_of(kind).size(); }
};

TEST_F(KpiChannel, ANotificationSendsOneDocumentForPortZero) {
    open_channel();
    const auto created = journal_of(DSLHOST_CALL_IPC_CREATE);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_STREQ(created[0].text, DSL_REMOTE_MGMT_KPI_CLIENT_NAME);
    const auto notifier = journal_of(DSLHOST_CALL_IPC_REGISTER_NOTIFIER);
    ASSERT_EQ(notifier.size(), 1u);
    EXPECT_STREQ(notifier[0].text, kNotification);

    // Port 1 holds other data: the handler reports port 0 whatever the host uses.
    dslhost_write_lock();
    kpi_week::fill(port(1), 0);
    dslhost_write_unlock();

    EXPECT_EQ(notify_from_another_thread(), 1);
    EXPECT_EQ(next_message(), "DSL 1 " + kGoldenDocument);
    EXPECT_EQ(next_message(300), "") << "exactly one message per notification";
}

TEST_F(KpiChannel, EachNotificationGetsItsOwnDocument) {
    open_channel();
    for (int i = 0; i < 3; ++i) {
        // The value runs through 10, 11 and 12, so a document kept from an earlier notification
        // would not match.
        dslhost_port_write_u8(1, DSL_SHM_OFF_TRAINED_MODE, static_cast<uint8_t>(10 + i));
        notify_from_another_thread();
        const std::string msg = next_message();
        EXPECT_NE(msg.find("\"bonding_status\":" + std::to_string(10 + i) + ","), std::string::npos)
            << msg;
    }
}

TEST_F(KpiChannel, RegisteredWithoutAnAreaIgnoresNotifications) {
    ASSERT_EQ(dsl_remote_mgmt_kpi_register_handler(nullptr), 0);
    receiver_ = dslhost_receiver_open(DSL_REMOTE_MGMT_KPI_RECEIVER);
    ASSERT_NE(receiver_, nullptr);
    notify_from_another_thread();
    EXPECT_EQ(next_message(300), "");
    EXPECT_EQ(seams::yajl_calls(seams::YajlCall::alloc), 0u) << "no update ran";
}

TEST_F(KpiChannel, AfterUnregisterNotificationsDoNothing) {
    open_channel();
    dsl_remote_mgmt_kpi_unregister_handler();
    EXPECT_EQ(calls(DSLHOST_CALL_IPC_DESTROY), 1u);
    // A delivery would give 1, as with an open channel; zero and negative results both count as
    // none.
    EXPECT_LE(notify_from_another_thread(), 0);
    EXPECT_EQ(next_message(300), "");
    EXPECT_EQ(seams::yajl_calls(seams::YajlCall::alloc), 0u);

    dsl_remote_mgmt_kpi_unregister_handler();
    EXPECT_EQ(calls(DSLHOST_CALL_IPC_DESTROY), 1u) << "a second unregister destroys nothing";
    EXPECT_EQ(dsl_remote_mgmt_kpi_update(0, gpDslShmData), 64) << "the channel is closed";
}

TEST_F(KpiChannel, ARefusedNotifierGives128AndDestroysTheClientOnce) {
    dslhost_ipc_refuse_notifiers(1);
    EXPECT_EQ(dsl_remote_mgmt_kpi_register_handler(gpDslShmData),
              DSL_REMOTE_MGMT_KPI_CHANNEL_NOTIFIER_REFUSED);
    dslhost_ipc_refuse_notifiers(0);
    EXPECT_EQ(calls(DSLHOST_CALL_IPC_CREATE), 1u);
    EXPECT_EQ(calls(DSLHOST_CALL_IPC_DESTROY), 1u);
    dsl_remote_mgmt_kpi_unregister_handler();
    EXPECT_EQ(calls(DSLHOST_CALL_IPC_DESTROY), 1u) << "no client is left to destroy";
    EXPECT_EQ(dsl_remote_mgmt_kpi_update(0, gpDslShmData), 64) << "no channel is open";
}

TEST_F(KpiChannel, ASecondRegisterClosesTheFirstClient) {
    open_channel();
    ASSERT_EQ(dsl_remote_mgmt_kpi_register_handler(gpDslShmData), 0);
    EXPECT_EQ(calls(DSLHOST_CALL_IPC_CREATE), 2u);
    EXPECT_EQ(calls(DSLHOST_CALL_IPC_DESTROY), 1u);
    // One delivery, not two: the first client's notifier went away with the client. Otherwise a
    // notification would send the document twice.
    EXPECT_EQ(notify_from_another_thread(), 1);
    EXPECT_EQ(next_message(), "DSL 1 " + kGoldenDocument);
    EXPECT_EQ(next_message(300), "");
}

// Holds the handler inside its update until the test lets it go.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool entered = false;
    bool released = false;

    // Runs on the handler's thread inside the hooked call. The wait gives up the mutex, which lets
    // wait_entered() and release() take it while the handler is held.
    static void hold(void *self) {
        auto *g = static_cast<Gate *>(self);
        std::unique_lock<std::mutex> lock(g->m);
        g->entered = true;
        g->cv.notify_all();
        g->cv.wait(lock, [g] { return g->released; });
    }
    void wait_entered() {
        std::unique_lock<std::mutex> lock(m);
        // The predicate is tested before the first wait, so an entry signalled earlier is not
        // missed, and spurious wakeups are ignored.
        cv.wait(lock, [this] { return entered; });
    }
    void release() {
        std::lock_guard<std::mutex> lock(m);
        // Set under the mutex, because otherwise the change could fall between the test and the
        // wait in hold() and the wakeup would be lost.
        released = true;
        cv.notify_all();
    }
};

TEST_F(KpiChannel, UnregisterWaitsForAHandlerInProgress) {
    open_channel();
    Gate gate;
    // The first generator allocation comes before the send, so the handler is held with no message
    // out yet.
    seams::yajl_on_call(seams::YajlCall::alloc, 1, Gate::hold, &gate);
    std::thread notifier([] { dslhost_notify(kNotification); });
    gate.wait_entered();

    std::atomic<bool> returned{false};
    size_t messagesWhenReturned = 0;
    std::thread closer([&] {
        dsl_remote_mgmt_kpi_unregister_handler();
        // Read on the closing thread right after unregister returns; a read after the joins could
        // also count a message sent too late. The join makes the plain variable readable below.
        messagesWhenReturned = kpi_fakes::message_calls().size();
        returned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // An ASSERT here would leave the function with joinable threads, and their destructors would
    // end the program through std::terminate.
    EXPECT_FALSE(returned) << "unregister returned while the handler was still running";
    // Must come before the joins: unregister waits for the handler and the handler for the gate,
    // so joining first would hang.
    gate.release();
    closer.join();
    notifier.join();
    EXPECT_EQ(messagesWhenReturned, 1u) << "the handler finished its send before unregister returned";
}

}  // namespace
