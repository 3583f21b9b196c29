// The tables against the Forum's own models: every row served under a Forum
// name exists there with the same type, list flag, units and notification
// attribute, its record field can hold the longest value the model allows
// no more than the field holds, vendor extensions never take a Forum name,
// and every Forum parameter is either served or listed as unserved.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "params/params_fixture.h"

namespace paramstest {
namespace {

struct ModelCase {
    const char *name;
    uint32_t model;
};
void PrintTo(const ModelCase &c, std::ostream *os) { *os << c.name; }
const ModelCase kModels[] = {{"TR098", DSL_REMOTE_MGMT_PARAMS_TR098}, {"TR181", DSL_REMOTE_MGMT_PARAMS_TR181}};

class Tables : public ::testing::TestWithParam<ModelCase> {
protected:
    std::vector<DslRemoteMgmtParamsRow> rows() const { return rows_of(GetParam().model); }
    const Model &model() const { return facts_of(GetParam().model); }
};

const char *type_name(uint8_t type) {
    switch (type) {
    case DSL_REMOTE_MGMT_PARAMS_UNSIGNED_INT: return "unsignedInt";
    case DSL_REMOTE_MGMT_PARAMS_INT: return "int";
    case DSL_REMOTE_MGMT_PARAMS_BOOLEAN: return "boolean";
    case DSL_REMOTE_MGMT_PARAMS_STRING: return "string";
    case DSL_REMOTE_MGMT_PARAMS_HEX_BINARY: return "hexBinary";
    default: return "?";
    }
}

TEST_P(Tables, EveryForumNameExistsWithItsTypeListFlagAndUnits) {
    for (const DslRemoteMgmtParamsRow &r : rows()) {
        if (is_vendor(r)) continue;
        const std::string key = template_path(GetParam().model, r);
        SCOPED_TRACE(key);
        auto it = model().find(key);
        ASSERT_NE(it, model().end()) << "not a parameter of the model";
        const Facts &f = it->second;
        EXPECT_EQ(type_name(r.type), f.type);
        EXPECT_EQ(r.list != 0, f.list);
        EXPECT_EQ(r.units ? std::optional<std::string>(r.units) : std::nullopt, f.units);
    }
}

TEST_P(Tables, RecordFieldsHoldNoMoreThanTheModelAllows) {
    // A text field of N bytes holds N - 1 characters; hex digits are two per
    // byte; a text decoded from hex digits is half of them.
    for (const DslRemoteMgmtParamsRow &r : rows()) {
        if (is_vendor(r) || r.field != DSL_REMOTE_MGMT_PARAMS_FIELD_TEXT) continue;
        const Facts &f = model().at(template_path(GetParam().model, r));
        SCOPED_TRACE(r.name);
        const uint64_t chars = r.size - 1u;
        if (r.list) {
            if (f.listMaxLength) {
                EXPECT_LE(chars, *f.listMaxLength);
            }
        } else if (f.type == "hexBinary") {
            ASSERT_TRUE(f.maxLength.has_value());
            EXPECT_EQ(chars, 2 * *f.maxLength);
        } else if (r.convert == DSL_REMOTE_MGMT_PARAMS_HEX_TO_TEXT) {
            ASSERT_TRUE(f.maxLength.has_value());
            EXPECT_EQ(chars / 2, *f.maxLength);
        } else if (f.maxLength) {
            EXPECT_LE(chars, *f.maxLength);
        }
    }
}

TEST_P(Tables, VendorExtensionsTakeNoForumName) {
    const std::string prefix = std::string("X_") + DSL_TEST_PARAMS_VENDOR + "_";
    for (const DslRemoteMgmtParamsRow &r : rows()) {
        if (!is_vendor(r)) continue;
        const std::string name = r.name;
        const std::string last = name.substr(name.rfind('.') + 1);
        SCOPED_TRACE(name);
        EXPECT_EQ(last.rfind(prefix, 0), 0u) << "not " << prefix << "Name";
        EXPECT_EQ(model().count(template_path(GetParam().model, r)), 0u);
        // Nor a Forum name with the prefix put in front of it.
        const std::string bare = name.substr(0, name.rfind('.') + 1) + last.substr(prefix.size());
        DslRemoteMgmtParamsRow plain = r;
        plain.name = bare.c_str();
        EXPECT_EQ(model().count(template_path(GetParam().model, plain)), 0u) << bare << " is the Forum's";
    }
}

// Within each object, the model's own parameters come first and the vendor
// extensions after them.
TEST_P(Tables, VendorExtensionsFollowTheModelsOwnParametersOfEachObject) {
    std::map<uint8_t, std::string> vendorSeen;  // object index -> its first vendor row
    for (const DslRemoteMgmtParamsRow &r : rows()) {
        if (is_vendor(r)) {
            vendorSeen.emplace(r.parent, r.name);
            continue;
        }
        const auto at = vendorSeen.find(r.parent);
        EXPECT_EQ(at, vendorSeen.end()) << r.name << " follows the vendor extension " << at->second;
    }
}

TEST_P(Tables, ServedAndUnservedAreTogetherExactlyTheModelsParameters) {
    std::map<std::string, std::string> seen;  // template path -> "served" or "unserved"
    for (const DslRemoteMgmtParamsRow &r : rows())
        if (!is_vendor(r)) {
            EXPECT_TRUE(seen.emplace(template_path(GetParam().model, r), "served").second) << r.name;
        }
    const std::vector<DslRemoteMgmtParamsUnserved> unserved = unserved_of(GetParam().model);
    ASSERT_GT(unserved.size(), 50u);
    for (const DslRemoteMgmtParamsUnserved &u : unserved) {
        SCOPED_TRACE(u.path);
        EXPECT_EQ(model().count(u.path), 1u) << "not a parameter of the model";
        const auto [at, added] = seen.emplace(u.path, "unserved");
        EXPECT_TRUE(added) << "already " << at->second;
    }
    for (const auto &[key, facts] : model()) EXPECT_EQ(seen.count(key), 1u) << key << " is neither served nor unserved";
}

// The agent's own are the interfaces' state, stacking and traffic and its
// own tables; each unserved name is refused as not served, and a near miss
// as unknown; so is an object that holds only unserved names.
TEST_P(Tables, EachUnservedNameIsRefusedAsNotServedAndANearMissAsUnknown) {
    const std::set<std::string> agents = {"Enable",     "Status",      "Alias",    "Name",
                                          "LastChange", "LowerLayers", "Upstream", "LinkStatus",
                                          "SuccessFailureCause"};
    DslRemoteMgmtParamsWorkspace ws;
    ASSERT_EQ(dsl_remote_mgmt_params_init(&ws, nullptr), DSL_REMOTE_MGMT_PARAMS_OK);
    auto get = [&](const std::string &path) {
        char buf[8];
        return dsl_remote_mgmt_params_get(&ws, path.data(), path.size(), buf, sizeof buf, nullptr);
    };
    auto values = [&](const std::string &path) {
        auto none = [](void *, const DslRemoteMgmtParam *) { return 0; };
        return dsl_remote_mgmt_params_get_values(&ws, path.data(), path.size(), none, nullptr);
    };
    for (const DslRemoteMgmtParamsUnserved &u : unserved_of(GetParam().model)) {
        std::string path = u.path;
        SCOPED_TRACE(path);
        if (const size_t i = path.find("{i}"); i != std::string::npos) path = path.substr(0, i) + "1" + path.substr(i + 3);
        const std::string last = path.substr(path.rfind('.') + 1);
        if (agents.count(last)) {
            EXPECT_EQ(u.owner, DSL_REMOTE_MGMT_PARAMS_OWNER_AGENT);
        }
        EXPECT_EQ(get(path), DSL_REMOTE_MGMT_PARAMS_E_NOT_SERVED);
        EXPECT_EQ(get(path + "Q"), DSL_REMOTE_MGMT_PARAMS_E_UNKNOWN);
        EXPECT_STRNE(u.why, "");
    }
    EXPECT_EQ(values(GetParam().model == DSL_REMOTE_MGMT_PARAMS_TR098
                         ? "InternetGatewayDevice.WANDevice.1.WANDSLInterfaceConfig.Stats.QuarterHour."
                         : "Device.DSL.Line.1.Stats.QuarterHour."),
              DSL_REMOTE_MGMT_PARAMS_E_NOT_SERVED);
}

// docs/data-model.md lists the layer's unserved names reason by reason:
// each documented path (an object's with "*": all below it) stands for
// entries of that reason and owner, and each entry is documented once.
TEST_P(Tables, TheDocsListTheUnservedNamesWithTheirOwnerAndReason) {
    const std::vector<DslRemoteMgmtParamsUnserved> unserved = unserved_of(GetParam().model);
    std::map<std::string, int> documented;
    for (const DocumentedUnserved &row : documented_unserved(GetParam().model)) {
        for (const std::string &p : row.paths) {
            SCOPED_TRACE(p);
            const bool below = p.ends_with("*");
            const std::string prefix = below ? p.substr(0, p.size() - 1) : p;
            int matched = 0;
            for (const DslRemoteMgmtParamsUnserved &u : unserved) {
                const std::string path = u.path;
                if (below ? path.rfind(prefix, 0) != 0 : path != prefix) continue;
                ++matched;
                ++documented[path];
                EXPECT_EQ(row.why, u.why) << path;
                EXPECT_EQ(row.whose, u.owner == DSL_REMOTE_MGMT_PARAMS_OWNER_AGENT ? "the agent's" : "no record's")
                    << path;
            }
            EXPECT_GT(matched, 0) << "names nothing the layer lists";
        }
    }
    for (const DslRemoteMgmtParamsUnserved &u : unserved) EXPECT_EQ(documented[u.path], 1) << u.path;
}

TEST_P(Tables, EveryRowCarriesTheModelsNotificationAttribute) {
    for (const DslRemoteMgmtParamsRow &r : rows()) {
        SCOPED_TRACE(r.name);
        ASSERT_LE(r.activeNotify, DSL_REMOTE_MGMT_PARAMS_NOTIFY_CAN_DENY);
        if (is_vendor(r)) {
            // As the model marks its kind: a counter can be denied.
            if (r.record == DSL_REMOTE_MGMT_PARAMS_RECORD_STATS) {
                EXPECT_EQ(r.activeNotify, DSL_REMOTE_MGMT_PARAMS_NOTIFY_CAN_DENY);
            }
            continue;
        }
        const Facts &f = model().at(template_path(GetParam().model, r));
        EXPECT_EQ(r.activeNotify == DSL_REMOTE_MGMT_PARAMS_NOTIFY_CAN_DENY ? "canDeny" : "normal", f.activeNotify);
    }
}

TEST_P(Tables, EveryParameterServedIsReadOnlyInTheModel) {
    // The layer serves nothing writable; the model agrees for each name.
    for (const DslRemoteMgmtParamsRow &r : rows()) {
        if (is_vendor(r)) continue;
        EXPECT_EQ(model().at(template_path(GetParam().model, r)).access, "readOnly") << r.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Models, Tables, ::testing::ValuesIn(kModels),
                         [](const ::testing::TestParamInfo<ModelCase> &p) { return p.param.name; });

TEST(Tables, OtherModelsHaveNoTable) {
    uint32_t n = 99;
    EXPECT_EQ(dsl_remote_mgmt_params_get_table(2, &n), nullptr);
    EXPECT_EQ(n, 0u);
}

}  // namespace
}  // namespace paramstest

namespace paramstest {
namespace {

// A statistics row reads the interval its object names: a CurrentDay
// counter never the showtime record.
TEST(Tables, EveryStatisticsRowReadsTheIntervalItsObjectNames) {
    struct Interval {
        const char *object;
        uint8_t statsType;
    };
    const Interval intervals[] = {{"Stats.Total.", DSL_STATS_TYPE_TOTAL},
                                  {"Stats.Showtime.", DSL_STATS_TYPE_SHOWTIME},
                                  {"Stats.CurrentDay.", DSL_STATS_TYPE_CURRENT_DAY}};
    for (uint32_t model : {DSL_REMOTE_MGMT_PARAMS_TR098, DSL_REMOTE_MGMT_PARAMS_TR181}) {
        uint32_t n = 0, m = 0;
        const DslRemoteMgmtParamsRow *rows = dsl_remote_mgmt_params_get_table(model, &n);
        const DslRemoteMgmtParamsObject *objects = dsl_remote_mgmt_params_get_objects(model, &m);
        for (uint32_t i = 0; i < n; ++i) {
            const DslRemoteMgmtParamsRow &r = rows[i];
            ASSERT_LT(r.parent, m);
            const std::string object = objects[r.parent].path;
            const Interval *named = nullptr;
            for (const Interval &iv : intervals)
                if (object.ends_with(iv.object)) named = &iv;
            SCOPED_TRACE(object + r.name);
            if (r.record != DSL_REMOTE_MGMT_PARAMS_RECORD_STATS) {
                EXPECT_EQ(named, nullptr) << "a row of an interval's object reads no statistics record";
                continue;
            }
            ASSERT_NE(named, nullptr) << "a statistics row outside an interval's object";
            EXPECT_EQ(r.interval, named->statsType);
        }
    }
}

}  // namespace
}  // namespace paramstest
