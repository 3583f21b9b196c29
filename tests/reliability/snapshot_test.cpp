// Every record a getter returns is one state of the port block, however hard
// the DSL manager writes. A writer thread, the DSL manager's side, rewrites
// both port blocks under its writer lock as fast as it can, stamping one
// generation number into every field that a record reads (config words
// spread over the block, the totals and showtime counters, every hour of the
// history, the test parameters and their arrays). Getters of every kind run
// meanwhile; in each record all stamped fields must agree.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "frame/frame.h"
#include "reliability/reliability_support.h"
#include "support/number_list.h"
#include "support/seams.h"
#include "support/sim_fixture.h"

namespace {

using dslrm::store_u32;

using Port = DslShmPortData;

// Port-block words that the config record copies one to one (Value8 ...).
constexpr size_t kConfigWords[] = {
    offsetof(Port, value8),         offsetof(Port, value12),        offsetof(Port, value16),
    offsetof(Port, value20),        offsetof(Port, showtimeStat12), offsetof(Port, showtimeStat13),
    offsetof(Port, value172),       offsetof(Port, value176),       offsetof(Port, value4940),
    offsetof(Port, value5368),
};
// Totals and showtime counters (32-bit), the two 64-bit totals, the resync count.
constexpr size_t kCounterWords[] = {
    offsetof(Port, totalStat4),    offsetof(Port, totalStat3),    offsetof(Port, totalCrcDs),
    offsetof(Port, totalCrcUs),    offsetof(Port, totalEsDs),     offsetof(Port, totalEsUs),
    offsetof(Port, totalSesDs),    offsetof(Port, totalSesUs),    offsetof(Port, totalStat7),
    offsetof(Port, totalStat6),    offsetof(Port, totalStat0),    offsetof(Port, showtimeStat0),
    offsetof(Port, showtimeCrcUs), offsetof(Port, showtimeCrcDs), offsetof(Port, showtimeStat3),
    offsetof(Port, showtimeStat4), offsetof(Port, showtimeStat6), offsetof(Port, showtimeStat7),
    offsetof(Port, showtimeSesUs), offsetof(Port, showtimeSesDs), offsetof(Port, showtimeEsUs),
    offsetof(Port, showtimeEsDs),
};
constexpr size_t kCounter64[] = {offsetof(Port, totalStat13), offsetof(Port, totalStat12)};
constexpr size_t kResync = offsetof(Port, resync);
// Test-parameter numbers of 16 bits.
constexpr size_t kTestParamWords16[] = {offsetof(Port, hlogMeasTime), offsetof(Port, qlnMeasTime),
                                        offsetof(Port, snrMeasTime), offsetof(Port, snrGroupSize)};
// Hourly fields that the statistics records sum or copy.
constexpr size_t kHourWords[] = {
    offsetof(DslIntervalStats, stat0),  offsetof(DslIntervalStats, crc_us), offsetof(DslIntervalStats, crc_ds),
    offsetof(DslIntervalStats, stat3),  offsetof(DslIntervalStats, stat4),  offsetof(DslIntervalStats, stat6),
    offsetof(DslIntervalStats, stat7),  offsetof(DslIntervalStats, es_us),  offsetof(DslIntervalStats, ses_us),
    offsetof(DslIntervalStats, es_ds),  offsetof(DslIntervalStats, ses_ds), offsetof(DslIntervalStats, stat12),
    offsetof(DslIntervalStats, stat13),
};
constexpr unsigned kRecordSlots[] = {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13};

void store_u16(uint8_t *p, uint32_t v) {
    const uint16_t h = static_cast<uint16_t>(v);
    std::memcpy(p, &h, sizeof h);
}

// Generation g in every field the records read; under the writer lock.
void stamp_fields(uint8_t *block, uint32_t g) {
    const uint32_t g16 = g & 0xFFFF;
    const uint8_t g8 = static_cast<uint8_t>(g);
    for (size_t off : kConfigWords) store_u32(block + off, g);
    char text[64] = {};
    std::snprintf(text, sizeof text, "generation %u", g);
    std::memcpy(block + offsetof(Port, text5304), text, sizeof text);
    for (size_t off : kCounterWords) store_u32(block + off, g);
    for (size_t off : kCounter64) {
        const uint64_t v = g;
        std::memcpy(block + off, &v, sizeof v);
    }
    store_u16(block + kResync, g16);

    for (size_t off : kTestParamWords16) store_u16(block + off, g16);
    block[offsetof(Port, hlogGroupSize)] = block[offsetof(Port, qlnGroupSize)] = g8;
    for (uint32_t i = 0; i < 512; ++i) store_u16(block + offsetof(Port, hlogPerGroup) + 2 * i, g16);
    std::memset(block + offsetof(Port, qlnPerGroup), g8, 512);
    std::memset(block + offsetof(Port, snrPerGroup), g8, 512);
    for (uint32_t i = 0; i < 5; ++i) {
        store_u16(block + offsetof(Port, latnDs) + 2 * i, g16);
        store_u16(block + offsetof(Port, latnUs) + 2 * i, g16);
    }

    store_u16(block + DSL_SHM_OFF_HOUR_INDEX, DSL_SHM_HISTORY_HOURS - 1);
    store_u16(block + DSL_SHM_OFF_DAY_INDEX, g % DSL_SHM_HISTORY_DAYS);
    for (uint32_t h = 0; h < DSL_SHM_HISTORY_DAYS * DSL_SHM_HISTORY_HOURS; ++h) {
        uint8_t *rec = block + DSL_SHM_OFF_HISTORY + h * sizeof(DslIntervalStats);
        for (size_t off : kHourWords) store_u32(rec + off, g);
        store_u16(rec + offsetof(DslIntervalStats, resync), g16);
    }
}

// The same with the update time fresh, so that the getters ask for no refresh.
void stamp_fresh(uint8_t *block, uint32_t g) {
    stamp_fields(block, g);
    store_u32(block + DSL_SHM_OFF_LAST_UPDATE_MS, dslhost_now_ms());
}

// ---- one record's agreement -----------------------------------------------------

::testing::AssertionResult config_agrees(const DslTr69ConfigRecord &r, uint32_t *g) {
    *g = r.Value16;
    const uint32_t words[] = {r.Value8,   r.Value12,   r.Value16,   r.Value20, r.Value156,
                              r.Value164, r.Value172,  r.Value4940, r.Value5368,
                              static_cast<uint32_t>(r.Value176Plus500) - 500u};
    for (uint32_t w : words)
        if (w != *g) return ::testing::AssertionFailure() << "config word " << w << " beside " << *g;
    if (r.Value8x1000 != *g * 1000u) return ::testing::AssertionFailure() << "Value8x1000 " << r.Value8x1000;
    if (r.Text5304 != "generation " + std::to_string(*g))
        return ::testing::AssertionFailure() << "text \"" << r.Text5304 << "\" beside " << *g;
    return ::testing::AssertionSuccess();
}

// Slots 0-4 and 6-13 all equal `factor` times one generation, and the resync
// slot that generation's low 16 bits, summed `factor` times (16 bits kept
// when the sum is the week's aggregate).
::testing::AssertionResult stats_agree(const DslTr69StatsRecord &r, uint32_t factor, bool resync16,
                                       uint32_t *g) {
    uint32_t slots[17];
    std::memcpy(slots, &r, sizeof slots);
    if (slots[0] % factor != 0) return ::testing::AssertionFailure() << "slot 0 " << slots[0];
    *g = slots[0] / factor;
    for (unsigned s : kRecordSlots)
        if (slots[s] != slots[0])
            return ::testing::AssertionFailure() << "slot " << s << " " << slots[s] << " beside " << slots[0];
    uint32_t resync = factor * (*g & 0xFFFF);
    if (resync16) resync &= 0xFFFF;
    if (slots[14] != resync) return ::testing::AssertionFailure() << "resync " << slots[14] << " beside " << *g;
    if (slots[5] || slots[15] || slots[16]) return ::testing::AssertionFailure() << "a slot without source";
    return ::testing::AssertionSuccess();
}

std::string repeated(uint32_t v, unsigned n) {
    std::string s;
    for (unsigned i = 0; i < n; ++i) test_lists::append_item(s, std::to_string(v));
    return s;
}

::testing::AssertionResult test_params_agree(const DslTr69TestParamsRecord &r, uint32_t *g) {
    *g = r.HLOGMTds;
    const uint32_t g8 = *g & 0xFF;
    if (r.QLNMTds != *g || r.SNRMTds != *g || r.SNRGds != *g || r.HLOGGds != g8 || r.QLNGds != g8)
        return ::testing::AssertionFailure() << "times and group sizes disagree with " << *g;
    // A list longer than its field is cut at the field's last byte.
    if (r.HLOGpsds != repeated(*g, 512).substr(0, sizeof r.HLOGpsds - 1))
        return ::testing::AssertionFailure() << "HLOGpsds beside " << *g;
    if (r.QLNpsds != repeated(g8, 512) || r.SNRpsds != repeated(g8, 512))
        return ::testing::AssertionFailure() << "QLNpsds or SNRpsds beside " << *g;
    const std::string bands = repeated(*g, 5).substr(0, sizeof r.LATNds - 1);
    if (r.LATNds != bands || r.LATNus != bands)
        return ::testing::AssertionFailure() << "LATN \"" << r.LATNds << "\" beside " << *g;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult week_agrees(const DslTr69WeekStatsRecord &r, uint32_t *g) {
    *g = r.hours[0].crc_ds;
    for (const DslTr69StatsRecord &hour : r.hours) {
        uint32_t hg = 0;
        auto ok = stats_agree(hour, 1, true, &hg);
        if (!ok) return ok;
        if (hg != *g) return ::testing::AssertionFailure() << "hour of generation " << hg << " beside " << *g;
    }
    return ::testing::AssertionSuccess();
}

// ---- the race -------------------------------------------------------------------

class SnapshotTest : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        if (HasFatalFailure()) return;
        attach_shm();
    }

    // Runs getters of every kind on both ports while `writer` writes, and
    // checks that each record agrees with itself. beforeEach runs before
    // each getter.
    void race(reliability::ManagerWriter &writer, unsigned maxRecords, void (*beforeEach)(unsigned)) {
        static DslTr69ConfigRecord config;
        static DslTr69StatsRecord stats;
        static DslTr69TestParamsRecord testParams;
        static DslTr69WeekStatsRecord week;

        writer.start();
        ASSERT_TRUE(reliability::wait_until([&] { return writer.written() > 0; }, 10000));
        // Enough rounds for the races to show, bounded in time for slow runs
        // (sanitizers, qemu).
        const uint64_t until = reliability::now_ms() + 3000;
        std::set<uint32_t> generations;
        const uint32_t firstWrite = writer.written();
        for (unsigned i = 0; i < maxRecords && (records_ < 60 || reliability::now_ms() < until); ++i) {
            const uint32_t port = i % 2;
            const unsigned kind = i / 2 % 7;
            beforeEach(i);
            const uint32_t before = writer.written();
            uint32_t g = 0;
            ::testing::AssertionResult ok = ::testing::AssertionSuccess();
            switch (kind) {
            case 0:
                getQelDslRemoteMgmtIfTR69WANDSLConfigPerPort(port, &config);
                ok = config_agrees(config, &g);
                break;
            case 1:
                getQelDslRemoteMgmtIfTR69WANDSLStatsPerPort(port, &stats, DSL_STATS_TYPE_TOTAL);
                ok = stats_agree(stats, 1, false, &g);
                break;
            case 2:
                getQelDslRemoteMgmtIfTR69WANDSLStatsPerPort(port, &stats, DSL_STATS_TYPE_SHOWTIME);
                ok = stats_agree(stats, 1, false, &g);
                break;
            case 3:  // 24 hours of the current day so far
                getQelDslRemoteMgmtIfTR69WANDSLStatsPerPort(port, &stats, DSL_STATS_TYPE_CURRENT_DAY);
                ok = stats_agree(stats, DSL_SHM_HISTORY_HOURS, false, &g);
                break;
            case 4:  // the week's 168 hours
                getQelDslRemoteMgmtIfTR69WANDSLStatsPerPort(port, &stats, DSL_STATS_TYPE_WEEK);
                ok = stats_agree(stats, DSL_SHM_HISTORY_DAYS * DSL_SHM_HISTORY_HOURS, true, &g);
                break;
            case 5:
                getQelDslRemoteMgmtIfTR69WANDSLTestParamsPerPort(port, &testParams);
                ok = test_params_agree(testParams, &g);
                g &= 0xFFFF;
                break;
            default:
                getQelDslRemoteMgmtIfTR69WANDSLWeekStatsPerPort(port, &week);
                ok = week_agrees(week, &g);
                break;
            }
            ASSERT_TRUE(ok) << "record " << records_ << " (kind " << kind << ", port " << port << ")";
            ++records_;
            if (writer.written() != before) ++raced_;
            generations.insert(g);
        }
        writer.stop();

        reliability::figure("records_read", records_);
        reliability::figure("records_raced_by_writes", raced_);
        reliability::figure("writes_during_reads", writer.written() - firstWrite);
        reliability::figure("generations_seen", generations.size());
        EXPECT_GT(raced_, 0u) << "no getter ran while the writer wrote: the test showed nothing";
        EXPECT_GT(generations.size(), 1u);
    }

    unsigned records_ = 0;
    unsigned raced_ = 0;
};

TEST_F(SnapshotTest, EveryRecordIsOneStateOfTheBlockWhileTheManagerWrites) {
    reliability::ManagerWriter writer(stamp_fresh);
    race(writer, 6000, [](unsigned) {});
}

// Each getter finds its data stale and has the manager refresh it, so the
// manager's refresh and the writer take the writer lock in turns while the
// getters read. The writer pauses a little between writes here, or the
// refresh would wait long for its turn.
TEST_F(SnapshotTest, RecordsStayWholeWhileEveryGetterHasTheManagerRefresh) {
    reliability::ManagerWriter writer(stamp_fields, 200);
    const unsigned registrations = dslhost_manager_registrations();
    race(writer, 300, [](unsigned i) {
        // Five seconds on for every getter: older than the freshness limit.
        seams::set_monotonic_ms(100000000ull + 5000ull * i, /*ticking=*/true);
    });
    reliability::figure("refreshes", dslhost_manager_registrations() - registrations);
    EXPECT_GE(dslhost_manager_registrations() - registrations, records_);
}

}  // namespace
