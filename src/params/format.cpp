// A record field in the model's string form.
#include <cstring>

#include "params/params.h"

namespace dslparams {

char *decimal(uint32_t v, char *end) {
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    char *p = end;
    while (v >= 100) {
        const uint32_t pair = (v % 100) * 2;
        v /= 100;
        *--p = kPairs[pair + 1];
        *--p = kPairs[pair];
    }
    if (v >= 10) {
        *--p = kPairs[v * 2 + 1];
        *--p = kPairs[v * 2];
    } else {
        *--p = static_cast<char>('0' + v);
    }
    return p;
}

const char *format_number(uint32_t word, bool isSigned, char *scratch, uint32_t *length) {
    char *end = scratch + 71;
    *end = '\0';
    const bool negative = isSigned && static_cast<int32_t>(word) < 0;
    char *first = decimal(negative ? 0u - word : word, end);
    if (negative) *--first = '-';
    *length = static_cast<uint32_t>(end - first);
    return first;
}

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The text whose bytes the hex digits give, up to its first NUL; false when
// the digits are not whole bytes or a byte is not printable ASCII.
bool hex_to_text(const char *digits, std::size_t n, char *out, uint32_t *length) {
    if (n % 2 != 0) return false;
    std::size_t k = 0;
    for (std::size_t i = 0; i < n; i += 2) {
        const int hi = hex_digit(digits[i]);
        const int lo = hex_digit(digits[i + 1]);
        if (hi < 0 || lo < 0) return false;
        const int byte = hi * 16 + lo;
        if (byte == 0) break;
        if (byte < 0x20 || byte > 0x7e) return false;
        out[k++] = static_cast<char>(byte);
    }
    out[k] = '\0';
    *length = static_cast<uint32_t>(k);
    return true;
}

}  // namespace

const char *format_value(const Row &r, const PortRecords &records, char *scratch,
                         uint32_t *length) {
    const void *record;
    switch (r.record) {
    case DSL_REMOTE_MGMT_PARAMS_RECORD_CONFIG: record = &records.config; break;
    case DSL_REMOTE_MGMT_PARAMS_RECORD_STATS: record = &records.stats[r.interval]; break;
    default: record = &records.testParams; break;
    }
    return format_field(r, static_cast<const uint8_t *>(record), scratch, length);
}

const char *format_field(const Row &r, const uint8_t *record, char *scratch, uint32_t *length) {
    const uint8_t *field = record + r.offset;

    if (r.field == DSL_REMOTE_MGMT_PARAMS_FIELD_TEXT) {
        const char *text = reinterpret_cast<const char *>(field);
        const std::size_t n = strnlen(text, r.size);
        // A decoded text is at most half its digits; a field's own text may
        // lack a terminator only when it fills the field (a 9-byte profile).
        if (r.convert == DSL_REMOTE_MGMT_PARAMS_HEX_TO_TEXT && n / 2 < 72 &&
            hex_to_text(text, n, scratch, length))
            return scratch;
        if (n == r.size) {
            const std::size_t kept = n < 71 ? n : 71;
            std::memcpy(scratch, text, kept);
            scratch[kept] = '\0';
            *length = static_cast<uint32_t>(kept);
            return scratch;
        }
        *length = static_cast<uint32_t>(n);
        return text;
    }

    uint32_t word;
    std::memcpy(&word, field, sizeof word);
    if (r.type == DSL_REMOTE_MGMT_PARAMS_BOOLEAN) {
        const char *b = word ? "true" : "false";
        *length = word ? 4 : 5;
        return b;
    }
    return format_number(word, r.type == DSL_REMOTE_MGMT_PARAMS_INT, scratch, length);
}

const char *type_name(const Row &r) {
    // By DSL_REMOTE_MGMT_PARAMS_UNSIGNED_INT, _INT, _BOOLEAN, _STRING, _HEX_BINARY.
    static constexpr const char *kNames[] = {"unsignedInt", "int", "boolean", "string", "hexBinary"};
    return r.type < sizeof kNames / sizeof kNames[0] ? kNames[r.type] : "string";
}

}  // namespace dslparams
