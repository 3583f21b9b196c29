// The field converters that map rows name: numbers, texts, lists and hex
// dumps from a port block into a record field.
//
// They run under the shared-memory reader lock on a slow CPU, so none of them
// calls snprintf: digits come from constant tables. The texts they leave are
// nevertheless exactly the bytes that one snprintf call per element would
// leave, cuts included (the test suite checks this against that formulation).
#include <bit>
#include <cstdint>
#include <cstring>

#include "frame/frame.h"

namespace {

using dslrm::load;
using dslrm::store_u32;

// ---- number reads -----------------------------------------------------------

struct Number {
    uint32_t value;
    bool ok;  // the size was one that the converter reads
};

// An unsigned 1-, 2- or 4-byte number, zero-extended.
Number read_number(const uint8_t *p, uint32_t size) {
    switch (size) {
    case 1: return {p[0], true};
    case 2: return {load<uint16_t>(p), true};
    case 4: return {load<uint32_t>(p), true};
    default: return {0, false};
    }
}

// The factor of a scaling row; 0 means "no factor", not "times zero".
uint32_t scaled(uint32_t value, const DslRemoteMgmtMapEntry *row) {
    uint32_t factor = static_cast<uint32_t>(row->arg.number);
    return factor ? value * factor : value;
}

// ---- digit tables -----------------------------------------------------------

constexpr char kHexDigits[] = "0123456789ABCDEF";

// "00" to "FF", for writing a byte's two hex digits at a time.
struct HexPairs {
    char pair[256][2];
};
constexpr HexPairs make_hex_pairs() {
    HexPairs t{};
    for (int i = 0; i < 256; ++i) {
        t.pair[i][0] = kHexDigits[i >> 4];
        t.pair[i][1] = kHexDigits[i & 0x0F];
    }
    return t;
}
constexpr HexPairs kHexPairs = make_hex_pairs();

// "00" to "99", for writing two decimal digits at a time.
struct DigitPairs {
    char pair[100][2];
};
constexpr DigitPairs make_digit_pairs() {
    DigitPairs t{};
    for (int i = 0; i < 100; ++i) {
        t.pair[i][0] = static_cast<char>('0' + i / 10);
        t.pair[i][1] = static_cast<char>('0' + i % 10);
    }
    return t;
}
constexpr DigitPairs kDigitPairs = make_digit_pairs();

// The text of every byte value followed by its comma ("7,", "42,", "255,"),
// in a 4-byte slot so that an element can be copied as one word.
struct ByteTexts {
    char text[256][4];
    uint8_t step[256];  // the digits and the comma
};
constexpr ByteTexts make_byte_texts() {
    ByteTexts t{};
    for (int v = 0; v < 256; ++v) {
        int n = 0;
        if (v >= 100) t.text[v][n++] = static_cast<char>('0' + v / 100);
        if (v >= 10) t.text[v][n++] = static_cast<char>('0' + v / 10 % 10);
        t.text[v][n++] = static_cast<char>('0' + v % 10);
        t.step[v] = static_cast<uint8_t>(n + 1);
        t.text[v][n] = ',';
    }
    return t;
}
constexpr ByteTexts kByteTexts = make_byte_texts();

// Writes the decimal digits of v (below 65536) at p, without a terminator,
// and returns their count: exactly that many bytes are written.
inline uint32_t write_u16_decimal(char *p, uint32_t v) {
    if (v < 100) {
        if (v < 10) {
            p[0] = static_cast<char>('0' + v);
            return 1;
        }
        std::memcpy(p, kDigitPairs.pair[v], 2);
        return 2;
    }
    if (v < 10000) {
        uint32_t hi = v / 100;
        uint32_t lo = v - hi * 100;
        if (hi < 10) {
            p[0] = static_cast<char>('0' + hi);
            std::memcpy(p + 1, kDigitPairs.pair[lo], 2);
            return 3;
        }
        std::memcpy(p, kDigitPairs.pair[hi], 2);
        std::memcpy(p + 2, kDigitPairs.pair[lo], 2);
        return 4;
    }
    uint32_t top = v / 10000;
    uint32_t rest = v - top * 10000;
    uint32_t hi = rest / 100;
    p[0] = static_cast<char>('0' + top);
    std::memcpy(p + 1, kDigitPairs.pair[hi], 2);
    std::memcpy(p + 3, kDigitPairs.pair[rest - hi * 100], 2);
    return 5;
}

// The longest element of each list with its comma: "65535," and "255,".
constexpr uint32_t kMaxU16Item = 6;
constexpr uint32_t kMaxU8Item = 4;

// ---- snprintf-shaped output -------------------------------------------------

// Where the next element goes and how many bytes of the field are left
// (always at least 1 while elements are written).
struct Out {
    char *p;
    uint32_t left;
};

// As snprintf(p, left, "%s", text) with text of len characters: the text cut
// to left - 1 characters, then a terminator; the position moves past it.
void put_last(Out &o, const char *text, uint32_t len) {
    uint32_t k = len < o.left ? len : o.left - 1;
    std::memcpy(o.p, text, k);
    o.p[k] = '\0';
    o.p += k + 1;
    o.left -= k + 1;
}

// As snprintf(p, left, "%s,", text) for an element that others follow. When
// the element and its comma leave room for a terminator it is written and the
// position moves on (the terminator is left out: the next element always
// writes over it); otherwise the element is cut as snprintf cuts it and the
// list ends here (false).
bool put_item(Out &o, const char *text, uint32_t len) {
    if (len + 1 < o.left) {
        std::memcpy(o.p, text, len);
        o.p[len] = ',';
        o.p += len + 1;
        o.left -= len + 1;
        return true;
    }
    put_last(o, text, len);
    return false;
}

// A 16-bit list's element i, read as a halfword from a source aligned to
// it, or byte by byte from any other.
struct AlignedU16 {
    static uint32_t at(const uint8_t *in, uint32_t i) {
        return load<uint16_t>(static_cast<const uint8_t *>(__builtin_assume_aligned(in, 2)) + 2 * i);
    }
};
struct UnalignedU16 {
    static uint32_t at(const uint8_t *in, uint32_t i) {
        const uint8_t *e = in + 2 * i;
        if constexpr (std::endian::native == std::endian::big)
            return static_cast<uint32_t>(e[0] << 8 | e[1]);
        else
            return static_cast<uint32_t>(e[1] << 8 | e[0]);
    }
};

// Elements 0 to last - 1 in runs that fit with their commas whatever their
// values, with room to spare: no check of the space per element. Returns
// the index of the first element not written; p and left move on.
template <class Source>
uint32_t u16_runs(char *&p, uint32_t &left, const uint8_t *in, uint32_t last) {
    char *q = p;
    uint32_t room = left;
    uint32_t i = 0;
    while (i < last) {
        uint32_t run = (room - 1) / kMaxU16Item;
        if (run == 0) break;
        if (run > last - i) run = last - i;
        char *const start = q;
        for (const uint32_t end = i + run; i < end; ++i) {
            const uint32_t len = write_u16_decimal(q, Source::at(in, i));
            q[len] = ',';
            q += len + 1;
        }
        room -= static_cast<uint32_t>(q - start);
    }
    p = q;
    left = room;
    return i;
}

// The text cut to size bytes, NULs after it up to size; the source need not
// be terminated within size.
void copy_padded(char *d, const char *s, uint32_t size) { std::strncpy(d, s, size); }

const DslRemoteMgmtStringMap *string_map(const DslRemoteMgmtMapEntry *row) {
    return static_cast<const DslRemoteMgmtStringMap *>(row->arg.table);
}

const char *map_text(const DslRemoteMgmtStringMap *map, uint32_t index) {
    if (!map || !map->texts || index >= map->count) return nullptr;
    return map->texts[index];
}

}  // namespace

extern "C" {

// ---- scalar -----------------------------------------------------------------

int dsl_remote_mgmt_utils_NumberToUInt(const DslRemoteMgmtMapEntry *row, const uint8_t *src,
                                       uint8_t *dst) {
    const uint8_t *p = src + row->srcOffset;
    // An 8-byte counter gives its less significant half, by value.
    uint32_t value = row->srcSize == 8 ? static_cast<uint32_t>(load<uint64_t>(p))
                                       : read_number(p, row->srcSize).value;
    store_u32(dst + row->dstOffset, scaled(value, row));
    return 0;
}

int dsl_remote_mgmt_utils_NumberToInt(const DslRemoteMgmtMapEntry *row, const uint8_t *src,
                                      uint8_t *dst) {
    // Zero-extending like NumberToUInt: the record field is signed, the read is not.
    uint32_t value = read_number(src + row->srcOffset, row->srcSize).value;
    store_u32(dst + row->dstOffset, scaled(value, row));
    return 0;
}

int dsl_remote_mgmt_utils_NumberToIntAdd(const DslRemoteMgmtMapEntry *row, const uint8_t *src,
                                         uint8_t *dst) {
    uint32_t value = read_number(src + row->srcOffset, row->srcSize).value;
    store_u32(dst + row->dstOffset, value + static_cast<uint32_t>(row->arg.number));
    return 0;
}

int dsl_remote_mgmt_utils_NumberToBoolean(const DslRemoteMgmtMapEntry *row, const uint8_t *src,
                                          uint8_t *dst) {
    uint32_t value = read_number(src + row->srcOffset, row->srcSize).value;
    store_u32(dst + row->dstOffset, value != 0);
    return 0;
}

// ---- text -------------------------------------------------------------------

int dsl_remote_mgmt_utils_StringToString(const DslRemoteMgmtMapEntry *row, const uint8_t *src,
                                         uint8_t *dst) {
    // The field's last byte is never written, so the text always ends inside it.
    if (row->dstSize == 0) return 0;
    copy_padded(reinterpret_cast<char *>(dst + row->dstOffset),
                reinterpret_cast<const char *>(src + row->srcOffset), row->dstSize - 1);
    return 0;
}

int dsl_remote_mgmt_utils_NumberToStringWithMap(const DslRemoteMgmtMapEntry *row,
                                                const uint8_t *src, uint8_t *dst) {
    Number index = read_number(src + row->srcOffset, row->srcSize);
    if (!index.ok) return 0;
    const char *text = map_text(string_map(row), index.value);
    if (!text) return 0;
    // The full field is the limit: a text as long as the field has no
    // terminator inside it.
    copy_padded(reinterpret_cast<char *>(dst + row->dstOffset), text, row->dstSize);
    return 0;
}

// ---- lists ------------------------------------------------------------------

}  // extern "C"

namespace dslrm {

uint32_t u16_list(const DslRemoteMgmtMapEntry *row, const uint8_t *src, uint8_t *dst) {
    uint32_t count = row->srcSize / 2;
    if (count == 0 || row->dstSize == 0) return 0;
    const uint8_t *in = src + row->srcOffset;
    char *const field = reinterpret_cast<char *>(dst + row->dstOffset);
    char *p = field;
    uint32_t left = row->dstSize;
    const uint32_t last = count - 1;
    uint32_t i = 0;
    // Port-block lists are aligned to their elements and go in runs; any
    // other source goes element by element, a byte at a time.
    if (reinterpret_cast<uintptr_t>(in) % 2 == 0) i = u16_runs<AlignedU16>(p, left, in, last);
    Out o{p, left};
    char buf[5];
    for (; i < last; ++i) {
        uint32_t len = write_u16_decimal(buf, UnalignedU16::at(in, i));
        if (!put_item(o, buf, len)) return static_cast<uint32_t>(o.p - field);
    }
    uint32_t len = write_u16_decimal(buf, UnalignedU16::at(in, last));
    put_last(o, buf, len);
    return static_cast<uint32_t>(o.p - field);
}

uint32_t u8_list(const DslRemoteMgmtMapEntry *row, const uint8_t *src, uint8_t *dst) {
    uint32_t count = row->srcSize;
    if (count == 0 || row->dstSize == 0) return 0;
    const uint8_t *in = src + row->srcOffset;
    char *const field = reinterpret_cast<char *>(dst + row->dstOffset);
    char *p = field;
    uint32_t left = row->dstSize;
    const uint32_t last = count - 1;
    uint32_t i = 0;
    while (i < last) {
        // A run of elements whose whole 4-byte slots fit in the field. A
        // slot's bytes past its element (at most two) are always written
        // over by what follows, which starts right after the element's
        // comma with at least that much room, so the field ends up as if
        // only the element were copied.
        uint32_t run = (left - 1) / kMaxU8Item;
        if (run == 0) break;
        if (run > last - i) run = last - i;
        char *const start = p;
        for (const uint32_t end = i + run; i < end; ++i) {
            const uint8_t v = in[i];
            std::memcpy(p, kByteTexts.text[v], sizeof kByteTexts.text[0]);
            p += kByteTexts.step[v];
        }
        left -= static_cast<uint32_t>(p - start);
    }
    Out o{p, left};
    for (; i < last; ++i)
        if (!put_item(o, kByteTexts.text[in[i]], kByteTexts.step[in[i]] - 1u))
            return static_cast<uint32_t>(o.p - field);
    put_last(o, kByteTexts.text[in[last]], kByteTexts.step[in[last]] - 1u);
    return static_cast<uint32_t>(o.p - field);
}

}  // namespace dslrm

extern "C" {

int dsl_remote_mgmt_utils_U16ArrayToString(const DslRemoteMgmtMapEntry *row, const uint8_t *src,
                                           uint8_t *dst) {
    dslrm::u16_list(row, src, dst);
    return 0;
}

int dsl_remote_mgmt_utils_U8ArrayToString(const DslRemoteMgmtMapEntry *row, const uint8_t *src,
                                          uint8_t *dst) {
    dslrm::u8_list(row, src, dst);
    return 0;
}

int dsl_remote_mgmt_utils_printMap(const DslRemoteMgmtMapEntry *row, const uint8_t *,
                                   uint8_t *dst) {
    const DslRemoteMgmtStringMap *map = string_map(row);
    if (!map || !map->texts) return 0;
    uint32_t count = row->srcSize < map->count ? row->srcSize : map->count;
    if (count == 0 || row->dstSize == 0) return 0;
    Out o{reinterpret_cast<char *>(dst + row->dstOffset), row->dstSize};
    for (uint32_t i = 0; i + 1 < count; ++i) {
        const char *text = map->texts[i] ? map->texts[i] : "";
        if (!put_item(o, text, static_cast<uint32_t>(std::strlen(text)))) return 0;
    }
    const char *text = map->texts[count - 1] ? map->texts[count - 1] : "";
    put_last(o, text, static_cast<uint32_t>(std::strlen(text)));
    return 0;
}

// ---- hexadecimal ------------------------------------------------------------

int dsl_remote_mgmt_utils_UCharArrayToHex(const DslRemoteMgmtMapEntry *row, const uint8_t *src,
                                          uint8_t *dst) {
    const uint8_t *in = src + row->srcOffset;
    uint32_t count = row->srcSize;
    if (const auto *window = static_cast<const DslRemoteMgmtConvData *>(row->arg.table)) {
        in += window->offset;
        count = window->length;
    }
    if (count == 0) return 0;

    // Bytes whose two digits fit together with a terminator.
    const uint32_t fit = row->dstSize > 0 ? (row->dstSize - 1) / 2 : 0;
    const uint32_t whole = count < fit ? count : fit;
    char *p = reinterpret_cast<char *>(dst + row->dstOffset);
    for (uint32_t i = 0; i < whole; ++i) std::memcpy(p + 2 * i, kHexPairs.pair[in[i]], 2);
    p += 2 * whole;
    if (whole < count) {
        // Cut as snprintf would: the next byte's digits in what is left.
        uint32_t left = row->dstSize - 2 * whole;
        if (left == 2) {
            p[0] = kHexDigits[in[whole] >> 4];
            p[1] = '\0';
        } else if (left == 1) {
            p[0] = '\0';
        }
        dslrm::log_line("[RMGMT UTILS][ERR]converting data failed! No space left!\n");
        return 0;
    }
    *p = '\0';
    return 0;
}

int dsl_remote_mgmt_utils_U32ToHex(const DslRemoteMgmtMapEntry *row, const uint8_t *src,
                                   uint8_t *dst) {
    if (row->dstSize == 0) return 0;
    uint32_t word = load<uint32_t>(src + row->srcOffset);
    char text[8];
    for (int i = 0; i < 8; ++i) text[i] = kHexDigits[(word >> (28 - 4 * i)) & 0x0F];
    Out o{reinterpret_cast<char *>(dst + row->dstOffset), row->dstSize};
    put_last(o, text, sizeof text);
    return 0;
}

// ---- conditional ------------------------------------------------------------

int dsl_remote_mgmt_utils_checkTrainedModeGE(const DslRemoteMgmtMapEntry *row, const uint8_t *src,
                                             uint8_t *dst) {
    const auto *check = static_cast<const DslRemoteMgmtTrainedModeCheck *>(row->arg.table);
    if (!check || !check->converter) return 0;
    uint8_t trainedMode = src[DSL_SHM_OFF_TRAINED_MODE];
    if (trainedMode < static_cast<uint8_t>(check->minTrainedMode)) return 0;
    // The inner converter gets this row with the check's argument; the copy
    // lives only for the call.
    DslRemoteMgmtMapEntry inner = *row;
    inner.arg = check->arg;
    return check->converter(&inner, src, dst);
}

}  // extern "C"
