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

// Counters that the DSL manager keeps since it started; sources in the port
// block. The two 8-byte sources are 64-bit counters of which the low half is
// reported.
constexpr DslRemoteMgmtMapEntry sDslRemoteMgmtTR69StatsDataMapTotalArray[] = {
    {DSL_SRC(Port, totalStat0),     DSL_DST(Rec, stat0),  .converter = NumberToUInt, .arg = kNoArg},
    {DSL_SRC(Port, totalCrcUs),     DSL_DST(Rec, crc_us), .converter = NumberToUInt, .arg = kNoArg},
    {DSL_SRC(Port, totalCrcDs),     DSL_DST(Rec, crc_ds), .converter = NumberToUInt, .arg = kNoArg},
    {DSL_SRC(Port, totalStat3),     DSL_DST(Rec, stat3),  .converter = NumberToUInt, .arg = kNoArg},
    {DSL_SRC(Port, totalStat4),     DSL_DST(Rec, stat4),  .converter = NumberToUInt, .arg = kNoArg},
    DSL_NO_SOURCE_ROW(Rec, stat5),
    {DSL_SRC(Port, totalStat6),     DSL_DST(Rec, stat6),  .converter = NumberToUInt, .arg = kNoArg},
    {DSL_SRC(Port, totalStat7),     DSL_DST(Rec, stat7),  .converter = NumberToUInt, .arg = kNoArg},
    {DSL_SRC(Port, totalEsUs),      DSL_DST(Rec, es_us),  .converter = NumberToUInt, .arg = kNoArg},
    {DSL_SRC(Port, totalSesUs),     DSL_DST(Rec, ses_us), .converter = NumberToUInt, .arg = kNoArg},
    {DSL_SRC(Port, totalEsDs),      DSL_DST(Rec, es_ds),  .converter = NumberToUInt, .arg = kNoArg},
    {DSL_SRC(Port, totalSesDs),     DSL_DST(Rec, ses_ds), .converter = NumberToUInt, .arg = kNoArg},
    {DSL_SRC(Port, totalStat12),    DSL_DST(Rec, stat12), .converter = NumberToUInt, .arg = kNoArg},
    {DSL_SRC(Port, totalStat13),    DSL_DST(Rec, stat13), .converter = NumberToUInt, .arg = kNoArg},
    {DSL_SRC(Port, resync),         DSL_DST(Rec, resync), .converter = NumberToUInt, .arg = kNoArg},
    DSL_NO_SOURCE_ROW(Rec, stat15),
    DSL_NO_SOURCE_ROW(Rec, stat16),
};

// Sums over the current day's hours so far. Sources are field offsets inside
// DslIntervalStats; the converters find the current day slot themselves.
constexpr DslRemoteMgmtMapEntry sDslRemoteMgmtTR69StatsDataMapCurrentDayArray[] = {
    {DSL_SRC(DslIntervalStats, stat0),  DSL_DST(Rec, stat0),  .converter = CurrentDaySum32, .arg = kNoArg},
    {DSL_SRC(DslIntervalStats, crc_us), DSL_DST(Rec, crc_us), .converter = CurrentDaySum32, .arg = kNoArg},
    {DSL_SRC(DslIntervalStats, crc_ds), DSL_DST(Rec, crc_ds), .converter = CurrentDaySum32, .arg = kNoArg},
    {DSL_SRC(DslIntervalStats, stat3),  DSL_DST(Rec, stat3),  .converter = CurrentDaySum32, .arg = kNoArg},
    {DSL_SRC(DslIntervalStats, stat4),  DSL_DST(Rec, stat4),  .converter = CurrentDaySum32, .arg = kNoArg},
    DSL_NO_SOURCE_ROW(Rec, stat5),
    {DSL_SRC(DslIntervalStats, stat6),  DSL_DST(Rec, stat6),  .converter = CurrentDaySum32, .arg = kNoArg},
    {DSL_SRC(DslIntervalStats, stat7),  DSL_DST(Rec, stat7),  .converter = CurrentDaySum32, .arg = kNoArg},
    {DSL_SRC(DslIntervalStats, es_us),  DSL_DST(Rec, es_us),  .converter = CurrentDaySum32, .arg = kNoArg},
    {DSL_SRC(DslIntervalStats, ses_us), DSL_DST(Rec, ses_us), .converter = CurrentDaySum32, .arg = kNoArg},
    {DSL_SRC(DslIntervalStats, es_ds),  DSL_DST(Rec, es_ds),  .converter = CurrentDaySum32, .arg = kNoArg},
    {DSL_SRC(DslIntervalStats, ses_ds), DSL_DST(Rec, ses_ds), .converter = CurrentDaySum32, .arg = kNoArg},
    {DSL_SRC(DslIntervalStats, stat12), DSL_DST(Rec, stat12), .converter = CurrentDaySum32, .arg = kNoArg},
    {DSL_SRC(DslIntervalStats, stat13), DSL_DST(Rec, stat13), .converter = CurrentDaySum32, .arg = kNoArg},
    {DSL_SRC(DslIntervalStats, resync), DSL_DST(Rec, resync), .converter = CurrentDaySum16, .arg = kNoArg},
    DSL_NO_SOURCE_ROW(Rec, stat15),
    DSL_NO_SOURCE_ROW(Rec, stat16),
};

// Counters of the current showtime; the resync count is the totals' one.
constexpr DslRemoteMgmtMapEntry sDslRemoteMgmtTR69StatsDataMapShowtimeArray[] = {
    {DSL_SRC(Port, showtimeStat0),  DSL_DST(Rec, stat0),  .converter = NumberToUInt, .arg = kNoArg},
    {DSL_SRC(Port, showtimeCrcUs),  DSL_DST(Rec, crc_us), .converter = NumberToUInt, .arg = kNoArg},
    {DSL_SRC(Port, showtimeCrcDs),  DSL_DST(Rec, crc_ds), .converter = NumberToUInt, .arg = kNoArg},
    {DSL_SRC(Port, showtimeStat3),  DSL_DST(Rec, stat3),  .converter = NumberToUInt, .arg = kNoArg},
    {DSL_SRC(Port, showtimeStat4),  DSL_DST(Rec, stat4),  .converter = NumberToUInt, .arg = kNoArg},
    DSL_NO_SOURCE_ROW(Rec, stat5),
    {DSL_SRC(Port, showtimeStat6),  DSL_DST(Rec, stat6),  .converter = NumberToUInt, .arg = kNoArg},
    {DSL_SRC(Port, showtimeStat7),  DSL_DST(Rec, stat7),  .converter = NumberToUInt, .arg = kNoArg},
    {DSL_SRC(Port, showtimeEsUs),   DSL_DST(Rec, es_us),  .converter = NumberToUInt, .arg = kNoArg},
    {DSL_SRC(Port, showtimeSesUs),  DSL_DST(Rec, ses_us), .converter = NumberToUInt, .arg = kNoArg},
    {DSL_SRC(Port, showtimeEsDs),   DSL_DST(Rec, es_ds),  .converter = NumberToUInt, .arg = kNoArg},
    {DSL_SRC(Port, showtimeSesDs),  DSL_DST(Rec, ses_ds), .converter = NumberToUInt, .arg = kNoArg},
    {DSL_SRC(Port, showtimeStat12), DSL_DST(Rec, stat12), .converter = NumberToUInt, .arg = kNoArg},
    {DSL_SRC(Port, showtimeStat13), DSL_DST(Rec, stat13), .converter = NumberToUInt, .arg = kNoArg},
    {DSL_SRC(Port, resync),         DSL_DST(Rec, resync), .converter = NumberToUInt, .arg = kNoArg},
    DSL_NO_SOURCE_ROW(Rec, stat15),
    DSL_NO_SOURCE_ROW(Rec, stat16),
};

// One row whose converter aggregates the whole history and fills the whole
// record. Its documented source and destination (the showtime crc_us counter
// and slot) are part of the row the accessor returns; the converter reads
// neither.
constexpr DslRemoteMgmtMapEntry sDslRemoteMgmtTR69StatsDataMapWeekArray[] = {
    {DSL_SRC(Port, showtimeCrcUs), DSL_DST(Rec, crc_us), .converter = WeekAggregate, .arg = kNoArg},
};

static_assert(dslrm::row_count(sDslRemoteMgmtTR69StatsDataMapTotalArray) == 17);
static_assert(dslrm::row_count(sDslRemoteMgmtTR69StatsDataMapCurrentDayArray) == 17);
static_assert(dslrm::row_count(sDslRemoteMgmtTR69StatsDataMapShowtimeArray) == 17);
static_assert(dslrm::row_count(sDslRemoteMgmtTR69StatsDataMapWeekArray) == 1);
static_assert(dslrm::map_is_sound(sDslRemoteMgmtTR69StatsDataMapTotalArray,
                                  sizeof(DslTr69StatsRecord), DSL_SHM_PORT_BLOCK_SIZE));
static_assert(dslrm::map_is_sound(sDslRemoteMgmtTR69StatsDataMapCurrentDayArray,
                                  sizeof(DslTr69StatsRecord), sizeof(DslIntervalStats)));
static_assert(dslrm::map_is_sound(sDslRemoteMgmtTR69StatsDataMapShowtimeArray,
                                  sizeof(DslTr69StatsRecord), DSL_SHM_PORT_BLOCK_SIZE));
static_assert(dslrm::map_is_sound(sDslRemoteMgmtTR69StatsDataMapWeekArray,
                                  sizeof(DslTr69StatsRecord), DSL_SHM_PORT_BLOCK_SIZE));

// Row i of a 17-row map fills slot i, so that a slot means the same thing in
// every map.
consteval bool fills_slots_in_order(const DslRemoteMgmtMapEntry (&map)[17]) {
    for (uint32_t i = 0; i < 17; ++i)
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
