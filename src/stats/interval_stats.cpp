// Folding hourly interval records into one, and the current-day sums.
#include "stats/interval_stats.h"

#include "frame/frame.h"

namespace {

// A minimum that has seen no non-zero input yet holds its mark; a mark left
// at the end becomes 0.
constexpr int16_t kNoMin16 = 0x7FFF;
constexpr uint32_t kNoMin32 = 0xFFFFFFFFu;

inline void keep_min16(int16_t &running, int16_t value) {
    if (value != 0 && value < running) running = value;
}

inline void keep_min32(uint32_t &running, uint32_t value) {
    if (value != 0 && value < running) running = value;
}

inline void keep_max8(uint8_t &running, uint8_t value) {
    if (value > running) running = value;
}

// 16-bit counters keep 16 bits in the aggregate: 65535 + 2 is 1.
inline void add16(uint16_t &running, uint16_t value) {
    running = static_cast<uint16_t>(running + value);
}

inline void clear_mark16(int16_t &v) {
    if (v == kNoMin16) v = 0;
}

inline void clear_mark32(uint32_t &v) {
    if (v == kNoMin32) v = 0;
}

// Sum of the 16- or 32-bit field at fieldOffset over hour slots 0 to the
// hour index of the current day slot. Indices out of range, or a field that
// would not lie inside a record, read nothing and give 0.
template <class Field>
uint32_t current_day_sum(const uint8_t *block, uint32_t fieldOffset) {
    const uint32_t hourIndex = dslrm::load<uint16_t>(block + DSL_SHM_OFF_HOUR_INDEX);
    const uint32_t dayIndex = dslrm::load<uint16_t>(block + DSL_SHM_OFF_DAY_INDEX);
    if (dayIndex >= DSL_SHM_HISTORY_DAYS || hourIndex >= DSL_SHM_HISTORY_HOURS) return 0;
    if (fieldOffset > sizeof(DslIntervalStats) - sizeof(Field)) return 0;

    const uint8_t *field =
        block + DSL_SHM_OFF_HISTORY + dayIndex * DSL_SHM_HISTORY_DAY_SIZE + fieldOffset;
    uint32_t sum = 0;
    for (uint32_t hour = 0; hour <= hourIndex; ++hour)
        sum += dslrm::load<Field>(field + hour * sizeof(DslIntervalStats));
    return sum;
}

}  // namespace

extern "C" {

void qel_dsl_remote_mgmt_aggregate_stats(const DslIntervalStats *first, DslIntervalStats *out,
                                         int32_t count) {
    DslIntervalStats acc{};  // every byte 0, the reserved one included
    if (count < 1) {
        *out = acc;
        return;
    }

    acc.min16_a = acc.min16_b = kNoMin16;
    acc.datarate_ds_min = acc.datarate_us_min = kNoMin32;
    acc.min32_a = acc.min32_b = acc.min32_c = kNoMin32;
    acc.min32_d = acc.min32_e = acc.min32_f = kNoMin32;

    for (const DslIntervalStats *r = first, *end = first + count; r != end; ++r) {
        add16(acc.resync, r->resync);
        add16(acc.counter16, r->counter16);
        keep_min16(acc.min16_a, r->min16_a);
        keep_min16(acc.min16_b, r->min16_b);

        acc.stat4 += r->stat4;
        acc.stat3 += r->stat3;
        acc.crc_ds += r->crc_ds;
        acc.crc_us += r->crc_us;
        acc.es_ds += r->es_ds;
        acc.es_us += r->es_us;
        acc.ses_ds += r->ses_ds;
        acc.ses_us += r->ses_us;

        keep_min32(acc.datarate_ds_min, r->datarate_ds_min);
        keep_min32(acc.datarate_us_min, r->datarate_us_min);
        keep_min32(acc.min32_a, r->min32_a);
        keep_min32(acc.min32_b, r->min32_b);
        keep_min32(acc.min32_c, r->min32_c);
        keep_min32(acc.min32_d, r->min32_d);
        keep_min32(acc.min32_e, r->min32_e);
        keep_min32(acc.min32_f, r->min32_f);

        acc.sum32_a += r->sum32_a;
        acc.sum32_b += r->sum32_b;

        keep_max8(acc.max8_a, r->max8_a);
        keep_max8(acc.max8_b, r->max8_b);
        keep_max8(acc.max8_c, r->max8_c);
        // reserved83 is never read and stays 0.

        acc.stat7 += r->stat7;
        acc.stat6 += r->stat6;
        acc.stat0 += r->stat0;
        acc.stat13 += r->stat13;
        acc.stat12 += r->stat12;
    }

    clear_mark16(acc.min16_a);
    clear_mark16(acc.min16_b);
    clear_mark32(acc.datarate_ds_min);
    clear_mark32(acc.datarate_us_min);
    clear_mark32(acc.min32_a);
    clear_mark32(acc.min32_b);
    clear_mark32(acc.min32_c);
    clear_mark32(acc.min32_d);
    clear_mark32(acc.min32_e);
    clear_mark32(acc.min32_f);
    *out = acc;
}

int dsl_remote_mgmt_tr69_U32stats_calc_currentDay(const DslRemoteMgmtMapEntry *row,
                                                  const uint8_t *src, uint8_t *dst) {
    dslrm::store_u32(dst + row->dstOffset, current_day_sum<uint32_t>(src, row->srcOffset));
    return 0;
}

int dsl_remote_mgmt_tr69_U16stats_calc_currentDay(const DslRemoteMgmtMapEntry *row,
                                                  const uint8_t *src, uint8_t *dst) {
    dslrm::store_u32(dst + row->dstOffset, current_day_sum<uint16_t>(src, row->srcOffset));
    return 0;
}

}  // extern "C"
