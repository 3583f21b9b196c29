// One truth in every view: over the profiles and a loop past its reach, each
// record view of dslrmgmt (text, JSON and the script form), watch and the
// plot's heading show the value the data-model layer serves for the path,
// by the layer's line-up rule: a down line's measurements read "not
// available" in text and the models' codes in JSON, and the text's unit is
// the JSON's.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dslhost.h"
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

struct LineCase {
    const char *name;
    const char *profile;
    unsigned loop_m;       // 0: the profile's own
    bool up;               // the layer's rule: trained
    const char *standard;  // what the models serve as StandardUsed when up
};

const LineCase kLines[] = {
    {.name = "vdsl2_17a", .profile = "vdsl2-17a", .loop_m = 0, .up = true, .standard = "G.993.2_Annex_B"},
    {.name = "adsl2plus_a", .profile = "adsl2plus-a", .loop_m = 0, .up = true, .standard = "G.992.5_Annex_A"},
    {.name = "down", .profile = "down", .loop_m = 0, .up = false, .standard = ""},
    {.name = "gfast_106a", .profile = "gfast-106a", .loop_m = 0, .up = true, .standard = "G.9701"},
    {.name = "vdsl2_past_its_reach", .profile = "vdsl2-17a", .loop_m = 4000, .up = false, .standard = ""},
};

// Values that run on with the clock between two readings.
bool runs_with_the_clock(const std::string &name) {
    return name.ends_with("TotalStart") || name.ends_with("CurrentDayStart") || name.ends_with("DSLManagerUptime");
}

class LineViews : public tooltest::DaemonTest, public ::testing::WithParamInterface<LineCase> {
protected:
    void SetUp() override {
        DaemonTest::SetUp();
        std::vector<std::string> args = {"--profile", GetParam().profile};
        if (GetParam().loop_m) args.insert(args.end(), {"--loop-length", std::to_string(GetParam().loop_m)});
        ASSERT_GT(start_daemon(dir(), args), 0);
        lib_ = std::make_unique<tooltest::Library>(dir());
        ASSERT_TRUE(lib_->ok());
        ASSERT_EQ(dsl_remote_mgmt_params_init(&ws_, nullptr), DSL_REMOTE_MGMT_PARAMS_OK);
    }
    void TearDown() override {
        lib_.reset();
        DaemonTest::TearDown();
    }

    RunResult tool(std::vector<std::string> args) {
        args.insert(args.begin(), "--attach");
        return DaemonTest::tool(dir(), args);
    }

    // What `get` serves for a row of port 0, from the layer in this process.
    std::string served(const DslRemoteMgmtParamsRow &row) {
        const std::string path = model::object_path(row.object, 0) + row.name;
        char buf[8192];
        size_t needed = 0;
        EXPECT_EQ(dsl_remote_mgmt_params_get(&ws_, path.data(), path.size(), buf, sizeof buf, &needed), 0) << path;
        return buf;
    }

    std::unique_ptr<tooltest::Library> lib_;
    DslRemoteMgmtParamsWorkspace ws_;
};

// "  LABEL  VALUE" lines of a record view as label -> value.
std::map<std::string, std::string> text_cells(const std::string &out) {
    std::map<std::string, std::string> cells;
    for (const std::string &line : tooltest::lines(out)) {
        if (!line.starts_with("  ")) continue;
        const size_t end = line.find(' ', 2);
        const size_t at = end == std::string::npos ? std::string::npos : line.find_first_not_of(' ', end);
        cells[line.substr(2, end - 2)] = at == std::string::npos ? "" : line.substr(at);
    }
    return cells;
}

// A view's command line for a record: the command words and its record kind.
struct ViewCase {
    std::vector<std::string> words;
    uint8_t record;
    uint32_t statsType;
    const char *json_key;  // the default view's member that holds it
    const char *json_sub;  // and below it (the statistics' interval)
};

const ViewCase kViews[] = {
    {{"config"}, DSL_REMOTE_MGMT_PARAMS_RECORD_CONFIG, 0, "config", nullptr},
    {{"stats", "total"}, DSL_REMOTE_MGMT_PARAMS_RECORD_STATS, DSL_STATS_TYPE_TOTAL, "stats", "total"},
    {{"testparams", "--full"}, DSL_REMOTE_MGMT_PARAMS_RECORD_TEST_PARAMS, 0, "testparams", nullptr},
};

TEST_P(LineViews, EveryRecordViewShowsWhatGetServesInTextAndJson) {
    const LineCase &lc = GetParam();
    for (model::Model m : {model::Model::Tr098, model::Model::Tr181}) {
        const std::vector<std::string> by = {"--model", model::model_name(m)};
        // The default view holds the same values as the record views.
        RunResult all = tool({"--model", model::model_name(m), "--json"});
        ASSERT_EQ(all.status, 0) << all.err;
        std::string why;
        auto everything = dsltools::json::parse(all.out, &why);
        ASSERT_TRUE(everything) << why;
        EXPECT_EQ(to_text(member(member(everything.get(), "line"), "trained")), lc.up ? "true" : "false");
        for (const ViewCase &vc : kViews) {
            SCOPED_TRACE(std::string(model::model_name(m)) + " " + vc.words[0]);
            std::vector<std::string> args = by;
            args.push_back("--json");
            args.insert(args.end(), vc.words.begin(), vc.words.end());
            RunResult json = tool(args);
            ASSERT_EQ(json.status, 0) << json.err;
            auto doc = dsltools::json::parse(json.out, &why);
            ASSERT_TRUE(doc) << why;
            // The envelope of every JSON view.
            EXPECT_EQ(to_text(member(doc.get(), "port")), "0");
            EXPECT_EQ(to_text(member(doc.get(), "model")), model::model_name(m));
            yajl_val in_all = member(everything.get(), vc.json_key);
            if (vc.json_sub) in_all = member(in_all, vc.json_sub);
            ASSERT_NE(in_all, nullptr);

            args = by;
            args.insert(args.end(), vc.words.begin(), vc.words.end());
            RunResult text = tool(args);
            ASSERT_EQ(text.status, 0) << text.err;
            const std::map<std::string, std::string> shown = text_cells(text.out);

            const bool fast = lc.up && std::string(lc.standard) == "G.9701" && m == model::Model::Tr181;
            unsigned checked = 0;
            for (const model::Entry &e : model::entries(m, vc.record, vc.statsType, fast)) {
                SCOPED_TRACE(e.label);
                if (runs_with_the_clock(e.row->name)) continue;
                yajl_val cell = member(doc.get(), e.label.c_str());
                ASSERT_NE(cell, nullptr) << json.out.substr(0, 300);
                const std::string value = served(*e.row);
                EXPECT_EQ(to_text(member(cell, "value")), value);
                EXPECT_EQ(to_text(member(member(in_all, e.label.c_str()), "value")), value);
                ASSERT_EQ(shown.count(e.label), 1u) << text.out.substr(0, 300);
                const std::string &t = shown.at(e.label);
                if (!lc.up && model::is_measurement(*e.row)) {
                    EXPECT_EQ(t, "not available");
                    continue;
                }
                EXPECT_NE(t, "not available");
                // The text's unit is the JSON's: tenths in the unit itself,
                // a group list's codes in what they decode to.
                yajl_val decoded = member(cell, "decoded");
                yajl_val units = member(cell, "units");
                std::string unit = decoded ? to_text(member(decoded, "units")) : units ? to_text(units) : "";
                if (unit.starts_with("0.1")) unit = unit.substr(unit.find_first_not_of(' ', 3));
                if (!unit.empty() && !value.empty()) {
                    EXPECT_TRUE(t.ends_with(" " + unit)) << t << " / " << unit;
                }
                ++checked;
            }
            if (lc.up) {
                EXPECT_GT(checked, 0u);
            }
        }
    }
}

TEST_P(LineViews, TheScriptFormPrintsWhatGetPrints) {
    // The measurements a down line lacks, and one that it has, by each model.
    struct Named {
        std::vector<std::string> args;
        std::string path;
    } named[] = {
        {{"config", "DownstreamNoiseMargin"}, "DownstreamNoiseMargin"},
        {{"config", "UpstreamPower"}, "UpstreamPower"},
        {{"config", "DownstreamAttenuation"}, "DownstreamAttenuation"},
        {{"config", "DownstreamCurrRate"}, "DownstreamCurrRate"},
        {{"testparams", "LATNds"}, "TestParams.LATNds"},
        {{"testparams", "SNRGds"}, "TestParams.SNRGds"},
    };
    for (const Named &n : named) {
        SCOPED_TRACE(n.path);
        RunResult view = tool(n.args);
        RunResult get = tool({"get", n.path});
        ASSERT_EQ(view.status, 0) << view.err;
        ASSERT_EQ(get.status, 0) << get.err;
        const std::string served = get.out.substr(get.out.find(' ') + 1);
        EXPECT_EQ(view.out, served);
    }
    // get's JSON begins with the envelope of the other views.
    RunResult j = tool({"--port", "0", "--json", "get", "DownstreamNoiseMargin"});
    ASSERT_EQ(j.status, 0) << j.err;
    std::string why;
    auto doc = dsltools::json::parse(j.out, &why);
    ASSERT_TRUE(doc) << why;
    EXPECT_EQ(to_text(member(doc.get(), "port")), "0");
    EXPECT_EQ(to_text(member(doc.get(), "model")), "tr098");
}

TEST_P(LineViews, WatchAndThePlotSayTrainedAndTheStandardByTheLayersRule) {
    const LineCase &lc = GetParam();
    const std::string label = lc.up ? std::string(lc.standard) : "not trained";
    RunResult w = tool({"watch", "--count", "1"});
    ASSERT_EQ(w.status, 0) << w.err;
    EXPECT_NE(w.out.find(" port 0 " + label), std::string::npos) << w.out;
    EXPECT_NE(w.out.find(" DownstreamNoiseMargin " + std::string(lc.up ? "" : "not available")), std::string::npos)
        << w.out;

    RunResult j = tool({"--json", "watch", "--count", "1"});
    ASSERT_EQ(j.status, 0) << j.err;
    std::string why;
    auto doc = dsltools::json::parse(j.out, &why);
    ASSERT_TRUE(doc) << why;
    EXPECT_EQ(to_text(member(doc.get(), "port")), "0");
    EXPECT_EQ(to_text(member(doc.get(), "model")), "tr098");
    EXPECT_EQ(to_text(member(member(doc.get(), "line"), "trained")), lc.up ? "true" : "false");
    EXPECT_EQ(to_text(member(member(doc.get(), "line"), "standard")), lc.standard);
    // The watched values in the views' shape, as `get` serves them.
    for (const char *name : {"DownstreamCurrRate", "DownstreamNoiseMargin", "UpstreamNoiseMargin"}) {
        SCOPED_TRACE(name);
        RunResult get = tool({"get", name});
        yajl_val v = member(member(member(doc.get(), "config"), name), "value");
        ASSERT_NE(v, nullptr) << j.out;
        EXPECT_EQ(to_text(v) + "\n", get.out.substr(get.out.find(' ') + 1));
    }

    // By TR-181 too, every label is the model's: no record slot's name.
    RunResult t = tool({"--model", "tr181", "watch", "--count", "1"});
    ASSERT_EQ(t.status, 0) << t.err;
    for (const char *slot : {" crc_ds ", " es_ds ", " ses_ds ", " resync "})
        EXPECT_EQ(t.out.find(slot), std::string::npos) << t.out;
    EXPECT_NE(t.out.find(" Line.DownstreamNoiseMargin "), std::string::npos) << t.out;

    const std::string svg = dir() + "/line.svg";
    RunResult p = tool({"plot", "-o", svg});
    ASSERT_EQ(p.status, 0) << p.err;
    std::string picture;
    std::string error;
    ASSERT_TRUE(dsltools::read_file(svg, &picture, &error)) << error;
    EXPECT_NE(picture.find("class=\"heading\">Port 0: " + label), std::string::npos);
}

// The KPI view says what each member holds, and why a line that is not up
// has no far end's name.
TEST_P(LineViews, TheKpiViewSaysWhatEachMemberMeans) {
    const LineCase &lc = GetParam();
    RunResult r = tool({"kpi"});
    ASSERT_EQ(r.status, 0) << r.err;
    unsigned members = 0;
    for (const std::string &line : tooltest::lines(r.out)) {
        if (!line.starts_with("  ") || line.starts_with("  sv ") || line.starts_with("  days ") ||
            line.starts_with("  text ") || line.starts_with("  received "))
            continue;
        ++members;
        EXPECT_NE(line.find("  ("), std::string::npos) << line;
    }
    EXPECT_GT(members, 15u);
    const std::string vendor = r.out.substr(r.out.find("  dslam_vendor"));
    const std::string vendor_line = vendor.substr(0, vendor.find('\n'));
    EXPECT_EQ(vendor_line.find("the line is not up") != std::string::npos, !lc.up) << vendor_line;
    EXPECT_NE(r.out.find("bonding_status    0  (port 1's trained mode"), std::string::npos) << r.out;

    RunResult j = tool({"--json", "kpi"});
    std::string why;
    auto doc = dsltools::json::parse(j.out, &why);
    ASSERT_TRUE(doc) << why;
    EXPECT_EQ(to_text(member(doc.get(), "port")), "0");
    EXPECT_NE(member(member(doc.get(), "meanings"), "bonding_status"), nullptr) << j.out;
}

// The reader-lock holds of the platform calls made since the last clear:
// what the getters' reads of records cost.
size_t reads_since_clear() {
    size_t n = 0;
    dslhost_call c;
    for (size_t i = 0; dslhost_journal_get(i, &c) == 0; ++i) n += c.kind == DSLHOST_CALL_READER_LOCK;
    return n;
}

// get of several short paths reads each record once: as many reads as the
// one request for the full paths they stand for, and one read of the port's
// config record before it, which says what kind of line the short TR-181
// paths stand for; no names walk per path.
TEST_P(LineViews, GetOfSeveralPathsReadsEachRecordOnce) {
    const std::vector<std::string> paths = {"DownstreamNoiseMargin", "Stats.Total.ErroredSecs", "Stats.Total.",
                                            "TestParams.SNRGds"};
    model::Params params;
    std::vector<model::Value> got;
    std::string error;
    // Once to know the full paths (and to have the data fresh for both
    // counts), then counted.
    ASSERT_EQ(params.get(model::Model::Tr181, 0, paths, &got, &error), 0) << error;
    dslhost_journal_clear();
    got.clear();
    ASSERT_EQ(params.get(model::Model::Tr181, 0, paths, &got, &error), 0) << error;
    const size_t by_tool = reads_since_clear();

    std::vector<std::string> full;
    for (const model::Value &v : got)
        if (std::find(full.begin(), full.end(), v.name) == full.end()) full.push_back(v.name);
    std::vector<DslRemoteMgmtParamsPath> request;
    for (const std::string &p : full) request.push_back({p.data(), p.size()});
    auto none = [](void *, const DslRemoteMgmtParam *) { return 0; };
    dslhost_journal_clear();
    ASSERT_EQ(dsl_remote_mgmt_params_get_request(&ws_, request.data(), request.size(), none, nullptr, nullptr), 0);
    const size_t by_request = reads_since_clear();
    ASSERT_GT(by_request, 0u);
    DslTr69ConfigRecord config;
    dslhost_journal_clear();
    ASSERT_EQ(getQelDslRemoteMgmtIfTR69WANDSLConfigPerPort(0, &config), 0);
    const size_t one_config = reads_since_clear();
    EXPECT_EQ(by_tool, by_request + one_config);
}

INSTANTIATE_TEST_SUITE_P(Profiles, LineViews, ::testing::ValuesIn(kLines),
                         [](const ::testing::TestParamInfo<LineCase> &i) { return std::string(i.param.name); });

}  // namespace
