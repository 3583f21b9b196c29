// A G.fast line's vendor extensions under Device.FAST.Line.{i}.: the far
// end's identity, the trainings and the CRC and FEC counters, which the
// FAST line's model lacks. Each is the value TR-098 serves for the same
// port's field, on either port, and is typed as the DSL line's parameter of
// the same name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "params/params_fixture.h"

namespace paramstest {
namespace {

using std::string;

string x(const string &name) { return string("X_") + DSL_TEST_PARAMS_VENDOR + "_" + name; }

struct Extension {
    string fast;   // below Device.FAST.Line.{i}.
    string tr098;  // below WANDSLInterfaceConfig.
    string dsl;    // the TR-181 DSL parameter it takes its type from
};

std::vector<Extension> extensions() {
    std::vector<Extension> out = {
        {x("XTUCVendor"), "ATUCVendor", "Device.DSL.Line.{i}.XTUCVendor"},
        {x("XTUCCountry"), "ATUCCountry", "Device.DSL.Line.{i}.XTUCCountry"},
        {x("XTUCVendorSpecific"), x("ATUCVendorSpecific"), "Device.DSL.Line.{i}.XTUCVendorSpecific"},
        {x("XTUCVersion"), x("ATUCVersion"), "Device.DSL.Line.{i}.XTUCVersion"},
        {x("XTUCSerial"), x("ATUCSerial"), "Device.DSL.Line.{i}.XTUCSerial"},
        {x("Trainings"), x("Trainings"), "Device.DSL.Line.{i}." + x("Trainings")},
    };
    for (const char *interval : {"Total", "Showtime", "CurrentDay"}) {
        const string stats = string("Stats.") + interval + ".";
        const string channel = "Device.DSL.Channel.{i}." + stats;
        out.push_back({stats + x("XTURFECErrors"), stats + "FECErrors", channel + "XTURFECErrors"});
        out.push_back({stats + x("XTUCFECErrors"), stats + "ATUCFECErrors", channel + "XTUCFECErrors"});
        out.push_back({stats + x("XTURCRCErrors"), stats + "CRCErrors", channel + "XTURCRCErrors"});
        out.push_back({stats + x("XTUCCRCErrors"), stats + "ATUCCRCErrors", channel + "XTUCCRCErrors"});
    }
    return out;
}

const DslRemoteMgmtParamsRow *row_at(const std::vector<DslRemoteMgmtParamsRow> &rows, const string &templatePath) {
    for (const DslRemoteMgmtParamsRow &r : rows)
        if (template_path(DSL_REMOTE_MGMT_PARAMS_TR181, r) == templatePath) return &r;
    return nullptr;
}

bool same_units(const char *a, const char *b) { return a == b || (a && b && std::strcmp(a, b) == 0); }

TEST(FastLineExtensions, ReadTheDslLinesFieldWithItsTypeUnitsAndNotification) {
    const std::vector<DslRemoteMgmtParamsRow> rows = rows_of(DSL_REMOTE_MGMT_PARAMS_TR181);
    for (const Extension &e : extensions()) {
        SCOPED_TRACE(e.fast);
        const DslRemoteMgmtParamsRow *fast = row_at(rows, "Device.FAST.Line.{i}." + e.fast);
        const DslRemoteMgmtParamsRow *dsl = row_at(rows, e.dsl);
        ASSERT_NE(fast, nullptr) << "not served";
        ASSERT_NE(dsl, nullptr) << e.dsl;
        EXPECT_TRUE(is_vendor(*fast));
        EXPECT_EQ(fast->record, dsl->record);
        EXPECT_EQ(fast->interval, dsl->interval);
        EXPECT_EQ(fast->offset, dsl->offset);
        EXPECT_EQ(fast->size, dsl->size);
        EXPECT_EQ(fast->type, dsl->type);
        EXPECT_EQ(fast->list, dsl->list);
        EXPECT_EQ(fast->convert, dsl->convert);
        EXPECT_TRUE(same_units(fast->units, dsl->units));
        EXPECT_EQ(fast->activeNotify, dsl->activeNotify);
    }
}

// Both ports trained in G.fast, on loops and seeds of their own so that
// their counters differ, and retrained in the morning so that the totals,
// the showtime and the current day count apart.
class FastLines : public ParamsTest {
protected:
    void SetUp() override {
        ParamsTest::SetUp();
        if (HasFatalFailure()) return;
        load_line(0, "gfast-106a", 0, 11, 3 * 3600);
        load_line(1, "gfast-106a", 250, 23, 5 * 3600);
    }
};

TEST_F(FastLines, EachExtensionIsTheValueTr098ServesForTheSamePort) {
    std::vector<string> seen[2];
    for (unsigned port = 0; port < 2; ++port) {
        const string n = std::to_string(port + 1);
        const string fast = "Device.FAST.Line." + n + ".";
        const string wan = "InternetGatewayDevice.WANDevice." + n + ".WANDSLInterfaceConfig.";
        std::vector<Visit> walk;
        ASSERT_EQ(get_values(fast, &walk), DSL_REMOTE_MGMT_PARAMS_OK) << "port " << port << " runs G.fast";
        for (const Extension &e : extensions()) {
            SCOPED_TRACE(fast + e.fast);
            string value, tr098;
            ASSERT_EQ(get(fast + e.fast, &value), DSL_REMOTE_MGMT_PARAMS_OK);
            ASSERT_EQ(get(wan + e.tr098, &tr098), DSL_REMOTE_MGMT_PARAMS_OK);
            EXPECT_EQ(value, tr098);
            EXPECT_FALSE(value.empty());
            // The walk of the line visits it with the same value.
            const auto at = std::find_if(walk.begin(), walk.end(), [&](const Visit &v) { return v.name == fast + e.fast; });
            ASSERT_NE(at, walk.end());
            EXPECT_EQ(at->value, value);
            seen[port].push_back(value);
        }
    }
    // Had a row read the other port, the two lines would agree.
    EXPECT_NE(seen[0], seen[1]);
}

// What the test above rests on: each of the line's counters differs from
// interval to interval, so that a row reading another interval is caught.
TEST_F(FastLines, CountDifferentlyInEachInterval) {
    for (unsigned port = 0; port < 2; ++port) {
        const string wan = "InternetGatewayDevice.WANDevice." + std::to_string(port + 1) + ".WANDSLInterfaceConfig.";
        for (const char *counter : {"FECErrors", "ATUCFECErrors", "CRCErrors", "ATUCCRCErrors"}) {
            SCOPED_TRACE(wan + counter);
            string total, showtime, day;
            ASSERT_EQ(get(wan + "Stats.Total." + counter, &total), DSL_REMOTE_MGMT_PARAMS_OK);
            ASSERT_EQ(get(wan + "Stats.Showtime." + counter, &showtime), DSL_REMOTE_MGMT_PARAMS_OK);
            ASSERT_EQ(get(wan + "Stats.CurrentDay." + counter, &day), DSL_REMOTE_MGMT_PARAMS_OK);
            EXPECT_NE(total, showtime);
            EXPECT_NE(total, day);
            EXPECT_NE(showtime, day);
        }
    }
}

}  // namespace
}  // namespace paramstest
