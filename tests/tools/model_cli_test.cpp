// dslrmgmt speaking the data models, end to end: get and names over both
// models, the short forms, the JSON shape, bad paths, and the record views
// labelled by the models' names in their units; the values checked against
// libdslremotemgmt-params in the test's own process, over the same frozen line.
#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "dslremotemgmt_params.h"
#include "files.h"
#include "model.h"
#include "tool_fixture.h"
#include "tool_process.h"

namespace {

using dsltools::json::member;
using dsltools::json::to_text;
using tooltest::RunResult;
namespace model = dslrmgmt::model;

// Values that run on with the clock between two readings.
bool runs_with_the_clock(const std::string &name) {
    // Matching the ending covers a name in either model, for either port and below any object.
    // Callers skip just the value of such a row; its name and its place in the list are still
    // compared.
    return name.ends_with("TotalStart") || name.ends_with("CurrentDayStart") || name.ends_with("DSLManagerUptime");
}

// The tool's paths and type names of every row of both models are the
// layer's: the row's object (objects[parent].path, the port's instance number
// for "{i}") and the name's last part, and the type a walk names. Reads
// nothing: a TR-098 names walk reads no record.
TEST(ModelTables, TheToolsPathAndTypeOfEveryRowAreTheLayers) {
    DslRemoteMgmtParamsWorkspace ws;
    ASSERT_EQ(dsl_remote_mgmt_params_init(&ws, nullptr), DSL_REMOTE_MGMT_PARAMS_OK);
    for (uint32_t m : {DSL_REMOTE_MGMT_PARAMS_TR098, DSL_REMOTE_MGMT_PARAMS_TR181}) {
        uint32_t rowCount = 0, objectCount = 0;
        const DslRemoteMgmtParamsRow *rows = dsl_remote_mgmt_params_get_table(m, &rowCount);
        const DslRemoteMgmtParamsObject *objects = dsl_remote_mgmt_params_get_objects(m, &objectCount);
        ASSERT_GT(rowCount, 0u);
        // A search by rfind from position 0 can match only at the start, so 0 here means that the
        // first object's path begins with the model's root.
        EXPECT_EQ(std::string(objects[0].path).rfind(model::model_root(m == DSL_REMOTE_MGMT_PARAMS_TR098 ? model::Model::Tr098
                                                                                                       : model::Model::Tr181),
                                                     0),
                  0u);
        for (uint32_t i = 0; i < rowCount; ++i) {
            const DslRemoteMgmtParamsRow &row = rows[i];
            SCOPED_TRACE(row.name);
            // The parent is used below as an index without a further check, so a row out of range
            // has to end the test here, before the object array is read past its end.
            ASSERT_LT(row.parent, objectCount);
            const std::string name = row.name;
            for (unsigned port = 0; port < DSL_REMOTE_MGMT_MAX_PORTS; ++port) {
                std::string object = objects[row.parent].path;
                // Ports count from 0 and instances from 1, so port 1 turns "{i}" into "2"; the 3
                // skipped is the length of "{i}". A path without the placeholder stays as it is
                // and must then match for every port.
                if (const size_t at = object.find("{i}"); at != std::string::npos)
                    object = object.substr(0, at) + std::to_string(port + 1) + object.substr(at + 3);
                // The two sides join the path at different places. For Stats.Total.CRCErrors the
                // tool's side adds the whole name to the port's object, while the layer's side
                // adds only CRCErrors to a parent path that already holds Stats.Total. A name
                // without a dot is kept whole, because npos + 1 wraps to 0.
                EXPECT_EQ(model::object_path(row.object, port) + name, object + name.substr(name.rfind('.') + 1));
            }
            // The list flag is tested before the type: a row that holds a list of numbers is a
            // "string" on the wire whatever its elements are. A type that none of the branches
            // names is a "string" too.
            const char *expected = row.list ? "string"
                                   : row.type == DSL_REMOTE_MGMT_PARAMS_UNSIGNED_INT ? "unsignedInt"
                                   : row.type == DSL_REMOTE_MGMT_PARAMS_INT          ? "int"
                                   : row.type == DSL_REMOTE_MGMT_PARAMS_BOOLEAN      ? "boolean"
                                   : row.type == DSL_REMOTE_MGMT_PARAMS_HEX_BINARY   ? "hexBinary"
                                                                                     : "string";
            EXPECT_EQ(model::type_name(row), expected);
        }
    }
}

// Sets the tool's output against the parameter layer's. SetUp starts a daemon on the test's
// directory, opens the library on the same directory in this process and prepares the layer's
// workspace; tool() then runs dslrmgmt as a separate process, and layer() or layer_value() reads
// the same paths here for the expected values. Both sides must read the same daemon, or the values
// could not be compared for equality.
class ModelCli : public tooltest::DaemonTest {
protected:
    // A fatal assertion here keeps the test's body from running, but TearDown still runs, so it
    // has to cope with a SetUp that stopped halfway.
    void SetUp() override {
        DaemonTest::SetUp();
        ASSERT_GT(start_daemon(dir(), {"--port1-profile", "adsl2plus-a"}), 0);
        lib_ = std::make_unique<tooltest::Library>(dir());
        ASSERT_TRUE(lib_->ok());
        ASSERT_EQ(dsl_remote_mgmt_params_init(&ws_, nullptr), DSL_REMOTE_MGMT_PARAMS_OK);
    }
    void TearDown() override {
        // The library is let go before the base class tears down, in the reverse order of SetUp.
        // Resetting an empty pointer does nothing, so this also holds when SetUp ended before the
        // library was opened.
        lib_.reset();
        DaemonTest::TearDown();
    }

    RunResult tool(std::vector<std::string> args) {
        // The option goes before the caller's own options and command. The arguments were taken by
        // value, so the caller's list, often part of a table of cases, is not changed.
        args.insert(args.begin(), "--attach");
        // The call is qualified because this one-argument overload hides the base class's function
        // of the same name.
        return DaemonTest::tool(dir(), args);
    }

    // What the layer gives in this process: name and value of each parameter.
    std::vector<std::pair<std::string, std::string>> layer(const std::string &path) {
        std::vector<std::pair<std::string, std::string>> out;
        // The lambda captures nothing, so that it can be passed as a plain C callback; the output
        // vector reaches it through the user pointer. It returns 0 for each parameter, and the
        // value is copied by its stated length rather than up to a terminator.
        auto visit = [](void *user, const DslRemoteMgmtParam *p) {
            static_cast<decltype(out) *>(user)->emplace_back(p->name, std::string(p->value, p->valueLength));
            return 0;
        };
        // A failed read is recorded but does not end the test: the pairs gathered so far are
        // returned, so a caller that indexes the result has to check its size first.
        EXPECT_EQ(dsl_remote_mgmt_params_get_values(&ws_, path.data(), path.size(), visit, &out), 0) << path;
        return out;
    }
    // Meant for a path that names exactly one parameter. Any other count fails the test, yet still
    // returns the first value or "", so that the caller's later checks run and report as well.
    std::string layer_value(const std::string &path) {
        auto v = layer(path);
        EXPECT_EQ(v.size(), 1u) << path;
        return v.empty() ? "" : v[0].second;
    }

    std::unique_ptr<tooltest::Library> lib_;
    // Handed to the layer on each read, so SetUp must have initialised it before layer() is
    // called.
    DslRemoteMgmtParamsWorkspace ws_;
};

// "PATH VALUE" lines as pairs.
std::vector<std::pair<std::string, std::string>> pairs(const std::string &out) {
    std::vector<std::pair<std::string, std::string>> v;
    for (const std::string &line : tooltest::lines(out)) {
        // The split is at the first space, as a value may hold spaces itself: "A.B x y" gives
        // "A.B" and "x y". A line with no space becomes a name with an empty value.
        const size_t sp = line.find(' ');
        v.emplace_back(line.substr(0, sp), sp == std::string::npos ? "" : line.substr(sp + 1));
    }
    return v;
}

// Names and values are checked against different sources: the names and their order against the
// static TR-181 table, the values against a read through the layer. A row that the tool and the
// layer both dropped would therefore still be noticed.
TEST_F(ModelCli, GetOfTheLinePrintsEveryLineParameterTheRecordsCarry) {
    RunResult r = tool({"get", "Device.DSL.Line.1."});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto shown = pairs(r.out);

    // Every row of the TR-181 table for the Line object, in its order.
    uint32_t n = 0;
    const DslRemoteMgmtParamsRow *rows = dsl_remote_mgmt_params_get_table(DSL_REMOTE_MGMT_PARAMS_TR181, &n);
    std::vector<std::string> expected;
    for (uint32_t i = 0; i < n; ++i)
        if (rows[i].object == DSL_REMOTE_MGMT_PARAMS_OBJECT_LINE) expected.push_back(std::string("Device.DSL.Line.1.") + rows[i].name);
    // The sizes must agree before the loop, which uses one index for all three lists.
    ASSERT_EQ(shown.size(), expected.size());
    const auto here = layer("Device.DSL.Line.1.");
    ASSERT_EQ(here.size(), shown.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].first, expected[i]);
        if (!runs_with_the_clock(shown[i].first)) {
            EXPECT_EQ(shown[i].second, here[i].second) << shown[i].first;
        }
    }
}

TEST_F(ModelCli, GetOfSeveralPathsIsOneRequestInTheirOrder) {
    const std::string ds = "Device.DSL.Channel.1.DownstreamCurrRate";
    RunResult r = tool({"--model", "tr181", "get", ds, "Stats.Total.ErroredSecs", "InternetGatewayDevice.WANDevice.2.", ds});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto shown = pairs(r.out);
    // Builds the expected output in the order of the arguments: the channel's rate, the short path
    // written out in full for TR-181, all that lies below WANDevice.2, and the rate once more. A
    // path given twice is thus expected twice, and a full TR-098 path may stand among TR-181 ones.
    std::vector<std::pair<std::string, std::string>> expected = layer(ds);
    for (const std::string &p : {std::string("Device.DSL.Line.1.Stats.Total.ErroredSecs"), std::string("InternetGatewayDevice.WANDevice.2."), ds})
        for (auto &v : layer(p)) expected.push_back(v);
    ASSERT_EQ(shown.size(), expected.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].first, expected[i].first);
        if (!runs_with_the_clock(shown[i].first)) {
            EXPECT_EQ(shown[i].second, expected[i].second) << shown[i].first;
        }
    }
    // One path that names nothing fails the whole request, by its name.
    r = tool({"get", ds, "Device.DSL.Line.1.NoSuchThing"});
    EXPECT_NE(r.status, 0);
    // The first path is good, so the empty output shows that nothing is printed before the whole
    // request has succeeded.
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_NE(r.err.find("Device.DSL.Line.1.NoSuchThing"), std::string::npos) << r.err;
}

TEST_F(ModelCli, ShortPathsLieBelowThePortsObjectInTheModelAsked) {
    struct Case {
        std::vector<std::string> args;
        // Only the first line is compared, since a partial path such as Stats.Total. prints many.
        // Where --port 1 is given, the path expected has instance 2.
        std::string first;  // the first full path shown
    };
    const Case cases[] = {
        {{"get", "DownstreamNoiseMargin"}, "InternetGatewayDevice.WANDevice.1.WANDSLInterfaceConfig.DownstreamNoiseMargin"},
        {{"--port", "1", "get", "Stats.Total.CRCErrors"},
         "InternetGatewayDevice.WANDevice.2.WANDSLInterfaceConfig.Stats.Total.CRCErrors"},
        {{"--model", "tr181", "get", "DownstreamNoiseMargin"}, "Device.DSL.Line.1.DownstreamNoiseMargin"},
        {{"--model", "tr181", "get", "DownstreamCurrRate"}, "Device.DSL.Channel.1.DownstreamCurrRate"},
        {{"--model", "tr181", "--port", "1", "get", "Stats.Total."}, "Device.DSL.Line.2.Stats.Total.ErroredSecs"},
        // A full path is taken as it is, whatever --model says.
        {{"--model", "tr181", "get", "InternetGatewayDevice.WANDevice.2.WANDSLInterfaceConfig.StandardUsed"},
         "InternetGatewayDevice.WANDevice.2.WANDSLInterfaceConfig.StandardUsed"},
    };
    for (const Case &c : cases) {
        RunResult r = tool(c.args);
        ASSERT_EQ(r.status, 0) << r.err;
        const auto shown = pairs(r.out);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown[0].first, c.first);
        EXPECT_EQ(shown[0].second, layer_value(c.first)) << c.first;
    }
    // A TR-181 short partial path gives what both objects have below it.
    RunResult r = tool({"--model", "tr181", "get", "Stats.Total."});
    ASSERT_EQ(r.status, 0) << r.err;
    std::set<std::string> objects;
    // Cutting at ".Stats." leaves the object: Device.DSL.Line.1.Stats.Total.ErroredSecs becomes
    // Device.DSL.Line.1. The set drops the repeats, so the comparison below demands both objects
    // and no third.
    for (const auto &[name, value] : pairs(r.out)) objects.insert(name.substr(0, name.find(".Stats.")));
    EXPECT_EQ(objects, (std::set<std::string>{"Device.DSL.Line.1", "Device.DSL.Channel.1"}));
}

TEST_F(ModelCli, JsonGivesNameValueTypeAndUnitsInTheModelsOrder) {
    const std::string object = "InternetGatewayDevice.WANDevice.1.WANDSLInterfaceConfig.";
    // The second path is a short one for a parameter that the object holds as well. It adds one
    // more entry at the end of the array, which is why the length expected is the object's count
    // plus one and why the list is later taken from the last place.
    RunResult r = tool({"--json", "get", object, "TestParams.SNRpsds"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string why;
    auto doc = dsltools::json::parse(r.out, &why);
    ASSERT_TRUE(doc) << why;
    EXPECT_EQ(to_text(member(doc.get(), "json_version")), "1");
    yajl_val params = member(doc.get(), "parameters");
    ASSERT_TRUE(params && YAJL_IS_ARRAY(params));
    const auto here = layer(object);
    ASSERT_EQ(params->u.array.len, here.size() + 1);
    for (size_t i = 0; i < here.size(); ++i) {
        yajl_val p = params->u.array.values[i];
        EXPECT_EQ(to_text(member(p, "name")), here[i].first);
        if (!runs_with_the_clock(here[i].first)) {
            EXPECT_EQ(to_text(member(p, "value")), here[i].second);
        }
        EXPECT_TRUE(member(p, "type") && YAJL_IS_STRING(member(p, "type")));
    }
    // Looks a parameter up by its name below the object and gives the first match, or null for
    // none. What it returns belongs to doc and is valid only as long as doc is.
    auto find = [&](const std::string &name) -> yajl_val {
        for (size_t i = 0; i < params->u.array.len; ++i)
            if (to_text(member(params->u.array.values[i], "name")) == object + name) return params->u.array.values[i];
        return nullptr;
    };
    yajl_val margin = find("DownstreamNoiseMargin");
    ASSERT_NE(margin, nullptr);
    EXPECT_EQ(to_text(member(margin, "type")), "int");
    EXPECT_EQ(to_text(member(margin, "units")), "0.1dB");
    EXPECT_EQ(member(find("StandardUsed"), "units"), nullptr) << "units only where the model states them";
    // A list of numbers comes as numbers too.
    yajl_val snr = params->u.array.values[params->u.array.len - 1];
    ASSERT_TRUE(YAJL_IS_ARRAY(member(snr, "values")));
    EXPECT_EQ(member(snr, "values")->u.array.len, 512u);
}

TEST_F(ModelCli, NamesWalksBelowAnObjectOrOneLevelDown) {
    RunResult r = tool({"names", "--next-level", "Device.DSL.Channel.2."});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> names = tooltest::lines(r.out);
    EXPECT_NE(std::find(names.begin(), names.end(), "Device.DSL.Channel.2.DownstreamCurrRate"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "Device.DSL.Channel.2.Stats."), names.end());
    // One level down means that Stats. is listed as an object, with its closing dot, and that
    // nothing below it is.
    for (const std::string &n : names) EXPECT_EQ(n.find("Stats.Total"), std::string::npos) << n;

    r = tool({"--json", "names", "InternetGatewayDevice.WANDevice.1.WANDSLInterfaceConfig.TestParams."});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string why;
    auto doc = dsltools::json::parse(r.out, &why);
    yajl_val list = member(doc.get(), "names");
    ASSERT_TRUE(list && YAJL_IS_ARRAY(list));
    yajl_val first = list->u.array.values[0];
    // The walk begins with the object asked for, its name ending in a dot; the parameters follow
    // from index 1, where the loop below starts.
    EXPECT_EQ(to_text(member(first, "name")), "InternetGatewayDevice.WANDevice.1.WANDSLInterfaceConfig.TestParams.");
    EXPECT_EQ(to_text(member(first, "object")), "true");
    EXPECT_EQ(to_text(member(list->u.array.values[1], "writable")), "false");
    EXPECT_EQ(member(list->u.array.values[1], "value"), nullptr) << "names carry no values";
    // Each parameter with the model's notification attribute; a list of
    // numbers with its wire type.
    for (size_t i = 1; i < list->u.array.len; ++i) {
        yajl_val p = list->u.array.values[i];
        const std::string name = to_text(member(p, "name"));
        EXPECT_EQ(to_text(member(p, "activeNotify")), "canDeny") << name << ": test parameters can be denied";
        if (name.ends_with("QLNpsds")) {
            EXPECT_EQ(to_text(member(p, "type")), "string") << name;
        }
    }
    r = tool({"--json", "names", "InternetGatewayDevice.WANDevice.1.WANDSLInterfaceConfig.StandardUsed"});
    ASSERT_EQ(r.status, 0) << r.err;
    doc = dsltools::json::parse(r.out, &why);
    // The old list pointed into the tree that doc held before, so it has to be fetched again from
    // the new one.
    list = member(doc.get(), "names");
    ASSERT_TRUE(list && YAJL_IS_ARRAY(list) && list->u.array.len == 1);
    EXPECT_EQ(to_text(member(list->u.array.values[0], "activeNotify")), "normal");
}

TEST_F(ModelCli, PathsThatNameNothingAreRefusedWithTheirReason) {
    struct Case {
        std::vector<std::string> args;
        // A part of the message that must occur in the error output. The last case includes the
        // quoted path, which proves that the message names the bad path and not one of the good
        // ones before it.
        const char *says;
    };
    const Case cases[] = {
        {{"get", "DownstreamNoiseMarginal"}, "unknown parameter or object"},
        {{"get", "Stats.Total"}, "an object's path ending in '.'"},
        {{"get", "Device.DSL.Line.3."}, "no such instance"},
        {{"get", "Device.DSL..Line.1."}, "malformed path"},
        {{"get", "InternetGatewayDevice.WANDevice.1.WANDSLInterfaceConfig.Statuss"}, "unknown parameter or object"},
        {{"names", "--next-level", "Device.DSL.Line.1.DownstreamNoiseMargin"}, "a parameter, not an object"},
        {{"get"}, "get needs a PATH"},
        // One request: a bad path among good ones fails it whole, nothing shown.
        {{"get", "DownstreamNoiseMargin", "Stats.Total.", "Device.DSL.Line.1.DownstreamNoiseMarginal"},
         "'Device.DSL.Line.1.DownstreamNoiseMarginal': unknown parameter or object"},
    };
    for (const Case &c : cases) {
        RunResult r = tool(c.args);
        EXPECT_EQ(r.status, 2) << r.out << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

// A name that is no typo is not called unknown: the model has it and no
// record carries it, or it is the other model's.
TEST_F(ModelCli, NamesTheRecordsLackOrTheOtherModelHasAreSaidToBeSo) {
    struct Case {
        const char *name;
        std::vector<std::string> args;
        // Every one of these parts must occur in the message. Some stop in the middle of a
        // sentence, and what follows there is not checked.
        std::vector<std::string> says;
    };
    const Case cases[] = {
        {"tr181 object state", {"get", "Device.DSL.Line.1.Status"},
         {"'Device.DSL.Line.1.Status': TR-181 has it, but no record carries it (the interface objects' own state",
          "an agent takes it from elsewhere"}},
        {"tr098 short", {"get", "Status"},
         {"TR-098 has InternetGatewayDevice.WANDevice.1.WANDSLInterfaceConfig.Status, but no record carries it"}},
        {"interval below", {"names", "Stats.QuarterHour."}, {"the records carry the Total, Showtime and CurrentDay"}},
        {"object and below", {"--model", "tr181", "get", "Stats.LastShowtime.ErroredSecs"},
         {"TR-181 has Device.DSL.Line.1.Stats.LastShowtime.ErroredSecs, but no record carries it"}},
        {"tr181 name under tr098", {"get", "DownstreamMaxBitRate"},
         {"not a TR-098 name; TR-181 has it (Device.DSL.Line.1.DownstreamMaxBitRate): give --model tr181"}},
        {"tr098 name under tr181", {"--model", "tr181", "--port", "1", "get", "Stats.Total.CRCErrors"},
         {"not a TR-181 name; TR-098 has it (InternetGatewayDevice.WANDevice.2.WANDSLInterfaceConfig.Stats.Total."
          "CRCErrors): give --model tr098"}},
        {"other model, not carried", {"--model", "tr181", "get", "LinkEncapsulationRequested"},
         {"TR-098 has InternetGatewayDevice.WANDevice.1.WANDSLInterfaceConfig.LinkEncapsulationRequested, but"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RunResult r = tool(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        // The explanation has to fit on one line, with no second message after it.
        ASSERT_EQ(tooltest::lines(r.err).size(), 1u) << r.err;
        for (const std::string &s : c.says) EXPECT_NE(r.err.find(s), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("unknown"), std::string::npos) << r.err;
    }
}

// Each short path the README shows, in the model it is shown for.
TEST_F(ModelCli, TheReadmesShortPathsWorkInTheirModel) {
    std::string readme;
    ASSERT_TRUE(dsltools::read_file(DSL_SOURCE_DIR "/README.md", &readme));
    // The phrase searched for includes a line break, so wrapping that README paragraph differently
    // makes this test fail even when the words are unchanged. The paragraph runs from the phrase
    // to the next blank line.
    const size_t at = readme.find("short paths below the port's\nobject");
    ASSERT_NE(at, std::string::npos);
    const std::string para = readme.substr(at, readme.find("\n\n", at) - at);
    struct Case {
        const char *model;
        const char *path;
    };
    const Case cases[] = {{"tr098", "DownstreamNoiseMargin"},
                          {"tr098", "Stats.Total.CRCErrors"},
                          {"tr098", "TestParams."},
                          {"tr181", "DownstreamNoiseMargin"},
                          {"tr181", "Stats.Total.XTURCRCErrors"},
                          {"tr181", "TestParams."}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + c.path);
        // Each path must stand in the README between backquotes and also work in the tool, so a
        // change to either side alone shows up here.
        EXPECT_NE(para.find(std::string("`") + c.path + "`"), std::string::npos) << para;
        RunResult r = tool({"--model", c.model, "get", c.path});
        EXPECT_EQ(r.status, 0) << r.err;
    }
}

TEST_F(ModelCli, RecordViewsLabelByTheModelInItsUnitsScaledForPeople) {
    const std::string margin = layer_value("Device.DSL.Line.1.DownstreamNoiseMargin");
    char scaled[32];
    // The model's value is in tenths of a dB: 87 is expected as "8.7 dB".
    std::snprintf(scaled, sizeof scaled, "%.1f dB", std::stoi(margin) / 10.0);
    const std::string rate = layer_value("Device.DSL.Channel.1.DownstreamCurrRate");

    RunResult r = tool({"config"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("  DownstreamNoiseMargin "), std::string::npos) << r.out;
    // The space before and the line end after make this match the whole value: "8.7 dB" is not
    // found inside "18.7 dB".
    EXPECT_NE(r.out.find(std::string(" ") + scaled + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" " + rate + " Kbps\n"), std::string::npos) << r.out;
    // Units on every scaled value: where the model states none, the record's.
    for (const char *shown : {"  ACTINP ", " symbols\n", " milliseconds\n"})
        EXPECT_NE(r.out.find(shown), std::string::npos) << shown << "\n" << r.out;
    EXPECT_EQ(r.out.find("Value64x10"), std::string::npos) << "no record slot names";

    r = tool({"--model", "tr181", "config"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Device.DSL.Line.1 and Device.DSL.Channel.1 (port 0)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  Line.DownstreamNoiseMargin "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  Channel.DownstreamCurrRate "), std::string::npos) << r.out;

    // A field by its model name, by the last name of a TR-181 label, or by
    // the record's own name: the model's value alone, for scripts.
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"config", "DownstreamCurrRate"},
          std::vector<std::string>{"--model", "tr181", "config", "DownstreamCurrRate"},
          std::vector<std::string>{"config", "Value8"}}) {
        // All three spellings lead to the same field, so each must print the same bare number,
        // with no label or unit.
        r = tool(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, rate + "\n");
    }
    // The statistics and test-parameter views likewise.
    r = tool({"stats", "total", "CRCErrors"});
    EXPECT_EQ(r.out, layer_value("InternetGatewayDevice.WANDevice.1.WANDSLInterfaceConfig.Stats.Total.CRCErrors") + "\n");
    r = tool({"--model", "tr181", "testparams"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Device.DSL.Line.1.TestParams (port 0)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  Line.SNRpsds "), std::string::npos) << r.out;
    // A list in tenths of a dB: each number in dB (one decimal each), the unit once.
    const std::vector<long long> latn = model::list_numbers(layer_value("Device.DSL.Line.1.TestParams.LATNds"));
    ASSERT_GT(latn.size(), 1u);
    const size_t at = r.out.find("  Line.LATNds ");
    ASSERT_NE(at, std::string::npos) << r.out;
    // Cuts out the one line of this list, so that the counts below take in no characters from
    // other rows.
    const std::string line = r.out.substr(at, r.out.find('\n', at) - at);
    EXPECT_TRUE(line.ends_with(" dB")) << line;
    char first[32];
    // The space and the comma around the number tie it to a whole entry of the list: 235 is looked
    // for as " 23.5,".
    std::snprintf(first, sizeof first, " %.1f,", static_cast<double>(latn[0]) / 10);
    EXPECT_NE(line.find(first), std::string::npos) << line;
    // Each measured band with one decimal; a band the plan lacks ('-') has none.
    const auto bands = std::count(line.begin(), line.end(), ',') + 1;
    // The layer's list holds 1271 for such a band where the view prints '-'. The count is taken
    // from the layer's numbers and then compared with the view's text.
    const auto unmeasured = std::count(latn.begin(), latn.end(), 1271);
    EXPECT_EQ(std::count(line.begin(), line.end(), '-'), unmeasured) << line;
    // The extra one is the dot in the label Line.LATNds. With 5 bands of which 2 are unmeasured,
    // the line has 4 commas and 5 - 2 + 1 = 4 dots.
    EXPECT_EQ(std::count(line.begin(), line.end(), '.'), bands - unmeasured + 1) << line;

    // A record field that no model names is the record's: --raw shows it.
    r = tool({"config", "Value8x1000"});
    // Without --raw the field is refused with status 2, and the message has to point to the option
    // that shows it.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--raw"), std::string::npos) << r.err;
    r = tool({"--raw", "config", "Value8x1000"});
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(ModelCli, ViewJsonCarriesTheModelsValueTypeUnitsAndNumbers) {
    RunResult r = tool({"--json", "testparams"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string why;
    auto doc = dsltools::json::parse(r.out, &why);
    ASSERT_TRUE(doc) << why;
    yajl_val hlog = member(doc.get(), "HLOGpsds");
    ASSERT_NE(hlog, nullptr);
    // The JSON keys are the labels of the text view: bare names such as HLOGpsds for TR-098, and
    // names led by Line. or Channel. for TR-181, as in the second half of this test.
    EXPECT_EQ(to_text(member(hlog, "value")),
              layer_value("InternetGatewayDevice.WANDevice.1.WANDSLInterfaceConfig.TestParams.HLOGpsds"));
    ASSERT_TRUE(YAJL_IS_ARRAY(member(hlog, "values")));
    EXPECT_EQ(member(hlog, "values")->u.array.len, 512u);

    r = tool({"--json", "--model", "tr181", "config"});
    ASSERT_EQ(r.status, 0) << r.err;
    doc = dsltools::json::parse(r.out, &why);
    yajl_val power = member(doc.get(), "Line.DownstreamPower");
    ASSERT_NE(power, nullptr) << r.out;
    EXPECT_EQ(to_text(member(power, "units")), "0.1dBmV");
    EXPECT_EQ(to_text(member(power, "type")), "int");
    // The vendor's part of the name is a string macro that the compiler joins with the literals
    // beside it, so the test follows the name the build was configured with.
    EXPECT_EQ(to_text(member(member(doc.get(), "Line.X_" DSL_TEST_PARAMS_VENDOR "_DownstreamSRA"), "value")), "true");
}

TEST_F(ModelCli, WeekViewsNameTheirColumnsByTheModel) {
    RunResult r = tool({"weekstats"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The spaces around the name make it a column of its own; a longer name that merely ends in
    // CRCErrors would not match.
    EXPECT_NE(r.out.find(" CRCErrors "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" ATUCSeverelyErroredSecs "), std::string::npos) << r.out;
    r = tool({"--raw", "weekstats"});
    EXPECT_NE(r.out.find(" crc_ds "), std::string::npos) << r.out;
    r = tool({"--json", "--model", "tr181", "weekstats"});
    std::string why;
    auto doc = dsltools::json::parse(r.out, &why);
    yajl_val day = member(doc.get(), "days")->u.array.values[0];
    // The first day stands for the rest. Its keys carry the object's prefix under TR-181, as the
    // labels of the other views do.
    EXPECT_NE(member(day, "Channel.XTURCRCErrors"), nullptr) << r.out.substr(0, 400);
    EXPECT_EQ(member(day, "stat5"), nullptr) << "a slot without a model name is left out";
}

}  // namespace
