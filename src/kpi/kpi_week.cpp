// The week block of the KPI document: nine arrays of seven daily values, the
// current day first, each day aggregated from its 24 hourly records.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dslremotemgmt.h"
#include "frame/frame.h"
#include "kpi/kpi_codes.h"
#include "kpi/kpi_internal.h"
#include "stats/interval_stats.h"

namespace {

using namespace dslrm::kpi;

// One week key: its member name and the aggregate field it reports.
struct WeekRow {
    DslRemoteMgmtKpiKey key;
    const char *name;
    uint32_t offset;   // in DslIntervalStats
    uint32_t width;    // bytes; 2 is widened without sign
};

// A row's field of the hourly record: offset and width from the type.
#define WEEK_FIELD(field) .offset = offsetof(DslIntervalStats, field), .width = sizeof(DslIntervalStats::field)

constexpr WeekRow kWeekRows[] = {
    {.key = DSL_KPI_KEY_CRC_US,          .name = "crc_us",          WEEK_FIELD(crc_us)},
    {.key = DSL_KPI_KEY_CRC_DS,          .name = "crc_ds",          WEEK_FIELD(crc_ds)},
    {.key = DSL_KPI_KEY_SES_US,          .name = "ses_us",          WEEK_FIELD(ses_us)},
    {.key = DSL_KPI_KEY_SES_DS,          .name = "ses_ds",          WEEK_FIELD(ses_ds)},
    {.key = DSL_KPI_KEY_ES_US,           .name = "es_us",           WEEK_FIELD(es_us)},
    {.key = DSL_KPI_KEY_ES_DS,           .name = "es_ds",           WEEK_FIELD(es_ds)},
    {.key = DSL_KPI_KEY_RESYNC,          .name = "resync",          WEEK_FIELD(resync)},
    {.key = DSL_KPI_KEY_DATARATE_DS_MIN, .name = "datarate_ds_min", WEEK_FIELD(datarate_ds_min)},
    {.key = DSL_KPI_KEY_DATARATE_US_MIN, .name = "datarate_us_min", WEEK_FIELD(datarate_us_min)},
};

#undef WEEK_FIELD

constexpr bool week_rows_sound() {
    if (sizeof kWeekRows / sizeof kWeekRows[0] != DSL_KPI_WEEK_KEY_COUNT) return false;
    for (size_t i = 0; i < sizeof kWeekRows / sizeof kWeekRows[0]; ++i) {
        const WeekRow &row = kWeekRows[i];
        if (row.key != i) return false;
        if (row.width != 2 && row.width != 4) return false;
        if (row.offset + row.width > sizeof(DslIntervalStats)) return false;
    }
    return true;
}
static_assert(week_rows_sound(), "one row per week key, in key order, inside the record");

constexpr bool week_rows_folded() {
    for (const WeekRow &row : kWeekRows)
        if (!dslrm::is_week_field(row.offset)) return false;
    return true;
}
static_assert(week_rows_folded(), "each day folds the fields that the rows report");

// Detail lines of the week block's checks.
//
// The checks name themselves in the detail record by this function name and
// these line numbers: fixed values of the fallback document's format, which
// the receiver parses, not names or lines of this code.
constexpr const char kFnAddWeekStats[] = "dsl_remote_mgmt_kpi_add_week_stats";
constexpr int kLineNoHistory = 443;
constexpr int kLineName = 449;
constexpr int kLineArrayOpen = 450;
constexpr int kLineValue = 456;
constexpr int kLineArrayClose = 462;

constexpr int32_t kDays = DSL_SHM_HISTORY_DAYS;

uint32_t field_of(const DslIntervalStats &day, const WeekRow &row) {
    const uint8_t *p = reinterpret_cast<const uint8_t *>(&day) + row.offset;
    return row.width == 2 ? dslrm::load<uint16_t>(p) : dslrm::load<uint32_t>(p);
}

// A generator status as the week block reports it.
int32_t week_code(uint32_t bit) { return static_cast<int32_t>(kErrWeekGenerator | bit); }

}  // namespace

extern "C" int32_t dsl_remote_mgmt_kpi_add_week_stats(int32_t port, const void *shmData,
                                                      yajl_gen *gen) {
    // Only ports the area is built for: an index beyond them would address
    // memory outside the area.
    if (shmData == nullptr || port < 0 ||
        static_cast<uint32_t>(port) >= DSL_REMOTE_MGMT_MAX_PORTS) {
        set_detail(kFnAddWeekStats, kLineNoHistory);
        return static_cast<int32_t>(kErrNoHistory);
    }
    const uint8_t *block =
        static_cast<const uint8_t *>(shmData) + port * static_cast<int32_t>(DSL_SHM_PORT_BLOCK_SIZE);
    const int32_t dayIndex = dslrm::load<uint16_t>(block + DSL_SHM_OFF_DAY_INDEX);
    const auto *history = static_cast<const DslIntervalStats *>(
        static_cast<const void *>(block + DSL_SHM_OFF_HISTORY));

    // days[k] is the day k days before the current one. Day slot i holds the
    // day (dayIndex - i) mod 7 days back in the ring; a day index beyond the
    // ring is reduced the same way, so no slot outside the history is read.
    // The slots are a permutation of the days, so every day is written;
    // only the fields that the rows report are, and only they are read.
    DslIntervalStats days[kDays];
    for (int32_t i = 0; i < kDays; ++i) {
        int32_t slot = (dayIndex - i) % kDays;
        if (slot < 0) slot += kDays;
        dslrm::aggregate_week_fields(history + i * DSL_SHM_HISTORY_HOURS, &days[slot],
                                     DSL_SHM_HISTORY_HOURS);
    }

    for (const WeekRow &row : kWeekRows) {
        if (uint32_t bit = check(dsl_remote_mgmt_yajl_gen_string(*gen, row.name), kFnAddWeekStats, kLineName))
            return week_code(bit);
        if (uint32_t bit = check(yajl_gen_array_open(*gen), kFnAddWeekStats, kLineArrayOpen))
            return week_code(bit);
        for (const DslIntervalStats &day : days) {
            const long long value = field_of(day, row);
            if (uint32_t bit = check(yajl_gen_integer(*gen, value), kFnAddWeekStats, kLineValue))
                return week_code(bit);
        }
        if (uint32_t bit = check(yajl_gen_array_close(*gen), kFnAddWeekStats, kLineArrayClose))
            return week_code(bit);
    }
    return 0;
}
