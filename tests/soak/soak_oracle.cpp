// See soak_oracle.h.
#include "soak/soak_oracle.h"

#include <yajl/yajl_tree.h>

#include <cstring>
#include <memory>

#include "kpi/kpi_week_fixture.h"
#include "stats/line_history.h"
#include "support/number_list.h"

namespace soak {

namespace {

// The checks treat a statistics record as a plain array of 32-bit words, so one loop can cover its
// fields without naming them.
constexpr unsigned kSlots = sizeof(DslTr69StatsRecord) / sizeof(uint32_t);
constexpr unsigned kHours = DSL_SHM_HISTORY_HOURS;
constexpr unsigned kDays = DSL_SHM_HISTORY_DAYS;
// Byte offset turned into a word index: counters_forward needs it to give this one slot a 16-bit
// width.
constexpr unsigned kResyncSlot = offsetof(DslTr69StatsRecord, resync) / sizeof(uint32_t);

// memcpy reads the struct as words without breaking the aliasing rules. It writes sizeof r bytes,
// so the record must stay a whole number of 32-bit words, or the copy would run past kSlots.
void to_slots(const DslTr69StatsRecord &r, uint32_t out[kSlots]) { std::memcpy(out, &r, sizeof r); }

std::string slot_text(const DslTr69StatsRecord &r) {
    uint32_t s[kSlots];
    to_slots(r, s);
    return test_lists::number_list(s, kSlots);
}

// The week keys of a document, in its order, with the rule that folds a
// day's 24 hours into the day's value.
enum class Fold { Sum32, Sum16, MinNonZero };
// A row sets exactly one of the two member pointers and leaves the other null; fold_day reads
// field16 when it is set and field32 otherwise.
struct WeekKey {
    uint32_t DslIntervalStats::*field32;
    uint16_t DslIntervalStats::*field16;
    Fold fold;
};
// Row order matters: row j fills ExpectedWeek::days[j], which document_matches compares with the
// array named kpi_week::kWeekNames[j].
const WeekKey kWeekKeys[] = {
    {.field32 = &DslIntervalStats::crc_us, .field16 = nullptr, .fold = Fold::Sum32},
    {.field32 = &DslIntervalStats::crc_ds, .field16 = nullptr, .fold = Fold::Sum32},
    {.field32 = &DslIntervalStats::ses_us, .field16 = nullptr, .fold = Fold::Sum32},
    {.field32 = &DslIntervalStats::ses_ds, .field16 = nullptr, .fold = Fold::Sum32},
    {.field32 = &DslIntervalStats::es_us, .field16 = nullptr, .fold = Fold::Sum32},
    {.field32 = &DslIntervalStats::es_ds, .field16 = nullptr, .fold = Fold::Sum32},
    {.field32 = nullptr, .field16 = &DslIntervalStats::resync, .fold = Fold::Sum16},
    {.field32 = &DslIntervalStats::datarate_ds_min, .field16 = nullptr, .fold = Fold::MinNonZero},
    {.field32 = &DslIntervalStats::datarate_us_min, .field16 = nullptr, .fold = Fold::MinNonZero},
};
// This catches a missing or extra row, but not two rows that changed places.
static_assert(sizeof kWeekKeys / sizeof kWeekKeys[0] == sizeof ExpectedWeek::days / sizeof ExpectedWeek::days[0],
              "one row per week key");

// Reads 24 consecutive hours from `day`, so the caller must pass the first hour of a day slot.
uint32_t fold_day(const DslIntervalStats *day, const WeekKey &key) {
    // The minimum starts at the largest value so that the first smaller non-zero hour replaces it:
    // hours 0, 5000, 3000 give 3000. Sums start at 0.
    uint32_t acc = key.fold == Fold::MinNonZero ? 0xFFFFFFFFu : 0;
    for (unsigned h = 0; h < kHours; ++h) {
        const uint32_t v = key.field16 ? day[h].*key.field16 : day[h].*key.field32;
        switch (key.fold) {
        case Fold::Sum32: acc += v; break;
        // Cut to 16 bits after each hour, so the sum wraps as a 16-bit counter does: 65535 and
        // then 2 give 1.
        case Fold::Sum16: acc = (acc + v) & 0xFFFFu; break;
        case Fold::MinNonZero:
            // An hour that holds 0 is passed over; otherwise a single empty hour would make the
            // whole day's minimum 0.
            if (v != 0 && v < acc) acc = v;
            break;
        }
    }
    // No non-zero input, or only the "none yet" mark itself: 0.
    return key.fold == Fold::MinNonZero && acc == 0xFFFFFFFFu ? 0 : acc;
}

using Tree = std::unique_ptr<yajl_val_s, void (*)(yajl_val)>;

// Gives null when obj is not an object or has no such member, which the YAJL_IS_ macros then
// reject. The value belongs to the tree and is valid only while the tree lives.
yajl_val member(yajl_val obj, const char *name) {
    const char *path[] = {name, nullptr};
    return yajl_tree_get(obj, path, yajl_t_any);
}

}  // namespace

::testing::AssertionResult stats_whole(const DslTr69StatsRecord &r, bool showtime) {
    if (r.stat5 || r.stat15 || r.stat16)
        return ::testing::AssertionFailure() << "a slot without a source is not 0: " << slot_text(r);
    if (r.stat12 != r.stat13)
        return ::testing::AssertionFailure() << "blocks down " << r.stat12 << " beside up " << r.stat13 << ": "
                                             << slot_text(r);
    if (!showtime && r.stat6 < r.resync)
        return ::testing::AssertionFailure() << "fewer losses of signal (" << r.stat6 << ") than retrains ("
                                             << r.resync << "): " << slot_text(r);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult week_whole(const DslTr69WeekStatsRecord &w) {
    for (unsigned i = 0; i < kDays * kHours; ++i) {
        ::testing::AssertionResult ok = stats_whole(w.hours[i]);
        // The flat index is split for the message: hour 30 is day slot 1, hour slot 6.
        if (!ok) return ok << " (day slot " << i / kHours << ", hour slot " << i % kHours << ")";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult config_whole(const DslTr69ConfigRecord &r) {
    if (r.Value8x1000 != r.Value8 * 1000u || r.Value12x1000 != r.Value12 * 1000u)
        return ::testing::AssertionFailure() << "rates " << r.Value8 << "/" << r.Value12 << " beside bit/s "
                                             << r.Value8x1000 << "/" << r.Value12x1000;
    if (r.Value8 > r.Value16 || r.Value12 > r.Value20)
        return ::testing::AssertionFailure() << "rates " << r.Value8 << "/" << r.Value12 << " above attainable "
                                             << r.Value16 << "/" << r.Value20;
    if (r.Value156 != r.Value164)
        return ::testing::AssertionFailure() << "showtime blocks " << r.Value156 << " beside " << r.Value164;
    return ::testing::AssertionSuccess();
}

// The soak test compares the result byte for byte between records of one training. A field that
// moves with time has to be cleared here, or it would be reported as a line that changed without a
// retrain.
DslTr69ConfigRecord config_line(const DslTr69ConfigRecord &r) {
    DslTr69ConfigRecord line = r;
    line.CurrentDayStart = line.TotalTime = line.DslMgrUptime = 0;
    line.Value156 = line.Value164 = 0;
    return line;
}

// Day slot d covers hours d * 24 to d * 24 + 23, so d must be below 7. The resync sum is not cut
// to 16 bits, unlike Fold::Sum16, because the current-day record it is compared with does not cut
// it either.
DslTr69StatsRecord day_sum(const DslTr69WeekStatsRecord &w, unsigned d) {
    uint32_t sum[kSlots] = {};
    for (unsigned h = 0; h < kHours; ++h) {
        uint32_t s[kSlots];
        to_slots(w.hours[d * kHours + h], s);
        for (unsigned i = 0; i < kSlots; ++i) sum[i] += s[i];
    }
    DslTr69StatsRecord r;
    std::memcpy(&r, sum, sizeof r);
    return r;
}

::testing::AssertionResult slots_le(const DslTr69StatsRecord &a, const DslTr69StatsRecord &b) {
    uint32_t x[kSlots], y[kSlots];
    to_slots(a, x);
    to_slots(b, y);
    for (unsigned i = 0; i < kSlots; ++i)
        if (x[i] > y[i])
            return ::testing::AssertionFailure() << "slot " << i << " of " << slot_text(a) << " above that of "
                                                 << slot_text(b);
    return ::testing::AssertionSuccess();
}

bool slots_eq(const DslTr69StatsRecord &a, const DslTr69StatsRecord &b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

::testing::AssertionResult counters_forward(const DslTr69StatsRecord &before, const DslTr69StatsRecord &after) {
    uint32_t x[kSlots], y[kSlots];
    to_slots(before, x);
    to_slots(after, y);
    for (unsigned i = 0; i < kSlots; ++i) {
        // A step forward is far smaller than half the counter's range; a
        // step back shows as a step of more than that.
        const uint32_t mask = i == kResyncSlot ? 0xFFFFu : 0xFFFFFFFFu;
        // Unsigned subtraction under the mask sees through a wrap: a resync count going from 65535
        // to 2 is a step of 3. Going from 5 back to 4 in a 32-bit slot gives 0xFFFFFFFF, which is
        // above half the range and fails.
        const uint32_t step = (y[i] - x[i]) & mask;
        if (step > mask / 2)
            return ::testing::AssertionFailure() << "slot " << i << " went back from " << x[i] << " to " << y[i];
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult week_matches(const DslTr69WeekStatsRecord &w, const linemodel::HourRecord &r) {
    // Position of the hour in progress in storage order: day index 2 and hour index 5 give 53.
    const unsigned current = r.day_index * kHours + r.hour_index;
    for (unsigned i = 0; i < kDays * kHours; ++i) {
        const DslTr69StatsRecord expected = linehist::tr69_image(r.history[i]);
        // The argument order carries the rule: the recorded hour is the lower bound and the record
        // read later the upper one. The caller must make sure the week was read within that same
        // hour, since after a rollover a different slot is growing.
        const bool ok = i == current ? slots_le(expected, w.hours[i]) : slots_eq(expected, w.hours[i]);
        if (!ok)
            return ::testing::AssertionFailure()
                   << "day slot " << i / kHours << " hour slot " << i % kHours << " reads " << slot_text(w.hours[i])
                   << ", the history of hour " << r.sequence << " (day index " << r.day_index << ", hour index "
                   << r.hour_index << ") holds " << slot_text(expected);
    }
    return ::testing::AssertionSuccess();
}

// Folds the history as soon as the hour record arrives, so the soak test can queue this small
// result until the document comes instead of keeping the whole history.
ExpectedWeek expected_week(const linemodel::HourRecord &r) {
    ExpectedWeek e{.sequence = r.sequence, .day_index = r.day_index, .days = {}};
    for (unsigned j = 0; j < sizeof kWeekKeys / sizeof kWeekKeys[0]; ++j)
        for (unsigned k = 0; k < kDays; ++k) {
            // Adding kDays first keeps the unsigned difference from wrapping below 0: day index 2
            // and k = 5 give (2 + 7 - 5) % 7 = 4, while 2 - 5 would wrap and give 1.
            const unsigned slot = (r.day_index + kDays - k) % kDays;
            e.days[j][k] = fold_day(&r.history[slot * kHours], kWeekKeys[j]);
        }
    return e;
}

::testing::AssertionResult document_matches(const std::string &message, const ExpectedWeek &week,
                                             const DslIspParameters &isp, Misc *misc) {
    static const std::string kPrefix = "DSL 1 ";
    // compare also copes with a message shorter than the prefix, which simply counts as different.
    if (message.compare(0, kPrefix.size(), kPrefix) != 0)
        return ::testing::AssertionFailure() << "not a KPI message: " << message;
    const std::string doc = message.substr(kPrefix.size());
    char err[256] = "";
    // The unique_ptr frees the tree on every return below; all yajl_val pointers in this function
    // point into it.
    Tree tree(yajl_tree_parse(doc.c_str(), err, sizeof err), yajl_tree_free);
    if (!tree) return ::testing::AssertionFailure() << "yajl does not parse it (" << err << "): " << doc;
    yajl_val sv = member(tree.get(), "sv");
    yajl_val kpi = member(tree.get(), "kpi");
    // Two members in all, with both names found, leaves no room for an extra one.
    if (!YAJL_IS_OBJECT(tree.get()) || tree->u.object.len != 2 || !YAJL_IS_STRING(sv) ||
        std::strcmp(YAJL_GET_STRING(sv), "gen/v1") != 0 || !YAJL_IS_OBJECT(kpi))
        return ::testing::AssertionFailure() << "not an \"sv\" gen/v1 and \"kpi\" document: " << doc;

    // In document order, with bonding_status first: the comparison of the misc text at the end
    // starts from that key.
    static const char *const kMisc[] = {"bonding_status",   "dsl_off", "dslam_vendor", "dslam_version",
                                        "ds_margin_offset", "ds_inp",  "rfi_mode",     "us_noise_bits",
                                        "ctl_bits",         "err"};
    const size_t weekKeys = kpi_week::kWeekNames.size();
    const size_t members = weekKeys + sizeof kMisc / sizeof kMisc[0];
    // Checking the count first keeps keys[i] in range in the loop below; count and order together
    // rule out missing, extra and moved members.
    if (kpi->u.object.len != members)
        return ::testing::AssertionFailure() << kpi->u.object.len << " members in \"kpi\": " << doc;
    for (size_t i = 0; i < members; ++i) {
        const char *want = i < weekKeys ? kpi_week::kWeekNames[i].c_str() : kMisc[i - weekKeys];
        if (std::strcmp(kpi->u.object.keys[i], want) != 0)
            return ::testing::AssertionFailure() << "member " << i << " is \"" << kpi->u.object.keys[i]
                                                 << "\", not \"" << want << "\": " << doc;
    }

    for (size_t j = 0; j < weekKeys; ++j) {
        // The order check above makes value j belong to week name j, so no lookup by name is
        // needed.
        yajl_val days = kpi->u.object.values[j];
        if (!YAJL_IS_ARRAY(days) || days->u.array.len != kDays)
            return ::testing::AssertionFailure() << "\"" << kpi_week::kWeekNames[j] << "\" is not seven days: " << doc;
        for (unsigned k = 0; k < kDays; ++k) {
            const uint32_t expected = week.days[j][k];
            yajl_val v = days->u.array.values[k];
            // The expected value is widened to long long, so counts above 2^31 compare as
            // positive. A number written with a fraction is no integer to yajl and fails.
            if (!YAJL_IS_INTEGER(v) || YAJL_GET_INTEGER(v) != static_cast<long long>(expected))
                return ::testing::AssertionFailure()
                       << "\"" << kpi_week::kWeekNames[j] << "\" day " << k << " back is not " << expected
                       << ", the aggregate of day slot " << (week.day_index + kDays - k) % kDays
                       << " in the history of hour record " << week.sequence << " (day index " << week.day_index
                       << "): " << doc;
        }
    }

    const struct {
        const char *name;
        uint32_t value;
    } numbers[] = {{"dsl_off", 0},
                   {"ds_margin_offset", isp.ds_margin_offset},
                   {"ds_inp", isp.ds_inp},
                   {"rfi_mode", isp.rfi_mode},
                   {"us_noise_bits", isp.us_noise_bits},
                   {"ctl_bits", isp.ctl_bits},
                   {"err", 0}};
    for (const auto &n : numbers) {
        yajl_val v = member(kpi, n.name);
        if (!YAJL_IS_INTEGER(v) || YAJL_GET_INTEGER(v) != static_cast<long long>(n.value))
            return ::testing::AssertionFailure() << "\"" << n.name << "\" is not " << n.value << ": " << doc;
    }
    // The simulator's texts are not known here, so they only have to be non-empty; the tail
    // comparison below then holds them to the first document's values.
    for (const char *name : {"dslam_vendor", "dslam_version"})
        if (!YAJL_IS_STRING(member(kpi, name)) || !*YAJL_GET_STRING(member(kpi, name)))
            return ::testing::AssertionFailure() << "\"" << name << "\" is not a text: " << doc;

    // The member check above has shown that the key is there, so find succeeds.
    const std::string tail = doc.substr(doc.find("\"bonding_status\""));
    // Reached only after every other check has passed, so a document that fails never becomes the
    // reference. The tail begins with a key and is never empty, which lets empty text mean that no
    // document has been accepted yet.
    if (misc->text.empty()) misc->text = tail;
    if (tail != misc->text)
        return ::testing::AssertionFailure() << "the misc members changed from " << misc->text << " to " << tail;
    return ::testing::AssertionSuccess();
}

}  // namespace soak
