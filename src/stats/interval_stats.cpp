// Folding hourly interval records into one, and the current-day sums.
#include "stats/interval_stats.h"

#include "frame/frame.h"

namespace {

// A minimum that has seen no non-zero input yet holds its mark; a mark left
// at the end becomes 0.
constexpr int16_t kNoMin16 = 0x7FFF;
constexpr uint32_t kNoMin32 = 0xFFFFFFFFu;

// The record as 32-bit words: its 32-bit fields lie in three runs of sums
// and one run of minima, so the fold works on small word arrays that the
// compiler keeps in registers or vectors.
constexpr size_t kRecordWords = sizeof(DslIntervalStats) / 4;
constexpr size_t word_of(size_t offset) { return offset / 4; }

struct WordRun {
    size_t first;  // word index of the run's first field
    size_t count;  // fields in the run
};
constexpr WordRun kSumsA = {word_of(offsetof(DslIntervalStats, stat4)), 8};     // stat4 .. ses_us
constexpr WordRun kSumsB = {word_of(offsetof(DslIntervalStats, sum32_a)), 2};   // sum32_a, sum32_b
constexpr WordRun kSumsC = {word_of(offsetof(DslIntervalStats, stat7)), 5};     // stat7 .. stat12
constexpr WordRun kMins = {word_of(offsetof(DslIntervalStats, datarate_ds_min)), 8};  // .. min32_f

static_assert(offsetof(DslIntervalStats, ses_us) == 4 * (kSumsA.first + kSumsA.count - 1));
static_assert(offsetof(DslIntervalStats, sum32_b) == 4 * (kSumsB.first + kSumsB.count - 1));
static_assert(offsetof(DslIntervalStats, stat12) == 4 * (kSumsC.first + kSumsC.count - 1));
static_assert(offsetof(DslIntervalStats, min32_f) == 4 * (kMins.first + kMins.count - 1));
static_assert(sizeof(DslIntervalStats) == 4 * kRecordWords);

inline void keep_min16(int16_t &running, int16_t value) {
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

// Non-zero minima are kept as value - 1, so an input of 0 wraps to the
// largest number and never wins, and with the sign bit flipped, so that
// the unsigned comparison is a signed one: (value - 1) ^ 0x80000000 is
// value + 0x7FFFFFFF. Both save work per field and record.
constexpr uint32_t kBias = 0x7FFFFFFFu;
inline int32_t biased(uint32_t value) { return static_cast<int32_t>(value + kBias); }
inline int32_t keep_min_biased(int32_t running, uint32_t value) {
    const int32_t v = biased(value);
    return v < running ? v : running;
}
// Undoes the bias; no non-zero input, or only the mark itself, leaves the
// mark, which becomes 0.
inline uint32_t unbiased_min(int32_t running) {
    const uint32_t m = static_cast<uint32_t>(running) - kBias;
    return m == kNoMin32 ? 0 : m;
}

// The record as its words: records are aligned to their 32-bit fields, so
// the words are read as words (a byte-wise copy per word costs a 32-bit CPU
// two partial loads and a trip through the stack).
inline const uint32_t *words_of(const DslIntervalStats *r) {
    return static_cast<const uint32_t *>(static_cast<const void *>(r));
}

template <size_t N>
inline void add_run(uint32_t (&acc)[N], const uint32_t *words, const WordRun &run) {
#pragma GCC unroll 8
    for (size_t j = 0; j < N; ++j) acc[j] += words[run.first + j];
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

namespace dslrm {

void aggregate_week_fields(const DslIntervalStats *first, DslIntervalStats *out, int32_t count) {
    uint32_t crcUs = 0, crcDs = 0, sesUs = 0, sesDs = 0, esUs = 0, esDs = 0, resync = 0;
    int32_t dsMin = INT32_MAX, usMin = INT32_MAX;
    for (const DslIntervalStats *r = first, *end = first + count; r != end; ++r) {
        crcUs += r->crc_us;
        crcDs += r->crc_ds;
        sesUs += r->ses_us;
        sesDs += r->ses_ds;
        esUs += r->es_us;
        esDs += r->es_ds;
        resync += r->resync;  // only its low 16 bits are kept
        dsMin = keep_min_biased(dsMin, r->datarate_ds_min);
        usMin = keep_min_biased(usMin, r->datarate_us_min);
    }
    out->crc_us = crcUs;
    out->crc_ds = crcDs;
    out->ses_us = sesUs;
    out->ses_ds = sesDs;
    out->es_us = esUs;
    out->es_ds = esDs;
    out->resync = static_cast<uint16_t>(resync);
    out->datarate_ds_min = unbiased_min(dsMin);
    out->datarate_us_min = unbiased_min(usMin);
}

}  // namespace dslrm

extern "C" {

void qel_dsl_remote_mgmt_aggregate_stats(const DslIntervalStats *first, DslIntervalStats *out,
                                         int32_t count) {
    DslIntervalStats acc{};  // every byte 0, the reserved one included
    if (count < 1) {
        *out = acc;
        return;
    }

    acc.min16_a = acc.min16_b = kNoMin16;
    uint32_t sumsA[kSumsA.count] = {}, sumsB[kSumsB.count] = {}, sumsC[kSumsC.count] = {};
    int32_t minsBiased[kMins.count];
    for (int32_t &m : minsBiased) m = INT32_MAX;

    // On a 32-bit CPU two passes over the records, the sums first, then the
    // minima and the small fields: each pass's running values fit in its
    // registers, where one pass over all thirty keeps a third of them in
    // memory. A 64-bit CPU folds the sums in vector registers in the same
    // pass as the rest.
    constexpr bool kTwoPasses = sizeof(void *) < 8;
    const DslIntervalStats *const end = first + count;
    if constexpr (kTwoPasses) {
        for (const DslIntervalStats *r = first; r != end; ++r) {
            const uint32_t *words = words_of(r);
            add_run(sumsA, words, kSumsA);
            add_run(sumsB, words, kSumsB);
            add_run(sumsC, words, kSumsC);
        }
    }
    for (const DslIntervalStats *r = first; r != end; ++r) {
        const uint32_t *words = words_of(r);
        if constexpr (!kTwoPasses) {
            add_run(sumsA, words, kSumsA);
            add_run(sumsB, words, kSumsB);
            add_run(sumsC, words, kSumsC);
        }
#pragma GCC unroll 8
        for (size_t j = 0; j < kMins.count; ++j)
            minsBiased[j] = keep_min_biased(minsBiased[j], words[kMins.first + j]);

        add16(acc.resync, r->resync);
        add16(acc.counter16, r->counter16);
        keep_min16(acc.min16_a, r->min16_a);
        keep_min16(acc.min16_b, r->min16_b);
        keep_max8(acc.max8_a, r->max8_a);
        keep_max8(acc.max8_b, r->max8_b);
        keep_max8(acc.max8_c, r->max8_c);
        // reserved83 is never read and stays 0.
    }

    clear_mark16(acc.min16_a);
    clear_mark16(acc.min16_b);
    uint32_t mins[kMins.count];
    for (size_t j = 0; j < kMins.count; ++j) mins[j] = unbiased_min(minsBiased[j]);

    uint8_t *bytes = reinterpret_cast<uint8_t *>(&acc);
    std::memcpy(bytes + 4 * kSumsA.first, sumsA, sizeof sumsA);
    std::memcpy(bytes + 4 * kSumsB.first, sumsB, sizeof sumsB);
    std::memcpy(bytes + 4 * kSumsC.first, sumsC, sizeof sumsC);
    std::memcpy(bytes + 4 * kMins.first, mins, sizeof mins);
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
