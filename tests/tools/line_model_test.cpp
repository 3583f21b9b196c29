// The simulator's line model on plain memory: the loop physics behind the
// test parameters and rates, and the hourly history with its counters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

#include "dslremotemgmt.h"
#include "history.h"
#include "line.h"
#include "port_fields.h"
#include "profiles.h"

namespace {

using namespace linemodel;

const Profile &profile(const char *name) {
    const Profile *p = find_profile(name);
    EXPECT_NE(p, nullptr) << name;
    return *p;
}

template <class T>
T at(const std::vector<uint8_t> &block, uint32_t off) {
    T v;
    std::memcpy(&v, block.data() + off, sizeof v);
    return v;
}

DslIntervalStats hour_rec(const std::vector<uint8_t> &block, unsigned day, unsigned hour) {
    return at<DslIntervalStats>(block, field::kHistory + day * DSL_SHM_HISTORY_DAY_SIZE + hour * 104);
}

uint64_t total_of(const std::vector<uint8_t> &block, unsigned slot) {
    const CounterPlace &p = kCounterPlaces[slot];
    switch (p.total_size) {
    case 2: return at<uint16_t>(block, p.total);
    case 4: return at<uint32_t>(block, p.total);
    case 8: return at<uint64_t>(block, p.total);
    default: return 0;
    }
}

uint64_t hour_value(const DslIntervalStats &r, unsigned slot) {
    switch (slot) {
    case kStat0: return r.stat0;
    case kCrcUs: return r.crc_us;
    case kCrcDs: return r.crc_ds;
    case kStat3: return r.stat3;
    case kStat4: return r.stat4;
    case kStat6: return r.stat6;
    case kStat7: return r.stat7;
    case kEsUs: return r.es_us;
    case kSesUs: return r.ses_us;
    case kEsDs: return r.es_ds;
    case kSesDs: return r.ses_ds;
    case kStat12: return r.stat12;
    case kStat13: return r.stat13;
    case kResync: return r.resync;
    default: return 0;
    }
}

// Days and times of the tests: a Monday-ish day number far from 0, so the
// ring arithmetic is exercised with ordinary values.
constexpr int64_t kDay0 = 19700;
constexpr int64_t kStart = (kDay0 - 6) * kDay + 4 * kHour + 13 * 60;
constexpr int64_t kNow = kDay0 * kDay + 10 * kHour + 25 * 60;

std::string test_name(const char *profile) {
    std::string n = profile;
    for (char &c : n)
        if (c == '-') c = '_';
    return n;
}

std::vector<uint8_t> fresh_block() { return std::vector<uint8_t>(DSL_SHM_PORT_BLOCK_SIZE, 0); }

double mean_hlog_db(const LineShape &s) {
    double sum = 0;
    unsigned n = 0;
    for (unsigned g = 0; g < field::kGroups; ++g)
        if (s.hlog[g] != 1023) {
            sum += 6 - s.hlog[g] / 10.0;
            ++n;
        }
    return n ? sum / n : 0;
}

// ---- loop physics ----------------------------------------------------------------

struct LoopCase {
    const char *profile;
    std::vector<unsigned> loops;
};

class LoopLength : public ::testing::TestWithParam<LoopCase> {};

TEST_P(LoopLength, LongerLoopsTrainSlowerWithMoreAttenuationAndLowerHlog) {
    const Profile &p = profile(GetParam().profile);
    LineShape prev;
    bool first = true;
    for (unsigned loop : GetParam().loops) {
        SCOPED_TRACE(loop);
        LineShape s = train_line(p, loop, {});
        ASSERT_TRUE(s.up);
        if (!first) {
            EXPECT_LT(s.ds_attainable, prev.ds_attainable);
            EXPECT_GT(s.latn_ds[0], prev.latn_ds[0]);
            EXPECT_LT(mean_hlog_db(s), mean_hlog_db(prev));
        }
        prev = s;
        first = false;
    }
}

INSTANTIATE_TEST_SUITE_P(Profiles, LoopLength,
                         ::testing::Values(LoopCase{"vdsl2-17a", {300, 600, 1000, 1600}},
                                           LoopCase{"adsl2plus-a", {1000, 2500, 3500, 4400}}),
                         [](const ::testing::TestParamInfo<LoopCase> &p) { return test_name(p.param.profile); });

TEST(LoopModel, RateMarginAndPlanAgree) {
    for (const Profile &p : profiles()) {
        for (unsigned loop : {200u, 420u, 1200u, 2800u}) {
            SCOPED_TRACE(std::string(p.name) + " " + std::to_string(loop));
            LineShape s = train_line(p, loop, {});
            ASSERT_TRUE(s.up);
            EXPECT_LE(s.ds_rate, s.ds_attainable);
            EXPECT_LE(s.us_rate, s.us_attainable);
            if (p.ds_cap_kbps) {
                EXPECT_LE(s.ds_rate, p.ds_cap_kbps);
            }
            // A line held back by the plan keeps its spare bits as margin.
            if (s.ds_rate < s.ds_attainable) {
                EXPECT_GT(s.ds_margin_db, p.target_margin_db);
            } else {
                EXPECT_DOUBLE_EQ(s.ds_margin_db, p.target_margin_db);
            }
        }
    }
}

TEST(LoopModel, OnlyDownstreamGroupsCarryValues) {
    const Profile &p = profile("vdsl2-17a");
    LineShape s = train_line(p, 420, {});
    ASSERT_EQ(s.group_size, 8u);
    for (unsigned g = 0; g < field::kGroups; ++g) {
        unsigned tone = g * s.group_size;
        bool ds = false;
        for (unsigned b = 0; b < p.ds_band_count; ++b) ds |= tone >= p.ds_bands[b].first && tone <= p.ds_bands[b].last;
        SCOPED_TRACE(g);
        EXPECT_EQ(s.snr[g] != 255, ds);
        EXPECT_EQ(s.qln[g] != 255, ds);
        EXPECT_EQ(s.hlog[g] != 1023, ds);
        if (ds) {
            double snr = -32 + s.snr[g] / 2.0;
            EXPECT_GE(snr, 0);
            EXPECT_LE(snr, 58.5);
        }
    }
    // Three downstream bands, two unused places.
    EXPECT_GT(s.latn_ds[2], s.latn_ds[1]);
    EXPECT_GT(s.latn_ds[1], s.latn_ds[0]);
    EXPECT_EQ(s.latn_ds[3], 0);
    EXPECT_EQ(s.latn_ds[4], 0);
}

TEST(LoopModel, RfiNotchingLowersSnrInAmateurBandsOnly) {
    const Profile &p = profile("vdsl2-17a");
    TrainConditions notched;
    notched.rfi_notching = true;
    LineShape plain = train_line(p, 420, {});
    LineShape cut = train_line(p, 420, notched);
    unsigned lowered = 0;
    for (unsigned g = 0; g < field::kGroups; ++g) {
        if (plain.snr[g] == 255) continue;
        double mhz = g * plain.group_size * kToneSpacingHz / 1e6;
        bool amateur = (mhz >= 1.81 && mhz <= 2.0) || (mhz >= 3.5 && mhz <= 3.8) || (mhz >= 7.0 && mhz <= 7.2) ||
                       (mhz >= 10.1 && mhz <= 10.15) || (mhz >= 14.0 && mhz <= 14.35);
        SCOPED_TRACE(mhz);
        if (amateur) {
            EXPECT_LT(cut.snr[g], plain.snr[g]);
            ++lowered;
        } else {
            EXPECT_EQ(cut.snr[g], plain.snr[g]);
        }
        EXPECT_EQ(cut.qln[g], plain.qln[g]);  // the noise is the same, only the signal is cut
    }
    EXPECT_GT(lowered, 10u);
}

TEST(LoopModel, MarginOffsetCostsARateAdaptiveLineItsRate) {
    const Profile &p = profile("adsl2plus-a");
    TrainConditions more;
    more.ds_margin_offset_db = 5;
    LineShape base = train_line(p, 2800, {});
    LineShape safer = train_line(p, 2800, more);
    EXPECT_LT(safer.ds_rate, base.ds_rate);
    EXPECT_DOUBLE_EQ(safer.ds_margin_db, base.ds_margin_db + 5);
    EXPECT_EQ(safer.us_rate, base.us_rate);  // downstream only
}

// ---- the hourly history ---------------------------------------------------------------

class History : public ::testing::TestWithParam<const char *> {};

TEST_P(History, SteppingFinelyGivesTheSameBlockAsOneStep) {
    const Profile &p = profile(GetParam());
    auto a = fresh_block();
    auto b = fresh_block();
    Line la(p, 0, 42), lb(p, 0, 42);
    la.start(a.data(), kStart, kNow, 1000);
    lb.start(b.data(), kStart, kNow, 1000);
    int64_t until = kNow + 2 * kDay + 3 * kHour + 17;
    la.advance(a.data(), until, 5000);
    for (int64_t t = kNow + 599; t < until; t += 599) lb.advance(b.data(), t, 3000);
    lb.advance(b.data(), until, 5000);
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size()), 0);
}

TEST_P(History, TotalsAreTheSumOfTheHistoryWhileTheManagerIsUnderAWeekOld) {
    const Profile &p = profile(GetParam());
    auto block = fresh_block();
    Line line(p, 0, 7);
    line.start(block.data(), kStart, kNow, 1000);
    for (unsigned slot = 0; slot < kSlotCount; ++slot) {
        if (kCounterPlaces[slot].total_size == 0) continue;
        SCOPED_TRACE(slot);
        uint64_t sum = 0;
        for (unsigned d = 0; d < 7; ++d)
            for (unsigned h = 0; h < 24; ++h) sum += hour_value(hour_rec(block, d, h), slot);
        uint64_t total = total_of(block, slot);
        if (slot == kResync) {
            EXPECT_EQ(total, sum % 65536);
        } else if (kCounterPlaces[slot].total_size == 4) {
            EXPECT_EQ(total, sum % (uint64_t{1} << 32));
        } else {
            EXPECT_EQ(total, sum);
        }
        // Showtime counts since the last retrain: never more than the total.
        if (uint32_t st = kCounterPlaces[slot].showtime) {
            EXPECT_LE(at<uint32_t>(block, st), total);
        }
    }
    EXPECT_GT(total_of(block, kStat12), 0u);
}

TEST_P(History, EveryElapsedHourIsAccountedFor) {
    // Each hour of the history is either in showtime or unavailable; the
    // hour in progress has the minutes so far.
    const Profile &p = profile(GetParam());
    auto block = fresh_block();
    Line line(p, 0, 3);
    line.start(block.data(), kStart, kNow, 1000);
    line.advance(block.data(), kNow + 9 * kDay, 2000);
    int64_t now = kNow + 9 * kDay;
    // Today so far and six whole days before it.
    for (int64_t k = 1; k <= 6 * 24 + hour_of_day(now); ++k) {
        int64_t t = now - k * kHour;
        DslIntervalStats r = hour_rec(block, day_slot(t), hour_of_day(t));
        SCOPED_TRACE(k);
        EXPECT_EQ(r.sum32_a + r.sum32_b, 3600u);
    }
    DslIntervalStats cur = hour_rec(block, day_slot(now), hour_of_day(now));
    EXPECT_EQ(cur.sum32_a + cur.sum32_b, static_cast<uint32_t>(now % kHour));
}

INSTANTIATE_TEST_SUITE_P(Profiles, History, ::testing::Values("vdsl2-17a", "adsl2plus-a", "down"),
                         [](const ::testing::TestParamInfo<const char *> &p) { return test_name(p.param); });

TEST(HistoryClock, IndicesFollowTheClockAndANewDayStartsEmpty) {
    auto block = fresh_block();
    Line line(profile("adsl2plus-a"), 0, 11);
    line.start(block.data(), kStart, kNow, 1000);
    EXPECT_EQ(at<uint16_t>(block, field::kHourIndex), 10);
    EXPECT_EQ(at<uint16_t>(block, field::kDayIndex), kDay0 % 7);
    // Tomorrow's slot still holds the day a week back.
    unsigned tomorrow = (kDay0 + 1) % 7;
    EXPECT_GT(hour_rec(block, tomorrow, 20).sum32_a, 0u);

    line.advance(block.data(), (kDay0 + 1) * kDay + 2 * kHour + 1800, 2000);
    EXPECT_EQ(at<uint16_t>(block, field::kHourIndex), 2);
    EXPECT_EQ(at<uint16_t>(block, field::kDayIndex), tomorrow);
    const DslIntervalStats zero{};
    for (unsigned h = 3; h < 24; ++h) {
        SCOPED_TRACE(h);
        DslIntervalStats r = hour_rec(block, tomorrow, h);
        EXPECT_EQ(std::memcmp(&r, &zero, sizeof r), 0);
    }
    EXPECT_EQ(hour_rec(block, tomorrow, 2).sum32_a, 1800u);
    EXPECT_NE(hour_rec(block, tomorrow, 0).datarate_ds_min, 0u);
}

TEST(HistoryClock, StampsGiveTheSimulatedElapsedTimes) {
    auto block = fresh_block();
    Line line(profile("vdsl2-17a"), 0, 5);
    const uint32_t mono = 777;
    line.start(block.data(), kStart, kNow, mono);
    EXPECT_EQ(at<uint32_t>(block, field::kTotalStartState), 1u);
    EXPECT_EQ(static_cast<uint32_t>(mono - at<uint32_t>(block, field::kTotalStartStamp)), kNow - kStart);
    EXPECT_EQ(static_cast<uint32_t>(mono - at<uint32_t>(block, field::kMgrStartStamp)), kNow - kStart);
}

TEST(HistoryEvents, TheLineThatWentDownStopsCounting) {
    const Profile &p = profile("down");
    auto block = fresh_block();
    Line line(p, 0, 9);
    line.start(block.data(), kStart, kNow, 1000);
    EXPECT_FALSE(line.up());
    EXPECT_EQ(at<uint8_t>(block, field::kTrainedMode), 0);
    EXPECT_EQ(at<uint32_t>(block, field::kDsRate), 0u);
    EXPECT_EQ(at<uint32_t>(block, field::kDslamVendorId), 0u);
    for (unsigned slot : {kCrcDs, kEsDs, kStat12})
        EXPECT_EQ(at<uint32_t>(block, kCounterPlaces[slot].showtime), 0u) << slot;
    // Hours after the loss: no rate, all unavailable.
    int64_t down_at = kNow - int64_t{p.down_for_hours} * kHour;
    for (int64_t t = down_at + kHour; t < kNow - kHour; t += kHour) {
        DslIntervalStats r = hour_rec(block, day_slot(t), hour_of_day(t));
        EXPECT_EQ(r.datarate_ds_min, 0u);
        EXPECT_EQ(r.sum32_b, 3600u);
        EXPECT_EQ(r.crc_ds, 0u);
    }
    // The hours before it have the line's rate.
    int64_t before = down_at - 2 * kHour;
    EXPECT_GT(hour_rec(block, day_slot(before), hour_of_day(before)).datarate_ds_min, 0u);
    Counters totals = line.totals();
    line.advance(block.data(), kNow + 3 * kHour, 2000);
    for (unsigned slot = 0; slot < kSlotCount; ++slot) EXPECT_EQ(line.totals().v[slot], totals.v[slot]) << slot;
}

TEST(HistoryEvents, ARetrainCountsOneResyncAndStartsTheShowtimeAfresh) {
    auto block = fresh_block();
    Line line(profile("adsl2plus-a"), 0, 4);
    line.start(block.data(), kStart, kNow, 1000);
    uint64_t resyncs = line.totals().v[kResync];
    DslIntervalStats before = hour_rec(block, day_slot(kNow), hour_of_day(kNow));
    TrainConditions c;
    c.ds_margin_offset_db = 3;
    line.retrain(block.data(), c, kNow, 1000);
    EXPECT_EQ(line.totals().v[kResync], resyncs + 1);
    EXPECT_EQ(total_of(block, kResync), resyncs + 1);
    EXPECT_EQ(hour_rec(block, day_slot(kNow), hour_of_day(kNow)).resync, before.resync + 1);
    for (unsigned slot : {kCrcDs, kStat3, kStat12}) EXPECT_EQ(at<uint32_t>(block, kCounterPlaces[slot].showtime), 0u);
    EXPECT_EQ(at<uint16_t>(block, field::kDsMargin), std::lround(line.shape().ds_margin_db));
    EXPECT_DOUBLE_EQ(line.conditions().ds_margin_offset_db, 3);
}

TEST(HistoryEvents, EveningsAreBusierThanNightsAndBurstsVaryTheHours) {
    const ErrorModel &m = profile("adsl2plus-a").errors;
    uint64_t evening = 0, night = 0;
    std::vector<uint64_t> crc;
    unsigned with_bursts = 0;
    for (int64_t day = 0; day < 90; ++day) {
        for (unsigned h = 0; h < 24; ++h) {
            HourPlan plan = plan_hour(m, 99, (kDay0 + day) * 24 + h);
            Counters c = counts_between(plan, 0, 3600);
            crc.push_back(c.v[kCrcDs]);
            if (plan.burst_count) ++with_bursts;
            if (h >= 19 && h <= 21) evening += c.v[kCrcDs];
            if (h >= 2 && h <= 4) night += c.v[kCrcDs];
        }
    }
    EXPECT_GT(evening, 2 * night);
    auto [lo, hi] = std::minmax_element(crc.begin(), crc.end());
    EXPECT_GT(*hi, 10 * (*lo + 1));
    EXPECT_GT(with_bursts, 90u * 24 / 10);
    EXPECT_LT(with_bursts, 90u * 24);
}

TEST(HistoryEvents, CountsOfAdjacentIntervalsAddUp) {
    HourPlan plan = plan_hour(profile("down").errors, 5, 123456);
    Counters whole = counts_between(plan, 0, 3600);
    Counters parts;
    for (uint32_t s = 0; s < 3600; s += 7) parts += counts_between(plan, s, std::min<uint32_t>(s + 7, 3600));
    for (unsigned slot = 0; slot < kSlotCount; ++slot) EXPECT_EQ(parts.v[slot], whole.v[slot]) << slot;
}

}  // namespace
