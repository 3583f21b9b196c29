// What the data-model tests share: the Forum's facts (tests/params/data), the
// documented differences and omissions (docs/data-model.md), a device whose
// ports hold simulated lines, and the layer's walks collected into vectors.
#ifndef DSLRM_TEST_PARAMS_FIXTURE_H
#define DSLRM_TEST_PARAMS_FIXTURE_H

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dslremotemgmt.h"
#include "dslremotemgmt_params.h"
#include "history.h"
#include "loop_model.h"
#include "profiles.h"
#include "support/sim_fixture.h"

namespace paramstest {

// Port 0's TR-098 object.
inline constexpr const char *W1 = "InternetGatewayDevice.WANDevice.1.WANDSLInterfaceConfig.";
// The getters' reader-lock tags, by which a test counts the records a call
// read.
inline const std::string kConfig = "getQelDslRemoteMgmtIfTR69WANDSLConfigPerPort";
inline const std::string kStats = "getQelDslRemoteMgmtIfTR69WANDSLStatsPerPort";
inline const std::string kTest = "getQelDslRemoteMgmtIfTR69WANDSLTestParamsPerPort";

// One parameter's facts as the Forum's model states them.
struct Facts {
    std::string type;
    bool list = false;
    std::optional<uint64_t> maxLength;      // of a string; of a hexBinary, in bytes
    std::optional<uint64_t> listMaxLength;  // of a list's text
    std::vector<std::string> enums;
    struct Range {
        std::optional<int64_t> min;
        std::optional<int64_t> max;
    };
    std::vector<Range> ranges;
    std::optional<std::string> units;
    std::string access;
    std::string activeNotify;  // "normal" or "canDeny"
};

// A model's facts keyed by their full template path
// ("Device.DSL.Line.{i}.DownstreamNoiseMargin").
using Model = std::map<std::string, Facts>;
const Model &tr098();
const Model &tr181();
const Model &facts_of(uint32_t model);

// The template path of a row, "{i}" standing for the instance number.
std::string template_path(uint32_t model, const DslRemoteMgmtParamsRow &r);
// A full path's template: its instance number replaced by "{i}".
std::string template_of(const std::string &path);
// Whether a row's name is a vendor extension (some name begins "X_").
bool is_vendor(const DslRemoteMgmtParamsRow &r);

// Why a value does not fit the model's facts for `key`, or "" when it does.
// StandardUsed is held to the StandardsSupported enumeration and
// CurrentProfile to AllowedProfiles, as the models ask.
std::string misfit(const Model &model, const std::string &key, const std::string &value);

// docs/data-model.md: the values that pass through although the model does
// not list them, and the Forum parameters that the records do not carry.
struct Difference {
    std::string model;      // "TR-098" or "TR-181"
    std::string parameter;  // template path
    std::string value;      // the value, or "(empty)" or "(hex digits)"
    bool matches(const std::string &v) const;
};
const std::vector<Difference> &documented_differences();
// A row of the lists of what the layer does not serve: its paths (template
// paths, or an object's path and "*" for everything below it), whose they
// are ("the agent's" or "no record's") and why.
struct DocumentedUnserved {
    std::vector<std::string> paths;
    std::string whose;
    std::string why;
};
const std::vector<DocumentedUnserved> &documented_unserved(uint32_t model);
// A model's unserved names as the layer lists them.
std::vector<DslRemoteMgmtParamsUnserved> unserved_of(uint32_t model);

// A model's table as a list (empty, with a failure, for an unknown model).
std::vector<DslRemoteMgmtParamsRow> rows_of(uint32_t model);

// Port 0's downstream rate changed under the writer's lock, as the DSL
// manager may change it between two getter calls.
void flip_port0_downstream_rate();

// A visitor that appends each visit to a std::vector<Visit>.
int collect(void *user, const DslRemoteMgmtParam *p);

// One visit of a walk.
struct Visit {
    std::string name;
    std::string value;
    bool hasValue = false;
    const DslRemoteMgmtParamsRow *row = nullptr;
    std::string typeName;
};

// What the simulated line holds once trained: the oracle that anchors the
// layer's values to the line, independent of the library's maps.
struct LineState {
    const linemodel::Profile *profile = nullptr;
    linemodel::LineShape shape;
    linemodel::Counters totals;
    linemodel::Counters showtime;
};

// A device with a simulated line on each port, read through the layer.
class ParamsTest : public SimTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a simulated line into a port's block: the named profile at a
    // loop length (0: the profile's own), trained at a fixed moment, with the
    // clocks frozen so that every read sees the same elapsed times; retrained
    // that many seconds ago when retrainedAgo is not 0, so that the showtime
    // counts only part of the totals.
    LineState load_line(unsigned port, const char *profile, unsigned loop_m = 0, uint64_t seed = 1,
                        uint32_t retrainedAgo = 0);

    int get_values(const std::string &path, std::vector<Visit> *out);
    int get_names(const std::string &path, bool nextLevel, std::vector<Visit> *out);
    int get(const std::string &path, std::string *value);
    // Reader-lock holds taken by the core's getters since the journal was
    // cleared, by the getter's name.
    std::multiset<std::string> getter_holds() const;
    // One request for all the paths; *failed as the layer sets it.
    int get_request(const std::vector<std::string> &paths, std::vector<Visit> *out, size_t *failed = nullptr);

    DslRemoteMgmtParamsWorkspace *ws_ = nullptr;
};

// A trained VDSL2 line on port 0 and an ADSL2+ line on port 1.
class TwoLines : public ParamsTest {
protected:
    void SetUp() override {
        ParamsTest::SetUp();
        if (HasFatalFailure()) return;
        load_line(0, "vdsl2-17a");
        load_line(1, "adsl2plus-a");
    }
};

}  // namespace paramstest

#endif
