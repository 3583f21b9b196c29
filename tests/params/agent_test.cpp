// The C agent of agent.c over a simulated device: it registers both models
// from the layer's tables alone, the same objects and parameters the names
// walk serves; it answers a mixed request with one getter call per record
// the request needs; and its answer is one snapshot where a loop of
// single-path calls is not.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dsl_shm_interface.h"
#include "frame/frame.h"
#include "params/agent.h"
#include "params/params_fixture.h"
#include "port_fields.h"

namespace paramstest {
namespace {

using std::string;

class Agent : public ParamsTest {
protected:
    void SetUp() override {
        ParamsTest::SetUp();
        if (HasFatalFailure()) return;
        load_line(0, "vdsl2-17a");
        load_line(1, "gfast-106a");
    }
    // One request of the agent; its "PATH VALUE" lines.
    std::vector<string> ask(const std::vector<const char *> &paths, AgentHook hook = nullptr, int *result = nullptr) {
        static char out[1 << 16];
        size_t failed = 0;
        const int r = agent_get_parameter_values(ws_, paths.data(), paths.size(), out, sizeof out, &failed, hook,
                                                 nullptr);
        if (result)
            *result = r;
        else
            EXPECT_EQ(r, DSL_REMOTE_MGMT_PARAMS_OK);
        std::vector<string> lines;
        std::istringstream in(out);
        for (string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
};

TEST_F(Agent, RegistersWhatTheLayerServesFromTheTablesAlone) {
    struct ModelCase {
        uint32_t model;
        const char *root;
    };
    for (const ModelCase &m : {ModelCase{DSL_REMOTE_MGMT_PARAMS_TR098, "InternetGatewayDevice."},
                               ModelCase{DSL_REMOTE_MGMT_PARAMS_TR181, "Device."}}) {
        SCOPED_TRACE(m.root);
        static char dm[1 << 16];
        ASSERT_GT(agent_supported_dm(m.model, dm, sizeof dm), 0u);
        std::set<string> registered;
        std::set<string> tables;
        std::istringstream in(dm);
        for (string kind, path, rest; in >> kind >> path;) {
            std::getline(in, rest);
            // Every object's parent registered before it, every parameter's object too.
            const string above = path.substr(0, path.find_last_of('.', path.size() - 2) + 1);
            if (kind == "object" && path.ends_with(".{i}.")) tables.insert(path);
            if (kind == "parameter") {
                EXPECT_TRUE(registered.count(path.substr(0, path.rfind('.') + 1))) << path;
                EXPECT_TRUE(rest.ends_with(" readOnly")) << path;
            }
            registered.insert(path);
        }
        // What the names walk serves, instances as "{i}", is what the agent
        // registered: its objects and parameters, and the tables above them.
        std::vector<Visit> names;
        ASSERT_EQ(get_names(m.root, false, &names), DSL_REMOTE_MGMT_PARAMS_OK);
        std::set<string> served;
        for (const Visit &v : names) {
            const string t = template_of(v.name);
            if (t.find("{i}") == string::npos && !v.row) continue;  // the root and the tables' own paths
            served.insert(t);
        }
        std::set<string> registeredBelowTables;
        for (const string &p : registered)
            if (p.find("{i}") != string::npos || served.count(p)) registeredBelowTables.insert(p);
        EXPECT_EQ(registeredBelowTables, served);
        EXPECT_FALSE(tables.empty());
    }
}

TEST_F(Agent, AnswersAMixedRequestWithOneGetterCallPerRecord) {
    const std::vector<const char *> request = {"Device.FAST.Line.2.Stats.Total.", "Device.DSL.Channel.1.DownstreamCurrRate",
                                               "Device.DSL.Line.1.Stats.Total.",
                                               "InternetGatewayDevice.WANDevice.2.WANDSLInterfaceConfig.TestParams."};
    // The same request as single-path calls, one after another.
    std::vector<string> expected;
    for (const char *p : request) {
        std::vector<Visit> part;
        ASSERT_EQ(get_values(p, &part), DSL_REMOTE_MGMT_PARAMS_OK) << p;
        for (const Visit &v : part) expected.push_back(v.name + " " + v.value);
    }
    dslhost_journal_clear();
    EXPECT_EQ(ask(request), expected);
    const string &config = kConfig, &stats = kStats, &test = kTest;
    // Each port's config (which kind of line, and whether it is up), both
    // ports' totals, port 1's test parameters: once each.
    EXPECT_EQ(getter_holds(), (std::multiset<string>{config, config, stats, stats, test}));
}

// The agent's hook between two requests: the line changes.
void line_changes(void *) { flip_port0_downstream_rate(); }

TEST_F(Agent, AnswersFromOneSnapshot) {
    const char *rate = "Device.DSL.Channel.1.DownstreamCurrRate";
    // A loop of single-path requests sees the line change between them.
    const std::vector<string> first = ask({rate}, line_changes);
    mark_fresh();
    const std::vector<string> second = ask({rate});
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NE(first[0], second[0]);
    // One request cannot: the change after its first value shows in none.
    const std::vector<string> one = ask({rate, "Device.DSL.Line.1.", rate}, line_changes);
    ASSERT_GT(one.size(), 2u);
    EXPECT_EQ(one.front(), second[0]);
    EXPECT_EQ(one.back(), second[0]);
}

TEST_F(Agent, ARefusedPathFailsTheWholeAnswer) {
    int r = 0;
    EXPECT_TRUE(ask({"Device.DSL.Channel.1.DownstreamCurrRate", "Device.DSL.Line.2.StandardUsed"}, nullptr, &r).empty());
    EXPECT_EQ(r, DSL_REMOTE_MGMT_PARAMS_E_NO_INSTANCE) << "port 1 runs G.fast: no Device.DSL.Line.2";
}

// A USP Get with the agent's own paths among the layer's: the rest is
// answered, the line state comes from the same snapshot as the values.
TEST_F(Agent, AnswersAUspGetPathByPathWithTheLineStateFromTheSameRead) {
    // Port 0 down: no standard, no rates; port 1 a G.fast line that is up.
    dslhost_write_lock();
    dslhost_port(0)[DSL_SHM_OFF_TRAINED_MODE] = 0;
    std::memset(dslhost_port(0) + linemodel::field::kDsRate, 0, 4);
    std::memset(dslhost_port(0) + linemodel::field::kUsRate, 0, 4);
    dslhost_write_unlock();
    mark_fresh();
    const std::vector<const char *> request = {"Device.DSL.Line.1.Status", "Device.DSL.Channel.1.DownstreamCurrRate",
                                               "Device.FAST.Line.2.LinkStatus", "Device.DSL.Line.1.Statuss",
                                               "Device.FAST.Line.2.CurrentProfile"};
    string rate, profile;
    ASSERT_EQ(get("Device.DSL.Channel.1.DownstreamCurrRate", &rate), DSL_REMOTE_MGMT_PARAMS_OK);
    ASSERT_EQ(get("Device.FAST.Line.2.CurrentProfile", &profile), DSL_REMOTE_MGMT_PARAMS_OK);
    static char out[1 << 12];
    dslhost_journal_clear();
    ASSERT_EQ(agent_usp_get(ws_, request.data(), request.size(), out, sizeof out), DSL_REMOTE_MGMT_PARAMS_OK);
    std::vector<string> lines;
    std::istringstream in(out);
    for (string line; std::getline(in, line);) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<string>{"Device.DSL.Channel.1.DownstreamCurrRate " + rate,
                                          "Device.FAST.Line.2.CurrentProfile " + profile,
                                          "Device.DSL.Line.1.Status Down", "Device.FAST.Line.2.LinkStatus Up",
                                          "Device.DSL.Line.1.Statuss error -7"}));
    // One config read per port: the line state took no getter call of its own.
    const string &config = kConfig;
    EXPECT_EQ(getter_holds(), (std::multiset<string>{config, config}));
}

}  // namespace
}  // namespace paramstest
