#include "model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace dslrmgmt::model {
namespace {

// The objects a short path lies below, around the instance number.
struct ObjectPath {
    const char *table;
    const char *below;
};
constexpr ObjectPath kTr098Object = {"InternetGatewayDevice.WANDevice.", ".WANDSLInterfaceConfig."};
constexpr ObjectPath kTr181Objects[] = {{"Device.DSL.Line.", "."}, {"Device.DSL.Channel.", "."}};

std::string object_path(const ObjectPath &o, unsigned port) {
    return o.table + std::to_string(port + 1) + o.below;
}

bool has_root(const std::string &path) {
    return path.rfind("InternetGatewayDevice.", 0) == 0 || path.rfind("Device.", 0) == 0 ||
           path == "InternetGatewayDevice" || path == "Device";
}

int collect(void *user, const DslRemoteMgmtParam *p) {
    auto *out = static_cast<std::vector<Value> *>(user);
    Value v;
    v.name = p->name;
    if (p->value) {
        v.value.assign(p->value, p->valueLength);
        v.hasValue = true;
    }
    v.row = p->row;
    if (p->typeName) v.type = p->typeName;
    out->push_back(std::move(v));
    return 0;
}

const char *type_of(const DslRemoteMgmtParamsRow &r) {
    switch (r.type) {
    case DSL_REMOTE_MGMT_PARAMS_UNSIGNED_INT: return "unsignedInt";
    case DSL_REMOTE_MGMT_PARAMS_INT: return "int";
    case DSL_REMOTE_MGMT_PARAMS_BOOLEAN: return "boolean";
    case DSL_REMOTE_MGMT_PARAMS_HEX_BINARY: return "hexBinary";
    default: return "string";
    }
}

// A parameter's members in JSON, after its name: its value, type and units,
// and beside a list of numbers the numbers; an object says so.
void value_members(dsltools::json::Writer &w, const Value &v) {
    if (v.row) {
        if (v.hasValue) w.key("value").string(v.value);
        w.key("type").string(v.type);
        if (v.row->units) w.key("units").string(v.row->units);
        // HLOGpsds and LATNds are typed as strings but hold numbers too.
        if (v.row->list && v.hasValue) {
            const std::vector<long long> numbers = list_numbers(v.value);
            if (!numbers.empty() || v.row->type != DSL_REMOTE_MGMT_PARAMS_STRING) {
                w.key("values").open_array();
                for (long long n : numbers) w.integer(n);
                w.close_array();
            }
        }
    } else {
        w.key("object").boolean(true);
    }
    w.key("writable").boolean(false);
}

// The layer's reason, with what to do about it.
std::string reason(int r, const std::string &path) {
    std::string why = "'" + path + "': " + dsl_remote_mgmt_params_result_text(r);
    switch (r) {
    case DSL_REMOTE_MGMT_PARAMS_E_SYNTAX:
        return why + " (names joined by single dots, instance numbers in digits, an object's path ending in '.')";
    case DSL_REMOTE_MGMT_PARAMS_E_NO_INSTANCE:
        return why + " (instance i is port i - 1: 1 to " + std::to_string(DSL_REMOTE_MGMT_MAX_PORTS) + ")";
    case DSL_REMOTE_MGMT_PARAMS_E_UNKNOWN:
        return why + " (dslrmgmt names --next-level PATH. lists what lies below an object)";
    default: return why;
    }
}

// Runs a walk over every expansion of a short path; an expansion that names
// nothing is skipped as long as another one names something.
template <class Walk>
int each_expansion(const std::vector<std::string> &paths, const std::string &asTyped, std::vector<Value> *out,
                   std::string *error, Walk walk) {
    int first = 0;
    bool any = false;
    for (const std::string &p : paths) {
        std::vector<Value> part;
        const int r = walk(p, &part);
        if (r == DSL_REMOTE_MGMT_PARAMS_OK) {
            any = true;
            out->insert(out->end(), part.begin(), part.end());
        } else if (first == 0 || first == DSL_REMOTE_MGMT_PARAMS_E_UNKNOWN) {
            first = r;
        }
    }
    if (any) return 0;
    *error = reason(first, asTyped);
    return first;
}

}  // namespace

std::optional<Model> parse_model(std::string_view name) {
    if (name == "tr098") return Model::Tr098;
    if (name == "tr181") return Model::Tr181;
    return std::nullopt;
}

const char *model_name(Model m) { return m == Model::Tr098 ? "tr098" : "tr181"; }

Params::Params() : ws_(new DslRemoteMgmtParamsWorkspace) { dsl_remote_mgmt_params_init(ws_, nullptr); }
Params::~Params() { delete ws_; }

std::vector<std::string> Params::expand(Model m, unsigned port, const std::string &path) const {
    if (has_root(path)) return {path};
    if (m == Model::Tr098) return {object_path(kTr098Object, port) + path};
    std::vector<std::string> out;
    for (const ObjectPath &o : kTr181Objects) out.push_back(object_path(o, port) + path);
    return out;
}

int Params::get(Model m, unsigned port, const std::vector<std::string> &paths, std::vector<Value> *out,
                std::string *error) {
    // Every expansion of every path in one request; an expansion the layer
    // refuses is dropped while another of the same path is left, and the
    // request asked again (a refused request has read nothing).
    struct Expansion {
        std::string path;
        size_t typed;  // index in `paths`
    };
    std::vector<Expansion> list;
    for (size_t i = 0; i < paths.size(); ++i)
        for (std::string &p : expand(m, port, paths[i])) list.push_back({std::move(p), i});
    std::vector<int> firstRefusal(paths.size(), 0);
    for (;;) {
        std::vector<DslRemoteMgmtParamsPath> request;
        for (const Expansion &e : list) request.push_back({e.path.data(), e.path.size()});
        out->clear();
        size_t failed = list.size();
        const int r = dsl_remote_mgmt_params_get_request(ws_, request.data(), request.size(), collect, out, &failed);
        if (r == DSL_REMOTE_MGMT_PARAMS_OK) return 0;
        if (failed >= list.size()) {
            *error = reason(r, list.empty() ? "" : list.front().path);
            return r;
        }
        const size_t typed = list[failed].typed;
        int &first = firstRefusal[typed];
        if (first == 0 || first == DSL_REMOTE_MGMT_PARAMS_E_UNKNOWN) first = r;
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(failed));
        if (std::none_of(list.begin(), list.end(), [&](const Expansion &e) { return e.typed == typed; })) {
            out->clear();
            *error = reason(first, paths[typed]);
            return first;
        }
    }
}

int Params::names(Model m, unsigned port, const std::string &path, bool nextLevel, std::vector<Value> *out,
                  std::string *error) {
    return each_expansion(expand(m, port, path), path, out, error, [&](const std::string &p, std::vector<Value> *part) {
        return dsl_remote_mgmt_params_get_names(ws_, p.data(), p.size(), nextLevel ? 1 : 0, collect, part);
    });
}

std::vector<Entry> entries(Model m, uint8_t record, uint32_t statsType) {
    uint32_t count = 0;
    const DslRemoteMgmtParamsRow *rows = dsl_remote_mgmt_params_get_table(
        m == Model::Tr098 ? DSL_REMOTE_MGMT_PARAMS_TR098 : DSL_REMOTE_MGMT_PARAMS_TR181, &count);
    // The week aggregate and the week's hours: the same counters as the
    // current day's sums.
    if (record == DSL_REMOTE_MGMT_PARAMS_RECORD_STATS && statsType == DSL_STATS_TYPE_WEEK)
        statsType = DSL_STATS_TYPE_CURRENT_DAY;
    std::vector<Entry> out;
    for (uint32_t i = 0; i < count; ++i) {
        const DslRemoteMgmtParamsRow &r = rows[i];
        if (r.record != record) continue;
        if (record == DSL_REMOTE_MGMT_PARAMS_RECORD_STATS && r.interval != statsType) continue;
        if (std::any_of(out.begin(), out.end(), [&](const Entry &e) { return e.row->offset == r.offset; })) continue;
        std::string label = r.name;
        // Below the interval ("Stats.Total.CRCErrors" is "CRCErrors" in the
        // totals' view) and below TestParams.
        if (record != DSL_REMOTE_MGMT_PARAMS_RECORD_CONFIG) label = label.substr(label.rfind('.') + 1);
        if (m == Model::Tr181)
            label = (r.object == DSL_REMOTE_MGMT_PARAMS_OBJECT_LINE ? "Line." : "Channel.") + label;
        out.push_back({label, &r});
    }
    return out;
}

std::optional<Entry> field_name(Model m, uint8_t record, uint32_t statsType, uint32_t offset) {
    for (Entry &e : entries(m, record, statsType))
        if (e.row->offset == offset) return e;
    return std::nullopt;
}

bool select_entries(const std::vector<Entry> &all, std::span<const Field> fields,
                    const std::vector<std::string> &names, std::vector<Entry> *out, std::string *unknown) {
    if (names.empty()) {
        *out = all;
        return true;
    }
    out->clear();
    for (const std::string &n : names) {
        const Field *f = find_field(fields, n);
        const Entry *found = nullptr;
        for (const Entry &e : all) {
            const std::string last = e.label.substr(e.label.rfind('.') + 1);
            if (n == e.label || n == last || (f && f->offset == e.row->offset)) {
                found = &e;
                break;
            }
        }
        if (!found) {
            *unknown = n;
            return false;
        }
        out->push_back(*found);
    }
    return true;
}

std::string value_of(const Entry &e, const void *record, size_t recordSize) {
    std::string v(e.row->size + 72u, '\0');
    size_t needed = 0;
    if (dsl_remote_mgmt_params_format_value(e.row, record, recordSize, v.data(), v.size(), &needed) != 0) return "";
    v.resize(needed - 1);
    return v;
}

void write_text(std::ostream &out, const void *record, size_t recordSize, const std::vector<Entry> &entries,
                const TextStyle &style) {
    auto shown = [&](const Entry &e, bool full) {
        std::string v = printable(value_of(e, record, recordSize));
        if (e.row->list) return full ? v : shorten_list(v);
        return for_people(v, e.row->units);
    };
    // One field alone is for scripts: the model's value, unscaled.
    if (style.bare && entries.size() == 1) {
        out << printable(value_of(entries[0], record, recordSize)) << "\n";
        return;
    }
    size_t width = 0;
    for (const Entry &e : entries) width = std::max(width, e.label.size());
    for (const Entry &e : entries) {
        const std::string v = shown(e, style.full_lists);
        out << "  " << e.label;
        if (!v.empty()) out << std::string(width - e.label.size() + 2, ' ') << v;
        out << "\n";
    }
}

void write_json(dsltools::json::Writer &w, const void *record, size_t recordSize,
                const std::vector<Entry> &entries) {
    w.open_map();
    for (const Entry &e : entries) {
        Value v;
        v.name = e.label;
        v.value = value_of(e, record, recordSize);
        v.hasValue = true;
        v.row = e.row;
        v.type = type_of(*e.row);
        w.key(e.label).open_map();
        value_members(w, v);
        w.close_map();
    }
    w.close_map();
}

SlotNames slot_names(Model m) {
    SlotNames n;
    for (unsigned slot = 0; slot < 17; ++slot)
        if (std::optional<Entry> f = field_name(m, DSL_REMOTE_MGMT_PARAMS_RECORD_STATS, DSL_STATS_TYPE_WEEK, 4 * slot))
            n.slot[slot] = f->label;
    return n;
}

std::string for_people(const std::string &value, const char *units) {
    if (!units || value.empty()) return value;
    struct Scale {
        const char *units;
        double factor;
        const char *shown;
    };
    static constexpr Scale kScales[] = {
        {"0.1dB", 0.1, "dB"},       {"0.1 dB", 0.1, "dB"},      {"0.1dBmV", 0.1, "dBmV"},
        {"Kbps", 1, "kbit/s"},      {"seconds", 1, "s"},        {"milliseconds", 1, "ms"},
    };
    for (const Scale &s : kScales) {
        if (std::strcmp(units, s.units) != 0) continue;
        char *end = nullptr;
        const double v = std::strtod(value.c_str(), &end);
        if (!end || *end != '\0') return value;  // a list: shown as it is
        char buf[48];
        if (s.factor == 1)
            std::snprintf(buf, sizeof buf, "%s %s", value.c_str(), s.shown);
        else
            std::snprintf(buf, sizeof buf, "%.1f %s", v * s.factor, s.shown);
        return buf;
    }
    return value + " " + units;
}

std::vector<long long> list_numbers(const std::string &value) {
    std::vector<long long> out;
    if (value.empty()) return out;
    const char *p = value.c_str();
    while (*p) {
        char *end = nullptr;
        const long long n = std::strtoll(p, &end, 10);
        // Every element a whole number, with no comma after the last.
        if (end == p || (*end != ',' && *end != '\0') || (*end == ',' && end[1] == '\0')) return {};
        out.push_back(n);
        p = *end ? end + 1 : end;
    }
    return out;
}

void write_json(dsltools::json::Writer &w, const Value &v) {
    w.open_map();
    w.key("name").string(v.name);
    value_members(w, v);
    w.close_map();
}

}  // namespace dslrmgmt::model
