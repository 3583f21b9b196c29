// The standard in use, the supported standards and the line times, each run
// through its own row of the config map over a plain port block.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "config/line_converters.h"
#include "dslremotemgmt.h"
#include "dslhost.h"
#include "support/port_image.h"
#include "support/seams.h"

namespace {

// Runs converters through rows of the real config map, so a wrong offset, size or argument in a
// row fails here as well as a wrong converter. A test fills a PortImage, run_rows() converts it
// into a zeroed record, and the field is compared, in the tests of the standards together with the
// rest of the record. One test calls a converter directly with its own row, because it needs field
// sizes the map does not have. The line time tests also set the time zone and both clocks, which
// the fixture puts back after each test.
constexpr uint32_t kStandardUsedRow = 1;
// These numbers are positions in the map, counted from 0, so a row inserted or moved in the map
// means changing them here.
constexpr uint32_t kCurrentDayStartRow = 14;
constexpr uint32_t kTotalTimeRow = 15;
constexpr uint32_t kStandardsSupportedRow = 44;
constexpr uint32_t kDslMgrUptimeRow = 79;

const DslRemoteMgmtMapEntry &config_row(uint32_t index) {
    uint32_t count = 0;
    const DslRemoteMgmtMapEntry *map = dsl_remote_mgmt_tr69_config_get_map(&count);
    EXPECT_LT(index, count);
    return map[index];
}

using dsltest::PortImage;

// Runs the given rows of the config map into a zeroed record.
DslTr69ConfigRecord run_rows(const PortImage &block, std::initializer_list<uint32_t> rows) {
    DslTr69ConfigRecord rec;
    // Clears every byte, padding included, since zero_outside() later looks at the raw bytes and
    // unset padding would fail it.
    std::memset(&rec, 0, sizeof rec);
    for (uint32_t i : rows) {
        const DslRemoteMgmtMapEntry &r = config_row(i);
        // Both pointers are base addresses, and the offsets in the row lead to the input and to
        // the field. Every row used here must return 0.
        EXPECT_EQ(0, r.converter(&r, block.bytes(), reinterpret_cast<uint8_t *>(&rec)));
    }
    return rec;
}

// All record bytes outside [offset, offset + size) are zero.
bool zero_outside(const DslTr69ConfigRecord &rec, size_t offset, size_t size) {
    const uint8_t *p = reinterpret_cast<const uint8_t *>(&rec);
    // The field is the half-open range from offset to offset + size, so the byte right behind it
    // already has to be zero.
    for (size_t i = 0; i < sizeof rec; ++i)
        if ((i < offset || i >= offset + size) && p[i] != 0) return false;
    return true;
}

// ---- standard used ----------------------------------------------------------

// The port block's codes as the DSL manager writes them. The cases below
// give them as numbers, so that a name that moved off its code fails here.
static_assert(DSL_TRAINED_MODE_T1_413 == 2 && DSL_TRAINED_MODE_G_DMT == 3 &&
              DSL_TRAINED_MODE_G_LITE == 4 && DSL_TRAINED_MODE_G_DMT_BIS == 5 &&
              DSL_TRAINED_MODE_ADSL2PLUS == 6 && DSL_TRAINED_MODE_VDSL == 7 &&
              DSL_TRAINED_MODE_G9701 == 8);
static_assert(DSL_ANNEX_FLAG_A == 0x01 && DSL_ANNEX_FLAG_B == 0x02 && DSL_ANNEX_FLAG_J == 0x10 &&
              DSL_ANNEX_FLAG_M == 0x40);
static_assert(DSL_GVECT_TYPE_LEGACY == 0 && DSL_GVECT_TYPE_FRIENDLY == 1 && DSL_GVECT_TYPE_FULL == 2);
static_assert(DSL_DATA_PATH_FAST == 0 && DSL_DATA_PATH_INTERLEAVED == 1 && DSL_DATA_PATH_NONE == 2);
static_assert(DSL_PROFILE_UNDEFINED == 0 && DSL_PROFILE_8A == 1 && DSL_PROFILE_17A == 7 &&
              DSL_PROFILE_35B == 9 && DSL_PROFILE_17B == 10 && DSL_PROFILE_212A == 12);
static_assert(DSL_RTX_NOT_IN_USE_UNDEFINED == 0 && DSL_RTX_IN_USE == 1 &&
              DSL_RTX_NOT_SUPPORTED_XTUC_NOR_XTUR == 5);

struct StandardCase {
    uint8_t trainedMode;
    uint8_t annexFlags;
    uint8_t gvectA;  // the two G.vector type bytes
    uint8_t gvectB;
    // An empty text stands for a field that is zero from end to end.
    const char *expected;
};

// Modes 3, 5 and 6 pick the first annex bit set in the order 0x01 (A), 0x02 (B), 0x10 (J), 0x40
// (M), and mode 3 stops after B. So 0x50 gives J, 0x42 gives B and 0x13 gives A, while 0xAC has
// none of the four bits and gives nothing. Mode 7 gives G.993.5 if both G.vector bytes are 2, and
// G.993.2 otherwise. Modes 2 and 8 ignore the annex bits.
const StandardCase kStandardCases[] = {
    {0, 0x01, 0, 0, ""},
    {1, 0x01, 0, 0, ""},
    {2, 0x00, 0, 0, "T1.413"},
    {2, 0xFF, 0, 0, "T1.413"},
    {3, 0x01, 0, 0, "G.992.1_Annex_A"},
    {3, 0x02, 0, 0, "G.992.1_Annex_B"},
    {3, 0x03, 0, 0, "G.992.1_Annex_A"},  // Annex A wins
    {3, 0x10, 0, 0, ""},                 // no J for G.992.1
    {3, 0x40, 0, 0, ""},                 // no M for G.992.1
    {3, 0x00, 0, 0, ""},
    {4, 0x01, 0, 0, ""},
    {4, 0xFF, 2, 2, ""},
    {5, 0x01, 0, 0, "G.992.3_Annex_A"},
    {5, 0x02, 0, 0, "G.992.3_Annex_B"},
    {5, 0x10, 0, 0, "G.992.3_Annex_J"},
    {5, 0x40, 0, 0, "G.992.3_Annex_M"},
    {5, 0x50, 0, 0, "G.992.3_Annex_J"},  // J before M
    {5, 0x42, 0, 0, "G.992.3_Annex_B"},
    {5, 0x03, 0, 0, "G.992.3_Annex_A"},
    {5, 0x20, 0, 0, ""},                 // other bits are not looked at
    {5, 0xAC, 0, 0, ""},
    {6, 0x01, 0, 0, "G.992.5_Annex_A"},
    {6, 0x02, 0, 0, "G.992.5_Annex_B"},
    {6, 0x10, 0, 0, "G.992.5_Annex_J"},
    {6, 0x40, 0, 0, "G.992.5_Annex_M"},
    {6, 0x50, 0, 0, "G.992.5_Annex_J"},
    {6, 0x13, 0, 0, "G.992.5_Annex_A"},
    {6, 0x00, 0, 0, ""},
    {7, 0x00, 2, 2, "G.993.5_Annex_B"},
    {7, 0x01, 2, 2, "G.993.5_Annex_B"},  // annex bits do not matter for VDSL
    {7, 0x02, 2, 1, "G.993.2_Annex_B"},
    {7, 0x02, 1, 2, "G.993.2_Annex_B"},
    {7, 0x00, 0, 0, "G.993.2_Annex_B"},
    {7, 0x00, 3, 3, "G.993.2_Annex_B"},
    {8, 0x00, 0, 0, "G.9701"},
    {8, 0xFF, 2, 2, "G.9701"},
    {9, 0x01, 0, 0, ""},
    {255, 0x01, 2, 2, ""},
};

TEST(StandardUsed, FollowsTheTrainedModeAndAnnexBits) {
    for (const StandardCase &c : kStandardCases) {
        // The casts to int print numbers; a uint8_t would go into the message as a character.
        SCOPED_TRACE(testing::Message() << "mode " << int{c.trainedMode} << ", annex 0x" << std::hex
                                        << int{c.annexFlags} << ", G.vector " << int{c.gvectA} << "/"
                                        << int{c.gvectB});
        PortImage b;
        b.port.trainedMode = c.trainedMode;
        b.port.annexFlags = c.annexFlags;
        b.port.gvectTypeA = c.gvectA;
        b.port.gvectTypeB = c.gvectB;
        DslTr69ConfigRecord rec = run_rows(b, {kStandardUsedRow});
        // The text, NUL-padded to the end of the 17-byte field.
        std::string expected(c.expected);
        // Pads the expected text to the field's size, so the comparison also covers the bytes
        // behind the text.
        expected.resize(sizeof rec.StandardUsed, '\0');
        EXPECT_EQ(expected, std::string(rec.StandardUsed, sizeof rec.StandardUsed));
        EXPECT_TRUE(zero_outside(rec, offsetof(DslTr69ConfigRecord, StandardUsed),
                                 sizeof rec.StandardUsed));
    }
}

// ---- standards supported ----------------------------------------------------

struct SupportedCase {
    const char *name;
    std::vector<uint8_t> bits;  // the 8 bytes of the bit map
    std::string expected;
};

TEST(StandardsSupported, ListsTheMarkedStandards) {
    const std::string all14 =
        "G.992.1_Annex_A,G.992.1_Annex_B,G.992.3_Annex_A,G.992.3_Annex_B,G.992.3_Annex_J,"
        "G.992.3_Annex_L,G.992.3_Annex_M,G.992.5_Annex_A,G.992.5_Annex_B,G.992.5_Annex_J,"
        "G.992.5_Annex_M,G.993.2_Annex_A,G.993.2_Annex_B,G.993.2_Annex_C";
    // In "three", 0x14 in byte 0 is the two bits 0x10 and 0x04, one for each G.992.1 annex. The
    // bytes of "other_bits_ignored" are the complements of the bits that count, for example 0xEB
    // for 0x14, so together they set every bit that must have no effect outside byte 1. Annex L
    // has two bits, 0x08 and 0x04 in byte 4, and is listed once even if both are set.
    const SupportedCase cases[] = {
        {"none", {0, 0, 0, 0, 0, 0, 0, 0}, ""},
        {"three", {0x14, 0, 0, 0, 0, 0, 0, 0x02}, "G.992.1_Annex_A,G.992.1_Annex_B,G.993.2_Annex_B"},
        {"annex_l_upper_bit", {0, 0, 0, 0, 0x08, 0, 0, 0}, "G.992.3_Annex_L"},
        {"annex_l_lower_bit", {0, 0, 0, 0, 0x04, 0, 0, 0}, "G.992.3_Annex_L"},
        {"annex_l_both_bits_once", {0, 0, 0, 0, 0x0C, 0, 0, 0}, "G.992.3_Annex_L"},
        {"byte_1_ignored", {0, 0xFF, 0, 0, 0, 0, 0, 0}, ""},
        {"other_bits_ignored", {0xEB, 0, 0xEB, 0xBF, 0xB3, 0xFA, 0xFA, 0xF8}, ""},
        {"all_fourteen", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, all14},
        {"last_line_alone", {0, 0, 0, 0, 0, 0, 0, 0x04}, "G.993.2_Annex_C"},
    };
    // 14 names of 15 characters are 210, and 13 commas make 223. This guards the expected text
    // itself against a typing error before the cases use it.
    ASSERT_EQ(223u, all14.size());
    for (const SupportedCase &c : cases) {
        SCOPED_TRACE(c.name);
        PortImage b;
        std::memcpy(b.port.standardsSupportedBits, c.bits.data(), 8);
        DslTr69ConfigRecord rec = run_rows(b, {kStandardsSupportedRow});
        std::string expected = c.expected;
        expected.resize(sizeof rec.StandardsSupported, '\0');
        EXPECT_EQ(expected, std::string(rec.StandardsSupported, sizeof rec.StandardsSupported));
        EXPECT_TRUE(zero_outside(rec, offsetof(DslTr69ConfigRecord, StandardsSupported),
                                 sizeof rec.StandardsSupported));
    }
}

TEST(StandardsSupported, ListIsCutInASmallFieldAndKeepsItsComma) {
    // Each name is followed by a comma, and a list that fits has its last comma replaced. Two
    // names with their commas take 32 bytes and the terminator is the 33rd, so in 34 bytes the
    // last one keeps its 0xEE. In 20 bytes, 16 go to the first name and its comma, which leaves
    // "G.9" and the terminator.
    struct {
        uint32_t dstSize;
        std::string expected;  // the field, preset 0xEE
    } cases[] = {
        {20, std::string("G.992.1_Annex_A,G.9") + '\0'},
        {17, std::string("G.992.1_Annex_A,") + '\0'},   // second text finds one byte
        {16, std::string("G.992.1_Annex_A") + '\0'},  // first text cut before its comma
        {1, std::string(1, '\0')},
        {0, ""},
        // Fits: the comma gives way to a NUL, the terminator after it stays,
        // and the byte after that is not written.
        {34, std::string("G.992.1_Annex_A,G.992.1_Annex_B") + '\0' + '\0' + '\xEE'},
    };
    std::vector<uint8_t> src(8 + 8, 0);
    src[8] = 0x14;  // bit map at 8: two standards
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "into " << c.dstSize << " bytes");
        std::vector<uint8_t> dst(16 + c.dstSize + 16, 0xA5);
        std::memset(&dst[16], 0xEE, c.dstSize);
        // The converter is called directly below, so the row's own converter pointer can stay
        // null.
        const DslRemoteMgmtMapEntry r = {.srcOffset = 8, .srcSize = 8, .dstOffset = 16,
                                         .dstSize = c.dstSize, .converter = nullptr,
                                         .arg = {.number = 0}};
        dsl_renmote_mgmt_tr69_config_standardsSupported(&r, src.data(), dst.data());
        EXPECT_EQ(c.expected, std::string(reinterpret_cast<char *>(&dst[16]), c.dstSize));
        EXPECT_EQ(std::vector<uint8_t>(16, 0xA5), std::vector<uint8_t>(dst.begin(), dst.begin() + 16));
        EXPECT_EQ(std::vector<uint8_t>(16, 0xA5), std::vector<uint8_t>(dst.end() - 16, dst.end()));
    }
}

// ---- line times ---------------------------------------------------------------

// Local time and the monotonic clock under the test's control: the host
// platform's elapsed seconds are monotonic seconds minus the stamp.
class LineTimes : public ::testing::Test {
protected:
    static constexpr uint32_t kNowSecs = 1000000;

    void SetUp() override {
        set_zone("UTC0");
        // The clock takes milliseconds while the stamps are in seconds, hence the factor of 1000.
        seams::set_monotonic_ms(uint64_t{kNowSecs} * 1000);
        // Empties the journal so that the tests that look through it see the calls of their own
        // run.
        dslhost_journal_clear();
    }
    // The clocks and TZ belong to the whole process, so they are reset for the tests that follow.
    // The tzset() after unsetenv() makes the C library drop the zone it has already read.
    void TearDown() override {
        seams::clear_monotonic();
        seams::clear_wall_clock();
        unsetenv("TZ");
        tzset();
    }
    static void set_zone(const char *tz) {
        setenv("TZ", tz, 1);
        // localtime_r() is not required to look at TZ again by itself, so a changed zone might go
        // unnoticed without this call.
        tzset();
    }
    // A line whose total time started `ago` seconds before now and whose DSL
    // manager started 5000 seconds before now.
    static PortImage line(uint32_t state, uint32_t ago) {
        PortImage b;
        b.port.totalStartState = state;
        // The subtraction is in uint32_t and may wrap: an `ago` of -100 gives the stamp 1000100,
        // which lies 100 seconds ahead of now.
        dsltest::set_stamp(b.port.totalStartStamp, kNowSecs - ago);
        dsltest::set_stamp(b.port.dslMgrStartStamp, kNowSecs - 5000);
        return b;
    }
    static DslTr69ConfigRecord run(const PortImage &b) {
        return run_rows(b, {kCurrentDayStartRow, kTotalTimeRow, kDslMgrUptimeRow});
    }
};

TEST_F(LineTimes, CurrentDayStartsAtTheLaterOfMidnightAndTheStamp) {
    // The expected day start is the smaller of the seconds since local midnight and the seconds
    // since the stamp: 50 and 100 give 50, noon (43200) and 100 give 100. Zone signs follow POSIX,
    // so XST-2 is two hours ahead of UTC, and 22:00:30 UTC is 30 seconds past local midnight. YST5
    // is five hours behind, which makes 17:00 UTC local noon. The state has to be 1 as a whole
    // word; 0x101 and 0x01000001 contain a byte of 1 and still count as stopped.
    struct {
        const char *name;
        uint32_t state;
        uint32_t ago;       // seconds since the total-time stamp
        const char *zone;
        time_t wallClock;   // UTC seconds
        uint32_t currentDayStart;
        uint32_t totalTime;
    } cases[] = {
        {"just_after_midnight", 1, 100, "UTC0", 50, 50, 100},
        {"noon", 1, 100, "UTC0", 12 * 3600, 100, 100},
        {"equal", 1, 100, "UTC0", 100, 100, 100},
        {"one_second_before_midnight", 1, 200000, "UTC0", 86400 * 3 - 1, 86399, 200000},
        {"local_midnight_not_utc", 1, 100, "XST-2", 22 * 3600 + 30, 30, 100},
        {"local_noon_west", 1, 86400, "YST5", 17 * 3600, 12 * 3600, 86400},
        {"state_2", 2, 100, "UTC0", 50, 0, 0},
        {"state_0", 0, 100, "UTC0", 50, 0, 0},
        {"state_word_read_whole_low", 0x101, 100, "UTC0", 50, 0, 0},
        {"state_word_read_whole_high", 0x01000001, 100, "UTC0", 50, 0, 0},
        {"stamp_ahead_wraps", 1, static_cast<uint32_t>(-100), "UTC0", 3600, 3600,
         static_cast<uint32_t>(-100)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        set_zone(c.zone);
        seams::set_wall_clock(c.wallClock);
        DslTr69ConfigRecord rec = run(line(c.state, c.ago));
        EXPECT_EQ(c.currentDayStart, rec.CurrentDayStart);
        EXPECT_EQ(c.totalTime, rec.TotalTime);
        EXPECT_EQ(5000u, rec.DslMgrUptime) << "written whatever the state";
    }
}

TEST_F(LineTimes, FailedLocalTimeLeavesOnlyCurrentDayStartZero) {
    // Only a wide time_t has values that local time cannot express; with a
    // 32-bit one (the device's) every value converts.
    time_t t = std::numeric_limits<time_t>::max();
    struct tm probe;
    // Probes the C library first: the largest time_t has to be beyond what struct tm can express,
    // or there is no failure to test.
    if (localtime_r(&t, &probe)) GTEST_SKIP() << "this C library converts every time_t";
    seams::set_wall_clock(t);
    DslTr69ConfigRecord rec = run(line(1, 100));
    EXPECT_EQ(0u, rec.CurrentDayStart);
    // The total time and the uptime come from the monotonic clock and the stamps, so a failed
    // local time does not touch them.
    EXPECT_EQ(100u, rec.TotalTime);
    EXPECT_EQ(5000u, rec.DslMgrUptime);
}

TEST_F(LineTimes, ElapsedSecondsAreAskedForTheRightStamps) {
    seams::set_wall_clock(12 * 3600);
    run(line(1, 100));
    std::vector<dslhost_call> calls;
    for (size_t i = 0; i < dslhost_journal_count(); ++i) {
        dslhost_call c;
        ASSERT_EQ(0, dslhost_journal_get(i, &c));
        // The journal can hold other kinds of calls too, so those for elapsed seconds are picked
        // out, with their order kept.
        if (c.kind == DSLHOST_CALL_ELAPSED_SECS) calls.push_back(c);
    }
    ASSERT_EQ(3u, calls.size());
    // The order follows the rows in run(): day start, total time, uptime. The first two ask about
    // the same stamp, because the day start needs the elapsed time for its comparison with
    // midnight.
    const int64_t stamps[] = {kNowSecs - 100, kNowSecs - 100, kNowSecs - 5000};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(stamps[i], calls[i].args[0]) << "call " << i;
        EXPECT_EQ(0, calls[i].args[1]) << "mode of call " << i;
    }
}

TEST_F(LineTimes, StoppedTotalTimeAsksNoElapsedSeconds) {
    seams::set_wall_clock(50);
    // The uptime row is left out on purpose: it is written whatever the state and would put an
    // elapsed-seconds call into the journal.
    run_rows(line(0, 100), {kCurrentDayStartRow, kTotalTimeRow});
    for (size_t i = 0; i < dslhost_journal_count(); ++i) {
        dslhost_call c;
        ASSERT_EQ(0, dslhost_journal_get(i, &c));
        EXPECT_NE(DSLHOST_CALL_ELAPSED_SECS, c.kind);
    }
}

}  // namespace
