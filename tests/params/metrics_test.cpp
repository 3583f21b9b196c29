// The lines as Prometheus metrics: over every simulator profile on both
// ports, each sample equals the TR-098 value the layer serves, converted to
// the family's base unit; the families the OpenWrt collectors chart carry
// their labels; a line that is not up has no measurement; the text is one
// snapshot, valid for promtool; stale data and a short buffer are refused.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "dsl_control.h"
#include "dslhost.h"
#include "params/params_fixture.h"
#include "port_fields.h"

namespace paramstest {
namespace {

// Checks the Prometheus text by reading it back: the text is parsed into samples by family and
// label, and a table of expected rows tells which separately read TR-098 value a sample must match
// and how to convert it. The fixtures share one workspace between the metrics call and the
// single-parameter reads, so a line has to be loaded, and its numbers set, before either is asked.
// The profile sweep compares content; the fixed two-line tests change the capacity, the age of the
// data, the numbering or raw fields first, then look at the status, the size reported and the
// exact text.
constexpr const char *kWan = "InternetGatewayDevice.WANDevice.";
// Adjacent string literals join at compile time, so the vendor macro has to be a literal and the
// result can be passed as a const char *.
#define VENDOR_X(name) "X_" DSL_TEST_PARAMS_VENDOR "_" name

// One sample of the text.
struct Sample {
    std::string family;
    std::map<std::string, std::string> labels;
    // Kept as text, not as a number, so that the tests can also judge how the value is spelled.
    std::string value;
};

struct Exposition {
    std::vector<Sample> samples;
    std::map<std::string, std::string> types;  // by family
    std::set<std::string> helped;
    // A family whose samples resume after another family's gets a second entry here; that
    // repetition is how a split family is found.
    std::vector<std::string> order;  // families as their samples first appear
};

// The text exposition format as Prometheus reads it, for the lines this
// layer writes: a failure for anything else.
Exposition parse(const std::string &text) {
    Exposition e;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // The name starts at 7, the length of the prefix, and runs to the next space: in "# HELP
        // dsl_up text" that space is at 13, so substr(7, 6) gives "dsl_up".
        if (line.rfind("# HELP ", 0) == 0) {
            e.helped.insert(line.substr(7, line.find(' ', 7) - 7));
            continue;
        }
        if (line.rfind("# TYPE ", 0) == 0) {
            const std::size_t sp = line.find(' ', 7);
            e.types[line.substr(7, sp - 7)] = line.substr(sp + 1);
            continue;
        }
        Sample s;
        const std::size_t brace = line.find('{');
        // Searched from the right and with the space that precedes the value, so that a brace
        // inside a quoted label value does not end the label set early.
        const std::size_t close = line.rfind("} ");
        if (brace == std::string::npos || close == std::string::npos) {
            ADD_FAILURE() << "a sample without labels: " << line;
            continue;
        }
        s.family = line.substr(0, brace);
        s.value = line.substr(close + 2);
        std::size_t i = brace + 1;
        // Each round takes one name="value" pair. In dsl_up{line="1",detail="Up"} 1 the first
        // round has i = 7 and eq = 11, reads the value from 13, stops at the closing quote at 14,
        // and steps over the comma at 15 so that i = 16 starts the next name.
        while (i < close) {
            const std::size_t eq = line.find("=\"", i);
            std::string name = line.substr(i, eq - i), value;
            std::size_t k = eq + 2;
            for (; k < close && line[k] != '"'; ++k) {
                // The character after a backslash is taken as it stands, so an escaped quote
                // becomes part of the value and does not close it.
                if (line[k] == '\\') ++k;
                value += line[k];
            }
            EXPECT_TRUE(s.labels.emplace(name, value).second) << "label given twice: " << line;
            i = k + 1;
            if (i < close && line[i] == ',') ++i;
        }
        // This has to come before the push below, which moves the family name out of s.
        if (e.order.empty() || e.order.back() != s.family) e.order.push_back(s.family);
        e.samples.push_back(std::move(s));
    }
    return e;
}

// What the test expects of a family: the TR-098 rows behind its samples by
// their labels (besides line), and how the row's value becomes the sample's.
enum class Unit { Count, Tenths, PowerDbm, Kbps, Millis };
// Family and labels together are the key a sample is looked up by, once its line label has been
// removed; row is the path below WANDSLInterfaceConfig.
struct Expected {
    std::string family;
    std::map<std::string, std::string> labels;
    std::string row;
    Unit unit;
    bool measurement;  // absent on a line that is not up
};

// The sweep uses this list twice: to build the set of samples a line must have, and to find the
// row behind a sample it meets. A family added to the metrics text therefore needs an entry here,
// or a case of its own in the sweep, else the sweep fails on an unknown sample.
std::vector<Expected> expected_samples() {
    std::vector<Expected> out;
    auto dir = [&](const char *family, const char *down, const char *up, Unit u, bool m) {
        out.push_back({family, {{"direction", "down"}}, down, u, m});
        if (up) out.push_back({family, {{"direction", "up"}}, up, u, m});
    };
    dir("dsl_line_attenuation_db", "DownstreamAttenuation", "UpstreamAttenuation", Unit::Tenths, true);
    dir("dsl_signal_to_noise_margin_db", "DownstreamNoiseMargin", "UpstreamNoiseMargin", Unit::Tenths, true);
    dir("dsl_aggregated_transmit_power_db", "DownstreamPower", "UpstreamPower", Unit::PowerDbm, true);
    // Expected for the up direction alone, so a down sample of this family would fail as unknown.
    out.push_back({"dsl_latency_seconds", {{"direction", "up"}}, "ActualInterleavingDelay", Unit::Millis, true});
    dir("dsl_datarate", "DownstreamCurrRate", "UpstreamCurrRate", Unit::Kbps, true);
    dir("dsl_max_datarate", "DownstreamMaxRate", "UpstreamMaxRate", Unit::Kbps, true);
    // Prefix and interval vary together: "dsl_" with "Total." makes dsl_errors_total read
    // Stats.Total.FECErrors, while "dsl_current_day_" makes dsl_current_day_errors_total read
    // Stats.CurrentDay.FECErrors.
    for (const auto &[prefix, interval] : {std::pair{"dsl_", "Total."}, std::pair{"dsl_showtime_", "Showtime."},
                                           std::pair{"dsl_current_day_", "CurrentDay."}}) {
        const std::string stats = std::string("Stats.") + interval;
        const std::string seconds = std::string(prefix) + "error_seconds_total";
        const std::string errors = std::string(prefix) + "errors_total";
        // One kind of error makes two samples, near and far, told apart by the loc label. They are
        // counters and not measurements, so they are expected on a line that is down as well.
        auto add = [&](const std::string &family, const char *err, const char *near, const char *far) {
            out.push_back({family, {{"err", err}, {"loc", "near"}}, stats + near, Unit::Count, false});
            out.push_back({family, {{"err", err}, {"loc", "far"}}, stats + far, Unit::Count, false});
        };
        add(seconds, "errored", "ErroredSecs", "ATUCErroredSecs");
        add(seconds, "severely errored", "SeverelyErroredSecs", "ATUCSeverelyErroredSecs");
        add(errors, "forward error correction", "FECErrors", "ATUCFECErrors");
        add(errors, "non pre-emptive crc error", "CRCErrors", "ATUCCRCErrors");
        add(errors, "loss of signal", VENDOR_X("LossOfSignal"), VENDOR_X("ATUCLossOfSignal"));
        const std::string blocks = std::string(prefix) + "blocks_total";
        out.push_back({blocks, {{"direction", "down"}}, stats + "ReceiveBlocks", Unit::Count, false});
        out.push_back({blocks, {{"direction", "up"}}, stats + "TransmitBlocks", Unit::Count, false});
        const std::string si = std::string(prefix) + "short_interruptions_total";
        out.push_back({si, {}, stats + VENDOR_X("ShortInterruptions"), Unit::Count, false});
    }
    // Retrains are expected for the total and the current day but not for the showtime, which is
    // why they stand outside the interval loop.
    out.push_back({"dsl_retrains_total", {}, "Stats.Total.LinkRetrain", Unit::Count, false});
    out.push_back({"dsl_current_day_retrains_total", {}, "Stats.CurrentDay.LinkRetrain", Unit::Count, false});
    out.push_back({"dsl_trainings_total", {}, VENDOR_X("Trainings"), Unit::Count, false});
    out.push_back({"dsl_manager_uptime_seconds", {}, VENDOR_X("DSLManagerUptime"), Unit::Count, false});
    return out;
}

// The label names of the families the OpenWrt collectors export, as theirs.
const std::map<std::string, std::set<std::string>> kOpenWrtLabels = {
    {"dsl_info", {"line", "atuc_vendor"}},
    {"dsl_line_info", {"line", "annex", "standard", "mode", "profile"}},
    {"dsl_up", {"line", "detail"}},
    {"dsl_line_attenuation_db", {"line", "direction"}},
    {"dsl_signal_to_noise_margin_db", {"line", "direction"}},
    {"dsl_aggregated_transmit_power_db", {"line", "direction"}},
    {"dsl_latency_seconds", {"line", "direction"}},
    {"dsl_datarate", {"line", "direction"}},
    {"dsl_max_datarate", {"line", "direction"}},
    {"dsl_error_seconds_total", {"line", "err", "loc"}},
    {"dsl_errors_total", {"line", "err", "loc"}},
};
// The err values that are accepted as label text. The set is wider than the expected table:
// "unavailable" passes here, yet a sample carrying it would still fail for want of a matching row.
const std::set<std::string> kOpenWrtErr = {"forward error correction", "errored", "severely errored",
                                           "loss of signal", "unavailable", "header error code error",
                                           "non pre-emptive crc error", "pre-emptive crc error"};

// Goes from the served number to the base unit: 123 tenths become 12.3, a rate of 1000 kbit/s
// becomes 1000000, 1500 ms become 1.5 s. Power is served in tenths with 50 added to the dBm value,
// so 377 becomes 37.7 - 50 = -12.3. Counts pass through unchanged.
double converted(const std::string &served, Unit u) {
    const double v = std::strtod(served.c_str(), nullptr);
    switch (u) {
    case Unit::Tenths: return v / 10;
    case Unit::PowerDbm: return v / 10 - 50;
    case Unit::Kbps: return v * 1000;
    case Unit::Millis: return v / 1000;
    default: return v;
    }
}

// Exit status of `promtool check metrics` over the text, or -1 without it.
int promtool_check(const std::string &text, std::string *output) {
    // The shell's lookup fails when the tool is not on the path; -1 cannot be confused with an
    // exit status, which is never negative.
    if (system("command -v promtool >/dev/null 2>&1") != 0) return -1;
    // A writable array, because mkstemp replaces the X characters in place with the unique name
    // that is used below.
    char in[] = "/tmp/dsl-metrics-XXXXXX";
    const int fd = mkstemp(in);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
    const std::string out = std::string(in) + ".out";
    // system returns a wait status, not the exit code, so it is decoded at the end; a tool that
    // did not exit normally counts as 128 and fails the caller's comparison with 0.
    const int status = system(("promtool check metrics < " + std::string(in) + " > " + out + " 2>&1").c_str());
    std::ifstream f(out);
    std::stringstream ss;
    ss << f.rdbuf();
    *output = ss.str();
    unlink(in);
    unlink(out.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

class Metrics : public ParamsTest {
protected:
    // Leaves text untouched unless the call succeeds, and hands back the status for the caller to
    // judge. The size reported counts the terminating NUL, hence the + 1.
    int metrics(std::string *text) {
        size_t needed = 0;
        std::string buf(65536, '\0');
        const int r = dsl_remote_mgmt_params_get_metrics(ws_, buf.data(), buf.size(), &needed);
        if (r == DSL_REMOTE_MGMT_PARAMS_OK) {
            EXPECT_EQ(needed, std::strlen(buf.c_str()) + 1);
            text->assign(buf.c_str());
        }
        return r;
    }
    // Ports count from 0 and WANDevice numbers from 1, so port 0 is read at WANDevice.1. This
    // holds for the fixture's own numbering, not after a test has initialized the workspace with
    // other numbers.
    std::string served(unsigned port, const std::string &row) {
        std::string v;
        EXPECT_EQ(get(kWan + std::to_string(port + 1) + ".WANDSLInterfaceConfig." + row, &v), 0) << row;
        return v;
    }
};

// Both ports with each pair of profiles: port 0 runs the case's, port 1 the
// next one's, so that every profile is seen on each port, up and down.
class EveryProfileMetrics : public Metrics, public ::testing::WithParamInterface<std::string> {};

TEST_P(EveryProfileMetrics, EachSampleIsTheServedValueInItsBaseUnit) {
    const auto all = linemodel::profiles();
    std::string other;
    // The modulo pairs the last profile with the first, so that over the whole suite a profile
    // runs once on port 0 and once on port 1.
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].name == GetParam()) other = all[(i + 1) % all.size()].name;
    const LineState lines[2] = {load_line(0, GetParam().c_str()), load_line(1, other.c_str())};
    std::string text;
    ASSERT_EQ(metrics(&text), DSL_REMOTE_MGMT_PARAMS_OK);
    const Exposition e = parse(text);

    // Every family is typed and helped once, its samples together.
    std::set<std::string> families;
    // insert reports false for a name already in the set, which happens when order holds the
    // family twice.
    for (const std::string &f : e.order) EXPECT_TRUE(families.insert(f).second) << f << " is split";
    for (const std::string &f : families) {
        EXPECT_TRUE(e.helped.count(f)) << f;
        ASSERT_TRUE(e.types.count(f)) << f;
        // Comparing the two truths checks both directions: a counter must end in _total, and
        // nothing else may.
        EXPECT_EQ(e.types.at(f) == "counter", f.ends_with("_total")) << f;
    }

    for (unsigned port = 0; port < 2; ++port) {
        SCOPED_TRACE("port " + std::to_string(port) + ": " + lines[port].profile->name);
        const bool up = lines[port].shape.up;
        DslTr69ConfigRecord config;
        ASSERT_EQ(getQelDslRemoteMgmtIfTR69WANDSLConfigPerPort(port, &config), 0);
        // The simulator's idea of the line being up and the layer's own must agree first, since up
        // decides below which samples are required.
        ASSERT_EQ(dsl_remote_mgmt_params_line_up(&config), up ? 1 : 0);
        const std::string line = std::to_string(port + 1);
        std::vector<const Sample *> mine;
        for (const Sample &s : e.samples)
            if (s.labels.count("line") && s.labels.at("line") == line) mine.push_back(&s);

        // wanted comes from the table, less the measurements of a line that is down; seen grows as
        // samples find their row. Comparing them at the end catches a missing sample, while an
        // unexpected one is caught in the loop.
        std::set<std::pair<std::string, std::map<std::string, std::string>>> wanted, seen;
        for (const Expected &x : expected_samples()) {
            if (x.measurement && !up) continue;
            wanted.insert({x.family, x.labels});
        }
        for (const Sample *s : mine) {
            SCOPED_TRACE(s->family);
            std::map<std::string, std::string> rest = s->labels;
            // Without the line label the rest can be compared directly with the labels in the
            // table; the line itself was already settled by the selection into mine.
            rest.erase("line");
            if (auto it = kOpenWrtLabels.find(s->family); it != kOpenWrtLabels.end()) {
                std::set<std::string> names;
                for (const auto &[k, v] : s->labels) names.insert(k);
                EXPECT_EQ(names, it->second);
                if (rest.count("direction")) {
                    EXPECT_TRUE(rest.at("direction") == "down" || rest.at("direction") == "up");
                }
                if (rest.count("loc")) {
                    EXPECT_TRUE(rest.at("loc") == "near" || rest.at("loc") == "far");
                }
                if (rest.count("err")) {
                    EXPECT_TRUE(kOpenWrtErr.count(rest.at("err"))) << rest.at("err");
                }
            }
            // This family and the three after it have no row in the table: their content is in the
            // labels, or comes from the ISP parameters. Each is checked by itself and then skips
            // the lookup.
            if (s->family == "dsl_up") {
                EXPECT_EQ(s->value, up ? "1" : "0");
                EXPECT_EQ(rest.at("detail"), up ? "Up" : "Down");
                continue;
            }
            if (s->family == "dsl_info") {
                ASSERT_TRUE(up);
                EXPECT_EQ(s->value, "1");
                EXPECT_EQ(rest.at("atuc_vendor"), served(port, "ATUCVendor"));
                continue;
            }
            if (s->family == "dsl_line_info") {
                ASSERT_TRUE(up);
                EXPECT_EQ(s->value, "1");
                const std::string annex = rest.at("annex");
                // The served standard is split over two labels and joined again here: standard
                // "G.992.5" with annex "A" must give "G.992.5_Annex_A", and an empty annex leaves
                // the standard alone.
                EXPECT_EQ(rest.at("standard") + (annex.empty() ? "" : "_Annex_" + annex), served(port, "StandardUsed"));
                EXPECT_EQ(rest.at("mode"), served(port, "ModulationType"));
                EXPECT_EQ(rest.at("profile"), served(port, "CurrentProfile"));
                continue;
            }
            if (s->family == "dsl_isp_downstream_margin_offset_db") {
                DslIspParameters isp;
                dsl_remote_mgmt_isp_get_parameters(&isp);
                // The field is unsigned but holds signed tenths of a dB. Without the cast an
                // offset of -25 would be read as 4294967271 and give 429496727.1 instead of -2.5.
                EXPECT_DOUBLE_EQ(std::strtod(s->value.c_str(), nullptr), static_cast<int32_t>(isp.ds_margin_offset) / 10.0);
                continue;
            }
            bool found = false;
            for (const Expected &x : expected_samples()) {
                if (x.family != s->family || x.labels != rest) continue;
                found = true;
                seen.insert({x.family, x.labels});
                const std::string v = served(port, x.row);
                // The comparison is numeric, so it would also accept an exponent form of the same
                // number; the check of the characters after it rules that out.
                EXPECT_DOUBLE_EQ(std::strtod(s->value.c_str(), nullptr), converted(v, x.unit))
                    << x.row << " " << v << " as " << s->value;
                // The value as Prometheus reads it: a plain decimal.
                EXPECT_EQ(s->value.find_first_not_of("-.0123456789"), std::string::npos) << s->value;
            }
            EXPECT_TRUE(found) << "a sample the test does not know";
        }
        EXPECT_EQ(seen, wanted);
        // A line that is not up: dsl_up 0 and no measurement, no info.
        if (!up) {
            for (const Sample *s : mine) {
                // The margin offset ends in _db too but is a setting and not a measurement, so it
                // may appear on a line that is down.
                const bool measured = s->family.ends_with("_db") && s->family != "dsl_isp_downstream_margin_offset_db";
                EXPECT_FALSE(measured || s->family == "dsl_info" || s->family == "dsl_line_info" ||
                             s->family == "dsl_latency_seconds" || s->family.find("datarate") != std::string::npos)
                    << s->family << " on a line that is not up";
            }
        }
    }

    std::string output;
    const int status = promtool_check(text, &output);
    // Comes last because a skip ends the test: the comparisons above have run by then, and only
    // the tool's verdict is left out.
    if (status < 0) GTEST_SKIP() << "promtool is not installed (Debian's prometheus package): the text is not checked";
    EXPECT_EQ(status, 0) << output << text;
}

std::vector<std::string> simulator_profiles() {
    std::vector<std::string> out;
    for (const linemodel::Profile &p : linemodel::profiles()) out.push_back(p.name);
    return out;
}

INSTANTIATE_TEST_SUITE_P(Simulator, EveryProfileMetrics, ::testing::ValuesIn(simulator_profiles()),
                         [](const ::testing::TestParamInfo<std::string> &p) {
                             // Googletest allows only letters, digits and underscores in a test
                             // name, so "vdsl2-17a" becomes "vdsl2_17a". Profile names must still
                             // differ after this. The cast is needed because isalnum is undefined
                             // for negative char values.
                             std::string n;
                             for (char c : p.param) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return n;
                         });

class TwoLineMetrics : public Metrics {
protected:
    void SetUp() override {
        Metrics::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // asked for here before lines are loaded.
        if (HasFatalFailure()) return;
        load_line(0, "vdsl2-17a");
        load_line(1, "adsl2plus-a");
    }
};

TEST_F(TwoLineMetrics, ReadEachRecordOnceForBothPorts) {
    // Drops what loading the lines has journalled, so that the counts below belong to the metrics
    // call alone.
    dslhost_journal_clear();
    std::string text;
    ASSERT_EQ(metrics(&text), DSL_REMOTE_MGMT_PARAMS_OK);
    // Per port: the config record and the three statistics records.
    const std::multiset<std::string> holds = getter_holds();
    // Two ports times one config and three statistics records; a record fetched again for another
    // family would raise the count.
    EXPECT_EQ(holds.size(), 8u);
    EXPECT_EQ(holds.count(kConfig), 2u);
    EXPECT_EQ(holds.count(kStats), 6u);
}

TEST_F(TwoLineMetrics, GiveTheSizeNeededAndRefuseAShortBuffer) {
    std::string text;
    ASSERT_EQ(metrics(&text), DSL_REMOTE_MGMT_PARAMS_OK);
    const size_t full = text.size() + 1;
    size_t needed = 0;
    // No buffer and a capacity of 0 is the way to ask for the size alone; the status is still the
    // one for a short buffer.
    EXPECT_EQ(dsl_remote_mgmt_params_get_metrics(ws_, nullptr, 0, &needed), DSL_REMOTE_MGMT_PARAMS_E_BUFFER);
    EXPECT_EQ(needed, full);
    std::string buf(full, 'x');
    needed = 0;
    // One byte short: the buffer really has full bytes, so the last one shows whether the call
    // kept to the capacity it was told.
    EXPECT_EQ(dsl_remote_mgmt_params_get_metrics(ws_, buf.data(), full - 1, &needed), DSL_REMOTE_MGMT_PARAMS_E_BUFFER);
    EXPECT_EQ(needed, full);
    EXPECT_EQ(buf[full - 1], 'x') << "written beyond the capacity given";
    needed = 0;
    EXPECT_EQ(dsl_remote_mgmt_params_get_metrics(ws_, buf.data(), full, &needed), DSL_REMOTE_MGMT_PARAMS_OK);
    EXPECT_EQ(needed, full);
    EXPECT_EQ(std::string(buf.c_str()), text);
    // The size is optional, and a null pointer for it is accepted.
    EXPECT_EQ(dsl_remote_mgmt_params_get_metrics(ws_, buf.data(), full, nullptr), DSL_REMOTE_MGMT_PARAMS_OK);
}

// The samples are written in place while the room left holds their longest
// form, else through a scratch run: every capacity near the end, and a
// stride through the rest, sizes the text alike and writes nothing beyond
// the capacity.
TEST_F(TwoLineMetrics, WriteNothingBeyondAnyCapacity) {
    std::string text;
    ASSERT_EQ(metrics(&text), DSL_REMOTE_MGMT_PARAMS_OK);
    const size_t full = text.size() + 1;
    // Steps by 97 while more than 800 bytes short of the full size, then by 1 up to full + 63.
    // With a full size of 5000 the single steps begin once the capacity reaches 4200. The buffer
    // has full + 64 bytes, so at least one guard byte remains beyond the largest capacity.
    for (size_t capacity = 1; capacity < full + 64; capacity += capacity + 800 < full ? 97 : 1) {
        SCOPED_TRACE("capacity " + std::to_string(capacity));
        std::string buf(full + 64, 'x');
        size_t needed = 0;
        const int r = dsl_remote_mgmt_params_get_metrics(ws_, buf.data(), capacity, &needed);
        EXPECT_EQ(needed, full);
        EXPECT_EQ(buf.find_first_not_of('x', capacity), std::string::npos) << "written beyond the capacity";
        if (capacity < full) {
            EXPECT_EQ(r, DSL_REMOTE_MGMT_PARAMS_E_BUFFER);
        } else {
            EXPECT_EQ(r, DSL_REMOTE_MGMT_PARAMS_OK);
            EXPECT_EQ(std::string(buf.c_str()), text);
        }
        if (HasFailure()) break;
    }
}

TEST_F(TwoLineMetrics, AreRefusedWhenTheManagerDidNotRefresh) {
    // Data older than the freshness limit, and no manager to refresh it.
    dslhost_set_last_update_ms(static_cast<uint32_t>(dslhost_now_ms() - 2 * DSL_REMOTE_MGMT_FRESHNESS_LIMIT_MS));
    dslhost_manager_stop();
    manager_running_ = false;
    std::string buf(65536, 'x');
    // An arbitrary value other than 0, so that a size left alone can be told from one that was
    // cleared.
    size_t needed = 7;
    EXPECT_EQ(dsl_remote_mgmt_params_get_metrics(ws_, buf.data(), buf.size(), &needed), DSL_REMOTE_MGMT_PARAMS_E_STALE);
    EXPECT_EQ(needed, 7u) << "nothing to size";
    EXPECT_EQ(buf.find_first_not_of('x'), std::string::npos) << "nothing written";
}

TEST_F(TwoLineMetrics, LabelEachLineByItsWanDeviceNumber) {
    DslRemoteMgmtParamsInstances numbers{};
    numbers.wanDevice[1] = 7;  // port 0 not served
    // With both of these at 0, the 7 in the labels can come from the WANDevice number alone.
    numbers.line[0] = numbers.line[1] = 0;
    ASSERT_EQ(dsl_remote_mgmt_params_init(ws_, &numbers), DSL_REMOTE_MGMT_PARAMS_OK);
    std::string text;
    ASSERT_EQ(metrics(&text), DSL_REMOTE_MGMT_PARAMS_OK);
    const Exposition e = parse(text);
    // Without this an empty text would pass the loop below, which would have nothing to compare.
    ASSERT_FALSE(e.samples.empty());
    for (const Sample &s : e.samples) EXPECT_EQ(s.labels.at("line"), "7") << s.family;
    std::string rate;
    ASSERT_EQ(get("InternetGatewayDevice.WANDevice.7.WANDSLInterfaceConfig.DownstreamCurrRate", &rate), 0);
    bool seen = false;
    for (const Sample &s : e.samples)
        if (s.family == "dsl_datarate" && s.labels.at("direction") == "down") {
            seen = true;
            // The served rate is in kbit/s and the sample in bit/s, so for a rate other than 0 the
            // digits are the same with three zeros appended: "12000" becomes "12000000".
            EXPECT_EQ(s.value, rate + "000");
        }
    EXPECT_TRUE(seen);
}

TEST_F(TwoLineMetrics, ShowTheIspMarginOffsetInDb) {
    DslIspParameters *live = get_dslglobalconfig();
    ASSERT_NE(live, nullptr);
    // The read tells a block from none by the filling it comes back over:
    // 0 and the most negative offset are those fillings.
    const struct {
        uint32_t raw;
        const char *value;
    } cases[] = {{static_cast<uint32_t>(-25), "-2.5"}, {0u, "0"}, {0x80000000u, "-214748364.8"}};
    // The expected texts are the signed value divided by ten: 0x80000000 read as signed is
    // -2147483648, hence -214748364.8, and a zero is written without a fraction.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        live->ds_margin_offset = c.raw;
        std::string text;
        ASSERT_EQ(metrics(&text), DSL_REMOTE_MGMT_PARAMS_OK);
        // There is one offset for both ports, so the same value is expected under either line
        // label.
        for (const char *line : {"1", "2"}) {
            const std::string sample =
                std::string("dsl_isp_downstream_margin_offset_db{line=\"") + line + "\"} " + c.value + "\n";
            EXPECT_NE(text.find(sample), std::string::npos) << text;
        }
    }
}

// Numbers at the edges of their conversions, written into port 0's block:
// each sample the served value in the base unit, exactly, as a plain decimal.
TEST_F(TwoLineMetrics, WriteFractionsAndSignsExactly) {
    struct Case {
        const char *name;
        uint32_t field;  // in the port block (tools/linemodel/port_fields.h)
        int32_t raw;     // as the DSL manager writes it
        // Compared as text up to the value, so the order of the labels, direction before line, is
        // part of what is checked.
        const char *sample;
        const char *value;
    };
    const Case cases[] = {
        {.name = "power below 0 dBm", .field = linemodel::field::kDsPower, .raw = -123,
         .sample = "dsl_aggregated_transmit_power_db{direction=\"down\",line=\"1\"} ", .value = "-12.3"},
        {.name = "power of whole dBm", .field = linemodel::field::kDsPower, .raw = 140,
         .sample = "dsl_aggregated_transmit_power_db{direction=\"down\",line=\"1\"} ", .value = "14"},
        {.name = "a delay of 1 ms", .field = linemodel::field::kUsActualDelay, .raw = 1,
         .sample = "dsl_latency_seconds{direction=\"up\",line=\"1\"} ", .value = "0.001"},
        {.name = "a delay of 1.5 s", .field = linemodel::field::kUsActualDelay, .raw = 1500,
         .sample = "dsl_latency_seconds{direction=\"up\",line=\"1\"} ", .value = "1.5"},
        {.name = "no delay", .field = linemodel::field::kUsActualDelay, .raw = 0,
         .sample = "dsl_latency_seconds{direction=\"up\",line=\"1\"} ", .value = "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dslhost_write_lock();
        // field is a byte offset into the port's block, so the value is copied in as bytes, under
        // the write lock. It stays there for the cases that follow, which overwrite the same field
        // or leave it alone.
        std::memcpy(dslhost_port(0) + c.field, &c.raw, sizeof c.raw);
        dslhost_write_unlock();
        std::string text;
        ASSERT_EQ(metrics(&text), DSL_REMOTE_MGMT_PARAMS_OK);
        // The newlines at both ends make the match a whole line: "14" is not found in a sample of
        // "14.5".
        EXPECT_NE(text.find(std::string("\n") + c.sample + c.value + "\n"), std::string::npos) << text;
    }
}

TEST(MetricsArguments, NeedAnInitializedWorkspace) {
    // Zeroed but never passed to init, so the refusal does not depend on leftover memory contents.
    DslRemoteMgmtParamsWorkspace *ws = new DslRemoteMgmtParamsWorkspace{};
    char buf[16];
    size_t needed = 0;
    EXPECT_EQ(dsl_remote_mgmt_params_get_metrics(nullptr, buf, sizeof buf, &needed), DSL_REMOTE_MGMT_PARAMS_E_ARGUMENT);
    EXPECT_EQ(dsl_remote_mgmt_params_get_metrics(ws, buf, sizeof buf, &needed), DSL_REMOTE_MGMT_PARAMS_E_ARGUMENT);
    delete ws;
}

}  // namespace
}  // namespace paramstest
