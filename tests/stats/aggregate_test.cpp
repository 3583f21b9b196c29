// Folding runs of hourly records: each field by its kind.
#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstring>
#include <vector>

#include "dslremotemgmt.h"
#include "stats/interval_stats.h"
#include "stats/line_history.h"

namespace {

// Each record field gets a folding rule, and the tests drive everything from that pairing: kFields
// joins a field's place in the record to its Kind, read_field and write_field reach the bytes
// through it, and reference_fold works out the expected result. The tests then compare the
// aggregate call's output with hand-written values or with that reference, field by field. The
// tests see only what kFields lists, except where all_zero compares raw bytes.
enum class Kind { Sum16, Sum32, Max8, Min16, Min32, Reserved };

struct FieldRef {
    const char *name;
    uint32_t offset;
    uint32_t size;
    Kind kind;
};

// Name, offset and size come from the member itself, so only the kind is stated by hand and can
// disagree with the record.
#define FIELD(f, k) FieldRef{#f, offsetof(DslIntervalStats, f), sizeof(DslIntervalStats::f), Kind::k}

// Every byte of the record, by the rule that folds it.
const FieldRef kFields[] = {
    FIELD(resync, Sum16),          FIELD(counter16, Sum16),       FIELD(min16_a, Min16),
    FIELD(min16_b, Min16),         FIELD(stat4, Sum32),           FIELD(stat3, Sum32),
    FIELD(crc_ds, Sum32),          FIELD(crc_us, Sum32),          FIELD(es_ds, Sum32),
    FIELD(es_us, Sum32),           FIELD(ses_ds, Sum32),          FIELD(ses_us, Sum32),
    FIELD(datarate_ds_min, Min32), FIELD(datarate_us_min, Min32), FIELD(min32_a, Min32),
    FIELD(min32_b, Min32),         FIELD(min32_c, Min32),         FIELD(min32_d, Min32),
    FIELD(min32_e, Min32),         FIELD(min32_f, Min32),         FIELD(sum32_a, Sum32),
    FIELD(sum32_b, Sum32),         FIELD(max8_a, Max8),           FIELD(max8_b, Max8),
    FIELD(max8_c, Max8),           FIELD(reserved83, Reserved),   FIELD(stat7, Sum32),
    FIELD(stat6, Sum32),           FIELD(stat0, Sum32),           FIELD(stat13, Sum32),
    FIELD(stat12, Sum32),
};

// Widens a field to 64 bits so that all kinds compare in one type. Only Min16 is sign-extended:
// bytes FFFB read as -5 there but as 65531 in a Sum16 field. Any size other than 1 or 2 is read as
// four bytes, so table entries must not be wider or narrower than that.
int64_t read_field(const DslIntervalStats &r, const FieldRef &f) {
    const auto *p = reinterpret_cast<const uint8_t *>(&r) + f.offset;
    switch (f.size) {
    case 1: return *p;
    case 2: {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return f.kind == Kind::Min16 ? static_cast<int16_t>(v) : v;
    }
    default: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    }
}

// Keeps just the low bits that fit the field, without reporting a loss. A negative value survives
// the round trip in a Min16 field, while 0xFFFFFFFF written to a 16-bit field becomes 0xFFFF.
void write_field(DslIntervalStats &r, const FieldRef &f, int64_t value) {
    auto *p = reinterpret_cast<uint8_t *>(&r) + f.offset;
    const uint32_t v = static_cast<uint32_t>(value);
    if (f.size == 1) *p = static_cast<uint8_t>(v);
    if (f.size == 2) {
        const uint16_t v16 = static_cast<uint16_t>(v);
        std::memcpy(p, &v16, 2);
    }
    if (f.size == 4) std::memcpy(p, &v, 4);
}

const FieldRef &field(const char *name) {
    for (const FieldRef &f : kFields)
        if (std::strcmp(f.name, name) == 0) return f;
    // The failure is recorded but does not stop the test, so a real entry is still returned to
    // keep the reference valid.
    ADD_FAILURE() << "no field " << name;
    return kFields[0];
}

DslIntervalStats aggregate(const std::vector<DslIntervalStats> &run) {
    // Starting from poison rather than zeros keeps a field that the call never writes from passing
    // as a zero result.
    DslIntervalStats out = linehist::poison(0xA5);
    qel_dsl_remote_mgmt_aggregate_stats(run.data(), &out, static_cast<int32_t>(run.size()));
    return out;
}

// The obvious fold, kind by kind, as a reference for whole runs.
DslIntervalStats reference_fold(const DslIntervalStats *first, int32_t count) {
    DslIntervalStats out{};
    for (const FieldRef &f : kFields) {
        // Zero is a correct start for sums and for the unsigned maximum, and it is also what a
        // minimum ends as when no record holds a non-zero value.
        int64_t acc = 0;
        // Tells "no minimum yet" from a real one. Without it, the starting zero would beat every
        // positive value.
        bool seen = false;
        for (int32_t i = 0; i < count; ++i) {
            const int64_t v = read_field(first[i], f);
            switch (f.kind) {
            // The mask reproduces 16-bit wrapping in the wider accumulator: 65535 + 2 is 65537,
            // which leaves 1.
            case Kind::Sum16: acc = (acc + v) & 0xFFFF; break;
            case Kind::Sum32: acc = (acc + v) & 0xFFFFFFFF; break;
            case Kind::Max8: acc = v > acc ? v : acc; break;
            case Kind::Min16:
            case Kind::Min32:
                // Zeros are skipped, not taken as the smallest: 0, 8000, 6000, 0 takes 8000, then
                // 6000, and ends there.
                if (v != 0 && (!seen || v < acc)) acc = v, seen = true;
                break;
            case Kind::Reserved: break;
            }
        }
        // The mark is the largest value of its type, so any other non-zero input displaces it. It
        // can remain only when nothing else was found, and then the result is 0.
        if (f.kind == Kind::Min16 && acc == 0x7FFF) acc = 0;
        if (f.kind == Kind::Min32 && acc == 0xFFFFFFFF) acc = 0;
        // Reserved fields also pass here with acc still 0, so the reference expects them cleared
        // whatever the inputs held.
        write_field(out, f, acc);
    }
    return out;
}

void expect_same_record(const DslIntervalStats &got, const DslIntervalStats &want) {
    for (const FieldRef &f : kFields)
        EXPECT_EQ(read_field(got, f), read_field(want, f)) << "field " << f.name;
}

// Compares the raw bytes of the whole record, not just the fields in the table.
bool all_zero(const DslIntervalStats &r) {
    static const DslIntervalStats zero{};
    return std::memcmp(&r, &zero, sizeof r) == 0;
}

TEST(Aggregate, EveryFieldFollowsItsKind) {
    // Values differ per field, so a field folded from its neighbour shows.
    std::vector<DslIntervalStats> run(3, DslIntervalStats{});
    // The first field gets 10, 0, 5, the next 11, 0, 6, and so on. The sums stay small enough not
    // to wrap even in one byte, and the zero in the middle must not become the minimum.
    for (size_t i = 0; i < std::size(kFields); ++i) {
        const FieldRef &f = kFields[i];
        write_field(run[0], f, 10 + static_cast<int64_t>(i));
        write_field(run[1], f, 0);
        write_field(run[2], f, 5 + static_cast<int64_t>(i));
    }
    const DslIntervalStats out = aggregate(run);
    for (size_t i = 0; i < std::size(kFields); ++i) {
        const FieldRef &f = kFields[i];
        const int64_t a = 10 + static_cast<int64_t>(i), c = 5 + static_cast<int64_t>(i);
        int64_t want = 0;
        switch (f.kind) {
        case Kind::Sum16:
        case Kind::Sum32: want = a + c; break;
        case Kind::Max8: want = a; break;
        case Kind::Min16:
        case Kind::Min32: want = c; break;
        case Kind::Reserved: want = 0; break;
        }
        EXPECT_EQ(read_field(out, f), want) << "field " << f.name;
    }
}

// One field's values, one per record, and the folded result. The 64-bit type lets a case spell
// both -32768 and 0xFFFFFFFF directly.
struct FoldCase {
    const char *name;
    const char *field;
    std::vector<int64_t> inputs;
    int64_t expected;
};

// Named in test output by its name rather than its bytes.
void PrintTo(const FoldCase &c, std::ostream *os) { *os << c.name; }

class AggregateFold : public ::testing::TestWithParam<FoldCase> {};

TEST_P(AggregateFold, GivesExpected) {
    const FoldCase &c = GetParam();
    const FieldRef &f = field(c.field);
    std::vector<DslIntervalStats> run(c.inputs.size(), DslIntervalStats{});
    // All other fields stay zero, and the number of inputs sets the record count.
    for (size_t i = 0; i < run.size(); ++i) write_field(run[i], f, c.inputs[i]);
    EXPECT_EQ(read_field(aggregate(run), f), c.expected);
}

// Several cases turn on signedness: 0x80000000 against 5 must give 5, as a signed comparison would
// pick the first, and 0x80 must beat 0x7F as a byte maximum.
const FoldCase kFoldCases[] = {
    {"min16_smallest_non_zero", "min16_a", {0, -5, 3, 0}, -5},
    {"min16_all_zero", "min16_a", {0, 0}, 0},
    {"min16_mark_input_ignored", "min16_a", {120, 0x7FFF}, 120},
    {"min16_mark_alone_ends_zero", "min16_a", {0x7FFF}, 0},
    {"min16_compared_signed", "min16_b", {-1, 100}, -1},
    {"min16_most_negative", "min16_b", {5, -32768}, -32768},
    {"min32_smallest_non_zero", "datarate_ds_min", {0, 8000, 6000, 0}, 6000},
    {"min32_all_zero", "datarate_us_min", {0, 0, 0}, 0},
    {"min32_mark_alone_ends_zero", "min32_f", {0xFFFFFFFF}, 0},
    {"min32_mark_input_ignored", "min32_c", {0xFFFFFFFF, 77}, 77},
    {"min32_compared_unsigned", "min32_a", {0x80000000, 5}, 5},
    {"min32_zero_first_then_value", "datarate_us_min", {0, 39000}, 39000},
    {"resync_wraps_at_16_bits", "resync", {65535, 2}, 1},
    {"counter16_wraps_at_16_bits", "counter16", {40000, 30000}, 4464},
    {"sum32_wraps", "crc_ds", {0xFFFFFFFF, 2}, 1},
    {"sum32_last_field", "stat12", {1, 2, 3}, 6},
    {"max8_larger_first", "max8_a", {200, 100}, 200},
    {"max8_unsigned", "max8_c", {0x7F, 0x80}, 0x80},
    {"reserved_not_read", "reserved83", {0x55, 0x66}, 0},
};

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, AggregateFold, ::testing::ValuesIn(kFoldCases),
                         [](const auto &tp) { return std::string(tp.param.name); });

TEST(Aggregate, CountBelowOneClearsOutWithoutReading) {
    const DslIntervalStats data = linehist::trained_hour(1, 19);
    for (int32_t count : {0, -1, INT32_MIN}) {
        DslIntervalStats out = linehist::poison(0xAB);
        qel_dsl_remote_mgmt_aggregate_stats(&data, &out, count);
        EXPECT_TRUE(all_zero(out)) << "count " << count;
    }
}

// No minimum is ever found here, so neither the mark nor the old contents of out may remain.
TEST(Aggregate, SingleZeroRecordGivesZeroMinimaToo) {
    const DslIntervalStats zero{};
    DslIntervalStats out = linehist::poison();
    qel_dsl_remote_mgmt_aggregate_stats(&zero, &out, 1);
    EXPECT_TRUE(all_zero(out));
}

TEST(Aggregate, ReadsExactlyCountRecords) {
    std::vector<DslIntervalStats> run = {linehist::trained_hour(0, 0), linehist::trained_hour(0, 1),
                                         linehist::poison(0x01)};
    DslIntervalStats out;
    // The count stops short of the third record, whose poison would otherwise enter the sums.
    qel_dsl_remote_mgmt_aggregate_stats(run.data(), &out, 2);
    expect_same_record(out, reference_fold(run.data(), 2));
}

TEST(Aggregate, SecondCallOnSameOutDependsOnlyOnSecondRun) {
    // The first run leaves low minima and large sums behind.
    std::vector<DslIntervalStats> first(2, DslIntervalStats{});
    // Carried over, these would show as a minimum of 100 or -300, a sum too high by 1000, or a
    // maximum of 250.
    first[0].datarate_ds_min = 100;
    first[0].min16_a = -300;
    first[0].crc_ds = 1000;
    first[1].max8_b = 250;
    const std::vector<DslIntervalStats> second = {linehist::trained_hour(4, 12),
                                                  linehist::trained_hour(4, 13)};

    DslIntervalStats out;
    qel_dsl_remote_mgmt_aggregate_stats(first.data(), &out, 2);
    qel_dsl_remote_mgmt_aggregate_stats(second.data(), &out, 2);
    expect_same_record(out, reference_fold(second.data(), 2));
}

TEST(Aggregate, TrainedWeekAndOneDayMatchReferenceFold) {
    auto port = linehist::new_port();
    linehist::fill_trained_week(*port, 3, 10);
    const auto *history = port->history();

    DslIntervalStats week;
    // 168 records are seven days of 24 hours.
    qel_dsl_remote_mgmt_aggregate_stats(history, &week, 168);
    expect_same_record(week, reference_fold(history, 168));
    // Facts of the fixture week that the reference would share if both were wrong.
    EXPECT_EQ(week.resync, 1);
    EXPECT_EQ(week.min32_d, 0u);
    EXPECT_EQ(week.sum32_a, 168u * 3600u);
    // Comes to 97260.
    EXPECT_EQ(week.datarate_ds_min, 99800u - 2300u - 6u * 40u);

    DslIntervalStats day;
    // Starts at record 72, the first hour of the fourth day, so the fold must also work from the
    // middle of the array.
    qel_dsl_remote_mgmt_aggregate_stats(history + 3 * 24, &day, 24);
    expect_same_record(day, reference_fold(history + 3 * 24, 24));
}

// The KPI week block's fold: the fields it reports as the whole fold gives
// them, every other field untouched.
TEST(Aggregate, WeekFieldsFoldAsTheWholeFoldDoes) {
    auto port = linehist::new_port();
    linehist::fill_trained_week(*port, 3, 10);
    // A pair of pointers builds a run by copying that range: one day, then the full week, then a
    // run of a single record.
    std::vector<std::vector<DslIntervalStats>> runs = {
        {port->history(), port->history() + 24},
        {port->history(), port->history() + 168},
        {linehist::trained_hour(1, 2)},
    };
    // Wraps and minima with zeros and the mark, in the reported fields.
    std::vector<DslIntervalStats> edges(3, DslIntervalStats{});
    for (const char *name : {"resync", "crc_us", "ses_ds"}) {
        write_field(edges[0], field(name), 0xFFFF);
        // Both widths wrap to the same value: 0xFFFF + 0xFFFF in 16 bits and 0xFFFF + 0xFFFFFFFF
        // in 32 bits each leave 0xFFFE.
        write_field(edges[1], field(name), 0xFFFFFFFF);
    }
    write_field(edges[0], field("datarate_ds_min"), 0);
    // With zeros in the other two records, the mark is the only candidate, so this minimum ends as
    // 0, while the upstream one below finds 7 in the last record.
    write_field(edges[1], field("datarate_ds_min"), 0xFFFFFFFF);
    write_field(edges[2], field("datarate_us_min"), 7);
    runs.push_back(edges);
    for (size_t i = 0; i < runs.size(); ++i) {
        const auto &run = runs[i];
        const auto count = static_cast<int32_t>(run.size());
        const DslIntervalStats want = reference_fold(run.data(), count);
        // Kept apart from got, because fields outside the week set are checked against these
        // original bytes.
        const DslIntervalStats before = linehist::poison(0x5A);
        DslIntervalStats got = before;
        dslrm::aggregate_week_fields(run.data(), &got, count);
        for (const FieldRef &f : kFields) {
            const int64_t expected = dslrm::is_week_field(f.offset) ? read_field(want, f)
                                                                    : read_field(before, f);
            EXPECT_EQ(read_field(got, f), expected) << "run " << i << " field " << f.name;
        }
    }
}

}  // namespace
