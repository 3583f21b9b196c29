// What happens on a line hour by hour: background errors that follow the
// time of day, impulse-noise bursts, and the odd retrain. An hour's events
// are fixed by the line's seed and the hour's number, so an hour comes out
// the same however finely time is stepped through it.
#ifndef LINEMODEL_HISTORY_H
#define LINEMODEL_HISTORY_H

#include <cstdint>

#include "port_fields.h"
#include "profiles.h"

namespace linemodel {

// Simulated time is local seconds: wall-clock seconds plus the zone's
// offset, so that hours and days fall on local midnight with plain
// arithmetic.
constexpr int64_t kHour = 3600;
constexpr int64_t kDay = 24 * kHour;

constexpr int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
constexpr int64_t hour_number(int64_t local) { return floor_div(local, kHour); }
constexpr unsigned hour_of_day(int64_t local) {
    return static_cast<unsigned>(local - floor_div(local, kDay) * kDay) / kHour;
}
constexpr int64_t day_number(int64_t local) { return floor_div(local, kDay); }
// The history's day slot of a day: slot (day - k) mod 7 holds the day k
// days back.
constexpr unsigned day_slot(int64_t local) {
    int64_t d = day_number(local) % 7;
    return static_cast<unsigned>(d < 0 ? d + 7 : d);
}

struct Counters {
    uint64_t v[kSlotCount] = {};
    Counters &operator+=(const Counters &o) {
        for (unsigned i = 0; i < kSlotCount; ++i) v[i] += o.v[i];
        return *this;
    }
};

struct Burst {
    uint32_t at;    // second of the hour it starts in
    uint32_t secs;  // how long it lasts
    Counters counts;
};

constexpr unsigned kMaxBursts = 8;
constexpr uint32_t kBlocksPerSecond = 4000;  // one block per data symbol

struct HourPlan {
    Counters background;  // over the whole hour, spread evenly
    Burst bursts[kMaxBursts];
    unsigned burst_count = 0;
    int32_t resync_at = -1;  // second of the hour of a retrain, or -1
    double noise_after = 0;  // background noise offset of that retrain, dB
};

// How busy the binder is: evenings bring more crosstalk and more impulse
// noise, nights less.
double time_of_day_factor(unsigned hour);

HourPlan plan_hour(const ErrorModel &m, uint64_t seed, int64_t hour);

// The counts of the events of [s0, s1) of the hour, s in seconds since the
// hour began (0 <= s0 <= s1 <= 3600); the retrain is not counted here. The
// counts of adjacent intervals add up to the counts of their union.
Counters counts_between(const HourPlan &plan, uint32_t s0, uint32_t s1);

// What a retrain costs the counters.
Counters retrain_counts();

}  // namespace linemodel

#endif
