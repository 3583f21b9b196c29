// The obvious formulation of the text-producing converters: one snprintf call
// per element, exactly as the converters' contracts are worded. The library's
// table-driven converters must leave the same bytes; the tests compare the
// two, and the benchmarks use these as the baseline.
#ifndef DSLRM_TEST_SNPRINTF_REFERENCE_H
#define DSLRM_TEST_SNPRINTF_REFERENCE_H

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "dslremotemgmt.h"

namespace snprintf_ref {

// The hex converter's no-space report goes through this hook so a test can
// count it; null: not reported.
inline void (*g_on_no_space)() = nullptr;

namespace detail {

template <class T>
inline T load(const uint8_t *p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// One element in the manner of snprintf: returns false when the list ends
// here (the formatted length n was not below the space left).
inline bool step(char *&p, uint32_t &left, int n) {
    if (static_cast<uint32_t>(n) >= left) return false;
    p += n;
    left -= static_cast<uint32_t>(n);
    return true;
}

}  // namespace detail

inline int U16ArrayToString(const DslRemoteMgmtMapEntry *row, const uint8_t *src, uint8_t *dst) {
    uint32_t count = row->srcSize / 2;
    uint32_t left = row->dstSize;
    if (left == 0 || count == 0) return 0;
    const uint8_t *in = src + row->srcOffset;
    char *p = reinterpret_cast<char *>(dst + row->dstOffset);
    for (uint32_t i = 0; i + 1 < count; ++i) {
        int n = std::snprintf(p, left, "%hu,", detail::load<uint16_t>(in + 2 * i));
        if (!detail::step(p, left, n)) return 0;
    }
    std::snprintf(p, left, "%hu", detail::load<uint16_t>(in + 2 * (count - 1)));
    return 0;
}

inline int U8ArrayToString(const DslRemoteMgmtMapEntry *row, const uint8_t *src, uint8_t *dst) {
    uint32_t count = row->srcSize;
    uint32_t left = row->dstSize;
    if (left == 0 || count == 0) return 0;
    const uint8_t *in = src + row->srcOffset;
    char *p = reinterpret_cast<char *>(dst + row->dstOffset);
    for (uint32_t i = 0; i + 1 < count; ++i) {
        int n = std::snprintf(p, left, "%hhu,", in[i]);
        if (!detail::step(p, left, n)) return 0;
    }
    std::snprintf(p, left, "%hhu", in[count - 1]);
    return 0;
}

inline int printMap(const DslRemoteMgmtMapEntry *row, const uint8_t *, uint8_t *dst) {
    const auto *map = static_cast<const DslRemoteMgmtStringMap *>(row->arg.table);
    uint32_t count = row->srcSize < map->count ? row->srcSize : map->count;
    uint32_t left = row->dstSize;
    if (left == 0 || count == 0) return 0;
    char *p = reinterpret_cast<char *>(dst + row->dstOffset);
    for (uint32_t i = 0; i + 1 < count; ++i) {
        int n = std::snprintf(p, left, "%s,", map->texts[i]);
        if (!detail::step(p, left, n)) return 0;
    }
    std::snprintf(p, left, "%s", map->texts[count - 1]);
    return 0;
}

inline int UCharArrayToHex(const DslRemoteMgmtMapEntry *row, const uint8_t *src, uint8_t *dst) {
    const uint8_t *in = src + row->srcOffset;
    uint32_t count = row->srcSize;
    if (const auto *w = static_cast<const DslRemoteMgmtConvData *>(row->arg.table)) {
        in += w->offset;
        count = w->length;
    }
    char *p = reinterpret_cast<char *>(dst + row->dstOffset);
    uint32_t left = row->dstSize;
    for (uint32_t i = 0; i < count; ++i) {
        int n = std::snprintf(p, left, "%02hhX", in[i]);
        if (static_cast<uint32_t>(n) >= left) {
            if (g_on_no_space) g_on_no_space();
            return 0;
        }
        p += 2;
        left -= 2;
    }
    return 0;
}

inline int U32ToHex(const DslRemoteMgmtMapEntry *row, const uint8_t *src, uint8_t *dst) {
    uint32_t w = detail::load<uint32_t>(src + row->srcOffset);
    std::snprintf(reinterpret_cast<char *>(dst + row->dstOffset), row->dstSize,
                  "%02X%02X%02X%02X", (w >> 24) & 0xFFu, (w >> 16) & 0xFFu, (w >> 8) & 0xFFu,
                  w & 0xFFu);
    return 0;
}

// The supported-standards list over the 8-byte bit map at the row's source.
inline int standardsSupported(const DslRemoteMgmtMapEntry *row, const uint8_t *src,
                              uint8_t *dst) {
    static constexpr struct {
        int byte;
        unsigned mask;
        const char *text;
    } kLines[] = {
        {0, 0x04, "G.992.1_Annex_A,"}, {0, 0x10, "G.992.1_Annex_B,"},
        {2, 0x04, "G.992.3_Annex_A,"}, {2, 0x10, "G.992.3_Annex_B,"},
        {3, 0x40, "G.992.3_Annex_J,"}, {4, 0x0C, "G.992.3_Annex_L,"},
        {4, 0x40, "G.992.3_Annex_M,"}, {5, 0x01, "G.992.5_Annex_A,"},
        {5, 0x04, "G.992.5_Annex_B,"}, {6, 0x01, "G.992.5_Annex_J,"},
        {6, 0x04, "G.992.5_Annex_M,"}, {7, 0x01, "G.993.2_Annex_A,"},
        {7, 0x02, "G.993.2_Annex_B,"}, {7, 0x04, "G.993.2_Annex_C,"},
    };
    const uint8_t *bits = src + row->srcOffset;
    char *start = reinterpret_cast<char *>(dst + row->dstOffset);
    char *p = start;
    uint32_t left = row->dstSize;
    for (const auto &line : kLines) {
        if (!(bits[line.byte] & line.mask)) continue;
        int n = std::snprintf(p, left, "%s", line.text);
        if (!detail::step(p, left, n)) return 0;
    }
    if (p != start) p[-1] = '\0';
    return 0;
}

}  // namespace snprintf_ref

#endif
