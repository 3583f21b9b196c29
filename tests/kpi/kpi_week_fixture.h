// A known week of hourly statistics for the KPI tests, and what each day
// slot of it aggregates to.
#ifndef DSLRM_TEST_KPI_WEEK_FIXTURE_H
#define DSLRM_TEST_KPI_WEEK_FIXTURE_H

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dslremotemgmt.h"

namespace kpi_week {

// Member names of the week arrays, in document order.
inline const std::vector<std::string> kWeekNames = {
    "crc_us", "crc_ds", "ses_us", "ses_ds", "es_us", "es_ds",
    "resync", "datarate_ds_min", "datarate_us_min"};

// A day index and the day slots that the arrays list for it, the current
// day first, back through the ring.
struct RingCase {
    uint16_t dayIndex;
    std::vector<unsigned> slots;
};
inline const std::vector<RingCase> kRingCases = {
    {.dayIndex = 0, .slots = {0, 6, 5, 4, 3, 2, 1}},
    {.dayIndex = 3, .slots = {3, 2, 1, 0, 6, 5, 4}},
    {.dayIndex = 6, .slots = {6, 5, 4, 3, 2, 1, 0}},
    // Beyond the ring: reduced modulo 7, never outside the history.
    {.dayIndex = 9, .slots = {2, 1, 0, 6, 5, 4, 3}},
    {.dayIndex = 65535, .slots = {1, 0, 6, 5, 4, 3, 2}},
};

// The day slot d's aggregate of week member j:
//   the six error counters: every hour carries j + 1 and hour 23 another
//   1000 * d, so the day sums to 24 * (j + 1) + 1000 * d;
//   resync: 1 an hour and 10 * d more in hour 23: 24 + 10 * d;
//   datarate_ds_min: 0 in even hours, 8000 in odd ones, 6000 + 100 * d in
//   hour 13: the lowest non-zero rate is 6000 + 100 * d;
//   datarate_us_min: 0 in hour 0, 2000 elsewhere, 1500 + 10 * d in hour 23.
inline uint32_t expected(unsigned j, unsigned d) {
    if (j < 6) return 24 * (j + 1) + 1000 * d;
    if (j == 6) return 24 + 10 * d;
    if (j == 7) return 6000 + 100 * d;
    return 1500 + 10 * d;
}

inline DslIntervalStats hour_record(unsigned d, unsigned h) {
    DslIntervalStats r;
    std::memset(&r, 0, sizeof r);
    const uint32_t extra = h == 23 ? 1000 * d : 0;
    r.crc_us = 1 + extra;
    r.crc_ds = 2 + extra;
    r.ses_us = 3 + extra;
    r.ses_ds = 4 + extra;
    r.es_us = 5 + extra;
    r.es_ds = 6 + extra;
    r.resync = static_cast<uint16_t>(1 + (h == 23 ? 10 * d : 0));
    r.datarate_ds_min = h == 13 ? 6000 + 100 * d : (h % 2 == 0 ? 0 : 8000);
    r.datarate_us_min = h == 0 ? 0 : (h == 23 ? 1500 + 10 * d : 2000);
    // Fields the week block does not report, so that reading the wrong one shows.
    r.stat4 = 77;
    r.stat3 = 88;
    r.counter16 = 99;
    return r;
}

// Writes the week and the day index into a port block.
inline void fill(uint8_t *block, uint16_t dayIndex) {
    for (unsigned d = 0; d < DSL_SHM_HISTORY_DAYS; ++d)
        for (unsigned h = 0; h < DSL_SHM_HISTORY_HOURS; ++h) {
            const DslIntervalStats r = hour_record(d, h);
            std::memcpy(block + DSL_SHM_OFF_HISTORY + d * DSL_SHM_HISTORY_DAY_SIZE + h * sizeof r,
                        &r, sizeof r);
        }
    std::memcpy(block + DSL_SHM_OFF_DAY_INDEX, &dayIndex, sizeof dayIndex);
}

// The week arrays as compact JSON members for a ring order of day slots.
inline std::string members(const std::vector<unsigned> &slots) {
    std::string out;
    for (unsigned j = 0; j < kWeekNames.size(); ++j) {
        if (j) out += ",";
        out += "\"" + kWeekNames[j] + "\":[";
        for (unsigned k = 0; k < slots.size(); ++k) {
            if (k) out += ",";
            out += std::to_string(expected(j, slots[k]));
        }
        out += "]";
    }
    return out;
}

// The week block's object: its members in braces.
inline std::string week_object(const std::vector<unsigned> &slots) {
    std::string out = "{";
    out += members(slots);
    out += "}";
    return out;
}

}  // namespace kpi_week

#endif
