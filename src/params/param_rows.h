// Building and checking the data-model tables at compile time.
#ifndef DSLPARAMS_PARAM_ROWS_H
#define DSLPARAMS_PARAM_ROWS_H

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "dslremotemgmt.h"
#include "dslremotemgmt_params.h"
#include "params/params.h"

// The vendor part of the vendor-extension names: an OUI (six uppercase hex
// digits) or a domain in uppercase with its dots as hyphens, as TR-106 asks.
// A build option (DSL_PARAMS_VENDOR); the build checks its form.
#ifndef DSL_REMOTE_MGMT_PARAMS_VENDOR
#define DSL_REMOTE_MGMT_PARAMS_VENDOR "EXAMPLE-COM"
#endif

// A vendor-extension parameter's name: DSL_X("DataPath") is
// "X_<VENDOR>_DataPath".
#define DSL_X(name) "X_" DSL_REMOTE_MGMT_PARAMS_VENDOR "_" name

namespace dslparams {

using Row = DslRemoteMgmtParamsRow;

// The C type of a record field, from the record type itself.
template <class T>
struct FieldKind;
template <std::size_t N>
struct FieldKind<char[N]> {
    static constexpr uint8_t value = DSL_REMOTE_MGMT_PARAMS_FIELD_TEXT;
};
template <>
struct FieldKind<uint32_t> {
    static constexpr uint8_t value = DSL_REMOTE_MGMT_PARAMS_FIELD_U32;
};
template <>
struct FieldKind<int32_t> {
    static constexpr uint8_t value = DSL_REMOTE_MGMT_PARAMS_FIELD_S32;
};

// Short names for the tables' columns.
inline constexpr uint8_t kWanDsl = DSL_REMOTE_MGMT_PARAMS_OBJECT_WANDSL;
inline constexpr uint8_t kLine = DSL_REMOTE_MGMT_PARAMS_OBJECT_LINE;
inline constexpr uint8_t kChannel = DSL_REMOTE_MGMT_PARAMS_OBJECT_CHANNEL;
inline constexpr uint8_t kDsl = DSL_REMOTE_MGMT_PARAMS_OBJECT_DSL;
inline constexpr uint8_t kFast = DSL_REMOTE_MGMT_PARAMS_OBJECT_FAST;
inline constexpr uint8_t kFastLine = DSL_REMOTE_MGMT_PARAMS_OBJECT_FAST_LINE;
inline constexpr uint8_t kNoParent = DSL_REMOTE_MGMT_PARAMS_NO_PARENT;
inline constexpr uint8_t kUnsignedInt = DSL_REMOTE_MGMT_PARAMS_UNSIGNED_INT;
inline constexpr uint8_t kInt = DSL_REMOTE_MGMT_PARAMS_INT;
inline constexpr uint8_t kBoolean = DSL_REMOTE_MGMT_PARAMS_BOOLEAN;
inline constexpr uint8_t kString = DSL_REMOTE_MGMT_PARAMS_STRING;
inline constexpr uint8_t kHexBinary = DSL_REMOTE_MGMT_PARAMS_HEX_BINARY;
inline constexpr uint8_t kAsIs = DSL_REMOTE_MGMT_PARAMS_AS_IS;
inline constexpr uint8_t kNonZeroTrue = DSL_REMOTE_MGMT_PARAMS_NONZERO_TRUE;
inline constexpr uint8_t kHexToText = DSL_REMOTE_MGMT_PARAMS_HEX_TO_TEXT;

}  // namespace dslparams

// Where a row reads: the record, the statistics interval and the field, its
// offset, size and C type all taken from the record type.
#define DSL_PARAM_FIELD_(Record, kind, statsType, f)                                      \
    .record = (kind), .interval = (statsType),                                            \
    .field = dslparams::FieldKind<decltype(Record::f)>::value,                            \
    .offset = static_cast<uint16_t>(offsetof(Record, f)),                                 \
    .size = static_cast<uint16_t>(sizeof(Record::f))
#define DSL_CONFIG(f) \
    DSL_PARAM_FIELD_(DslTr69ConfigRecord, DSL_REMOTE_MGMT_PARAMS_RECORD_CONFIG, 0, f)
#define DSL_STATS(interval, f)                                                   \
    DSL_PARAM_FIELD_(DslTr69StatsRecord, DSL_REMOTE_MGMT_PARAMS_RECORD_STATS,    \
                     DSL_STATS_TYPE_##interval, f)
#define DSL_TEST(f)                                                                          \
    DSL_PARAM_FIELD_(DslTr69TestParamsRecord, DSL_REMOTE_MGMT_PARAMS_RECORD_TEST_PARAMS, 0, \
                     f)

// A NumberOfEntries: the count of an object's instances, read from no record.
#define DSL_COUNT_OF(object)                                                               \
    .record = DSL_REMOTE_MGMT_PARAMS_RECORD_COUNT, .interval = (object),                   \
    .field = DSL_REMOTE_MGMT_PARAMS_FIELD_U32, .offset = 0, .size = 0

// The model's type of a row, with how the record value becomes it, the
// units the model states (kNoUnits where it states none) and its
// notification attribute: NORMAL or CAN_DENY, as the model marks it.
#define DSL_PARAM_TYPE_(t, isList, how, u, notify)                                                         \
    .type = (t), .list = (isList), .convert = (how), .parent = dslparams::kNoParent,                        \
    .activeNotify = DSL_REMOTE_MGMT_PARAMS_NOTIFY_##notify, .units = (u)
#define DSL_UNSIGNED_INT(units, n) DSL_PARAM_TYPE_(dslparams::kUnsignedInt, 0, dslparams::kAsIs, units, n)
#define DSL_INT(units, n)          DSL_PARAM_TYPE_(dslparams::kInt, 0, dslparams::kAsIs, units, n)
#define DSL_STRING(n)              DSL_PARAM_TYPE_(dslparams::kString, 0, dslparams::kAsIs, kNoUnits, n)
#define DSL_HEX_BINARY(n)          DSL_PARAM_TYPE_(dslparams::kHexBinary, 0, dslparams::kAsIs, kNoUnits, n)
#define DSL_LIST_OF_STRING(n)      DSL_PARAM_TYPE_(dslparams::kString, 1, dslparams::kAsIs, kNoUnits, n)
#define DSL_LIST_OF_INT(n)         DSL_PARAM_TYPE_(dslparams::kInt, 1, dslparams::kAsIs, kNoUnits, n)
// A 32-bit word that is 0 or not: the boolean "false" or "true".
#define DSL_BOOLEAN_WORD(n)        DSL_PARAM_TYPE_(dslparams::kBoolean, 0, dslparams::kNonZeroTrue, kNoUnits, n)
// The standard in use as its member of StandardsSupported; the profile, or
// none for the device's "UNDEFINED".
#define DSL_STANDARD(n)            DSL_PARAM_TYPE_(dslparams::kString, 0, DSL_REMOTE_MGMT_PARAMS_STANDARD, kNoUnits, n)
#define DSL_PROFILE(n)             DSL_PARAM_TYPE_(dslparams::kString, 0, DSL_REMOTE_MGMT_PARAMS_PROFILE, kNoUnits, n)
// Measurements, which a line that is not up has not got.
#define DSL_MARGIN(n)              DSL_PARAM_TYPE_(dslparams::kInt, 0, DSL_REMOTE_MGMT_PARAMS_MARGIN, "0.1dB", n)
#define DSL_ATTENUATION(n)         DSL_PARAM_TYPE_(dslparams::kInt, 0, DSL_REMOTE_MGMT_PARAMS_ATTENUATION, "0.1dB", n)
#define DSL_POWER(n)               DSL_PARAM_TYPE_(dslparams::kInt, 0, DSL_REMOTE_MGMT_PARAMS_POWER, "0.1dBmV", n)
#define DSL_ATTENUATION_LIST(n)    DSL_PARAM_TYPE_(dslparams::kString, 1, DSL_REMOTE_MGMT_PARAMS_ATTENUATION, kNoUnits, n)
#define DSL_MEASURED_NUMBER(n)     DSL_PARAM_TYPE_(dslparams::kUnsignedInt, 0, DSL_REMOTE_MGMT_PARAMS_MEASURED, kNoUnits, n)
#define DSL_MEASURED_LIST_OF_STRING(n) DSL_PARAM_TYPE_(dslparams::kString, 1, DSL_REMOTE_MGMT_PARAMS_MEASURED, kNoUnits, n)
#define DSL_MEASURED_LIST_OF_INT(n)    DSL_PARAM_TYPE_(dslparams::kInt, 1, DSL_REMOTE_MGMT_PARAMS_MEASURED, kNoUnits, n)
// Hex digits of a text's bytes (the far end's serial number): the text.
#define DSL_STRING_FROM_HEX(n)     DSL_PARAM_TYPE_(dslparams::kString, 0, dslparams::kHexToText, kNoUnits, n)

namespace dslparams {

inline constexpr const char *kNoUnits = nullptr;

constexpr std::size_t length(const char *s) {
    std::size_t n = 0;
    while (s[n]) ++n;
    return n;
}

// A path below an object: names of letters, digits, '_' and '-', joined by
// single dots, neither starting nor ending with one.
constexpr bool name_is_sound(const char *s) {
    const std::size_t n = length(s);
    if (n == 0 || s[0] == '.' || s[n - 1] == '.') return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (s[i] == '.') {
            if (s[i + 1] == '.') return false;
        } else if (!name_char(s[i])) {
            return false;
        }
    }
    return true;
}

// Length of the object part of a row's name, its dot included ("Stats.Total."
// for "Stats.Total.CRCErrors"); 0 for a parameter of the object itself.
constexpr std::size_t parent_length(const char *s) {
    std::size_t last = 0;
    for (std::size_t i = 0; s[i]; ++i)
        if (s[i] == '.') last = i + 1;
    return last;
}

constexpr bool same_prefix(const char *a, const char *b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

constexpr bool same_name(const char *a, const char *b) {
    const std::size_t n = length(a);
    return n == length(b) && same_prefix(a, b, n);
}

constexpr std::size_t record_size(uint8_t record) {
    switch (record) {
    case DSL_REMOTE_MGMT_PARAMS_RECORD_CONFIG: return sizeof(DslTr69ConfigRecord);
    case DSL_REMOTE_MGMT_PARAMS_RECORD_STATS: return sizeof(DslTr69StatsRecord);
    case DSL_REMOTE_MGMT_PARAMS_RECORD_TEST_PARAMS: return sizeof(DslTr69TestParamsRecord);
    default: return 0;
    }
}

// The model's type fits the record field: numbers and booleans are 32-bit
// words (an unsignedInt never from a signed field, a boolean only through its
// conversion), strings and lists are texts.
constexpr bool type_fits_field(const Row &r) {
    if (r.record == DSL_REMOTE_MGMT_PARAMS_RECORD_COUNT)
        return r.type == kUnsignedInt && !r.list && r.convert == kAsIs && r.offset == 0 && r.size == 0;
    const bool word = r.size == 4 && (r.field == DSL_REMOTE_MGMT_PARAMS_FIELD_U32 ||
                                      r.field == DSL_REMOTE_MGMT_PARAMS_FIELD_S32);
    const bool text = r.field == DSL_REMOTE_MGMT_PARAMS_FIELD_TEXT && r.size >= 2;
    const uint8_t c = r.convert;
    if (r.list)
        return text && (c == kAsIs || c == DSL_REMOTE_MGMT_PARAMS_MEASURED ||
                        (c == DSL_REMOTE_MGMT_PARAMS_ATTENUATION && r.type == kString));
    switch (r.type) {
    case kUnsignedInt:
        return word && r.field == DSL_REMOTE_MGMT_PARAMS_FIELD_U32 && (c == kAsIs || c == DSL_REMOTE_MGMT_PARAMS_MEASURED);
    case kInt:
        return word && (c == kAsIs || c == DSL_REMOTE_MGMT_PARAMS_MARGIN || c == DSL_REMOTE_MGMT_PARAMS_POWER ||
                        c == DSL_REMOTE_MGMT_PARAMS_ATTENUATION);
    case kBoolean: return word && c == kNonZeroTrue;
    case kString:
        return text && (c == kAsIs || c == kHexToText || c == DSL_REMOTE_MGMT_PARAMS_STANDARD ||
                        c == DSL_REMOTE_MGMT_PARAMS_PROFILE);
    case kHexBinary: return text && c == kAsIs;
    default: return false;
    }
}

// What a reviewer checks by eye, for a model's table: every row's object
// belongs to the model, its field lies inside its record and fits its type,
// its notification attribute is one of the two,
// a statistics row names an interval and no other row does, names are sound
// and unique within their object, each object's rows stand together and so
// do the rows of each object below it (the order of a names walk), and the
// longest full path fits TR-069's limit.
template <std::size_t N>
constexpr bool table_is_sound(const std::array<Row, N> &rows, uint8_t model) {
    const std::size_t longestObjectPath = longest_object_path(model);
    for (std::size_t i = 0; i < N; ++i) {
        const Row &r = rows[i];
        if (r.object >= kObjectCount || kObjects[r.object].model != model) return false;
        const bool count = r.record == DSL_REMOTE_MGMT_PARAMS_RECORD_COUNT;
        // A count lies in an object above the instances and counts the
        // instances of one of the model's tables.
        if (count != single(r.object)) return false;
        if (count && (r.interval >= kObjectCount || single(r.interval) || kObjects[r.interval].model != model))
            return false;
        const std::size_t size = record_size(r.record);
        if (!count && (size == 0 || r.offset + r.size > size)) return false;
        if (!type_fits_field(r)) return false;
        if (r.activeNotify != DSL_REMOTE_MGMT_PARAMS_NOTIFY_NORMAL &&
            r.activeNotify != DSL_REMOTE_MGMT_PARAMS_NOTIFY_CAN_DENY)
            return false;
        const bool stats = r.record == DSL_REMOTE_MGMT_PARAMS_RECORD_STATS;
        if (stats && r.interval != DSL_STATS_TYPE_TOTAL && r.interval != DSL_STATS_TYPE_SHOWTIME &&
            r.interval != DSL_STATS_TYPE_CURRENT_DAY)
            return false;
        if (!stats && !count && r.interval != 0) return false;
        if (r.parent == kNoParent) return false;
        if (!name_is_sound(r.name)) return false;
        if (longestObjectPath + length(r.name) > DSL_REMOTE_MGMT_PARAMS_PATH_MAX) return false;
        if (i > 0 && walk_rank(rows[i - 1].object) > walk_rank(r.object)) return false;
        for (std::size_t j = 0; j < i; ++j) {
            const Row &o = rows[j];
            if (o.object != r.object) continue;
            if (same_name(o.name, r.name)) return false;
            // Once an object's rows are left behind, none of its rows follow:
            // a row whose object is an earlier row's must follow a row of the
            // same object or of an object below it.
            const std::size_t p = parent_length(o.name);
            const std::size_t q = parent_length(r.name);
            if (p > 0 && q >= p && same_prefix(o.name, r.name, p) && j + 1 < i) {
                const Row &prev = rows[i - 1];
                if (prev.object != r.object || parent_length(prev.name) < p ||
                    !same_prefix(prev.name, r.name, p))
                    return false;
            }
        }
    }
    return true;
}

// The text at p continues with s; returns what follows it, or null.
constexpr const char *after(const char *p, const char *s, std::size_t n) {
    return p && same_prefix(p, s, n) ? p + n : nullptr;
}

// Whether an object's path is the one a row lies in: the row's instance
// path ("Device.DSL.Line.{i}.") and the objects in its name.
constexpr bool row_lies_in(const Row &r, const char *objectPath) {
    const ObjectDef &o = kObjects[r.object];
    const char *p = after(objectPath, o.table, length(o.table));
    if (o.numbers) {
        p = after(p, "{i}.", 4);
        p = after(p, o.below, length(o.below));
    }
    p = after(p, r.name, parent_length(r.name));
    return p && *p == '\0';
}

// The rows with each row's object (its index in the model's object table)
// filled in; a row that lies in no listed object keeps kNoParent, which
// table_is_sound refuses.
template <std::size_t N, std::size_t M>
constexpr std::array<Row, N> with_parents(const Row (&rows)[N], const DslRemoteMgmtParamsObject (&objects)[M]) {
    std::array<Row, N> out{};
    for (std::size_t i = 0; i < N; ++i) {
        out[i] = rows[i];
        out[i].parent = kNoParent;
        for (std::size_t j = 0; j < M; ++j)
            if (row_lies_in(rows[i], objects[j].path)) out[i].parent = static_cast<uint8_t>(j);
    }
    return out;
}

// A model's objects: unique, each after its parent and inside it (the
// parent's path begins its own), a table exactly where the path ends in
// "{i}.", of a kind of the model, and every object holding a row or
// another object.
template <std::size_t N, std::size_t M>
constexpr bool objects_are_sound(const DslRemoteMgmtParamsObject (&objects)[M], const std::array<Row, N> &rows,
                                 uint8_t model) {
    for (std::size_t j = 0; j < M; ++j) {
        const DslRemoteMgmtParamsObject &o = objects[j];
        const std::size_t n = length(o.path);
        if (n < 2 || o.path[n - 1] != '.' || o.kind >= kObjectCount || kObjects[o.kind].model != model) return false;
        if (o.reserved != 0) return false;
        const bool table = n >= 4 && same_prefix(o.path + n - 4, "{i}.", 4);
        if (o.multiInstance != (table ? 1 : 0)) return false;
        if (o.parent != kNoParent) {
            if (o.parent >= j) return false;
            const std::size_t p = length(objects[o.parent].path);
            if (p >= n || !same_prefix(objects[o.parent].path, o.path, p)) return false;
        }
        for (std::size_t k = 0; k < j; ++k)
            if (same_name(objects[k].path, o.path)) return false;
        bool used = false;
        for (const Row &r : rows) used = used || r.parent == j;
        for (const DslRemoteMgmtParamsObject &c : objects) used = used || c.parent == j;
        if (!used) return false;
    }
    return true;
}

// Each row's name length, for a table's walks.
template <std::size_t N>
struct NameLengths {
    uint8_t n[N];
};
template <std::size_t N>
constexpr NameLengths<N> name_lengths(const std::array<Row, N> &rows) {
    NameLengths<N> out{};
    for (std::size_t i = 0; i < N; ++i) out.n[i] = static_cast<uint8_t>(length(rows[i].name));
    return out;
}

// A name's words in Table::names: its text, its NUL and the NULs up to a
// word boundary.
constexpr std::size_t name_words(const char *s) { return (length(s) + 4) / 4; }

template <std::size_t N>
constexpr std::size_t names_size(const std::array<Row, N> &rows) {
    std::size_t n = 0;
    for (const Row &r : rows) n += 4 * name_words(r.name);
    return n;
}

// Each row's name, NUL-padded to whole words, one after the other.
template <std::size_t Size>
struct NameWords {
    alignas(4) char c[Size];
};
template <std::size_t Size, std::size_t N>
constexpr NameWords<Size> name_words_of(const std::array<Row, N> &rows) {
    NameWords<Size> out{};
    std::size_t at = 0;
    for (const Row &r : rows) {
        for (std::size_t i = 0; r.name[i]; ++i) out.c[at + i] = r.name[i];
        at += 4 * name_words(r.name);
    }
    return out;
}

// How many whole words two names begin with alike, NUL padding included.
constexpr uint8_t same_words(const char *a, const char *b) {
    const std::size_t na = length(a), nb = length(b);
    const std::size_t words = std::min(name_words(a), name_words(b));
    std::size_t k = 0;
    for (; k < words; ++k) {
        bool equal = true;
        for (std::size_t i = 4 * k; i < 4 * k + 4; ++i) equal = equal && (i < na ? a[i] : '\0') == (i < nb ? b[i] : '\0');
        if (!equal) break;
    }
    return static_cast<uint8_t>(k);
}

// A row's record in a port's records.
constexpr std::size_t record_at(const Row &r) {
    switch (r.record) {
    case DSL_REMOTE_MGMT_PARAMS_RECORD_CONFIG: return offsetof(PortRecords, config);
    case DSL_REMOTE_MGMT_PARAMS_RECORD_STATS: return offsetof(PortRecords, stats) + r.interval * sizeof(DslTr69StatsRecord);
    case DSL_REMOTE_MGMT_PARAMS_RECORD_TEST_PARAMS: return offsetof(PortRecords, testParams);
    default: return 0;
    }
}
static_assert(sizeof(PortRecords) <= UINT16_MAX, "a walk step's offsets are 16-bit");

constexpr Serve serve_of(const Row &r) {
    if (r.record == DSL_REMOTE_MGMT_PARAMS_RECORD_COUNT) return Serve::Count;
    if (r.field == DSL_REMOTE_MGMT_PARAMS_FIELD_TEXT && !r.list && r.convert == kAsIs) return Serve::Text;
    if (r.field == DSL_REMOTE_MGMT_PARAMS_FIELD_TEXT || r.type == kBoolean) return Serve::Field;
    return r.type == kInt ? Serve::Signed : Serve::Unsigned;
}

// Each row's walk step, its name's place as name_words_of lays the names.
template <std::size_t N>
struct WalkSteps {
    WalkStep s[N];
};
template <std::size_t N>
constexpr WalkSteps<N> walk_steps(const std::array<Row, N> &rows) {
    WalkSteps<N> out{};
    std::size_t at = 0;
    for (std::size_t i = 0; i < N; ++i) {
        const Row &r = rows[i];
        WalkStep &s = out.s[i];
        s.typeName = type_name(r);
        s.name = static_cast<uint16_t>(at);
        s.words = static_cast<uint8_t>(name_words(r.name));
        s.same = i > 0 && rows[i - 1].object == r.object ? same_words(rows[i - 1].name, r.name) : 0;
        s.record = static_cast<uint16_t>(record_at(r));
        s.at = static_cast<uint16_t>(record_at(r) + r.offset);
        s.serve = serve_of(r);
        s.measurement = measurement(r);
        at += 4 * name_words(r.name);
    }
    return out;
}
template <std::size_t N>
constexpr bool steps_fit(const std::array<Row, N> &rows) {
    return names_size(rows) <= UINT16_MAX;
}

// The records an object's rows read, a bit per record kind (record_bit).
template <std::size_t N>
constexpr uint32_t records_of(const std::array<Row, N> &rows, uint8_t object) {
    uint32_t mask = 0;
    for (const Row &r : rows)
        if (r.object == object) mask |= record_bit(r);
    return mask;
}

// Where an object's rows begin and end in a table (both 0 for none).
template <std::size_t N>
constexpr uint16_t first_row(const std::array<Row, N> &rows, uint8_t object) {
    for (std::size_t i = 0; i < N; ++i)
        if (rows[i].object == object) return static_cast<uint16_t>(i);
    return 0;
}
template <std::size_t N>
constexpr uint16_t end_row(const std::array<Row, N> &rows, uint8_t object) {
    for (std::size_t i = N; i > 0; --i)
        if (rows[i - 1].object == object) return static_cast<uint16_t>(i);
    return 0;
}
// A table with its objects' row ranges and records.
template <std::size_t N, std::size_t M>
constexpr Table make_table(const std::array<Row, N> &rows, const uint8_t *nameLengths, const WalkStep *steps,
                           const char *names, const DslRemoteMgmtParamsObject (&objects)[M]) {
    Table t{.rows = rows, .nameLengths = nameLengths, .steps = steps, .names = names, .records = {},
            .objects = objects, .first = {}, .end = {}};
    for (uint8_t k = 0; k < kObjectCount; ++k) {
        t.records[k] = records_of(rows, k);
        t.first[k] = first_row(rows, k);
        t.end[k] = end_row(rows, k);
    }
    return t;
}

}  // namespace dslparams

#endif
