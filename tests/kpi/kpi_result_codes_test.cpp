// The KPI result codes as the public header names them are the codes the
// library returns.
#include <gtest/gtest.h>

#include "dslremotemgmt.h"
#include "kpi/kpi_codes.h"

namespace {

using namespace dslrm::kpi;

// Holds the public DSL_REMOTE_MGMT_KPI constants to the library's internal codes, so callers can
// compare results with either. The fixed codes are compared at compile time and a mismatch stops
// the build; the generator codes come from status_code and are compared when the test runs.
static_assert(DSL_REMOTE_MGMT_KPI_OK == 0);
static_assert(DSL_REMOTE_MGMT_KPI_ERR_SEND == kErrSendFailed);
static_assert(DSL_REMOTE_MGMT_KPI_ERR_OVERFLOW == kErrOverflow);
static_assert(DSL_REMOTE_MGMT_KPI_ERR_NO_CHANNEL == kErrNoChannel);
static_assert(DSL_REMOTE_MGMT_KPI_ERR_STEP == kErrStep);
static_assert(DSL_REMOTE_MGMT_KPI_ERR_NO_GENERATOR == kErrNoGenerator);
static_assert(DSL_REMOTE_MGMT_KPI_ERR_PRINT_CALLBACK == kErrPrintCallback);
static_assert(DSL_REMOTE_MGMT_KPI_ERR_BEAUTIFY == kErrBeautify);

// The channel's results and bus names are fixed by the peers; every other
// test uses the names.
static_assert(DSL_REMOTE_MGMT_KPI_CHANNEL_NO_CLIENT == 80);
static_assert(DSL_REMOTE_MGMT_KPI_CHANNEL_NOTIFIER_REFUSED == 128);

TEST(KpiResultCodes, TheBusNamesAreThePeersOwn) {
    EXPECT_STREQ(DSL_REMOTE_MGMT_KPI_CLIENT_NAME, "dsl_remote_mgmt_kpi");
    EXPECT_STREQ(DSL_REMOTE_MGMT_KPI_NOTIFICATION, "KPI_PRE_INFORM_NOTIFY");
    EXPECT_STREQ(DSL_REMOTE_MGMT_KPI_RECEIVER, "KPI");
}

// The two arrays are matched by index, so a new status has to be added at the same place in both
// and the loop's bound of 7 raised with them.
TEST(KpiResultCodes, TheGeneratorStatusBitsAreThoseOfTheStatusCheck) {
    const uint32_t named[] = {
        DSL_REMOTE_MGMT_KPI_ERR_GEN_KEYS_MUST_BE_STRINGS, DSL_REMOTE_MGMT_KPI_ERR_GEN_MAX_DEPTH_EXCEEDED,
        DSL_REMOTE_MGMT_KPI_ERR_GEN_IN_ERROR_STATE,       DSL_REMOTE_MGMT_KPI_ERR_GEN_GENERATION_COMPLETE,
        DSL_REMOTE_MGMT_KPI_ERR_GEN_INVALID_NUMBER,       DSL_REMOTE_MGMT_KPI_ERR_GEN_NO_BUF,
        DSL_REMOTE_MGMT_KPI_ERR_GEN_INVALID_STRING,
    };
    const yajl_gen_status statuses[] = {yajl_gen_keys_must_be_strings, yajl_max_depth_exceeded,
                                        yajl_gen_in_error_state,       yajl_gen_generation_complete,
                                        yajl_gen_invalid_number,       yajl_gen_no_buf,
                                        yajl_gen_invalid_string};
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(status_code(statuses[i]), named[i]) << statuses[i];
}

}  // namespace
