#include "numbers.h"

#include <cerrno>
#include <cstdlib>
#include <string>

namespace dsltools {

bool parse_u32(std::string_view text, uint32_t *out) {
    if (text.empty() || text.size() > 32) return false;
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
    if (*p == '+' || *p == ' ' || *p == '\t') return false;
    // Hex with 0x; otherwise decimal, also with leading zeros (never octal).
    bool hex = p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
    unsigned long long v = std::strtoull(hex ? p + 2 : p, &end, hex ? 16 : 10);
    if (hex && end == p + 2) return false;
    if (errno || *end || end == p || v > UINT32_MAX || (hex && (p[2] == '-' || p[2] == '+' || p[2] == ' ')))
        return false;
    *out = static_cast<uint32_t>(v);
    return true;
}

}  // namespace dsltools
