// The DSL utilities' decoding of the far end's identification.
#include <gtest/gtest.h>

#include <cstring>

#include "dsl_utils.h"
#include "dslhost.h"

namespace {

// Runs the two vendor decoders over tables of inputs and compares both the text and the length
// they give back. The length argument works both ways: it carries the buffer's capacity in and the
// text's length out, so it has to be set again before each call. An unusable result is an empty
// string with length 0. The last test reads the same call back from the journal.
struct IdCase {
    const char *name;
    uint32_t id;
    int capacity;
    const char *text;  // expected; "" with length 0 means unusable
};

// Capacity includes the terminator: "ABCD" fits in 5 bytes but not in 4, and the ten characters of
// "0x00000001" do not fit in 10. Text that does not fit is dropped, not shortened.
const IdCase kIdCases[] = {
    {.name = "no far end", .id = 0, .capacity = 64, .text = ""},
    {.name = "four letters", .id = 0x41424344u, .capacity = 64, .text = "ABCD"},
    {.name = "trailing blanks trimmed", .id = 0x58592020u, .capacity = 64, .text = "XY"},
    {.name = "inner blank kept", .id = 0x41204220u, .capacity = 64, .text = "A B"},
    {.name = "unprintable byte gives hex", .id = 0x4142FF01u, .capacity = 64, .text = "0x4142FF01"},
    {.name = "NUL byte gives hex", .id = 0x41420000u, .capacity = 64, .text = "0x41420000"},
    {.name = "all blanks gives hex", .id = 0x20202020u, .capacity = 64, .text = "0x20202020"},
    {.name = "exactly fits", .id = 0x41424344u, .capacity = 5, .text = "ABCD"},
    {.name = "one short", .id = 0x41424344u, .capacity = 4, .text = ""},
    {.name = "hex one short", .id = 0x00000001u, .capacity = 10, .text = ""},
};

}  // namespace

TEST(PlatformDecode, VendorIdIsTheProviderCodeMostSignificantByteFirst) {
    for (const IdCase &c : kIdCases) {
        SCOPED_TRACE(c.name);
        char text[64];
        // Filled with a non-zero byte so that a missing terminator shows up in the string
        // comparison.
        std::memset(text, 'x', sizeof text);
        int len = c.capacity;
        dsl_utils_decode_vendor_id(text, &len, 3, c.id);
        EXPECT_STREQ(text, c.text);
        EXPECT_EQ(len, static_cast<int>(std::strlen(c.text)));
    }
}

// Version bytes are used as text when printable, with trailing blanks removed; otherwise the first
// two are printed as numbers, so 3, 17 becomes "3.17". An id of 0 gives nothing even when the
// bytes are readable.
TEST(PlatformDecode, VendorVersionFromTheVersionBytes) {
    struct Case {
        const char *name;
        uint32_t id;
        uint8_t info[20];
        const char *text;
    } cases[] = {
        {.name = "no far end", .id = 0, .info = {'1', '.', '0'}, .text = ""},
        {.name = "printable text", .id = 1, .info = {'R', '2', '.', '4', ' ', ' '}, .text = "R2.4"},
        {.name = "at most 16 bytes",
         .id = 1,
         .info = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'},
         .text = "0123456789abcdef"},
        {.name = "binary gives two numbers", .id = 1, .info = {3, 17, 0xff, 2}, .text = "3.17"},
        {.name = "empty gives two numbers", .id = 1, .info = {0, 5}, .text = "0.5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        char text[64] = "junk";
        int len = sizeof text;
        dsl_utils_decode_vendor_version(text, &len, 3, c.id, c.info);
        EXPECT_STREQ(text, c.text);
        EXPECT_EQ(len, static_cast<int>(std::strlen(c.text)));
    }
    char text[64];
    int len = sizeof text;
    dsl_utils_decode_vendor_version(text, &len, 3, 1, nullptr);
    EXPECT_EQ(len, 0);
}

TEST(PlatformDecode, JournalKeepsWhatTheDecodeWasGivenAndGave) {
    dslhost_journal_clear();
    char text[64] = {};
    int len = sizeof text;
    dsl_utils_decode_vendor_id(text, &len, 7, 0x41424344u);
    ASSERT_EQ(dslhost_journal_count(), 1u);
    dslhost_call c;
    ASSERT_EQ(dslhost_journal_get(0, &c), 0);
    EXPECT_EQ(c.kind, DSLHOST_CALL_DECODE_VENDOR_ID);
    EXPECT_STREQ(c.text, "ABCD");
    // The capacity as passed in, although len itself has become 4 by now.
    EXPECT_EQ(c.args[0], 64);
    EXPECT_EQ(c.args[1], 7);
    EXPECT_EQ(c.args[2], 0x41424344);
    EXPECT_EQ(c.result, 4);
}
