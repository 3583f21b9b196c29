// The hourly history in a port block, and the converters that sum one of its
// fields over the current day.
#ifndef DSLRM_STATS_INTERVAL_STATS_H
#define DSLRM_STATS_INTERVAL_STATS_H

#include <cstddef>
#include <cstdint>

#include "dslremotemgmt.h"
#include "stats/stats_slots.h"

extern "C" {

// Current-day sums for the current-day statistics map. row->srcOffset is the
// field's offset inside DslIntervalStats, not inside the port block; the sum
// over hour slots 0 to the hour index of the current day slot is stored as
// one 32-bit word at dst + row->dstOffset. An hour or day index out of range
// counts as an empty day: the word is 0. Always 0.
int dsl_remote_mgmt_tr69_U32stats_calc_currentDay(const DslRemoteMgmtMapEntry *row,
                                                  const uint8_t *src, uint8_t *dst);
// The same over an unsigned 16-bit field; the sum is kept in 32 bits.
int dsl_remote_mgmt_tr69_U16stats_calc_currentDay(const DslRemoteMgmtMapEntry *row,
                                                  const uint8_t *src, uint8_t *dst);

}  // extern "C"

namespace dslrm {

// The fields of an aggregate that the KPI week block reports: the six error
// counters, the resync count and the two minimum data rates, folded over
// count records exactly as qel_dsl_remote_mgmt_aggregate_stats folds them
// (count is at least 1). Every other field of *out is left as it is. A
// fifth of the whole fold's work, and few enough running values to stay in
// registers on the target.
void aggregate_week_fields(const DslIntervalStats *first, DslIntervalStats *out, int32_t count);

// Whether aggregate_week_fields folds the field at this offset.
inline constexpr bool is_week_field(size_t offset) {
    return offset == offsetof(DslIntervalStats, crc_us) || offset == offsetof(DslIntervalStats, crc_ds) ||
           offset == offsetof(DslIntervalStats, ses_us) || offset == offsetof(DslIntervalStats, ses_ds) ||
           offset == offsetof(DslIntervalStats, es_us) || offset == offsetof(DslIntervalStats, es_ds) ||
           offset == offsetof(DslIntervalStats, resync) ||
           offset == offsetof(DslIntervalStats, datarate_ds_min) ||
           offset == offsetof(DslIntervalStats, datarate_us_min);
}

// Slots 0-4 and 6-14 of a statistics record from one hour (every slot with
// a source); slots 5, 15 and 16 are left as they are.
inline void hour_to_stats_slots(const DslIntervalStats *in, DslTr69StatsRecord *out) {
#define DSL_HOUR_SLOT(slot, total, showtime) out->slot = in->slot;
#define DSL_HOUR_NO_SLOT(slot)
    DSL_STATS_SLOTS(DSL_HOUR_SLOT, DSL_HOUR_NO_SLOT)
#undef DSL_HOUR_SLOT
#undef DSL_HOUR_NO_SLOT
}

inline constexpr uint32_t kHistoryHours = DSL_SHM_HISTORY_DAYS * DSL_SHM_HISTORY_HOURS;

static_assert(DSL_SHM_PORT_BLOCK_SIZE % alignof(DslIntervalStats) == 0 &&
                  DSL_SHM_OFF_HISTORY % alignof(DslIntervalStats) == 0,
              "hourly records in every port block must be naturally aligned");

// The record of day slot `day`, hour slot `hour` in a port block's history;
// the caller keeps day below 7 and hour below 24. The history is 4-byte
// aligned inside the block and blocks are 4-byte aligned in the page-aligned
// area, so the records can be read in place. The cast goes through void
// because the byte pointer itself carries no alignment.
inline const DslIntervalStats *history_record(const uint8_t *block, uint32_t day, uint32_t hour) {
    const uint8_t *p = block + DSL_SHM_OFF_HISTORY + day * DSL_SHM_HISTORY_DAY_SIZE +
                       hour * sizeof(DslIntervalStats);
    return static_cast<const DslIntervalStats *>(static_cast<const void *>(p));
}

}  // namespace dslrm

#endif
