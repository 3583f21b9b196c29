// The statistics, week statistics and test parameters records through the
// exported getters, over a simulated device with two ports.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dslremotemgmt.h"
#include "dslhost.h"
#include "frame/frame.h"
#include "stats/line_history.h"
#include "support/seams.h"
#include "support/sim_fixture.h"

namespace {

using linehist::PortImage;
using Port = DslShmPortData;

// expect_one_hold compares these with the text of the journalled lock calls, character for
// character, so a getter that takes or releases the lock under another string fails. The port 0
// form of the week getter is held to the per-port string too.
constexpr const char *kWeekTag = "getQelDslRemoteMgmtIfTR69WANDSLWeekStatsPerPort";
constexpr const char *kStatsTag = "getQelDslRemoteMgmtIfTR69WANDSLStatsPerPort";
constexpr const char *kTestParamsTag = "getQelDslRemoteMgmtIfTR69WANDSLTestParamsPerPort";

// A trained line's test parameters: HLOG falling with frequency, a noise
// floor with a bump, SNR per group, group sizes of 8, five bands.
void put_trained_test_params(PortImage &p, unsigned seed) {
    DslShmPortData &b = p.port;
    for (uint32_t g = 0; g < 512; ++g) {
        // The integer division repeats each value (96, 96, 97, 97 for seed 0) and the last group
        // reaches 351, which does not fit a byte, so a list read with the wrong element width
        // shows.
        b.hlogPerGroup[g] = static_cast<uint16_t>(96 + g / 2 + seed);
        b.qlnPerGroup[g] = static_cast<uint8_t>(220 - (g % 40) - seed);
        b.snrPerGroup[g] = static_cast<uint8_t>(g < 32 ? 0 : 60 + (g % 50) + seed);
    }
    b.hlogMeasTime = 256;
    b.hlogGroupSize = 8;
    b.qlnMeasTime = 256;
    b.qlnGroupSize = 8;
    b.snrMeasTime = 256;
    // Only this group size follows the seed. Port 1 therefore has 9 here and 8 for the other two,
    // which tells a mixed-up group size from a correct one.
    b.snrGroupSize = static_cast<uint16_t>(8 + seed);
    // The seed is added to all five downstream bands, the zero ones included, and to none of the
    // upstream bands. Port 1 thus reads 106, 231, 353, 1, 1 downstream, while upstream is the same
    // on both ports.
    const uint16_t latnDs[5] = {105, 230, 352, 0, 0};
    const uint16_t latnUs[5] = {87, 199, 341, 0, 0};
    for (int band = 0; band < 5; ++band) {
        b.latnDs[band] = static_cast<uint16_t>(latnDs[band] + seed);
        b.latnUs[band] = latnUs[band];
    }
}

// Counters of the totals and showtime records. Each word of the three runs
// of counters holds its own offset plus 1000, 2000 or 3000, so a slot read
// from the wrong counter shows.
void put_counters(PortImage &p, unsigned seed) {
    // Both ends are byte offsets of a counter, and last is itself filled. The walk goes in steps
    // of 4, so whatever fields lie between the two ends are overwritten word by word as well.
    const struct {
        size_t first, last;
        uint32_t base;
    } runs[] = {
        {offsetof(Port, showtimeStat0), offsetof(Port, showtimeStat13), 1000},
        {offsetof(Port, showtimeSesUs), offsetof(Port, showtimeEsDs), 2000},
        {offsetof(Port, totalStat4), offsetof(Port, totalSesUs), 3000},
    };
    for (const auto &run : runs)
        for (size_t off = run.first; off <= run.last; off += 4)
            p.put<uint32_t>(off, run.base + static_cast<uint32_t>(off) + seed);
    // These assignments follow the runs so that their values stand wherever a run covers the same
    // field. The tests rely on the exact numbers, such as resync 4 on port 0.
    p.port.totalStat7 = 17 + seed;
    p.port.totalStat6 = 18 + seed;
    p.port.totalStat0 = 86400 * 3 + seed;
    // Both 64-bit values have a non-zero upper half. The 32-bit slots of the total record are
    // expected to hold the lower half alone: 0x10 here and 5 for the next one, on port 0.
    p.port.totalStat13 = 0x0000000300000010ull + seed;
    p.port.totalStat12 = 0x0000000100000005ull + seed;
    p.port.resync = static_cast<uint16_t>(4 + seed);
}

// Keeps a host-side image of each port beside the simulated device. A test attaches the library,
// loads the images, calls a getter and compares the record with the image it came from. The seed
// equals the port number, so the two ports differ and data from the wrong one is noticed.
class StatsGetters : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        for (unsigned n = 0; n < 2; ++n) {
            images_[n] = linehist::new_port();
            // Port 0 is at day slot 4, hour slot 10; port 1 at day slot 3, hour slot 11.
            linehist::fill_trained_week(*images_[n], static_cast<uint16_t>(4 - n),
                                        static_cast<uint16_t>(10 + n), n);
            put_trained_test_params(*images_[n], n);
            put_counters(*images_[n], n);
        }
    }

    // Puts the image into the simulated port; lastUpdateMs (port 0) is then
    // set fresh, so the getters' refresh asks the manager for nothing.
    void load(unsigned n) {
        // The whole block is written, so a mark set before this would be lost for port 0; marking
        // has to come last.
        dslhost_port_write(n, 0, images_[n]->bytes(), PortImage::kSize);
        mark_fresh();
    }
    // Clearing the journal at the end leaves only what the getter under test does, which
    // expect_one_hold and the checks for an empty journal depend on. Attach before calling this,
    // so that attaching leaves no entries either.
    void load_both() {
        load(0);
        load(1);
        dslhost_journal_clear();
    }

    std::vector<dslhost_call> calls_tagged(dslhost_call_kind kind, const char *tag) const {
        std::vector<dslhost_call> out;
        for (const dslhost_call &c : journal_of(kind))
            if (std::string(c.text) == tag) out.push_back(c);
        return out;
    }

    // One hold of the reader lock under `tag`, released with the same tag,
    // after the refresh (which reads the update time under a lock of its own).
    void expect_one_hold(const char *tag) const {
        // Positions are indices into the journal and stay -1 when no matching call is found. For
        // the calls lock other, unlock other, lock tag, unlock tag, the result is lockAt 2,
        // unlockAt 3 and one foreign lock before the hold.
        const std::vector<dslhost_call> calls = journal();
        int lockAt = -1, unlockAt = -1, locks = 0, unlocks = 0, otherLockBefore = 0;
        for (size_t i = 0; i < calls.size(); ++i) {
            const bool ours = std::string(calls[i].text) == tag;
            const bool lock = calls[i].kind == DSLHOST_CALL_READER_LOCK;
            const bool unlock = calls[i].kind == DSLHOST_CALL_READER_UNLOCK;
            if (lock && ours) ++locks, lockAt = static_cast<int>(i);
            if (unlock && ours) ++unlocks, unlockAt = static_cast<int>(i);
            // The test on lockAt stops the count at the first lock under our tag, so a foreign
            // lock taken later cannot pass for the refresh.
            if (lock && !ours && lockAt < 0) ++otherLockBefore;
        }
        EXPECT_EQ(locks, 1);
        EXPECT_EQ(unlocks, 1);
        EXPECT_LT(lockAt, unlockAt);
        EXPECT_GE(otherLockBefore, 1) << "the refresh runs before the hold";
    }

    // The reference for the expected values. A change made here, such as set_now, reaches the
    // device only with the next load.
    std::unique_ptr<PortImage> images_[2];
};

// The 0xAB fill makes a byte that the getter neither writes nor clears differ from the expected
// record. A fresh buffer is needed for each call, or the result of the previous one could satisfy
// the check.
std::unique_ptr<DslTr69WeekStatsRecord> filled_week() {
    auto w = std::make_unique<DslTr69WeekStatsRecord>();
    std::memset(w.get(), 0xAB, sizeof *w);
    return w;
}

// Compares the whole record, so the slots that tr69_image leaves at 0 must be 0 in the getter's
// output too. The index into hours is day * 24 + hour when the record is in storage order: day
// slot 1, hour slot 1 is record 25.
void expect_hour(const DslTr69WeekStatsRecord &w, unsigned index, const PortImage &p, uint32_t day,
                 uint32_t hour) {
    const DslTr69StatsRecord want = linehist::tr69_image(p.hour(day, hour));
    EXPECT_EQ(std::memcmp(&w.hours[index], &want, sizeof want), 0)
        << "record " << index << " from day slot " << day << " hour slot " << hour;
}

TEST_F(StatsGetters, WeekRecordIsInStorageOrderWhateverTheDayIndex) {
    attach_shm();
    // First, middle and last day slot. A record that started at the current day instead of slot 0
    // would match for index 0 alone.
    for (uint16_t dayIndex : {0, 4, 6}) {
        images_[0]->set_now(dayIndex, 13);
        load_both();
        auto week = filled_week();
        EXPECT_EQ(getQelDslRemoteMgmtIfTR69WANDSLWeekStatsPerPort(0, week.get()), 0);

        expect_hour(*week, 0, *images_[0], 0, 0);
        expect_hour(*week, 23, *images_[0], 0, 23);
        expect_hour(*week, 24, *images_[0], 1, 0);
        expect_hour(*week, 25, *images_[0], 1, 1);
        expect_hour(*week, 167, *images_[0], 6, 23);  // the last 104 bytes of the history
        for (unsigned i = 0; i < 168; ++i) expect_hour(*week, i, *images_[0], i / 24, i % 24);
    }
}

TEST_F(StatsGetters, WeekRecordOfPort1ComesFromPort1) {
    attach_shm();
    load_both();
    auto week = filled_week();
    EXPECT_EQ(getQelDslRemoteMgmtIfTR69WANDSLWeekStatsPerPort(1, week.get()), 0);
    // Every hour differs between the ports, because stat13 includes the seed; a single hour taken
    // from port 0 is enough to fail.
    for (unsigned i = 0; i < 168; ++i) expect_hour(*week, i, *images_[1], i / 24, i % 24);
}

TEST_F(StatsGetters, WeekGetterHoldsTheLockOnceWithItsTag) {
    attach_shm();
    load_both();
    auto week = filled_week();
    getQelDslRemoteMgmtIfTR69WANDSLWeekStatsPerPort(1, week.get());
    expect_one_hold(kWeekTag);
    EXPECT_TRUE(journal_of(DSLHOST_CALL_EVENT_REGISTER).empty()) << "fresh data needs no request";
}

// The history is read while the lock is held: a writer that changes it the
// moment the getter unlocks changes nothing in the record.
TEST_F(StatsGetters, WeekGetterReadsTheHistoryBeforeItUnlocks) {
    attach_shm();
    load_both();
    const uint32_t before = images_[0]->hour(0, 0).crc_ds;
    seams::after_reader_unlock(
        kWeekTag,
        [](void *) {
            dslhost_port_write_u32(0, DSL_SHM_OFF_HISTORY + offsetof(DslIntervalStats, crc_ds), 0x5EEDu);
        },
        nullptr);
    auto week = filled_week();
    EXPECT_EQ(getQelDslRemoteMgmtIfTR69WANDSLWeekStatsPerPort(0, week.get()), 0);
    ASSERT_NE(before, 0x5EEDu);
    EXPECT_EQ(week->hours[0].crc_ds, before) << "the history was read after the unlock";
    auto again = filled_week();
    EXPECT_EQ(getQelDslRemoteMgmtIfTR69WANDSLWeekStatsPerPort(0, again.get()), 0);
    EXPECT_EQ(again->hours[0].crc_ds, 0x5EEDu) << "the writer's change is there for the next read";
}

TEST_F(StatsGetters, WeekPort0FormGivesThePerPortRecordAndItsTag) {
    attach_shm();
    load_both();
    auto perPort = filled_week();
    auto port0 = filled_week();
    getQelDslRemoteMgmtIfTR69WANDSLWeekStatsPerPort(0, perPort.get());
    // Without this the first call's lock and unlock would be counted too, and expect_one_hold
    // would find two holds.
    dslhost_journal_clear();
    EXPECT_EQ(getQelDslRemoteMgmtIfTR69WANDSLWeekStats(port0.get()), 0);
    EXPECT_EQ(std::memcmp(perPort.get(), port0.get(), sizeof *port0), 0);
    expect_one_hold(kWeekTag);
}

TEST_F(StatsGetters, WeekGetterFillsTheRecordWhenTheRefreshFails) {
    attach_shm();
    // Written directly because load() would mark the data fresh and the refresh would then have no
    // need of the manager, whose refusal is the point here. The getter still returns 0 and gives
    // what the block holds.
    dslhost_port_write(0, 0, images_[0]->bytes(), PortImage::kSize);  // stale, not marked
    const dslhost_behaviour refuse = {DSLHOST_ANSWER_REFUSE, 0, 0};
    dslhost_manager_set_behaviour(&refuse);
    auto week = filled_week();
    EXPECT_EQ(getQelDslRemoteMgmtIfTR69WANDSLWeekStatsPerPort(0, week.get()), 0);
    for (unsigned i = 0; i < 168; ++i) expect_hour(*week, i, *images_[0], i / 24, i % 24);
}

// Neither a port beyond the area nor a detached library may address memory:
// the record is cleared and nothing else happens.
TEST_F(StatsGetters, WeekGetterReadsNothingForAPortBeyondTheArea) {
    attach_shm();
    load_both();
    // 2 is the first index past the two ports. The other two are negative when taken as signed, so
    // a signed comparison with the port count would let them through.
    for (uint32_t port : {2u, 0x80000000u, 0xFFFFFFFFu}) {
        auto week = filled_week();
        EXPECT_EQ(getQelDslRemoteMgmtIfTR69WANDSLWeekStatsPerPort(port, week.get()), -1);
        EXPECT_TRUE(all_zero(week.get(), sizeof *week)) << "port " << port;
    }
    EXPECT_TRUE(journal().empty());
}

TEST_F(StatsGetters, WeekGettersReadNothingWhileDetached) {
    // No attach_shm() here: the device holds valid data, but the library has no mapping of it.
    load_both();
    auto week = filled_week();
    EXPECT_EQ(getQelDslRemoteMgmtIfTR69WANDSLWeekStatsPerPort(0, week.get()), -1);
    EXPECT_TRUE(all_zero(week.get(), sizeof *week));
    week = filled_week();
    // Unlike the per-port form, which gives -1, the port 0 form returns 0 in this state. A caller
    // cannot tell the cleared record from a real one by the return value.
    EXPECT_EQ(getQelDslRemoteMgmtIfTR69WANDSLWeekStats(week.get()), 0);
    EXPECT_TRUE(all_zero(week.get(), sizeof *week));
    EXPECT_TRUE(journal().empty());
}

// Through the statistics getter, each type gives what its map gives over the
// port's block, and nothing for the types without a map.
TEST_F(StatsGetters, StatsRecordForEveryType) {
    attach_shm();
    load_both();
    for (uint32_t type : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 0xFFFFFFFFu}) {
        uint32_t count = 0;
        const DslRemoteMgmtMapEntry *map = dsl_remote_mgmt_tr69_stats_get_map(&count, type);
        DslTr69StatsRecord want{};
        // For a type without a map, walk_map does nothing and the expected record stays all zero.
        // The getter must still return 0 and take its one hold for such a type.
        linehist::walk_map(map, count, images_[1]->bytes(), &want);

        DslTr69StatsRecord got;
        std::memset(&got, 0xAB, sizeof got);
        // Cleared on each pass, since the hold is counted per call and not over all the types.
        dslhost_journal_clear();
        EXPECT_EQ(getQelDslRemoteMgmtIfTR69WANDSLStatsPerPort(1, &got, type), 0);
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << "type " << type;
        expect_one_hold(kStatsTag);
        if (!map) {
            EXPECT_TRUE(all_zero(&got, sizeof got)) << "type " << type;
        }
    }
}

TEST_F(StatsGetters, StatsRecordsOfATrainedLine) {
    attach_shm();
    load_both();
    DslTr69StatsRecord total, currentDay, showtime, week;
    getQelDslRemoteMgmtIfTR69WANDSLStats(&total, DSL_STATS_TYPE_TOTAL);
    getQelDslRemoteMgmtIfTR69WANDSLStats(&currentDay, DSL_STATS_TYPE_CURRENT_DAY);
    getQelDslRemoteMgmtIfTR69WANDSLStats(&showtime, DSL_STATS_TYPE_SHOWTIME);
    getQelDslRemoteMgmtIfTR69WANDSLStats(&week, DSL_STATS_TYPE_WEEK);

    EXPECT_EQ(total.stat12, 5u);
    EXPECT_EQ(total.stat13, 0x10u);
    EXPECT_EQ(total.resync, 4u);
    EXPECT_EQ(showtime.resync, total.resync);
    // put_counters stored 1000 plus the counter's own offset in this word, so a neighbouring
    // counter would be off by at least 4.
    EXPECT_EQ(showtime.crc_ds, 1000u + offsetof(Port, showtimeCrcDs));
    // Port 0 is at day slot 4, hour slot 10: eleven hours so far.
    uint32_t crcDs = 0;
    for (uint32_t h = 0; h <= 10; ++h) crcDs += images_[0]->hour(4, h).crc_ds;
    EXPECT_EQ(currentDay.crc_ds, crcDs);
    // Hour slots 0 to 10 hold 3600 each; the one shorter hour of the day, slot 20, is not reached
    // yet.
    EXPECT_EQ(currentDay.stat0, 11u * 3600u);
    // trained_hour gives 3599 in hour slot 20 and 3600 elsewhere, so seven days lose 7 in total.
    // The resync count of 1 comes from day slot 2, hour slot 3 alone.
    EXPECT_EQ(week.stat0, 168u * 3600u - 7u);
    EXPECT_EQ(week.resync, 1u);
}

TEST_F(StatsGetters, TestParamsOfPort1) {
    attach_shm();
    load_both();
    auto rec = std::make_unique<DslTr69TestParamsRecord>();
    std::memset(rec.get(), 0xAB, sizeof *rec);
    EXPECT_EQ(getQelDslRemoteMgmtIfTR69WANDSLTestParamsPerPort(1, rec.get()), 0);
    expect_one_hold(kTestParamsTag);

    EXPECT_STREQ(rec->LATNds, "106,231,353,1,1");
    EXPECT_STREQ(rec->LATNus, "87,199,341,0,0");
    EXPECT_EQ(rec->SNRGds, 9u);
    EXPECT_EQ(rec->HLOGGds, 8u);
    EXPECT_EQ(rec->QLNGds, 8u);
    EXPECT_EQ(rec->HLOGMTds, 256u);
    // Only the start of each list is compared. With seed 1 the HLOG groups begin 96 + 0/2 + 1 =
    // 97, 97, 98, 98, the QLN groups count down from 219, and the first 32 SNR groups are 0.
    EXPECT_EQ(std::string(rec->HLOGpsds, 12), "97,97,98,98,");
    EXPECT_EQ(std::string(rec->QLNpsds, 12), "219,218,217,");
    EXPECT_EQ(std::string(rec->SNRpsds, 8), "0,0,0,0,");
    for (const char *text : {rec->HLOGpsus, rec->QLNpsus, rec->SNRpsus, rec->SATNds, rec->SATNus})
        EXPECT_EQ(text[0], '\0');
    EXPECT_EQ(rec->SNRGus, 0u);
}

// The getter writes each byte once instead of clearing the record first:
// whatever the caller's buffer held, the record is the map's output over a
// cleared record.
TEST_F(StatsGetters, TestParamsClearEveryByteTheRowsDoNotWrite) {
    attach_shm();
    load_both();
    uint32_t count = 0;
    const DslRemoteMgmtMapEntry *map = dsl_remote_mgmt_tr69_test_params_get_map(&count);
    for (unsigned port = 0; port < 2; ++port) {
        auto got = std::make_unique<DslTr69TestParamsRecord>();
        std::memset(got.get(), 0xAB, sizeof *got);
        ASSERT_EQ(getQelDslRemoteMgmtIfTR69WANDSLTestParamsPerPort(port, got.get()), 0);
        auto want = std::make_unique<DslTr69TestParamsRecord>();
        std::memset(want.get(), 0, sizeof *want);
        linehist::walk_map(map, count, images_[port]->bytes(), want.get());
        // The comparison runs over the full record, so the bytes behind each string's terminator
        // have to be zero as well, not just the strings equal.
        EXPECT_EQ(std::memcmp(got.get(), want.get(), sizeof *want), 0) << "port " << port;
    }
}

// Hand-made map rows for the write-once walk's cases: a row from its source
// and destination spans and its converter, over the test parameters' lists
// and a few fields around them.
DslRemoteMgmtMapEntry row(size_t src, uint32_t srcSize, uint32_t dst, uint32_t dstSize, DslRemoteMgmtConverter c) {
    return DslRemoteMgmtMapEntry{.srcOffset = static_cast<uint32_t>(src), .srcSize = srcSize, .dstOffset = dst,
                                 .dstSize = dstSize, .converter = c, .arg = {.number = 0}};
}
constexpr size_t kHlogMt = offsetof(Port, hlogMeasTime);
constexpr size_t kHlog = offsetof(Port, hlogPerGroup);
constexpr size_t kQln = offsetof(Port, qlnPerGroup);
constexpr size_t kText = offsetof(Port, text5304);
constexpr DslRemoteMgmtConverter kU16 = dsl_remote_mgmt_utils_U16ArrayToString;
constexpr DslRemoteMgmtConverter kU8 = dsl_remote_mgmt_utils_U8ArrayToString;
constexpr DslRemoteMgmtConverter kUint = dsl_remote_mgmt_utils_NumberToUInt;
constexpr DslRemoteMgmtConverter kTextConverter = dsl_remote_mgmt_utils_StringToString;

// The write-once map walk on maps other than the test parameters': gaps,
// converters whose fields it does not know, lists cut at their field; each
// over a buffer of 0xAB, against the map's output over a cleared record.
TEST_F(StatsGetters, WriteOnceWalkGivesTheClearedWalksBytes) {
    struct Case {
        const char *name;
        std::vector<DslRemoteMgmtMapEntry> rows;
    } const cases[] = {
        {"in order with gaps", {row(kHlogMt, 2, 4, 4, kUint), row(kQln, 512, 20, 300, kU8),
                                row(kHlog, 40, 330, 50, kU16), row(0, 0, 390, 8, nullptr)}},
        {"unknown converter and odd sizes", {row(kQln, 16, 1, 7, kU8), row(kText, 30, 9, 31, kTextConverter),
                                             row(kHlog, 6, 41, 3, kU16), row(kHlogMt, 2, 45, 2, kUint)}},
        {"lists cut and empty", {row(kQln, 0, 0, 10, kU8), row(kHlog, 0, 12, 10, kU16),
                                 row(kQln, 512, 30, 1, kU8), row(kHlog, 512, 40, 2, kU16)}},
    };
    attach_shm();
    load_both();
    for (const Case &c : cases) {
        uint8_t got[512], want[512];
        std::memset(got, 0xAB, sizeof got);
        std::memset(want, 0, sizeof want);
        const auto n = static_cast<uint32_t>(c.rows.size());
        ASSERT_EQ(dslrm::run_map_once("write-once", 0, got, sizeof got, c.rows.data(), n), 0);
        linehist::walk_map(c.rows.data(), n, images_[0]->bytes(), want);
        EXPECT_EQ(std::memcmp(got, want, sizeof want), 0) << c.name;
    }
    uint8_t refused[16];
    std::memset(refused, 0xAB, sizeof refused);
    EXPECT_EQ(dslrm::run_map_once("write-once", DSL_REMOTE_MGMT_MAX_PORTS, refused, sizeof refused,
                                  nullptr, 0),
              -1);
    EXPECT_TRUE(all_zero(refused, sizeof refused));
}

// A map that breaks the write-once walk's invariants: rows out of
// destination order, or more lists than the walk keeps. A release build
// still gives the cleared walk's bytes; a build with debug assertions stops
// at the break.
TEST_F(StatsGetters, WriteOnceWalkOffItsInvariantsFallsBackOrStops) {
    std::vector<DslRemoteMgmtMapEntry> lists;
    for (uint32_t i = 0; i <= dslrm::kWriteOnceLists; ++i)
        lists.push_back(row(kQln + 4 * i, 8, 40 * i, 30, i % 2 ? kU16 : kU8));
    struct Case {
        const char *name;
        std::vector<DslRemoteMgmtMapEntry> rows;
        const char *stop;  // what the assertion says
    } const cases[] = {
        {"out of order",
         {row(kQln, 512, 100, 64, kU8), row(kHlogMt, 2, 8, 4, kUint), row(kHlog, 1024, 200, 200, kU16)},
         "destination order"},
        {"one list more than kept", lists, "more lists"},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    attach_shm();
    load_both();
    for (const Case &c : cases) {
        uint8_t got[512], want[512];
        std::memset(got, 0xAB, sizeof got);
        std::memset(want, 0, sizeof want);
        const auto n = static_cast<uint32_t>(c.rows.size());
        const auto walk = [&] { return dslrm::run_map_once("write-once", 0, got, sizeof got, c.rows.data(), n); };
#ifdef NDEBUG
        ASSERT_EQ(walk(), 0) << c.name;
        linehist::walk_map(c.rows.data(), n, images_[0]->bytes(), want);
        EXPECT_EQ(std::memcmp(got, want, sizeof want), 0) << c.name;
#else
        EXPECT_DEATH(walk(), c.stop) << c.name;
#endif
    }
}

TEST_F(StatsGetters, TestParamsPort0FormReadsPort0) {
    attach_shm();
    load_both();
    auto perPort = std::make_unique<DslTr69TestParamsRecord>();
    auto port0 = std::make_unique<DslTr69TestParamsRecord>();
    getQelDslRemoteMgmtIfTR69WANDSLTestParamsPerPort(0, perPort.get());
    EXPECT_EQ(getQelDslRemoteMgmtIfTR69WANDSLTestParams(port0.get()), 0);
    EXPECT_EQ(std::memcmp(perPort.get(), port0.get(), sizeof *port0), 0);
    // Seed 0 leaves the base values unshifted, where port 1 would give 106,231,353,1,1 and a group
    // size of 9.
    EXPECT_STREQ(port0->LATNds, "105,230,352,0,0");
    EXPECT_EQ(port0->SNRGds, 8u);
}

}  // namespace
