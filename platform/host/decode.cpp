// The DSL utilities: the far end's identification as text.
//
// The vendor id is the four-byte G.994.1 provider code, taken most
// significant byte first so the text is the same on either byte order. The
// trained mode does not change the decoding here.
#include <cstdio>
#include <cstring>

#include "dsl_utils.h"
#include "host_internal.h"

namespace {

// The far end's version information as the port block lays it out.
constexpr size_t kVersionBytes = sizeof(DslShmPortData::dslamVersionInfo);

bool printable(uint8_t c) { return c >= 0x20 && c <= 0x7e; }

// Copies `s` into text when it fits the capacity *len (the NUL included);
// otherwise leaves an empty text. *len becomes the length written.
int put(char *text, int *len, const char *s) {
    size_t n = std::strlen(s);
    if (*len <= 0) {
        *len = 0;
        return -1;
    }
    if (n + 1 > static_cast<size_t>(*len)) {
        text[0] = '\0';
        *len = 0;
        return -1;
    }
    std::memcpy(text, s, n + 1);
    *len = static_cast<int>(n);
    return n > 0 ? 0 : -1;
}

// Printable bytes up to the first NUL (at most `n`), trailing blanks dropped;
// empty when a byte before that is not printable.
void printable_text(const uint8_t *b, size_t n, char *out) {
    size_t len = 0;
    while (len < n && b[len] != 0) {
        if (!printable(b[len])) {
            out[0] = '\0';
            return;
        }
        ++len;
    }
    while (len > 0 && b[len - 1] == ' ') --len;
    std::memcpy(out, b, len);
    out[len] = '\0';
}

}  // namespace

extern "C" int dsl_utils_decode_vendor_id(char *text, int *len, uint8_t trainedMode,
                                          uint32_t vendorId) {
    if (!text || !len) return -1;
    int capacity = *len;
    int rc;
    char s[16];
    s[0] = '\0';
    if (vendorId != 0) {
        uint8_t b[4] = {static_cast<uint8_t>(vendorId >> 24), static_cast<uint8_t>(vendorId >> 16),
                        static_cast<uint8_t>(vendorId >> 8), static_cast<uint8_t>(vendorId)};
        // All four bytes must be printable: a NUL inside is not a provider code.
        bool all = printable(b[0]) && printable(b[1]) && printable(b[2]) && printable(b[3]);
        if (all) printable_text(b, sizeof b, s);
        if (!s[0]) std::snprintf(s, sizeof s, "0x%08X", static_cast<unsigned>(vendorId));
    }
    if (vendorId == 0) {
        if (capacity > 0) text[0] = '\0';
        *len = 0;
        rc = -1;
    } else {
        rc = put(text, len, s);
    }
    dslhost::journal(DSLHOST_CALL_DECODE_VENDOR_ID, capacity > 0 ? text : nullptr, capacity, trainedMode, vendorId, *len);
    return rc;
}

extern "C" int dsl_utils_decode_vendor_version(char *text, int *len, uint8_t trainedMode,
                                               uint32_t vendorId, const uint8_t *versionInfo) {
    if (!text || !len) return -1;
    int capacity = *len;
    int rc;
    if (vendorId == 0 || !versionInfo) {
        if (capacity > 0) text[0] = '\0';
        *len = 0;
        rc = -1;
    } else {
        char s[kVersionBytes + 1];
        printable_text(versionInfo, kVersionBytes, s);
        if (!s[0])
            std::snprintf(s, sizeof s, "%u.%u", static_cast<unsigned>(versionInfo[0]),
                          static_cast<unsigned>(versionInfo[1]));
        rc = put(text, len, s);
    }
    dslhost::journal(DSLHOST_CALL_DECODE_VENDOR_VERSION, capacity > 0 ? text : nullptr, capacity, trainedMode, vendorId, *len);
    return rc;
}
