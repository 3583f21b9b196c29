// The event service and the DSL manager side's answers to a registration.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <iterator>

#include "platform_fixture.h"
#include "qel_event.h"

namespace {

// Registers with the event service as the library would and watches what the manager side sends
// back on the handle's descriptor. A registration gives a handle of at least 1, 0 when the manager
// refuses, or a negative value when no answer can be had; the handle then leads to the descriptor,
// and releasing it ends both. The behaviour set on the manager decides how many events come and
// whether the refresh of the area runs before, between or not at all. The tests set that behaviour
// before registering, since the registration is what triggers the answer.
constexpr size_t kReadMax = 27896;  // what the library reads at most

// Records how many events the manager had sent when each refresh ran: an
// answer that refreshes after its stale events shows it here whatever the
// timing of the reader.
struct RefreshLog {
    std::atomic<unsigned> refreshes{0};
    // The all-ones start value means that no refresh has run, which 0 could not express because 0
    // is a valid count.
    std::atomic<unsigned> events_before_first{~0u};
};

// The post-increment makes only the first refresh record the event count; later ones just raise
// the counter.
void log_refresh(void *user) {
    auto *log = static_cast<RefreshLog *>(user);
    if (log->refreshes++ == 0) log->events_before_first = dslhost_manager_events_sent();
    // Under the writer lock already: the helpers must not lock again.
    dslhost_port_write_u32(0, DSL_SHM_OFF_LAST_UPDATE_MS, 0xABCD0000u + log->refreshes);
}

}  // namespace

TEST_F(PlatformTest, FreshAnswerStampsEveryPortThenSendsOneEvent) {
    // Cut to 32 bits this is 5000000123 - 4294967296 = 705032827, the stamp expected in both ports
    // below.
    seams::set_monotonic_ms(5000000123ull);  // past the 32-bit wrap of ms
    unsigned char *area = attach();
    ASSERT_NE(area, nullptr);

    int handle = qel_event_register20("libdslremotemgmt", 1, 16);
    ASSERT_GE(handle, 1);
    int fd = qel_event_get_fd(handle);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(dslhost_is_event_fd(fd), 1);
    // The stamps are checked only after the event has arrived, because the refresh is complete by
    // then.
    ASSERT_TRUE(readable(fd, 5000));
    static char buf[kReadMax];
    EXPECT_GT(read(fd, buf, sizeof buf), 0);

    const uint32_t now = static_cast<uint32_t>(5000000123ull);
    EXPECT_EQ(last_update(area, 0), now);
    EXPECT_EQ(last_update(area, 1), now);
    EXPECT_FALSE(readable(fd, 300)) << "one event only";
    EXPECT_EQ(dslhost_manager_registrations(), 1u);

    EXPECT_EQ(qel_event_release(handle), 0);
    EXPECT_EQ(dslhost_is_event_fd(fd), 0);
    EXPECT_EQ(qel_event_get_fd(handle), -1);
}

// An answer sends its stale events, refreshes once, then sends one last event, so three stale
// events make four in all. A stale count of 0 with the stale-first answer still sends one.
TEST_F(PlatformTest, EachAnswerSendsItsEventsAroundTheRefresh) {
    struct Case {
        const char *name;
        dslhost_behaviour behaviour;
        unsigned events;          // events that arrive, in all
        bool empty;               // the last event has 0 bytes
        unsigned stale_before;    // events sent before the refresh
    } cases[] = {
        {.name = "fresh", .behaviour = {DSLHOST_ANSWER_FRESH, 0, 0}, .events = 1, .empty = false, .stale_before = 0},
        {.name = "stale default", .behaviour = {DSLHOST_ANSWER_STALE_FIRST, 0, 0}, .events = 2, .empty = false, .stale_before = 1},
        {.name = "three stale", .behaviour = {DSLHOST_ANSWER_STALE_FIRST, 3, 0}, .events = 4, .empty = false, .stale_before = 3},
        {.name = "stale, delayed", .behaviour = {DSLHOST_ANSWER_STALE_FIRST, 2, 50}, .events = 3, .empty = false, .stale_before = 2},
        {.name = "empty", .behaviour = {DSLHOST_ANSWER_EMPTY, 0, 0}, .events = 1, .empty = true, .stale_before = 0},
        {.name = "fresh, delayed", .behaviour = {DSLHOST_ANSWER_FRESH, 0, 100}, .events = 1, .empty = false, .stale_before = 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RefreshLog log;
        // The manager keeps a pointer to this round's log, so the refresh is unset at the end of
        // the loop body before the log goes out of scope.
        dslhost_manager_set_refresh(log_refresh, &log);
        dslhost_manager_set_behaviour(&c.behaviour);
        // The sent counter runs on across the cases, so each case measures from its own starting
        // point.
        unsigned sent_before = dslhost_manager_events_sent();

        int handle = qel_event_register20("libdslremotemgmt", 1, 16);
        ASSERT_GE(handle, 1);
        int fd = qel_event_get_fd(handle);
        static char buf[kReadMax];
        for (unsigned i = 0; i < c.events; ++i) {
            ASSERT_TRUE(readable(fd, 5000)) << "event " << i;
            ssize_t n = read(fd, buf, sizeof buf);
            bool last = i + 1 == c.events;
            if (last && c.empty)
                EXPECT_EQ(n, 0);
            else
                EXPECT_GT(n, 0) << "event " << i;
        }
        // Nothing more, and not the end of the connection either: a 0-byte
        // event is an event, not a hang-up.
        EXPECT_FALSE(readable(fd, 200));
        EXPECT_EQ(log.refreshes, 1u);
        // For "three stale" the refresh must have seen exactly 3 events sent since the start of
        // the case; a refresh made after the last event would give 4.
        EXPECT_EQ(log.events_before_first - sent_before, c.stale_before);
        EXPECT_EQ(qel_event_release(handle), 0);
        dslhost_manager_set_refresh(nullptr, nullptr);
    }
}

TEST_F(PlatformTest, NeverAnswerAcceptsButSendsNothing) {
    const dslhost_behaviour never = {DSLHOST_ANSWER_NEVER, 0, 0};
    dslhost_manager_set_behaviour(&never);
    unsigned char *area = attach();
    dslhost_set_last_update_ms(77);

    int handle = qel_event_register20("libdslremotemgmt", 1, 16);
    ASSERT_GE(handle, 1);
    int fd = qel_event_get_fd(handle);
    EXPECT_FALSE(readable(fd, 700));
    // The stamp written above is still there, so no refresh ran either.
    EXPECT_EQ(last_update(area, 0), 77u);

    // Non-blocking: a read with nothing queued fails at once with EAGAIN.
    ASSERT_EQ(qel_event_set_non_blocking(handle), 0);
    char c;
    errno = 0;
    EXPECT_EQ(read(fd, &c, 1), -1);
    EXPECT_EQ(errno, EAGAIN);
    EXPECT_EQ(qel_event_release(handle), 0);
}

TEST_F(PlatformTest, RefusedRegistrationReturnsZeroAndLeavesNoHandle) {
    const dslhost_behaviour refuse = {DSLHOST_ANSWER_REFUSE, 0, 0};
    dslhost_manager_set_behaviour(&refuse);
    EXPECT_EQ(qel_event_register20("libdslremotemgmt", 1, 16), 0);
    // A refused registration still counts as one that reached the manager.
    EXPECT_EQ(dslhost_manager_registrations(), 1u);
    EXPECT_EQ(qel_event_get_fd(1), -1);
}

TEST_F(PlatformTest, RegistrationFailsWithoutAManager) {
    stop_manager();
    EXPECT_LT(qel_event_register20("libdslremotemgmt", 1, 16), 0);
}

// A socket that accepts connections but never answers: the registration
// gives up after its bounded wait.
TEST_F(PlatformTest, RegistrationGivesUpOnAManagerThatDoesNotAnswer) {
    // The manager has to go first, because the test binds its own socket at the path event.sock.
    stop_manager();
    std::string path = dir_ + "/event.sock";
    // SOCK_SEQPACKET keeps message boundaries.
    int mute = socket(AF_UNIX, SOCK_SEQPACKET, 0);
    ASSERT_GE(mute, 0);
    struct sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    ASSERT_EQ(bind(mute, reinterpret_cast<struct sockaddr *>(&addr), sizeof addr), 0);
    // Nothing ever calls accept: the kernel completes the connection from the backlog, so
    // connecting works and only the reply is missing.
    ASSERT_EQ(listen(mute, 4), 0);
    EXPECT_EQ(qel_event_register20("libdslremotemgmt", 1, 16), -1);
    close(mute);
    unlink(path.c_str());
}

TEST_F(PlatformTest, ConcurrentRegistrationsHaveTheirOwnHandlesAndEvents) {
    int a = qel_event_register20("first", 1, 16);
    int b = qel_event_register20("second", 1, 16);
    ASSERT_GE(a, 1);
    ASSERT_GE(b, 1);
    EXPECT_NE(a, b);
    int fa = qel_event_get_fd(a), fb = qel_event_get_fd(b);
    EXPECT_NE(fa, fb);
    char buf[64];
    ASSERT_TRUE(readable(fa, 5000));
    ASSERT_TRUE(readable(fb, 5000));
    EXPECT_GT(read(fa, buf, sizeof buf), 0);
    EXPECT_GT(read(fb, buf, sizeof buf), 0);
    EXPECT_EQ(qel_event_release(a), 0);
    // Releasing the first handle must leave the second one's descriptor registered.
    EXPECT_EQ(dslhost_is_event_fd(fb), 1);
    EXPECT_EQ(qel_event_release(b), 0);
    EXPECT_EQ(dslhost_manager_registrations(), 2u);
}

TEST_F(PlatformTest, UnknownHandlesAreRefused) {
    // Covers negative, zero and positive values; 1 is a handle that could be valid, but nothing
    // has been registered in this test.
    for (int h : {-1, 0, 1, 65, 1000}) {
        EXPECT_EQ(qel_event_get_fd(h), -1) << h;
        EXPECT_EQ(qel_event_set_non_blocking(h), -1) << h;
        EXPECT_EQ(qel_event_release(h), -1) << h;
    }
    EXPECT_EQ(dslhost_is_event_fd(-1), 0);
    // Descriptor 0 is a possible descriptor number, but not one the event service handed out.
    EXPECT_EQ(dslhost_is_event_fd(0), 0);
}

// The journal keeps the calls in order with what they were given and what
// they returned, as a refresh makes them.
TEST_F(PlatformTest, JournalRecordsARefreshsCallsInOrder) {
    attach();
    // Comes after attach so that the journal starts with the reader lock.
    dslhost_journal_clear();
    dsl_shared_memory_interface_reader_lock("qelDslRemoteMgmtIf_updatePortInfoData");
    dsl_shared_memory_interface_reader_unlock("qelDslRemoteMgmtIf_updatePortInfoData");
    int handle = qel_event_register20("libdslremotemgmt", 1, 16);
    ASSERT_GE(handle, 1);
    qel_event_set_non_blocking(handle);
    int fd = qel_event_get_fd(handle);
    qel_event_release(handle);

    // Built after the calls because the expected handle and descriptor are known only at run time.
    // The descriptor is compared as a number, so its having been released does not matter.
    struct Want {
        dslhost_call_kind kind;
        const char *text;
        int64_t a0, a1;
        int64_t result;
    } want[] = {
        {DSLHOST_CALL_READER_LOCK, "qelDslRemoteMgmtIf_updatePortInfoData", 0, 0, 0},
        {DSLHOST_CALL_READER_UNLOCK, "qelDslRemoteMgmtIf_updatePortInfoData", 0, 0, 0},
        {DSLHOST_CALL_EVENT_REGISTER, "libdslremotemgmt", 1, 16, handle},
        {DSLHOST_CALL_EVENT_NON_BLOCKING, "", handle, 0, 0},
        {DSLHOST_CALL_EVENT_GET_FD, "", handle, 0, fd},
        {DSLHOST_CALL_EVENT_RELEASE, "", handle, 0, 0},
    };
    std::vector<dslhost_call> got = journal();
    // Fatal, since the loop indexes both lists by the same position.
    ASSERT_EQ(got.size(), std::size(want));
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].kind, want[i].kind);
        EXPECT_STREQ(got[i].text, want[i].text);
        EXPECT_EQ(got[i].args[0], want[i].a0);
        EXPECT_EQ(got[i].args[1], want[i].a1);
        EXPECT_EQ(got[i].result, want[i].result);
    }
    dslhost_journal_clear();
    EXPECT_EQ(dslhost_journal_count(), 0u);
    dslhost_call out;
    // With the journal empty even index 0 is out of range.
    EXPECT_EQ(dslhost_journal_get(0, &out), -1);
}
