// The shared-memory area and the DSL shared-memory interface: creation,
// registration and layout, the reader lock, the clocks.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include "platform_fixture.h"

namespace {

// Drives the area from both ends: dslhost_ calls act as the manager that creates, writes and
// removes it, while dsl_shared_memory_interface_ calls act as the library that maps and locks it.
// The tests check that a write on one side shows on the other at the expected offset, that
// accesses outside the port blocks are stopped, and that readers and the writer exclude each other
// across threads and processes. Lock tests hold one side, start the other, then release before
// joining. The clock tests need no area and set the monotonic time themselves.
constexpr size_t kTwoPorts = 2 * size_t{DSL_SHM_PORT_BLOCK_SIZE};

size_t page_size() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }

// EXPECT, not ASSERT: gtest's fatal assertions only compile in functions that return void.
std::string object_name() {
    char name[128];
    EXPECT_EQ(dslhost_area_name(name, sizeof name), 0);
    return name;
}

}  // namespace

TEST_F(PlatformNoManagerTest, AreaIsOwnerOnlyAndGoneAfterRemove) {
    int fd = dslhost_area_open(O_RDONLY);
    ASSERT_GE(fd, 0);
    struct stat st {};
    ASSERT_EQ(fstat(fd, &st), 0);
    close(fd);
    // The mask keeps the setuid, setgid and sticky bits along with the permissions, so none of
    // those may be set either.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_uid, geteuid());
    EXPECT_EQ(dslhost_area_exists(), 1);

    ASSERT_EQ(dslhost_area_remove(), 0);
    EXPECT_EQ(dslhost_area_exists(), 0);
    EXPECT_LT(dslhost_area_open(O_RDONLY), 0);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(PlatformNoManagerTest, AreaWithFewerPortsThanTheLibraryReadsIsRefused) {
    for (unsigned ports : {0u, 1u}) {
        // Cleared each round, so the EINVAL left by 0 ports cannot satisfy the check for 1 port.
        errno = 0;
        EXPECT_EQ(dslhost_area_create(ports), -1) << ports;
        EXPECT_EQ(errno, EINVAL) << ports;
    }
    ASSERT_EQ(dslhost_area_create(3), 0);
    EXPECT_EQ(dslhost_area_ports(), 3u);
    EXPECT_NE(dslhost_port(2), nullptr);
    EXPECT_EQ(dslhost_port(3), nullptr);
}

TEST_F(PlatformNoManagerTest, RegisterFailsWithoutAnArea) {
    ASSERT_EQ(dslhost_area_remove(), 0);
    // Starts as a non-null address, so the failure has to be reported by the return value and not
    // by a null pointer.
    unsigned char *area = reinterpret_cast<unsigned char *>(&area);
    EXPECT_LT(dsl_shared_memory_interface_register(&area), 0);
    // Nothing held: unregister is harmless, even twice, and there is no lock.
    EXPECT_EQ(dsl_shared_memory_interface_unregister(), 0);
    EXPECT_EQ(dsl_shared_memory_interface_unregister(), 0);
    EXPECT_NE(dsl_shared_memory_interface_reader_lock("t"), 0);
}

TEST_F(PlatformNoManagerTest, TwoRuntimeDirectoriesNeverShareAnArea) {
    std::string first = object_name();
    std::string other = dir_ + "/other";
    ASSERT_EQ(dslhost_set_runtime_dir(other.c_str()), 0);
    char none[128];
    EXPECT_EQ(dslhost_area_name(none, sizeof none), -1);  // no name before an area
    EXPECT_EQ(dslhost_area_exists(), 0);
    ASSERT_EQ(dslhost_area_create(2), 0);
    EXPECT_NE(object_name(), first);
    // Removal acts on the current runtime directory, so this comes before switching back; the
    // first area must survive it under its old name.
    ASSERT_EQ(dslhost_area_remove(), 0);
    ASSERT_EQ(dslhost_set_runtime_dir(dir_.c_str()), 0);
    EXPECT_EQ(dslhost_area_exists(), 1);
    EXPECT_EQ(object_name(), first);
}

TEST_F(PlatformNoManagerTest, RegisteredAreaShowsTheManagersBlocksEndingOnAPage) {
    unsigned char *area = attach();
    ASSERT_NE(area, nullptr);
    // The end of the blocks is page aligned, not necessarily their start, so the first byte past
    // port 1 lies on another page.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(area + kTwoPorts) % page_size(), 0u);

    const uint8_t bytes[3] = {0xA1, 0xB2, 0xC3};
    dslhost_port_write(1, 5, bytes, sizeof bytes);
    dslhost_port_write_u8(1, DSL_SHM_OFF_TRAINED_MODE, 0x5A);
    dslhost_port_write_u16(0, DSL_SHM_OFF_DAY_INDEX, 0x1234);
    dslhost_port_write_u32(1, DSL_SHM_OFF_DSLAM_VENDOR_ID, 0xDEADBEEFu);
    dslhost_set_last_update_ms(0x01020304u);

    const unsigned char *p1 = area + DSL_SHM_PORT_BLOCK_SIZE;
    EXPECT_EQ(std::memcmp(p1 + 5, bytes, sizeof bytes), 0);
    EXPECT_EQ(p1[DSL_SHM_OFF_TRAINED_MODE], 0x5A);
    uint16_t day = 0;
    // Copied out because a field's offset need not suit the alignment of its type.
    std::memcpy(&day, area + DSL_SHM_OFF_DAY_INDEX, sizeof day);
    EXPECT_EQ(day, 0x1234);
    uint32_t vendor = 0;
    std::memcpy(&vendor, p1 + DSL_SHM_OFF_DSLAM_VENDOR_ID, sizeof vendor);
    EXPECT_EQ(vendor, 0xDEADBEEFu);
    EXPECT_EQ(last_update(area, 0), 0x01020304u);
    EXPECT_EQ(last_update(area, 1), 0u);
}

TEST_F(PlatformNoManagerTest, PortWritesOutsideABlockAreIgnored) {
    unsigned char *area = attach();
    ASSERT_NE(area, nullptr);
    // Covers the last two bytes of port 0 and the first two of port 1. The write must be dropped
    // whole, not cut short, since the loop below also expects port 0's tail to be zero.
    dslhost_port_write_u32(0, DSL_SHM_PORT_BLOCK_SIZE - 2, 0xFFFFFFFFu);  // would spill into port 1
    dslhost_port_write_u32(2, 0, 0xFFFFFFFFu);                            // no such port
    for (size_t i = 0; i < kTwoPorts; ++i) ASSERT_EQ(area[i], 0) << i;
}

TEST_F(PlatformNoManagerTest, RegisteredPortAreaIsReadOnlyAndGuarded) {
    // The fast style forks without running the test again, so the child inherits this mapping and
    // the addresses computed below.
    GTEST_FLAG_SET(death_test_style, "fast");
    unsigned char *area = attach();
    ASSERT_NE(area, nullptr);
    // Rounds the blocks up to whole pages: with 4096-byte pages, 5000 bytes would take 8192.
    // Counting back that far from the end gives the mapping's first page, and one byte less is
    // outside it.
    size_t pages = (kTwoPorts + page_size() - 1) / page_size() * page_size();
    volatile unsigned char *end = area + kTwoPorts;
    volatile unsigned char *before = area + kTwoPorts - pages - 1;
    volatile unsigned char *first = area;
    EXPECT_DEATH(*first = 1, "");
    EXPECT_DEATH((void)*end, "");
    EXPECT_DEATH((void)*before, "");
}

// The reader side of the lock, held in another process, keeps the manager's
// writer out: the lock is process-shared, not a lock of one process.
TEST_F(PlatformNoManagerTest, ReaderLockInAnotherProcessHoldsOffTheWriter) {
    // One pipe tells the parent that the lock is held, the other tells the child to let go. Both
    // must exist before the fork to be shared.
    int held[2], release[2];
    ASSERT_EQ(pipe(held), 0);
    ASSERT_EQ(pipe(release), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        unsigned char *area = nullptr;
        char c = 0;
        // Each failing step has its own exit code, and _exit keeps the child from running the
        // parent's gtest teardown.
        if (dsl_shared_memory_interface_register(&area) != 0) _exit(2);
        if (dsl_shared_memory_interface_reader_lock("child") != 0) _exit(3);
        if (write(held[1], "h", 1) != 1) _exit(4);
        if (read(release[0], &c, 1) != 1) _exit(5);
        uint32_t seen = 0;
        std::memcpy(&seen, area + DSL_SHM_OFF_LAST_UPDATE_MS, sizeof seen);
        dsl_shared_memory_interface_reader_unlock("child");
        _exit(seen == 0 ? 0 : 6);  // the writer did not get in while held
    }
    char c = 0;
    ASSERT_EQ(read(held[0], &c, 1), 1);

    std::atomic<bool> written{false};
    std::thread writer([&] {
        dslhost_set_last_update_ms(42);
        written = true;
    });
    // Gives the writer time to reach the lock. The child holds it until the byte below is sent, so
    // a slow thread start cannot fail the check.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(written);
    // Must come before the join, because the writer cannot finish while the child waits for this
    // byte.
    ASSERT_EQ(write(release[1], "r", 1), 1);
    writer.join();
    EXPECT_TRUE(written);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(PlatformNoManagerTest, WriterLockHoldsOffTheReader) {
    unsigned char *area = attach();
    ASSERT_NE(area, nullptr);
    dslhost_write_lock();
    std::atomic<bool> locked{false};
    std::thread reader([&] {
        dsl_shared_memory_interface_reader_lock("reader");
        locked = true;
        dsl_shared_memory_interface_reader_unlock("reader");
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(locked);
    dslhost_write_unlock();
    reader.join();
    EXPECT_TRUE(locked);
}

TEST_F(PlatformNoManagerTest, ReaderUnlockWithoutALockIsRefused) {
    ASSERT_NE(attach(), nullptr);
    EXPECT_NE(dsl_shared_memory_interface_reader_unlock("t"), 0);
    // Read locks nest: two locks need two unlocks, and the third unlock is refused like the one
    // made before any lock.
    EXPECT_EQ(dsl_shared_memory_interface_reader_lock("t"), 0);
    EXPECT_EQ(dsl_shared_memory_interface_reader_lock("t"), 0);
    EXPECT_EQ(dsl_shared_memory_interface_reader_unlock("t"), 0);
    EXPECT_EQ(dsl_shared_memory_interface_reader_unlock("t"), 0);
    EXPECT_NE(dsl_shared_memory_interface_reader_unlock("t"), 0);
    // The writer gets in again: nothing is left held.
    dslhost_set_last_update_ms(7);
}

// The stamp is in seconds and the clock in milliseconds, cut down to whole seconds. The difference
// is taken modulo 2^32: 3000 ms is 3 s, and 3 - 0xFFFFFFFE gives 5, while 10 - 11 gives
// 0xFFFFFFFF.
TEST(PlatformClock, ElapsedSecondsFromAStampAtAnyAlignment) {
    struct Case {
        const char *name;
        uint64_t now_ms;
        uint32_t stamp;
        uint32_t expected;
    } cases[] = {
        {.name = "five seconds ago", .now_ms = 1000500, .stamp = 995, .expected = 5},
        {.name = "same second", .now_ms = 100999, .stamp = 100, .expected = 0},
        {.name = "across the 2^32 wrap", .now_ms = 3000, .stamp = 0xFFFFFFFEu, .expected = 5},
        {.name = "stamp ahead wraps", .now_ms = 10000, .stamp = 11, .expected = 0xFFFFFFFFu},
    };
    for (const Case &c : cases) {
        seams::set_monotonic_ms(c.now_ms);
        for (size_t align = 0; align < 4; ++align) {
            unsigned char buf[8] = {};
            std::memcpy(buf + align, &c.stamp, sizeof c.stamp);
            EXPECT_EQ(dsl_shared_memory_interface_utils_get_ElapsedSecs(buf + align, 0), c.expected)
                << c.name << ", offset " << align;
        }
    }
    seams::clear_monotonic();
}

TEST(PlatformClock, NowFollowsTheInterposedMonotonicClockAndWraps) {
    seams::set_monotonic_ms((uint64_t{1} << 32) + 7);
    EXPECT_EQ(dslhost_now_ms(), 7u);
    // Seconds come from the full 64-bit time, giving 4294967; dividing the wrapped 7 ms would give
    // 0.
    EXPECT_EQ(dslhost_now_secs(), static_cast<uint32_t>(((uint64_t{1} << 32) + 7) / 1000));
    seams::set_monotonic_ms(123456789);
    EXPECT_EQ(dslhost_now_ms(), 123456789u);
    EXPECT_EQ(dslhost_now_secs(), 123456u);
    seams::clear_monotonic();
}
