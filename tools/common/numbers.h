// Reading numbers from the command line and from files.
#ifndef DSLTOOLS_NUMBERS_H
#define DSLTOOLS_NUMBERS_H

#include <cstdint>
#include <string_view>

namespace dsltools {

// A 32-bit number: decimal or 0x-prefixed hex, 0 to 4294967295, or a
// negative decimal down to -2147483648 (stored as its two's complement, as
// the words of the global configuration hold signed values). Anything else,
// trailing text included, is refused.
bool parse_u32(std::string_view text, uint32_t *out);
// A finite decimal number ("5", "0.05", "1e3", "-2"). NaN, infinities, hex,
// white space anywhere (leading, trailing, embedded) and trailing text are
// refused, as parse_u32 refuses them.
bool parse_finite(std::string_view text, double *out);

}  // namespace dsltools

#endif
