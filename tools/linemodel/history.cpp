// The hourly events of a line.
#include "history.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace linemodel {

namespace {

// splitmix64: small, fast and good enough to make noise from a seed.
struct Rng {
    uint64_t state;
    uint64_t next() {
        uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // The top 53 bits, as many as a double holds exactly, scaled by 2^-53: the result is below 1,
    // so uniform() * kHour stays a second of the hour.
    double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    double normal() {
        // Box-Muller. uniform() can return 0, whose logarithm is minus infinity, so u1 is kept
        // above it.
        double u1 = std::max(uniform(), 1e-12);
        double u2 = uniform();
        return std::sqrt(-2 * std::log(u1)) * std::cos(2 * std::numbers::pi * u2);
    }
    uint64_t poisson(double mean) {
        if (mean <= 0) return 0;
        if (mean > 30) {
            double x = std::round(mean + std::sqrt(mean) * normal());
            return x < 0 ? 0 : static_cast<uint64_t>(x);
        }
        // Knuth's method: uniform factors are multiplied until the product falls to exp(-mean),
        // and the number of factors after the first is the result. That takes about mean + 1
        // draws, hence the rounded normal for means above 30.
        double limit = std::exp(-mean);
        double p = uniform();
        uint64_t k = 0;
        while (p > limit) {
            p *= uniform();
            ++k;
        }
        return k;
    }
};

// Each hour gets its own generator from the seed and its number, so it can be planned without
// planning the hours before it.
Rng rng_for(uint64_t seed, int64_t hour) {
    Rng r{seed * 0x2545f4914f6cdd1dull ^ static_cast<uint64_t>(hour) * 0x9e3779b97f4a7c15ull};
    r.next();
    return r;
}

// floor(v * s / 3600) without overflow for the counts that occur here.
uint64_t share(uint64_t v, uint32_t s) { return v * s / kHour; }

}  // namespace

double time_of_day_factor(unsigned hour) {
    static constexpr double kFactor[24] = {
        0.7, 0.6, 0.5, 0.5, 0.5, 0.6, 0.8, 1.0, 1.0, 1.0, 1.0, 1.0,
        1.0, 1.0, 1.0, 1.1, 1.2, 1.5, 2.0, 2.4, 2.4, 2.2, 1.7, 1.1,
    };
    return kFactor[hour % 24];
}

HourPlan plan_hour(const ErrorModel &m, uint64_t seed, int64_t hour) {
    Rng r = rng_for(seed, hour);
    HourPlan plan;
    unsigned hod = hour_of_day(hour * kHour);
    double tod = time_of_day_factor(hod);

    Counters &bg = plan.background;
    // The order of the draws is part of the result: a draw added, dropped or moved changes the
    // later values of the hour for the same seed.
    bg.v[kCrcDs] = r.poisson(m.crc_ds * tod);
    bg.v[kCrcUs] = r.poisson(m.crc_us * tod);
    bg.v[kStat3] = r.poisson(m.fec_ds * tod);
    bg.v[kStat4] = r.poisson(m.fec_us * tod);
    // Scattered errors seldom share a second.
    bg.v[kEsDs] = std::min<uint64_t>(bg.v[kCrcDs], kHour);
    bg.v[kEsUs] = std::min<uint64_t>(bg.v[kCrcUs], kHour);
    bg.v[kStat0] = r.poisson(0.05 * tod);
    bg.v[kStat12] = uint64_t{kBlocksPerSecond} * kHour;
    bg.v[kStat13] = uint64_t{kBlocksPerSecond} * kHour;

    plan.burst_count = static_cast<unsigned>(std::min<uint64_t>(r.poisson(m.bursts * tod), kMaxBursts));
    for (unsigned i = 0; i < plan.burst_count; ++i) {
        Burst &b = plan.bursts[i];
        // A burst's counts belong whole to its starting second, even when it runs past the end of
        // the hour.
        b.at = static_cast<uint32_t>(r.uniform() * kHour);
        b.secs = 1;
        while (b.secs < 30 && r.uniform() < 0.6) ++b.secs;
        double strength = 0.5 + r.uniform();
        Counters &c = b.counts;
        c.v[kCrcDs] = static_cast<uint64_t>(std::lround(b.secs * m.burst_crc * strength));
        c.v[kStat3] = uint64_t{b.secs} * 400;
        c.v[kEsDs] = c.v[kCrcDs] ? b.secs : 0;
        // With 18 or more CRC errors per second all its seconds are severe, otherwise two fewer: 5
        // seconds with 90 errors give 5, with 89 they give 3.
        c.v[kSesDs] = c.v[kCrcDs] >= 18u * b.secs ? b.secs : (b.secs > 2 ? b.secs - 2 : 0);
        if (r.uniform() < 0.35) {  // the noise reaches the far end's receiver too
            c.v[kCrcUs] = c.v[kCrcDs] / 3 + 1;
            c.v[kStat4] = uint64_t{b.secs} * 80;
            c.v[kEsUs] = (b.secs + 1) / 2;
        }
        // A long burst can take the line down.
        if (b.secs >= 10 && plan.resync_at < 0 && r.uniform() < 0.3) {
            uint32_t at = b.at + b.secs;
            if (at < kHour) plan.resync_at = static_cast<int32_t>(at);
        }
    }
    if (plan.resync_at < 0 && r.uniform() < m.resyncs * tod)
        plan.resync_at = static_cast<int32_t>(r.uniform() * kHour);
    plan.noise_after = std::clamp(r.normal() * 1.2, -3.0, 3.0);
    return plan;
}

Counters counts_between(const HourPlan &plan, uint32_t s0, uint32_t s1) {
    Counters c;
    if (s1 <= s0) return c;
    // The difference of two rounded-down running totals makes the pieces add up: 10 events split
    // at second 1000 give 2 and 8, while rounding each piece down would give 2 and 7.
    for (unsigned i = 0; i < kSlotCount; ++i)
        c.v[i] = share(plan.background.v[i], s1) - share(plan.background.v[i], s0);
    for (unsigned i = 0; i < plan.burst_count; ++i)
        if (plan.bursts[i].at >= s0 && plan.bursts[i].at < s1) c += plan.bursts[i].counts;
    return c;
}

Counters retrain_counts() {
    Counters c;
    c.v[kResync] = 1;
    c.v[kStat6] = 1;  // the loss of signal that ended the showtime
    c.v[kEsDs] = 2;
    c.v[kSesDs] = 2;
    c.v[kEsUs] = 1;
    c.v[kSesUs] = 1;
    return c;
}

}  // namespace linemodel
