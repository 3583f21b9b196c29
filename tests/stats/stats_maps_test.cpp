// The statistics maps: selection by statsType, where each slot comes from,
// the week aggregate, and the mapping of one hour.
#include <gtest/gtest.h>

#include <cstring>

#include "dslremotemgmt.h"
#include "stats/line_history.h"

namespace {

using linehist::PortImage;
using Port = DslShmPortData;

const uint32_t *slots(const DslTr69StatsRecord &r) { return reinterpret_cast<const uint32_t *>(&r); }

DslTr69StatsRecord run_stats_map(uint32_t statsType, const PortImage &p) {
    uint32_t count = 0;
    const DslRemoteMgmtMapEntry *map = dsl_remote_mgmt_tr69_stats_get_map(&count, statsType);
    DslTr69StatsRecord out{};
    linehist::walk_map(map, count, p.bytes(), &out);
    return out;
}

struct Selection {
    uint32_t statsType;
    bool hasMap;
    uint32_t count;
};

// Named in test output by its value rather than its bytes.
void PrintTo(const Selection &s, std::ostream *os) { *os << "statsType " << s.statsType; }

class StatsMapSelection : public ::testing::TestWithParam<Selection> {};

TEST_P(StatsMapSelection, CountAndMap) {
    const Selection &s = GetParam();
    uint32_t count = 12345;
    const DslRemoteMgmtMapEntry *map = dsl_remote_mgmt_tr69_stats_get_map(&count, s.statsType);
    EXPECT_EQ(map != nullptr, s.hasMap);
    EXPECT_EQ(count, s.count);
}

// 0x100 and 0x80000000 catch a selector narrowed to a byte or taken as signed.
const Selection kSelections[] = {
    {0, true, 17},  {1, true, 17},   {2, true, 17},          {3, false, 0},
    {4, false, 0},  {5, false, 0},   {6, true, 1},           {7, false, 0},
    {0x100, false, 0}, {0x106, false, 0}, {0x80000000u, false, 0}, {0xFFFFFFFFu, false, 0},
};

INSTANTIATE_TEST_SUITE_P(Types, StatsMapSelection, ::testing::ValuesIn(kSelections),
                         [](const auto &tp) { return "type_" + std::to_string(tp.param.statsType); });

TEST(StatsMaps, EachTypeHasItsOwnMap) {
    uint32_t count;
    const DslRemoteMgmtMapEntry *maps[] = {
        dsl_remote_mgmt_tr69_stats_get_map(&count, 0), dsl_remote_mgmt_tr69_stats_get_map(&count, 1),
        dsl_remote_mgmt_tr69_stats_get_map(&count, 2), dsl_remote_mgmt_tr69_stats_get_map(&count, 6)};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < i; ++j) EXPECT_NE(maps[i], maps[j]);
}

// A block in which every aligned word holds its own offset: a slot then shows
// the offset it was read from. The 64-bit counters and the 16-bit resync
// count are set by value, since their low halves depend on byte order.
std::unique_ptr<PortImage> offset_pattern_port() {
    auto port = linehist::new_port();
    for (uint32_t off = 0; off + 4 <= DSL_SHM_PORT_BLOCK_SIZE; off += 4) port->put<uint32_t>(off, off);
    port->port.totalStat12 = 0x100000005ull;
    port->port.totalStat13 = 0xFFFFFFFF00000007ull;
    port->port.resync = 0xFFFF;
    return port;
}

// Where each slot of the totals and showtime records comes from, as the
// offset pattern shows it. Slot 12 of the totals is the low half of the
// 64-bit counter (0x100000005), slot 13 likewise (0xFFFFFFFF00000007), and
// slot 14 is the one resync count that both maps read.
struct SlotOrigins {
    const char *name;
    uint32_t statsType;
    uint32_t want[17];
};

const SlotOrigins kSlotOrigins[] = {
    {"totals", DSL_STATS_TYPE_TOTAL, {
        offsetof(Port, totalStat0),      // slot 0
        offsetof(Port, totalCrcUs),      // slot 1
        offsetof(Port, totalCrcDs),      // slot 2
        offsetof(Port, totalStat3),      // slot 3
        offsetof(Port, totalStat4),      // slot 4
        0,                               // slot 5
        offsetof(Port, totalStat6),      // slot 6
        offsetof(Port, totalStat7),      // slot 7
        offsetof(Port, totalEsUs),       // slot 8
        offsetof(Port, totalSesUs),      // slot 9
        offsetof(Port, totalEsDs),       // slot 10
        offsetof(Port, totalSesDs),      // slot 11
        5,                               // slot 12
        7,                               // slot 13
        65535,                           // slot 14
        0,                               // slot 15
        0,                               // slot 16
    }},
    {"showtime", DSL_STATS_TYPE_SHOWTIME, {
        offsetof(Port, showtimeStat0),   // slot 0
        offsetof(Port, showtimeCrcUs),   // slot 1
        offsetof(Port, showtimeCrcDs),   // slot 2
        offsetof(Port, showtimeStat3),   // slot 3
        offsetof(Port, showtimeStat4),   // slot 4
        0,                               // slot 5
        offsetof(Port, showtimeStat6),   // slot 6
        offsetof(Port, showtimeStat7),   // slot 7
        offsetof(Port, showtimeEsUs),    // slot 8
        offsetof(Port, showtimeSesUs),   // slot 9
        offsetof(Port, showtimeEsDs),    // slot 10
        offsetof(Port, showtimeSesDs),   // slot 11
        offsetof(Port, showtimeStat12),  // slot 12
        offsetof(Port, showtimeStat13),  // slot 13
        65535,                           // slot 14
        0,                               // slot 15
        0,                               // slot 16
    }},
};

TEST(StatsMaps, EachSlotComesFromItsCounter) {
    auto port = offset_pattern_port();
    for (const SlotOrigins &c : kSlotOrigins) {
        SCOPED_TRACE(c.name);
        const DslTr69StatsRecord got = run_stats_map(c.statsType, *port);
        for (int slot = 0; slot < 17; ++slot) EXPECT_EQ(slots(got)[slot], c.want[slot]) << "slot " << slot;
    }
}

TEST(StatsMaps, NoMapGivesNothingToRun) {
    auto port = offset_pattern_port();
    for (uint32_t type : {3u, 4u, 5u, 7u, 0xFFFFFFFFu}) {
        const DslTr69StatsRecord got = run_stats_map(type, *port);
        const DslTr69StatsRecord zero{};
        EXPECT_EQ(std::memcmp(&got, &zero, sizeof got), 0) << "type " << type;
    }
}

TEST(WeekAggregate, CrcEveryHourSumsToTheWeek) {
    auto port = linehist::new_port();
    DslIntervalStats h{};
    h.crc_ds = 1;
    h.resync = 400;
    for (uint32_t d = 0; d < 7; ++d)
        for (uint32_t hr = 0; hr < 24; ++hr) port->put_hour(d, hr, h);
    const DslTr69StatsRecord got = run_stats_map(DSL_STATS_TYPE_WEEK, *port);
    EXPECT_EQ(got.crc_ds, 168u);
    EXPECT_EQ(got.resync, 1664u);  // 67200 kept to 16 bits
}

// The one row names slot 1 as its destination, but the whole record is
// written from its first byte, whatever the day index says.
TEST(WeekAggregate, FillsTheWholeRecordFromTheWholeHistory) {
    for (uint16_t dayIndex : {0, 4}) {
        auto port = linehist::new_port();
        linehist::fill_trained_week(*port, dayIndex, 9);
        DslIntervalStats week;
        qel_dsl_remote_mgmt_aggregate_stats(
            port->history(), &week, 168);

        const DslTr69StatsRecord got = run_stats_map(DSL_STATS_TYPE_WEEK, *port);
        const DslTr69StatsRecord want = linehist::tr69_image(week);
        for (int slot = 0; slot < 17; ++slot)
            EXPECT_EQ(slots(got)[slot], slots(want)[slot])
                << "slot " << slot << ", day index " << dayIndex;
        EXPECT_EQ(got.resync, 1u);
        EXPECT_EQ(got.stat0, 168u * 3600u - 7u);  // one severely errored second each evening
    }
}

TEST(MapStatsToTr69, CopiesEachFieldToItsSlotAndLeavesTheRest) {
    DslIntervalStats in = linehist::trained_hour(2, 3);
    in.resync = 0xFFFF;
    in.ses_us = 77;

    DslTr69StatsRecord out;
    std::memset(&out, 0xCD, sizeof out);
    qel_dsl_remote_mgmt_map_stats_to_tr69(&in, &out);

    DslTr69StatsRecord want = linehist::tr69_image(in);
    want.stat5 = want.stat15 = want.stat16 = 0xCDCDCDCD;
    for (int slot = 0; slot < 17; ++slot)
        EXPECT_EQ(slots(out)[slot], slots(want)[slot]) << "slot " << slot;
    EXPECT_EQ(out.resync, 65535u);  // widened without sign extension
}

}  // namespace
