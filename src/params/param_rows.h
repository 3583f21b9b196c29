// Building and checking the data-model tables at compile time.
#ifndef DSLPARAMS_PARAM_ROWS_H
#define DSLPARAMS_PARAM_ROWS_H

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

// The model's type of a row, with how the record value becomes it and the
// units the model states (kNoUnits where it states none).
#define DSL_PARAM_TYPE_(t, isList, how, u) .type = (t), .list = (isList), .convert = (how), .units = (u)
#define DSL_UNSIGNED_INT(units) DSL_PARAM_TYPE_(dslparams::kUnsignedInt, 0, dslparams::kAsIs, units)
#define DSL_INT(units)          DSL_PARAM_TYPE_(dslparams::kInt, 0, dslparams::kAsIs, units)
#define DSL_STRING              DSL_PARAM_TYPE_(dslparams::kString, 0, dslparams::kAsIs, kNoUnits)
#define DSL_HEX_BINARY          DSL_PARAM_TYPE_(dslparams::kHexBinary, 0, dslparams::kAsIs, kNoUnits)
#define DSL_LIST_OF_STRING      DSL_PARAM_TYPE_(dslparams::kString, 1, dslparams::kAsIs, kNoUnits)
#define DSL_LIST_OF_INT         DSL_PARAM_TYPE_(dslparams::kInt, 1, dslparams::kAsIs, kNoUnits)
// A 32-bit word that is 0 or not: the boolean "false" or "true".
#define DSL_BOOLEAN_WORD        DSL_PARAM_TYPE_(dslparams::kBoolean, 0, dslparams::kNonZeroTrue, kNoUnits)
// Hex digits of a text's bytes (the far end's serial number): the text.
#define DSL_STRING_FROM_HEX     DSL_PARAM_TYPE_(dslparams::kString, 0, dslparams::kHexToText, kNoUnits)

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
    const bool word = r.size == 4 && (r.field == DSL_REMOTE_MGMT_PARAMS_FIELD_U32 ||
                                      r.field == DSL_REMOTE_MGMT_PARAMS_FIELD_S32);
    const bool text = r.field == DSL_REMOTE_MGMT_PARAMS_FIELD_TEXT && r.size >= 2;
    if (r.list) return text && r.convert == kAsIs;
    switch (r.type) {
    case kUnsignedInt: return word && r.field == DSL_REMOTE_MGMT_PARAMS_FIELD_U32 && r.convert == kAsIs;
    case kInt: return word && r.convert == kAsIs;
    case kBoolean: return word && r.convert == kNonZeroTrue;
    case kString: return text && (r.convert == kAsIs || r.convert == kHexToText);
    case kHexBinary: return text && r.convert == kAsIs;
    default: return false;
    }
}

// What a reviewer checks by eye, for a model's table: every row's object
// belongs to the model, its field lies inside its record and fits its type,
// a statistics row names an interval and no other row does, names are sound
// and unique within their object, each object's rows stand together and so
// do the rows of each object below it (the order of a names walk), and the
// longest full path fits TR-069's limit.
template <std::size_t N>
constexpr bool table_is_sound(const Row (&rows)[N], uint8_t firstObject, uint8_t lastObject,
                              std::size_t longestObjectPath) {
    for (std::size_t i = 0; i < N; ++i) {
        const Row &r = rows[i];
        if (r.object < firstObject || r.object > lastObject) return false;
        const std::size_t size = record_size(r.record);
        if (size == 0 || r.offset + r.size > size) return false;
        if (!type_fits_field(r)) return false;
        const bool stats = r.record == DSL_REMOTE_MGMT_PARAMS_RECORD_STATS;
        if (stats && r.interval != DSL_STATS_TYPE_TOTAL && r.interval != DSL_STATS_TYPE_SHOWTIME &&
            r.interval != DSL_STATS_TYPE_CURRENT_DAY)
            return false;
        if (!stats && r.interval != 0) return false;
        if (!name_is_sound(r.name)) return false;
        if (longestObjectPath + length(r.name) > DSL_REMOTE_MGMT_PARAMS_PATH_MAX) return false;
        if (i > 0 && rows[i - 1].object > r.object) return false;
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

// Each row's name length, for a table's walks.
template <std::size_t N>
struct NameLengths {
    uint8_t n[N];
};
template <std::size_t N>
constexpr NameLengths<N> name_lengths(const Row (&rows)[N]) {
    NameLengths<N> out{};
    for (std::size_t i = 0; i < N; ++i) out.n[i] = static_cast<uint8_t>(length(rows[i].name));
    return out;
}

// The records an object's rows read, a bit per record kind (record_bit).
template <std::size_t N>
constexpr uint32_t records_of(const Row (&rows)[N], uint8_t object) {
    uint32_t mask = 0;
    for (const Row &r : rows)
        if (r.object == object) mask |= record_bit(r);
    return mask;
}

}  // namespace dslparams

#endif
