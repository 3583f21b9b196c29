#include "reference.h"

#include <charconv>
#include <cstring>

#include "dsl_shm_interface.h"
#include "line_data.h"
#include "support/snprintf_reference.h"

namespace bench {

const char kRefConfigTag[] = "reference:getQelDslRemoteMgmtIfTR69WANDSLConfigPerPort";
const char kRefTestParamsTag[] = "reference:getQelDslRemoteMgmtIfTR69WANDSLTestParamsPerPort";

DslRemoteMgmtConverter snprintf_formulation(const DslRemoteMgmtMapEntry &row) {
    const DslRemoteMgmtConverter c = row.converter;
    if (c == dsl_remote_mgmt_utils_U16ArrayToString) return snprintf_ref::U16ArrayToString;
    if (c == dsl_remote_mgmt_utils_U8ArrayToString) return snprintf_ref::U8ArrayToString;
    if (c == dsl_remote_mgmt_utils_printMap) return snprintf_ref::printMap;
    if (c == dsl_remote_mgmt_utils_UCharArrayToHex) return snprintf_ref::UCharArrayToHex;
    if (c == dsl_remote_mgmt_utils_U32ToHex) return snprintf_ref::U32ToHex;
    // The supported-standards converter is the library's own, not exported:
    // its row is known by the field it fills.
    if (row.dstOffset == offsetof(DslTr69ConfigRecord, StandardsSupported) &&
        row.dstSize == sizeof(DslTr69ConfigRecord::StandardsSupported))
        return snprintf_ref::standardsSupported;
    return c;
}

namespace {

// The library's map walk, step for step, with the snprintf converters; only
// the refresh, which is not exported, is left out (the data is fresh).
int reference_walk(const char *tag, uint32_t port, void *out, uint32_t size,
                   const DslRemoteMgmtMapEntry *map, uint32_t count) {
    std::memset(out, 0, size);
    const uint8_t *block = port_block(port);
    if (!block) return -1;
    uint8_t *record = static_cast<uint8_t *>(out);
    dsl_shared_memory_interface_reader_lock(tag);
    for (uint32_t i = 0; i < count; ++i) {
        const DslRemoteMgmtMapEntry &row = map[i];
        if (row.converter) snprintf_formulation(row)(&row, block, record);
    }
    dsl_shared_memory_interface_reader_unlock(tag);
    return 0;
}

template <class T>
T load(const uint8_t *p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class T, size_t N>
void to_chars_list(const uint8_t *values, char (&out)[N]) {
    char *p = out;
    char *end = out + N;
    for (uint32_t i = 0; i < kGroups; ++i) {
        p = std::to_chars(p, end, load<T>(values + i * sizeof(T))).ptr;
        *p++ = ',';
    }
    p[-1] = '\0';
}

// The table-driven loop's tables: "00" to "99", and every byte value's
// text with its comma in a 4-byte slot.
struct Tables {
    char pair[100][2];
    char byte[256][4];
    uint8_t byte_len[256];  // with the comma
};
constexpr Tables make_tables() {
    Tables t{};
    for (int i = 0; i < 100; ++i) {
        t.pair[i][0] = static_cast<char>('0' + i / 10);
        t.pair[i][1] = static_cast<char>('0' + i % 10);
    }
    for (int v = 0; v < 256; ++v) {
        int n = 0;
        if (v >= 100) t.byte[v][n++] = static_cast<char>('0' + v / 100);
        if (v >= 10) t.byte[v][n++] = static_cast<char>('0' + v / 10 % 10);
        t.byte[v][n++] = static_cast<char>('0' + v % 10);
        t.byte[v][n++] = ',';
        t.byte_len[v] = static_cast<uint8_t>(n);
    }
    return t;
}
constexpr Tables kTables = make_tables();

// 16-bit values: the length first, then the digits two at a time from the
// back, as std::to_chars writes them, and a comma.
template <size_t N>
void table_list_u16(const uint8_t *values, char (&out)[N]) {
    char *p = out;
    for (uint32_t i = 0; i < kGroups; ++i) {
        uint32_t v = load<uint16_t>(values + 2 * i);
        const uint32_t len = v >= 10000 ? 5 : v >= 1000 ? 4 : v >= 100 ? 3 : v >= 10 ? 2 : 1;
        char *q = p + len;
        while (v >= 100) {
            q -= 2;
            std::memcpy(q, kTables.pair[v % 100], 2);
            v /= 100;
        }
        if (v >= 10)
            std::memcpy(q - 2, kTables.pair[v], 2);
        else
            q[-1] = static_cast<char>('0' + v);
        p[len] = ',';
        p += len + 1;
    }
    p[-1] = '\0';
}

// Byte values: each value's slot copied whole, the position moved past its
// text and comma.
template <size_t N>
void table_list_u8(const uint8_t *values, char (&out)[N]) {
    char *p = out;
    for (uint32_t i = 0; i < kGroups; ++i) {
        std::memcpy(p, kTables.byte[values[i]], 4);
        p += kTables.byte_len[values[i]];
    }
    p[-1] = '\0';
}

}  // namespace

int reference_config_getter(uint32_t port, DslTr69ConfigRecord *out) {
    uint32_t count = 0;
    const DslRemoteMgmtMapEntry *map = dsl_remote_mgmt_tr69_config_get_map(&count);
    return reference_walk(kRefConfigTag, port, out, sizeof *out, map, count);
}

int reference_test_params_getter(uint32_t port, DslTr69TestParamsRecord *out) {
    uint32_t count = 0;
    const DslRemoteMgmtMapEntry *map = dsl_remote_mgmt_tr69_test_params_get_map(&count);
    return reference_walk(kRefTestParamsTag, port, out, sizeof *out, map, count);
}

void to_chars_lists(const uint8_t *block, ToCharsLists *out) {
    to_chars_list<uint16_t>(block + kOffHlog, out->hlog);
    to_chars_list<uint8_t>(block + kOffQln, out->qln);
    to_chars_list<uint8_t>(block + kOffSnr, out->snr);
}

void table_loop_lists(const uint8_t *block, ToCharsLists *out) {
    table_list_u16(block + kOffHlog, out->hlog);
    table_list_u8(block + kOffQln, out->qln);
    table_list_u8(block + kOffSnr, out->snr);
}

}  // namespace bench
