// A USP Get answered path by path from one snapshot, the line's state from
// that snapshot, what a walk of the G.fast objects reads, and the walks'
// forms of names, types and numbers.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "dsl_shm_interface.h"
#include "frame/frame.h"
#include "params/params_fixture.h"
#include "port_fields.h"

namespace paramstest {
namespace {

using std::string;


class Each : public TwoLines {
protected:
    int get_each(const std::vector<string> &paths, std::vector<Visit> *out, std::vector<int> *results) {
        out->clear();
        std::vector<DslRemoteMgmtParamsPath> list;
        for (const string &p : paths) list.push_back({p.data(), p.size()});
        results->assign(paths.size(), 99);
        return dsl_remote_mgmt_params_get_each(ws_, list.data(), list.size(), collect, out, results->data());
    }
    // Port 1 as the DSL manager publishes a line trained in G.fast.
    void make_port1_fast() {
        dslhost_write_lock();
        dslhost_port(1)[DSL_SHM_OFF_TRAINED_MODE] = 8;
        dslhost_port(1)[linemodel::field::kVdslProfile] = 11;
        dslhost_write_unlock();
        mark_fresh();
    }
};

TEST_F(Each, AnswersEachPathOnItsOwnFromOneReadOfEachRecord) {
    struct Case {
        const char *name;
        string path;
        int result;
    };
    const Case cases[] = {
        {"served partial", "Device.DSL.Line.1.Stats.Total.", DSL_REMOTE_MGMT_PARAMS_OK},
        {"agent's own", "Device.DSL.Line.1.Status", DSL_REMOTE_MGMT_PARAMS_E_NOT_SERVED},
        {"served full", "Device.DSL.Channel.2.DownstreamCurrRate", DSL_REMOTE_MGMT_PARAMS_OK},
        {"not carried", "Device.DSL.Line.2.TestParams.SNRGus", DSL_REMOTE_MGMT_PARAMS_E_NOT_SERVED},
        {"typo", "Device.DSL.Line.1.DownstreamNoiseMargn", DSL_REMOTE_MGMT_PARAMS_E_UNKNOWN},
        {"wrong instance", "Device.DSL.Line.3.", DSL_REMOTE_MGMT_PARAMS_E_NO_INSTANCE},
        {"other kind's instance", "Device.FAST.Line.1.CurrentProfile", DSL_REMOTE_MGMT_PARAMS_E_NO_INSTANCE},
        {"malformed", "Device.DSL..Line", DSL_REMOTE_MGMT_PARAMS_E_SYNTAX},
        {"served TR-098", string(W1) + "TestParams.", DSL_REMOTE_MGMT_PARAMS_OK},
        {"served twice", "Device.DSL.Channel.2.DownstreamCurrRate", DSL_REMOTE_MGMT_PARAMS_OK},
    };
    std::vector<string> paths;
    std::vector<Visit> expected, part;
    for (const Case &c : cases) {
        paths.push_back(c.path);
        if (c.result != DSL_REMOTE_MGMT_PARAMS_OK) continue;
        ASSERT_EQ(get_values(c.path, &part), DSL_REMOTE_MGMT_PARAMS_OK) << c.path;
        expected.insert(expected.end(), part.begin(), part.end());
    }
    dslhost_journal_clear();
    std::vector<Visit> got;
    std::vector<int> results;
    ASSERT_EQ(get_each(paths, &got, &results), DSL_REMOTE_MGMT_PARAMS_OK);
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(results[i], cases[i].result) << cases[i].name;
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].name, expected[i].name);
        EXPECT_EQ(got[i].value, expected[i].value) << got[i].name;
    }
    // Each record once for the whole list: both config records (which say
    // which instances exist), port 0's totals, port 1's none, and port 0's
    // test parameters for TR-098.
    EXPECT_EQ(getter_holds(), (std::multiset<string>{kConfig, kConfig, kStats, kTest}));

    // get_request refuses the same list whole, at its first refused path.
    size_t failed = 99;
    EXPECT_EQ(get_request(paths, &got, &failed), DSL_REMOTE_MGMT_PARAMS_E_NOT_SERVED);
    EXPECT_EQ(failed, 1u);
    EXPECT_TRUE(got.empty());
}

TEST_F(Each, ServesWhatGetRequestServesForServedPaths) {
    const std::vector<string> paths = {"Device.DSL.", string(W1) + "Stats.Showtime.", "Device.DSL.LineNumberOfEntries"};
    std::vector<Visit> request, each;
    ASSERT_EQ(get_request(paths, &request), DSL_REMOTE_MGMT_PARAMS_OK);
    dslhost_journal_clear();
    std::vector<int> results;
    ASSERT_EQ(get_each(paths, &each, &results), DSL_REMOTE_MGMT_PARAMS_OK);
    EXPECT_EQ(results, (std::vector<int>{0, 0, 0}));
    ASSERT_EQ(each.size(), request.size());
    for (size_t i = 0; i < each.size(); ++i) {
        EXPECT_EQ(each[i].name, request[i].name);
        EXPECT_EQ(each[i].value, request[i].value);
    }
    EXPECT_EQ(getter_holds(), (std::multiset<string>{kConfig, kConfig, kStats, kStats, kStats, kStats, kStats,
                                                     kStats, kTest, kTest}));
}

TEST_F(Each, RefusedPathsReadNothingButTheirPortsConfig) {
    struct Case {
        const char *name;
        std::vector<string> paths;
        std::multiset<string> holds;
    };
    const Case cases[] = {
        {"typos and syntax", {"Device.DSL.Line.1.Statuss", "Device..", "Device.DSL.Line.3.Status"}, {}},
        {"agent's names of no port", {"Device.DSL.BondingGroupNumberOfEntries"}, {}},
        {"agent's names of one port", {"Device.DSL.Line.2.Status", string(W1) + "Enable"}, {kConfig, kConfig}},
        {"nothing", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dslhost_journal_clear();
        std::vector<Visit> got;
        std::vector<int> results;
        ASSERT_EQ(get_each(c.paths, &got, &results), DSL_REMOTE_MGMT_PARAMS_OK);
        EXPECT_TRUE(got.empty());
        for (int r : results) EXPECT_LT(r, 0);
        EXPECT_EQ(getter_holds(), c.holds);
    }
}

TEST_F(Each, FailuresThatAreNoPathsOwn) {
    const std::vector<string> paths = {"Device.DSL.Line.1.", "Device.DSL.Line.1.Status", "Device.DSL.Line.1.Statuss"};
    std::vector<DslRemoteMgmtParamsPath> list;
    for (const string &p : paths) list.push_back({p.data(), p.size()});
    int results[3] = {99, 99, 99};
    // The visitor's result ends the visits and is the call's.
    auto stop = [](void *, const DslRemoteMgmtParam *) { return 5; };
    EXPECT_EQ(dsl_remote_mgmt_params_get_each(ws_, list.data(), 3, stop, nullptr, results), 5);
    EXPECT_EQ(results[0], DSL_REMOTE_MGMT_PARAMS_OK);
    EXPECT_EQ(results[1], DSL_REMOTE_MGMT_PARAMS_E_NOT_SERVED);
    EXPECT_EQ(dsl_remote_mgmt_params_get_each(ws_, list.data(), 3, collect, nullptr, nullptr),
              DSL_REMOTE_MGMT_PARAMS_E_ARGUMENT);
    EXPECT_EQ(dsl_remote_mgmt_params_get_each(ws_, nullptr, 0, collect, nullptr, nullptr), DSL_REMOTE_MGMT_PARAMS_OK);
    // No record: every path that would be served gets the reason, the
    // refused keep their own.
    dsl_shared_memory_interface_unregister();
    gpDslShmData = nullptr;
    std::vector<Visit> got;
    EXPECT_EQ(dsl_remote_mgmt_params_get_each(ws_, list.data(), 3, collect, &got, results), DSL_REMOTE_MGMT_PARAMS_E_READ);
    EXPECT_EQ(results[0], DSL_REMOTE_MGMT_PARAMS_E_READ);
    EXPECT_EQ(results[1], DSL_REMOTE_MGMT_PARAMS_E_NOT_SERVED);
    EXPECT_EQ(results[2], DSL_REMOTE_MGMT_PARAMS_E_UNKNOWN);
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(dsl_remote_mgmt_params_snapshot_config(ws_, 0), nullptr) << "a failed read leaves no snapshot";
}

// ---- the line's state from the snapshot -------------------------------------------------

TEST_F(Each, TheLinesStateComesFromTheSnapshotThatServedTheValues) {
    // Port 1 down: no standard, no rates.
    dslhost_write_lock();
    dslhost_port(1)[DSL_SHM_OFF_TRAINED_MODE] = 0;
    std::memset(dslhost_port(1) + linemodel::field::kDsRate, 0, 4);
    std::memset(dslhost_port(1) + linemodel::field::kUsRate, 0, 4);
    dslhost_write_unlock();
    mark_fresh();
    const std::vector<string> paths = {"Device.DSL.Line.1.Status", "Device.DSL.Line.1.LinkStatus",
                                       "Device.DSL.Channel.1.DownstreamCurrRate", "Device.DSL.Line.2.Status"};
    dslhost_journal_clear();
    std::vector<Visit> got;
    std::vector<int> results;
    ASSERT_EQ(get_each(paths, &got, &results), DSL_REMOTE_MGMT_PARAMS_OK);
    EXPECT_EQ(getter_holds(), (std::multiset<string>{kConfig, kConfig})) << "no getter call of the agent's own";
    // The rate visited and the config record the layer kept are one read.
    const DslTr69ConfigRecord *up = dsl_remote_mgmt_params_snapshot_config(ws_, 0);
    const DslTr69ConfigRecord *down = dsl_remote_mgmt_params_snapshot_config(ws_, 1);
    ASSERT_NE(up, nullptr);
    ASSERT_NE(down, nullptr);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].value, std::to_string(up->Value8));
    EXPECT_EQ(dsl_remote_mgmt_params_line_up(up), 1);
    EXPECT_EQ(dsl_remote_mgmt_params_line_up(down), 0);
    // The same from a getter call of the agent's own.
    DslTr69ConfigRecord mine;
    ASSERT_EQ(getQelDslRemoteMgmtIfTR69WANDSLConfigPerPort(0, &mine), 0);
    EXPECT_EQ(std::memcmp(&mine, up, sizeof mine), 0);

    // A call that read no config record, or none yet, leaves none.
    EXPECT_EQ(dsl_remote_mgmt_params_snapshot_config(ws_, DSL_REMOTE_MGMT_MAX_PORTS), nullptr);
    string v;
    ASSERT_EQ(get(string(W1) + "Stats.Total.CRCErrors", &v), DSL_REMOTE_MGMT_PARAMS_OK);
    EXPECT_EQ(dsl_remote_mgmt_params_snapshot_config(ws_, 0), nullptr);
    ASSERT_EQ(get("Device.DSL.Line.1.Statuss", &v), DSL_REMOTE_MGMT_PARAMS_E_UNKNOWN);
    EXPECT_EQ(dsl_remote_mgmt_params_snapshot_config(ws_, 0), nullptr);
    EXPECT_EQ(dsl_remote_mgmt_params_snapshot_config(nullptr, 0), nullptr);
}

// ---- G.fast ------------------------------------------------------------------------------

TEST_F(Each, AFastWalkReadsOnlyTheFastLinesRecords) {
    make_port1_fast();
    struct Case {
        const char *name;
        string path;
        std::multiset<string> holds;
    };
    const Case cases[] = {
        // Both config records say which port runs G.fast; only port 1's
        // statistics and test parameters are read.
        {"values of Device.FAST.", "Device.FAST.", {kConfig, kConfig, kStats, kStats, kStats, kTest}},
        {"values of Device.DSL.", "Device.DSL.", {kConfig, kConfig, kStats, kStats, kStats, kTest}},
        {"totals of every FAST line", "Device.FAST.Line.", {kConfig, kConfig, kStats, kStats, kStats, kTest}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dslhost_journal_clear();
        std::vector<Visit> got;
        ASSERT_EQ(get_values(c.path, &got), DSL_REMOTE_MGMT_PARAMS_OK);
        EXPECT_FALSE(got.empty());
        EXPECT_EQ(getter_holds(), c.holds);
    }
}

TEST_F(Each, TheNamesWalkNamesATableWithNoInstance) {
    // Neither port runs G.fast: Device.FAST.Line. is an empty table.
    std::vector<Visit> names;
    ASSERT_EQ(get_names("Device.FAST.", true, &names), DSL_REMOTE_MGMT_PARAMS_OK);
    std::vector<string> got;
    for (const Visit &v : names) got.push_back(v.name);
    EXPECT_EQ(got, (std::vector<string>{"Device.FAST.LineNumberOfEntries", "Device.FAST.Line."}));
    ASSERT_EQ(get_names("Device.FAST.", false, &names), DSL_REMOTE_MGMT_PARAMS_OK);
    got.clear();
    for (const Visit &v : names) got.push_back(v.name);
    EXPECT_EQ(got, (std::vector<string>{"Device.FAST.", "Device.FAST.LineNumberOfEntries", "Device.FAST.Line."}));
    // With a G.fast line the table is named once, before its instance.
    make_port1_fast();
    ASSERT_EQ(get_names("Device.FAST.", true, &names), DSL_REMOTE_MGMT_PARAMS_OK);
    got.clear();
    for (const Visit &v : names) got.push_back(v.name);
    EXPECT_EQ(got, (std::vector<string>{"Device.FAST.LineNumberOfEntries", "Device.FAST.Line."}));
    ASSERT_EQ(get_names("Device.FAST.Line.", true, &names), DSL_REMOTE_MGMT_PARAMS_OK);
    got.clear();
    for (const Visit &v : names) got.push_back(v.name);
    EXPECT_EQ(got, (std::vector<string>{"Device.FAST.Line.2."}));
}

// ---- names, types and numbers ------------------------------------------------------------

// Every row's name in a walk is its object's path with the name's last part
// (the documented rule), and its type name the wire type: a list's is
// string, the model's type of each element stays in the row.
TEST_F(Each, EveryRowsFullPathAndWireTypeFollowTheRules) {
    make_port1_fast();  // a DSL line and a G.fast line: every row is walked
    for (uint32_t model : {DSL_REMOTE_MGMT_PARAMS_TR098, DSL_REMOTE_MGMT_PARAMS_TR181}) {
        std::vector<Visit> names;
        ASSERT_EQ(get_names(model == DSL_REMOTE_MGMT_PARAMS_TR098 ? "InternetGatewayDevice." : "Device.", false, &names),
                  DSL_REMOTE_MGMT_PARAMS_OK);
        std::set<const DslRemoteMgmtParamsRow *> seen;
        for (const Visit &v : names) {
            if (!v.row) continue;
            SCOPED_TRACE(v.name);
            seen.insert(v.row);
            EXPECT_EQ(template_of(v.name), template_path(model, *v.row));
            if (v.row->list) {
                EXPECT_EQ(v.typeName, "string");
            } else if (!is_vendor(*v.row)) {
                EXPECT_EQ(v.typeName, facts_of(model).at(template_path(model, *v.row)).type);
            }
            if (!is_vendor(*v.row)) {
                const Facts &f = facts_of(model).at(template_path(model, *v.row));
                if (f.list) {
                    EXPECT_TRUE(v.row->list);
                    EXPECT_EQ(v.row->type == DSL_REMOTE_MGMT_PARAMS_INT ? "int" : "string", f.type)
                        << "the element type stays in the row";
                }
            }
        }
        EXPECT_EQ(seen.size(), rows_of(model).size());
    }
}

// No value of a simulated line reaches 2^31: a walk of one that does still
// gives an unsignedInt unsigned, as far as 2^32 - 1.
TEST_F(Each, AWalkFormatsUnsignedValuesBeyond31BitsAsUnsigned) {
    for (uint32_t word : {0x80000000u, 0xFFFFFFFFu}) {
        dslhost_write_lock();
        std::memcpy(dslhost_port(0) + linemodel::field::kDsAttainable, &word, sizeof word);
        dslhost_write_unlock();
        mark_fresh();
        std::vector<Visit> got;
        ASSERT_EQ(get_values(string(W1), &got), DSL_REMOTE_MGMT_PARAMS_OK);
        bool found = false;
        for (const Visit &v : got) {
            if (!v.name.ends_with(".DownstreamMaxRate")) continue;
            found = true;
            EXPECT_EQ(v.value, std::to_string(word));
        }
        EXPECT_TRUE(found);
    }
}

// A record with rates but no standard named is not a line that is up: the
// one rule asks for both.
TEST(LineUp, RatesWithoutAStandardAreNoLineUp) {
    struct Case {
        const char *name;
        const char *standard;
        uint32_t ds, us;
        int up;
    };
    const Case cases[] = {
        {"trained", "G.993.2", 100000, 40000, 1},
        {"rates, no standard", "", 100000, 40000, 0},
        {"standard, no downstream rate", "G.993.2", 0, 40000, 0},
        {"standard, no upstream rate", "G.993.2", 100000, 0, 0},
        {"nothing", "", 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DslTr69ConfigRecord config{};
        std::strncpy(config.StandardUsed, c.standard, sizeof config.StandardUsed - 1);
        config.Value8 = c.ds;
        config.Value12 = c.us;
        EXPECT_EQ(dsl_remote_mgmt_params_line_up(&config), c.up);
    }
    EXPECT_EQ(dsl_remote_mgmt_params_line_up(nullptr), 0);
}

}  // namespace
}  // namespace paramstest
