// The WANDSL statistics maps (totals, current day, showtime, week aggregate),
// their accessor, and the mapping of one interval record onto the TR-069
// statistics record.
#include "stats/stats_maps.h"

#include "frame/frame.h"
#include "frame/map_rows.h"
#include "stats/interval_stats.h"

namespace {

using namespace dslrm::map_names;
using Rec = DslTr69StatsRecord;

// The current day's sum of a 32-bit and of a 16-bit field of the hourly
// records.
constexpr DslRemoteMgmtConverter CurrentDaySum32 = dsl_remote_mgmt_tr69_U32stats_calc_currentDay;
constexpr DslRemoteMgmtConverter CurrentDaySum16 = dsl_remote_mgmt_tr69_U16stats_calc_currentDay;
// The whole record from the week's history.
constexpr DslRemoteMgmtConverter WeekAggregate = dsl_remote_mgmt_tr69_stats_per_week;

// A slot without a source in any map: no converter, the getter's zero stays.
#define NO_SOURCE(slot) DSL_NO_SOURCE_ROW(Rec, slot),

// Counters that the DSL manager keeps since it started; sources in the port
// block. The two 8-byte sources are 64-bit counters of which the low half is
// reported.
#define TOTAL(slot, total, showtime) \
    {DSL_SRC(Port, total), DSL_DST(Rec, slot), .converter = NumberToUInt, .arg = kNoArg},
constexpr DslRemoteMgmtMapEntry sDslRemoteMgmtTR69StatsDataMapTotalArray[] = {
    DSL_STATS_SLOTS(TOTAL, NO_SOURCE)
};
#undef TOTAL

// Sums over the current day's hours so far. Sources are field offsets inside
// DslIntervalStats; the converters find the current day slot themselves and
// sum a field of the width the source has.
constexpr DslRemoteMgmtConverter current_day_sum(uint32_t width) {
    return width == sizeof(uint16_t) ? CurrentDaySum16 : CurrentDaySum32;
}
#define CURRENT_DAY(slot, total, showtime)                                                      \
    {DSL_SRC(DslIntervalStats, slot), DSL_DST(Rec, slot),                                       \
     .converter = current_day_sum(sizeof(DslIntervalStats::slot)), .arg = kNoArg},
constexpr DslRemoteMgmtMapEntry sDslRemoteMgmtTR69StatsDataMapCurrentDayArray[] = {
    DSL_STATS_SLOTS(CURRENT_DAY, NO_SOURCE)
};
#undef CURRENT_DAY

// Counters of the current showtime; the resync count is the totals' one.
#define SHOWTIME(slot, total, showtime) \
    {DSL_SRC(Port, showtime), DSL_DST(Rec, slot), .converter = NumberToUInt, .arg = kNoArg},
constexpr DslRemoteMgmtMapEntry sDslRemoteMgmtTR69StatsDataMapShowtimeArray[] = {
    DSL_STATS_SLOTS(SHOWTIME, NO_SOURCE)
};
#undef SHOWTIME
#undef NO_SOURCE

// One row whose converter aggregates the whole history and fills the whole
// record. Its documented source and destination (the showtime crc_us counter
// and slot) are part of the row the accessor returns; the converter reads
// neither.
constexpr DslRemoteMgmtMapEntry sDslRemoteMgmtTR69StatsDataMapWeekArray[] = {
    {DSL_SRC(Port, showtimeCrcUs), DSL_DST(Rec, crc_us), .converter = WeekAggregate, .arg = kNoArg},
};

static_assert(dslrm::row_count(sDslRemoteMgmtTR69StatsDataMapTotalArray) == DSL_TR69_STATS_SLOT_COUNT);
static_assert(dslrm::row_count(sDslRemoteMgmtTR69StatsDataMapCurrentDayArray) == DSL_TR69_STATS_SLOT_COUNT);
static_assert(dslrm::row_count(sDslRemoteMgmtTR69StatsDataMapShowtimeArray) == DSL_TR69_STATS_SLOT_COUNT);
static_assert(dslrm::row_count(sDslRemoteMgmtTR69StatsDataMapWeekArray) == 1);
static_assert(dslrm::map_is_sound(sDslRemoteMgmtTR69StatsDataMapTotalArray,
                                  sizeof(DslTr69StatsRecord), DSL_SHM_PORT_BLOCK_SIZE));
static_assert(dslrm::map_is_sound(sDslRemoteMgmtTR69StatsDataMapCurrentDayArray,
                                  sizeof(DslTr69StatsRecord), sizeof(DslIntervalStats)));
static_assert(dslrm::map_is_sound(sDslRemoteMgmtTR69StatsDataMapShowtimeArray,
                                  sizeof(DslTr69StatsRecord), DSL_SHM_PORT_BLOCK_SIZE));
static_assert(dslrm::map_is_sound(sDslRemoteMgmtTR69StatsDataMapWeekArray,
                                  sizeof(DslTr69StatsRecord), DSL_SHM_PORT_BLOCK_SIZE));

// Row i of a slot map fills slot i, so that a slot means the same thing in
// every map.
consteval bool fills_slots_in_order(const DslRemoteMgmtMapEntry (&map)[DSL_TR69_STATS_SLOT_COUNT]) {
    for (uint32_t i = 0; i < DSL_TR69_STATS_SLOT_COUNT; ++i)
        if (map[i].dstOffset != 4 * i || map[i].dstSize != 4) return false;
    return true;
}
static_assert(fills_slots_in_order(sDslRemoteMgmtTR69StatsDataMapTotalArray));
static_assert(fills_slots_in_order(sDslRemoteMgmtTR69StatsDataMapCurrentDayArray));
static_assert(fills_slots_in_order(sDslRemoteMgmtTR69StatsDataMapShowtimeArray));

template <std::size_t N>
const DslRemoteMgmtMapEntry *select(uint32_t *count, const DslRemoteMgmtMapEntry (&map)[N]) {
    if (count) *count = static_cast<uint32_t>(N);
    return map;
}

}  // namespace

extern "C" {

const DslRemoteMgmtMapEntry *dsl_remote_mgmt_tr69_stats_get_map(uint32_t *count,
                                                               uint32_t statsType) {
    switch (statsType) {
    case DSL_STATS_TYPE_TOTAL:
        return select(count, sDslRemoteMgmtTR69StatsDataMapTotalArray);
    case DSL_STATS_TYPE_CURRENT_DAY:
        return select(count, sDslRemoteMgmtTR69StatsDataMapCurrentDayArray);
    case DSL_STATS_TYPE_SHOWTIME:
        return select(count, sDslRemoteMgmtTR69StatsDataMapShowtimeArray);
    case DSL_STATS_TYPE_WEEK:
        return select(count, sDslRemoteMgmtTR69StatsDataMapWeekArray);
    default:
        if (count) *count = 0;
        return nullptr;
    }
}

void qel_dsl_remote_mgmt_map_stats_to_tr69(const DslIntervalStats *in, DslTr69StatsRecord *out) {
    dslrm::hour_to_stats_slots(in, out);
}

int dsl_remote_mgmt_tr69_stats_per_week(const DslRemoteMgmtMapEntry *, const uint8_t *src,
                                        uint8_t *dst) {
    DslIntervalStats week;
    qel_dsl_remote_mgmt_aggregate_stats(dslrm::history_record(src, 0, 0), &week,
                                        static_cast<int32_t>(dslrm::kHistoryHours));
    // dst is the start of the caller's DslTr69StatsRecord.
    auto *record = static_cast<DslTr69StatsRecord *>(static_cast<void *>(dst));
    dslrm::hour_to_stats_slots(&week, record);
    return 0;
}

}  // extern "C"
