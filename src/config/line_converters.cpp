// The standard in use, the supported standards and the line times.
#include "config/line_converters.h"

#include <cstring>
#include <ctime>

#include "dsl_shm_interface.h"
#include "frame/frame.h"

namespace {

using dslrm::load;
using dslrm::store_u32;

// First annex of a, b, j, m that annexFlags has, in that order of preference.
DslStandardUsed by_annex(uint8_t annexFlags, DslStandardUsed a, DslStandardUsed b,
                         DslStandardUsed j, DslStandardUsed m) {
    if (annexFlags & DSL_ANNEX_FLAG_A) return a;
    if (annexFlags & DSL_ANNEX_FLAG_B) return b;
    if (annexFlags & DSL_ANNEX_FLAG_J) return j;
    if (annexFlags & DSL_ANNEX_FLAG_M) return m;
    return DSL_STANDARD_USED_NONE;
}

// The standard in use, by the trained mode and then the annex bits or the
// G.vector types.
DslStandardUsed standard_index(const uint8_t *block) {
    uint8_t annex = block[DSL_SHM_OFF_ANNEX_FLAGS];
    switch (block[DSL_SHM_OFF_TRAINED_MODE]) {
    case DSL_TRAINED_MODE_T1_413:
        return DSL_STANDARD_USED_T1_413;
    case DSL_TRAINED_MODE_G_DMT:  // G.992.1 Annex A or B
        return by_annex(annex & (DSL_ANNEX_FLAG_A | DSL_ANNEX_FLAG_B),
                        DSL_STANDARD_USED_G992_1_ANNEX_A, DSL_STANDARD_USED_G992_1_ANNEX_B,
                        DSL_STANDARD_USED_NONE, DSL_STANDARD_USED_NONE);
    case DSL_TRAINED_MODE_G_DMT_BIS:  // G.992.3 Annex A, B, J, M (Annex L is never chosen)
        return by_annex(annex, DSL_STANDARD_USED_G992_3_ANNEX_A, DSL_STANDARD_USED_G992_3_ANNEX_B,
                        DSL_STANDARD_USED_G992_3_ANNEX_J, DSL_STANDARD_USED_G992_3_ANNEX_M);
    case DSL_TRAINED_MODE_ADSL2PLUS:  // G.992.5 Annex A, B, J, M
        return by_annex(annex, DSL_STANDARD_USED_G992_5_ANNEX_A, DSL_STANDARD_USED_G992_5_ANNEX_B,
                        DSL_STANDARD_USED_G992_5_ANNEX_J, DSL_STANDARD_USED_G992_5_ANNEX_M);
    case DSL_TRAINED_MODE_VDSL:  // G.993.5 when both G.vector types are full vectoring
        return block[DSL_SHM_OFF_GVECT_TYPE_A] == DSL_GVECT_TYPE_FULL &&
                       block[DSL_SHM_OFF_GVECT_TYPE_B] == DSL_GVECT_TYPE_FULL
                   ? DSL_STANDARD_USED_G993_5_ANNEX_B
                   : DSL_STANDARD_USED_G993_2_ANNEX_B;
    case DSL_TRAINED_MODE_G9701:
        return DSL_STANDARD_USED_G9701;
    default:  // no mode, ADSL_G.lite and unknown modes: no standard text
        return DSL_STANDARD_USED_NONE;
    }
}

// One line of the supported-standards list: the text appended when the bit
// map's byte has any bit of the mask.
struct StandardBit {
    uint8_t byte;
    uint8_t mask;
    char text[17];
};

// Bytes are the octets of the G.997.1 XTSE bit map, mask 0x01 its bit 1.
constexpr StandardBit kStandardBits[] = {
    {.byte = 0, .mask = 0x04, .text = "G.992.1_Annex_A,"},
    {.byte = 0, .mask = 0x10, .text = "G.992.1_Annex_B,"},
    {.byte = 2, .mask = 0x04, .text = "G.992.3_Annex_A,"},
    {.byte = 2, .mask = 0x10, .text = "G.992.3_Annex_B,"},
    {.byte = 3, .mask = 0x40, .text = "G.992.3_Annex_J,"},
    {.byte = 4, .mask = 0x0C, .text = "G.992.3_Annex_L,"},
    {.byte = 4, .mask = 0x40, .text = "G.992.3_Annex_M,"},
    {.byte = 5, .mask = 0x01, .text = "G.992.5_Annex_A,"},
    {.byte = 5, .mask = 0x04, .text = "G.992.5_Annex_B,"},
    {.byte = 6, .mask = 0x01, .text = "G.992.5_Annex_J,"},
    {.byte = 6, .mask = 0x04, .text = "G.992.5_Annex_M,"},
    {.byte = 7, .mask = 0x01, .text = "G.993.2_Annex_A,"},
    {.byte = 7, .mask = 0x02, .text = "G.993.2_Annex_B,"},
    {.byte = 7, .mask = 0x04, .text = "G.993.2_Annex_C,"},
};

// Every text is 16 characters with its comma, so each is copied whole.
constexpr uint32_t kStandardTextLength = 16;
consteval bool standard_texts_have_one_length() {
    for (const StandardBit &b : kStandardBits) {
        uint32_t n = 0;
        while (b.text[n]) ++n;
        if (n != kStandardTextLength || b.text[n - 1] != ',' || b.byte >= 8) return false;
    }
    return true;
}
static_assert(standard_texts_have_one_length());

// The line's total-time stamp counts only while its state word is 1.
bool total_time_running(const uint8_t *block) {
    return load<uint32_t>(block + DSL_SHM_OFF_TOTAL_START_STATE) == 1;
}

uint32_t seconds_since_total_start(const uint8_t *block) {
    return dsl_shared_memory_interface_utils_get_ElapsedSecs(
        block + DSL_SHM_OFF_TOTAL_START_STAMP, 0);
}

}  // namespace

extern "C" {

int dsl_renmote_mgmt_tr69_config_getStandardUsed(const DslRemoteMgmtMapEntry *row,
                                                 const uint8_t *src, uint8_t *dst) {
    uint32_t index = standard_index(src);
    if (index == DSL_STANDARD_USED_NONE) return 0;
    // The generic converter reads the index from a cell of our own; its row
    // copy points at the cell whatever the map row's source says.
    uint8_t cell[sizeof index];
    std::memcpy(cell, &index, sizeof index);
    DslRemoteMgmtMapEntry lookup = *row;
    lookup.srcOffset = 0;
    lookup.srcSize = sizeof cell;
    return dsl_remote_mgmt_utils_NumberToStringWithMap(&lookup, cell, dst);
}

int dsl_renmote_mgmt_tr69_config_standardsSupported(const DslRemoteMgmtMapEntry *row,
                                                    const uint8_t *src, uint8_t *dst) {
    const uint8_t *bits = src + row->srcOffset;
    char *p = reinterpret_cast<char *>(dst + row->dstOffset);
    uint32_t left = row->dstSize;
    bool any = false;
    for (const StandardBit &b : kStandardBits) {
        if (!(bits[b.byte] & b.mask)) continue;
        if (kStandardTextLength >= left) {
            // Cut as snprintf cuts; the list keeps whatever comma it has.
            if (left > 0) {
                std::memcpy(p, b.text, left - 1);
                p[left - 1] = '\0';
            }
            return 0;
        }
        std::memcpy(p, b.text, kStandardTextLength);
        p += kStandardTextLength;
        left -= kStandardTextLength;
        any = true;
    }
    if (any) {
        p[0] = '\0';   // the terminator after the last text
        p[-1] = '\0';  // which loses its comma
    }
    return 0;
}

int dsl_renmote_mgmt_tr69_config_getCurrentDayStartTime(const DslRemoteMgmtMapEntry *row,
                                                        const uint8_t *src, uint8_t *dst) {
    if (!total_time_running(src)) return 0;
    // Elapsed time first, then the wall clock.
    uint32_t elapsed = seconds_since_total_start(src);
    time_t now = time(nullptr);
    struct tm local;
    if (!localtime_r(&now, &local)) return 0;
    uint32_t sinceMidnight = static_cast<uint32_t>(local.tm_hour) * 3600u +
                             static_cast<uint32_t>(local.tm_min) * 60u +
                             static_cast<uint32_t>(local.tm_sec);
    store_u32(dst + row->dstOffset, elapsed < sinceMidnight ? elapsed : sinceMidnight);
    return 0;
}

int dsl_renmote_mgmt_tr69_config_getTotalTime(const DslRemoteMgmtMapEntry *row,
                                              const uint8_t *src, uint8_t *dst) {
    if (!total_time_running(src)) return 0;
    store_u32(dst + row->dstOffset, seconds_since_total_start(src));
    return 0;
}

int dsl_remote_mgmt_tr69_config_getDslMgrUptime(const DslRemoteMgmtMapEntry *row,
                                                const uint8_t *src, uint8_t *dst) {
    store_u32(dst + row->dstOffset,
              dsl_shared_memory_interface_utils_get_ElapsedSecs(src + row->srcOffset, 0));
    return 0;
}

int dsl_remote_mgmt_config_terminatedStringWithMap(const DslRemoteMgmtMapEntry *row,
                                                   const uint8_t *src, uint8_t *dst) {
    if (row->dstSize == 0) return 0;
    DslRemoteMgmtMapEntry cut = *row;
    cut.dstSize -= 1;  // the last byte keeps the record's zero
    return dsl_remote_mgmt_utils_NumberToStringWithMap(&cut, src, dst);
}

}  // extern "C"
