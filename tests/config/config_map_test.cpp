// The configuration map as a whole: golden records from known port blocks,
// index bounds of every enumeration, and the bytes that must stay zero.
// The map is walked over a plain port-sized buffer, as the getter walks it
// over the shared memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "dslremotemgmt.h"
#include "support/config_spans.h"
#include "support/port_image.h"
#include "support/seams.h"

namespace {

using dsltest::PortImage;
using Port = DslShmPortData;
using Rec = DslTr69ConfigRecord;

constexpr uint32_t kNowSecs = 777000;
constexpr size_t kGuard = 32;
constexpr uint8_t kGuardByte = 0xA5;

// Zeroes a record and runs every row of the config map that has a converter,
// as the config getter does; the record lies between guard bytes, which must
// survive.
Rec convert(const PortImage &block) {
    uint32_t count = 0;
    const DslRemoteMgmtMapEntry *map = dsl_remote_mgmt_tr69_config_get_map(&count);
    EXPECT_NE(nullptr, map);
    std::vector<uint8_t> buf(kGuard + sizeof(Rec) + kGuard, kGuardByte);
    uint8_t *record = buf.data() + kGuard;
    std::memset(record, 0, sizeof(Rec));
    for (uint32_t i = 0; map && i < count; ++i)
        if (map[i].converter) map[i].converter(&map[i], block.bytes(), record);
    for (size_t i = 0; i < kGuard; ++i) {
        EXPECT_EQ(kGuardByte, buf[i]) << "byte " << i << " before the record";
        EXPECT_EQ(kGuardByte, buf[kGuard + sizeof(Rec) + i]) << "byte " << i << " after the record";
    }
    Rec rec;
    std::memcpy(&rec, record, sizeof rec);
    return rec;
}

Rec zeroed() {
    Rec r;
    std::memset(&r, 0, sizeof r);
    return r;
}

// Copies text into a field the way the converters leave it: NUL-padded, and
// cut to the field without a terminator when it is as long as the field.
template <size_t N>
void put(char (&field)[N], const std::string &text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), text.size() < N ? text.size() : N);
}

// The first differing field offset, for a readable failure.
testing::AssertionResult same_record(const Rec &expected, const Rec &actual) {
    const uint8_t *e = reinterpret_cast<const uint8_t *>(&expected);
    const uint8_t *a = reinterpret_cast<const uint8_t *>(&actual);
    for (size_t i = 0; i < sizeof(Rec); ++i)
        if (e[i] != a[i])
            return testing::AssertionFailure() << "first difference at record byte " << i << ": expected 0x"
                                               << std::hex << int{e[i]} << ", got 0x" << int{a[i]};
    return testing::AssertionSuccess();
}

class ConfigMap : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC0", 1);
        tzset();
        seams::set_monotonic_ms(uint64_t{kNowSecs} * 1000);
    }
    void TearDown() override {
        seams::clear_monotonic();
        seams::clear_wall_clock();
    }
};

TEST_F(ConfigMap, HasItsRowsInTheirDocumentedOrder) {
    uint32_t count = 0;
    const DslRemoteMgmtMapEntry *map = dsl_remote_mgmt_tr69_config_get_map(&count);
    ASSERT_EQ(81u, count);
    struct {
        uint32_t row;
        size_t dstOffset;
        uint32_t srcOffset;
    } rows[] = {
        {0, offsetof(Rec, ModulationType), offsetof(Port, trainedMode)},
        {1, offsetof(Rec, StandardUsed), 0},  // the converter's own index cell
        {29, offsetof(Rec, Sra5044), offsetof(Port, sra5044)},
        {30, offsetof(Rec, Sra5048), offsetof(Port, sra5048)},
        {44, offsetof(Rec, StandardsSupported), offsetof(Port, standardsSupportedBits)},
        {77, offsetof(Rec, reserved1844) + 40, 0},
        {78, offsetof(Rec, Value5436), offsetof(Port, value5436)},
        {79, offsetof(Rec, DslMgrUptime), offsetof(Port, dslMgrStartStamp)},
        {80, offsetof(Rec, Value5368), offsetof(Port, value5368)},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(r.dstOffset, map[r.row].dstOffset) << "row " << r.row;
        EXPECT_EQ(r.srcOffset, map[r.row].srcOffset) << "row " << r.row;
    }
    // Rows without a converter document sourceless fields: no source, no argument.
    uint32_t blank = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (map[i].converter) continue;
        ++blank;
        EXPECT_EQ(0u, map[i].srcOffset) << "row " << i;
        EXPECT_EQ(0u, map[i].srcSize) << "row " << i;
        EXPECT_EQ(0u, map[i].arg.number) << "row " << i;
    }
    EXPECT_EQ(43u, blank);
    // The accessor needs no attachment and is the same every time.
    EXPECT_EQ(map, dsl_remote_mgmt_tr69_config_get_map(&count));
}

TEST_F(ConfigMap, AllZeroBlockGivesTheZeroValuesOfEveryEnumeration) {
    Rec expected = zeroed();
    put(expected.DataPath, "Fast");
    put(expected.ATUCVendor, "00000000");
    put(expected.ATUCCountry, "0000");
    put(expected.CurrentProfile, "UNDEFINED");  // nine characters; the pad byte ends them
    put(expected.GvectType5472, "LEGACY");
    put(expected.GvectType5484, "LEGACY");
    put(expected.RtxType5520, "NOT_IN_USE_REASON_UNDEFINED");
    put(expected.RtxType5496, "NOT_IN_USE_REASON_UNDEFINED");
    put(expected.ATUCRevision, "0000");
    put(expected.ATUCVersion, std::string(32, '0'));
    put(expected.ATUCSerial, std::string(64, '0'));
    expected.Value176Plus500 = 500;
    expected.Value180Plus500 = 500;
    expected.DslMgrUptime = kNowSecs;  // a zero stamp: seconds since the clock's origin

    Rec rec = convert(PortImage{});
    EXPECT_TRUE(same_record(expected, rec));
    EXPECT_EQ(0, rec.pad187[0]);
    EXPECT_EQ("UNDEFINED", std::string(rec.CurrentProfile));  // ends at the pad byte
}

TEST_F(ConfigMap, TrainedVdsl2LineGivesItsGoldenRecord) {
    PortImage image;
    DslShmPortData &b = image.port;
    b.trainedMode = 7;  // VDSL
    b.annexFlags = 0x02;  // Annex B
    b.value8 = 5000000;
    b.value12 = 40000;
    b.value16 = 99808;
    b.value20 = 39976;
    b.dataPath = 1;  // interleaved
    b.value52 = 31;
    b.value64 = 120;
    b.value76 = 65;
    b.value88 = 0xFFFF;
    b.showtimeStat12 = 1;
    b.showtimeStat13 = 2;
    b.value172 = 3;
    b.value176 = 0xFFFFFFFF;
    b.value180 = 120;
    b.value4940 = 8;
    b.sra5044 = 1;
    b.sra5048 = 0;
    const uint8_t vendorId[] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
    std::memcpy(b.atucVendorId, vendorId, sizeof vendorId);
    for (int i = 0; i < 16; ++i) b.atucVersion[i] = static_cast<uint8_t>(i);
    for (int i = 0; i < 32; ++i) b.atucSerial[i] = static_cast<uint8_t>(0xF0 - 7 * i);
    const std::string firmware = "fw 4.2.1 build 77";
    std::memcpy(b.text5304, firmware.data(), firmware.size());
    b.value5368 = 123456;
    b.value5436 = 17;
    b.currentProfile = 7;  // 17a
    b.gvectTypeA = 2;  // full vectoring both ways
    b.gvectTypeB = 2;
    b.rtxType5496 = 3;
    b.rtxType5520 = 1;
    b.totalStartState = 1;
    dsltest::set_stamp(b.totalStartStamp, kNowSecs - 7200);   // line up for two hours
    dsltest::set_stamp(b.dslMgrStartStamp, kNowSecs - 86400);  // DSL manager up for a day
    const uint8_t standards[] = {0, 0, 0x10, 0, 0, 0x04, 0, 0x02};
    std::memcpy(b.standardsSupportedBits, standards, sizeof standards);
    seams::set_wall_clock(3600 + 86400 * 100);  // 01:00:00

    Rec expected = zeroed();
    put(expected.ModulationType, "VDSL");
    put(expected.StandardUsed, "G.993.5_Annex_B");
    expected.Value16 = 99808;
    expected.Value20 = 39976;
    expected.Value88x10 = 655350;
    expected.Value64x10 = 1200;
    expected.Value76x10 = 650;
    expected.Value52x10 = 310;
    expected.Value5436 = 17;
    expected.Value8 = 5000000;
    expected.Value12 = 40000;
    put(expected.DataPath, "Interleaved");
    put(expected.ATUCVendor, "56789ABC");
    put(expected.ATUCCountry, "1234");
    expected.Value4940 = 8;
    expected.CurrentDayStart = 3600;
    expected.TotalTime = 7200;
    expected.DslMgrUptime = 86400;
    expected.Value176Plus500 = 499;
    expected.Value180Plus500 = 620;
    put(expected.CurrentProfile, "17a");
    expected.Sra5048 = 0;
    expected.Sra5044 = 1;
    put(expected.GvectType5472, "GVECT_FULL");
    put(expected.GvectType5484, "GVECT_FULL");
    put(expected.RtxType5520, "RTX_IN_USE");
    put(expected.RtxType5496, "NOT_IN_USE_NOT_SUPPORTED_XTUC");
    put(expected.ATUCRevision, "DEF0");
    put(expected.ATUCVersion, "000102030405060708090A0B0C0D0E0F");
    put(expected.ATUCSerial,
        "F0E9E2DBD4CDC6BFB8B1AAA39C958E878079726B645D564F48413A332C251E17");
    put(expected.Text5304, firmware);
    expected.Value5368 = 123456;
    expected.Value156 = 1;
    expected.Value164 = 2;
    expected.Value172 = 3;
    expected.Value8x1000 = 705032704;
    expected.Value12x1000 = 40000000;
    put(expected.StandardsSupported, "G.992.3_Annex_B,G.992.5_Annex_B,G.993.2_Annex_B");

    EXPECT_TRUE(same_record(expected, convert(image)));
}

// One port byte set in an otherwise zero block, and what a field then holds
// (empty: the field stays all zero).
struct IndexCase {
    const char *name;
    size_t offset;
    uint8_t value;
    size_t field;
    size_t size;
    std::string expected;
};

TEST_F(ConfigMap, EnumerationIndicesOutOfRangeLeaveTheFieldZero) {
    const IndexCase cases[] = {
        {"trained_mode_7", offsetof(Port, trainedMode), 7, offsetof(Rec, ModulationType), 17, "VDSL"},
        {"trained_mode_8", offsetof(Port, trainedMode), 8, offsetof(Rec, ModulationType), 17, ""},
        {"trained_mode_255", offsetof(Port, trainedMode), 255, offsetof(Rec, ModulationType), 17, ""},
        {"data_path_2", offsetof(Port, dataPath), 2, offsetof(Rec, DataPath), 17, "None"},
        {"data_path_3", offsetof(Port, dataPath), 3, offsetof(Rec, DataPath), 17, ""},
        {"profile_12", offsetof(Port, currentProfile), 12, offsetof(Rec, CurrentProfile), 9, "212a"},
        {"profile_13", offsetof(Port, currentProfile), 13, offsetof(Rec, CurrentProfile), 9, ""},
        {"profile_255", offsetof(Port, currentProfile), 255, offsetof(Rec, CurrentProfile), 9, ""},
        {"gvect_a_2", offsetof(Port, gvectTypeA), 2, offsetof(Rec, GvectType5472), 33, "GVECT_FULL"},
        {"gvect_a_3", offsetof(Port, gvectTypeA), 3, offsetof(Rec, GvectType5472), 33, ""},
        {"gvect_b_1", offsetof(Port, gvectTypeB), 1, offsetof(Rec, GvectType5484), 33, "GVECT_FRIENDLY"},
        {"gvect_b_3", offsetof(Port, gvectTypeB), 3, offsetof(Rec, GvectType5484), 33, ""},
        // Too long for the field: cut so the field keeps its terminator
        // instead of running on into the next one.
        {"rtx_a_5_is_cut_and_terminated", offsetof(Port, rtxType5520), 5, offsetof(Rec, RtxType5520), 33,
         "NOT_IN_USE_NOT_SUPPORTED_XTUC_NO"},
        {"rtx_b_5_is_cut_and_terminated", offsetof(Port, rtxType5496), 5, offsetof(Rec, RtxType5496), 33,
         "NOT_IN_USE_NOT_SUPPORTED_XTUC_NO"},
        {"rtx_a_6", offsetof(Port, rtxType5520), 6, offsetof(Rec, RtxType5520), 33, ""},
        {"rtx_b_4", offsetof(Port, rtxType5496), 4, offsetof(Rec, RtxType5496), 33, "NOT_IN_USE_NOT_SUPPORTED_XTUR"},
        {"rtx_b_6", offsetof(Port, rtxType5496), 6, offsetof(Rec, RtxType5496), 33, ""},
    };
    for (const IndexCase &c : cases) {
        SCOPED_TRACE(c.name);
        PortImage b;
        b.bytes()[c.offset] = c.value;
        Rec rec = convert(b);
        std::string expected = c.expected;
        expected.resize(c.size, '\0');
        EXPECT_EQ(expected, std::string(reinterpret_cast<const char *>(&rec) + c.field, c.size));
    }
}

// The trained mode alone (no annex bits): its modulation text, its standard
// where the mode names one by itself, and the SRA flag from mode 5 on.
TEST_F(ConfigMap, TrainedModeDecidesModulationStandardAndSraFlags) {
    struct {
        uint8_t trainedMode;
        const char *modulation;
        const char *standard;
        uint32_t sra5044;
    } cases[] = {
        {4, "ADSL_G.lite", "", 0},
        {5, "ADSL_G.dmt.bis", "", 1},
        {6, "ADSL_2plus", "", 1},
        {8, "", "G.9701", 1},  // a standard but no modulation text
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int{c.trainedMode});
        PortImage b;
        b.port.trainedMode = c.trainedMode;
        b.port.sra5044 = 0x00010000;  // non-zero in a byte that a narrow read would miss
        Rec rec = convert(b);
        EXPECT_EQ(std::string(c.modulation), std::string(rec.ModulationType));
        EXPECT_EQ(std::string(c.standard), std::string(rec.StandardUsed));
        EXPECT_EQ(c.sra5044, rec.Sra5044);
        EXPECT_EQ(0u, rec.Sra5048);
    }
}

void expect_never_written_zero(const Rec &rec) {
    const uint8_t *p = reinterpret_cast<const uint8_t *>(&rec);
    for (const dsltest::RecordSpan &s : dsltest::kConfigNeverWritten)
        for (size_t i = s.offset; i < s.offset + s.size; ++i)
            ASSERT_EQ(0, p[i]) << "record byte " << i;
}

TEST_F(ConfigMap, ReservedFieldsAndPadsStayZeroWhateverTheBlockHolds) {
    PortImage ones;
    std::memset(ones.bytes(), 0xFF, PortImage::kSize);
    expect_never_written_zero(convert(ones));

    std::mt19937 rng(11);
    for (int round = 0; round < 20; ++round) {
        PortImage random;
        for (size_t i = 0; i < PortImage::kSize; ++i) random.bytes()[i] = static_cast<uint8_t>(rng());
        // Now and then a running total time, so the time rows write too.
        if (round % 2) random.port.totalStartState = 1;
        expect_never_written_zero(convert(random));
    }
}

TEST_F(ConfigMap, AllOnesBlockKeepsEveryIndexInBounds) {
    PortImage b;
    std::memset(b.bytes(), 0xFF, PortImage::kSize);
    Rec rec = convert(b);
    // Every enumeration byte is 255: beyond each map, so each field is empty.
    for (const dsltest::RecordSpan &s : dsltest::kConfigEnumerationTexts)
        EXPECT_EQ(std::string(s.size, '\0'),
                  std::string(reinterpret_cast<const char *>(&rec) + s.offset, s.size))
            << "field at " << s.offset;
    EXPECT_EQ(655350, rec.Value88x10);
    EXPECT_EQ(499, rec.Value176Plus500);
    EXPECT_EQ(65535u, rec.Value5436);
    EXPECT_EQ(4294966296u, rec.Value8x1000);
    EXPECT_EQ(1u, rec.Sra5044);
    EXPECT_EQ(1u, rec.Sra5048);
    EXPECT_EQ(0u, rec.TotalTime);        // state word is not 1
    EXPECT_EQ(0u, rec.CurrentDayStart);
    EXPECT_EQ(std::string(64, '\xFF'), std::string(rec.Text5304));
    EXPECT_EQ(std::string(8, 'F'), std::string(rec.ATUCVendor));
    EXPECT_EQ(std::string(64, 'F'), std::string(rec.ATUCSerial));
    EXPECT_EQ(223u, std::string(rec.StandardsSupported).size());
}

}  // namespace
