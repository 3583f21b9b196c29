// The error bits of generator statuses, the failure detail record and the
// document buffer's print callback.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dslremotemgmt.h"
#include "kpi/kpi_codes.h"
#include "kpi/kpi_internal.h"

namespace {

using dslrm::kpi::status_code;

// Tests three small parts beneath the KPI document: the mapping of a generator status to an error
// bit, the record of the failing function and line in g_dbg_buf, and the callback that collects
// generator output in a fixed buffer. check() joins the first two, returning the bit and replacing
// the record on failure. The callback keeps its state in the descriptor, where len grows by whole
// pieces and overflow stays set after a refusal. g_dbg_buf outlives a single test, so a test that
// expects it empty clears it first.
TEST(KpiStatusCode, EveryGeneratorStatusHasItsOwnBit) {
    struct Case {
        uint32_t status;
        uint32_t code;
    } const cases[] = {
        {.status = 0, .code = 0},
        {.status = yajl_gen_keys_must_be_strings, .code = 0x100000},
        {.status = yajl_max_depth_exceeded, .code = 0x200000},
        {.status = yajl_gen_in_error_state, .code = 0x400000},
        {.status = yajl_gen_generation_complete, .code = 0x800000},
        {.status = yajl_gen_invalid_number, .code = 0x1000000},
        {.status = yajl_gen_no_buf, .code = 0x2000000},
        {.status = yajl_gen_invalid_string, .code = 0x4000000},
        {.status = 8, .code = 0x10000},
        {.status = 9, .code = 0x10000},
        {.status = 20, .code = 0x10000},             // the week block's "no history"
        {.status = 0xFFFFFFFFu, .code = 0x10000},    // a negative block result
    };
    // Statuses 1 to 7 give 0x100000 shifted left by status - 1: yajl_gen_in_error_state is 3 and
    // gives 0x400000. The other nonzero rows share 0x10000, so that bit does not tell which status
    // it was. A block result of -1 arrives as 0xFFFFFFFF and falls there too.
    for (const Case &c : cases) EXPECT_EQ(status_code(c.status), c.code) << "status " << c.status;
}

TEST(KpiDetailRecord, NamesFunctionAndLineInTheFallbackForm) {
    dslrm::kpi::set_detail("dsl_remote_mgmt_kpi_add_data", 394);
    const std::string detail = g_dbg_buf;
    // The record begins with a comma and has no braces, so it is a fragment to follow another
    // member of an open object.
    EXPECT_EQ(detail, ",\"err_function\":\"dsl_remote_mgmt_kpi_add_data\", \"err_line\":394");
    // 17 characters before the name, 28 for the name, 14 up to the number and 3 digits make 62.
    EXPECT_EQ(detail.size(), 62u);
}

TEST(KpiDetailRecord, ReplacesTheLastRecordAndIsCutToTheBuffer) {
    dslrm::kpi::set_detail("a_rather_long_function_name", 123456);
    const std::string longName(400, 'f');
    dslrm::kpi::set_detail(longName.c_str(), 7);
    // A record that is too long loses its end, and the last byte stays free for the terminating
    // zero.
    EXPECT_EQ(std::strlen(g_dbg_buf), sizeof g_dbg_buf - 1);
    EXPECT_EQ(std::string(g_dbg_buf, 18), ",\"err_function\":\"f");

    dslrm::kpi::set_detail("short", 1);
    // The shorter record needs its own terminating zero, or the rest of the long name would still
    // follow it.
    EXPECT_STREQ(g_dbg_buf, ",\"err_function\":\"short\", \"err_line\":1");
}

TEST(KpiCheck, WritesTheDetailOnlyOnFailure) {
    g_dbg_buf[0] = '\0';
    EXPECT_EQ(dslrm::kpi::check(0, "fn", 10), 0u);
    EXPECT_STREQ(g_dbg_buf, "");
    EXPECT_EQ(dslrm::kpi::check(yajl_gen_in_error_state, "fn", 11), 0x400000u);
    EXPECT_STREQ(g_dbg_buf, ",\"err_function\":\"fn\", \"err_line\":11");
}

// ---- print callback -------------------------------------------------------

struct OutBuf {
    char bytes[DSL_REMOTE_MGMT_KPI_BUF_SIZE];
    DslRemoteMgmtYajlBuf desc;
    OutBuf() {
        std::memset(bytes, 0, sizeof bytes);
        // The descriptor points into this same object, so a copy of an OutBuf would still write to
        // the original's bytes.
        desc = {.buf = bytes, .len = 0, .overflow = 0};
    }
    void put(size_t n, char c) {
        std::string piece(n, c);
        // desc.len carries over between calls, so successive pieces are appended.
        dsl_remote_yajl_out_cb(&desc, piece.data(), piece.size());
    }
};

// The limit is len + n <= 4094: 4093 + 1 and 4094 + 0 fit, 4094 + 1 does not. For the huge piece,
// 10 + (SIZE_MAX - 5) wraps to 4 and would seem to fit, so the test cannot rest on the plain sum.
// A refused piece sets overflow and leaves len alone.
TEST(KpiPrintCallback, KeepsRoomForTheTerminatingZero) {
    struct Case {
        const char *name;
        uint32_t len_before;
        size_t n;
        bool fits;
    } const cases[] = {
        {.name = "4095 bytes into an empty buffer", .len_before = 0, .n = 4095, .fits = false},
        {.name = "4094 bytes into an empty buffer", .len_before = 0, .n = 4094, .fits = true},
        {.name = "last byte that fits", .len_before = 4093, .n = 1, .fits = true},
        {.name = "one past it", .len_before = 4094, .n = 1, .fits = false},
        {.name = "empty piece at the limit", .len_before = 4094, .n = 0, .fits = true},
        {.name = "huge piece that would wrap the sum", .len_before = 10, .n = SIZE_MAX - 5,
         .fits = false},
    };
    for (const Case &c : cases) {
        OutBuf out;
        out.desc.len = c.len_before;
        // The huge piece has just 8 real bytes behind it while the callback is told c.n, so it
        // must refuse the piece without reading it.
        std::string piece(c.n < 5000 ? c.n : 8, 'x');
        dsl_remote_yajl_out_cb(&out.desc, piece.data(), c.n);
        EXPECT_EQ(out.desc.overflow, c.fits ? 0u : 1u) << c.name;
        EXPECT_EQ(out.desc.len, c.fits ? c.len_before + c.n : c.len_before) << c.name;
        EXPECT_EQ(out.bytes[sizeof out.bytes - 1], '\0') << c.name;
    }
}

TEST(KpiPrintCallback, DropsAPieceWholeAndStillTakesAShorterOneLater) {
    OutBuf out;
    out.put(4000, 'a');
    // 4000 + 200 exceeds 4094, so the piece is dropped whole, while the later 10 bytes fit and
    // give 4010. The collected text can thus have a gap in it, and overflow is what tells.
    out.put(200, 'b');
    EXPECT_EQ(out.desc.overflow, 1u);
    EXPECT_EQ(out.desc.len, 4000u);
    EXPECT_EQ(out.bytes[4000], '\0');  // nothing of the dropped piece
    out.put(10, 'c');
    EXPECT_EQ(out.desc.len, 4010u);
    // The string is read up to the first zero, so this also shows that no 'b' follows the ten
    // bytes.
    EXPECT_EQ(std::string(out.bytes + 4000), std::string(10, 'c'));
    EXPECT_EQ(out.desc.overflow, 1u);  // stays marked
}

TEST(KpiPrintCallback, StoresNothingWithoutADescriptorOrBuffer) {
    dsl_remote_yajl_out_cb(nullptr, "abc", 3);  // must not crash
    DslRemoteMgmtYajlBuf noBuffer = {.buf = nullptr, .len = 0, .overflow = 0};
    dsl_remote_yajl_out_cb(&noBuffer, "abc", 3);
    EXPECT_EQ(noBuffer.len, 0u);
    // A missing buffer does not count as an overflow; the descriptor stays as it was.
    EXPECT_EQ(noBuffer.overflow, 0u);
}

}  // namespace
