#include "reference.h"

#include <charconv>
#include <cstring>

#include "config/line_converters.h"
#include "dsl_shm_interface.h"
#include "frame/frame.h"
#include "line_data.h"
#include "support/snprintf_reference.h"

namespace bench {

const char kRefConfigTag[] = "reference:getQelDslRemoteMgmtIfTR69WANDSLConfigPerPort";
const char kRefTestParamsTag[] = "reference:getQelDslRemoteMgmtIfTR69WANDSLTestParamsPerPort";

DslRemoteMgmtConverter snprintf_formulation(DslRemoteMgmtConverter c) {
    if (c == dsl_remote_mgmt_utils_U16ArrayToString) return snprintf_ref::U16ArrayToString;
    if (c == dsl_remote_mgmt_utils_U8ArrayToString) return snprintf_ref::U8ArrayToString;
    if (c == dsl_remote_mgmt_utils_printMap) return snprintf_ref::printMap;
    if (c == dsl_remote_mgmt_utils_UCharArrayToHex) return snprintf_ref::UCharArrayToHex;
    if (c == dsl_remote_mgmt_utils_U32ToHex) return snprintf_ref::U32ToHex;
    if (c == dsl_renmote_mgmt_tr69_config_standardsSupported) return snprintf_ref::standardsSupported;
    return c;
}

namespace {

// The library's map walk, step for step, with the snprintf converters.
int reference_walk(const char *tag, uint32_t port, void *out, uint32_t size,
                   const DslRemoteMgmtMapEntry *map, uint32_t count) {
    std::memset(out, 0, size);
    const uint8_t *block = dslrm::port_block(port);
    if (!block) return -1;
    qelDslRemoteMgmtIf_updatePortInfoData();
    uint8_t *record = static_cast<uint8_t *>(out);
    dsl_shared_memory_interface_reader_lock(tag);
    for (uint32_t i = 0; i < count; ++i) {
        const DslRemoteMgmtMapEntry &row = map[i];
        if (row.converter) snprintf_formulation(row.converter)(&row, block, record);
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

}  // namespace bench
