// A record field in the model's string form.
#include <cstring>

#include "params/params.h"

namespace dslparams {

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

// A number's decimal text, made at compile time.
struct DecimalText {
    char text[12];
};
constexpr DecimalText decimal_text(long n) {
    DecimalText out{};
    char digits[11] = {};
    unsigned long v = n < 0 ? 0ul - static_cast<unsigned long>(n) : static_cast<unsigned long>(n);
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    int k = 0;
    if (n < 0) out.text[k++] = '-';
    while (count > 0) out.text[k++] = digits[--count];
    return out;
}
constexpr DecimalText kNoAttenuationText = decimal_text(DSL_REMOTE_MGMT_PARAMS_NO_ATTENUATION);
constexpr DecimalText kNoPowerText = decimal_text(DSL_REMOTE_MGMT_PARAMS_NO_POWER);

// What a line that is not up is served for a measurement: G.997.1's code
// for a value not available (-512 for a margin or a power, 1271 for an
// attenuation, for each band of a list), and no per-sub-carrier data at all.
const char *not_measured(const Row &r, const uint8_t *field, char *scratch, uint32_t *length) {
    const char *code = r.convert == DSL_REMOTE_MGMT_PARAMS_ATTENUATION ? kNoAttenuationText.text
                       : r.convert == DSL_REMOTE_MGMT_PARAMS_MEASURED  ? "0"
                                                                       : kNoPowerText.text;
    const std::size_t codeLength = std::strlen(code);
    if (!r.list) {
        *length = static_cast<uint32_t>(codeLength);
        return code;
    }
    std::size_t k = 0;
    if (r.convert == DSL_REMOTE_MGMT_PARAMS_ATTENUATION) {
        // As many bands as the record's list has.
        const char *text = reinterpret_cast<const char *>(field);
        const std::size_t n = strnlen(text, r.size);
        for (std::size_t i = 0; n > 0 && i <= n && k + codeLength + 1 < 72; ++i) {
            if (i < n && text[i] != ',') continue;
            if (k > 0) scratch[k++] = ',';
            std::memcpy(scratch + k, code, codeLength);
            k += codeLength;
        }
    }
    scratch[k] = '\0';
    *length = static_cast<uint32_t>(k);
    return scratch;
}

// The standard in use, G.993.5 (vectoring over G.993.2) as G.993.2, into
// scratch; null when the text needs no change.
const char *standard(const char *text, std::size_t n, char *scratch, uint32_t *length) {
    static constexpr char kVectoring[] = DSL_STANDARD_TEXT_G9935_PREFIX;
    const std::size_t k = sizeof kVectoring - 1;
    if (n < k || std::memcmp(text, kVectoring, k) != 0 || n > 71) return nullptr;
    std::memcpy(scratch, text, n);
    scratch[k - 1] = '2';
    scratch[n] = '\0';
    *length = static_cast<uint32_t>(n);
    return scratch;
}

// The length of a list's text in a field that holds only NULs after it:
// the first NUL, found in log2(size) probes instead of a scan of the list
// (the lists of per-sub-carrier figures run to 2 KiB).
std::size_t list_length(const char *text, std::size_t size) {
    std::size_t lo = 0, hi = size;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (text[mid] != '\0')
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

}  // namespace

bool line_up(const DslTr69ConfigRecord &config) {
    return config.StandardUsed[0] != '\0' && config.Value8 != 0 && config.Value12 != 0;
}

const char *format_field(const Row &r, const uint8_t *record, bool up, char *scratch, uint32_t *length,
                         Texts texts) {
    const uint8_t *field = record + r.offset;
    if (!up && measurement(r)) return not_measured(r, field, scratch, length);

    if (r.field == DSL_REMOTE_MGMT_PARAMS_FIELD_TEXT) {
        const char *text = reinterpret_cast<const char *>(field);
        const std::size_t n =
            r.list && texts == Texts::GetterFilled ? list_length(text, r.size) : strnlen(text, r.size);
        // A decoded text is at most half its digits; a field's own text may
        // lack a terminator only when it fills the field (a 9-byte profile).
        if (r.convert == DSL_REMOTE_MGMT_PARAMS_HEX_TO_TEXT && n / 2 < 72 &&
            hex_to_text(text, n, scratch, length))
            return scratch;
        if (r.convert == DSL_REMOTE_MGMT_PARAMS_STANDARD)
            if (const char *v = standard(text, n, scratch, length)) return v;
        // The device's profile 0, which names no profile (cut to the field).
        if (r.convert == DSL_REMOTE_MGMT_PARAMS_PROFILE && n == sizeof(DslTr69ConfigRecord::CurrentProfile) && std::memcmp(text, DSL_PROFILE_TEXT_UNDEFINED, n) == 0) {
            *length = 0;
            return "";
        }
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


}  // namespace dslparams
