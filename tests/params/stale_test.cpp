// Fresh or refused: every layer call that reads records refuses records the
// DSL manager did not refresh (or that could not be read under the lock)
// with DSL_REMOTE_MGMT_PARAMS_E_STALE, visiting nothing; a call that reads
// no record is served as before.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "params/params_fixture.h"
#include "support/seams.h"

namespace paramstest {
namespace {

using std::string;

constexpr const char *kLine1Margin = "Device.DSL.Line.1.DownstreamNoiseMargin";

// Why the records are not fresh.
enum class Cause { ManagerRefuses, ManagerGone, ReaderLockFails };

class Stale : public TwoLines {
protected:
    void make(Cause cause) {
        switch (cause) {
        case Cause::ManagerRefuses: {
            const dslhost_behaviour refuse = {DSLHOST_ANSWER_REFUSE, 0, 0};
            dslhost_manager_set_behaviour(&refuse);
            age();
            break;
        }
        case Cause::ManagerGone:
            dslhost_manager_stop();
            manager_running_ = false;
            age();
            break;
        case Cause::ReaderLockFails:
            seams::fail_reader_locks(nullptr, 1000);
            break;
        }
    }
    // The manager's last update older than the freshness limit.
    void age() { dslhost_set_last_update_ms(dslhost_now_ms() - DSL_REMOTE_MGMT_FRESHNESS_LIMIT_MS); }
};

struct CauseCase {
    const char *name;
    Cause cause;
};
const CauseCase kCauses[] = {{"the manager refuses the refresh", Cause::ManagerRefuses},
                             {"no manager", Cause::ManagerGone},
                             {"the reader lock cannot be had", Cause::ReaderLockFails}};

void PrintTo(const CauseCase &c, std::ostream *os) { *os << c.name; }

class StaleBy : public Stale, public ::testing::WithParamInterface<CauseCase> {};

// Each call refused as stale, with nothing visited or written out.
TEST_P(StaleBy, EveryCallThatReadsRecordsIsRefusedAndVisitsNothing) {
    {
        make(GetParam().cause);

        std::vector<Visit> visits;
        char buf[64];
        std::memset(buf, 'x', sizeof buf);
        size_t needed = 99;
        const string margin = string(W1) + "DownstreamNoiseMargin";
        EXPECT_EQ(dsl_remote_mgmt_params_get(ws_, margin.data(), margin.size(), buf, sizeof buf, &needed),
                  DSL_REMOTE_MGMT_PARAMS_E_STALE);
        EXPECT_EQ(buf[0], 'x') << "a value was written out";
        EXPECT_EQ(needed, 99u);

        EXPECT_EQ(get_values(W1, &visits), DSL_REMOTE_MGMT_PARAMS_E_STALE);
        EXPECT_EQ(get_values("Device.DSL.", &visits), DSL_REMOTE_MGMT_PARAMS_E_STALE);
        EXPECT_TRUE(visits.empty());

        size_t failed = 0;
        EXPECT_EQ(get_request({W1, "Device.DSL.", kLine1Margin}, &visits, &failed), DSL_REMOTE_MGMT_PARAMS_E_STALE);
        EXPECT_EQ(failed, 3u) << "no path's own failure: *failed is the count";
        EXPECT_TRUE(visits.empty());

        // The TR-181 names and a TR-181 resolve read the lines' config
        // records, which say which instances exist.
        EXPECT_EQ(get_names("Device.DSL.", false, &visits), DSL_REMOTE_MGMT_PARAMS_E_STALE);
        EXPECT_EQ(get_names("Device.", true, &visits), DSL_REMOTE_MGMT_PARAMS_E_STALE);
        EXPECT_TRUE(visits.empty());
        DslRemoteMgmtParamsResolved where;
        std::memset(&where, 0xAB, sizeof where);
        EXPECT_EQ(dsl_remote_mgmt_params_resolve(ws_, kLine1Margin, std::strlen(kLine1Margin), &where),
                  DSL_REMOTE_MGMT_PARAMS_E_STALE);
        EXPECT_EQ(where.port, 0xABABABABu) << "a refused resolve wrote its answer";

        // What reads no record is served: the TR-098 names and resolve.
        EXPECT_EQ(get_names(W1, false, &visits), DSL_REMOTE_MGMT_PARAMS_OK);
        EXPECT_FALSE(visits.empty());
        EXPECT_EQ(dsl_remote_mgmt_params_resolve(ws_, margin.data(), margin.size(), &where),
                  DSL_REMOTE_MGMT_PARAMS_OK);
    }
}

INSTANTIATE_TEST_SUITE_P(Causes, StaleBy, ::testing::ValuesIn(kCauses),
                         [](const ::testing::TestParamInfo<CauseCase> &c) {
                             switch (c.param.cause) {
                             case Cause::ManagerRefuses: return string("ManagerRefuses");
                             case Cause::ManagerGone: return string("ManagerGone");
                             case Cause::ReaderLockFails: return string("ReaderLockFails");
                             }
                             return string("Unknown");
                         });

// The control: the same calls with the manager answering are served, also
// when the data had to be refreshed first.
TEST_F(Stale, RefreshedRecordsAreServed) {
    age();
    std::vector<Visit> visits;
    size_t failed = 0;
    EXPECT_EQ(get_request({W1, "Device.DSL.", kLine1Margin}, &visits, &failed), DSL_REMOTE_MGMT_PARAMS_OK);
    EXPECT_FALSE(visits.empty());
    string v;
    EXPECT_EQ(get(kLine1Margin, &v), DSL_REMOTE_MGMT_PARAMS_OK);
    EXPECT_EQ(get_names("Device.DSL.", false, &visits), DSL_REMOTE_MGMT_PARAMS_OK);
}

TEST(StaleResult, HasItsOwnText) {
    EXPECT_STREQ(dsl_remote_mgmt_params_result_text(DSL_REMOTE_MGMT_PARAMS_E_STALE),
                 "line data not refreshed by the DSL manager");
}

}  // namespace
}  // namespace paramstest
