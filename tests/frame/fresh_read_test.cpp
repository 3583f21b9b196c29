// What dsl_remote_mgmt_last_read_fresh() tells after each getter: fresh only
// when the block was read under the reader lock after a refresh that found
// or got fresh data; and a getter whose reader lock fails reads nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "frame/frame.h"
#include "support/seams.h"
#include "support/sim_fixture.h"

namespace {

constexpr uint32_t kMarker = 0x00C0FFEEu;

// One getter kind: calls it for a port into a record of its own, and tells
// whether the record holds the planted marker and whether it is all zero.
struct Getter {
    const char *name;
    const char *tag;
    size_t size;
    int (*call)(uint32_t port, void *out);
    uint32_t (*marker)(const void *record);
};

const Getter kGetters[] = {
    {"config", "getQelDslRemoteMgmtIfTR69WANDSLConfigPerPort", sizeof(DslTr69ConfigRecord),
     [](uint32_t port, void *out) {
         return getQelDslRemoteMgmtIfTR69WANDSLConfigPerPort(port, static_cast<DslTr69ConfigRecord *>(out));
     },
     [](const void *r) { return static_cast<const DslTr69ConfigRecord *>(r)->Value16; }},
    {"stats", "getQelDslRemoteMgmtIfTR69WANDSLStatsPerPort", sizeof(DslTr69StatsRecord),
     [](uint32_t port, void *out) {
         return getQelDslRemoteMgmtIfTR69WANDSLStatsPerPort(port, static_cast<DslTr69StatsRecord *>(out),
                                                            DSL_STATS_TYPE_TOTAL);
     },
     [](const void *r) { return static_cast<const DslTr69StatsRecord *>(r)->stat0; }},
    {"test_params", "getQelDslRemoteMgmtIfTR69WANDSLTestParamsPerPort", sizeof(DslTr69TestParamsRecord),
     [](uint32_t port, void *out) {
         return getQelDslRemoteMgmtIfTR69WANDSLTestParamsPerPort(port,
                                                                 static_cast<DslTr69TestParamsRecord *>(out));
     },
     [](const void *r) { return static_cast<uint32_t>(static_cast<const DslTr69TestParamsRecord *>(r)->HLOGMTds); }},
    {"week_stats", "getQelDslRemoteMgmtIfTR69WANDSLWeekStatsPerPort", sizeof(DslTr69WeekStatsRecord),
     [](uint32_t port, void *out) {
         return getQelDslRemoteMgmtIfTR69WANDSLWeekStatsPerPort(port, static_cast<DslTr69WeekStatsRecord *>(out));
     },
     [](const void *r) { return static_cast<const DslTr69WeekStatsRecord *>(r)->hours[0].crc_ds; }},
};

class FreshReadTest : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        if (HasFatalFailure()) return;
        attach_shm();
        open_log();
        for (unsigned p = 0; p < DSL_REMOTE_MGMT_MAX_PORTS; ++p) {
            dslhost_port_write_u32(p, offsetof(DslShmPortData, value16), kMarker);
            dslhost_port_write_u32(p, offsetof(DslShmPortData, totalStat0), kMarker);
            dslhost_port_write_u16(p, offsetof(DslShmPortData, hlogMeasTime), 0xBEEF);
            dslhost_port_write_u32(p, DSL_SHM_OFF_HISTORY + offsetof(DslIntervalStats, crc_ds), kMarker);
        }
        seams::set_monotonic_ms(50000000, /*ticking=*/true);
    }
    static uint32_t expected(const Getter &g) { return std::strcmp(g.name, "test_params") == 0 ? 0xBEEF : kMarker; }
    void stale() { dslhost_set_last_update_ms(dslhost_now_ms() - 60000); }
    // A record full of ones, so that a getter that leaves it alone shows.
    std::unique_ptr<uint8_t[]> record(const Getter &g) {
        auto r = std::make_unique<uint8_t[]>(g.size);
        std::memset(r.get(), 0xFF, g.size);
        return r;
    }
    void behave(dslhost_answer answer) {
        dslhost_behaviour b{};
        b.answer = answer;
        dslhost_manager_set_behaviour(&b);
    }
};

TEST_F(FreshReadTest, NothingIsFreshBeforeTheFirstGetter) { EXPECT_EQ(dsl_remote_mgmt_last_read_fresh(), 0); }

// Data the manager stamped within the limit, or refreshed on request, is
// fresh; a registration refused, no answer at all or a manager gone is not.
TEST_F(FreshReadTest, EachGetterTellsWhetherItsRefreshFoundFreshData) {
    struct Case {
        const char *name;
        bool stale;
        dslhost_answer answer;
        int fresh;
    } cases[] = {
        {"stamped within the limit", false, DSLHOST_ANSWER_FRESH, 1},
        {"refreshed on request", true, DSLHOST_ANSWER_FRESH, 1},
        {"registration refused", true, DSLHOST_ANSWER_REFUSE, 0},
        {"the manager never answers", true, DSLHOST_ANSWER_NEVER, 0},
    };
    for (const Case &c : cases) {
        for (const Getter &g : kGetters) {
            SCOPED_TRACE(std::string(c.name) + ", " + g.name);
            behave(c.answer);
            if (c.stale)
                stale();
            else
                mark_fresh();
            auto r = record(g);
            EXPECT_EQ(g.call(0, r.get()), 0);
            EXPECT_EQ(g.marker(r.get()), expected(g)) << "the block is read either way";
            EXPECT_EQ(dsl_remote_mgmt_last_read_fresh(), c.fresh);
            if (c.answer == DSLHOST_ANSWER_NEVER) break;  // 2 s each: one getter is enough
        }
    }
}

// A reader lock that cannot be had reads nothing: the record stays zeroed,
// the result is 0, and the read is not fresh, though the data is.
TEST_F(FreshReadTest, AGetterWhoseReaderLockFailsReadsNothing) {
    for (const Getter &g : kGetters) {
        SCOPED_TRACE(g.name);
        mark_fresh();
        seams::fail_reader_locks(g.tag, 1);
        dslhost_journal_clear();
        auto r = record(g);
        EXPECT_EQ(g.call(0, r.get()), 0);
        EXPECT_TRUE(all_zero(r.get(), g.size)) << "a record read without the lock";
        EXPECT_EQ(dsl_remote_mgmt_last_read_fresh(), 0);
        EXPECT_EQ(seams::reader_lock_failures_left(), 0u);
        EXPECT_TRUE(journal_of(DSLHOST_CALL_READER_UNLOCK).size() == journal_of(DSLHOST_CALL_READER_LOCK).size())
            << "an unlock of a lock never held";

        // The next call, with the lock, reads and is fresh again.
        EXPECT_EQ(g.call(0, r.get()), 0);
        EXPECT_EQ(g.marker(r.get()), expected(g));
        EXPECT_EQ(dsl_remote_mgmt_last_read_fresh(), 1);
    }
}

// The refresh's own lock failing: the update time is unknown, so the block
// is read under the getter's lock but not called fresh.
TEST_F(FreshReadTest, AnUpdateTimeThatCannotBeReadMakesTheReadNotFresh) {
    for (const Getter &g : kGetters) {
        SCOPED_TRACE(g.name);
        mark_fresh();
        seams::fail_reader_locks("qelDslRemoteMgmtIf_updatePortInfoData", 1);
        auto r = record(g);
        EXPECT_EQ(g.call(0, r.get()), 0);
        EXPECT_EQ(g.marker(r.get()), expected(g));
        EXPECT_EQ(dsl_remote_mgmt_last_read_fresh(), 0);
    }
}

// A refused port, or a detached library, reads nothing and forgets that an
// earlier call was fresh.
TEST_F(FreshReadTest, ARefusedCallIsNotFresh) {
    for (const Getter &g : kGetters) {
        SCOPED_TRACE(g.name);
        mark_fresh();
        auto r = record(g);
        ASSERT_EQ(g.call(0, r.get()), 0);
        ASSERT_EQ(dsl_remote_mgmt_last_read_fresh(), 1);
        EXPECT_EQ(g.call(DSL_REMOTE_MGMT_MAX_PORTS, r.get()), -1);
        EXPECT_EQ(dsl_remote_mgmt_last_read_fresh(), 0);
    }
    unsigned char *area = gpDslShmData;
    gpDslShmData = nullptr;
    for (const Getter &g : kGetters) {
        SCOPED_TRACE(g.name);
        auto r = record(g);
        EXPECT_EQ(g.call(0, r.get()), -1);
        EXPECT_EQ(dsl_remote_mgmt_last_read_fresh(), 0);
    }
    gpDslShmData = area;
}

}  // namespace
