// The area's lock against holders that die or stall inside their section,
// and the area's memory shrinking under its readers and its writer.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform_fixture.h"
#include "qel_event.h"
#include "qelipc.h"

namespace {

using Clock = std::chrono::steady_clock;

enum class Section { Reader, Writer };

// A child process that takes one side of the lock and then waits, until it
// is killed or stopped, inside its section.
pid_t hold_in_child(Section side) {
    int held[2];
    if (pipe(held) != 0) return -1;
    pid_t child = fork();
    if (child == 0) {
        int rc;
        if (side == Section::Reader) {
            unsigned char *area = nullptr;
            bool registered = dsl_shared_memory_interface_register(&area) == 0;
            rc = registered ? dsl_shared_memory_interface_reader_lock("child") : -1;
        } else {
            rc = dslhost_write_lock();
            dslhost_port(0)[DSL_SHM_OFF_LAST_UPDATE_MS] = 0x5a;  // a part-written update
        }
        if (rc != 0 || write(held[1], "h", 1) != 1) _exit(2);
        for (;;) pause();
    }
    close(held[1]);
    char c = 0;
    bool ok = child > 0 && read(held[0], &c, 1) == 1;
    close(held[0]);
    return ok ? child : -1;
}

// The other side of the lock, taken in this process: whether it was taken,
// and how long it took.
struct Taken {
    bool held;
    int error;
    double seconds;
};

Taken take_side(Section side) {
    auto start = Clock::now();
    int rc = side == Section::Writer ? dslhost_write_lock() : dsl_shared_memory_interface_reader_lock("test");
    int e = errno;
    double s = std::chrono::duration<double>(Clock::now() - start).count();
    if (rc == 0) {
        if (side == Section::Writer)
            dslhost_write_unlock();
        else
            dsl_shared_memory_interface_reader_unlock("test");
    }
    return {rc == 0, rc == 0 ? 0 : e, s};
}

Section other(Section s) { return s == Section::Reader ? Section::Writer : Section::Reader; }

// A take that a holder should not have stopped went on at once; one it
// should have stopped timed out after the bounded wait.
void expect_taken(const Taken &t, bool passes) {
    if (passes) {
        EXPECT_TRUE(t.held) << std::strerror(t.error);
        EXPECT_LT(t.seconds, 1.0);
    } else {
        EXPECT_FALSE(t.held);
        EXPECT_EQ(t.error, ETIMEDOUT);
        EXPECT_GE(t.seconds, 2.5);
    }
}

struct HolderCase {
    const char *name;
    Section side;
    int sent;            // the signal the holder gets
    bool reap;           // whether its parent has reaped it
    bool passes;         // whether the other side gets the lock
    bool same_side = false;  // this process asks for the side the child holds
};

void PrintTo(const HolderCase &c, std::ostream *os) { *os << c.name; }

class LockHolderTest : public PlatformNoManagerTest, public ::testing::WithParamInterface<HolderCase> {};

TEST_P(LockHolderTest, AHolderThatDiesStopsNobodyAndOneThatStallsIsWaitedForBoundedly) {
    const HolderCase &c = GetParam();
    unsigned char *area = attach();
    ASSERT_NE(area, nullptr);
    // The reader side of this process must not be the one the child holds.
    dsl_shared_memory_interface_unregister();
    Section taken = c.same_side ? c.side : other(c.side);
    if (c.side == Section::Writer) area = attach();
    pid_t child = hold_in_child(c.side);
    ASSERT_GT(child, 0);
    if (c.side == Section::Reader && taken == Section::Reader) area = attach();
    ASSERT_EQ(kill(child, c.sent), 0);
    if (c.reap) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
    } else {
        // A zombie that nobody reaped yet: no longer running, so no holder.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    Taken t = take_side(taken);
    if (!c.reap || c.sent == SIGSTOP) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    expect_taken(t, c.passes);
    if (!c.passes) {
        EXPECT_LT(t.seconds, 6.0);
    }
    // Whatever happened, the lock works afterwards for both sides.
    if (c.side == Section::Reader && taken != Section::Reader) area = attach();
    EXPECT_EQ(dsl_shared_memory_interface_reader_lock("after"), 0);
    EXPECT_EQ(dsl_shared_memory_interface_reader_unlock("after"), 0);
    EXPECT_EQ(dslhost_write_lock(), 0);
    dslhost_write_unlock();
}

INSTANTIATE_TEST_SUITE_P(
    Holders, LockHolderTest,
    ::testing::Values(
        HolderCase{.name = "reader_killed", .side = Section::Reader, .sent = SIGKILL, .reap = true, .passes = true},
        HolderCase{.name = "reader_zombie", .side = Section::Reader, .sent = SIGKILL, .reap = false, .passes = true},
        HolderCase{.name = "writer_killed", .side = Section::Writer, .sent = SIGKILL, .reap = true, .passes = true},
        HolderCase{.name = "reader_stopped", .side = Section::Reader, .sent = SIGSTOP, .reap = false, .passes = false},
        HolderCase{.name = "writer_stopped", .side = Section::Writer, .sent = SIGSTOP, .reap = false, .passes = false},
        // A writer of another process that stalls holds a writer off
        // boundedly too; a stalled reader holds no other reader off.
        HolderCase{.name = "writer_stopped_against_a_writer", .side = Section::Writer, .sent = SIGSTOP, .reap = false,
                   .passes = false, .same_side = true},
        HolderCase{.name = "reader_stopped_against_a_reader", .side = Section::Reader, .sent = SIGSTOP, .reap = false,
                   .passes = true, .same_side = true}),
    [](const ::testing::TestParamInfo<HolderCase> &i) { return std::string(i.param.name); });

// When a process started, as /proc/PID/stat gives it (field 22); 0 when unread.
unsigned long long started_at(pid_t pid) {
    std::string path = "/proc/" + std::to_string(pid) + "/stat";
    FILE *f = std::fopen(path.c_str(), "re");
    if (!f) return 0;
    char text[512] = {};
    size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    text[n] = '\0';
    const char *p = std::strrchr(text, ')');
    for (int field = 2; p && field < 22; ++field) {
        p = std::strchr(p + 1, ' ');
    }
    return p ? std::strtoull(p + 1, nullptr, 10) : 0;
}

// A child that only waits, until it is killed: a live process whose pid a
// planted holder can name.
pid_t idle_child() {
    pid_t child = fork();
    if (child == 0) {
        for (;;) pause();
    }
    return child;
}

// A holder that died, whose pid a later process has taken: the words name
// the pid of a live process, but with a start time that is not that
// process's. The other side goes on at once; the same pid with the
// process's own start time is a live holder, and waited for boundedly.
struct PlantCase {
    const char *name;
    Section planted;
    bool own_start;  // the planted start is the live process's own
    bool passes;
};

void PrintTo(const PlantCase &c, std::ostream *os) { *os << c.name; }

class PlantedHolderTest : public PlatformNoManagerTest, public ::testing::WithParamInterface<PlantCase> {};

TEST_P(PlantedHolderTest, AHolderIsKnownByItsPidAndItsStartTime) {
    const PlantCase &c = GetParam();
    ASSERT_NE(attach(), nullptr);
    pid_t child = idle_child();
    ASSERT_GT(child, 0);
    unsigned long long start = started_at(child);
    ASSERT_GT(start, 0u);
    int planted = dslhost_lock_plant(c.planted == Section::Writer, child, c.own_start ? start : start + 1);
    Taken t = take_side(other(c.planted));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ASSERT_EQ(planted, 0) << std::strerror(errno);
    expect_taken(t, c.passes);
    // The holder is gone now, whatever its start: both sides go on.
    Taken reader = take_side(Section::Reader);
    Taken writer = take_side(Section::Writer);
    EXPECT_TRUE(reader.held);
    EXPECT_TRUE(writer.held);
}

INSTANTIATE_TEST_SUITE_P(
    Planted, PlantedHolderTest,
    ::testing::Values(
        PlantCase{.name = "reader_pid_taken_by_a_later_process", .planted = Section::Reader, .own_start = false, .passes = true},
        PlantCase{.name = "writer_pid_taken_by_a_later_process", .planted = Section::Writer, .own_start = false, .passes = true},
        PlantCase{.name = "reader_alive", .planted = Section::Reader, .own_start = true, .passes = false},
        PlantCase{.name = "writer_alive", .planted = Section::Writer, .own_start = true, .passes = false}),
    [](const ::testing::TestParamInfo<PlantCase> &i) { return std::string(i.param.name); });

// After a writer died inside its section, the reader sees what it left.
TEST_F(PlatformNoManagerTest, AReaderAfterADeadWriterSeesItsPartWrittenUpdate) {
    unsigned char *area = attach();
    ASSERT_NE(area, nullptr);
    pid_t child = hold_in_child(Section::Writer);
    ASSERT_GT(child, 0);
    ASSERT_EQ(kill(child, SIGKILL), 0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    ASSERT_EQ(dsl_shared_memory_interface_reader_lock("t"), 0);
    EXPECT_EQ(area[DSL_SHM_OFF_LAST_UPDATE_MS], 0x5a);
    dsl_shared_memory_interface_reader_unlock("t");
}

// Readers waiting for a writer that locks again at once still get in.
TEST_F(PlatformNoManagerTest, AWriterThatLocksAgainAtOnceDoesNotStarveTheReaders) {
    unsigned char *area = attach();
    ASSERT_NE(area, nullptr);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        while (!stop) {
            if (dslhost_write_lock() == 0) dslhost_write_unlock();
        }
    });
    unsigned got = 0;
    for (int i = 0; i < 50; ++i) {
        if (dsl_shared_memory_interface_reader_lock("t") == 0) {
            ++got;
            dsl_shared_memory_interface_reader_unlock("t");
        }
    }
    stop = true;
    writer.join();
    EXPECT_EQ(got, 50u);
}

// The object cut short under a registered reader and the manager's writer
// (truncate -s 4096 on it), in an area sealed as the platform makes it and
// in one made as where the system seals none. The sealed one refuses the
// cut, and both go on; the other is cut, and neither faults: both see the
// lock fail, the reader reads zeros, and the failure stays.
class CutShortTest : public PlatformNoManagerTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        PlatformNoManagerTest::SetUp();
        if (!GetParam()) {
            dslhost_area_seals(0);
            ASSERT_EQ(dslhost_area_create(2), 0);
        }
    }
    void TearDown() override {
        dslhost_area_seals(1);
        PlatformNoManagerTest::TearDown();
    }
};

TEST_P(CutShortTest, AnAreaCutShortUnderItsUsersRefusesTheCutOrFailsTheirLocks) {
    const bool sealed = GetParam();
    unsigned char *area = attach();
    ASSERT_NE(area, nullptr);
    ASSERT_EQ(dslhost_write_lock(), 0);
    dslhost_port(1)[100] = 7;
    dslhost_write_unlock();
    int fd = dslhost_area_open(O_RDWR);
    ASSERT_GE(fd, 0);
    int seals = fcntl(fd, F_GET_SEALS);
    EXPECT_EQ(seals >= 0 && (seals & F_SEAL_SHRINK) != 0, sealed);
    int cut = ftruncate(fd, 4096);
    int e = errno;
    close(fd);
    if (sealed) {
        EXPECT_NE(cut, 0);
        EXPECT_EQ(e, EPERM);
        ASSERT_EQ(dsl_shared_memory_interface_reader_lock("t"), 0);
        EXPECT_EQ(area[DSL_SHM_PORT_BLOCK_SIZE + 100], 7);
        EXPECT_EQ(dsl_shared_memory_interface_reader_unlock("t"), 0);
        EXPECT_EQ(dslhost_write_lock(), 0);
        dslhost_write_unlock();
        return;
    }
    ASSERT_EQ(cut, 0);
    EXPECT_NE(dsl_shared_memory_interface_reader_lock("t"), 0);
    EXPECT_EQ(errno, ENXIO);
    EXPECT_EQ(area[DSL_SHM_PORT_BLOCK_SIZE + 100], 0);  // zeros, not SIGBUS
    EXPECT_NE(dsl_shared_memory_interface_reader_unlock("t"), 0);
    EXPECT_NE(dsl_shared_memory_interface_reader_lock("t"), 0);

    EXPECT_NE(dslhost_write_lock(), 0);
    EXPECT_EQ(errno, ENXIO);
    dslhost_set_last_update_ms(9);  // ignored, and harmless
    uint8_t *block = dslhost_port(1);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[100], 0);
}

INSTANTIATE_TEST_SUITE_P(Areas, CutShortTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &i) { return i.param ? "sealed" : "unsealed"; });

// A writer that did not make the area nor attach to it maps it on demand,
// keeping no descriptor: where the system seals none, it looks the object
// up again to check its size as each lock is taken, and a cut fails its
// lock instead of faulting its next write.
TEST_F(PlatformNoManagerTest, AnUnsealedViewMadeOnDemandSeesTheCut) {
    pid_t maker = fork();
    if (maker == 0) {
        dslhost_area_seals(0);
        _exit(dslhost_area_create(2) == 0 ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(waitpid(maker, &status, 0), maker);
    ASSERT_EQ(status, 0);
    dslhost_area_remove();  // this process's own area: its view goes
    ASSERT_EQ(dslhost_write_lock(), 0) << std::strerror(errno);
    dslhost_port(1)[100] = 7;
    dslhost_write_unlock();
    int fd = dslhost_area_open(O_RDWR);
    ASSERT_GE(fd, 0);
    int seals = fcntl(fd, F_GET_SEALS);
    EXPECT_FALSE(seals >= 0 && (seals & F_SEAL_SHRINK) != 0);
    ASSERT_EQ(ftruncate(fd, 4096), 0);
    close(fd);
    EXPECT_NE(dslhost_write_lock(), 0);
    EXPECT_EQ(errno, ENXIO);
    uint8_t *block = dslhost_port(1);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[100], 0);  // zeros, not SIGBUS
}

}  // namespace

namespace {

// The manager answers the bus and the event service in one loop, and tries
// the lock there only briefly: a reader stopped inside its section (a
// debugged agent) delays the refreshes it holds off, and nothing else.
class StoppedReaderTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        reader_ = hold_in_child(Section::Reader);
        ASSERT_GT(reader_, 0);
        ASSERT_EQ(kill(reader_, SIGSTOP), 0);
    }
    void TearDown() override {
        end_reader();
        PlatformTest::TearDown();
    }
    void end_reader() {
        if (reader_ <= 0) return;
        kill(reader_, SIGKILL);
        waitpid(reader_, nullptr, 0);
        reader_ = 0;
    }
    // Registrations whose refreshes the stopped reader holds off.
    std::vector<int> register_pending(int n) {
        std::vector<int> handles;
        for (int i = 0; i < n; ++i) {
            int h = qel_event_register20("libdslremotemgmt", 1, 16);
            EXPECT_GE(h, 1) << "registration " << i << " unanswered";
            if (h >= 1) handles.push_back(h);
        }
        return handles;
    }
    pid_t reader_ = 0;
};

TEST_F(StoppedReaderTest, TheBusAnswersWithinItsClientsTimeoutWhileRefreshesWait) {
    std::vector<int> handles = register_pending(3);
    for (int i = 0; i < 5; ++i) {
        auto start = Clock::now();
        qelipc_client *c = qelipc_create("probe");
        double s = std::chrono::duration<double>(Clock::now() - start).count();
        ASSERT_NE(c, nullptr) << "request " << i << " unanswered after " << s << " s";
        EXPECT_LT(s, 0.5);
        qelipc_destroy(c);
        start = Clock::now();
        EXPECT_EQ(dslhost_notify("SOMETHING"), 0);
        EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 0.5);
    }
    // A refresh that never had the lock is refused in the end: the
    // registration ends without an event.
    for (int h : handles) {
        int fd = qel_event_get_fd(h);
        ASSERT_TRUE(readable(fd, 8000));
        char buf[64];
        EXPECT_EQ(read(fd, buf, sizeof buf), 0);
        qel_event_release(h);
    }
}

TEST_F(StoppedReaderTest, ARefreshHeldOffIsAnsweredOnceTheLockIsFree) {
    std::vector<int> handles = register_pending(2);
    end_reader();  // dies in its section: the next try clears its slot
    for (int h : handles) {
        int fd = qel_event_get_fd(h);
        ASSERT_TRUE(readable(fd, 5000));
        char buf[64];
        EXPECT_GT(read(fd, buf, sizeof buf), 0);
        qel_event_release(h);
    }
}

}  // namespace
