// The IPC messaging service over the bus of the DSL manager side.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "platform_fixture.h"
#include "qelipc.h"

namespace {

// Several tests compare the result of dslhost_notify for this name with the number of clients
// registered for it: 1 or 2 while they exist, 0 once they are destroyed. Without the bus the
// result is -1.
constexpr const char *kNote = "KPI_PRE_INFORM_NOTIFY";

// What a handler saw, for the test thread to wait on.
struct Seen {
    // Guards what the handler writes. The handler reads hold_ms, send and destroy without it, so a
    // test sets those before the first notification.
    std::mutex mu;
    std::condition_variable cv;
    // Raised as the handler's last write, so a thread that has seen the count also finds
    // send_result and destroy_result filled in.
    int calls = 0;
    bool running = false;
    bool finished = false;
    std::thread::id thread;
    std::string notification;
    qelipc_client *client = nullptr;
    int hold_ms = 0;       // how long the handler takes
    bool send = false;     // send a message from the handler
    bool destroy = false;  // destroy its own client from the handler
    int send_result = 0;
    // Stands for "destroy was not called", distinct from the 0 of a successful qelipc_destroy.
    int destroy_result = -99;

    // Waits for at least n finished calls and gives up with false after ten seconds. The predicate
    // also covers a handler that finished before the wait began. Extra calls pass here, so tests
    // check the exact count separately.
    bool wait_calls(int n) {
        std::unique_lock<std::mutex> lock(mu);
        return cv.wait_for(lock, std::chrono::seconds(10), [&] { return calls >= n; });
    }
    // Returns as soon as a handler has entered, possibly while it still sleeps. The flag is never
    // reset, so it only tells about the first call.
    bool wait_running() {
        std::unique_lock<std::mutex> lock(mu);
        return cv.wait_for(lock, std::chrono::seconds(10), [&] { return running; });
    }
};

// Records its arguments in one locked section and its results in a second. The sleep, the send and
// the destroy run between them without the lock, so wait_running can return while the handler is
// still busy. `user` must point to a Seen that outlives the call.
void handler(qelipc_client *client, const char *notification, void *user) {
    auto *s = static_cast<Seen *>(user);
    {
        std::lock_guard<std::mutex> lock(s->mu);
        s->running = true;
        s->thread = std::this_thread::get_id();
        s->notification = notification;
        s->client = client;
        s->cv.notify_all();
    }
    if (s->hold_ms) std::this_thread::sleep_for(std::chrono::milliseconds(s->hold_ms));
    int sent = s->send ? qelipc_msg_printf(client, "KPI", "DSL %d %s", 1, "{}") : 0;
    // Comes after the send because both use the client; nothing touches the client after this.
    int destroyed = s->destroy ? qelipc_destroy(client) : -99;
    {
        std::lock_guard<std::mutex> lock(s->mu);
        s->send_result = sent;
        s->destroy_result = destroyed;
        s->finished = true;
        ++s->calls;
        // Under the lock: once the test sees the count it may destroy `s`.
        s->cv.notify_all();
    }
}

}  // namespace

TEST_F(PlatformTest, NotificationRunsTheHandlerOnTheClientsOwnThread) {
    Seen seen;
    qelipc_client *c = qelipc_create("dsl_remote_mgmt_kpi");
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(qelipc_event_register_notifier(c, kNote, handler, &seen), 0);

    // Nobody registered for this name, so the bus counts no recipient and the handler must not
    // run.
    EXPECT_EQ(dslhost_notify("SOMETHING_ELSE"), 0);
    EXPECT_EQ(dslhost_notify(kNote), 1);
    ASSERT_TRUE(seen.wait_calls(1));
    {
        std::lock_guard<std::mutex> lock(seen.mu);
        EXPECT_NE(seen.thread, std::this_thread::get_id());
        EXPECT_EQ(seen.notification, kNote);
        EXPECT_EQ(seen.client, c);
    }
    // A second round shows that a registration stays in force after its first notification.
    EXPECT_EQ(dslhost_notify(kNote), 1);
    ASSERT_TRUE(seen.wait_calls(2));
    // The process-wide count that tests of the library wait on.
    EXPECT_EQ(dslhost_ipc_wait_handler_calls(2, 5000), 0);
    // Exactly 2 only holds if the count stood at zero when this test began; the frozen clock test
    // below compares with an earlier reading instead.
    EXPECT_EQ(dslhost_ipc_handler_calls(), 2u);
    // A third call never comes, so this must give up after 50 ms with -1.
    EXPECT_EQ(dslhost_ipc_wait_handler_calls(3, 50), -1);
    EXPECT_EQ(qelipc_destroy(c), 0);
    EXPECT_EQ(seen.calls, 2);
}

TEST_F(PlatformTest, NotificationReachesEverySubscribedClient) {
    Seen a, b, other;
    qelipc_client *ca = qelipc_create("a");
    qelipc_client *cb = qelipc_create("b");
    qelipc_client *co = qelipc_create("other");
    ASSERT_TRUE(ca && cb && co);
    ASSERT_EQ(qelipc_event_register_notifier(ca, kNote, handler, &a), 0);
    ASSERT_EQ(qelipc_event_register_notifier(cb, kNote, handler, &b), 0);
    // Subscribed to another name, so the notification below counts two clients and not three.
    ASSERT_EQ(qelipc_event_register_notifier(co, "OTHER", handler, &other), 0);
    EXPECT_EQ(dslhost_notify(kNote), 2);
    EXPECT_TRUE(a.wait_calls(1));
    EXPECT_TRUE(b.wait_calls(1));
    qelipc_destroy(ca);
    qelipc_destroy(cb);
    qelipc_destroy(co);
    // Read after the destroy, so that a stray late call would have been counted too.
    EXPECT_EQ(other.calls, 0);
}

TEST_F(PlatformTest, MessageArrivesFormattedAsPrintfWould) {
    dslhost_receiver *r = dslhost_receiver_open("KPI");
    ASSERT_NE(r, nullptr);
    qelipc_client *c = qelipc_create("dsl_remote_mgmt_kpi");
    ASSERT_NE(c, nullptr);
    // With the "DSL 1 " prefix the message has 10006 characters.
    std::string big(10000, 'x');  // longer than any fixed buffer of the library

    // The initializers already send the messages, in the order listed, so all four are queued
    // before the loop reads the first. `result` keeps what each send returned; `expected` is
    // filled in afterwards and stays empty for the last case.
    struct Case {
        const char *name;
        int result;
        std::string expected;
    } cases[] = {
        {"document", qelipc_msg_printf(c, "KPI", "DSL %d %s", 1, "{\"sv\":\"gen/v1\"}"), ""},
        {"numbers", qelipc_msg_printf(c, "KPI", "%05.1f|%x|%c|%%|%-3u|", 2.25, 255u, 'z', 7u), ""},
        {"long", qelipc_msg_printf(c, "KPI", "DSL %d %s", 1, big.c_str()), ""},
        {"empty", qelipc_msg_printf(c, "KPI", "%s", ""), ""},
    };
    char expect[64];
    std::snprintf(expect, sizeof expect, "DSL %d %s", 1, "{\"sv\":\"gen/v1\"}");
    cases[0].expected = expect;
    std::snprintf(expect, sizeof expect, "%05.1f|%x|%c|%%|%-3u|", 2.25, 255u, 'z', 7u);
    cases[1].expected = expect;
    // Built by hand because `expect` has only 64 bytes.
    cases[2].expected = "DSL 1 " + big;

    static char buf[20000];
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // A send returns the length without the terminator. The empty message returns 0 and still
        // arrives, as a message of length 0 and not as the -1 of a timeout.
        EXPECT_EQ(k.result, static_cast<int>(k.expected.size()));
        int n = dslhost_receiver_next(r, buf, sizeof buf, 5000);
        EXPECT_EQ(n, static_cast<int>(k.expected.size()));
        EXPECT_EQ(std::string(buf), k.expected);
    }
    // A short buffer gets the start of the message and its full length.
    ASSERT_GE(qelipc_msg_printf(c, "KPI", "DSL %d %s", 1, "abcdef"), 0);
    char small[6];
    // "DSL 1 abcdef" has 12 characters; six bytes hold "DSL 1" and the terminator. The rest is not
    // delivered later, as the next read shows.
    EXPECT_EQ(dslhost_receiver_next(r, small, sizeof small, 5000), 12);
    EXPECT_STREQ(small, "DSL 1");
    EXPECT_EQ(dslhost_receiver_next(r, buf, sizeof buf, 100), -1) << "nothing more";

    qelipc_destroy(c);
    dslhost_receiver_close(r);
}

TEST_F(PlatformTest, MessageToANameWithoutReceiverIsDroppedAndSaysSo) {
    qelipc_client *c = qelipc_create("dsl_remote_mgmt_kpi");
    ASSERT_NE(c, nullptr);
    // A receiver under another name shows that the bus is up, so the -2 below is about the missing
    // name, and that the message is not handed to somebody else.
    dslhost_receiver *other = dslhost_receiver_open("OTHER");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(qelipc_msg_printf(c, "KPI", "DSL %d %s", 1, "{}"), -2);
    char buf[64];
    EXPECT_EQ(dslhost_receiver_next(other, buf, sizeof buf, 100), -1);
    dslhost_receiver_close(other);
    qelipc_destroy(c);
}

// The receiver is opened first, since a send to a name without one returns -2 and the handler's
// own send would fail.
TEST_F(PlatformTest, HandlerMaySendFromTheListenerThread) {
    dslhost_receiver *r = dslhost_receiver_open("KPI");
    ASSERT_NE(r, nullptr);
    Seen seen;
    seen.send = true;
    qelipc_client *c = qelipc_create("dsl_remote_mgmt_kpi");
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(qelipc_event_register_notifier(c, kNote, handler, &seen), 0);
    ASSERT_EQ(dslhost_notify(kNote), 1);
    ASSERT_TRUE(seen.wait_calls(1));
    // The length of "DSL 1 {}", as returned inside the handler.
    EXPECT_EQ(seen.send_result, 8);
    char buf[64];
    EXPECT_EQ(dslhost_receiver_next(r, buf, sizeof buf, 5000), 8);
    EXPECT_STREQ(buf, "DSL 1 {}");
    qelipc_destroy(c);
    dslhost_receiver_close(r);
}

TEST_F(PlatformTest, DestroyWaitsForARunningHandlerAndEndsNotifications) {
    Seen seen;
    // Long enough for the destroy below to arrive while the handler sleeps.
    seen.hold_ms = 300;
    qelipc_client *c = qelipc_create("dsl_remote_mgmt_kpi");
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(qelipc_event_register_notifier(c, kNote, handler, &seen), 0);
    ASSERT_EQ(dslhost_notify(kNote), 1);
    // Without this wait the destroy could come before the handler had started, and the test would
    // prove nothing about a running one.
    ASSERT_TRUE(seen.wait_running());
    EXPECT_EQ(qelipc_destroy(c), 0);
    {
        std::lock_guard<std::mutex> lock(seen.mu);
        EXPECT_TRUE(seen.finished) << "destroy returned while the handler ran";
        EXPECT_EQ(seen.calls, 1);
    }
    // The bus forgets the client, and no handler runs any more.
    for (int i = 0; i < 100 && dslhost_notify(kNote) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The loop gives the bus about a second, 100 rounds of 10 ms, to drop the client. Its
    // notifications may still be counted as delivered, but the call count must stay at 1.
    EXPECT_EQ(dslhost_notify(kNote), 0);
    EXPECT_EQ(seen.calls, 1);
}

// Here destroy runs on the thread that it otherwise waits for, so it must return without waiting
// for the handler to end. The test does not destroy the client again, because the handler already
// did.
TEST_F(PlatformTest, HandlerMayDestroyItsOwnClient) {
    Seen seen;
    seen.destroy = true;
    qelipc_client *c = qelipc_create("dsl_remote_mgmt_kpi");
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(qelipc_event_register_notifier(c, kNote, handler, &seen), 0);
    ASSERT_EQ(dslhost_notify(kNote), 1);
    ASSERT_TRUE(seen.wait_calls(1));
    EXPECT_EQ(seen.destroy_result, 0);
    for (int i = 0; i < 100 && dslhost_notify(kNote) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(dslhost_notify(kNote), 0);
    EXPECT_EQ(seen.calls, 1);
}

TEST_F(PlatformTest, NoBusMeansNoClientNoReceiverNoNotification) {
    stop_manager();
    EXPECT_EQ(qelipc_create("dsl_remote_mgmt_kpi"), nullptr);
    EXPECT_EQ(dslhost_receiver_open("KPI"), nullptr);
    EXPECT_EQ(dslhost_notify(kNote), -1);
    std::vector<dslhost_call> calls = journal();
    // Only the attempt to create a client is journaled, with result 0 for failure; opening a
    // receiver and notifying leave no entry.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, DSLHOST_CALL_IPC_CREATE);
    EXPECT_STREQ(calls[0].text, "dsl_remote_mgmt_kpi");
    EXPECT_EQ(calls[0].result, 0);
}

TEST_F(PlatformTest, MessageFailsOnceTheBusIsGone) {
    qelipc_client *c = qelipc_create("dsl_remote_mgmt_kpi");
    ASSERT_NE(c, nullptr);
    stop_manager();
    // Any negative value will do. The client outlives the bus and still has to be destroyed, which
    // succeeds.
    EXPECT_LT(qelipc_msg_printf(c, "KPI", "DSL %d %s", 1, "{}"), 0);
    EXPECT_EQ(qelipc_destroy(c), 0);
}

TEST_F(PlatformTest, RefusedNotifierRegistrationReturnsNonZero) {
    Seen seen;
    qelipc_client *c = qelipc_create("dsl_remote_mgmt_kpi");
    ASSERT_NE(c, nullptr);
    dslhost_ipc_refuse_notifiers(1);
    EXPECT_NE(qelipc_event_register_notifier(c, kNote, handler, &seen), 0);
    EXPECT_EQ(dslhost_notify(kNote), 0);
    dslhost_ipc_refuse_notifiers(0);
    // The same client may register again after a refusal. Had the refused attempt left a handler,
    // one notification would run it twice.
    EXPECT_EQ(qelipc_event_register_notifier(c, kNote, handler, &seen), 0);
    EXPECT_EQ(dslhost_notify(kNote), 1);
    EXPECT_TRUE(seen.wait_calls(1));
    qelipc_destroy(c);
    EXPECT_EQ(seen.calls, 1) << "the refused registration left no handler behind";
}

TEST_F(PlatformTest, IpcCallsAreJournaled) {
    dslhost_receiver *r = dslhost_receiver_open("KPI");
    Seen seen;
    qelipc_client *c = qelipc_create("dsl_remote_mgmt_kpi");
    ASSERT_NE(c, nullptr);
    qelipc_event_register_notifier(c, kNote, handler, &seen);
    qelipc_msg_printf(c, "KPI", "DSL %d %s", 1, "{}");
    qelipc_destroy(c);
    dslhost_receiver_close(r);

    std::vector<dslhost_call> calls = journal();
    // Opening and closing the receiver are not journaled, which leaves create, register, message
    // and destroy.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].kind, DSLHOST_CALL_IPC_CREATE);
    EXPECT_EQ(calls[0].result, 1);
    EXPECT_EQ(calls[1].kind, DSLHOST_CALL_IPC_REGISTER_NOTIFIER);
    EXPECT_STREQ(calls[1].text, kNote);
    EXPECT_EQ(calls[1].result, 0);
    EXPECT_EQ(calls[2].kind, DSLHOST_CALL_IPC_MSG);
    EXPECT_STREQ(calls[2].text, "KPI");
    // Both the argument and the result hold the length of "DSL 1 {}"; the text holds the
    // receiver's name, not the message.
    EXPECT_EQ(calls[2].args[0], 8);
    EXPECT_EQ(calls[2].result, 8);
    EXPECT_EQ(calls[3].kind, DSLHOST_CALL_IPC_DESTROY);
    EXPECT_STREQ(calls[3].text, "dsl_remote_mgmt_kpi");
}

// Tests of the library freeze the monotonic clock; waiting for handlers must
// neither end at once nor hang because of it.
TEST_F(PlatformTest, WaitForHandlersIgnoresAFrozenMonotonicClock) {
    Seen seen;
    qelipc_client *c = qelipc_create("dsl_remote_mgmt_kpi");
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(qelipc_event_register_notifier(c, kNote, handler, &seen), 0);
    // Keeps the handler busy, so the wait below really has to wait. It is set before the first
    // notification, as the handler reads it without the lock.
    seen.hold_ms = 100;
    for (uint64_t frozen_ms : {uint64_t{1000}, uint64_t{4000000000000ull}}) {
        seams::set_monotonic_ms(frozen_ms);
        // The count runs on across both rounds, so each round measures from its own start.
        unsigned before = dslhost_ipc_handler_calls();
        ASSERT_EQ(dslhost_notify(kNote), 1);
        EXPECT_EQ(dslhost_ipc_wait_handler_calls(before + 1, 10000), 0) << frozen_ms;
        // No second call comes, so this must time out although the monotonic clock stands still.
        EXPECT_EQ(dslhost_ipc_wait_handler_calls(before + 2, 50), -1) << frozen_ms;
    }
    seams::clear_monotonic();
    qelipc_destroy(c);
}
