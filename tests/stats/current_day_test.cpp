// Current-day sums: which hour slots they read, and out-of-range positions.
#include <gtest/gtest.h>

#include <cstring>

#include "dslremotemgmt.h"
#include "stats/interval_stats.h"
#include "stats/line_history.h"

namespace {

using linehist::PortImage;

DslTr69StatsRecord current_day(const PortImage &p) {
    uint32_t count = 0;
    const DslRemoteMgmtMapEntry *map =
        dsl_remote_mgmt_tr69_stats_get_map(&count, DSL_STATS_TYPE_CURRENT_DAY);
    DslTr69StatsRecord out{};
    linehist::walk_map(map, count, p.bytes(), &out);
    return out;
}

// The current-day record of hour slots 0..hour of day slot `day`, by hand.
DslTr69StatsRecord expected_sums(const PortImage &p, uint32_t day, uint32_t hour) {
    DslTr69StatsRecord t{};
    for (uint32_t h = 0; h <= hour; ++h) {
        const DslIntervalStats r = p.hour(day, h);
        t.stat0 += r.stat0;
        t.crc_us += r.crc_us;
        t.crc_ds += r.crc_ds;
        t.stat3 += r.stat3;
        t.stat4 += r.stat4;
        t.stat6 += r.stat6;
        t.stat7 += r.stat7;
        t.es_us += r.es_us;
        t.ses_us += r.ses_us;
        t.es_ds += r.es_ds;
        t.ses_ds += r.ses_ds;
        t.stat12 += r.stat12;
        t.stat13 += r.stat13;
        t.resync += r.resync;
    }
    return t;
}

void expect_record_eq(const DslTr69StatsRecord &got, const DslTr69StatsRecord &want) {
    const auto *g = reinterpret_cast<const uint32_t *>(&got);
    const auto *w = reinterpret_cast<const uint32_t *>(&want);
    for (int slot = 0; slot < 17; ++slot) EXPECT_EQ(g[slot], w[slot]) << "slot " << slot;
}

struct Position {
    const char *name;
    uint16_t day;
    uint16_t hour;
};

// Named in test output by its name rather than its bytes.
void PrintTo(const Position &c, std::ostream *os) { *os << c.name; }

class CurrentDayRange : public ::testing::TestWithParam<Position> {};

// Only hour slots 0..hour of the current day slot are read: every other
// record of the history is poison, which would show in any sum.
TEST_P(CurrentDayRange, SumsTheHoursOfTheCurrentDaySoFar) {
    const Position &pos = GetParam();
    auto port = linehist::new_port();
    for (uint32_t d = 0; d < linehist::kDays; ++d)
        for (uint32_t h = 0; h < linehist::kHours; ++h)
            port->put_hour(d, h, linehist::poison());
    for (uint32_t h = 0; h <= pos.hour; ++h)
        port->put_hour(pos.day, h, linehist::trained_hour(pos.day, h));
    port->set_now(pos.day, pos.hour);

    const DslTr69StatsRecord got = current_day(*port);
    expect_record_eq(got, expected_sums(*port, pos.day, pos.hour));
}

const Position kPositions[] = {
    {"first_hour_of_day_0", 0, 0},
    {"day_3_hour_5", 3, 5},
    {"whole_last_day", 6, 23},
    {"first_hour_of_last_day", 6, 0},
    {"whole_day_0", 0, 23},
};

INSTANTIATE_TEST_SUITE_P(Positions, CurrentDayRange, ::testing::ValuesIn(kPositions),
                         [](const auto &tp) { return std::string(tp.param.name); });

TEST(CurrentDay, HourZeroIsThatHoursFields) {
    auto port = linehist::new_port();
    linehist::fill_trained_week(*port, 5, 0);
    DslTr69StatsRecord want = linehist::tr69_image(port->hour(5, 0));
    expect_record_eq(current_day(*port), want);
}

TEST(CurrentDay, SixteenBitSumDoesNotWrapAndThirtyTwoBitSumDoes) {
    auto port = linehist::new_port();
    DslIntervalStats a{}, b{};
    a.resync = 65535;
    b.resync = 2;
    a.crc_ds = 0xFFFFFFFF;
    b.crc_ds = 2;
    port->put_hour(2, 0, a);
    port->put_hour(2, 1, b);
    port->set_now(2, 1);

    const DslTr69StatsRecord got = current_day(*port);
    EXPECT_EQ(got.resync, 65537u);
    EXPECT_EQ(got.crc_ds, 1u);
}

// A current-day record reports the same counters as the other records do.
TEST(CurrentDay, Slots6And7AreCurrentDaySums) {
    auto port = linehist::new_port();
    linehist::fill_trained_week(*port, 1, 7);
    const DslTr69StatsRecord got = current_day(*port);
    const DslTr69StatsRecord want = expected_sums(*port, 1, 7);
    EXPECT_EQ(got.stat6, want.stat6);
    EXPECT_EQ(got.stat7, want.stat7);
    EXPECT_NE(got.stat6, 0u);
    EXPECT_NE(got.stat7, 0u);
}

class CurrentDayOutOfRange : public ::testing::TestWithParam<Position> {};

// Indices the DSL manager never leaves: the day counts as empty, and the
// converters store 0 rather than leave or clamp anything. The bytes past the
// history (and past the block, for the large indices) are never read; the
// sanitizer builds check that.
TEST_P(CurrentDayOutOfRange, StoresZeroAndReadsNothingOutside) {
    const Position &pos = GetParam();
    auto port = linehist::new_port();
    linehist::fill_trained_week(*port, 0, 0);
    std::memset(port->bytes() + DSL_SHM_OFF_HISTORY_END, 0x11,
                DSL_SHM_PORT_BLOCK_SIZE - DSL_SHM_OFF_HISTORY_END);
    port->set_now(pos.day, pos.hour);

    uint32_t count = 0;
    const DslRemoteMgmtMapEntry *map =
        dsl_remote_mgmt_tr69_stats_get_map(&count, DSL_STATS_TYPE_CURRENT_DAY);
    DslTr69StatsRecord got;
    std::memset(&got, 0xCC, sizeof got);
    for (uint32_t i = 0; i < count; ++i) {
        if (!map[i].converter) continue;
        EXPECT_EQ(map[i].converter(&map[i], port->bytes(), reinterpret_cast<uint8_t *>(&got)), 0);
        uint32_t word;
        std::memcpy(&word, reinterpret_cast<const uint8_t *>(&got) + map[i].dstOffset, 4);
        EXPECT_EQ(word, 0u) << "row " << i;
    }
}

const Position kOutOfRange[] = {
    {"day_7", 7, 0},
    {"day_7_hour_23", 7, 23},
    {"hour_24", 0, 24},
    {"last_day_hour_24", 6, 24},
    {"both_maximal", 0xFFFF, 0xFFFF},
    {"hour_maximal", 3, 0xFFFF},
};

INSTANTIATE_TEST_SUITE_P(Positions, CurrentDayOutOfRange, ::testing::ValuesIn(kOutOfRange),
                         [](const auto &tp) { return std::string(tp.param.name); });

// The converters can be handed rows of their own; a field that would not
// lie inside one hourly record is not read either.
TEST(CurrentDay, SourceBeyondTheRecordStoresZero) {
    auto port = linehist::new_port();
    linehist::fill_trained_week(*port, 6, 23);
    DslRemoteMgmtMapEntry row{};
    row.srcOffset = 102;  // a 4-byte field here would end past the record
    row.srcSize = 4;
    row.dstOffset = 8;
    row.dstSize = 4;
    DslTr69StatsRecord got;
    std::memset(&got, 0xCC, sizeof got);
    dsl_remote_mgmt_tr69_U32stats_calc_currentDay(&row, port->bytes(), reinterpret_cast<uint8_t *>(&got));
    EXPECT_EQ(got.crc_ds, 0u);
    EXPECT_EQ(got.crc_us, 0xCCCCCCCCu);  // the neighbours are untouched
    EXPECT_EQ(got.stat3, 0xCCCCCCCCu);
}

}  // namespace
