// The field converters, one table of cases per converter. Every field sits
// between guard bytes that must survive, and the source sits at an odd
// offset so that no read may assume alignment.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dslremotemgmt.h"

namespace {

// Runs every converter the way the mapping code would: a source buffer, a map row and a record go
// in, and the record's bytes are compared afterwards. source() and row() agree on where the input
// starts, and Field and row() agree on where the output starts, so a converter gets base addresses
// and has to apply the row's offsets itself. Most tables preset the field to 0xEE, which tells a
// byte that was written as zero from one that was not touched. The hexadecimal tests also redirect
// the global log stream, and one conditional test records what it was handed in globals.
constexpr uint8_t kGuardByte = 0xA5;
// Also the destination offset in row(), so changing it moves the field and the rows together.
constexpr uint32_t kGuard = 16;
constexpr uint32_t kSrcOffset = 3;  // odd on purpose

// A destination field of `size` bytes preset to `fill`, between guards.
struct Field {
    // The whole buffer starts as guard bytes and the fill then overwrites the middle part. With a
    // size of 0 the two guards touch, so a single stray byte at the field's offset already damages
    // the rear one.
    explicit Field(uint32_t fieldSize, uint8_t fill = 0)
        : bytes(2 * kGuard + fieldSize, kGuardByte), size(fieldSize) {
        std::memset(bytes.data() + kGuard, fill, fieldSize);
    }
    // Returns the start of the front guard, not of the field. A converter reaches the field by
    // adding the row's dstOffset of 16, and one that ignored the offset would write into the
    // guard.
    uint8_t *record() { return bytes.data(); }
    const uint8_t *data() const { return bytes.data() + kGuard; }
    // The field's bytes as they are, NULs included.
    std::string raw() const { return std::string(reinterpret_cast<const char *>(data()), size); }
    // The text in the field, up to its terminator or the field's end.
    std::string text() const {
        // The length is bounded by the field size because some texts fill the field with no
        // terminator. An unbounded strlen would run on into the rear guard.
        return std::string(reinterpret_cast<const char *>(data()),
                           strnlen(reinterpret_cast<const char *>(data()), size));
    }
    // Needs a field of at least 4 bytes; in a shorter one the copy would take in rear guard bytes.
    // Copying avoids reading a uint32_t through a pointer into a byte buffer.
    uint32_t word() const {
        uint32_t v;
        std::memcpy(&v, data(), sizeof v);
        return v;
    }
    bool guards_intact() const {
        // One pass covers both sides: index i in front, and 16 + size + i behind. For a 4-byte
        // field the rear guard is bytes 20 to 35.
        for (uint32_t i = 0; i < kGuard; ++i)
            if (bytes[i] != kGuardByte || bytes[kGuard + size + i] != kGuardByte) return false;
        return true;
    }
    std::vector<uint8_t> bytes;
    uint32_t size;
};

// A source buffer with `data` at kSrcOffset.
std::vector<uint8_t> source(const std::vector<uint8_t> &data) {
    // The 8 extra bytes keep a read that runs slightly too far inside the buffer and hand it 0xCC,
    // which shows up in the result instead of passing as zero.
    std::vector<uint8_t> s(kSrcOffset + data.size() + 8, 0xCC);
    // The data() of an empty vector may be null, and memcpy must not be given a null pointer even
    // for a length of 0.
    if (!data.empty()) std::memcpy(s.data() + kSrcOffset, data.data(), data.size());
    return s;
}

// The host-order bytes of a number of `width` bytes.
std::vector<uint8_t> number_bytes(uint64_t value, uint32_t width) {
    // Starts zeroed, so a width that the switch does not list gives that many zero bytes.
    std::vector<uint8_t> b(width);
    // Narrowing by value first keeps the low part of the number whatever the byte order. Copying
    // the first bytes of the 64-bit value directly would pick up its high part on a big-endian
    // host.
    uint8_t u8 = static_cast<uint8_t>(value);
    uint16_t u16 = static_cast<uint16_t>(value);
    uint32_t u32 = static_cast<uint32_t>(value);
    switch (width) {
    case 1: std::memcpy(b.data(), &u8, 1); break;
    case 2: std::memcpy(b.data(), &u16, 2); break;
    case 4: std::memcpy(b.data(), &u32, 4); break;
    case 8: std::memcpy(b.data(), &value, 8); break;
    }
    return b;
}

// Both offsets are fixed here, so a row made by this function fits just those buffers that
// source() and Field lay out. The conditional tests, whose input has a different layout, build
// their rows with guarded_row().
DslRemoteMgmtMapEntry row(uint32_t srcSize, uint32_t dstSize, DslRemoteMgmtConverter converter,
                          DslRemoteMgmtArg arg) {
    return {.srcOffset = kSrcOffset, .srcSize = srcSize, .dstOffset = kGuard, .dstSize = dstSize,
            .converter = converter, .arg = arg};
}
// Sets the argument as a plain number, which the scalar tests use as a factor or an addend.
// table() below sets it as a pointer, and what that points to must outlive the call.
DslRemoteMgmtArg number(uintptr_t n) { return {.number = n}; }
DslRemoteMgmtArg table(const void *t) { return {.table = t}; }

// ---- scalar converters ------------------------------------------------------

struct ScalarCase {
    const char *name;
    DslRemoteMgmtConverter converter;
    uint64_t value;    // stored in host order with `width` bytes
    // Kept apart from srcSize so that a row can claim a size the data does not have, such as 4
    // stored bytes read with a row size of 3.
    uint32_t width;
    uint32_t srcSize;  // what the row says
    uintptr_t arg;
    // Unsigned for the signed converter too, so results are compared as bit patterns: -5 times 10
    // is expected as the 32-bit pattern of -50.
    uint32_t expected;
};

// Results are taken modulo 2^32: 5000000 * 1000 is 5000000000, less 4294967296 gives 705032704.
// For the 8-byte source the lower half 0x80000001 times 2 is 0x100000002, which leaves 2. Two-byte
// sources are not sign-extended, so 0xFFFB is 65531 and times 10 gives 655310. A size that a
// converter does not handle counts as the number 0, which is why the adding converter then stores
// its bare addend of 500.
const ScalarCase kScalarCases[] = {
    {"uint_8byte_gives_lower_half", dsl_remote_mgmt_utils_NumberToUInt, 0x0000000500000007ull, 8, 8, 0, 7},
    {"uint_8byte_lower_half_scaled", dsl_remote_mgmt_utils_NumberToUInt, 0xFFFFFFFF80000001ull, 8, 8, 2, 2},
    {"uint_factor_wraps", dsl_remote_mgmt_utils_NumberToUInt, 5000000, 4, 4, 1000, 705032704u},
    {"uint_factor_0_is_no_factor", dsl_remote_mgmt_utils_NumberToUInt, 42, 4, 4, 0, 42},
    {"uint_1byte_zero_extends", dsl_remote_mgmt_utils_NumberToUInt, 0xFF, 1, 1, 0, 255},
    {"uint_2byte_zero_extends", dsl_remote_mgmt_utils_NumberToUInt, 0xFFFB, 2, 2, 10, 655310},
    {"uint_size_3_stores_0", dsl_remote_mgmt_utils_NumberToUInt, 0xFFFFFFFF, 4, 3, 10, 0},
    {"uint_size_0_stores_0", dsl_remote_mgmt_utils_NumberToUInt, 0xFFFFFFFF, 4, 0, 0, 0},
    {"int_2byte_zero_extends", dsl_remote_mgmt_utils_NumberToInt, 0xFFFB, 2, 2, 10, 655310},
    {"int_4byte_negative_stays_negative", dsl_remote_mgmt_utils_NumberToInt, static_cast<uint32_t>(-5), 4, 4, 10, static_cast<uint32_t>(-50)},
    {"int_1byte_zero_extends", dsl_remote_mgmt_utils_NumberToInt, 0x80, 1, 1, 0, 128},
    {"int_size_8_stores_0", dsl_remote_mgmt_utils_NumberToInt, 7, 8, 8, 0, 0},
    {"int_size_3_stores_0", dsl_remote_mgmt_utils_NumberToInt, 7, 4, 3, 0, 0},
    {"intadd_adds", dsl_remote_mgmt_utils_NumberToIntAdd, 0, 4, 4, 500, 500},
    {"intadd_wraps", dsl_remote_mgmt_utils_NumberToIntAdd, 0xFFFFFFFF, 4, 4, 500, 499},
    {"intadd_2byte_zero_extends", dsl_remote_mgmt_utils_NumberToIntAdd, 0xFFFF, 2, 2, 1, 65536},
    {"intadd_size_3_stores_addend", dsl_remote_mgmt_utils_NumberToIntAdd, 0xFFFFFFFF, 4, 3, 500, 500},
    {"intadd_size_8_stores_addend", dsl_remote_mgmt_utils_NumberToIntAdd, 7, 8, 8, 500, 500},
    {"boolean_high_byte_counts", dsl_remote_mgmt_utils_NumberToBoolean, 0x0100, 2, 2, 0, 1},
    {"boolean_zero_word", dsl_remote_mgmt_utils_NumberToBoolean, 0, 4, 4, 0, 0},
    {"boolean_ignores_arg", dsl_remote_mgmt_utils_NumberToBoolean, 0, 4, 4, 5, 0},
    {"boolean_1byte", dsl_remote_mgmt_utils_NumberToBoolean, 0x80, 1, 1, 0, 1},
    {"boolean_top_bit_of_word", dsl_remote_mgmt_utils_NumberToBoolean, 0x80000000u, 4, 4, 0, 1},
    {"boolean_size_8_stores_0", dsl_remote_mgmt_utils_NumberToBoolean, 7, 8, 8, 0, 0},
};

TEST(ScalarConverters, StoreOneWordFromEachSourceWidth) {
    for (const ScalarCase &c : kScalarCases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> src = source(number_bytes(c.value, c.width));
        Field f(4, 0xEE);  // the word is always stored, zero included
        DslRemoteMgmtMapEntry r = row(c.srcSize, 4, c.converter, number(c.arg));
        // The return value is 0 for unsupported sizes as well, so the stored word is the one place
        // where such a case shows.
        EXPECT_EQ(0, c.converter(&r, src.data(), f.record()));
        EXPECT_EQ(c.expected, f.word());
        EXPECT_TRUE(f.guards_intact());
    }
}

// ---- text converters --------------------------------------------------------

TEST(StringToString, CutsToOneLessThanTheFieldAndNeverWritesTheLastByte) {
    // The source has no terminator within its 70 characters, so the end of the copy has to come
    // from the sizes in the row: 64 source bytes, and 65 - 1 places in the field.
    const std::string seventy(70, 'x');
    std::vector<uint8_t> src = source(std::vector<uint8_t>(seventy.begin(), seventy.end()));
    DslRemoteMgmtMapEntry r = row(64, 65, dsl_remote_mgmt_utils_StringToString, number(0));

    // In a zeroed field the result is a terminated text, because byte 64 was zero beforehand. The
    // preset field below shows that the converter did not put that zero there, so a caller has to
    // clear the record first.
    Field zeroed(65);
    dsl_remote_mgmt_utils_StringToString(&r, src.data(), zeroed.record());
    EXPECT_EQ(std::string(64, 'x') + '\0', zeroed.raw());

    Field preset(65, 0xEE);
    dsl_remote_mgmt_utils_StringToString(&r, src.data(), preset.record());
    EXPECT_EQ(0xEE, preset.data()[64]);
    EXPECT_TRUE(preset.guards_intact());
}

// The 10 bytes split into 3 characters, 6 NULs and a last byte that keeps its 0xEE. The two 'z'
// after the terminator must not be copied although the row's source size of 6 covers them.
TEST(StringToString, PadsAShortTextWithNuls) {
    std::vector<uint8_t> src = source({'a', 'b', 'c', 0, 'z', 'z'});
    DslRemoteMgmtMapEntry r = row(6, 10, dsl_remote_mgmt_utils_StringToString, number(0));
    Field f(10, 0xEE);
    dsl_remote_mgmt_utils_StringToString(&r, src.data(), f.record());
    EXPECT_EQ(std::string("abc") + std::string(6, '\0') + '\xEE', f.raw());
    EXPECT_TRUE(f.guards_intact());
}

// The place kept free for the last byte makes size 0 a special case: 0 - 1 in uint32_t is
// 4294967295, a length that would overrun the record. Any write would land in the guards, which
// touch here.
TEST(StringToString, ZeroSizedFieldIsLeftAlone) {
    std::vector<uint8_t> src = source({'a', 0});
    DslRemoteMgmtMapEntry r = row(2, 0, dsl_remote_mgmt_utils_StringToString, number(0));
    Field f(0);
    dsl_remote_mgmt_utils_StringToString(&r, src.data(), f.record());
    EXPECT_TRUE(f.guards_intact());
}

const char *const kDataPathTexts[] = {"Fast", "Interleaved", "None"};
// The count bounds the index, so 0 to 2 are valid and 3 is the first index out of range.
const DslRemoteMgmtStringMap kDataPath = {.texts = kDataPathTexts, .count = 3};
// The first text has 17 characters, more than the 9-byte field it is copied into; the second is
// empty, which is a valid entry and not the same as an index out of range.
const char *const kLongTexts[] = {"UNDEFINED PROFILE", ""};
const DslRemoteMgmtStringMap kLong = {.texts = kLongTexts, .count = 2};

struct MapCase {
    const char *name;
    const DslRemoteMgmtStringMap *map;
    uint64_t index;
    uint32_t width;
    uint32_t srcSize;
    uint32_t dstSize;
    std::string expected;  // the whole field; preset bytes are 0xEE
};

// A valid index writes the whole field: "Interleaved" is 11 characters, so 6 NULs follow in 17
// bytes. A text as long as the field or longer leaves no terminator, so readers must bound their
// length. An index of 0x100 has a zero low byte and would give "Fast" if it were cut to 8 bits.
// The cases with sizes 3 and 8 use index 0, a valid one, so the untouched field there is due to
// the size alone.
const MapCase kMapCases[] = {
    {"text_then_nuls", &kDataPath, 1, 1, 1, 17, std::string("Interleaved") + std::string(6, '\0')},
    {"index_at_count_writes_nothing", &kDataPath, 3, 1, 1, 17, std::string(17, '\xEE')},
    {"index_255_writes_nothing", &kDataPath, 255, 1, 1, 17, std::string(17, '\xEE')},
    {"2byte_index", &kDataPath, 2, 2, 2, 8, std::string("None") + std::string(4, '\0')},
    {"4byte_index_read_whole", &kDataPath, 0x100, 4, 4, 8, std::string(8, '\xEE')},
    {"4byte_index_in_range", &kDataPath, 0, 4, 4, 8, std::string("Fast") + std::string(4, '\0')},
    {"size_3_writes_nothing", &kDataPath, 0, 4, 3, 8, std::string(8, '\xEE')},
    {"size_8_writes_nothing", &kDataPath, 0, 8, 8, 8, std::string(8, '\xEE')},
    {"long_text_fills_field_without_terminator", &kLong, 0, 1, 1, 9, "UNDEFINED"},
    {"empty_text_clears_field", &kLong, 1, 1, 1, 5, std::string(5, '\0')},
    {"text_of_field_length_has_no_terminator", &kDataPath, 0, 1, 1, 4, "Fast"},
};

TEST(NumberToStringWithMap, CopiesTheTextForAnIndexInRange) {
    for (const MapCase &c : kMapCases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> src = source(number_bytes(c.index, c.width));
        Field f(c.dstSize, 0xEE);
        DslRemoteMgmtMapEntry r =
            row(c.srcSize, c.dstSize, dsl_remote_mgmt_utils_NumberToStringWithMap, table(c.map));
        // An index out of range is not reported as an error: it also returns 0, and the caller can
        // tell it just from the unchanged field.
        EXPECT_EQ(0, dsl_remote_mgmt_utils_NumberToStringWithMap(&r, src.data(), f.record()));
        EXPECT_EQ(c.expected, f.raw());
        EXPECT_TRUE(f.guards_intact());
    }
}

// ---- list converters --------------------------------------------------------

std::vector<uint8_t> u16_bytes(const std::vector<uint16_t> &values) {
    // The elements are laid out in host order, the order in which the converter has to read them
    // back.
    std::vector<uint8_t> b(values.size() * 2);
    std::memcpy(b.data(), values.data(), b.size());
    return b;
}

struct ListCase {
    const char *name;
    // May hold more bytes than srcSize tells the converter, so that reading beyond the row's size
    // would change the text.
    std::vector<uint8_t> data;  // the source bytes
    uint32_t srcSize;
    uint32_t dstSize;
    std::string expected;  // the text, up to its terminator or the field's end
};

TEST(U16ArrayToString, ListsElementsAndCutsLikeSnprintf) {
    const std::vector<uint8_t> five_max = u16_bytes({65535, 65535, 65535, 65535, 65535});
    // Each 65535 with its comma takes 6 bytes. In 25 bytes four of them use 24, and the fifth
    // finds one byte, enough for the terminator, so the text ends in a comma. In 20 bytes three
    // use 18, which leaves one digit and the terminator. With a source size of 7, 7 / 2 gives 3
    // elements and the fourth value is not listed.
    const ListCase cases[] = {
        {"fits", u16_bytes({1, 22, 333}), 6, 25, "1,22,333"},
        {"odd_last_byte_ignored", u16_bytes({1, 22, 333, 9}), 7, 25, "1,22,333"},
        {"last_element_finds_one_byte", five_max, 10, 25, "65535,65535,65535,65535,"},
        {"cut_inside_element", five_max, 10, 20, "65535,65535,65535,6"},
        {"every_length", u16_bytes({0, 9, 10, 99, 100, 999, 1000, 9999, 10000, 65535}), 20, 64,
         "0,9,10,99,100,999,1000,9999,10000,65535"},
        {"single_element", u16_bytes({4711}), 2, 8, "4711"},
        {"single_element_cut", u16_bytes({4711}), 2, 3, "47"},
        {"one_byte_field", u16_bytes({4711, 1}), 4, 1, ""},
    };
    for (const ListCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> src = source(c.data);
        Field f(c.dstSize);
        DslRemoteMgmtMapEntry r = row(c.srcSize, c.dstSize, dsl_remote_mgmt_utils_U16ArrayToString, number(0));
        EXPECT_EQ(0, dsl_remote_mgmt_utils_U16ArrayToString(&r, src.data(), f.record()));
        EXPECT_EQ(c.expected, f.text());
        // Each expected text is shorter than its field, so this index stays inside it. The field
        // starts zeroed, so the check shows that the end was not overwritten, not who wrote the
        // terminator.
        EXPECT_EQ('\0', f.data()[c.expected.size()]) << "the text ends inside the field";
        EXPECT_TRUE(f.guards_intact());
    }
}

TEST(U16ArrayToString, NothingToListOrNoSpaceWritesNothing) {
    std::vector<uint8_t> src = source(u16_bytes({1, 2}));
    // A source size of 1 is less than one element and counts as an empty list. None of the three
    // cases stores even a terminator, so the text a caller sees is what the field held before.
    const struct {
        uint32_t srcSize, dstSize;
    } cases[] = {{0, 8}, {1, 8}, {4, 0}};
    for (const auto &[srcSize, dstSize] : cases) {
        Field f(dstSize, 0xEE);
        DslRemoteMgmtMapEntry r = row(srcSize, dstSize, dsl_remote_mgmt_utils_U16ArrayToString, number(0));
        dsl_remote_mgmt_utils_U16ArrayToString(&r, src.data(), f.record());
        EXPECT_EQ(std::string(dstSize, '\xEE'), f.raw());
        EXPECT_TRUE(f.guards_intact());
    }
}

TEST(U8ArrayToString, ListsBytes) {
    // The second case needs 11 characters for its full text but has room for 6 and a terminator,
    // which gives "255,25". In the third, "1,2," uses 4 of the 5 bytes and leaves the last element
    // room for the terminator alone.
    const ListCase cases[] = {
        {"every_length", {0, 9, 10, 99, 100, 255}, 6, 32, "0,9,10,99,100,255"},
        {"cut_inside_element", {255, 255, 255}, 3, 7, "255,25"},
        {"last_element_finds_one_byte", {1, 2, 3}, 3, 5, "1,2,"},
    };
    for (const ListCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> src = source(c.data);
        Field f(c.dstSize);
        DslRemoteMgmtMapEntry r = row(c.srcSize, c.dstSize, dsl_remote_mgmt_utils_U8ArrayToString, number(0));
        dsl_remote_mgmt_utils_U8ArrayToString(&r, src.data(), f.record());
        EXPECT_EQ(c.expected, f.text());
        EXPECT_TRUE(f.guards_intact());
    }
}

// 512 elements of 3 digits are 1536 bytes, 511 commas make 2047 and the terminator makes 2048.
// This is the longest text that 512 bytes can give, so a field of that size never cuts one.
TEST(U8ArrayToString, FiveHundredTwelveMaximaFillExactly2048Bytes) {
    std::vector<uint8_t> src = source(std::vector<uint8_t>(512, 255));
    Field f(2048, 0xEE);
    DslRemoteMgmtMapEntry r = row(512, 2048, dsl_remote_mgmt_utils_U8ArrayToString, number(0));
    dsl_remote_mgmt_utils_U8ArrayToString(&r, src.data(), f.record());
    std::string expected;
    for (int i = 0; i < 511; ++i) expected += "255,";
    expected += "255";
    expected += '\0';
    EXPECT_EQ(expected, f.raw());
    EXPECT_TRUE(f.guards_intact());
}

TEST(PrintMap, ListsTheMapsTexts) {
    const char *const abc[] = {"a", "b", "c"};
    const DslRemoteMgmtStringMap map = {.texts = abc, .count = 3};
    // Here srcSize is a number of entries, not of bytes, and the map's own count limits it: 9
    // entries asked of a map of 3 list 3. Four bytes hold "a,b" and a terminator, so the second
    // comma is what gets cut.
    struct {
        uint32_t srcSize, dstSize;
        const char *expected;
    } cases[] = {
        {3, 6, "a,b,c"}, {3, 4, "a,b"}, {2, 10, "a,b"}, {9, 10, "a,b,c"}, {3, 2, "a"}, {3, 1, ""},
    };
    // The texts come from the map in the row's argument. This one byte ends before the row's
    // source offset of 3, so the test relies on the converter not reading its source.
    std::vector<uint8_t> unused(1);
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.srcSize << " entries into " << c.dstSize << " bytes");
        Field f(c.dstSize);
        DslRemoteMgmtMapEntry r = row(c.srcSize, c.dstSize, dsl_remote_mgmt_utils_printMap, table(&map));
        dsl_remote_mgmt_utils_printMap(&r, unused.data(), f.record());
        EXPECT_EQ(c.expected, f.text());
        EXPECT_TRUE(f.guards_intact());
    }
}

// ---- hexadecimal converters -------------------------------------------------

constexpr char kNoSpaceLine[] = "[RMGMT UTILS][ERR]converting data failed! No space left!\n";

// g_LoggingFD pointed at a temporary file for the test's duration.
class LogCapture {
public:
    // From here on, messages written through the global stream land in the file. Two captures must
    // not overlap, since the destructor sets the global to null and does not restore an earlier
    // stream.
    LogCapture() : file_(std::tmpfile()) { g_LoggingFD = file_; }
    // The global is cleared before the file is closed, so it does not point at a closed stream.
    // The test without a log stream depends on this null.
    ~LogCapture() {
        g_LoggingFD = nullptr;
        std::fclose(file_);
    }
    // Returns everything logged since construction, not just what is new. Reading up to the end of
    // the file leaves the position there, so later messages are appended and the stream may switch
    // from reading back to writing.
    std::string text() {
        std::fflush(file_);
        std::rewind(file_);
        std::string s;
        char buf[256];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, file_)) > 0) s.append(buf, n);
        return s;
    }

private:
    FILE *file_;
};

const std::vector<uint8_t> kVendorId = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};

TEST(UCharArrayToHex, WindowFitsExactly) {
    LogCapture log;
    // Selects source bytes 2 to 5, which are 56 78 9A BC. Their 8 digits and a terminator need
    // exactly the 9 bytes of the field.
    const DslRemoteMgmtConvData window = {.offset = 2, .length = 4};
    std::vector<uint8_t> src = source(kVendorId);
    Field f(9, 0xEE);
    DslRemoteMgmtMapEntry r = row(8, 9, dsl_remote_mgmt_utils_UCharArrayToHex, table(&window));
    dsl_remote_mgmt_utils_UCharArrayToHex(&r, src.data(), f.record());
    EXPECT_EQ(std::string("56789ABC") + '\0', f.raw());
    EXPECT_TRUE(f.guards_intact());
    EXPECT_EQ("", log.text());
}

TEST(UCharArrayToHex, WindowWithoutSpaceIsCutAndLoggedOnce) {
    LogCapture log;
    const DslRemoteMgmtConvData window = {.offset = 2, .length = 4};
    std::vector<uint8_t> src = source(kVendorId);
    // One byte short of the 9 needed, so the cut falls inside the last source byte: BC loses its
    // second digit, and the terminator keeps its place.
    Field f(8, 0xEE);
    DslRemoteMgmtMapEntry r = row(8, 8, dsl_remote_mgmt_utils_UCharArrayToHex, table(&window));
    dsl_remote_mgmt_utils_UCharArrayToHex(&r, src.data(), f.record());
    EXPECT_EQ(std::string("56789AB") + '\0', f.raw());
    EXPECT_TRUE(f.guards_intact());
    EXPECT_EQ(kNoSpaceLine, log.text());
    // Pins the length of the message, newline included, which the next test uses to count
    // messages.
    EXPECT_EQ(57u, log.text().size());
}

TEST(UCharArrayToHex, WholeSourceWithoutWindow) {
    LogCapture log;
    std::vector<uint8_t> src = source({0x00, 0x0F, 0xA0});
    // Three bytes need 6 digits and a terminator, so 7 is the smallest field that logs nothing.
    // The cut is by digit, not by byte: 6 places give "000FA". A field of 1 gets the terminator
    // alone, and a field of 0 gets nothing but is still logged.
    struct {
        uint32_t dstSize;
        std::string expected;  // whole field, preset 0xEE
        bool logged;
    } cases[] = {
        {7, std::string("000FA0") + '\0', false},
        {8, std::string("000FA0") + '\0' + '\xEE', false},
        {6, std::string("000FA") + '\0', true},
        {5, std::string("000F") + '\0', true},
        {1, std::string(1, '\0'), true},
        {0, "", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "into " << c.dstSize << " bytes");
        // One capture serves all the cases and its text keeps growing, so each case measures the
        // difference. A cut must add one message of 57 bytes and a fit must add none.
        size_t before = log.text().size();
        Field f(c.dstSize, 0xEE);
        DslRemoteMgmtMapEntry r = row(3, c.dstSize, dsl_remote_mgmt_utils_UCharArrayToHex, table(nullptr));
        dsl_remote_mgmt_utils_UCharArrayToHex(&r, src.data(), f.record());
        EXPECT_EQ(c.expected, f.raw());
        EXPECT_TRUE(f.guards_intact());
        EXPECT_EQ(c.logged ? 57u : 0u, log.text().size() - before);
    }
}

// The list of bytes can be empty in two ways: a row size of 0 without a window, or a window of
// length 0 over a row that has 8 bytes. Neither stores a terminator, and neither counts as missing
// space.
TEST(UCharArrayToHex, NoBytesWriteNothingAndLogNothing) {
    LogCapture log;
    std::vector<uint8_t> src = source(kVendorId);
    const DslRemoteMgmtConvData empty = {.offset = 2, .length = 0};
    Field f(4, 0xEE);
    DslRemoteMgmtMapEntry by_size = row(0, 4, dsl_remote_mgmt_utils_UCharArrayToHex, table(nullptr));
    DslRemoteMgmtMapEntry by_window = row(8, 4, dsl_remote_mgmt_utils_UCharArrayToHex, table(&empty));
    dsl_remote_mgmt_utils_UCharArrayToHex(&by_size, src.data(), f.record());
    dsl_remote_mgmt_utils_UCharArrayToHex(&by_window, src.data(), f.record());
    EXPECT_EQ(std::string(4, '\xEE'), f.raw());
    EXPECT_EQ("", log.text());
}

TEST(UCharArrayToHex, NoSpaceWithoutALogStreamStillCuts) {
    // Stops the test if a stream is still set, since the case of missing space with nowhere to log
    // would then not be reached.
    ASSERT_EQ(nullptr, g_LoggingFD);
    std::vector<uint8_t> src = source(kVendorId);
    Field f(3);
    DslRemoteMgmtMapEntry r = row(8, 3, dsl_remote_mgmt_utils_UCharArrayToHex, table(nullptr));
    dsl_remote_mgmt_utils_UCharArrayToHex(&r, src.data(), f.record());
    EXPECT_EQ("12", f.text());
    EXPECT_TRUE(f.guards_intact());
}

TEST(U32ToHex, WritesTheWordMostSignificantByteFirst) {
    std::vector<uint8_t> src = source(number_bytes(0x0A0B0C0D, 4));
    // The digits follow the value and not its layout in memory; on a little-endian host the source
    // bytes are 0D 0C 0B 0A. Eight digits and a terminator need 9 bytes, a larger field keeps its
    // remaining bytes, and 5 bytes hold the two upper bytes of the word.
    struct {
        uint32_t dstSize;
        std::string expected;  // whole field, preset 0xEE
    } cases[] = {
        {9, std::string("0A0B0C0D") + '\0'},
        {12, std::string("0A0B0C0D") + '\0' + "\xEE\xEE\xEE"},
        {5, std::string("0A0B") + '\0'},
        {1, std::string(1, '\0')},
        {0, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "into " << c.dstSize << " bytes");
        Field f(c.dstSize, 0xEE);
        DslRemoteMgmtMapEntry r = row(4, c.dstSize, dsl_remote_mgmt_utils_U32ToHex, number(0));
        dsl_remote_mgmt_utils_U32ToHex(&r, src.data(), f.record());
        EXPECT_EQ(c.expected, f.raw());
        EXPECT_TRUE(f.guards_intact());
    }
}

// ---- conditional converter --------------------------------------------------

// A port block with the trained mode at byte 2 and a word at 8.
std::vector<uint8_t> block_with(uint8_t trainedMode, uint32_t word) {
    std::vector<uint8_t> b(16, 0);
    b[2] = trainedMode;
    std::memcpy(b.data() + 8, &word, 4);
    return b;
}

// Uses the block's own offset of 8 in place of kSrcOffset, because the converter also needs the
// mode byte, which it finds from the start of the block. The row keeps just a pointer to the
// check, so the check must outlive it.
DslRemoteMgmtMapEntry guarded_row(const DslRemoteMgmtTrainedModeCheck *check) {
    return {.srcOffset = 8, .srcSize = 4, .dstOffset = kGuard, .dstSize = 4,
            .converter = dsl_remote_mgmt_utils_checkTrainedModeGE, .arg = table(check)};
}

TEST(CheckTrainedModeGE, ConvertsOnlyFromTheMinimumMode) {
    const DslRemoteMgmtTrainedModeCheck sra = {
        .minTrainedMode = 5, .converter = dsl_remote_mgmt_utils_NumberToBoolean, .arg = number(0)};
    // Only the low 8 bits of the minimum take part.
    const DslRemoteMgmtTrainedModeCheck wide = {
        .minTrainedMode = 0x105, .converter = dsl_remote_mgmt_utils_NumberToBoolean, .arg = number(0)};
    // The field is preset so that a skipped conversion (0xEEEEEEEE) differs from a converted zero
    // (0). The minimum 0x105 acts as 5: mode 5 converts, which it would not if compared with 261,
    // and mode 4 does not.
    struct {
        const char *name;
        const DslRemoteMgmtTrainedModeCheck *check;
        uint8_t trainedMode;
        uint32_t word;
        uint32_t expected;  // field preset to 0xEEEEEEEE
    } cases[] = {
        {"below_minimum_leaves_field", &sra, 4, 1, 0xEEEEEEEE},
        {"at_minimum_converts", &sra, 5, 1, 1},
        {"above_minimum_converts_zero", &sra, 6, 0, 0},
        {"mode_255", &sra, 255, 7, 1},
        {"low_8_bits_of_minimum", &wide, 5, 1, 1},
        {"low_8_bits_of_minimum_below", &wide, 4, 1, 0xEEEEEEEE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> block = block_with(c.trainedMode, c.word);
        Field f(4, 0xEE);
        DslRemoteMgmtMapEntry r = guarded_row(c.check);
        dsl_remote_mgmt_utils_checkTrainedModeGE(&r, block.data(), f.record());
        EXPECT_EQ(c.expected, f.word());
        EXPECT_TRUE(f.guards_intact());
    }
}

// What the inner converter was handed.
DslRemoteMgmtMapEntry g_seen_row;
const uint8_t *g_seen_src;
uint8_t *g_seen_dst;
// Returns 42 rather than the usual 0, so the test can see that the outer converter passes on the
// inner result.
int spy(const DslRemoteMgmtMapEntry *r, const uint8_t *src, uint8_t *dst) {
    g_seen_row = *r;
    g_seen_src = src;
    g_seen_dst = dst;
    return 42;
}

TEST(CheckTrainedModeGE, InnerConverterGetsTheRowWithTheChecksArgument) {
    // Just its address matters: it is a pointer that differs from the check, so the two arguments
    // cannot be confused.
    static const int inner_table = 0;
    const DslRemoteMgmtTrainedModeCheck check = {.minTrainedMode = 1, .converter = spy, .arg = table(&inner_table)};
    std::vector<uint8_t> block = block_with(1, 0);
    Field f(4);
    const DslRemoteMgmtMapEntry r = guarded_row(&check);
    EXPECT_EQ(42, dsl_remote_mgmt_utils_checkTrainedModeGE(&r, block.data(), f.record()));
    EXPECT_EQ(r.srcOffset, g_seen_row.srcOffset);
    EXPECT_EQ(r.srcSize, g_seen_row.srcSize);
    EXPECT_EQ(r.dstOffset, g_seen_row.dstOffset);
    EXPECT_EQ(r.dstSize, g_seen_row.dstSize);
    // The argument is the one thing expected to differ between the two rows: the outer row points
    // to the check, while the inner converter gets the check's own argument. Offsets, sizes and
    // both base addresses go through unchanged.
    EXPECT_EQ(&inner_table, g_seen_row.arg.table);
    EXPECT_EQ(block.data(), g_seen_src);
    EXPECT_EQ(f.record(), g_seen_dst);
    EXPECT_EQ(&check, r.arg.table) << "the row itself is not changed";
}

TEST(CheckTrainedModeGE, InnerScalingUsesTheChecksFactor) {
    // With a minimum of 0 even mode 0 passes. The word 14 times the check's factor 3 gives 42;
    // without the change of argument, the inner converter would take the outer row's pointer as
    // its factor.
    const DslRemoteMgmtTrainedModeCheck check = {
        .minTrainedMode = 0, .converter = dsl_remote_mgmt_utils_NumberToUInt, .arg = number(3)};
    std::vector<uint8_t> block = block_with(0, 14);
    Field f(4);
    DslRemoteMgmtMapEntry r = guarded_row(&check);
    EXPECT_EQ(0, dsl_remote_mgmt_utils_checkTrainedModeGE(&r, block.data(), f.record()));
    EXPECT_EQ(42u, f.word());
}

}  // namespace
