// The KPI document built by an update: its exact text, its failures and
// their fallback documents, the buffer bound and the log line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <yajl/yajl_tree.h>

#include "dslremotemgmt.h"
#include "kpi/kpi_test_support.h"

namespace {

using seams::YajlCall;

// Runs dsl_remote_mgmt_kpi_update on a simulated device and checks what one call leaves behind:
// its result code, the document in g_buf, the failure detail in g_dbg_buf, the message sent and
// the log line. SetUp provides a fixed week, identification and configuration, so a good run
// yields exactly kGoldenDocument. Failure tests first arm a generator or platform seam, then
// expect the short fallback document with the code and, where a body step failed, its detail. A
// test that needs a send calls open_channel first; without it the update returns 0x40, which
// several tests mask out.
const std::string kLogPrefix = "[RMGMT KPI][ERR]dsl_remote_mgmt_kpi_update: retcode: ";

class KpiDocument : public KpiSimTest {};

TEST_F(KpiDocument, IsTheCompactGoldenTextAndIsSent) {
    open_log();
    open_channel();
    EXPECT_EQ(dsl_remote_mgmt_kpi_update(0, gpDslShmData), 0);
    EXPECT_EQ(std::string(g_buf), kGoldenDocument);
    EXPECT_STREQ(g_dbg_buf, "");
    EXPECT_EQ(next_message(), "DSL 1 " + kGoldenDocument);

    const std::vector<kpi_fakes::MessageCall> calls = kpi_fakes::message_calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].receiver, DSL_REMOTE_MGMT_KPI_RECEIVER);
    EXPECT_EQ(calls[0].format, "DSL %d %s");
    EXPECT_TRUE(log_lines().empty());
    // One generator per update: allocated with yajl's own allocator, set up
    // for the callback and compact output, freed before the send.
    EXPECT_EQ(seams::yajl_calls(YajlCall::alloc), 1u);
    EXPECT_EQ(seams::yajl_calls(YajlCall::free), 1u);
    EXPECT_EQ(seams::yajl_config_options(), "print_callback,beautify=0");
}

// Compares the parsed structure rather than the text, so escaping and number forms are checked
// through a second reader. No channel is open here, hence the masked 0x40 in the result.
TEST_F(KpiDocument, ParsesBackWithItsMembersInOrder) {
    ASSERT_EQ(dsl_remote_mgmt_kpi_update(0, gpDslShmData) & ~0x40, 0);
    char err[256] = "";
    yajl_val doc = yajl_tree_parse(g_buf, err, sizeof err);
    ASSERT_NE(doc, nullptr) << err;
    EXPECT_EQ(keys_of(doc), (std::vector<std::string>{"sv", "kpi"}));
    // yajl_tree_get walks a path until it meets a null entry, so each path array has to end in
    // nullptr.
    const char *svPath[] = {"sv", nullptr};
    EXPECT_STREQ(YAJL_GET_STRING(yajl_tree_get(doc, svPath, yajl_t_string)), "gen/v1");

    const char *kpiPath[] = {"kpi", nullptr};
    yajl_val kpi = yajl_tree_get(doc, kpiPath, yajl_t_object);
    // The week arrays come first, then the misc members with the two decoded texts in the middle,
    // and "err" last. A member added to the document has to be added here at its own position.
    std::vector<std::string> expectedKeys = kpi_week::kWeekNames;
    for (const char *k : {"bonding_status", "dsl_off", "dslam_vendor", "dslam_version",
                          "ds_margin_offset", "ds_inp", "rfi_mode", "us_noise_bits", "ctl_bits",
                          "err"})
        expectedKeys.push_back(k);
    EXPECT_EQ(keys_of(kpi), expectedKeys);

    const char *versionPath[] = {"dslam_version", nullptr};
    // The quote is escaped in the document and plain again after parsing. The string belongs to
    // the tree, so the tree is freed only after the last check.
    EXPECT_STREQ(YAJL_GET_STRING(yajl_tree_get(kpi, versionPath, yajl_t_string)), "1.2/rc\"q");
    const char *noisePath[] = {"us_noise_bits", nullptr};
    // All 32 bits are set in the fixture; a signed conversion on the way would show up as -1.
    EXPECT_EQ(YAJL_GET_INTEGER(yajl_tree_get(kpi, noisePath, yajl_t_number)), 4294967295LL);
    yajl_tree_free(doc);
}

// The newest day comes first and the index wraps from slot 0 to slot 6. With day index 3 the slots
// are 3, 2, 1, 0, 6, 5, 4, so crc_us reads 3024, 2024, 1024, 24, 6024, 5024, 4024. The result code
// is ignored because no channel is open; a wrong document fails the comparison instead.
TEST_F(KpiDocument, ArraysRunFromTheCurrentDayBackInTheRing) {
    for (const kpi_week::RingCase &c : kpi_week::kRingCases) {
        dslhost_port_write_u16(0, DSL_SHM_OFF_DAY_INDEX, c.dayIndex);
        dsl_remote_mgmt_kpi_update(0, gpDslShmData);
        yajl_val doc = yajl_tree_parse(g_buf, nullptr, 0);
        ASSERT_NE(doc, nullptr) << g_buf;
        for (unsigned j = 0; j < kpi_week::kWeekNames.size(); ++j) {
            const char *path[] = {"kpi", kpi_week::kWeekNames[j].c_str(), nullptr};
            yajl_val arr = yajl_tree_get(doc, path, yajl_t_array);
            ASSERT_NE(arr, nullptr) << kpi_week::kWeekNames[j];
            std::vector<long long> got;
            std::vector<long long> want;
            for (size_t k = 0; k < arr->u.array.len; ++k)
                got.push_back(YAJL_GET_INTEGER(arr->u.array.values[k]));
            // The wanted values are built from the case's slot list and not from the day index, so
            // the test does not repeat the ring arithmetic it checks.
            for (unsigned slot : c.slots) want.push_back(kpi_week::expected(j, slot));
            EXPECT_EQ(got, want) << "day index " << c.dayIndex << ", " << kpi_week::kWeekNames[j];
        }
        yajl_tree_free(doc);
    }
}

// Port 0's history is zeroed and port 1 gets the fixture week, so reading the wrong port would
// give zeros in place of the golden arrays. bonding_status stays 5 because it is port 1's trained
// mode for either port.
TEST_F(KpiDocument, ForPortOneTakesPortOnesWeekAndFarEndButTheSameBondingByte) {
    dslhost_write_lock();
    std::memset(port(0) + DSL_SHM_OFF_HISTORY, 0, DSL_SHM_OFF_HISTORY_END - DSL_SHM_OFF_HISTORY);
    kpi_week::fill(port(1), 3);
    dslhost_write_unlock();

    dsl_remote_mgmt_kpi_update(1, gpDslShmData);
    EXPECT_EQ(std::string(g_buf), kGoldenDocument);  // port 1 now holds the fixture week

    // The decoded texts are faked and look the same for both ports, so only the recorded arguments
    // show whose identification was passed.
    const auto vendor = kpi_fakes::vendor_calls();
    const auto version = kpi_fakes::version_calls();
    ASSERT_EQ(vendor.size(), 1u);
    ASSERT_EQ(version.size(), 1u);
    EXPECT_EQ(vendor[0].trainedMode, 5);
    EXPECT_EQ(vendor[0].vendorId, kPort1Vendor);
    EXPECT_EQ(version[0].trainedMode, 5);
    EXPECT_EQ(version[0].vendorId, kPort1Vendor);
    // The version information is passed as a pointer into the shared area, here one port block
    // further than for port 0.
    EXPECT_EQ(version[0].versionInfo,
              gpDslShmData + DSL_SHM_PORT_BLOCK_SIZE + DSL_SHM_OFF_DSLAM_VERSION_INFO);
}

// The decode calls must get a zeroed buffer and its full size, 64, as the length. A decode that
// writes no terminator then still leaves a terminated text as long as it does not fill the buffer.
TEST_F(KpiDocument, DecodesThePortsOwnIdentificationIntoAClearedText) {
    dsl_remote_mgmt_kpi_update(0, gpDslShmData);
    const auto vendor = kpi_fakes::vendor_calls();
    const auto version = kpi_fakes::version_calls();
    ASSERT_EQ(vendor.size(), 1u);
    ASSERT_EQ(version.size(), 1u);
    for (const kpi_fakes::DecodeCall &c : {vendor[0], version[0]}) {
        EXPECT_TRUE(c.text_was_zero);
        EXPECT_EQ(c.len_on_entry, 64);
        EXPECT_EQ(c.trainedMode, 3);  // port 0's, not the bonding byte of port 1
        EXPECT_EQ(c.vendorId, kPort0Vendor);
    }
    EXPECT_EQ(version[0].versionInfo, gpDslShmData + DSL_SHM_OFF_DSLAM_VERSION_INFO);
}

// A length of zero or less makes the text unusable whatever bytes were written: "JUNK" with length
// -3 is dropped. The update still succeeds, as the placeholder is ordinary content and not a
// failed step.
TEST_F(KpiDocument, AnUnusableDecodeIsWrittenAsErrTooLong) {
    struct Case {
        const char *name;
        std::string bytes;
        int len;
        const char *written;
    } const cases[] = {
        {.name = "length 0", .bytes = "", .len = 0, .written = "err_too_long"},
        {.name = "negative length over a text", .bytes = "JUNK", .len = -3,
         .written = "err_too_long"},
        {.name = "usable", .bytes = "OK", .len = 2, .written = "OK"},
    };
    for (const Case &c : cases) {
        // Clears the previous case's fakes and recorded calls before both decodes are set to the
        // same answer.
        kpi_fakes::reset();
        kpi_fakes::fake_vendor(c.bytes, c.len);
        kpi_fakes::fake_version(c.bytes, c.len);
        EXPECT_EQ(dsl_remote_mgmt_kpi_update(0, gpDslShmData) & ~0x40, 0) << c.name;
        const std::string text = g_buf;
        // The two members are neighbours in the document, so one search covers both texts and
        // their order.
        const std::string want = std::string("\"dslam_vendor\":\"") + c.written +
                                 "\",\"dslam_version\":\"" + c.written + "\"";
        EXPECT_NE(text.find(want), std::string::npos) << c.name << ": " << text;
        // The week arrays are still there.
        EXPECT_EQ(text.rfind(kGoldenDocument.substr(0, 200), 0), 0u) << c.name;
    }
}

// SetUp installs fake texts, so they are removed first to let the calls reach the host platform.
// With vendor id 0 neither decode gives a usable text, yet both are called once, as the journal
// shows.
TEST_F(KpiDocument, WithTheHostsDecodeANoFarEndGivesErrTooLong) {
    kpi_fakes::reset();  // the platform's own decode
    dslhost_port_write_u32(0, DSL_SHM_OFF_DSLAM_VENDOR_ID, 0);
    EXPECT_EQ(dsl_remote_mgmt_kpi_update(0, gpDslShmData) & ~0x40, 0);
    EXPECT_NE(std::string(g_buf).find(
                  "\"dslam_vendor\":\"err_too_long\",\"dslam_version\":\"err_too_long\""),
              std::string::npos)
        << g_buf;
    EXPECT_EQ(journal_of(DSLHOST_CALL_DECODE_VENDOR_ID).size(), 1u);
    EXPECT_EQ(journal_of(DSLHOST_CALL_DECODE_VENDOR_VERSION).size(), 1u);
}

// Both texts fill the buffer and leave no room for a terminator, and the version also claims 100
// bytes. Each is cut to 63 characters, so neither the missing terminator nor the reported length
// can lead past the buffer.
TEST_F(KpiDocument, ADecodeThatFillsAllSixtyFourBytesIsNeverReadPastThem) {
    kpi_fakes::fake_vendor(std::string(64, 'V'), 64);
    kpi_fakes::fake_version(std::string(64, 'W'), 100);
    EXPECT_EQ(dsl_remote_mgmt_kpi_update(0, gpDslShmData) & ~0x40, 0);
    const std::string text = g_buf;
    EXPECT_NE(text.find("\"dslam_vendor\":\"" + std::string(63, 'V') + "\",\"dslam_version\":\"" +
                        std::string(63, 'W') + "\","),
              std::string::npos)
        << text;
}

// The values are changed after SetUp and must appear in the very next document. 0x80000000 has to
// print as 2147483648; treated as signed it would be negative.
TEST_F(KpiDocument, ConfigurationAndModeAreReadLiveAndUnchanged) {
    DslIspParameters *cfg = dslhost_global_config();
    cfg->ds_margin_offset = 0x80000000u;
    cfg->ctl_bits = 0xFFFFFFFFu;
    dslhost_set_ata_mode(1);
    EXPECT_EQ(dsl_remote_mgmt_kpi_update(0, gpDslShmData) & ~0x40, 0);
    const std::string text = g_buf;
    EXPECT_NE(text.find("\"dsl_off\":1,"), std::string::npos) << text;
    EXPECT_NE(text.find("\"ds_margin_offset\":2147483648,"), std::string::npos) << text;
    EXPECT_NE(text.find("\"ctl_bits\":4294967295,"), std::string::npos) << text;
    // A fresh lookup of the block for each of the five configuration members.
    EXPECT_EQ(journal_of(DSLHOST_CALL_GLOBAL_CONFIG).size(), 5u);
}

// The first update leaves a failure detail and a fallback behind; the second must clear both
// buffers completely, past the end of its own text too.
TEST_F(KpiDocument, TwoUpdatesInARowShareNothing) {
    open_channel();
    seams::yajl_fail(YajlCall::map_close, 2, yajl_gen_in_error_state);
    kpi_fakes::fake_vendor(std::string(60, 'L'), 60);
    EXPECT_EQ(dsl_remote_mgmt_kpi_update(0, gpDslShmData), 0x400000);
    EXPECT_NE(std::string(g_dbg_buf), "");

    // Puts the short texts back without resetting the fakes, so the recorded messages of both
    // updates remain and the count below is 2.
    fake_texts();
    EXPECT_EQ(dsl_remote_mgmt_kpi_update(0, gpDslShmData), 0);
    EXPECT_STREQ(g_dbg_buf, "");
    EXPECT_EQ(std::string(g_buf), kGoldenDocument);
    for (size_t i = kGoldenDocument.size(); i < sizeof g_buf; ++i)
        ASSERT_EQ(g_buf[i], '\0') << "byte " << i << " left from the first update";
    const std::vector<std::string> texts = sent();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1], "DSL 1 " + kGoldenDocument);
}

// ---- failures ----------------------------------------------------------------

struct FailureCase {
    const char *name;
    YajlCall call;
    // Counts calls of this kind from 1 over the whole update, not within a block. String 16 is the
    // vendor text, because 13 to 15 are bonding_status, dsl_off and dslam_vendor.
    unsigned nth;
    int status;
    // What the update returns and, in decimal, the err value of the fallback. A failure inside the
    // week, misc or err block is reported as 0x10000 whatever the status: yajl_gen_in_error_state
    // gives 0x400000 at the outer map open but 0x10000 at a week array open.
    int32_t code;
    const char *function;  // null: no detail record
    // The err_line expected in the detail record. It is what separates the steps that share code
    // 0x10000: 394 for the week block, 395 for misc and 396 for err.
    int line;
};

// The function named in each detail record of the table, even when the failing generator call was
// made for a single week value.
constexpr const char kData[] = "dsl_remote_mgmt_kpi_add_data";

// Generator calls of the fixture document, by number: strings 1 "sv", 2
// "gen/v1", 3 "kpi", 4-12 the week names, 13-23 the misc names and texts, 24
// "err"; integers 1-63 the week, 64-70 the misc numbers, 71 the err value.
const FailureCase kFailures[] = {
    {.name = "no generator", .call = YajlCall::alloc, .nth = 1, .status = 0, .code = 0x20000, .function = nullptr, .line = 0},
    {.name = "print callback refused", .call = YajlCall::config, .nth = 1, .status = 0, .code = 0x40000, .function = nullptr, .line = 0},
    {.name = "beautify refused", .call = YajlCall::config, .nth = 2, .status = 0, .code = 0x80000, .function = nullptr, .line = 0},
    {.name = "outer map open", .call = YajlCall::map_open, .nth = 1, .status = yajl_gen_in_error_state, .code = 0x400000, .function = kData, .line = 389},
    {.name = "name sv", .call = YajlCall::string, .nth = 1, .status = yajl_gen_keys_must_be_strings, .code = 0x100000, .function = kData, .line = 390},
    {.name = "value gen/v1", .call = YajlCall::string, .nth = 2, .status = 9, .code = 0x10000, .function = kData, .line = 391},
    {.name = "name kpi", .call = YajlCall::string, .nth = 3, .status = yajl_gen_invalid_string, .code = 0x4000000, .function = kData, .line = 392},
    {.name = "kpi map open", .call = YajlCall::map_open, .nth = 2, .status = yajl_max_depth_exceeded, .code = 0x200000, .function = kData, .line = 393},
    {.name = "week member name", .call = YajlCall::string, .nth = 4, .status = yajl_gen_keys_must_be_strings, .code = 0x10000, .function = kData, .line = 394},
    {.name = "week array open", .call = YajlCall::array_open, .nth = 5, .status = yajl_gen_in_error_state, .code = 0x10000, .function = kData, .line = 394},
    {.name = "week value", .call = YajlCall::integer, .nth = 1, .status = yajl_gen_invalid_number, .code = 0x10000, .function = kData, .line = 394},
    {.name = "week array close", .call = YajlCall::array_close, .nth = 9, .status = 8, .code = 0x10000, .function = kData, .line = 394},
    {.name = "misc member name", .call = YajlCall::string, .nth = 13, .status = yajl_gen_in_error_state, .code = 0x10000, .function = kData, .line = 395},
    {.name = "misc integer", .call = YajlCall::integer, .nth = 64, .status = yajl_gen_in_error_state, .code = 0x10000, .function = kData, .line = 395},
    {.name = "misc text", .call = YajlCall::string, .nth = 16, .status = yajl_gen_invalid_string, .code = 0x10000, .function = kData, .line = 395},
    {.name = "err name", .call = YajlCall::string, .nth = 24, .status = yajl_gen_in_error_state, .code = 0x10000, .function = kData, .line = 396},
    {.name = "err value", .call = YajlCall::integer, .nth = 71, .status = yajl_gen_in_error_state, .code = 0x10000, .function = kData, .line = 396},
    {.name = "kpi map close", .call = YajlCall::map_close, .nth = 1, .status = yajl_gen_generation_complete, .code = 0x800000, .function = kData, .line = 397},
    {.name = "outer map close", .call = YajlCall::map_close, .nth = 2, .status = yajl_gen_in_error_state, .code = 0x400000, .function = kData, .line = 398},
    {.name = "outer map close, no buffer", .call = YajlCall::map_close, .nth = 2, .status = yajl_gen_no_buf, .code = 0x2000000, .function = kData, .line = 398},
};

// Runs the table on one open channel and one open log. For "name sv" the update returns 0x100000,
// so the fallback reads "err":1048576, a blank, and then the record with err_line 390.
TEST_F(KpiDocument, EveryFailingStepSendsItsFallback) {
    open_log();
    open_channel();
    size_t logLines = 0;
    for (const FailureCase &c : kFailures) {
        // The generator counters must restart or nth would count on from the previous case.
        // Resetting the fakes empties the message list, so sent() holds one entry, but it also
        // drops the decode texts, which fake_texts restores.
        seams::yajl_reset();
        kpi_fakes::reset();
        fake_texts();
        seams::yajl_fail(c.call, c.nth, c.status);

        EXPECT_EQ(dsl_remote_mgmt_kpi_update(0, gpDslShmData), c.code) << c.name;
        const std::string record = c.function ? detail(c.function, c.line) : "";
        EXPECT_EQ(std::string(g_dbg_buf), record) << c.name;
        const std::string doc = fallback(c.code, record);
        EXPECT_EQ(std::string(g_buf), doc) << c.name;
        EXPECT_EQ(sent(), std::vector<std::string>{"DSL 1 " + doc}) << c.name;
        // Reading the message also takes it off the receiver, so the next case sees its own
        // document.
        EXPECT_EQ(next_message(), "DSL 1 " + doc) << c.name;
        // When the allocation itself fails there is no generator to free; after any later failure
        // it must still be freed exactly once.
        EXPECT_EQ(seams::yajl_calls(YajlCall::free), c.call == YajlCall::alloc ? 0u : 1u)
            << c.name;

        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%08x", static_cast<uint32_t>(c.code));
        const std::vector<std::string> lines = log_lines();
        // The log is not cleared between cases, so each one must add a single line and only the
        // last is compared. The code is padded to eight digits: 0x20000 is logged as 0x00020000.
        ASSERT_EQ(lines.size(), ++logLines) << c.name;
        EXPECT_EQ(lines.back(), kLogPrefix + hex) << c.name;
    }
}

// The fallback is the code, a blank and the detail. Without a detail the blank stands directly
// before the closing braces; 131072 is 0x20000.
TEST_F(KpiDocument, TheEmptyDetailLeavesOneBlankBeforeTheBraces) {
    open_channel();
    seams::yajl_fail(YajlCall::alloc, 1, 0);
    EXPECT_EQ(dsl_remote_mgmt_kpi_update(0, gpDslShmData), 0x20000);
    EXPECT_STREQ(g_buf, "{\"sv\":\"gen/v1\",\"kpi\":{\"err\":131072 }}");
}

// A null area is reported as a failed week block. The detail names the body function and its step,
// not the helper that noticed the null.
TEST_F(KpiDocument, AFailedWeekBlockNamesTheBodysStep) {
    open_channel();
    EXPECT_EQ(dsl_remote_mgmt_kpi_update(0, nullptr), 0x10000);
    EXPECT_EQ(std::string(g_buf), fallback(65536, detail(kData, 394)));
}

// Covers a negative port, the first port past the last valid one and a far larger one. No decode
// call is recorded, so the update stops before the misc block.
TEST_F(KpiDocument, APortOutsideTheAreaFailsAtTheWeekBlockWithoutReading) {
    open_channel();
    for (int32_t p : {-1, static_cast<int32_t>(DSL_REMOTE_MGMT_MAX_PORTS), 1000000}) {
        kpi_fakes::reset();
        EXPECT_EQ(dsl_remote_mgmt_kpi_update(p, gpDslShmData), 0x10000) << p;
        EXPECT_EQ(std::string(g_buf), fallback(65536, detail(kData, 394))) << p;
        EXPECT_TRUE(kpi_fakes::vendor_calls().empty()) << p;
    }
}

// The week arrays are already generated when the lookup returns null, but none of them are sent:
// the fallback replaces the partial document.
TEST_F(KpiDocument, NoGlobalConfigurationFailsTheMiscBlock) {
    open_channel();
    kpi_fakes::hide_global_config(true);
    EXPECT_EQ(dsl_remote_mgmt_kpi_update(0, gpDslShmData), 0x10000);
    EXPECT_EQ(std::string(g_buf), fallback(65536, detail(kData, 395)));
}

// ---- the buffer bound ---------------------------------------------------------

TEST_F(KpiDocument, OutputBeyondTheBufferGivesThirtyTwo) {
    open_log();
    open_channel();
    // The decode buffer holds 64 bytes, so a long text cannot come from the fake decode. The seam
    // swaps the string at the generator instead.
    seams::yajl_replace_string("TSTV", std::string(5000, 'a'));
    EXPECT_EQ(dsl_remote_mgmt_kpi_update(0, gpDslShmData), 32);
    // The detail is empty because each generator step succeeded; only the copy into g_buf ran out
    // of room.
    EXPECT_STREQ(g_dbg_buf, "");
    EXPECT_EQ(std::string(g_buf), fallback(32, ""));
    EXPECT_EQ(next_message(), "DSL 1 " + fallback(32, ""));
    EXPECT_EQ(log_lines(), std::vector<std::string>{kLogPrefix + "0x00000020"});
}

// The two conditions use different bits, so both survive: 0x400000 from the map close and 0x20
// from the overflow give 0x400020. The detail of the failing step is kept.
TEST_F(KpiDocument, OverflowAddsToTheFailingStepsCode) {
    open_channel();
    seams::yajl_replace_string("TSTV", std::string(5000, 'a'));
    seams::yajl_fail(YajlCall::map_close, 2, yajl_gen_in_error_state);
    EXPECT_EQ(dsl_remote_mgmt_kpi_update(0, gpDslShmData), 0x400020);
    EXPECT_EQ(std::string(g_buf), fallback(0x400020, detail(kData, 398)));
}

TEST_F(KpiDocument, ADocumentOf4094BytesStillFitsAndOneMoreDoesNot) {
    open_channel();
    // The golden document has four vendor characters.
    const size_t vendorFor4094 = 4 + (4094 - kGoldenDocument.size());

    seams::yajl_replace_string("TSTV", std::string(vendorFor4094, 'a'));
    EXPECT_EQ(dsl_remote_mgmt_kpi_update(0, gpDslShmData), 0);
    EXPECT_EQ(std::strlen(g_buf), 4094u);
    EXPECT_EQ(g_buf[4094], '\0');
    // The "DSL 1 " prefix is not counted against the bound: the message is 4100 characters long
    // and still arrives whole.
    EXPECT_EQ(next_message(), "DSL 1 " + std::string(g_buf));

    seams::yajl_replace_string("TSTV", std::string(vendorFor4094 + 1, 'a'));
    EXPECT_EQ(dsl_remote_mgmt_kpi_update(0, gpDslShmData), 32);
    EXPECT_EQ(std::string(g_buf), fallback(32, ""));
}

// ---- the send's result --------------------------------------------------------

TEST_F(KpiDocument, WithoutAChannelTheDocumentIsBuiltButNotSent) {
    open_log();
    EXPECT_EQ(dsl_remote_mgmt_kpi_update(0, gpDslShmData), 64);
    EXPECT_EQ(std::string(g_buf), kGoldenDocument);
    EXPECT_TRUE(kpi_fakes::message_calls().empty());
    EXPECT_EQ(log_lines(), std::vector<std::string>{kLogPrefix + "0x00000040"});
}

TEST_F(KpiDocument, AFailedMessageCallIsTheUpdatesResult) {
    struct Case {
        int message_result;
        // A negative result comes back with the value 2 ORed in: -4 | 2 is -2 and -16 | 2 is -14,
        // while -1 has all bits set and stays -1. Zero and positive results count as success and
        // are not logged.
        int32_t code;
        const char *logged;
    } const cases[] = {
        {.message_result = -1, .code = -1, .logged = "0xffffffff"},
        {.message_result = -4, .code = -2, .logged = "0xfffffffe"},
        {.message_result = -16, .code = -14, .logged = "0xfffffff2"},
        {.message_result = 0, .code = 0, .logged = nullptr},
        {.message_result = 7, .code = 0, .logged = nullptr},
    };
    open_log();
    open_channel();
    std::vector<std::string> wantLog;
    for (const Case &c : cases) {
        // Applies to the next message call only, so it is armed again for each case.
        kpi_fakes::fail_messages(c.message_result);
        EXPECT_EQ(dsl_remote_mgmt_kpi_update(0, gpDslShmData), c.code) << c.message_result;
        EXPECT_EQ(std::string(g_buf), kGoldenDocument) << "the document was handed over";
        if (c.logged) wantLog.push_back(kLogPrefix + c.logged);
    }
    EXPECT_EQ(log_lines(), wantLog);
}

TEST_F(KpiDocument, AFailedFallbackSendIsOredIntoItsCode) {
    open_channel();
    seams::yajl_fail(YajlCall::map_close, 2, yajl_gen_in_error_state);
    kpi_fakes::fail_messages(-8);
    // The failed send contributes -8 | 2, which is -6. That value already has bit 0x400000 set, so
    // the result is plain -6 and the failing step can no longer be read from it.
    EXPECT_EQ(dsl_remote_mgmt_kpi_update(0, gpDslShmData), 0x400000 | -6);
    // The fallback was written before the send, so its err value still holds the step's code
    // alone.
    EXPECT_EQ(std::string(g_buf), fallback(0x400000, detail(kData, 398)));
}

}  // namespace
