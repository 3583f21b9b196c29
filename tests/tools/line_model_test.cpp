// The simulator's line model on plain memory: the loop physics behind the
// test parameters and rates, and the hourly history with its counters.
#include <gtest/gtest.h>

#include <algorithm>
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

// Trains lines of the named profiles at chosen loop lengths and checks the resulting shapes
// against each other and against bands of expected rates. The later tests let a Line write into a
// zeroed port block and read it back by offset through at, hour_rec and total_of. There start
// comes first and fills in the history up to now; advance moves the clock on and retrain applies
// new conditions. Times are handed in as plain seconds, so results do not hang on when the tests
// run. The last tests call plan_hour and counts_between directly, without a block.
const Profile &profile(const char *name) {
    const Profile *p = find_profile(name);
    EXPECT_NE(p, nullptr) << name;
    return *p;
}

// Copies the bytes out instead of casting the pointer, since an offset need not be aligned for T.
// T must be trivially copyable and its width must match the field; nothing checks that the offset
// and size stay inside the block.
template <class T>
T at(const std::vector<uint8_t> &block, uint32_t off) {
    T v;
    std::memcpy(&v, block.data() + off, sizeof v);
    return v;
}

// day is a slot of the seven-day ring, not a date; callers get it from day_slot. Records lie 104
// bytes apart within a day, so hour 5 of slot 2 starts two day sizes and 520 bytes after the start
// of the history.
DslIntervalStats hour_rec(const std::vector<uint8_t> &block, unsigned day, unsigned hour) {
    return at<DslIntervalStats>(block, field::kHistory + day * DSL_SHM_HISTORY_DAY_SIZE + hour * 104);
}

// Totals are stored 2, 4 or 8 bytes wide, so the width is looked up and the value widened to 64
// bits. A size of 0 marks a counter without a total, and the sum test skips those.
uint64_t total_of(const std::vector<uint8_t> &block, unsigned slot) {
    const CounterPlace &p = kCounterPlaces[slot];
    switch (p.total_size) {
    case 2: return at<uint16_t>(block, p.total);
    case 4: return at<uint32_t>(block, p.total);
    case 8: return at<uint64_t>(block, p.total);
    default: return 0;
    }
}

// Ties a counter's slot number to its field in an hourly record. A slot without a case reads as 0,
// so a new counter that has a total needs a line here, or its hours would seem to add up to
// nothing.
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
// 04:13 six days before kDay0, which is 150 hours and 12 minutes, or 540720 seconds, before kNow.
// Being under a week, the whole run fits in the seven-day history, which the test of the totals
// depends on.
constexpr int64_t kStart = (kDay0 - 6) * kDay + 4 * kHour + 13 * 60;
// 10:25 on kDay0, in the middle of an hour, so the hour in progress holds 1500 seconds.
constexpr int64_t kNow = kDay0 * kDay + 10 * kHour + 25 * 60;

// GoogleTest accepts only letters, digits and underscores in the name of a parameterised test, so
// vdsl2-17a becomes vdsl2_17a.
std::string test_name(const char *profile) {
    std::string n = profile;
    for (char &c : n)
        if (c == '-') c = '_';
    return n;
}

// Starts as zeros, so whatever a test finds other than zero was written by the line.
std::vector<uint8_t> fresh_block() { return std::vector<uint8_t>(DSL_SHM_PORT_BLOCK_SIZE, 0); }

// Turns the codes into dB, 6 minus a tenth of the code, so 100 stands for -4 dB. Groups with 1023
// have no measurement and are left out; counting them would pull the mean down. With no group
// measured the result is 0.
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
    // In metres and ascending, since each length is compared with the one before it. The
    // comparisons are strict, so the lengths must be far enough apart for the stored codes to
    // differ.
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
            // Hlog is the channel's gain in dB, so more loss on a longer loop makes it more
            // negative.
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
        // Loops each line trains on: G.fast's reach ends short of a kilometre.
        std::vector<unsigned> loops = {200, 420, 800};
        // Zero downstream symbols marks a plan that does not share time between the directions;
        // only those plans get the two long loops.
        if (p.tdd_ds_symbols == 0) loops.insert(loops.end(), {1200, 2800});
        for (unsigned loop : loops) {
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
                // A line that gets all it can attain has no spare bits, so its margin is exactly
                // the target, as no offset was asked for here.
                EXPECT_DOUBLE_EQ(s.ds_margin_db, p.target_margin_db);
            }
        }
    }
}

TEST(LoopModel, OnlyDownstreamGroupsCarryValues) {
    const Profile &p = profile("vdsl2-17a");
    LineShape s = train_line(p, 420, {});
    // Fixes the scale used below: group g starts at tone 8 * g, so group 100 stands for tone 800.
    ASSERT_EQ(s.group_size, 8u);
    for (unsigned g = 0; g < field::kGroups; ++g) {
        unsigned tone = g * s.group_size;
        bool ds = false;
        // A group belongs to downstream when its first tone lies in one of the plan's bands, with
        // both ends of a band included.
        for (unsigned b = 0; b < p.ds_band_count; ++b) ds |= tone >= p.ds_bands[b].first && tone <= p.ds_bands[b].last;
        SCOPED_TRACE(g);
        EXPECT_EQ(s.snr[g] != 255, ds);
        EXPECT_EQ(s.qln[g] != 255, ds);
        EXPECT_EQ(s.hlog[g] != 1023, ds);
        if (ds) {
            // SNR codes count half decibels up from -32 dB: 64 is 0 dB and 181 is 58.5 dB, the two
            // limits checked here. 255 is kept for no measurement.
            double snr = -32 + s.snr[g] / 2.0;
            EXPECT_GE(snr, 0);
            EXPECT_LE(snr, 58.5);
        }
    }
    // Three downstream bands; the two places the plan lacks hold the code
    // for no measurement, not a measured-looking 0.0 dB.
    EXPECT_GT(s.latn_ds[2], s.latn_ds[1]);
    EXPECT_GT(s.latn_ds[1], s.latn_ds[0]);
    EXPECT_EQ(s.latn_ds[3], kNoAttenuation);
    EXPECT_EQ(s.latn_ds[4], kNoAttenuation);
}

TEST(LoopModel, RfiNotchingLowersSnrInAmateurBandsOnly) {
    const Profile &p = profile("vdsl2-17a");
    TrainConditions notched;
    notched.rfi_notching = true;
    LineShape plain = train_line(p, 420, {});
    LineShape cut = train_line(p, 420, notched);
    unsigned lowered = 0;
    for (unsigned g = 0; g < field::kGroups; ++g) {
        // Groups outside the downstream bands have no value in the plain line, so there is nothing
        // to compare.
        if (plain.snr[g] == 255) continue;
        double mhz = g * plain.group_size * kToneSpacingHz / 1e6;
        // These edges have to agree with the bands the model notches. A group is judged by the
        // frequency of its first tone alone, so moving an edge can shift a group from one branch
        // to the other.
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
    // Without this the test would pass even if no measured group fell in an amateur band.
    EXPECT_GT(lowered, 10u);
}

TEST(LoopModel, MarginOffsetCostsARateAdaptiveLineItsRate) {
    const Profile &p = profile("adsl2plus-a");
    TrainConditions more;
    more.ds_margin_offset_db = 5;
    LineShape base = train_line(p, 2800, {});
    LineShape safer = train_line(p, 2800, more);
    EXPECT_LT(safer.ds_rate, base.ds_rate);
    // The margin grows by exactly what was asked because the line pays for it with rate. On a line
    // held at its plan's rate, spare margin could cover the offset and the rate would not need to
    // fall.
    EXPECT_DOUBLE_EQ(safer.ds_margin_db, base.ds_margin_db + 5);
    EXPECT_EQ(safer.us_rate, base.us_rate);  // downstream only
}

// ---- rate, reach and power across loop lengths -----------------------------------

// docs/line-model.md's rate-reach band for a 0.4 mm pair: the attainable
// rates (kbit/s) a line of the plan shows at each loop length.
struct ReachPoint {
    unsigned loop_m;
    // Both ends count as inside. The limits apply to the attainable rates, not to the rates the
    // line runs at once the plan's cap is applied.
    uint32_t ds_lo, ds_hi;
    uint32_t us_lo, us_hi;
};

// The tests use these lengths in two ways: a line must still train at reach_lo_m and at
// full_power_from_m, and the first length that fails in the sweep must lie from reach_lo_m to
// reach_hi_m.
struct ReachCase {
    const char *profile;
    std::vector<ReachPoint> band;
    unsigned reach_lo_m, reach_hi_m;  // the modem gives up between these
    double us_backoff_db;             // the upstream power at 1 m is at least this far below its limit
    double ds_backoff_db;             // the same downstream
    unsigned full_power_from_m;       // from here on, both powers sit at their limit
};

// GoogleTest finds this through the parameter's type, so it has to stay in the same namespace as
// the struct. Without it a failing case would be shown as raw bytes.
void PrintTo(const ReachCase &c, std::ostream *os) { *os << c.profile; }

// ADSL2+ Annex A on a 0.4 mm pair, whatever the line's story.
const std::vector<ReachPoint> kAdsl2plusBand = {
    {300, 22000, 28000, 900, 1500},  {1000, 18000, 24000, 900, 1500}, {1500, 15000, 22000, 900, 1500},
    {2000, 12000, 19000, 900, 1500}, {2500, 8000, 15000, 900, 1500},  {3000, 5000, 11000, 900, 1500},
    {3500, 3000, 7500, 800, 1500},   {4000, 1500, 4500, 600, 1400},   {4400, 1000, 3000, 500, 1300},
};

// kAdsl2plusBand is copied into two of these rows while the program starts up. It has to be
// defined above them in this same file, because the order in which objects of different files are
// initialised is not fixed.
const ReachCase kReach[] = {
    {.profile = "vdsl2-17a",
     .band = {{300, 110000, 170000, 40000, 60000},
              {500, 90000, 140000, 35000, 55000},
              {800, 55000, 95000, 20000, 40000},
              {1000, 40000, 70000, 10000, 25000},
              {1500, 17000, 35000, 2000, 8000},
              {2000, 7000, 18000, 800, 3000},
              {2500, 3000, 10000, 500, 2000},
              {3000, 1500, 6000, 400, 1500}},
     .reach_lo_m = 2800, .reach_hi_m = 3600,
     .us_backoff_db = 10, .ds_backoff_db = 0, .full_power_from_m = 1000},
    {.profile = "adsl2plus-a", .band = kAdsl2plusBand, .reach_lo_m = 4400, .reach_hi_m = 5200,
     .us_backoff_db = 5, .ds_backoff_db = 8, .full_power_from_m = 1500},
    // How the line ran before it lost sync: more disturbers, the same plan.
    {.profile = "down", .band = kAdsl2plusBand, .reach_lo_m = 4400, .reach_hi_m = 5200,
     .us_backoff_db = 5, .ds_backoff_db = 8, .full_power_from_m = 1500},
    // Time-division duplex, 28 of the frame's 36 symbols downstream and 7
    // upstream; on the shortest loops the capped upstream holds its margin
    // to 31 dB with less power.
    {.profile = "gfast-106a",
     .band = {{50, 600000, 950000, 150000, 240000},
              {100, 550000, 900000, 140000, 230000},
              {200, 350000, 650000, 90000, 160000},
              {300, 200000, 450000, 50000, 110000},
              {400, 100000, 300000, 25000, 75000},
              {500, 60000, 200000, 15000, 50000}},
     .reach_lo_m = 800, .reach_hi_m = 1200,
     .us_backoff_db = 5, .ds_backoff_db = 0, .full_power_from_m = 100},
};

class RateReach : public ::testing::TestWithParam<ReachCase> {};

TEST_P(RateReach, AttainableRatesStayInsideThePublishedBand) {
    const ReachCase &c = GetParam();
    const Profile &p = profile(c.profile);
    for (const ReachPoint &b : c.band) {
        SCOPED_TRACE(b.loop_m);
        LineShape s = train_line(p, b.loop_m, {});
        ASSERT_TRUE(s.up);
        EXPECT_GE(s.ds_attainable, b.ds_lo);
        EXPECT_LE(s.ds_attainable, b.ds_hi);
        EXPECT_GE(s.us_attainable, b.us_lo);
        EXPECT_LE(s.us_attainable, b.us_hi);
    }
}

// From 1 m to 6 km: rates only fall, the line trains up to its reach and
// never past it, and margins and powers stay where the standards keep them.
TEST_P(RateReach, AcrossLoopLengthsRatesFallAndTheReachHolds) {
    const ReachCase &c = GetParam();
    const Profile &p = profile(c.profile);
    // The sweep starts at 1 m too, so its first round compares the line with itself. That is why
    // the comparisons with prev allow equal values.
    LineShape prev = train_line(p, 1, {});
    ASSERT_TRUE(prev.up);
    unsigned reach = 0;
    // Steps are 10 m up to about 200 m and then a twentieth of the length, so 100 m at 2000 m. The
    // reach found below is therefore only as exact as the step there.
    for (unsigned loop = 1; loop <= 6000; loop += std::max(10u, loop / 20)) {
        SCOPED_TRACE(loop);
        LineShape s = train_line(p, loop, {});
        if (!s.up) {
            // reach keeps the first length that failed and is 0 until then. A line that comes up
            // at a longer loop fails the check further down.
            if (reach == 0) reach = loop;
            EXPECT_EQ(s.ds_attainable, 0u);
            EXPECT_EQ(s.us_attainable, 0u);
            continue;
        }
        EXPECT_EQ(reach, 0u) << "trains again past its reach at " << reach << " m";
        // prev is the last line that trained, since the branch above goes on without replacing it.
        EXPECT_LE(s.ds_attainable, prev.ds_attainable);
        EXPECT_LE(s.us_attainable, prev.us_attainable);
        // Both plans give downstream the wider spectrum.
        EXPECT_LE(s.us_attainable, s.ds_attainable);
        EXPECT_GE(s.ds_attainable, p.ds_min_kbps);
        EXPECT_GE(s.us_attainable, p.us_min_kbps);
        EXPECT_LE(s.ds_rate, s.ds_attainable);
        EXPECT_LE(s.us_rate, s.us_attainable);
        // A cap of 0 means that the plan sets none, so it must not be compared with the rate.
        if (p.ds_cap_kbps) {
            EXPECT_LE(s.ds_rate, p.ds_cap_kbps);
        }
        if (p.us_cap_kbps) {
            EXPECT_LE(s.us_rate, p.us_cap_kbps);
        }
        // The target margin at least; never past the 31 dB a receiver is
        // asked to hold at most.
        for (double m : {s.ds_margin_db, s.us_margin_db}) {
            EXPECT_GE(m, p.target_margin_db);
            EXPECT_LE(m, 31.0);
        }
        // Transmit power: within the aggregate limit, never rising as the
        // loop shortens.
        EXPECT_LE(s.ds_power_dbm, p.max_power_ds + 1e-9);
        EXPECT_LE(s.us_power_dbm, p.max_power_us + 1e-9);
        // Power may rise or stay level as the loop gets longer. The tiny allowance absorbs
        // floating-point rounding where both lines sit at the same limit.
        EXPECT_GE(s.ds_power_dbm, prev.ds_power_dbm - 1e-9);
        EXPECT_GE(s.us_power_dbm, prev.us_power_dbm - 1e-9);
        prev = s;
    }
    // A line that trains all the way to the end of the sweep leaves reach at 0, and this check
    // catches that.
    EXPECT_GE(reach, c.reach_lo_m);
    EXPECT_LE(reach, c.reach_hi_m);
}

TEST_P(RateReach, PowerIsBackedOffOnShortLoopsAndAtItsLimitOnLongOnes) {
    const ReachCase &c = GetParam();
    const Profile &p = profile(c.profile);
    LineShape at_limit = train_line(p, c.full_power_from_m, {});
    LineShape last = train_line(p, c.reach_lo_m, {});
    LineShape shortest = train_line(p, 1, {});
    ASSERT_TRUE(at_limit.up && last.up && shortest.up);
    // These two lengths are the ends of the stretch at full power; equal powers at both show that
    // the limit is reached at the first and still used at the second.
    EXPECT_NEAR(last.us_power_dbm, at_limit.us_power_dbm, 0.05);
    EXPECT_NEAR(last.ds_power_dbm, at_limit.ds_power_dbm, 0.05);
    // For vdsl2-17a the upstream at 1 m must be at least 10 dB below its power at 1000 m. A
    // back-off of 0, as in its downstream row, asks only that the short loop does not exceed the
    // long one.
    EXPECT_LE(shortest.us_power_dbm, at_limit.us_power_dbm - c.us_backoff_db);
    EXPECT_LE(shortest.ds_power_dbm, at_limit.ds_power_dbm - c.ds_backoff_db);
    // What a transmitter can be asked for.
    for (double dbm : {shortest.ds_power_dbm, shortest.us_power_dbm, last.ds_power_dbm, last.us_power_dbm}) {
        EXPECT_GE(dbm, -31.0);
        EXPECT_LE(dbm, 31.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Profiles, RateReach, ::testing::ValuesIn(kReach),
                         [](const ::testing::TestParamInfo<ReachCase> &p) { return test_name(p.param.profile); });

// The simulator's default line: the figures the README shows for it.
TEST(LoopModel, TheDefaultLineKeepsItsFigures) {
    const Profile &p = profile("vdsl2-17a");
    TrainConditions c;  // the ISP configuration the simulator starts with
    // Together with ds_inp 2 this matches what the test of refused inputs reads back from a fresh
    // simulator with "isp get"; a change of those defaults has to be made in both places.
    c.rfi_notching = true;
    c.ds_inp = 2;
    LineShape s = train_line(p, p.default_loop_m, c);
    ASSERT_TRUE(s.up);
    // The line runs below what it could attain, about 116000, so it is the plan that holds it
    // back. The difference shows up as the margin above the target further down.
    EXPECT_EQ(s.ds_rate, 100000u);
    EXPECT_EQ(s.us_rate, 40000u);
    EXPECT_NEAR(s.ds_attainable, 116000, 3000);
    EXPECT_NEAR(s.us_attainable, 50000, 2000);
    EXPECT_EQ(std::lround(s.ds_margin_db), 11);
    EXPECT_EQ(std::lround(s.us_margin_db), 13);
    EXPECT_EQ(s.latn_ds[0], 122);
    EXPECT_EQ(s.latn_ds[1], 218);
    EXPECT_EQ(s.latn_ds[2], 318);
    EXPECT_NEAR(s.ds_power_dbm, 11.0, 0.05);
    EXPECT_NEAR(s.us_power_dbm, 5.7, 0.05);
}

// ---- a line without showtime -----------------------------------------------------

struct UnmeasuredCase {
    const char *name;
    const char *profile;
    unsigned loop_m;  // 0: the profile's own
};

void PrintTo(const UnmeasuredCase &c, std::ostream *os) { *os << c.name; }

class Unmeasured : public ::testing::TestWithParam<UnmeasuredCase> {};

// What the manager writes for a line it has no measurement of: the codes
// for "no measurement" where there are codes, zeros elsewhere, and the
// plan's own grouping for the lists of codes.
TEST_P(Unmeasured, TheBlockCarriesNoMeasurement) {
    const Profile &p = profile(GetParam().profile);
    auto block = fresh_block();
    Line line(p, GetParam().loop_m, 9);
    // Builds the history from kStart to kNow as if the manager had been running all that time. The
    // last argument is the monotonic clock reading that belongs to kNow.
    line.start(block.data(), kStart, kNow, 1000);
    ASSERT_FALSE(line.up());
    for (uint32_t off : {field::kDsRate, field::kUsRate, field::kDsAttainable, field::kUsAttainable})
        EXPECT_EQ(at<uint32_t>(block, off), 0u) << off;
    for (uint32_t off : {field::kDsAttenuation, field::kUsAttenuation, field::kDsMargin, field::kUsMargin})
        EXPECT_EQ(at<uint16_t>(block, off), 0u) << off;
    // Power has a code of its own for no measurement, because 0 would read as a real level. The
    // rates and margins above have none and are plain zeros.
    EXPECT_EQ(at<int32_t>(block, field::kDsPower), -512);
    EXPECT_EQ(at<int32_t>(block, field::kUsPower), -512);
    for (unsigned b = 0; b < field::kBands; ++b) {
        SCOPED_TRACE(b);
        // Each band's value takes two bytes, hence the 2 * b. 1271 is the same value the other
        // tests name kNoAttenuation.
        EXPECT_EQ(at<uint16_t>(block, field::kDsLatn + 2 * b), 1271);
        EXPECT_EQ(at<uint16_t>(block, field::kUsLatn + 2 * b), 1271);
    }
    // 512 groups covering the plan's sub-carriers, none of them measured.
    const unsigned group = p.tones / field::kGroups;
    EXPECT_EQ(at<uint16_t>(block, field::kSnrGroup), group);
    // The group size is a single byte here and in the QLN field, while the SNR one above takes
    // two; reading with the wrong width would pull in the neighbouring byte.
    EXPECT_EQ(at<uint8_t>(block, field::kHlogGroup), group);
    EXPECT_EQ(at<uint8_t>(block, field::kQlnGroup), group);
    for (uint32_t off : {field::kSnrMeasTime, field::kHlogMeasTime, field::kQlnMeasTime})
        EXPECT_EQ(at<uint16_t>(block, off), 0u) << off;
    for (unsigned g = 0; g < field::kGroups; ++g) {
        SCOPED_TRACE(g);
        EXPECT_EQ(at<uint8_t>(block, field::kSnr + g), 255);
        EXPECT_EQ(at<uint8_t>(block, field::kQln + g), 255);
        EXPECT_EQ(at<uint16_t>(block, field::kHlog + 2 * g), 1023);
    }
    EXPECT_EQ(at<uint16_t>(block, field::kDsTonesUsed), 0u);
    EXPECT_EQ(at<uint32_t>(block, field::kDsActualInp), 0u);
    // Only path 1 goes with an interleaving delay, as the test of the data path shows, so 2 is a
    // path without one.
    EXPECT_EQ(at<uint8_t>(block, field::kDataPath), 2);
}

INSTANTIATE_TEST_SUITE_P(Lines, Unmeasured,
                         ::testing::Values(UnmeasuredCase{"DownProfile", "down", 0},
                                           UnmeasuredCase{"Vdsl2PastItsReach", "vdsl2-17a", 4000},
                                           UnmeasuredCase{"Adsl2plusPastItsReach", "adsl2plus-a", 6000},
                                           UnmeasuredCase{"GfastPastItsReach", "gfast-106a", 2000}),
                         [](const ::testing::TestParamInfo<UnmeasuredCase> &p) { return std::string(p.param.name); });

// ---- what a manager writes, profile by profile -------------------------------------

struct WrittenCase {
    const char *profile;
    unsigned loop_m;  // 0: the profile's own
};

void PrintTo(const WrittenCase &c, std::ostream *os) { *os << c.profile << " " << c.loop_m; }

class Written : public ::testing::TestWithParam<WrittenCase> {};

// Up or down, a band the plan lacks holds the code for no measurement, so
// every state lists as many bands; a band of the plan is measured exactly
// while the line is up.
TEST_P(Written, BandsTheirCountAndTheirCodesHoldUpOrDown) {
    const Profile &p = profile(GetParam().profile);
    auto block = fresh_block();
    Line line(p, GetParam().loop_m, 9);
    line.start(block.data(), kStart, kNow, 1000);
    for (unsigned b = 0; b < field::kBands; ++b) {
        SCOPED_TRACE(b);
        const uint16_t ds = at<uint16_t>(block, field::kDsLatn + 2 * b), us = at<uint16_t>(block, field::kUsLatn + 2 * b);
        // Comparing two truth values checks both directions at once: a missing code and an
        // unexpected one fail alike. For vdsl2-17a, which has three downstream bands, bands 0 to 2
        // hold measurements while the line is up and bands 3 and 4 hold the code; while it is down
        // all five do.
        EXPECT_EQ(ds == kNoAttenuation, !line.up() || b >= p.ds_band_count) << ds;
        EXPECT_EQ(us == kNoAttenuation, !line.up() || b >= p.us_band_count) << us;
    }
}

// The data path and the interleaving delay tell one story: only an
// interleaved path delays; and the KPI's far-end version is the far end's
// own version text.
TEST_P(Written, DataPathAndDelayAgreeAndTheFarEndHasOneVersion) {
    const Profile &p = profile(GetParam().profile);
    auto block = fresh_block();
    Line line(p, GetParam().loop_m, 9);
    line.start(block.data(), kStart, kNow, 1000);
    const uint8_t path = at<uint8_t>(block, field::kDataPath);
    const uint32_t delay = at<uint32_t>(block, field::kUsActualDelay);
    // This holds in both directions: a delay on another path fails, and so does path 1 without a
    // delay.
    EXPECT_EQ(delay > 0, path == 1) << "path " << int(path) << ", delay " << delay << " ms";
    const char *kpi = reinterpret_cast<const char *>(block.data() + field::kDslamVersion);
    const char *own = reinterpret_cast<const char *>(block.data() + field::kFarEndVersion);
    // The length is capped at 16 because text that fills its field may have no terminating zero,
    // and an unbounded read would run on into the next field.
    EXPECT_EQ(std::string(kpi, strnlen(kpi, 16)), std::string(own, strnlen(own, 16)));
    if (line.up()) {
        EXPECT_STREQ(std::string(kpi, strnlen(kpi, 16)).c_str(), p.far_end.system_version);
    }
}

INSTANTIATE_TEST_SUITE_P(Profiles, Written,
                         ::testing::Values(WrittenCase{"vdsl2-17a", 0}, WrittenCase{"adsl2plus-a", 0},
                                           WrittenCase{"down", 0}, WrittenCase{"gfast-106a", 0},
                                           WrittenCase{"vdsl2-17a", 4000}, WrittenCase{"gfast-106a", 2000}));

// G.fast 106a in its own sub-carriers: 2048 of them 51.75 kHz apart, so 512
// groups of 4, and the tones used counted among them.
TEST(LoopModel, GfastCountsItsOwnSubCarriers) {
    const Profile &p = profile("gfast-106a");
    EXPECT_EQ(p.tones, 2048u);
    EXPECT_DOUBLE_EQ(p.tone_spacing_hz, 51750.0);
    EXPECT_NEAR(p.ds_bands[0].last * p.tone_spacing_hz / 1e6, 106.0, 0.5);
    EXPECT_NEAR(p.ds_bands[0].first * p.tone_spacing_hz / 1e6, 2.2, 0.1);
    LineShape s = train_line(p, 100, {});
    ASSERT_TRUE(s.up);
    EXPECT_EQ(s.group_size, 4u);
    EXPECT_GT(s.ds_tones_used, 1500u);
    // Both ends of a band belong to it, so its size is the difference plus one.
    EXPECT_LE(s.ds_tones_used, p.ds_bands[0].last - p.ds_bands[0].first + 1);
    // The first group of the band carries a value, the groups below it none.
    EXPECT_EQ(s.snr[p.ds_bands[0].first / 4 - 1], kNoSnr);
    // The group the band starts in is left out, because the band may begin partway through it. If
    // it began at sub-carrier 43, that would be group 10, and groups 9 and 11 would be the ones
    // tested.
    EXPECT_NE(s.snr[p.ds_bands[0].first / 4 + 1], kNoSnr);
}

// The actual impulse-noise protection follows what the ISP asks for; an
// interleaved line without retransmission keeps at least two symbols.
TEST(LoopModel, ActualInpFollowsTheProtectionAskedFor) {
    struct Case {
        const char *profile;
        unsigned asked;
        double actual;
    } cases[] = {
        {"vdsl2-17a", 0, 0}, {"vdsl2-17a", 4, 4}, {"gfast-106a", 8, 8},
        {"adsl2plus-a", 0, 2}, {"adsl2plus-a", 1, 2}, {"adsl2plus-a", 6, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.profile) + " " + std::to_string(c.asked));
        TrainConditions t;
        t.ds_inp = c.asked;
        LineShape s = train_line(profile(c.profile), profile(c.profile).default_loop_m, t);
        ASSERT_TRUE(s.up);
        // For the ADSL2+ line the result is the larger of 2 and what was asked: 1 gives 2, and 6
        // gives 6. The other two get exactly what was asked, 0 included.
        EXPECT_DOUBLE_EQ(s.ds_inp, c.actual);
    }
}

TEST(HistoryEvents, ALinePastItsReachNeverTrainsAndCountsOnlyUnavailableTime) {
    auto block = fresh_block();
    Line line(profile("vdsl2-17a"), 4000, 2);
    line.start(block.data(), kStart, kNow, 1000);
    TrainConditions c;
    // A lower margin makes training easier, so the line's failure below comes from the loop's
    // length and not from the conditions.
    c.ds_margin_offset_db = -3;
    line.retrain(block.data(), c, kNow + kHour, 2000);
    EXPECT_FALSE(line.up());
    EXPECT_EQ(at<uint32_t>(block, field::kTrainings), 0u);  // no training succeeded
    for (unsigned slot = 0; slot < kSlotCount; ++slot) EXPECT_EQ(line.totals().v[slot], 0u) << slot;
    DslIntervalStats r = hour_rec(block, day_slot(kNow - 2 * kHour), hour_of_day(kNow - 2 * kHour));
    // sum32_b holds the unavailable seconds of an hour and sum32_a those in showtime. The hour
    // looked at is two hours back, so it is complete and must hold all 3600.
    EXPECT_EQ(r.sum32_b, 3600u);
    EXPECT_EQ(r.datarate_ds_min, 0u);
}

// ---- the hourly history ---------------------------------------------------------------

class History : public ::testing::TestWithParam<const char *> {};

TEST_P(History, SteppingFinelyGivesTheSameBlockAsOneStep) {
    const Profile &p = profile(GetParam());
    auto a = fresh_block();
    auto b = fresh_block();
    // Both lines get the same last number, on which the equality of their blocks rests.
    Line la(p, 0, 42), lb(p, 0, 42);
    la.start(a.data(), kStart, kNow, 1000);
    lb.start(b.data(), kStart, kNow, 1000);
    // The span crosses midnight twice and ends 17 seconds off, while the other line moves in steps
    // of 599 seconds. The steps therefore cut across hours and days at uneven places instead of
    // meeting their borders.
    int64_t until = kNow + 2 * kDay + 3 * kHour + 17;
    la.advance(a.data(), until, 5000);
    for (int64_t t = kNow + 599; t < until; t += 599) lb.advance(b.data(), t, 3000);
    // Ends at the same time and clock reading as the single step. The reading has to match because
    // the whole block is compared, the stamps in it included.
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
        // Adding up all seven days gives everything counted since the start only because kStart
        // lies less than a week before kNow. On a longer run the oldest hours would already be
        // overwritten.
        for (unsigned d = 0; d < 7; ++d)
            for (unsigned h = 0; h < 24; ++h) sum += hour_value(hour_rec(block, d, h), slot);
        uint64_t total = total_of(block, slot);
        if (slot == kResync) {
            // The block keeps the resync total in 16 bits, so it starts again at 0 after 65535.
            // The four-byte totals wrap in the same way at their own width.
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
    // Sums of zeros would agree as well, so at least this counter must have moved.
    EXPECT_GT(total_of(block, kStat12), 0u);
}

TEST_P(History, EveryElapsedHourIsAccountedFor) {
    // Each hour of the history is either in showtime or unavailable; the
    // hour in progress has the minutes so far.
    const Profile &p = profile(GetParam());
    auto block = fresh_block();
    Line line(p, 0, 3);
    line.start(block.data(), kStart, kNow, 1000);
    // Nine days is longer than the ring, so what is checked below has been written over older days
    // at least once.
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
    // 19700 % 7 is 2, so today sits in slot 2 and tomorrow in slot 3.
    EXPECT_EQ(at<uint16_t>(block, field::kDayIndex), kDay0 % 7);
    // Tomorrow's slot still holds the day a week back.
    unsigned tomorrow = (kDay0 + 1) % 7;
    // Slot 3 still belongs to the day six days ago, the one the manager started on. Hour 20 is
    // well after the 04:13 start, so the line had showtime then.
    EXPECT_GT(hour_rec(block, tomorrow, 20).sum32_a, 0u);

    line.advance(block.data(), (kDay0 + 1) * kDay + 2 * kHour + 1800, 2000);
    EXPECT_EQ(at<uint16_t>(block, field::kHourIndex), 2);
    EXPECT_EQ(at<uint16_t>(block, field::kDayIndex), tomorrow);
    const DslIntervalStats zero{};
    // The clock now stands at 02:30, so the hours from 3 on have not happened yet. They must be
    // cleared when the day begins, or last week's figures would pass for today's.
    for (unsigned h = 3; h < 24; ++h) {
        SCOPED_TRACE(h);
        DslIntervalStats r = hour_rec(block, tomorrow, h);
        EXPECT_EQ(std::memcmp(&r, &zero, sizeof r), 0);
    }
    EXPECT_EQ(hour_rec(block, tomorrow, 2).sum32_a, 1800u);
    // The hours that the single advance jumped over are filled in too, not only the one it ends
    // in.
    EXPECT_NE(hour_rec(block, tomorrow, 0).datarate_ds_min, 0u);
}

TEST(HistoryClock, StampsGiveTheSimulatedElapsedTimes) {
    auto block = fresh_block();
    Line line(profile("vdsl2-17a"), 0, 5);
    const uint32_t mono = 777;
    line.start(block.data(), kStart, kNow, mono);
    EXPECT_EQ(at<uint32_t>(block, field::kTotalStartState), 1u);
    // The manager is made to look 540720 seconds old while the clock reads only 777, so the stamp
    // lies before zero and wraps round in 32 bits. The subtraction has to be done in the same
    // width to undo the wrap; in 64 bits it would give a huge negative number.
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
    // These count since the last training, and a line that is down has no showtime to count.
    for (unsigned slot : {kCrcDs, kEsDs, kStat12})
        EXPECT_EQ(at<uint32_t>(block, kCounterPlaces[slot].showtime), 0u) << slot;
    // Hours after the loss: no rate, all unavailable.
    int64_t down_at = kNow - int64_t{p.down_for_hours} * kHour;
    // Begins an hour after the loss and stops before the hour in progress, because the hour of the
    // loss is part showtime and the current one is not complete.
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
    // Three more hours pass with the line down, and not one total may move.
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
    // Retrains at the very moment the history ends, so no errors can be counted in between. What
    // changes below is due to the retrain alone.
    line.retrain(block.data(), c, kNow, 1000);
    EXPECT_EQ(line.totals().v[kResync], resyncs + 1);
    EXPECT_EQ(total_of(block, kResync), resyncs + 1);
    // The resync has to arrive in three places, the line's own totals, the total in the block and
    // the record of the current hour; if one is missed, the totals and the history no longer add
    // up.
    EXPECT_EQ(hour_rec(block, day_slot(kNow), hour_of_day(kNow)).resync, before.resync + 1);
    for (unsigned slot : {kCrcDs, kStat3, kStat12}) EXPECT_EQ(at<uint32_t>(block, kCounterPlaces[slot].showtime), 0u);
    // The block holds the margin in whole dB while the shape keeps the fraction, hence the
    // rounding.
    EXPECT_EQ(at<uint16_t>(block, field::kDsMargin), std::lround(line.shape().ds_margin_db));
    EXPECT_DOUBLE_EQ(line.conditions().ds_margin_offset_db, 3);
}

TEST(HistoryEvents, AMarginTheLineCannotHoldTakesItDownUntilTheConfigurationAllowsItAgain) {
    auto block = fresh_block();
    // 4300 m is just short of this profile's reach, so the line trains as it is but has nothing
    // left to pay for the 12 dB of extra margin asked for below.
    Line line(profile("adsl2plus-a"), 4300, 6);
    line.start(block.data(), kStart, kNow, 1000);
    ASSERT_TRUE(line.up());
    const uint32_t trainings = at<uint32_t>(block, field::kTrainings);
    TrainConditions safer;
    safer.ds_margin_offset_db = 12;
    line.retrain(block.data(), safer, kNow + 60, 1000);
    EXPECT_FALSE(line.up());
    EXPECT_EQ(at<uint32_t>(block, field::kDsRate), 0u);
    EXPECT_EQ(at<int32_t>(block, field::kDsPower), -512);
    // The count goes up for a training that succeeds, not for an attempt, so it stays put here and
    // rises by one after the next retrain.
    EXPECT_EQ(at<uint32_t>(block, field::kTrainings), trainings);  // the attempt failed

    // Default conditions drop the extra margin. One retrain is enough to bring the line back, with
    // no new start.
    line.retrain(block.data(), TrainConditions{}, kNow + 120, 1000);
    EXPECT_TRUE(line.up());
    EXPECT_GE(at<uint32_t>(block, field::kDsRate), profile("adsl2plus-a").ds_min_kbps);
    EXPECT_EQ(at<uint32_t>(block, field::kTrainings), trainings + 1);
    EXPECT_EQ(at<uint16_t>(block, field::kSnrMeasTime), 256);
}

TEST(HistoryEvents, TheDownProfilesLineStaysDownWhateverTheConfiguration) {
    auto block = fresh_block();
    Line line(profile("down"), 0, 6);
    line.start(block.data(), kStart, kNow, 1000);
    TrainConditions easier;
    // Easier conditions would help a line that failed for lack of margin, as in the test before.
    // This one must stay down, since its profile is what keeps it so.
    easier.ds_margin_offset_db = -3;
    line.retrain(block.data(), easier, kNow + 60, 1000);
    EXPECT_FALSE(line.up());
    EXPECT_EQ(at<uint32_t>(block, field::kDsRate), 0u);
}

TEST(HistoryEvents, EveningsAreBusierThanNightsAndBurstsVaryTheHours) {
    const ErrorModel &m = profile("adsl2plus-a").errors;
    uint64_t evening = 0, night = 0;
    std::vector<uint64_t> crc;
    unsigned with_bursts = 0;
    for (int64_t day = 0; day < 90; ++day) {
        for (unsigned h = 0; h < 24; ++h) {
            // Hours are numbered through from day 0, so hour 5 of kDay0 is 19700 * 24 + 5. The
            // numbers do not repeat, which gives the 90 days an hour plan of their own for each
            // hour.
            HourPlan plan = plan_hour(m, 99, (kDay0 + day) * 24 + h);
            Counters c = counts_between(plan, 0, 3600);
            crc.push_back(c.v[kCrcDs]);
            if (plan.burst_count) ++with_bursts;
            // Both windows are three hours long, 270 hours over the 90 days, so their sums can be
            // compared directly.
            if (h >= 19 && h <= 21) evening += c.v[kCrcDs];
            if (h >= 2 && h <= 4) night += c.v[kCrcDs];
        }
    }
    EXPECT_GT(evening, 2 * night);
    auto [lo, hi] = std::minmax_element(crc.begin(), crc.end());
    // The 1 added keeps the test meaningful when the quietest hour has no errors: the worst hour
    // must then have more than 10, where ten times 0 would ask for almost nothing.
    EXPECT_GT(*hi, 10 * (*lo + 1));
    // Bursts must fall in more than 216 of the 2160 hours but not in all of them, so that they set
    // some hours apart from others.
    EXPECT_GT(with_bursts, 90u * 24 / 10);
    EXPECT_LT(with_bursts, 90u * 24);
}

TEST(HistoryEvents, CountsOfAdjacentIntervalsAddUp) {
    HourPlan plan = plan_hour(profile("down").errors, 5, 123456);
    Counters whole = counts_between(plan, 0, 3600);
    Counters parts;
    // An interval ends where the next begins, so the border second must be counted once. 3600 is
    // not a multiple of 7: after 514 steps the last one starts at 3598 and is cut to two seconds.
    // Moving a line on in small steps relies on this property.
    for (uint32_t s = 0; s < 3600; s += 7) parts += counts_between(plan, s, std::min<uint32_t>(s + 7, 3600));
    for (unsigned slot = 0; slot < kSlotCount; ++slot) EXPECT_EQ(parts.v[slot], whole.v[slot]) << slot;
}

}  // namespace
