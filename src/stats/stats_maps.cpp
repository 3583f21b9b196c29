// The WANDSL statistics maps (totals, current day, showtime, week aggregate),
// their accessor, and the mapping of one interval record onto the TR-069
// statistics record.
#include "stats/stats_maps.h"

#include "frame/frame.h"
#include "frame/map_rows.h"
#include "stats/interval_stats.h"

namespace {

// No row of these maps takes an argument.
constexpr DslRemoteMgmtArg kNoArg = DSL_ARG_NUMBER(0);

// The converter names as the statistics tables write them.
constexpr DslRemoteMgmtConverter NumberToUInt = dsl_remote_mgmt_utils_NumberToUInt;
constexpr DslRemoteMgmtConverter CD32 = dsl_remote_mgmt_tr69_U32stats_calc_currentDay;
constexpr DslRemoteMgmtConverter CD16 = dsl_remote_mgmt_tr69_U16stats_calc_currentDay;

// Counters that the DSL manager keeps since it started; sources in the port
// block. The two 8-byte sources are 64-bit counters of which the low half is
// reported.
constexpr DslRemoteMgmtMapEntry sDslRemoteMgmtTR69StatsDataMapTotalArray[] = {
    {.srcOffset = 27856, .srcSize = 4, DSL_DST(DslTr69StatsRecord, stat0),  .converter = NumberToUInt, .arg = kNoArg},
    {.srcOffset = 27780, .srcSize = 4, DSL_DST(DslTr69StatsRecord, crc_us), .converter = NumberToUInt, .arg = kNoArg},
    {.srcOffset = 27776, .srcSize = 4, DSL_DST(DslTr69StatsRecord, crc_ds), .converter = NumberToUInt, .arg = kNoArg},
    {.srcOffset = 27772, .srcSize = 4, DSL_DST(DslTr69StatsRecord, stat3),  .converter = NumberToUInt, .arg = kNoArg},
    {.srcOffset = 27768, .srcSize = 4, DSL_DST(DslTr69StatsRecord, stat4),  .converter = NumberToUInt, .arg = kNoArg},
    {.srcOffset = 0,     .srcSize = 0, DSL_DST(DslTr69StatsRecord, stat5),  .converter = nullptr,      .arg = kNoArg},
    {.srcOffset = 27852, .srcSize = 4, DSL_DST(DslTr69StatsRecord, stat6),  .converter = NumberToUInt, .arg = kNoArg},
    {.srcOffset = 27848, .srcSize = 4, DSL_DST(DslTr69StatsRecord, stat7),  .converter = NumberToUInt, .arg = kNoArg},
    {.srcOffset = 27788, .srcSize = 4, DSL_DST(DslTr69StatsRecord, es_us),  .converter = NumberToUInt, .arg = kNoArg},
    {.srcOffset = 27796, .srcSize = 4, DSL_DST(DslTr69StatsRecord, ses_us), .converter = NumberToUInt, .arg = kNoArg},
    {.srcOffset = 27784, .srcSize = 4, DSL_DST(DslTr69StatsRecord, es_ds),  .converter = NumberToUInt, .arg = kNoArg},
    {.srcOffset = 27792, .srcSize = 4, DSL_DST(DslTr69StatsRecord, ses_ds), .converter = NumberToUInt, .arg = kNoArg},
    {.srcOffset = 27872, .srcSize = 8, DSL_DST(DslTr69StatsRecord, stat12), .converter = NumberToUInt, .arg = kNoArg},
    {.srcOffset = 27864, .srcSize = 8, DSL_DST(DslTr69StatsRecord, stat13), .converter = NumberToUInt, .arg = kNoArg},
    {.srcOffset = 27760, .srcSize = 2, DSL_DST(DslTr69StatsRecord, resync), .converter = NumberToUInt, .arg = kNoArg},
    {.srcOffset = 0,     .srcSize = 0, DSL_DST(DslTr69StatsRecord, stat15), .converter = nullptr,      .arg = kNoArg},
    {.srcOffset = 0,     .srcSize = 0, DSL_DST(DslTr69StatsRecord, stat16), .converter = nullptr,      .arg = kNoArg},
};

// A current-day row's source: a field of the hourly record, by name.
#define DSL_INTERVAL_SRC(field) \
    .srcOffset = offsetof(DslIntervalStats, field), .srcSize = sizeof(DslIntervalStats::field)
#define DSL_NO_SRC .srcOffset = 0, .srcSize = 0

// Sums over the current day's hours so far. Sources are field offsets inside
// DslIntervalStats; the converters find the current day slot themselves.
constexpr DslRemoteMgmtMapEntry sDslRemoteMgmtTR69StatsDataMapCurrentDayArray[] = {
    {DSL_INTERVAL_SRC(stat0),  DSL_DST(DslTr69StatsRecord, stat0),  .converter = CD32,    .arg = kNoArg},
    {DSL_INTERVAL_SRC(crc_us), DSL_DST(DslTr69StatsRecord, crc_us), .converter = CD32,    .arg = kNoArg},
    {DSL_INTERVAL_SRC(crc_ds), DSL_DST(DslTr69StatsRecord, crc_ds), .converter = CD32,    .arg = kNoArg},
    {DSL_INTERVAL_SRC(stat3),  DSL_DST(DslTr69StatsRecord, stat3),  .converter = CD32,    .arg = kNoArg},
    {DSL_INTERVAL_SRC(stat4),  DSL_DST(DslTr69StatsRecord, stat4),  .converter = CD32,    .arg = kNoArg},
    {DSL_NO_SRC,               DSL_DST(DslTr69StatsRecord, stat5),  .converter = nullptr, .arg = kNoArg},
    {DSL_INTERVAL_SRC(stat6),  DSL_DST(DslTr69StatsRecord, stat6),  .converter = CD32,    .arg = kNoArg},
    {DSL_INTERVAL_SRC(stat7),  DSL_DST(DslTr69StatsRecord, stat7),  .converter = CD32,    .arg = kNoArg},
    {DSL_INTERVAL_SRC(es_us),  DSL_DST(DslTr69StatsRecord, es_us),  .converter = CD32,    .arg = kNoArg},
    {DSL_INTERVAL_SRC(ses_us), DSL_DST(DslTr69StatsRecord, ses_us), .converter = CD32,    .arg = kNoArg},
    {DSL_INTERVAL_SRC(es_ds),  DSL_DST(DslTr69StatsRecord, es_ds),  .converter = CD32,    .arg = kNoArg},
    {DSL_INTERVAL_SRC(ses_ds), DSL_DST(DslTr69StatsRecord, ses_ds), .converter = CD32,    .arg = kNoArg},
    {DSL_INTERVAL_SRC(stat12), DSL_DST(DslTr69StatsRecord, stat12), .converter = CD32,    .arg = kNoArg},
    {DSL_INTERVAL_SRC(stat13), DSL_DST(DslTr69StatsRecord, stat13), .converter = CD32,    .arg = kNoArg},
    {DSL_INTERVAL_SRC(resync), DSL_DST(DslTr69StatsRecord, resync), .converter = CD16,    .arg = kNoArg},
    {DSL_NO_SRC,               DSL_DST(DslTr69StatsRecord, stat15), .converter = nullptr, .arg = kNoArg},
    {DSL_NO_SRC,               DSL_DST(DslTr69StatsRecord, stat16), .converter = nullptr, .arg = kNoArg},
};

// Counters of the current showtime; the resync count is the totals' one.
constexpr DslRemoteMgmtMapEntry sDslRemoteMgmtTR69StatsDataMapShowtimeArray[] = {
    {.srcOffset = 104,   .srcSize = 4, DSL_DST(DslTr69StatsRecord, stat0),  .converter = NumberToUInt, .arg = kNoArg},
    {.srcOffset = 116,   .srcSize = 4, DSL_DST(DslTr69StatsRecord, crc_us), .converter = NumberToUInt, .arg = kNoArg},
    {.srcOffset = 120,   .srcSize = 4, DSL_DST(DslTr69StatsRecord, crc_ds), .converter = NumberToUInt, .arg = kNoArg},
    {.srcOffset = 124,   .srcSize = 4, DSL_DST(DslTr69StatsRecord, stat3),  .converter = NumberToUInt, .arg = kNoArg},
    {.srcOffset = 128,   .srcSize = 4, DSL_DST(DslTr69StatsRecord, stat4),  .converter = NumberToUInt, .arg = kNoArg},
    {.srcOffset = 0,     .srcSize = 0, DSL_DST(DslTr69StatsRecord, stat5),  .converter = nullptr,      .arg = kNoArg},
    {.srcOffset = 148,   .srcSize = 4, DSL_DST(DslTr69StatsRecord, stat6),  .converter = NumberToUInt, .arg = kNoArg},
    {.srcOffset = 152,   .srcSize = 4, DSL_DST(DslTr69StatsRecord, stat7),  .converter = NumberToUInt, .arg = kNoArg},
    {.srcOffset = 5380,  .srcSize = 4, DSL_DST(DslTr69StatsRecord, es_us),  .converter = NumberToUInt, .arg = kNoArg},
    {.srcOffset = 5372,  .srcSize = 4, DSL_DST(DslTr69StatsRecord, ses_us), .converter = NumberToUInt, .arg = kNoArg},
    {.srcOffset = 5384,  .srcSize = 4, DSL_DST(DslTr69StatsRecord, es_ds),  .converter = NumberToUInt, .arg = kNoArg},
    {.srcOffset = 5376,  .srcSize = 4, DSL_DST(DslTr69StatsRecord, ses_ds), .converter = NumberToUInt, .arg = kNoArg},
    {.srcOffset = 156,   .srcSize = 4, DSL_DST(DslTr69StatsRecord, stat12), .converter = NumberToUInt, .arg = kNoArg},
    {.srcOffset = 164,   .srcSize = 4, DSL_DST(DslTr69StatsRecord, stat13), .converter = NumberToUInt, .arg = kNoArg},
    {.srcOffset = 27760, .srcSize = 2, DSL_DST(DslTr69StatsRecord, resync), .converter = NumberToUInt, .arg = kNoArg},
    {.srcOffset = 0,     .srcSize = 0, DSL_DST(DslTr69StatsRecord, stat15), .converter = nullptr,      .arg = kNoArg},
    {.srcOffset = 0,     .srcSize = 0, DSL_DST(DslTr69StatsRecord, stat16), .converter = nullptr,      .arg = kNoArg},
};

// One row whose converter aggregates the whole history and fills the whole
// record; its source and destination fields are not read.
constexpr DslRemoteMgmtMapEntry sDslRemoteMgmtTR69StatsDataMapWeekArray[] = {
    {.srcOffset = 116, .srcSize = 4, DSL_DST(DslTr69StatsRecord, crc_us), .converter = dsl_remote_mgmt_tr69_stats_per_week, .arg = kNoArg},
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
