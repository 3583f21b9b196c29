// The misc block and the err indicator on their own: the lines and codes of
// their own checks, which the document replaces with its block step's.
#include <gtest/gtest.h>

#include <string>

#include "kpi/kpi_internal.h"
#include "kpi/kpi_test_support.h"

namespace {

using seams::YajlCall;

// Runs the misc and err writers alone and checks their return code, JSON text and failure detail.
// in_map() hands a writer a generator with a map already open and brings code and text back in a
// BlockRun. Failures are armed beforehand through the seams, which make a chosen generator call
// give a chosen status; the resulting code comes back as the return value, the function and line
// through g_dbg_buf. The map is not closed, so the expected texts lack the final brace.
struct BlockRun {
    int32_t code;
    std::string text;
};

// Runs a block inside an open map of a fresh generator.
template <class Block>
BlockRun in_map(Block block) {
    yajl_gen gen = yajl_gen_alloc(nullptr);
    yajl_gen_map_open(gen);
    BlockRun run{};
    run.code = block(&gen);
    const unsigned char *buf = nullptr;
    size_t len = 0;
    yajl_gen_get_buf(gen, &buf, &len);
    // The buffer belongs to the generator, so the text has to be copied before yajl_gen_free()
    // releases it.
    run.text.assign(reinterpret_cast<const char *>(buf), len);
    yajl_gen_free(gen);
    return run;
}

class KpiBlocks : public KpiSimTest {
protected:
    BlockRun misc(int32_t port = 0) {
        return in_map([&](yajl_gen *g) { return dsl_remote_mgmt_kpi_add_misc(port, gpDslShmData, g); });
    }
};

TEST_F(KpiBlocks, MiscWritesItsNineMembersInKeyOrder) {
    const BlockRun run = misc();
    EXPECT_EQ(run.code, 0);
    // The slash in the version stays plain while the quote is escaped. 4294967295 shows that
    // us_noise_bits is printed unsigned, and 12288 is 0x3000.
    EXPECT_EQ(run.text,
              "{\"bonding_status\":5,\"dsl_off\":0,\"dslam_vendor\":\"TSTV\","
              "\"dslam_version\":\"1.2/rc\\\"q\",\"ds_margin_offset\":10,\"ds_inp\":2,"
              "\"rfi_mode\":5,\"us_noise_bits\":4294967295,\"ctl_bits\":12288");
}

// nth counts calls of one kind, and member names and text values are both string calls. String
// call 4 is therefore the value of dslam_vendor, after three names; integer call 2 is dsl_off and
// integer call 7 is ctl_bits. The line follows the kind of value, not the member: both integer
// cases report 486.
TEST_F(KpiBlocks, MiscChecksCarryTheirOwnLines) {
    struct Case {
        const char *name;
        YajlCall call;
        unsigned nth;
        int status;
        int32_t code;
        int line;
    } const cases[] = {
        {.name = "member name", .call = YajlCall::string, .nth = 1, .status = yajl_gen_keys_must_be_strings, .code = 0x100000, .line = 484},
        {.name = "integer value", .call = YajlCall::integer, .nth = 2, .status = yajl_gen_in_error_state, .code = 0x400000, .line = 486},
        {.name = "text value", .call = YajlCall::string, .nth = 4, .status = yajl_gen_invalid_string, .code = 0x4000000, .line = 488},
        {.name = "unknown status", .call = YajlCall::integer, .nth = 7, .status = 12, .code = 0x10000, .line = 486},
    };
    for (const Case &c : cases) {
        // Reset before arming, so that nth counts from the first call of this case.
        seams::yajl_reset();
        seams::yajl_fail(c.call, c.nth, c.status);
        const BlockRun run = misc();
        EXPECT_EQ(run.code, c.code) << c.name;
        EXPECT_EQ(std::string(g_dbg_buf), detail("dsl_remote_mgmt_kpi_add_misc", c.line)) << c.name;
    }
}

TEST_F(KpiBlocks, MiscWithoutAGlobalConfigurationFailsAtItsLookup) {
    kpi_fakes::hide_global_config(true);
    const BlockRun run = misc();
    // The lookup comes after the first four members, so a failed run still leaves text in the
    // generator. A caller has to go by the code, not by whether anything was written.
    EXPECT_EQ(run.code, 0x10000);
    EXPECT_EQ(std::string(g_dbg_buf), detail("dsl_remote_mgmt_kpi_add_misc", 482));
    // The members before the first configuration key are written; none after.
    EXPECT_EQ(run.text.find("ds_margin_offset"), std::string::npos) << run.text;
    EXPECT_NE(run.text.find("\"dslam_version\""), std::string::npos) << run.text;
}

TEST_F(KpiBlocks, ErrIndicatorIsErrZero) {
    struct Case {
        const char *name;
        YajlCall call;
        int status;
        int32_t code;
        int line;
    } const cases[] = {
        {.name = "ok", .call = YajlCall::free, .status = 0, .code = 0, .line = 0},
        {.name = "name", .call = YajlCall::string, .status = yajl_gen_in_error_state, .code = 0x400000, .line = 416},
        {.name = "value", .call = YajlCall::integer, .status = yajl_gen_invalid_number, .code = 0x1000000, .line = 417},
    };
    for (const Case &c : cases) {
        seams::yajl_reset();
        // A successful run leaves the buffer as it is, so old text would make the empty check
        // fail.
        g_dbg_buf[0] = '\0';
        // The "ok" row arms nothing, so its call and status are unused. In the others the first
        // string call is the name "err" and the first integer call its 0, since opening the map
        // counts as neither.
        if (c.code) seams::yajl_fail(c.call, 1, c.status);
        const BlockRun run = in_map([](yajl_gen *g) { return dsl_remote_mgmt_kpi_add_err_indicator(g); });
        EXPECT_EQ(run.code, c.code) << c.name;
        if (c.code == 0) {
            EXPECT_EQ(run.text, "{\"err\":0") << c.name;
            EXPECT_STREQ(g_dbg_buf, "") << c.name;
        } else {
            EXPECT_EQ(std::string(g_dbg_buf), detail("dsl_remote_mgmt_kpi_add_err_indicator", c.line))
                << c.name;
        }
    }
}

}  // namespace
