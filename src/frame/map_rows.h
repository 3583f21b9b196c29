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

namespace dslrm {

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
