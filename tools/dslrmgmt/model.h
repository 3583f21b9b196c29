// The records by their data-model names, for the tool: paths of either model
// as a user types them (full, partial, or short: relative to the object),
// values read through libdslremotemgmt-params, the model's name, type and
// units of each record field for the record views, and values scaled for
// people.
#ifndef DSLRMGMT_MODEL_H
#define DSLRMGMT_MODEL_H

#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dslremotemgmt_params.h"
#include "json.h"
#include "fields.h"

namespace dslrmgmt::model {

enum class Model { Tr098, Tr181 };

// "tr098" or "tr181"; nullopt otherwise.
std::optional<Model> parse_model(std::string_view name);
const char *model_name(Model m);

// The model's root as the layer's object table has it, with its dot:
// "InternetGatewayDevice." or "Device.".
std::string_view model_root(Model m);

// The object of a kind (DSL_REMOTE_MGMT_PARAMS_OBJECT_*) as the layer's
// object table has it, around its instance number: "Device.DSL.Line." and "."
// for TR-181's line; "Device.DSL." and no number for the one above the lines.
struct ObjectPathParts {
    std::string table;
    std::string below;
    bool numbered = false;
};
ObjectPathParts object_path_parts(uint8_t object);
// The object's path with "{i}" for its instance number.
std::string object_template(uint8_t object);
// The object's path for a port (instance port + 1), ending in ".".
std::string object_path(uint8_t object, unsigned port);
// The objects a short path lies below, per port, in the model's order:
// TR-098's one; TR-181's line and channel, and the G.fast line.
std::span<const uint8_t> objects_of(Model m);
// "TR-098" or "TR-181".
const char *model_title(Model m);

// One parameter served.
struct Value {
    std::string name;   // the full path
    std::string value;  // the model's string form
    bool hasValue = false;  // false in a names walk
    const DslRemoteMgmtParamsRow *row = nullptr;
    std::string type;   // "unsignedInt", ...
};

// The layer's walks over the library the tool has attached, with the agent's
// default numbering (instance i is port i - 1).
class Params {
public:
    Params();
    ~Params();
    Params(const Params &) = delete;
    Params &operator=(const Params &) = delete;

    // The full paths a user's path stands for, for a port: a path with its
    // root as it is; a short one below the port's object (for TR-181 below
    // Device.DSL.Line.{i}. and Device.DSL.Channel.{i}., each where it names
    // something).
    std::vector<std::string> expand(Model m, unsigned port, const std::string &path) const;

    // Every parameter the paths name, in their order, each path's in the
    // model's order, from one request (one read of each record). 0, or the
    // layer's result with a one-line reason in *error; a path that names
    // nothing fails the whole request before anything is read.
    int get(Model m, unsigned port, const std::vector<std::string> &paths, std::vector<Value> *out,
            std::string *error);
    // Whether a port's line is served as a G.fast line (Device.FAST.Line),
    // as the layer decides it from the port's config record.
    bool fast_line(unsigned port) const;
    // The names walk; objects end in ".".
    int names(Model m, unsigned port, const std::string &path, bool nextLevel, std::vector<Value> *out,
              std::string *error);

private:
    // 0 when the layer serves a full path, else its result for the path.
    int check(const std::string &path) const;
    // The FAST line's vendor path for a name below a DSL line that its model
    // lacks (Stats.Total.XTURCRCErrors as Stats.Total.X_<VENDOR>_XTURCRCErrors), or "".
    std::string fast_vendor_path(const std::string &fast, const std::string &below) const;
    // For a path that names nothing served: *error says so when the model
    // has it but no record carries it, or when it is the other model's.
    void explain_unknown(Model m, unsigned port, const std::string &path, std::string *error) const;
    // Which rule refused a path where the layer's result alone does not say
    // (r is that result): an instance number with leading zeros, a port
    // whose line runs G.fast (or does not), a name another object of the
    // port has, a near name. Leaves *error as it is when none of them did.
    void explain_refusal(Model m, unsigned port, const std::string &path, int r, std::string *error) const;

    DslRemoteMgmtParamsWorkspace *ws_;
};

// A record field by its name in a model, for the record views: the label is
// the name below the statistics interval for a statistics record
// ("CRCErrors"), with the object for TR-181 ("Line.DownstreamNoiseMargin",
// "Channel.XTURCRCErrors"); the week's hours take the current day's names,
// whose counters they sum. Where two rows serve one field (TR-181's Line and
// Channel share the period starts), the first names it.
struct Entry {
    std::string label;
    const DslRemoteMgmtParamsRow *row;
};
std::optional<Entry> field_name(Model m, uint8_t record, uint32_t statsType, uint32_t offset);

// The model-named fields of one record (of one statistics interval), in
// the model's order: what a record view shows unless --raw. For TR-181
// those of Device.DSL.Line and Channel, or with `fastLine` those of
// Device.FAST.Line (labelled "Line." too).
std::vector<Entry> entries(Model m, uint8_t record, uint32_t statsType, bool fastLine = false);
// A row's value from the record the tool read, as a walk gives it for the
// port's line: `line` is that port's config record from the same reading,
// whose line-up rule turns a down line's measurements into the models' "not
// available" codes (null: as for a line that is up). Sized as the layer says
// it needs.
std::string value_of(const DslTr69ConfigRecord *line, const DslRemoteMgmtParamsRow &row, const void *record,
                     size_t recordSize);
// Whether the layer serves a row as a measurement, which a line that is not
// up does not have (its value is then the models' "not available" code).
bool is_measurement(const DslRemoteMgmtParamsRow &row);
// The units a row's value is shown in: the model's where it states them,
// else those of the record field (LATNds in 0.1 dB, ACTINP in 0.1 symbols).
const char *units_for_people(const DslRemoteMgmtParamsRow &row);
// The model's name of a row's type as the layer's walks name it (a list's
// as a list's).
std::string type_name(const DslRemoteMgmtParamsRow &row);

// What the codes of a per-group measurement list (HLOG, QLN, SNR) stand
// for, as G.997.1 codes them: the quantity, its unit, the code for a group
// without a value, and the decoding of any other code.
struct GroupCodes {
    const char *quantity;  // "SNR"
    const char *units;     // "dB"
    long invalid;          // 255, or 1023 for HLOG
    double (*decode)(long code);
};
// The codes of a test-parameters list by its field's name (SNRpsds,
// QLNpsus, HLOGpsds ...), or null for any other field.
const GroupCodes *group_codes(std::string_view field);
// A list of codes decoded for people: "31.0,-,33.5 dB" ('-' for a group
// without a value).
std::string decoded_list(const GroupCodes &g, const std::string &codes);
// The attenuation per band (LATN, SATN) in 0.1 dB, the code for a band
// without a measurement: what a band the plan lacks holds.
inline constexpr long kNoBandAttenuation = DSL_REMOTE_MGMT_PARAMS_NO_ATTENUATION;
extern const GroupCodes kBandAttenuation;

// A value in its units, scaled for people: 130 in 0.1dB is "13.0 dB",
// 610 in 0.1dBmV "61.0 dBmV", the list 110,215 in 0.1 dB "11.0,21.5 dB";
// other units as the table states them ("100000 Kbps"); a value without
// units as it is.
std::string for_people(const std::string &value, const char *units);

// The model's string form of a list as numbers, for JSON; empty for a
// list that is not of numbers.
std::vector<long long> list_numbers(const std::string &value);

// One parameter as JSON: {"name", "value", "type", "units" where the model
// states one, "values" (numbers) beside a list of numbers, "writable"}.
void write_json(dsltools::json::Writer &w, const Value &v);
// Its members after the name, for a map of its own.
void write_members(dsltools::json::Writer &w, const Value &v);

}  // namespace dslrmgmt::model

#endif
