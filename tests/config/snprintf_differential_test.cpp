// The table-driven converters against the one-snprintf-per-element
// formulation: over many inputs and every field size around the text's
// length, both must leave the same bytes in the whole destination buffer,
// the guard bytes around the field and the bytes after the terminator
// included.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "config/line_converters.h"
#include "dslremotemgmt.h"
#include "support/snprintf_reference.h"
#include "support/number_list.h"

namespace {

// Each test builds source rows, and same_bytes runs the library's converter and its reference from
// snprintf_ref over two identical buffers and compares them whole. EXPECT_SAME_FOR_ALL_SIZES
// repeats that for a range of field sizes, while tests with long lists or a log to measure loop by
// themselves. Random rows come from generators with fixed seeds, so a failing row comes back on
// the next run. The hex test also shares the library's log stream and a report counter, which it
// sets up first and clears at the end.
constexpr uint32_t kGuard = 16;
// Two- and four-byte values therefore start at an odd offset in the source buffer, so a converter
// cannot count on their alignment.
constexpr uint32_t kSrcOffset = 5;  // odd on purpose

// Owns its source bytes, but arg may hold a bare pointer to a table, which must outlive the Input.
struct Input {
    std::vector<uint8_t> src;  // the source at kSrcOffset
    uint32_t srcSize;
    DslRemoteMgmtArg arg;
};

// srcSize is independent of data.size(), so a test can pass an odd size or a bare entry count. The
// five bytes before the data and the eight after it are 0xCC, so a converter that reads outside
// the data picks up recognizable values.
Input input(const std::vector<uint8_t> &data, uint32_t srcSize, DslRemoteMgmtArg arg = {.number = 0}) {
    Input in{std::vector<uint8_t>(kSrcOffset + data.size() + 8, 0xCC), srcSize, arg};
    // An empty vector may return a null data(), which memcpy must not be given even for zero
    // bytes.
    if (!data.empty()) std::memcpy(in.src.data() + kSrcOffset, data.data(), data.size());
    return in;
}

std::string hex_dump(const std::vector<uint8_t> &b) {
    std::string s;
    // Two hex digits, the space and the terminator fill the four bytes exactly.
    char two[4];
    for (uint8_t c : b) {
        std::snprintf(two, sizeof two, "%02X ", c);
        s += two;
    }
    return s;
}

// Both converters over the same row into buffers preset alike (guards 0xA5,
// the field `fill`).
testing::AssertionResult same_bytes(DslRemoteMgmtConverter fast, DslRemoteMgmtConverter ref,
                                    const Input &in, uint32_t dstSize, uint8_t fill) {
    // One row serves both calls. They are made directly through fast and ref, so the test itself
    // never calls through row.converter.
    const DslRemoteMgmtMapEntry row = {.srcOffset = kSrcOffset, .srcSize = in.srcSize,
                                       .dstOffset = kGuard, .dstSize = dstSize,
                                       .converter = fast, .arg = in.arg};
    // Built piece by piece: no size sum that could wrap.
    std::vector<uint8_t> a(kGuard, 0xA5);
    a.insert(a.end(), dstSize, fill);
    a.insert(a.end(), kGuard, 0xA5);
    // Copied before either converter runs, so any later difference comes from the converters
    // alone.
    std::vector<uint8_t> b = a;
    fast(&row, in.src.data(), a.data());
    ref(&row, in.src.data(), b.data());
    // Equality covers the guards too, so a stray write within 16 bytes of either end of the field
    // shows up unless both converters make the same one.
    if (a == b) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "srcSize " << in.srcSize << ", dstSize " << dstSize
                                       << ", fill " << int{fill} << "\n   fast: " << hex_dump(a)
                                       << "\n    ref: " << hex_dump(b);
}

// Every field size from 0 to a few bytes past `longest`, field zeroed (as the
// getters leave it) and field preset.
#define EXPECT_SAME_FOR_ALL_SIZES(fast, ref, in, longest)                        \
    for (uint32_t size = 0; size <= (longest) + 3; ++size) {                     \
        ASSERT_TRUE(same_bytes(fast, ref, in, size, 0x00));                      \
        ASSERT_TRUE(same_bytes(fast, ref, in, size, 0x5A));                      \
    }

// Keeps the host's byte order, as the values would lie in memory.
std::vector<uint8_t> u16_bytes(const std::vector<uint16_t> &values) {
    std::vector<uint8_t> b(values.size() * 2);
    std::memcpy(b.data(), values.data(), b.size());
    return b;
}

// Used only for its length, which tells how large a field the full text needs; callers add one for
// the terminator.
std::string joined(const std::vector<std::string> &parts) {
    std::string s;
    for (const std::string &part : parts) test_lists::append_item(s, part);
    return s;
}

// A number with a random count of decimal digits, so that every length occurs.
uint32_t random_number(std::mt19937 &rng, uint32_t max) {
    static const uint32_t kTop[] = {9, 99, 999, 9999, 99999};
    // Picks the digit count first, because a plain draw up to 65535 would rarely give short
    // numbers. With max 255 the tops become 9, 99, 255, 255 and 255, and the result can equal the
    // top.
    uint32_t top = kTop[rng() % 5];
    if (top > max) top = max;
    return rng() % (top + 1);
}

TEST(SnprintfDifferential, U16ArrayToString) {
    std::vector<std::vector<uint16_t>> lists = {
        {1, 22, 333},
        {65535, 65535, 65535, 65535, 65535},
        {0},
        {0, 0, 0},
        {9, 10, 99, 100, 999, 1000, 9999, 10000, 65535},
    };
    std::mt19937 rng(1);
    for (int i = 0; i < 200; ++i) {
        // One to twelve values, so the random lists are never empty.
        std::vector<uint16_t> l(1 + rng() % 12);
        for (auto &v : l) v = static_cast<uint16_t>(random_number(rng, 65535));
        lists.push_back(l);
    }
    for (const auto &l : lists) {
        std::vector<std::string> parts;
        for (uint16_t v : l) parts.push_back(std::to_string(v));
        uint32_t longest = static_cast<uint32_t>(joined(parts).size()) + 1;
        auto bytes = u16_bytes(l);
        // The macro evaluates its input argument anew for every comparison, so each one gets a
        // fresh source buffer. A mismatch ends the whole test at the first failing size.
        EXPECT_SAME_FOR_ALL_SIZES(dsl_remote_mgmt_utils_U16ArrayToString, snprintf_ref::U16ArrayToString,
                                  input(bytes, static_cast<uint32_t>(bytes.size())), longest);
        // An odd size drops the last byte of the array.
        EXPECT_SAME_FOR_ALL_SIZES(dsl_remote_mgmt_utils_U16ArrayToString, snprintf_ref::U16ArrayToString,
                                  input(bytes, static_cast<uint32_t>(bytes.size()) - 1), longest);
    }
}

TEST(SnprintfDifferential, U16ArrayToStringLongLists) {
    std::mt19937 rng(2);
    std::vector<uint16_t> maxima(1280, 65535), mixed(1280);
    for (auto &v : mixed) v = static_cast<uint16_t>(random_number(rng, 65535));
    for (const auto *l : {&maxima, &mixed}) {
        auto bytes = u16_bytes(*l);
        Input in = input(bytes, static_cast<uint32_t>(bytes.size()));
        // Only chosen sizes are run, as each buffer is thousands of bytes long. They cluster
        // around 2560, the source's byte count (1280 values of two bytes), and around 7680, which
        // is six bytes a value: five digits of 65535 and one more.
        for (uint32_t size : {1u, 2u, 5u, 6u, 7u, 100u, 2559u, 2560u, 2561u, 4096u, 7679u, 7680u, 7681u, 8000u})
            ASSERT_TRUE(same_bytes(dsl_remote_mgmt_utils_U16ArrayToString,
                                   snprintf_ref::U16ArrayToString, in, size, 0x5A));
    }
}

TEST(SnprintfDifferential, U8ArrayToString) {
    std::vector<std::vector<uint8_t>> lists = {
        {0}, {255, 255, 255}, {0, 9, 10, 99, 100, 255}, {1, 2, 3}, {7, 7, 7, 7, 7, 7, 7},
    };
    std::mt19937 rng(3);
    for (int i = 0; i < 300; ++i) {
        std::vector<uint8_t> l(1 + rng() % 12);
        for (auto &v : l) v = static_cast<uint8_t>(random_number(rng, 255));
        lists.push_back(l);
    }
    for (const auto &l : lists) {
        std::vector<std::string> parts;
        for (uint8_t v : l) parts.push_back(std::to_string(v));
        uint32_t longest = static_cast<uint32_t>(joined(parts).size()) + 1;
        EXPECT_SAME_FOR_ALL_SIZES(dsl_remote_mgmt_utils_U8ArrayToString, snprintf_ref::U8ArrayToString,
                                  input(l, static_cast<uint32_t>(l.size())), longest);
    }
}

TEST(SnprintfDifferential, U8ArrayToStringLongLists) {
    std::mt19937 rng(4);
    std::vector<uint8_t> maxima(512, 255), mixed(512), small(512);
    for (auto &v : mixed) v = static_cast<uint8_t>(random_number(rng, 255));
    for (auto &v : small) v = static_cast<uint8_t>(rng() % 10);
    // 2048 is four bytes for each of the 512 values, enough for three digits and one more. The
    // one-digit list needs far less, so many of its sizes test a field much larger than the text.
    for (const auto *l : {&maxima, &mixed, &small})
        EXPECT_SAME_FOR_ALL_SIZES(dsl_remote_mgmt_utils_U8ArrayToString, snprintf_ref::U8ArrayToString,
                                  input(*l, 512), 2048u);
}

TEST(SnprintfDifferential, PrintMap) {
    const char *const abc[] = {"a", "b", "c"};
    // Empty texts at the start and in the middle exercise the joining where an entry adds no
    // characters.
    const char *const gaps[] = {"", "x", "", "", "yz"};
    const char *const rtx[] = {
        "NOT_IN_USE_REASON_UNDEFINED", "RTX_IN_USE", "RTX_NOT_IN_USE_FORBIDDEN",
        "NOT_IN_USE_NOT_SUPPORTED_XTUC", "NOT_IN_USE_NOT_SUPPORTED_XTUR",
        "NOT_IN_USE_NOT_SUPPORTED_XTUC_NOR_XTUR",
    };
    const DslRemoteMgmtStringMap maps[] = {
        {.texts = abc, .count = 3}, {.texts = gaps, .count = 5}, {.texts = rtx, .count = 6}};
    for (const auto &map : maps) {
        std::vector<std::string> all(map.texts, map.texts + map.count);
        uint32_t longest = static_cast<uint32_t>(joined(all).size()) + 1;
        // srcSize carries the entry count here and the source holds nothing but filler. The count
        // runs from none to one past the table's own count, so the limit set by map.count is
        // exercised as well.
        for (uint32_t entries = 0; entries <= map.count + 1; ++entries) {
            EXPECT_SAME_FOR_ALL_SIZES(dsl_remote_mgmt_utils_printMap, snprintf_ref::printMap,
                                      input({}, entries, {.table = &map}), longest);
        }
    }
}

// Counts the library's no-space lines in a temporary log and the
// reference's reports, so that both can be compared too.
int g_ref_reports = 0;
void count_ref_report() { ++g_ref_reports; }

TEST(SnprintfDifferential, UCharArrayToHex) {
    FILE *log = std::tmpfile();
    ASSERT_NE(nullptr, log);
    g_LoggingFD = log;
    snprintf_ref::g_on_no_space = count_ref_report;

    std::mt19937 rng(5);
    std::vector<uint8_t> bytes(40);
    for (auto &b : bytes) b = static_cast<uint8_t>(rng());
    // Declared before inputs, whose rows keep pointers into this array.
    const DslRemoteMgmtConvData windows[] = {{0, 0}, {2, 4}, {0, 2}, {6, 2}, {0, 16}, {5, 32}};

    std::vector<Input> inputs;
    for (uint32_t n = 0; n <= 10; ++n) inputs.push_back(input(bytes, n, {.table = nullptr}));
    for (const auto &w : windows) inputs.push_back(input(bytes, 8, {.table = &w}));

    for (const Input &in : inputs) {
        // With a table the window's length decides how many bytes are converted; srcSize stays 8
        // for all of those rows.
        uint32_t count = in.arg.table ? static_cast<const DslRemoteMgmtConvData *>(in.arg.table)->length
                                      : in.srcSize;
        // Two digits a byte and the terminator need 2 * count + 1, so the loop ends two bytes
        // beyond an exact fit. For 10 bytes that is 21, and the sizes run to 23.
        for (uint32_t size = 0; size <= 2 * count + 3; ++size) {
            g_ref_reports = 0;
            // ftell counts buffered output too, so the difference is what this one call wrote,
            // without a flush.
            long before = std::ftell(log);
            ASSERT_TRUE(same_bytes(dsl_remote_mgmt_utils_UCharArrayToHex,
                                   snprintf_ref::UCharArrayToHex, in, size, 0x5A));
            long logged = std::ftell(log) - before;
            // The library must log exactly 57 bytes for each report of the reference, and nothing
            // when the reference reports nothing.
            ASSERT_EQ(g_ref_reports * 57L, logged) << count << " bytes into " << size;
            ASSERT_LE(g_ref_reports, 1);
        }
    }
    snprintf_ref::g_on_no_space = nullptr;
    // Cleared before the file is closed, so that the library is not left holding a closed stream.
    g_LoggingFD = nullptr;
    std::fclose(log);
}

TEST(SnprintfDifferential, U32ToHex) {
    std::mt19937 rng(6);
    // 0x0A0B0C0D has four different bytes, each with a leading zero digit, so swapped bytes or
    // lost padding would show.
    std::vector<uint32_t> words = {0, 0xFFFFFFFFu, 0x0A0B0C0Du, 0x80000001u};
    for (int i = 0; i < 100; ++i) words.push_back(static_cast<uint32_t>(rng()));
    for (uint32_t w : words) {
        std::vector<uint8_t> b(4);
        std::memcpy(b.data(), &w, 4);
        // 9 is eight hex digits and the terminator, so the sizes run from 0 to 12.
        EXPECT_SAME_FOR_ALL_SIZES(dsl_remote_mgmt_utils_U32ToHex, snprintf_ref::U32ToHex, input(b, 4), 9u);
    }
}

TEST(SnprintfDifferential, StandardsSupported) {
    std::vector<std::vector<uint8_t>> maps = {
        std::vector<uint8_t>(8, 0x00),
        std::vector<uint8_t>(8, 0xFF),
        {0x14, 0, 0, 0, 0, 0, 0, 0x02},
        {0, 0xFF, 0, 0, 0, 0, 0, 0},
    };
    // Sets each of the 64 bits alone, so that a wrong text for one bit cannot hide behind its
    // neighbours.
    for (int byte = 0; byte < 8; ++byte)
        for (int bit = 0; bit < 8; ++bit) {
            std::vector<uint8_t> m(8, 0);
            m[byte] = static_cast<uint8_t>(1u << bit);
            maps.push_back(m);
        }
    std::mt19937 rng(7);
    for (int i = 0; i < 100; ++i) {
        std::vector<uint8_t> m(8);
        for (auto &b : m) b = static_cast<uint8_t>(rng());
        maps.push_back(m);
    }
    // The field sizes run from 0 to 260 for every map.
    for (const auto &m : maps)
        EXPECT_SAME_FOR_ALL_SIZES(dsl_renmote_mgmt_tr69_config_standardsSupported,
                                  snprintf_ref::standardsSupported, input(m, 8), 257u);
}

}  // namespace
