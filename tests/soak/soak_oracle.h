// What the soak expects of the library's records and documents, from the
// simulated device's side: rules that every state of a simulated port block
// satisfies, so that a record mixing two states breaks them, and the KPI
// document that a recorded history must give.
#ifndef DSLRM_TESTS_SOAK_ORACLE_H
#define DSLRM_TESTS_SOAK_ORACLE_H

#include <gtest/gtest.h>

#include <string>

#include "dslremotemgmt.h"
#include "hourly_kpi.h"

namespace soak {

// A statistics record of the simulator's lines: slots without a source are
// 0; blocks are counted alike down- and upstream (stat12, stat13); a line
// loses its signal (stat6) at least as often as it retrains (resync). The
// showtime record restarts its counters at a retrain but keeps the total
// resync count, so the last rule does not hold for it.
::testing::AssertionResult stats_whole(const DslTr69StatsRecord &r, bool showtime = false);
::testing::AssertionResult week_whole(const DslTr69WeekStatsRecord &w);
// Rows that read one source agree (a rate and its bit/s form, the showtime
// block counters), and a rate stays within its attainable rate.
::testing::AssertionResult config_whole(const DslTr69ConfigRecord &r);
// A config record without the fields that move with the clock (the line
// times, the showtime block counters): what stays the same until the line
// retrains.
DslTr69ConfigRecord config_line(const DslTr69ConfigRecord &r);

// Day slot d of a week record summed over its 24 hours: the current day so
// far when d is the day index (the hours after the current one are empty).
DslTr69StatsRecord day_sum(const DslTr69WeekStatsRecord &w, unsigned d);
// a[i] <= b[i] in every slot.
::testing::AssertionResult slots_le(const DslTr69StatsRecord &a, const DslTr69StatsRecord &b);
bool slots_eq(const DslTr69StatsRecord &a, const DslTr69StatsRecord &b);
// Every counter of `before` went forward or stood still in `after`, modulo
// its width (the resync slot holds a 16-bit counter).
::testing::AssertionResult counters_forward(const DslTr69StatsRecord &before, const DslTr69StatsRecord &after);

// A week record read in the hour whose start `r` records: every hour slot
// as recorded, but for the hour in progress, which may only have grown.
::testing::AssertionResult week_matches(const DslTr69WeekStatsRecord &w, const linemodel::HourRecord &r);

// The misc members that do not come from the history, as the first
// document showed them; every later document must show the same.
struct Misc {
    std::string text;  // the members after the week arrays, as compact JSON
};

// What the document for the notification that a record describes must show
// in its week arrays: days[j][k] is key j (document order) on the day k
// days back, the aggregate of day slot (day index - k) mod 7 of the
// recorded history.
struct ExpectedWeek {
    uint32_t sequence;  // of the hour record
    uint16_t day_index;
    uint32_t days[9][DSL_SHM_HISTORY_DAYS];
};
ExpectedWeek expected_week(const linemodel::HourRecord &r);

// A message to the receiver "KPI": "DSL 1 " and a document that yajl
// parses, with the nine week arrays of seven integers each as `week` has
// them; then the misc members, the ISP fields as `isp` holds them, and
// "err" 0. `misc` is filled from the first document and compared with
// every later one.
::testing::AssertionResult document_matches(const std::string &message, const ExpectedWeek &week,
                                             const DslIspParameters &isp, Misc *misc);

}  // namespace soak

#endif
