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

constexpr uint32_t kLatnDs = 54, kLatnUs = 78;
constexpr uint32_t kSnrMt = 2844, kSnrG = 2846, kSnr = 2848;
constexpr uint32_t kHlogMt = 3360, kHlogG = 3362, kHlog = 3366;
constexpr uint32_t kQlnMt = 4390, kQlnG = 4392, kQln = 4396;

std::unique_ptr<DslTr69TestParamsRecord> run_test_params(const PortImage &p) {
    uint32_t count = 0;
    const DslRemoteMgmtMapEntry *map = dsl_remote_mgmt_tr69_test_params_get_map(&count);
    auto out = std::make_unique<DslTr69TestParamsRecord>();
    std::memset(out.get(), 0, sizeof *out);
    linehist::walk_map(map, count, p.bytes, out.get());
    return out;
}

void put_u16s(PortImage &p, uint32_t offset, unsigned n, uint16_t v) {
    for (unsigned i = 0; i < n; ++i) p.put<uint16_t>(offset + 2 * i, v);
}

void put_u16s(PortImage &p, uint32_t offset, std::initializer_list<uint16_t> vs) {
    unsigned i = 0;
    for (uint16_t v : vs) p.put<uint16_t>(offset + 2 * i++, v);
}

TEST(TestParamsMap, HasTwentyOneRows) {
    uint32_t count = 0;
    EXPECT_NE(dsl_remote_mgmt_tr69_test_params_get_map(&count), nullptr);
    EXPECT_EQ(count, 21u);
}

TEST(TestParamsMap, LineAttenuationPerBand) {
    auto port = linehist::new_port();
    put_u16s(*port, kLatnDs, {105, 230, 0, 0, 0});
    put_u16s(*port, kLatnUs, {87, 199, 341, 0, 0});
    auto rec = run_test_params(*port);
    EXPECT_STREQ(rec->LATNds, "105,230,0,0,0");
    EXPECT_STREQ(rec->LATNus, "87,199,341,0,0");
}

TEST(TestParamsMap, LineAttenuationFillsItsFieldAtMost) {
    auto port = linehist::new_port();
    put_u16s(*port, kLatnDs, 5, 1270);
    auto rec = run_test_params(*port);
    EXPECT_EQ(std::string(rec->LATNds), "1270,1270,1270,1270,1270");
    EXPECT_EQ(std::strlen(rec->LATNds), 24u);
    EXPECT_STREQ(rec->LATNus, "0,0,0,0,0");  // the next field is its own
}

TEST(TestParamsMap, ListsAtTheirFieldLimits) {
    auto port = linehist::new_port();
    put_u16s(*port, kHlog, 512, 1023);
    std::memset(port->bytes + kQln, 255, 512);
    std::memset(port->bytes + kSnr, 255, 512);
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
    port->put<uint16_t>(kSnrG, 0x0108);
    port->bytes[kHlogG] = 0xFF;  // one byte: the byte after it is not part of it
    port->bytes[kHlogG + 1] = 0x01;
    port->bytes[kQlnG] = 8;
    port->bytes[kQlnG + 1] = 0x7F;
    port->put<uint16_t>(kSnrMt, 256);
    port->put<uint16_t>(kHlogMt, 0xFFFF);
    port->put<uint16_t>(kQlnMt, 1200);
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
    std::memset(port->bytes, 0x35, sizeof port->bytes);
    auto rec = run_test_params(*port);

    for (const char *text : {rec->HLOGpsus, rec->QLNpsus, rec->SNRpsus, rec->SATNds, rec->SATNus})
        EXPECT_EQ(text[0], '\0');
    for (uint32_t v :
         {rec->HLOGMTus, rec->QLNMTus, rec->SNRMTus, rec->HLOGGus, rec->QLNGus, rec->SNRGus})
        EXPECT_EQ(v, 0u);
    EXPECT_EQ(std::string(rec->LATNus), repeated_list(0x3535, 5).substr(0, 24));
}

}  // namespace
