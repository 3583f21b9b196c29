// The ISP line parameters: the copy out, and the write of the five known
// fields into the live block with one store call per change.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kpi/kpi_test_support.h"

namespace {

// Each test starts from a live block with known field values and an empty journal, passes in a
// caller's copy, then compares the block and the recorded calls with before_.
class IspParams : public KpiSimTest {
protected:
    void SetUp() override {
        KpiSimTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so this one has to
        // stop by itself.
        if (HasFatalFailure()) return;
        DslIspParameters *live = dslhost_global_config();
        // The manager's own bytes, which a write must never touch.
        for (size_t i = 0; i < sizeof *live; ++i) reinterpret_cast<uint8_t *>(live)[i] = uint8_t(0xA0 + i);
        // The value already contains the forced bits 0x3000, so writing it back unchanged really
        // is no change.
        live->ctl_bits = 0x3015;
        live->ds_margin_offset = 11;
        live->us_noise_bits = 14;
        live->rfi_mode = 2;
        live->ds_inp = 12;
        std::memcpy(&before_, live, sizeof before_);
        // Comes last, so that calls made during the setup do not count in a test.
        dslhost_journal_clear();
        kpi_fakes::reset();
    }
    // The caller's copy: the live values, every other byte different.
    DslIspParameters callers_copy() const {
        // The 0x5C filler differs from the manager's bytes in the pattern as a whole, so a write
        // that copied the entire structure would show up in the opaque ranges. Field values come
        // from before_, not from the live block, so a test may alter the live block first and
        // still get the original values here.
        DslIspParameters in;
        std::memset(&in, 0x5C, sizeof in);
        in.ctl_bits = before_.ctl_bits;
        in.ds_margin_offset = before_.ds_margin_offset;
        in.us_noise_bits = before_.us_noise_bits;
        in.rfi_mode = before_.rfi_mode;
        in.ds_inp = before_.ds_inp;
        return in;
    }
    static DslIspParameters live() {
        DslIspParameters now;
        // Returns a copy, so a later write to the block does not change what a test is comparing.
        std::memcpy(&now, dslhost_global_config(), sizeof now);
        return now;
    }
    // Store calls as (key, previous, next), from the journal.
    std::vector<std::vector<int64_t>> stores() const {
        // Held as 64-bit values, so a 32-bit field such as 0xFFFFFFFF stays positive in
        // comparisons.
        std::vector<std::vector<int64_t>> out;
        for (const dslhost_call &c : journal_of(DSLHOST_CALL_STORE_SET_INT))
            out.push_back({c.args[0], c.args[1], c.args[2]});
        return out;
    }
    // Every byte outside the five fields equals before_.
    static void expect_opaque_untouched(const DslIspParameters &now, const DslIspParameters &was) {
        EXPECT_EQ(std::memcmp(now.opaque0, was.opaque0, sizeof now.opaque0), 0);
        EXPECT_EQ(std::memcmp(now.opaque104, was.opaque104, sizeof now.opaque104), 0);
        EXPECT_EQ(std::memcmp(now.opaque124, was.opaque124, sizeof now.opaque124), 0);
    }
    DslIspParameters before_;
};

using Stores = std::vector<std::vector<int64_t>>;

TEST_F(IspParams, UnchangedValuesMakeNoStoreCallButApplyTheDriverOnce) {
    DslIspParameters in = callers_copy();
    EXPECT_EQ(dsl_remote_mgmt_isp_set_parameters(&in), 0);
    EXPECT_EQ(stores(), Stores{});
    const auto driver = journal_of(DSLHOST_CALL_DRIVER_CONFIG);
    // Fatal, because the next lines index the first element.
    ASSERT_EQ(driver.size(), 1u);
    EXPECT_EQ(driver[0].args[0], 1);
    EXPECT_EQ(driver[0].args[1], 0);
    EXPECT_EQ(std::memcmp(dslhost_global_config(), &before_, sizeof before_), 0);
}

TEST_F(IspParams, OnlyRfiModeChangedIsOneStoreCallAfterTheLiveWrite) {
    DslIspParameters in = callers_copy();
    in.rfi_mode = 5;
    dsl_remote_mgmt_isp_set_parameters(&in);
    // The third number is the previous value plus one, not the new value: rfi_mode goes from 2 to
    // 5, yet the call carries 2 and 3.
    EXPECT_EQ(stores(), (Stores{{0, 2, 3}}));
    const auto calls = kpi_fakes::store_calls();
    ASSERT_EQ(calls.size(), 1u);
    DslIspParameters atCall;
    std::memcpy(&atCall, calls[0].block, sizeof atCall);
    EXPECT_EQ(atCall.rfi_mode, 5u) << "the new value is in the live block before the store call";
    EXPECT_EQ(live().rfi_mode, 5u);
    // The previous value lives in the library's own variable, not in the block.
    const auto *block = reinterpret_cast<const uint8_t *>(dslhost_global_config());
    const auto *prev = reinterpret_cast<const uint8_t *>(calls[0].previous_address);
    // The address must lie before the block or at or beyond its end.
    EXPECT_TRUE(prev < block || prev >= block + sizeof(DslIspParameters));
}

// The fields are assigned in the order the store calls are expected; since each has a different
// previous value, the list below identifies the field behind each call.
TEST_F(IspParams, AllFiveChangedAreStoredInFieldOrderThenApplied) {
    DslIspParameters in = callers_copy();
    in.ds_margin_offset = 21;
    in.ds_inp = 22;
    in.rfi_mode = 23;
    in.us_noise_bits = 24;
    in.ctl_bits = 0x25;
    dsl_remote_mgmt_isp_set_parameters(&in);
    // The last entry comes from the live 0x3015, so it reads 0x3015 and 0x3016, although the block
    // ends up with 0x25 | 0x3000 = 0x3025.
    EXPECT_EQ(stores(), (Stores{{0, 11, 12}, {0, 12, 13}, {0, 2, 3}, {0, 14, 15}, {0, 0x3015, 0x3016}}));
    const std::vector<dslhost_call> all = journal();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().kind, DSLHOST_CALL_DRIVER_CONFIG) << "the driver is applied last";
    EXPECT_EQ(journal_of(DSLHOST_CALL_DRIVER_CONFIG).size(), 1u);

    const DslIspParameters now = live();
    EXPECT_EQ(now.ds_margin_offset, 21u);
    EXPECT_EQ(now.ds_inp, 22u);
    EXPECT_EQ(now.rfi_mode, 23u);
    EXPECT_EQ(now.us_noise_bits, 24u);
    EXPECT_EQ(now.ctl_bits, 0x3025u);
    EXPECT_EQ(in.ctl_bits, 0x3025u) << "the forced bits are set in the caller's copy";
    expect_opaque_untouched(now, before_);
}

// The comparison with the live block uses the caller's value after the forced bits are added. In
// the second case the caller passes 0x0001, which becomes 0x3001 and equals the live value, so no
// store call follows although the two differed at first.
TEST_F(IspParams, ControlBitsAlwaysGainTheForcedBits) {
    struct Case {
        const char *name;
        uint32_t live_ctl;
        uint32_t callers_ctl;
        Stores stores;
    } const cases[] = {
        {.name = "caller lacks them, live differs", .live_ctl = 0x0001, .callers_ctl = 0x0001, .stores = {{0, 0x0001, 0x0002}}},
        {.name = "caller lacks them, live already has the result", .live_ctl = 0x3001, .callers_ctl = 0x0001, .stores = {}},
        {.name = "caller has one of them", .live_ctl = 0x1000, .callers_ctl = 0x1000, .stores = {{0, 0x1000, 0x1001}}},
    };
    for (const Case &c : cases) {
        dslhost_global_config()->ctl_bits = c.live_ctl;
        // The cases share one fixture, so the journal is emptied for each; otherwise store calls
        // of an earlier case would be counted again.
        dslhost_journal_clear();
        DslIspParameters in = callers_copy();
        in.ctl_bits = c.callers_ctl;
        dsl_remote_mgmt_isp_set_parameters(&in);
        // The setter changes the caller's structure too, so both it and the live block must show
        // the bits.
        EXPECT_EQ(in.ctl_bits, c.callers_ctl | 0x3000u) << c.name;
        EXPECT_EQ(live().ctl_bits, c.callers_ctl | 0x3000u) << c.name;
        EXPECT_EQ(stores(), c.stores) << c.name;
    }
}

// The next value is computed in 32 bits: 0xFFFFFFFF plus one gives 0, while the previous value is
// still reported as 4294967295.
TEST_F(IspParams, ThePreviousValuePlusOneWraps) {
    dslhost_global_config()->ds_inp = 0xFFFFFFFFu;
    DslIspParameters in = callers_copy();
    in.ds_inp = 7;
    dsl_remote_mgmt_isp_set_parameters(&in);
    EXPECT_EQ(stores(), (Stores{{0, 0xFFFFFFFFll, 0}}));
}

TEST_F(IspParams, ReadAfterWriteShowsTheNewValuesAndTheManagersOwnBytes) {
    DslIspParameters in = callers_copy();
    in.rfi_mode = 9;
    // Zero shows that the forced bits join the caller's value and not the old one: the result is
    // 0x3000, and the 0x15 of the live 0x3015 is gone.
    in.ctl_bits = 0;
    dsl_remote_mgmt_isp_set_parameters(&in);

    DslIspParameters out;
    // Cleared first, so that the opaque bytes compared below can only have come from the getter.
    std::memset(&out, 0, sizeof out);
    dsl_remote_mgmt_isp_get_parameters(&out);
    EXPECT_EQ(out.rfi_mode, 9u);
    EXPECT_EQ(out.ctl_bits, 0x3000u);
    EXPECT_EQ(out.ds_margin_offset, before_.ds_margin_offset);
    expect_opaque_untouched(out, before_);  // none of the caller's 0x5C bytes
}

TEST_F(IspParams, TheKpiDocumentSeesAWrite) {
    DslIspParameters in = callers_copy();
    // The largest 32-bit value shows that the document prints the field as unsigned, not as -1.
    in.us_noise_bits = 0xFFFFFFFFu;
    dsl_remote_mgmt_isp_set_parameters(&in);
    dsl_remote_mgmt_kpi_update(0, gpDslShmData);
    // 12309 is 0x3015, the control bits from the setup, which this write leaves as they were.
    EXPECT_NE(std::string(g_buf).find("\"us_noise_bits\":4294967295,\"ctl_bits\":12309,"),
              std::string::npos)
        << g_buf;
}

// With the block hidden, the getter must leave the caller's buffer alone, which the 0x77 filler
// shows byte by byte, and the setter must return -1 before any store or driver call.
TEST_F(IspParams, WithoutALiveBlockNothingHappens) {
    kpi_fakes::hide_global_config(true);
    DslIspParameters out;
    std::memset(&out, 0x77, sizeof out);
    dsl_remote_mgmt_isp_get_parameters(&out);
    for (size_t i = 0; i < sizeof out; ++i)
        ASSERT_EQ(reinterpret_cast<const uint8_t *>(&out)[i], 0x77) << "byte " << i;

    DslIspParameters in = callers_copy();
    // With a live block this change would cause a store call, so the empty list below is not
    // merely the result of equal values.
    in.rfi_mode = 5;
    EXPECT_EQ(dsl_remote_mgmt_isp_set_parameters(&in), -1);
    EXPECT_EQ(stores(), Stores{});
    EXPECT_TRUE(journal_of(DSLHOST_CALL_DRIVER_CONFIG).empty());
    EXPECT_EQ(dslhost_driver_applies(), 0u);
}

}  // namespace
