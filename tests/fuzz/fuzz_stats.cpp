// Fuzz target: the statistics getters over any area contents, any port and
// any statistics type. Each record is compared with a reference computed
// from the block: the counters for totals and showtime, the sums over the
// current day's hours (nothing when the day or hour index is out of range),
// the week's sums; every other type gives 68 zero bytes.
#include <cstring>

#include "fuzz/fuzz_controls.h"
#include "fuzz/fuzz_oracle.h"

namespace {

using fuzz::load;
using Rec = DslTr69StatsRecord;
constexpr unsigned kSlots = sizeof(Rec) / 4;

// Where each slot comes from: a port-block counter (totals, showtime) and a
// field of the hourly record (current day, week). Width 0: no source.
struct Source {
    uint32_t offset;
    uint32_t width;  // 8: the low half of a 64-bit counter
};
struct SlotSources {
    Source total;
    Source showtime;
    Source hourly;
};

// A counter of the port block, and a field of the hourly record, by name.
#define PORT(field) Source{offsetof(DslShmPortData, field), sizeof(DslShmPortData::field)}
#define HOURLY(field) Source{offsetof(DslIntervalStats, field), sizeof(DslIntervalStats::field)}
constexpr Source kNone = {0, 0};

constexpr SlotSources kSlotSources[kSlots] = {
    {PORT(totalStat0),  PORT(showtimeStat0),  HOURLY(stat0)},
    {PORT(totalCrcUs),  PORT(showtimeCrcUs),  HOURLY(crc_us)},
    {PORT(totalCrcDs),  PORT(showtimeCrcDs),  HOURLY(crc_ds)},
    {PORT(totalStat3),  PORT(showtimeStat3),  HOURLY(stat3)},
    {PORT(totalStat4),  PORT(showtimeStat4),  HOURLY(stat4)},
    {kNone,             kNone,                kNone},
    {PORT(totalStat6),  PORT(showtimeStat6),  HOURLY(stat6)},
    {PORT(totalStat7),  PORT(showtimeStat7),  HOURLY(stat7)},
    {PORT(totalEsUs),   PORT(showtimeEsUs),   HOURLY(es_us)},
    {PORT(totalSesUs),  PORT(showtimeSesUs),  HOURLY(ses_us)},
    {PORT(totalEsDs),   PORT(showtimeEsDs),   HOURLY(es_ds)},
    {PORT(totalSesDs),  PORT(showtimeSesDs),  HOURLY(ses_ds)},
    {PORT(totalStat12), PORT(showtimeStat12), HOURLY(stat12)},
    {PORT(totalStat13), PORT(showtimeStat13), HOURLY(stat13)},
    {PORT(resync),      PORT(resync),         HOURLY(resync)},
    {kNone,             kNone,                kNone},
    {kNone,             kNone,                kNone},
};

#undef PORT
#undef HOURLY

uint32_t read_source(const uint8_t *p, uint32_t width) {
    switch (width) {
    case 2: return load<uint16_t>(p);
    case 4: return load<uint32_t>(p);
    case 8: return static_cast<uint32_t>(load<uint64_t>(p));
    default: return 0;
    }
}

void expected(const uint8_t *block, uint32_t statsType, uint32_t slots[kSlots]) {
    std::memset(slots, 0, kSlots * 4);
    const uint32_t hourIndex = load<uint16_t>(block + DSL_SHM_OFF_HOUR_INDEX);
    const uint32_t dayIndex = load<uint16_t>(block + DSL_SHM_OFF_DAY_INDEX);
    for (unsigned i = 0; i < kSlots; ++i) {
        const SlotSources &s = kSlotSources[i];
        switch (statsType) {
        case DSL_STATS_TYPE_TOTAL:
            slots[i] = s.total.width ? read_source(block + s.total.offset, s.total.width) : 0;
            break;
        case DSL_STATS_TYPE_SHOWTIME:
            slots[i] = s.showtime.width ? read_source(block + s.showtime.offset, s.showtime.width) : 0;
            break;
        case DSL_STATS_TYPE_CURRENT_DAY:
            if (!s.hourly.width || dayIndex >= DSL_SHM_HISTORY_DAYS || hourIndex >= DSL_SHM_HISTORY_HOURS)
                break;
            for (uint32_t h = 0; h <= hourIndex; ++h)
                slots[i] += read_source(fuzz::hour_record(block, dayIndex, h) + s.hourly.offset, s.hourly.width);
            break;
        case DSL_STATS_TYPE_WEEK: {
            // Every slot's field is a sum; resync keeps 16 bits in the aggregate.
            if (!s.hourly.width) break;
            for (uint32_t d = 0; d < DSL_SHM_HISTORY_DAYS; ++d)
                for (uint32_t h = 0; h < DSL_SHM_HISTORY_HOURS; ++h)
                    slots[i] += read_source(fuzz::hour_record(block, d, h) + s.hourly.offset, s.hourly.width);
            if (s.hourly.width == 2) slots[i] &= 0xFFFF;
            break;
        }
        default:
            break;
        }
    }
}

void check(const Rec &r, const uint8_t *block, uint32_t statsType) {
    uint32_t want[kSlots];
    expected(block, statsType, want);
    uint32_t got[kSlots];
    std::memcpy(got, &r, sizeof got);
    for (unsigned i = 0; i < kSlots; ++i)
        FUZZ_EXPECT(got[i] == want[i], "statsType %u slot %u: %u, expected %u", statsType, i, got[i],
                    want[i]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    return fuzz::run_record_getters<Rec>(
        data, size,
        [](const fuzz::GetterControls &c, Rec *out) {
            return getQelDslRemoteMgmtIfTR69WANDSLStatsPerPort(c.port, out, c.statsType);
        },
        [](const fuzz::GetterControls &c, Rec *out) { return getQelDslRemoteMgmtIfTR69WANDSLStats(out, c.statsType); },
        [](const Rec &r, const uint8_t *block, const fuzz::GetterControls &c) { check(r, block, c.statsType); });
}
