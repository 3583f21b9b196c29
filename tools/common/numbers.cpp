#include "numbers.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace dsltools {

namespace {

// Whether text holds nothing but printable characters other than blanks:
// strtoull and strtod skip any leading white space, which the numbers
// here never have.
bool unblank(std::string_view text) {
    for (char c : text)
        if (std::isspace(static_cast<unsigned char>(c)) || !std::isprint(static_cast<unsigned char>(c))) return false;
    return true;
}

}  // namespace

bool parse_finite(std::string_view text, double *out) {
    if (text.empty() || text.size() > 64 || !unblank(text)) return false;
    std::string s(text);
    // Decimal only: digits, one point, an exponent; no "nan", "inf" or hex.
    if (s.find_first_not_of("0123456789.eE+-") != std::string::npos) return false;
    char *end = nullptr;
    errno = 0;
    double v = std::strtod(s.c_str(), &end);
    if (errno || *end || end == s.c_str() || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

bool parse_u32(std::string_view text, uint32_t *out) {
    if (text.empty() || text.size() > 32 || !unblank(text)) return false;
    std::string s(text);
    const char *p = s.c_str();
    char *end = nullptr;
    errno = 0;
    if (*p == '-') {
        long long v = std::strtoll(p, &end, 10);
        if (errno || *end || end == p + 1 || v < INT32_MIN) return false;
        *out = static_cast<uint32_t>(static_cast<int32_t>(v));
        return true;
    }
    if (*p == '+') return false;
    // Hex with 0x; otherwise decimal, also with leading zeros (never octal).
    bool hex = p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
    unsigned long long v = std::strtoull(hex ? p + 2 : p, &end, hex ? 16 : 10);
    if (hex && end == p + 2) return false;
    if (errno || *end || end == p || v > UINT32_MAX || (hex && (p[2] == '-' || p[2] == '+')))
        return false;
    *out = static_cast<uint32_t>(v);
    return true;
}

}  // namespace dsltools
