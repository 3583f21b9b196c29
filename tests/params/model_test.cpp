// The tables against the Forum's own models: every row served under a Forum
// name exists there with the same type, list flag and units, its record
// field can hold the longest value the model allows no more than the field
// holds, vendor extensions never take a Forum name, and every Forum
// parameter is either served or listed as one the records do not carry.
#include <gtest/gtest.h>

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

TEST_P(Tables, EveryForumParameterIsServedOrDocumentedAsNotCarried) {
    std::set<std::string> served;
    for (const DslRemoteMgmtParamsRow &r : rows()) served.insert(template_path(GetParam().model, r));
    const std::vector<std::string> &absent = documented_not_carried(GetParam().model);
    ASSERT_FALSE(absent.empty());
    // The list's "why" column has no code spans: every span is a path.
    for (const auto &[key, facts] : model()) {
        bool listed = false;
        for (const std::string &a : absent) {
            const bool prefix = a.ends_with("*");
            if (prefix ? key.rfind(a.substr(0, a.size() - 1), 0) == 0 : key == a) listed = true;
        }
        EXPECT_NE(served.count(key) != 0, listed) << key << (listed ? " is served and listed as not carried"
                                                                     : " is neither served nor listed");
    }
    // Nothing listed that the model does not have.
    for (const std::string &a : absent) {
        bool found = false;
        for (const auto &[key, facts] : model())
            if (a.ends_with("*") ? key.rfind(a.substr(0, a.size() - 1), 0) == 0 : key == a) found = true;
        EXPECT_TRUE(found) << a << " names nothing in the model";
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
