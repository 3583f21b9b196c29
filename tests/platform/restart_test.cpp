// The platform under a process that outlives its DSL manager: the bus client
// connects to the next bus and keeps its notifications, and the registration
// shows the area of the next manager at the same address.
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform_fixture.h"
#include "qel_event.h"
#include "qelipc.h"

namespace {

constexpr const char *kNote = "KPI_PRE_INFORM_NOTIFY";

std::atomic<int> g_calls{0};
void count(qelipc_client *, const char *, void *) { ++g_calls; }

// Until pred() holds, in short sleeps; whether it does within timeout_ms.
template <class Pred>
bool eventually(Pred pred, int timeout_ms = 10000) {
    for (int waited = 0; !pred(); waited += 10) {
        if (waited >= timeout_ms) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class Restart : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // The manager's refresh stamps nothing: the stamps are the test's.
        dslhost_manager_set_refresh([](void *) {}, nullptr);
    }
    void restart_manager() {
        stop_manager();
        ASSERT_EQ(dslhost_manager_start(), 0);
        manager_running_ = true;
    }
};

TEST_F(Restart, AClientHearsTheNextBusWithItsNotifications) {
    qelipc_client *c = qelipc_create("dsl_remote_mgmt_kpi");
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(qelipc_event_register_notifier(c, kNote, count, nullptr), 0);
    ASSERT_EQ(qelipc_event_register_notifier(c, "OTHER", count, nullptr), 0);
    ASSERT_EQ(dslhost_notify(kNote), 1);
    ASSERT_TRUE(eventually([] { return g_calls == 1; }));

    restart_manager();
    EXPECT_TRUE(eventually([] { return dslhost_notify(kNote) == 1; })) << "the client never came back";
    EXPECT_TRUE(eventually([] { return g_calls >= 2; }));
    EXPECT_EQ(dslhost_notify("OTHER"), 1) << "a second notification was not registered again";
    // Its requests go to the new bus too.
    dslhost_receiver *r = dslhost_receiver_open("KPI");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(qelipc_msg_printf(c, "KPI", "DSL %d %s", 1, "{}"), 8);
    char buf[64];
    EXPECT_EQ(dslhost_receiver_next(r, buf, sizeof buf, 5000), 8);
    dslhost_receiver_close(r);
    EXPECT_EQ(qelipc_destroy(c), 0);
}

// While no bus runs the client waits for one; destroying it ends the wait.
TEST_F(Restart, AClientWaitingForABusIsDestroyedAtOnce) {
    qelipc_client *c = qelipc_create("dsl_remote_mgmt_kpi");
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(qelipc_event_register_notifier(c, kNote, count, nullptr), 0);
    stop_manager();
    EXPECT_EQ(qelipc_msg_printf(c, "KPI", "%s", "x"), -1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // a few tries have failed
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(qelipc_destroy(c), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// A new area: the registration's address shows it once a refresh registers
// with the new manager; an area of the same object stays as it is.
TEST_F(Restart, TheRegistrationFollowsTheNextManagersArea) {
    unsigned char *area = attach();
    ASSERT_NE(area, nullptr);
    dslhost_set_last_update_ms(1111);
    EXPECT_EQ(last_update(area, 0), 1111u);

    stop_manager();
    ASSERT_EQ(dslhost_area_create(2), 0);
    dslhost_set_last_update_ms(2222);
    EXPECT_EQ(last_update(area, 0), 1111u) << "the dead manager's area until a manager is met";
    ASSERT_EQ(dslhost_manager_start(), 0);
    manager_running_ = true;

    int h = qel_event_register20("libdslremotemgmt", 1, 16);
    ASSERT_GT(h, 0);
    qel_event_release(h);
    EXPECT_EQ(last_update(area, 0), 2222u) << "the registration still shows the old area";
    unsigned char *again = nullptr;
    EXPECT_EQ(dsl_shared_memory_interface_register(&again), 0);
    EXPECT_EQ(again, area);

    // The same manager met again changes nothing.
    h = qel_event_register20("libdslremotemgmt", 1, 16);
    ASSERT_GT(h, 0);
    qel_event_release(h);
    EXPECT_EQ(last_update(area, 0), 2222u);
}

// A reader inside the lock keeps the header it holds: the area is followed
// at the next meeting after it leaves.
TEST_F(Restart, NoFollowWhileAReaderOfThisProcessHoldsTheLock) {
    unsigned char *area = attach();
    ASSERT_NE(area, nullptr);
    dslhost_set_last_update_ms(1111);
    restart_manager();
    ASSERT_EQ(dslhost_area_create(2), 0);
    dslhost_set_last_update_ms(2222);

    ASSERT_EQ(dsl_shared_memory_interface_reader_lock("holder"), 0);
    std::thread other([] {
        int h = qel_event_register20("libdslremotemgmt", 1, 16);
        if (h > 0) qel_event_release(h);
    });
    other.join();
    uint32_t v = 0;
    std::memcpy(&v, area + DSL_SHM_OFF_LAST_UPDATE_MS, sizeof v);
    EXPECT_EQ(v, 1111u) << "the area changed under a reader";
    dsl_shared_memory_interface_reader_unlock("holder");

    int h = qel_event_register20("libdslremotemgmt", 1, 16);
    ASSERT_GT(h, 0);
    qel_event_release(h);
    EXPECT_EQ(last_update(area, 0), 2222u);
}

}  // namespace
