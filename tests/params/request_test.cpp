// An agent's request whole: many paths from one snapshot, the objects to
// register, the NumberOfEntries the layer serves, a path turned into its row
// and port, and a G.fast port served as Device.FAST.Line.
#include <gtest/gtest.h>

#include <algorithm>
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
using Paths = std::vector<string>;


// Puts whole requests to the layer, over a VDSL2 line on port 0 and an ADSL2+ line on port 1 that
// a test can turn into a G.fast line. Requests are compared with single-path calls, with the
// journal's count of reader-lock holds and with records read straight from the getters. The object
// and row tables are compared with what the names walk serves. Several tests prepare the shared
// workspace again with other instance numbers, and from then on these decide which port a path
// means.
class Request : public TwoLines {
protected:
    // Port 1 as the DSL manager publishes a line trained in G.fast.
    void make_port1_fast() {
        // Both bytes change under one hold of the writer's lock, so that a reader cannot see the
        // new mode together with the old profile.
        dslhost_write_lock();
        dslhost_port(1)[DSL_SHM_OFF_TRAINED_MODE] = 8;
        dslhost_port(1)[linemodel::field::kVdslProfile] = 11;
        dslhost_write_unlock();
        mark_fresh();
    }
    // Keeps the order and the repeats of the visits, because one caller counts how often a name
    // occurs.
    std::vector<string> names_of(const std::vector<Visit> &v) const {
        std::vector<string> out;
        for (const Visit &x : v) out.push_back(x.name);
        return out;
    }
};

// The single-path calls serve as the oracle: the request must give their visits joined end to end,
// with the same names and values.
TEST_F(Request, VisitsEachPathInTurnFromOneReadOfEachRecord) {
    const Paths paths = {"Device.DSL.Line.1.Stats.Total.", "Device.DSL.Channel.2.DownstreamCurrRate",
                         string(W1) + "TestParams.", "Device.DSL.Channel.2.DownstreamCurrRate", "Device.DSL."};
    // What the single-path calls give, one after another.
    std::vector<Visit> expected, part;
    for (const string &p : paths) {
        ASSERT_EQ(get_values(p, &part), DSL_REMOTE_MGMT_PARAMS_OK) << p;
        expected.insert(expected.end(), part.begin(), part.end());
    }
    // Cleared after the single-path calls, whose holds would otherwise be counted along with those
    // of the request.
    dslhost_journal_clear();
    std::vector<Visit> got;
    // 99 is no index into the five paths, so a success that wrote to it would show.
    size_t failed = 99;
    ASSERT_EQ(get_request(paths, &got, &failed), DSL_REMOTE_MGMT_PARAMS_OK);
    EXPECT_EQ(failed, 99u) << "a request that succeeds names no path";
    // Stops on a different length, since the loop below uses one index for both vectors.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].name, expected[i].name);
        EXPECT_EQ(got[i].value, expected[i].value) << got[i].name;
    }
    // The parameter named twice is visited twice, where the request names it.
    const std::vector<string> names = names_of(got);
    // Three visits: two for the places where the path is listed, and one more from "Device.DSL.",
    // which contains the parameter.
    EXPECT_EQ(std::count(names.begin(), names.end(), "Device.DSL.Channel.2.DownstreamCurrRate"), 3);
    // "Device.DSL." needs every record of both ports: each read once for the
    // whole request, though four paths need some of the same records.
    EXPECT_EQ(getter_holds(), (std::multiset<string>{kConfig, kConfig, kStats, kStats, kStats, kStats, kStats, kStats,
                                                     kTest, kTest}));
}

TEST_F(Request, ALongListIsServedAsAShortOne) {
    // More paths than the workspace keeps parsed, the last one refused.
    Paths paths;
    std::vector<Visit> expected, part;
    for (unsigned i = 0; i < 40; ++i) {
        const string p = i % 3 == 0   ? "Device.DSL.Line." + std::to_string(i % 2 + 1) + ".Stats.Total."
                         : i % 3 == 1 ? string(W1) + "TestParams.SNRGds"
                                      : "Device.DSL.Channel.2.DownstreamCurrRate";
        paths.push_back(p);
        ASSERT_EQ(get_values(p, &part), DSL_REMOTE_MGMT_PARAMS_OK) << p;
        expected.insert(expected.end(), part.begin(), part.end());
    }
    std::vector<Visit> got;
    ASSERT_EQ(get_request(paths, &got), DSL_REMOTE_MGMT_PARAMS_OK);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].name, expected[i].name);
    // No port has instance 3. The path goes in at index 40, behind forty good ones, so the layer
    // must check the list to its end.
    paths.push_back("Device.DSL.Line.3.");
    // Starts at 0, so the 40 expected below must have been written by the call.
    size_t failed = 0;
    EXPECT_EQ(get_request(paths, &got, &failed), DSL_REMOTE_MGMT_PARAMS_E_NO_INSTANCE);
    EXPECT_EQ(failed, 40u);
    // Though forty good paths come before the bad one, none of them is visited.
    EXPECT_TRUE(got.empty());
}

// Compares the holds of a request with the records its paths depend on, so that reading too much
// fails as surely as reading too little.
TEST_F(Request, ReadsOnlyWhatItsPathsNeed) {
    struct Case {
        const char *name;
        Paths paths;
        std::multiset<string> holds;
    };
    // A TR-181 line's config record also says whether it runs G.fast.
    const Case cases[] = {
        {"Mixed", {"Device.DSL.Line.1.Stats.Total.", "Device.DSL.Channel.2.DownstreamCurrRate", string(W1) + "TestParams."},
         {kConfig, kConfig, kStats, kTest}},
        {"Tr098StatsOnly", {string(W1) + "Stats.Showtime.", string(W1) + "Stats.Showtime.CRCErrors"}, {kStats}},
        {"CountsReadEachPortsConfig", {"Device.DSL.LineNumberOfEntries"}, {kConfig, kConfig}},
        {"Nothing", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dslhost_journal_clear();
        std::vector<Visit> got;
        ASSERT_EQ(get_request(c.paths, &got), DSL_REMOTE_MGMT_PARAMS_OK);
        EXPECT_EQ(getter_holds(), c.holds);
    }
}

TEST_F(Request, IsOneSnapshotWhereASinglePathLoopIsNot) {
    // Channel 1 is port 0 under the default numbers, the port whose rate the helper changes.
    const string p = "Device.DSL.Channel.1.DownstreamCurrRate";
    // A loop of single-path calls sees the change.
    string before, after;
    ASSERT_EQ(get(p, &before), DSL_REMOTE_MGMT_PARAMS_OK);
    flip_port0_downstream_rate();
    mark_fresh();
    ASSERT_EQ(get(p, &after), DSL_REMOTE_MGMT_PARAMS_OK);
    // Guards the second half: if the change did not show between two calls, an unchanged value
    // inside one request would prove nothing.
    EXPECT_NE(before, after) << "the change must show between two reads";

    // One request cannot: its records were read before the first visit.
    std::vector<string> seen;
    auto change_after_first = [](void *user, const DslRemoteMgmtParam *v) {
        auto *out = static_cast<std::vector<string> *>(user);
        // Copies the value by its length, so that the string outlives the visit.
        out->emplace_back(v->value, v->valueLength);
        // Changes the rate during the first visit only, when the request still has visits to make.
        if (out->size() == 1) flip_port0_downstream_rate();
        return 0;
    };
    // The same parameter stands first and last with a whole object between them, so a record read
    // anew for a later path would have its chance to differ.
    const DslRemoteMgmtParamsPath list[] = {{p.data(), p.size()}, {W1, std::strlen(W1)}, {p.data(), p.size()}};
    ASSERT_EQ(dsl_remote_mgmt_params_get_request(ws_, list, 3, change_after_first, &seen, nullptr),
              DSL_REMOTE_MGMT_PARAMS_OK);
    // More than two visits means that the object in the middle was walked as well.
    ASSERT_GT(seen.size(), 2u);
    EXPECT_EQ(seen.front(), after);
    EXPECT_EQ(seen.back(), after) << "a value of one request came from a second read";
}

// For a failure that belongs to no path, the index is set to the number of paths. With two paths
// it becomes 2, which cannot be taken for an entry of the list.
TEST_F(Request, FailuresThatAreNoPathsOwnNameNoPath) {
    std::vector<Visit> got;
    size_t failed = 0;
    // Ends the walk at its first visit. It ignores the user pointer, so null may be passed for it.
    auto stop = [](void *, const DslRemoteMgmtParam *) { return 5; };
    const DslRemoteMgmtParamsPath list[] = {{W1, std::strlen(W1)}, {"Device.", 7}};
    EXPECT_EQ(dsl_remote_mgmt_params_get_request(ws_, list, 2, stop, nullptr, &failed), 5);
    EXPECT_EQ(failed, 2u);
    EXPECT_EQ(dsl_remote_mgmt_params_get_request(ws_, nullptr, 1, collect, &got, &failed),
              DSL_REMOTE_MGMT_PARAMS_E_ARGUMENT);
    EXPECT_EQ(dsl_remote_mgmt_params_get_request(ws_, list, 2, nullptr, nullptr, &failed),
              DSL_REMOTE_MGMT_PARAMS_E_ARGUMENT);
    dsl_shared_memory_interface_unregister();
    gpDslShmData = nullptr;
    // Set back to 0, because the 2 left by an earlier call would otherwise satisfy the check
    // below.
    failed = 0;
    EXPECT_EQ(dsl_remote_mgmt_params_get_request(ws_, list, 2, collect, &got, &failed), DSL_REMOTE_MGMT_PARAMS_E_READ);
    EXPECT_EQ(failed, 2u);
    EXPECT_TRUE(got.empty());
}

// ---- objects ------------------------------------------------------------------

struct ModelCase {
    const char *name;
    uint32_t model;
    const char *root;
};
const ModelCase kModels[] = {{"TR098", DSL_REMOTE_MGMT_PARAMS_TR098, "InternetGatewayDevice."},
                             {"TR181", DSL_REMOTE_MGMT_PARAMS_TR181, "Device."}};

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. If the table is
// null and n stays 0, the range is empty and the caller gets an empty vector.
std::vector<DslRemoteMgmtParamsObject> objects_of(uint32_t model) {
    uint32_t n = 0;
    const DslRemoteMgmtParamsObject *o = dsl_remote_mgmt_params_get_objects(model, &n);
    EXPECT_NE(o, nullptr);
    return std::vector<DslRemoteMgmtParamsObject>(o, o + n);
}

// Needs no fixture: the tables are checked as data, without a device or a workspace.
TEST(Objects, TablesAreTheObjectsAboveEveryRow) {
    for (const ModelCase &m : kModels) {
        SCOPED_TRACE(m.name);
        const std::vector<DslRemoteMgmtParamsObject> objects = objects_of(m.model);
        ASSERT_FALSE(objects.empty());
        std::set<string> tables;
        for (size_t i = 0; i < objects.size(); ++i) {
            const DslRemoteMgmtParamsObject &o = objects[i];
            const string path = o.path;
            EXPECT_EQ(path.rfind(m.root, 0), 0u) << path;
            EXPECT_EQ(o.multiInstance != 0, path.ends_with(".{i}.")) << path;
            if (o.multiInstance) tables.insert(path);
            if (o.parent == DSL_REMOTE_MGMT_PARAMS_NO_PARENT) continue;
            // With parents before their children, an agent can register the objects in a single
            // pass from the front.
            ASSERT_LT(o.parent, i) << path << ": the parent comes first";
            const string parent = objects[o.parent].path;
            // The parent is the object one level up.
            string up = path.substr(0, path.size() - 1);
            up = up.substr(0, up.rfind('.') + 1);
            // An instance hangs under the object above its table, so one more level comes off.
            // "Device.DSL.Line.{i}." first becomes "Device.DSL.Line.", and then "Device.DSL.",
            // which is the parent's path in the list.
            if (o.multiInstance) up = up.substr(0, up.size() - 1).substr(0, up.rfind('.', up.size() - 2) + 1);
            EXPECT_EQ(parent, up) << path;
        }
        // The G.fast table is expected although no port runs G.fast here: the list describes the
        // model, not the present state of the lines.
        const std::set<string> expected =
            m.model == DSL_REMOTE_MGMT_PARAMS_TR098
                ? std::set<string>{"InternetGatewayDevice.WANDevice.{i}."}
                : std::set<string>{"Device.DSL.Line.{i}.", "Device.DSL.Channel.{i}.", "Device.FAST.Line.{i}."};
        EXPECT_EQ(tables, expected);
        // Every row names the object it lies in.
        for (const DslRemoteMgmtParamsRow &r : rows_of(m.model)) {
            ASSERT_LT(r.parent, objects.size()) << r.name;
            const string name = r.name;
            // Keeps the name up to its last dot, so "Stats.Total.CRCErrors" gives "Stats.Total.".
            // For a name without a dot, npos + 1 wraps to 0 and the result is empty, which any
            // object path ends with.
            const string below = name.substr(0, name.rfind('.') + 1);
            const string object = objects[r.parent].path;
            EXPECT_TRUE(object.ends_with(below)) << name << " in " << object;
        }
    }
    uint32_t n = 5;
    // For a model without a table the result is null and the count is overwritten with 0, so a
    // loop over the count does nothing.
    EXPECT_EQ(dsl_remote_mgmt_params_get_objects(2, &n), nullptr);
    EXPECT_EQ(n, 0u);
}

// GetSupportedDM from the two tables equals what the names walk serves, once
// every kind of line is on a port.
TEST_F(Request, TheTablesDescribeEverythingTheNamesWalkServes) {
    // The names walk gives G.fast objects only while a port runs G.fast, so one port of each kind
    // is needed for the two sides to match.
    make_port1_fast();
    for (const ModelCase &m : kModels) {
        SCOPED_TRACE(m.name);
        std::set<string> supported = {m.root};
        for (const DslRemoteMgmtParamsObject &o : objects_of(m.model)) {
            supported.insert(o.path);
            // The table itself ("Device.DSL.Line.") and the objects between
            // it and the model's root.
            string path = o.path;
            for (size_t dot = path.find('.'); dot != string::npos; dot = path.find('.', dot + 1)) {
                const string above = path.substr(0, dot + 1);
                // Takes the prefixes before the first placeholder. "Device.DSL.Line.{i}.Stats."
                // adds "Device.", "Device.DSL." and "Device.DSL.Line."; longer prefixes hold "{i}"
                // and come from entries of their own.
                if (above.find("{i}") == string::npos) supported.insert(above);
            }
        }
        for (const DslRemoteMgmtParamsRow &r : rows_of(m.model)) supported.insert(template_path(m.model, r));
        std::vector<Visit> names;
        ASSERT_EQ(get_names(m.root, false, &names), DSL_REMOTE_MGMT_PARAMS_OK);
        // A set of templates, so the same parameter served for two instances folds into one entry.
        std::set<string> served;
        for (const Visit &v : names) served.insert(template_of(v.name));
        EXPECT_EQ(served, supported);
    }
}

// ---- NumberOfEntries ----------------------------------------------------------

TEST_F(Request, CountsAreTheInstancesServed) {
    struct Case {
        const char *name;
        bool fast1;
        DslRemoteMgmtParamsInstances numbers;
        string lines, channels, fastLines;
    };
    // The four pairs number the WAN devices, lines, channels and G.fast lines, each for port 0 and
    // then port 1, with 0 for a port left out. In the second case the lines {5, 0} count as one
    // and the channels {1, 7} as two: the count follows the ports that are numbered, not the
    // highest number.
    const Case cases[] = {
        {"Default", false, {{1, 2}, {1, 2}, {1, 2}, {1, 2}}, "2", "2", "0"},
        {"PortLeftOut", false, {{1, 0}, {5, 0}, {1, 7}, {1, 2}}, "1", "2", "0"},
        {"Port1RunsFast", true, {{1, 2}, {1, 2}, {1, 2}, {1, 2}}, "1", "1", "1"},
        {"FastPortNotNumbered", true, {{1, 2}, {1, 2}, {1, 2}, {1, 0}}, "1", "1", "0"},
        // An agent serving TR-098 only: init takes objects with every port left out.
        {"Tr098Only", false, {{1, 2}, {0, 0}, {0, 0}, {0, 0}}, "0", "0", "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Puts a DSL line back on port 1, because an earlier round may have left it running
        // G.fast.
        load_line(1, "adsl2plus-a");
        if (c.fast1) make_port1_fast();
        ASSERT_EQ(dsl_remote_mgmt_params_init(ws_, &c.numbers), DSL_REMOTE_MGMT_PARAMS_OK);
        std::vector<Visit> got;
        ASSERT_EQ(get_request({"Device.DSL.LineNumberOfEntries", "Device.DSL.ChannelNumberOfEntries",
                               "Device.FAST.LineNumberOfEntries"},
                              &got),
                  DSL_REMOTE_MGMT_PARAMS_OK);
        ASSERT_EQ(got.size(), 3u);
        EXPECT_EQ(got[0].value, c.lines);
        EXPECT_EQ(got[1].value, c.channels);
        EXPECT_EQ(got[2].value, c.fastLines);
        // As many instances as the count says.
        std::vector<Visit> names;
        ASSERT_EQ(get_names("Device.DSL.Line.", true, &names), DSL_REMOTE_MGMT_PARAMS_OK);
        EXPECT_EQ(std::to_string(names.size()), c.lines);
        // A table without instances is still a good path: where the count is 0 the walk succeeds
        // and gives no names.
        ASSERT_EQ(get_names("Device.FAST.Line.", true, &names), DSL_REMOTE_MGMT_PARAMS_OK);
        EXPECT_EQ(std::to_string(names.size()), c.fastLines);
    }
}

// Zero marks a left-out port in the numbers, so an instance 0 in a path must not be matched
// against that mark. Here WANDevice leaves out port 1 and Line leaves out port 0.
TEST_F(Request, InstanceZeroStaysUnknownWhenAPortIsLeftOut) {
    const DslRemoteMgmtParamsInstances numbers = {{1, 0}, {0, 2}, {1, 2}, {1, 2}};
    ASSERT_EQ(dsl_remote_mgmt_params_init(ws_, &numbers), DSL_REMOTE_MGMT_PARAMS_OK);
    std::vector<Visit> got;
    for (const char *p : {"InternetGatewayDevice.WANDevice.0.", "InternetGatewayDevice.WANDevice.0.WANDSLInterfaceConfig.",
                          "Device.DSL.Line.0.StandardUsed"}) {
        EXPECT_EQ(get_values(p, &got), DSL_REMOTE_MGMT_PARAMS_E_NO_INSTANCE) << p;
        EXPECT_EQ(get_names(p, false, &got), DSL_REMOTE_MGMT_PARAMS_E_NO_INSTANCE) << p;
    }
}

// ---- resolve ------------------------------------------------------------------

TEST_F(Request, ResolveGivesTheRowPortIntervalAndInstance) {
    const DslRemoteMgmtParamsInstances numbers = {{7, 3}, {2, 1}, {1, 2}, {1, 2}};
    ASSERT_EQ(dsl_remote_mgmt_params_init(ws_, &numbers), DSL_REMOTE_MGMT_PARAMS_OK);
    struct Case {
        string path;
        const char *row;
        uint32_t port, interval, instance;
    };
    // The interval is 0 for rows outside the stats record. A count belongs to no single port, so
    // it has the no-port mark and instance 0.
    const Case cases[] = {
        {"Device.DSL.Line.1.DownstreamNoiseMargin", "DownstreamNoiseMargin", 1, 0, 1},
        {"Device.DSL.Line.2.Stats.CurrentDay.ErroredSecs", "Stats.CurrentDay.ErroredSecs", 0,
         DSL_STATS_TYPE_CURRENT_DAY, 2},
        {"Device.DSL.Channel.2.Stats.Showtime.XTURCRCErrors", "Stats.Showtime.XTURCRCErrors", 1,
         DSL_STATS_TYPE_SHOWTIME, 2},
        {"InternetGatewayDevice.WANDevice.3.WANDSLInterfaceConfig.Stats.Total.CRCErrors", "Stats.Total.CRCErrors", 1,
         DSL_STATS_TYPE_TOTAL, 3},
        {"InternetGatewayDevice.WANDevice.7.WANDSLInterfaceConfig.TestParams.SNRpsds", "TestParams.SNRpsds", 0, 0, 7},
        {"Device.DSL.ChannelNumberOfEntries", "ChannelNumberOfEntries", DSL_REMOTE_MGMT_PARAMS_NO_PORT, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        DslRemoteMgmtParamsResolved where{};
        ASSERT_EQ(dsl_remote_mgmt_params_resolve(ws_, c.path.data(), c.path.size(), &where), DSL_REMOTE_MGMT_PARAMS_OK);
        ASSERT_NE(where.row, nullptr);
        EXPECT_STREQ(where.row->name, c.row);
        EXPECT_EQ(where.port, c.port);
        EXPECT_EQ(where.interval, c.interval);
        EXPECT_EQ(where.instance, c.instance);
        if (where.port == DSL_REMOTE_MGMT_PARAMS_NO_PORT) continue;
        // The agent's own read of that record, formatted, is what get serves.
        static DslTr69ConfigRecord config;
        static DslTr69StatsRecord stats;
        static DslTr69TestParamsRecord testParams;
        // Read for each case with a port, even when the row lies in another record, because the
        // formatter takes the line's config beside the record itself.
        ASSERT_EQ(getQelDslRemoteMgmtIfTR69WANDSLConfigPerPort(where.port, &config), 0);
        const void *record = &config;
        size_t size = sizeof config;
        if (where.row->record == DSL_REMOTE_MGMT_PARAMS_RECORD_STATS) {
            // The interval from resolve goes to the getter as it is, so an agent needs no table of
            // its own to translate it.
            ASSERT_EQ(getQelDslRemoteMgmtIfTR69WANDSLStatsPerPort(where.port, &stats, where.interval), 0);
            record = &stats;
            size = sizeof stats;
        } else if (where.row->record == DSL_REMOTE_MGMT_PARAMS_RECORD_TEST_PARAMS) {
            ASSERT_EQ(getQelDslRemoteMgmtIfTR69WANDSLTestParamsPerPort(where.port, &testParams), 0);
            record = &testParams;
            size = sizeof testParams;
        }
        std::vector<char> buf(4096);
        size_t needed = 0;
        ASSERT_EQ(dsl_remote_mgmt_params_format_line_value(where.row, record, size, &config, buf.data(), buf.size(),
                                                           &needed),
                  DSL_REMOTE_MGMT_PARAMS_OK);
        // The value served by get must equal the one formatted from the agent's own read, which
        // ties resolve, the getters and the formatter together.
        string v;
        ASSERT_EQ(get(c.path, &v), DSL_REMOTE_MGMT_PARAMS_OK);
        EXPECT_EQ(string(buf.data()), v);
    }
    // A count has no record to format.
    DslRemoteMgmtParamsResolved where{};
    // The count resolves although neither port runs G.fast. The 31 is the length of the path
    // without a closing NUL.
    ASSERT_EQ(dsl_remote_mgmt_params_resolve(ws_, "Device.FAST.LineNumberOfEntries", 31, &where),
              DSL_REMOTE_MGMT_PARAMS_OK);
    char buf[16];
    const DslTr69ConfigRecord any{};
    EXPECT_EQ(dsl_remote_mgmt_params_format_value(where.row, &any, sizeof any, buf, sizeof buf, nullptr),
              DSL_REMOTE_MGMT_PARAMS_E_ARGUMENT);
}

TEST_F(Request, ResolveRefusesAsGetDoes) {
    make_port1_fast();
    // Two kinds of refusal are mixed here: partial paths, which name no parameter, and parameters
    // of instances that do not exist in the present state of the lines.
    const string cases[] = {
        "Device.DSL.Line.1.", "Device.DSL.", W1,
        // Port 1 runs G.fast: it is no DSL line, and port 0 no FAST line.
        "Device.DSL.Line.2.DownstreamNoiseMargin", "Device.DSL.Channel.2.DownstreamCurrRate",
        "Device.FAST.Line.1.DownstreamNoiseMargin",
    };
    for (const string &p : cases) {
        SCOPED_TRACE(p);
        string v;
        // The result of get becomes the expected one for resolve, so the two cannot drift apart
        // even if a code changes.
        const int r = get(p, &v);
        EXPECT_NE(r, DSL_REMOTE_MGMT_PARAMS_OK);
        DslRemoteMgmtParamsResolved where{};
        EXPECT_EQ(dsl_remote_mgmt_params_resolve(ws_, p.data(), p.size(), &where), r);
        // An agent can test the row for null, since a refusal leaves it as it was initialised.
        EXPECT_EQ(where.row, nullptr);
    }
    DslRemoteMgmtParamsResolved where{};
    EXPECT_EQ(dsl_remote_mgmt_params_resolve(ws_, "Device.DSL.Line.1.StandardUsed", 30, nullptr),
              DSL_REMOTE_MGMT_PARAMS_E_ARGUMENT);
    EXPECT_EQ(dsl_remote_mgmt_params_resolve(nullptr, "Device.DSL.Line.1.StandardUsed", 30, &where),
              DSL_REMOTE_MGMT_PARAMS_E_ARGUMENT);
}

// ---- a G.fast port --------------------------------------------------------------

TEST_F(Request, AFastPortIsAFastLineAndNoDslLine) {
    make_port1_fast();
    std::vector<Visit> got;
    // A request naming the other kind of line fails whole, naming it, before
    // any visit.
    size_t failed = 0;
    // The first path is good and would give visits by itself, so the empty result shows that the
    // kind of line is checked for the whole list first.
    EXPECT_EQ(get_request({"Device.DSL.Line.1.", "Device.DSL.Line.2.StandardUsed"}, &got, &failed),
              DSL_REMOTE_MGMT_PARAMS_E_NO_INSTANCE);
    EXPECT_EQ(failed, 1u);
    EXPECT_TRUE(got.empty());

    ASSERT_EQ(get_values("Device.", &got), DSL_REMOTE_MGMT_PARAMS_OK);
    std::set<string> instances;
    for (const Visit &v : got) {
        const string t = template_of(v.name);
        // Up to the placeholder the template and the real name are equal, so the position found in
        // one holds for the other. For "Device.FAST.Line.2.CurrentProfile" it is 17, the next dot
        // is at 18, and the cut gives "Device.FAST.Line.2.".
        const size_t at = t.find("{i}");
        // The counts have no instance number and are passed over.
        if (at != string::npos) instances.insert(v.name.substr(0, v.name.find('.', at) + 1));
    }
    // Port 1 keeps its number 2 but moves to the G.fast table, and its DSL channel goes along with
    // its DSL line.
    EXPECT_EQ(instances, (std::set<string>{"Device.DSL.Line.1.", "Device.DSL.Channel.1.", "Device.FAST.Line.2."}));
    string profile;
    ASSERT_EQ(get("Device.FAST.Line.2.CurrentProfile", &profile), DSL_REMOTE_MGMT_PARAMS_OK);
    EXPECT_EQ(profile, "106a");
}

}  // namespace
}  // namespace paramstest
