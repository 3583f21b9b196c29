// The field converters that map rows name: numbers, texts, lists and hex
// dumps from a port block into a record field.
//
// They run under the shared-memory reader lock on a slow CPU, so none of them
// calls snprintf: digits come from constant tables. The texts they leave are
// nevertheless exactly the bytes that one snprintf call per element would
// leave, cuts included (the test suite checks this against that formulation).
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
    uint8_t len[256];  // digits only, without the comma
};
constexpr ByteTexts make_byte_texts() {
    ByteTexts t{};
    for (int v = 0; v < 256; ++v) {
        int n = 0;
        if (v >= 100) t.text[v][n++] = static_cast<char>('0' + v / 100);
        if (v >= 10) t.text[v][n++] = static_cast<char>('0' + v / 10 % 10);
        t.text[v][n++] = static_cast<char>('0' + v % 10);
        t.len[v] = static_cast<uint8_t>(n);
        t.text[v][n] = ',';
    }
    return t;
}
constexpr ByteTexts kByteTexts = make_byte_texts();

uint32_t decimal_length(uint32_t v) {
    if (v < 10) return 1;
    if (v < 100) return 2;
    if (v < 1000) return 3;
    if (v < 10000) return 4;
    return 5;  // enough for any 16-bit number
}

// Writes the len decimal digits of v at p, without a terminator.
void write_decimal(char *p, uint32_t len, uint32_t v) {
    char *end = p + len;
    while (v >= 100) {
        uint32_t q = v / 100;
        end -= 2;
        std::memcpy(end, kDigitPairs.pair[v - q * 100], 2);
        v = q;
    }
    if (v >= 10) {
        std::memcpy(end - 2, kDigitPairs.pair[v], 2);
    } else {
        end[-1] = static_cast<char>('0' + v);
    }
}

// ---- snprintf-shaped output -------------------------------------------------

// Where the next element goes and how many bytes of the field are left
// (always at least 1 while elements are written).
struct Out {
    char *p;
    uint32_t left;
};

// As snprintf(p, left, "%s", text) with text of len characters: the text cut
// to left - 1 characters, then a terminator.
void put_last(Out &o, const char *text, uint32_t len) {
    uint32_t k = len < o.left ? len : o.left - 1;
    std::memcpy(o.p, text, k);
    o.p[k] = '\0';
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

// strncpy(d, s, size) for a source that may not be terminated within size.
void copy_padded(char *d, const char *s, uint32_t size) {
    size_t len = strnlen(s, size);
    std::memcpy(d, s, len);
    std::memset(d + len, 0, size - len);
}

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

int dsl_remote_mgmt_utils_U16ArrayToString(const DslRemoteMgmtMapEntry *row, const uint8_t *src,
                                           uint8_t *dst) {
    uint32_t count = row->srcSize / 2;
    if (count == 0 || row->dstSize == 0) return 0;
    const uint8_t *in = src + row->srcOffset;
    Out o{reinterpret_cast<char *>(dst + row->dstOffset), row->dstSize};
    char buf[5];
    for (uint32_t i = 0; i + 1 < count; ++i) {
        uint32_t v = load<uint16_t>(in + 2 * i);
        uint32_t len = decimal_length(v);
        if (len + 1 < o.left) {
            write_decimal(o.p, len, v);
            o.p[len] = ',';
            o.p += len + 1;
            o.left -= len + 1;
            continue;
        }
        write_decimal(buf, len, v);
        put_last(o, buf, len);
        return 0;
    }
    uint32_t v = load<uint16_t>(in + 2 * (count - 1));
    uint32_t len = decimal_length(v);
    write_decimal(buf, len, v);
    put_last(o, buf, len);
    return 0;
}

int dsl_remote_mgmt_utils_U8ArrayToString(const DslRemoteMgmtMapEntry *row, const uint8_t *src,
                                          uint8_t *dst) {
    uint32_t count = row->srcSize;
    if (count == 0 || row->dstSize == 0) return 0;
    const uint8_t *in = src + row->srcOffset;
    Out o{reinterpret_cast<char *>(dst + row->dstOffset), row->dstSize};
    for (uint32_t i = 0; i + 1 < count; ++i) {
        const char *text = kByteTexts.text[in[i]];
        uint32_t len = kByteTexts.len[in[i]];
        if (o.left > sizeof kByteTexts.text[0]) {
            // The whole slot fits in the field. Its bytes past this element
            // (at most two) are always written over by what follows, which
            // starts right after the element's comma with at least that much
            // room, so the field ends up as if only the element were copied.
            std::memcpy(o.p, text, sizeof kByteTexts.text[0]);
            o.p += len + 1;
            o.left -= len + 1;
            continue;
        }
        if (!put_item(o, text, len)) return 0;
    }
    uint8_t last = in[count - 1];
    put_last(o, kByteTexts.text[last], kByteTexts.len[last]);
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

    char *p = reinterpret_cast<char *>(dst + row->dstOffset);
    uint32_t left = row->dstSize;
    for (uint32_t i = 0; i < count; ++i) {
        if (left <= 2) {
            // Two digits and a terminator no longer fit: cut as snprintf would.
            if (left == 2) {
                p[0] = kHexDigits[in[i] >> 4];
                p[1] = '\0';
            } else if (left == 1) {
                p[0] = '\0';
            }
            dslrm::log_line("[RMGMT UTILS][ERR]converting data failed! No space left!\n");
            return 0;
        }
        p[0] = kHexDigits[in[i] >> 4];
        p[1] = kHexDigits[in[i] & 0x0F];
        p += 2;
        left -= 2;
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
