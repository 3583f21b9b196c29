// Reference formulations that the getter targets compare the library with:
// plain, slow and obviously right, written from the record and block
// layouts rather than from the library's maps.
#ifndef DSLRM_FUZZ_ORACLE_H
#define DSLRM_FUZZ_ORACLE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "dslremotemgmt.h"
#include "fuzz/fuzz_support.h"

namespace fuzz {

inline bool all_zero(const void *p, size_t n) {
    const auto *b = static_cast<const uint8_t *>(p);
    for (size_t i = 0; i < n; ++i)
        if (b[i]) return false;
    return true;
}

inline const uint8_t *block_of(const uint8_t *area, uint32_t port) {
    return area + size_t{port} * DSL_SHM_PORT_BLOCK_SIZE;
}

inline const uint8_t *hour_record(const uint8_t *block, uint32_t day, uint32_t hour) {
    return block + DSL_SHM_OFF_HISTORY + day * DSL_SHM_HISTORY_DAY_SIZE + hour * sizeof(DslIntervalStats);
}

// Whether a getter reads the block at all: attached and a port the library
// is built for. Otherwise its record is all zero and its result -1.
inline bool readable(const Run &run, uint32_t port) {
    return run.attached && port < DSL_REMOTE_MGMT_MAX_PORTS;
}

inline void expect_getter_result(const Run &run, uint32_t port, int rc, const void *record,
                                 size_t size) {
    if (readable(run, port)) {
        FUZZ_EXPECT(rc == 0, "port %u: result %d, not 0", port, rc);
    } else {
        FUZZ_EXPECT(rc == -1, "port %u (attached %d): result %d, not -1", port, run.attached, rc);
        FUZZ_EXPECT(all_zero(record, size), "port %u: record not all zero", port);
    }
}

// A list field as one snprintf per element would leave it: "%u," for every
// element but the last, "%u" for the last, each with the space left as the
// limit, stopping at the first element that does not fit whole.
inline std::string reference_list(const uint8_t *src, unsigned count, unsigned width, size_t dstSize) {
    std::string field(dstSize, '\0');
    char *p = field.data();
    size_t left = dstSize;
    for (unsigned i = 0; i < count && left > 0; ++i) {
        unsigned v = width == 2 ? load<uint16_t>(src + 2 * i) : src[i];
        int n = std::snprintf(p, left, i + 1 < count ? "%u," : "%u", v);
        if (n < 0 || static_cast<size_t>(n) >= left) break;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return field;
}

inline bool terminated(const char *field, size_t size) { return std::memchr(field, 0, size) != nullptr; }

inline std::string hex_of(const uint8_t *src, size_t n) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[src[i] >> 4];
        s += digits[src[i] & 15];
    }
    return s;
}

}  // namespace fuzz

#endif
