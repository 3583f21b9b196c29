// Hostile shared memory with guard pages on: the host platform maps the
// library's view of the port area between inaccessible pages, so a read
// outside the area faults at once. Every getter and the KPI update run over
// areas full of nonsense (all ones, random bytes, indices past their ends,
// texts without terminators) for ports inside and outside the area and for
// every statistics type; none of them may fault.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "frame/frame.h"
#include "reliability/reliability_support.h"
#include "support/sim_fixture.h"

namespace {

constexpr size_t kAreaSize = size_t{DSL_REMOTE_MGMT_MAX_PORTS} * DSL_SHM_PORT_BLOCK_SIZE;

// Whether the kernel may read a byte at p: a write() from it fails with
// EFAULT when the page is inaccessible, without a signal.
bool readable(const void *p) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    const ssize_t n = write(fds[1], p, 1);
    const int err = errno;
    close(fds[0]);
    close(fds[1]);
    return n == 1 || err != EFAULT;
}

class GuardTest : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        if (HasFatalFailure()) return;
        attach_shm();
    }
};

TEST_F(GuardTest, TheLibrarysViewOfTheAreaIsFencedOnBothSides) {
    const unsigned char *area = gpDslShmData;
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(readable(area));
    EXPECT_TRUE(readable(area + kAreaSize - 1));
    EXPECT_FALSE(readable(area + kAreaSize)) << "no guard right after the last block";
    // Before the first block the port pages' slack lies, then the guard.
    const long page = sysconf(_SC_PAGESIZE);
    const auto first = reinterpret_cast<uintptr_t>(area) / page * page;
    EXPECT_FALSE(readable(reinterpret_cast<const void *>(first - 1))) << "no guard before the port pages";
}

// ---- hostile areas ------------------------------------------------------------

uint32_t xorshift(uint32_t &s) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

struct Hostile {
    const char *name;
    void (*fill)(uint8_t *block, unsigned port);
};

void put_u16(uint8_t *p, uint16_t v) { std::memcpy(p, &v, sizeof v); }

const Hostile kHostile[] = {
    {"all zero", [](uint8_t *b, unsigned) { std::memset(b, 0, DSL_SHM_PORT_BLOCK_SIZE); }},
    {"all ones", [](uint8_t *b, unsigned) { std::memset(b, 0xFF, DSL_SHM_PORT_BLOCK_SIZE); }},
    {"random",
     [](uint8_t *b, unsigned port) {
         uint32_t s = 0x9E3779B9u + port;
         for (size_t i = 0; i < DSL_SHM_PORT_BLOCK_SIZE; ++i) b[i] = static_cast<uint8_t>(xorshift(s));
     }},
    {"indices just past their ends",
     [](uint8_t *b, unsigned) {
         std::memset(b, 0x7F, DSL_SHM_PORT_BLOCK_SIZE);
         put_u16(b + DSL_SHM_OFF_DAY_INDEX, DSL_SHM_HISTORY_DAYS);
         put_u16(b + DSL_SHM_OFF_HOUR_INDEX, DSL_SHM_HISTORY_HOURS);
     }},
    {"every enumeration index at its largest",
     [](uint8_t *b, unsigned) {
         std::memset(b, 'A', DSL_SHM_PORT_BLOCK_SIZE);  // no text is terminated anywhere
         for (uint32_t off : {2u, 3u, 33u, 5469u, 5472u, 5484u, 5496u, 5520u}) b[off] = 0xFF;
         put_u16(b + DSL_SHM_OFF_DAY_INDEX, 0xFFFF);
         put_u16(b + DSL_SHM_OFF_HOUR_INDEX, 0xFFFF);
     }},
};

TEST_F(GuardTest, GettersAndTheKpiUpdateReadNothingOutsideAHostileArea) {
    static DslTr69ConfigRecord config;
    static DslTr69StatsRecord stats;
    static DslTr69TestParamsRecord testParams;
    static DslTr69WeekStatsRecord week;
    const uint32_t ports[] = {0, 1, DSL_REMOTE_MGMT_MAX_PORTS, 7, UINT32_MAX};
    const uint32_t types[] = {0, 1, 2, 3, 4, 5, 6, 7, 0x80000000u, UINT32_MAX};
    const int32_t kpiPorts[] = {0, 1, 2, -1, INT32_MIN, INT32_MAX};
    unsigned calls = 0;

    for (const Hostile &h : kHostile) {
        SCOPED_TRACE(h.name);
        dslhost_write_lock();
        for (unsigned p = 0; p < dslhost_area_ports(); ++p) h.fill(dslhost_port(p), p);
        dslhost_write_unlock();
        mark_fresh();  // the refresh would only overwrite the pattern's update time

        for (uint32_t port : ports) {
            SCOPED_TRACE("port " + std::to_string(port));
            const int want = port < DSL_REMOTE_MGMT_MAX_PORTS ? 0 : -1;
            // Fresh data of any content is fresh; a refused port read nothing.
            const int fresh = want == 0 ? 1 : 0;
            EXPECT_EQ(getQelDslRemoteMgmtIfTR69WANDSLConfigPerPort(port, &config), want);
            EXPECT_EQ(dsl_remote_mgmt_last_read_fresh(), fresh);
            for (uint32_t type : types) {
                EXPECT_EQ(getQelDslRemoteMgmtIfTR69WANDSLStatsPerPort(port, &stats, type), want);
                ++calls;
            }
            EXPECT_EQ(getQelDslRemoteMgmtIfTR69WANDSLTestParamsPerPort(port, &testParams), want);
            EXPECT_EQ(dsl_remote_mgmt_last_read_fresh(), fresh);
            EXPECT_EQ(getQelDslRemoteMgmtIfTR69WANDSLWeekStatsPerPort(port, &week), want);
            EXPECT_EQ(dsl_remote_mgmt_last_read_fresh(), fresh);
            calls += 3;
        }
        for (int32_t port : kpiPorts) {
            SCOPED_TRACE("KPI port " + std::to_string(port));
            const int32_t code = dsl_remote_mgmt_kpi_update(port, gpDslShmData);
            // No channel is open: 64 on top of what building gave.
            const bool inArea = port == 0 || port == 1;
            EXPECT_EQ(code, inArea ? 64 : 0x10000 | 64);
            EXPECT_TRUE(reliability::parses(g_buf)) << g_buf;
            ++calls;
        }
    }
    reliability::figure("hostile_calls", calls);
}

// ---- a read outside faults ---------------------------------------------------

class GuardDeathTest : public GuardTest {
protected:
    void SetUp() override {
        GuardTest::SetUp();
        if (HasFatalFailure()) return;
        // Death tests fork; no manager thread then.
        dslhost_manager_stop();
        manager_running_ = false;
        GTEST_FLAG_SET(death_test_style, "fast");
    }
};

TEST_F(GuardDeathTest, AConverterReadingPastTheAreaFaults) {
    const uint8_t *lastBlock = gpDslShmData + DSL_SHM_PORT_BLOCK_SIZE;
    uint8_t out[4] = {};
    // The block's last word reads; the word after it lies in the guard page.
    const DslRemoteMgmtMapEntry last{.srcOffset = DSL_SHM_PORT_BLOCK_SIZE - 4, .srcSize = 4, .dstOffset = 0,
                                     .dstSize = 4, .converter = nullptr, .arg = {.number = 0}};
    const DslRemoteMgmtMapEntry past = {.srcOffset = DSL_SHM_PORT_BLOCK_SIZE, .srcSize = 4, .dstOffset = 0,
                                        .dstSize = 4, .converter = nullptr, .arg = {.number = 0}};
    EXPECT_EQ(dsl_remote_mgmt_utils_NumberToUInt(&last, lastBlock, out), 0);
    EXPECT_DEATH(dsl_remote_mgmt_utils_NumberToUInt(&past, lastBlock, out), "");
}

TEST_F(GuardDeathTest, ReadingBeforeThePortPagesFaults) {
    const long page = sysconf(_SC_PAGESIZE);
    const auto first = reinterpret_cast<uintptr_t>(gpDslShmData) / page * page;
    const auto *before = reinterpret_cast<const uint8_t *>(first - 4);
    uint8_t out[4] = {};
    const DslRemoteMgmtMapEntry row{.srcOffset = 0, .srcSize = 4, .dstOffset = 0, .dstSize = 4,
                                    .converter = nullptr, .arg = {.number = 0}};
    EXPECT_DEATH(dsl_remote_mgmt_utils_NumberToUInt(&row, before, out), "");
}

}  // namespace
