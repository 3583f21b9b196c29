// The records by their data-model names, for the tool: paths of either model
// as a user types them (full, partial, or short: relative to the object),
// values read through libdslremotemgmt-params, the model's name and units of
// each record field for the record views, and values scaled for people.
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
#include "records.h"

namespace dslrmgmt::model {

enum class Model { Tr098, Tr181 };

// "tr098" or "tr181"; nullopt otherwise.
std::optional<Model> parse_model(std::string_view name);
const char *model_name(Model m);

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

    // Every parameter the paths name, path by path, each path's in the
    // model's order: one request, so every record is read once and every
    // value comes from one snapshot. 0, or the layer's result with a
    // one-line reason in *error.
    int get(Model m, unsigned port, const std::vector<std::string> &paths, std::vector<Value> *out,
            std::string *error);
    // The names walk; objects end in ".".
    int names(Model m, unsigned port, const std::string &path, bool nextLevel, std::vector<Value> *out,
              std::string *error);

private:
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
// the model's order: what a record view shows unless --raw.
std::vector<Entry> entries(Model m, uint8_t record, uint32_t statsType);
// The entries named, in the order named (all of them for no names). A name
// is a label, the label's last name ("DownstreamCurrRate" for
// "Channel.DownstreamCurrRate") or the record field's own name among
// `fields`. False with the first unknown name in *unknown.
bool select_entries(const std::vector<Entry> &all, std::span<const Field> fields,
                    const std::vector<std::string> &names, std::vector<Entry> *out, std::string *unknown);

// An entry's value from the record the tool read: the model's string form.
std::string value_of(const Entry &e, const void *record, size_t recordSize);

// The entries as text: "  LABEL  VALUE UNITS", values scaled for people and
// long lists cut unless full_lists; one entry with `bare`: its value alone.
void write_text(std::ostream &out, const void *record, size_t recordSize, const std::vector<Entry> &entries,
                const TextStyle &style);
// As JSON: a map from label to {"value", "type", "units", "values"}.
void write_json(dsltools::json::Writer &w, const void *record, size_t recordSize,
                const std::vector<Entry> &entries);

// What a model calls the statistics record's slots in the week views (the
// current day's counters' names); slots without a name are empty.
SlotNames slot_names(Model m);

// A value in its units, scaled for people: 130 in 0.1dB is "13.0 dB",
// 100000 Kbps "100000 kbit/s", 610 in 0.1dBmV "61.0 dBmV"; a value without
// units as it is.
std::string for_people(const std::string &value, const char *units);

// The model's string form of a list as numbers, for JSON; empty for a
// list that is not of numbers.
std::vector<long long> list_numbers(const std::string &value);

// One parameter as JSON: {"name", "value", "type", "units" where the model
// states one, "values" (numbers) beside a list of numbers}.
void write_json(dsltools::json::Writer &w, const Value &v);

}  // namespace dslrmgmt::model

#endif
