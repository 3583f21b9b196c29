// The test parameters map: lists at their field limits, group sizes, and the
// fields without a source.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dslremotemgmt.h"
#include "stats/line_history.h"

namespace {

using linehist::PortImage;
using linehist::repeated_list;

// The record starts as all zero bytes, so a field that no row writes reads back as 0 or as an
// empty text; FieldsWithoutSourceStayEmpty rests on that.
std::unique_ptr<DslTr69TestParamsRecord> run_test_params(const PortImage &p) {
    uint32_t count = 0;
    const DslRemoteMgmtMapEntry *map = dsl_remote_mgmt_tr69_test_params_get_map(&count);
    auto out = std::make_unique<DslTr69TestParamsRecord>();
    std::memset(out.get(), 0, sizeof *out);
    linehist::walk_map(map, count, p.bytes(), out.get());
    return out;
}

template <size_t N>
void put_u16s(uint16_t (&field)[N], uint16_t v) {
    for (uint16_t &x : field) x = v;
}

// Chosen when the call passes a braced list. Values go in from element 0 and later elements keep
// what they held, so the list must not be longer than the field.
template <size_t N>
void put_u16s(uint16_t (&field)[N], std::initializer_list<uint16_t> vs) {
    size_t i = 0;
    for (uint16_t v : vs) field[i++] = v;
}

TEST(TestParamsMap, HasTwentyOneRows) {
    uint32_t count = 0;
    EXPECT_NE(dsl_remote_mgmt_tr69_test_params_get_map(&count), nullptr);
    EXPECT_EQ(count, 21u);
}

// Bands at 0 keep their place in the text: the list does not stop at the first zero.
TEST(TestParamsMap, LineAttenuationPerBand) {
    auto port = linehist::new_port();
    put_u16s(port->port.latnDs, {105, 230, 0, 0, 0});
    put_u16s(port->port.latnUs, {87, 199, 341, 0, 0});
    auto rec = run_test_params(*port);
    EXPECT_STREQ(rec->LATNds, "105,230,0,0,0");
    EXPECT_STREQ(rec->LATNus, "87,199,341,0,0");
}

TEST(TestParamsMap, LineAttenuationFillsItsFieldAtMost) {
    auto port = linehist::new_port();
    put_u16s(port->port.latnDs, 1270);
    auto rec = run_test_params(*port);
    EXPECT_EQ(std::string(rec->LATNds), "1270,1270,1270,1270,1270");
    // Five numbers of 4 digits and 4 commas make 24 characters, before the terminator.
    EXPECT_EQ(std::strlen(rec->LATNds), 24u);
    EXPECT_STREQ(rec->LATNus, "0,0,0,0,0");  // the next field is its own
}

TEST(TestParamsMap, ListsAtTheirFieldLimits) {
    auto port = linehist::new_port();
    put_u16s(port->port.hlogPerGroup, 1023);
    // A group takes one byte here, so bytes of 255 give each of the 512 groups its largest value:
    // 512 * 3 digits + 511 commas = 2047 characters.
    std::memset(port->port.qlnPerGroup, 255, 512);
    std::memset(port->port.snrPerGroup, 255, 512);
    auto rec = run_test_params(*port);

    EXPECT_EQ(std::strlen(rec->HLOGpsds), 2559u);  // 512 * 4 + 511 commas
    EXPECT_EQ(std::string(rec->HLOGpsds), repeated_list(1023, 512));
    EXPECT_EQ(std::strlen(rec->QLNpsds), 2047u);
    EXPECT_EQ(std::string(rec->QLNpsds), repeated_list(255, 512));
    EXPECT_EQ(std::strlen(rec->SNRpsds), 2047u);
    EXPECT_EQ(std::string(rec->SNRpsds), repeated_list(255, 512));
    EXPECT_EQ(rec->HLOGpsus[0], '\0');
    EXPECT_EQ(rec->QLNpsus[0], '\0');
    EXPECT_EQ(rec->SNRpsus[0], '\0');
}

// Every group is written, zeros included.
TEST(TestParamsMap, AllZeroListsHold512Zeros) {
    auto port = linehist::new_port();
    auto rec = run_test_params(*port);
    const std::string zeros = repeated_list(0, 512);
    EXPECT_EQ(zeros.size(), 1023u);
    EXPECT_EQ(std::string(rec->HLOGpsds), zeros);
    EXPECT_EQ(std::string(rec->QLNpsds), zeros);
    EXPECT_EQ(std::string(rec->SNRpsds), zeros);
    EXPECT_STREQ(rec->LATNds, "0,0,0,0,0");
    EXPECT_STREQ(rec->LATNus, "0,0,0,0,0");
}

TEST(TestParamsMap, GroupSizesAndMeasurementTimes) {
    auto port = linehist::new_port();
    // 0x0108 needs both of its bytes to give 264; neither 0x01 nor 0x08 alone would pass.
    port->port.snrGroupSize = 0x0108;
    port->port.hlogGroupSize = 0xFF;  // one byte: the byte after it is not part of it
    // On a little-endian host a 16-bit read would give 0x01FF, or 511, in place of 255.
    port->bytes()[offsetof(DslShmPortData, hlogGroupSize) + 1] = 0x01;
    port->port.qlnGroupSize = 8;
    port->bytes()[offsetof(DslShmPortData, qlnGroupSize) + 1] = 0x7F;
    port->port.snrMeasTime = 256;
    // The top bit is set, so the value must be widened as unsigned, to 65535 and not 0xFFFFFFFF.
    port->port.hlogMeasTime = 0xFFFF;
    port->port.qlnMeasTime = 1200;
    auto rec = run_test_params(*port);

    EXPECT_EQ(rec->SNRGds, 264u);
    EXPECT_EQ(rec->HLOGGds, 255u);
    EXPECT_EQ(rec->QLNGds, 8u);
    EXPECT_EQ(rec->SNRMTds, 256u);
    EXPECT_EQ(rec->HLOGMTds, 65535u);
    EXPECT_EQ(rec->QLNMTds, 1200u);
}

// Whatever the block holds, the upstream fields other than LATNus and both
// signal attenuations have no source.
TEST(TestParamsMap, FieldsWithoutSourceStayEmpty) {
    auto port = linehist::new_port();
    // No byte is zero, so a row that copied from anywhere in the block into one of these fields
    // would show.
    std::memset(port->bytes(), 0x35, PortImage::kSize);
    auto rec = run_test_params(*port);

    for (const char *text : {rec->HLOGpsus, rec->QLNpsus, rec->SNRpsus, rec->SATNds, rec->SATNus})
        EXPECT_EQ(text[0], '\0');
    for (uint32_t v :
         {rec->HLOGMTus, rec->QLNMTus, rec->SNRMTus, rec->HLOGGus, rec->QLNGus, rec->SNRGus})
        EXPECT_EQ(v, 0u);
    // 0x3535 is 13621, so five of them would take 29 characters. Four with their commas fill 24
    // and leave room for the terminator alone, so the text ends in a comma.
    EXPECT_EQ(std::string(rec->LATNus), repeated_list(0x3535, 5).substr(0, 24));
}

}  // namespace
