// Building and checking map rows at compile time.
#ifndef DSLRM_MAP_ROWS_H
#define DSLRM_MAP_ROWS_H

#include <cstddef>
#include <cstdint>

#include "dslremotemgmt.h"

// A row's destination from the record type: the record is the single source
// of truth for where a field lies. Works for array elements too
// (DSL_DST(Record, words[2])).
#define DSL_DST(Record, field) \
    .dstOffset = offsetof(Record, field), .dstSize = sizeof(Record::field)

// A row's source from the type it is read from: DslShmPortData for a field
// of the port block, DslIntervalStats for a field of each hourly record.
#define DSL_SRC(Record, field) \
    .srcOffset = offsetof(Record, field), .srcSize = sizeof(Record::field)
#define DSL_NO_SRC .srcOffset = 0, .srcSize = 0

#define DSL_ARG_NUMBER(n) {.number = (n)}
#define DSL_ARG_TABLE(t) {.table = &(t)}

// A row for a field that has no source: no converter and no argument, so the
// field keeps the zero that the getter wrote.
#define DSL_NO_SOURCE_ROW(Record, field) \
    {DSL_NO_SRC, DSL_DST(Record, field), .converter = nullptr, .arg = DSL_ARG_NUMBER(0)}

// What every map file starts from: its source type, the argument of a row
// whose converter takes none, and the generic converters by the names that
// the map tables give them. A map file takes them with
// `using namespace dslrm::map_names;`.
namespace dslrm::map_names {

using Port = DslShmPortData;

inline constexpr DslRemoteMgmtArg kNoArg = DSL_ARG_NUMBER(0);

inline constexpr DslRemoteMgmtConverter NumberToUInt = dsl_remote_mgmt_utils_NumberToUInt;
inline constexpr DslRemoteMgmtConverter NumberToInt = dsl_remote_mgmt_utils_NumberToInt;
inline constexpr DslRemoteMgmtConverter NumberToIntAdd = dsl_remote_mgmt_utils_NumberToIntAdd;
inline constexpr DslRemoteMgmtConverter StringToString = dsl_remote_mgmt_utils_StringToString;
inline constexpr DslRemoteMgmtConverter NumberToStringWithMap = dsl_remote_mgmt_utils_NumberToStringWithMap;
inline constexpr DslRemoteMgmtConverter U16ArrayToString = dsl_remote_mgmt_utils_U16ArrayToString;
inline constexpr DslRemoteMgmtConverter U8ArrayToString = dsl_remote_mgmt_utils_U8ArrayToString;
inline constexpr DslRemoteMgmtConverter UCharArrayToHex = dsl_remote_mgmt_utils_UCharArrayToHex;
inline constexpr DslRemoteMgmtConverter checkTrainedModeGE = dsl_remote_mgmt_utils_checkTrainedModeGE;

}  // namespace dslrm::map_names

namespace dslrm {

// An enumeration's string map over its whole array of texts: the count is
// the array's own.
template <std::size_t N>
consteval DslRemoteMgmtStringMap string_map(const char *const (&texts)[N]) {
    return {.texts = texts, .count = static_cast<std::uint32_t>(N)};
}

// A text table keyed by its codes, so that each row shows the code beside
// the text it means: rows in code order from 0 (keyed_in_code_order, which
// the table asserts), turned into the array of texts that a string map
// indexes (texts_of).
struct KeyedText {
    std::uint32_t code;
    const char *text;
};

template <std::size_t N>
struct TextArray {
    const char *texts[N];
};

template <std::size_t N>
consteval bool keyed_in_code_order(const KeyedText (&rows)[N]) {
    for (std::size_t i = 0; i < N; ++i)
        if (rows[i].code != i || rows[i].text == nullptr) return false;
    return true;
}

template <std::size_t N>
consteval TextArray<N> texts_of(const KeyedText (&rows)[N]) {
    TextArray<N> out{};
    for (std::size_t i = 0; i < N; ++i) out.texts[i] = rows[i].text;
    return out;
}

template <std::size_t N>
consteval std::uint32_t row_count(const DslRemoteMgmtMapEntry (&)[N]) {
    return static_cast<std::uint32_t>(N);
}

// What a reviewer checks by eye: every destination inside the record, every
// source inside the block it is read from, no two destinations overlapping.
template <std::size_t N>
consteval bool map_is_sound(const DslRemoteMgmtMapEntry (&map)[N], std::size_t recordSize,
                            std::size_t sourceSize) {
    for (std::size_t i = 0; i < N; ++i) {
        const DslRemoteMgmtMapEntry &r = map[i];
        if (r.dstSize == 0 || r.dstOffset + r.dstSize > recordSize) return false;
        if (r.srcOffset + r.srcSize > sourceSize) return false;
        for (std::size_t j = 0; j < i; ++j) {
            const DslRemoteMgmtMapEntry &o = map[j];
            if (r.dstOffset < o.dstOffset + o.dstSize && o.dstOffset < r.dstOffset + r.dstSize)
                return false;
        }
    }
    return true;
}

// Scalar sources are numbers of 1, 2, 4 or 8 bytes.
consteval bool is_scalar_size(std::uint32_t size) {
    return size == 1 || size == 2 || size == 4 || size == 8;
}

}  // namespace dslrm

#endif
