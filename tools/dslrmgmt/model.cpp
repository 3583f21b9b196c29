#include "model.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "not_carried.h"

namespace dslrmgmt::model {
namespace {

constexpr uint8_t kTr098Objects[] = {DSL_REMOTE_MGMT_PARAMS_OBJECT_WANDSL};
// The order decides the order of expansion: results for the line come first, then the channel,
// then the G.fast line.
constexpr uint8_t kTr181Objects[] = {DSL_REMOTE_MGMT_PARAMS_OBJECT_LINE, DSL_REMOTE_MGMT_PARAMS_OBJECT_CHANNEL,
                                     DSL_REMOTE_MGMT_PARAMS_OBJECT_FAST_LINE};

bool has_root(const std::string &path) {
    for (Model m : {Model::Tr098, Model::Tr181}) {
        const std::string_view root = model_root(m);
        if (path.starts_with(root) || path == root.substr(0, root.size() - 1)) return true;
    }
    return false;
}

// Callback for the layer's walks and reads; user must be the vector the caller passed. It returns
// 0 so that the walk goes on to the next parameter.
int collect(void *user, const DslRemoteMgmtParam *p) {
    auto *out = static_cast<std::vector<Value> *>(user);
    Value v;
    v.name = p->name;
    // The flag tells an empty value from none at all, and the length is taken from the layer
    // rather than from a terminator.
    if (p->value) {
        v.value.assign(p->value, p->valueLength);
        v.hasValue = true;
    }
    // The pointer is kept, not the row; null marks an object, which is what write_members goes by.
    v.row = p->row;
    if (p->typeName) v.type = p->typeName;
    out->push_back(std::move(v));
    return 0;
}

// A parameter's members in JSON, after its name: its value, type and units,
// and beside a list of numbers the numbers; an object says so.
}  // namespace

void write_members(dsltools::json::Writer &w, const Value &v) {
    if (v.row) {
        if (v.hasValue) w.key("value").string(v.value);
        w.key("type").string(v.type);
        // A value carries the units the text views show it in; a name, the model's.
        if (const char *units = v.hasValue ? units_for_people(*v.row) : v.row->units) w.key("units").string(units);
        w.key("activeNotify").string(v.row->activeNotify == DSL_REMOTE_MGMT_PARAMS_NOTIFY_CAN_DENY ? "canDeny" : "normal");
        // HLOGpsds and LATNds are typed as strings but hold numbers too.
        if (v.row->list && v.hasValue) {
            const std::vector<long long> numbers = list_numbers(v.value);
            if (!numbers.empty() || v.row->type != DSL_REMOTE_MGMT_PARAMS_STRING) {
                w.key("values").open_array();
                for (long long n : numbers) w.integer(n);
                w.close_array();
            }
            // Codes per group: what they stand for, in its unit, as the text shows them.
            const Field *f = field_at(fields_of(v.row->record), v.row->offset);
            const GroupCodes *g = f ? group_codes(f->name) : nullptr;
            if (!g && v.row->convert == DSL_REMOTE_MGMT_PARAMS_ATTENUATION) g = &kBandAttenuation;
            if (g) {
                w.key("decoded").open_map().key("units").string(g->units).key("values").open_array();
                for (long long n : numbers)
                    if (n == g->invalid) w.null();
                    else w.number(g->decode(static_cast<long>(n)));
                w.close_array().close_map();
            }
        }
    } else {
        w.key("object").boolean(true);
    }
    w.key("writable").boolean(false);
}

namespace {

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
    // The error to report if no expansion works. A more specific result replaces E_UNKNOWN, but
    // nothing replaces a specific one.
    int first = 0;
    bool any = false;
    for (const std::string &p : paths) {
        std::vector<Value> part;
        const int r = walk(p, &part);
        if (r == DSL_REMOTE_MGMT_PARAMS_OK) {
            any = true;
            out->insert(out->end(), part.begin(), part.end());
        } else if (r == DSL_REMOTE_MGMT_PARAMS_E_NO_INSTANCE && !has_root(asTyped)) {
            // The port's own instance of an object for the other kind of
            // line (G.fast or not): the path is not below this line's.
        } else if (first == 0 || first == DSL_REMOTE_MGMT_PARAMS_E_UNKNOWN) {
            first = r;
        }
    }
    // One expansion that names something is enough, so errors from the others are dropped and
    // *error stays untouched.
    if (any) return 0;
    // Reached with no error noted when every expansion was skipped for its instance; to the user
    // that is an unknown name.
    if (first == 0) first = DSL_REMOTE_MGMT_PARAMS_E_UNKNOWN;
    *error = reason(first, asTyped);
    return first;
}

}  // namespace

std::string_view model_root(Model m) {
    // The path of the model's first object up to its first dot: objects
    // come parents first, below the model's root.
    uint32_t count = 0;
    const DslRemoteMgmtParamsObject *objects = dsl_remote_mgmt_params_get_objects(
        m == Model::Tr098 ? DSL_REMOTE_MGMT_PARAMS_TR098 : DSL_REMOTE_MGMT_PARAMS_TR181, &count);
    if (count == 0) return {};
    const std::string_view path = objects[0].path;
    return path.substr(0, path.find('.') + 1);
}

ObjectPathParts object_path_parts(uint8_t object) {
    // The object a row of the kind whose name is a single name lies in, as
    // the layer's object table has it: each row's name is below its kind's
    // object ("Device.DSL.Line.{i}." of "Stats.Total.ErroredSecs" and of
    // "StandardsSupported"), and the row's object is its parent.
    for (uint32_t m : {DSL_REMOTE_MGMT_PARAMS_TR098, DSL_REMOTE_MGMT_PARAMS_TR181}) {
        uint32_t rowCount = 0, objectCount = 0;
        const DslRemoteMgmtParamsRow *rows = dsl_remote_mgmt_params_get_table(m, &rowCount);
        const DslRemoteMgmtParamsObject *objects = dsl_remote_mgmt_params_get_objects(m, &objectCount);
        for (uint32_t i = 0; i < rowCount; ++i) {
            if (rows[i].object != object || rows[i].parent >= objectCount || std::strchr(rows[i].name, '.')) continue;
            const std::string_view base = objects[rows[i].parent].path;
            const size_t at = base.find("{i}");
            if (at == std::string_view::npos) return {std::string(base), "", false};
            return {std::string(base.substr(0, at)), std::string(base.substr(at + 3)), true};
        }
    }
    return {};
}

std::string object_template(uint8_t object) {
    const ObjectPathParts o = object_path_parts(object);
    return o.table + (o.numbered ? "{i}" + o.below : "");
}

// Ports count from 0 and instances from 1, so port 0 gives "Device.DSL.Line.1." for the template
// "Device.DSL.Line.{i}.".
std::string object_path(uint8_t object, unsigned port) {
    const ObjectPathParts o = object_path_parts(object);
    return o.table + (o.numbered ? std::to_string(port + 1) + o.below : "");
}

// The span refers to constant arrays with static lifetime, so callers may keep it.
std::span<const uint8_t> objects_of(Model m) {
    if (m == Model::Tr098) return kTr098Objects;
    return kTr181Objects;
}

const char *model_title(Model m) { return m == Model::Tr098 ? "TR-098" : "TR-181"; }

// Exact match, lower case included; the inverse of model_name.
std::optional<Model> parse_model(std::string_view name) {
    if (name == "tr098") return Model::Tr098;
    if (name == "tr181") return Model::Tr181;
    return std::nullopt;
}

const char *model_name(Model m) { return m == Model::Tr098 ? "tr098" : "tr181"; }

Params::Params() : ws_(new DslRemoteMgmtParamsWorkspace) { dsl_remote_mgmt_params_init(ws_, nullptr); }
Params::~Params() { delete ws_; }

// A rooted path stands for itself, and port is then ignored. A short one yields one candidate per
// object of the model, none of them checked yet.
std::vector<std::string> Params::expand(Model m, unsigned port, const std::string &path) const {
    if (has_root(path)) return {path};
    std::vector<std::string> out;
    for (uint8_t o : objects_of(m)) out.push_back(object_path(o, port) + path);
    return out;
}

namespace {

// Whether the model's table has something at `below` in an object of a
// kind: the parameter itself, or (a partial path) anything under it. Reads
// nothing: which instances exist is the request's to say.
bool table_has(Model m, uint8_t kind, const std::string &below) {
    uint32_t n = 0;
    const DslRemoteMgmtParamsRow *rows = dsl_remote_mgmt_params_get_table(
        m == Model::Tr098 ? DSL_REMOTE_MGMT_PARAMS_TR098 : DSL_REMOTE_MGMT_PARAMS_TR181, &n);
    const bool partial = below.empty() || below.back() == '.';
    for (uint32_t i = 0; i < n; ++i)
        if (rows[i].object == kind && (partial ? std::string_view(rows[i].name).starts_with(below) : below == rows[i].name))
            return true;
    return false;
}

}  // namespace

int Params::get(Model m, unsigned port, const std::vector<std::string> &paths, std::vector<Value> *out,
                std::string *error) {
    // Each path as the full paths it stands for, then one request for them
    // all: every value from one read of each record. A short path stands
    // for the port's objects whose table has it; in TR-181 those of the kind
    // of line the port runs (G.fast or not), which a names walk of its FAST
    // line tells from the port's config record alone. Should the line change
    // kind before the request reads it, the request refuses the other
    // kind's instance, and the paths are made again for this one.
    struct Wanted {
        size_t path;                 // the index of the path as typed
        std::vector<std::string> full;
    };
    auto kinds_for = [&](bool fast) {
        std::vector<uint8_t> kinds;
        for (uint8_t k : objects_of(m))
            if (m == Model::Tr098 || (k == DSL_REMOTE_MGMT_PARAMS_OBJECT_FAST_LINE) == fast) kinds.push_back(k);
        return kinds;
    };
    auto expansions = [&](const std::string &path, bool fast) {
        std::vector<std::string> full;
        if (has_root(path)) return std::vector<std::string>{path};
        for (uint8_t k : kinds_for(fast))
            if (table_has(m, k, path)) full.push_back(object_path(k, port) + path);
        return full;
    };
    const bool any_short = std::any_of(paths.begin(), paths.end(), [](const std::string &p) { return !has_root(p); });
    std::vector<bool> fast(paths.size(), m == Model::Tr181 && any_short && fast_line(port));
    for (int round = 0; round < 2; ++round) {
        std::vector<std::string> full;
        std::vector<size_t> owner;  // the typed path of each full path
        for (size_t i = 0; i < paths.size(); ++i) {
            std::vector<std::string> e = expansions(paths[i], fast[i]);
            if (e.empty()) {
                // The layer's own reason for the path below the port's
                // objects (a missing closing dot is malformed, not unknown).
                int r = DSL_REMOTE_MGMT_PARAMS_E_UNKNOWN;
                for (const std::string &p : expand(m, port, paths[i])) {
                    const int found = check(p);
                    if (found != DSL_REMOTE_MGMT_PARAMS_OK && found != DSL_REMOTE_MGMT_PARAMS_E_UNKNOWN &&
                        found != DSL_REMOTE_MGMT_PARAMS_E_NO_INSTANCE) {
                        r = found;
                        break;
                    }
                }
                *error = reason(r, paths[i]);
                if (r == DSL_REMOTE_MGMT_PARAMS_E_UNKNOWN || r == DSL_REMOTE_MGMT_PARAMS_E_NOT_SERVED)
                    explain_unknown(m, port, paths[i], error);
                explain_refusal(m, port, paths[i], r, error);
                return r;
            }
            for (std::string &p : e) {
                full.push_back(std::move(p));
                owner.push_back(i);
            }
        }
        std::vector<DslRemoteMgmtParamsPath> request;
        for (const std::string &p : full) request.push_back({p.data(), p.size()});
        size_t failed = 0;
        std::vector<Value> got;
        const int r = dsl_remote_mgmt_params_get_request(ws_, request.data(), request.size(), collect, &got, &failed);
        if (r == DSL_REMOTE_MGMT_PARAMS_OK) {
            out->insert(out->end(), got.begin(), got.end());
            return r;
        }
        const bool short_path = failed < full.size() && !has_root(paths[owner[failed]]);
        if (r == DSL_REMOTE_MGMT_PARAMS_E_NO_INSTANCE && short_path && m == Model::Tr181 && round == 0) {
            // The port's line is of the other kind: its short paths stand
            // for that kind's object.
            for (size_t i = 0; i < paths.size(); ++i)
                if (!has_root(paths[i])) fast[i] = !fast[i];
            continue;
        }
        const std::string &typed = failed < full.size() ? paths[owner[failed]] : std::string("the request");
        *error = reason(r, short_path ? typed : failed < full.size() ? full[failed] : typed);
        if (failed < full.size()) {
            if (r == DSL_REMOTE_MGMT_PARAMS_E_UNKNOWN || r == DSL_REMOTE_MGMT_PARAMS_E_NOT_SERVED)
                explain_unknown(m, port, typed, error);
            explain_refusal(m, port, short_path ? typed : full[failed], r, error);
        }
        return r;
    }
    return DSL_REMOTE_MGMT_PARAMS_E_NO_INSTANCE;
}

bool Params::fast_line(unsigned port) const {
    // Whether a parameter of the port's FAST line resolves: that reads the
    // port's config record alone.
    uint32_t n = 0;
    const DslRemoteMgmtParamsRow *rows = dsl_remote_mgmt_params_get_table(DSL_REMOTE_MGMT_PARAMS_TR181, &n);
    for (uint32_t i = 0; i < n; ++i) {
        if (rows[i].object != DSL_REMOTE_MGMT_PARAMS_OBJECT_FAST_LINE) continue;
        const std::string path = object_path(DSL_REMOTE_MGMT_PARAMS_OBJECT_FAST_LINE, port) + rows[i].name;
        DslRemoteMgmtParamsResolved where;
        return dsl_remote_mgmt_params_resolve(ws_, path.data(), path.size(), &where) == DSL_REMOTE_MGMT_PARAMS_OK;
    }
    return false;
}

// Tells whether a path names anything: the callback answers 1 at the first match, which ends the
// walk and comes back as its result, mapped here to OK.
int Params::check(const std::string &path) const {
    auto found = [](void *, const DslRemoteMgmtParam *) { return 1; };
    const int r = dsl_remote_mgmt_params_get_names(ws_, path.data(), path.size(), 0, found, nullptr);
    return r == 1 ? DSL_REMOTE_MGMT_PARAMS_OK : r;
}

int Params::names(Model m, unsigned port, const std::string &path, bool nextLevel, std::vector<Value> *out,
                  std::string *error) {
    const int r =
        each_expansion(expand(m, port, path), path, out, error, [&](const std::string &p, std::vector<Value> *part) {
            return dsl_remote_mgmt_params_get_names(ws_, p.data(), p.size(), nextLevel ? 1 : 0, collect, part);
        });
    if (r == DSL_REMOTE_MGMT_PARAMS_E_UNKNOWN || r == DSL_REMOTE_MGMT_PARAMS_E_NOT_SERVED)
        explain_unknown(m, port, path, error);
    if (r != DSL_REMOTE_MGMT_PARAMS_OK) explain_refusal(m, port, path, r, error);
    return r;
}

namespace {

// Edits (insertions, deletions, substitutions) between two names.
size_t edit_distance(std::string_view a, std::string_view b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// A full path below a port's object: the object's kind, its instance
// number as typed and what follows the object.
struct PortPath {
    uint8_t kind = 0;
    std::string number;
    std::string below;
};

std::optional<PortPath> port_path(Model m, const std::string &path) {
    std::vector<uint8_t> kinds(objects_of(m).begin(), objects_of(m).end());
    for (uint8_t kind : kinds) {
        const ObjectPathParts o = object_path_parts(kind);
        if (!o.numbered || !path.starts_with(o.table)) continue;
        size_t end = o.table.size();
        while (end < path.size() && std::isdigit(static_cast<unsigned char>(path[end]))) ++end;
        if (end == o.table.size() || path.compare(end, o.below.size(), o.below) != 0) continue;
        return PortPath{kind, path.substr(o.table.size(), end - o.table.size()), path.substr(end + o.below.size())};
    }
    return std::nullopt;
}

}  // namespace

std::string Params::fast_vendor_path(const std::string &fast, const std::string &below) const {
    const size_t dot = below.rfind('.');
    const std::string head = dot == std::string::npos ? "" : below.substr(0, dot + 1);
    const std::string leaf = "_" + below.substr(dot == std::string::npos ? 0 : dot + 1);
    uint32_t count = 0;
    const DslRemoteMgmtParamsRow *rows = dsl_remote_mgmt_params_get_table(DSL_REMOTE_MGMT_PARAMS_TR181, &count);
    for (uint32_t i = 0; i < count; ++i) {
        std::string name = rows[i].name;
        name = name.substr(name.rfind('.') + 1);  // the whole name when it has no dot
        if (name.starts_with("X_") && name.ends_with(leaf) && check(fast + head + name) == DSL_REMOTE_MGMT_PARAMS_OK)
            return fast + head + name;
    }
    return "";
}

void Params::explain_refusal(Model m, unsigned port, const std::string &path, int r, std::string *error) const {
    // A full path is its root's model's.
    if (path.starts_with(model_root(Model::Tr181))) m = Model::Tr181;
    if (path.starts_with(model_root(Model::Tr098))) m = Model::Tr098;
    const std::optional<PortPath> at = port_path(m, path);
    const unsigned long number = at ? std::strtoul(at->number.c_str(), nullptr, 10) : 0;
    const bool a_port = at && number >= 1 && number <= DSL_REMOTE_MGMT_MAX_PORTS;
    const unsigned numbered = a_port ? static_cast<unsigned>(number - 1) : port;
    const std::string fast = object_path(DSL_REMOTE_MGMT_PARAMS_OBJECT_FAST_LINE, numbered);
    const std::string line = object_path(DSL_REMOTE_MGMT_PARAMS_OBJECT_LINE, numbered);
    const std::string channel = object_path(DSL_REMOTE_MGMT_PARAMS_OBJECT_CHANNEL, numbered);
    const std::string quoted = "'" + path + "': ";
    if (r == DSL_REMOTE_MGMT_PARAMS_E_NO_INSTANCE && at) {
        if (at->number.size() > 1 && at->number[0] == '0')
            return void(*error = quoted + "no such instance: an instance number is written without leading zeros (" +
                                 std::to_string(number) + ", not " + at->number + ")");
        if (!a_port) return;
        if (at->kind != DSL_REMOTE_MGMT_PARAMS_OBJECT_FAST_LINE && fast_line(numbered))
            return void(*error = quoted + "no such instance: port " + std::to_string(numbered) +
                                 " runs G.fast, so its TR-181 line is " + fast + " (" + model_title(Model::Tr098) +
                                 " serves the port's counters under their DSL names: --model tr098)");
        if (at->kind == DSL_REMOTE_MGMT_PARAMS_OBJECT_FAST_LINE && !fast_line(numbered))
            return void(*error = quoted + "no such instance: port " + std::to_string(numbered) +
                                 " does not run G.fast, so its TR-181 line is " + line + " and " + channel);
        return;
    }
    if (r != DSL_REMOTE_MGMT_PARAMS_E_UNKNOWN || error->find(" has it") != std::string::npos ||
        error->find("no record carries it") != std::string::npos)
        return;
    const std::string name = at ? at->below : path;
    if (a_port && at->kind != DSL_REMOTE_MGMT_PARAMS_OBJECT_FAST_LINE && fast_line(numbered)) {
        const std::string vendor = fast_vendor_path(fast, name);
        return void(*error = quoted + "unknown parameter or object, and port " + std::to_string(numbered) +
                             " runs G.fast: its TR-181 line is " + fast +
                             (vendor.empty() ? std::string() : ", which serves it as " + vendor) + " (" +
                             model_title(Model::Tr098) + " serves the port's counters under their DSL names: --model tr098)");
    }
    // Another object of the same port that has the name.
    if (at || !has_root(path)) {
        for (uint8_t kind : objects_of(m)) {
            const std::string other = object_path(kind, numbered) + name;
            if ((!at || kind != at->kind) && check(other) == DSL_REMOTE_MGMT_PARAMS_OK)
                return void(*error = quoted + "unknown parameter or object; " + other + " has it");
        }
    }
    // A short TR-181 path on a G.fast port: the DSL objects would have it.
    if (m == Model::Tr181 && !has_root(path) && fast_line(port)) {
        uint32_t n = 0;
        const DslRemoteMgmtParamsRow *rows = dsl_remote_mgmt_params_get_table(DSL_REMOTE_MGMT_PARAMS_TR181, &n);
        for (uint32_t i = 0; i < n; ++i) {
            if (name != rows[i].name || rows[i].object == DSL_REMOTE_MGMT_PARAMS_OBJECT_FAST_LINE) continue;
            const std::string vendor = fast_vendor_path(fast, name);
            std::string why = quoted + "port " + std::to_string(port) + " runs G.fast, and its line " + fast +
                              (vendor.empty() ? " has no " + name : " serves it as " + vendor) + " (" +
                              object_template(rows[i].object) + name + " is a line's that does not run G.fast)";
            // The same record field by its TR-098 name.
            uint32_t n098 = 0;
            const DslRemoteMgmtParamsRow *tr098 = dsl_remote_mgmt_params_get_table(DSL_REMOTE_MGMT_PARAMS_TR098, &n098);
            for (uint32_t j = 0; j < n098; ++j)
                if (tr098[j].record == rows[i].record && tr098[j].interval == rows[i].interval &&
                    tr098[j].offset == rows[i].offset && tr098[j].size == rows[i].size) {
                    why += "; TR-098 serves the same counter for this port as " +
                           object_path(DSL_REMOTE_MGMT_PARAMS_OBJECT_WANDSL, port) + tr098[j].name + ": --model tr098";
                    break;
                }
            return void(*error = why);
        }
    }
    // A near name of the model's.
    uint32_t n = 0;
    const DslRemoteMgmtParamsRow *rows = dsl_remote_mgmt_params_get_table(
        m == Model::Tr098 ? DSL_REMOTE_MGMT_PARAMS_TR098 : DSL_REMOTE_MGMT_PARAMS_TR181, &n);
    size_t best = std::max<size_t>(2, name.size() / 6) + 1;
    std::string nearest;
    for (uint32_t i = 0; i < n; ++i) {
        if (at && rows[i].object != at->kind) continue;
        const size_t d = edit_distance(name, rows[i].name);
        if (d < best) {
            best = d;
            nearest = rows[i].name;
        }
    }
    if (!nearest.empty() && nearest != name)
        *error = quoted + "unknown parameter or object; did you mean " +
                 (at ? path.substr(0, path.size() - name.size()) + nearest : nearest) + "?";
}

void Params::explain_unknown(Model m, unsigned port, const std::string &path, std::string *error) const {
    auto not_carried = [&](Model in, const std::string &full, const DslRemoteMgmtParamsUnserved &n) {
        return "'" + path + "': " + model_title(in) + " has " + (full == path ? "it" : full) +
               ", but no record carries it (" + n.why +
               "), so it is not served: an agent takes it from elsewhere or leaves it out";
    };
    const Model other = m == Model::Tr098 ? Model::Tr181 : Model::Tr098;
    for (const std::string &p : expand(m, port, path))
        if (const DslRemoteMgmtParamsUnserved *n = find_not_carried(p))
            return void(*error = not_carried(n->object == DSL_REMOTE_MGMT_PARAMS_OBJECT_WANDSL ? Model::Tr098 : Model::Tr181, p, *n));
    // A short path of the other model.
    if (has_root(path)) return;
    for (const std::string &p : expand(other, port, path)) {
        if (check(p) == DSL_REMOTE_MGMT_PARAMS_OK)
            return void(*error = "'" + path + "': not a " + model_title(m) + " name; " + model_title(other) +
                                 " has it (" + p + "): give --model " + model_name(other));
        if (const DslRemoteMgmtParamsUnserved *n = find_not_carried(p)) return void(*error = not_carried(other, p, *n));
    }
}

// Lists the rows that describe one record, in table order, with labels for display. The entries
// point into the layer's table.
std::vector<Entry> entries(Model m, uint8_t record, uint32_t statsType, bool fastLine) {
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
        // A G.fast line's object, or a DSL line's two.
        if ((r.object == DSL_REMOTE_MGMT_PARAMS_OBJECT_FAST_LINE) != fastLine) continue;
        // Several rows may read the same offset; the first one in the table gives the field its
        // label.
        if (std::any_of(out.begin(), out.end(), [&](const Entry &e) { return e.row->offset == r.offset; })) continue;
        std::string label = r.name;
        // Below the interval ("Stats.Total.CRCErrors" is "CRCErrors" in the
        // totals' view) and below TestParams.
        if (record != DSL_REMOTE_MGMT_PARAMS_RECORD_CONFIG) label = label.substr(label.rfind('.') + 1);
        // Line and channel names could coincide once shortened, so the prefix is put back; a
        // G.fast row is labelled "Line." as well.
        if (m == Model::Tr181)
            label = (r.object == DSL_REMOTE_MGMT_PARAMS_OBJECT_CHANNEL ? "Channel." : "Line.") + label;
        out.push_back({label, &r});
    }
    return out;
}

// Offsets are unique within the list from entries, so at most one entry can match.
std::optional<Entry> field_name(Model m, uint8_t record, uint32_t statsType, uint32_t offset) {
    for (Entry &e : entries(m, record, statsType))
        if (e.row->offset == offset) return e;
    return std::nullopt;
}

std::string value_of(const DslTr69ConfigRecord *line, const DslRemoteMgmtParamsRow &row, const void *record,
                     size_t recordSize) {
    auto format = [&](char *buf, size_t capacity, size_t *needed) {
        return line ? dsl_remote_mgmt_params_format_line_value(&row, record, recordSize, line, buf, capacity, needed)
                    : dsl_remote_mgmt_params_format_value(&row, record, recordSize, buf, capacity, needed);
    };
    // The layer says how many bytes the value takes; then it is written.
    size_t needed = 0;
    if (format(nullptr, 0, &needed) != DSL_REMOTE_MGMT_PARAMS_E_BUFFER || needed == 0) return "";
    std::string v(needed, '\0');
    if (format(v.data(), v.size(), &needed) != 0) return "";
    v.resize(needed - 1);
    return v;
}

bool is_measurement(const DslRemoteMgmtParamsRow &row) {
    switch (row.convert) {
    case DSL_REMOTE_MGMT_PARAMS_MARGIN:
    case DSL_REMOTE_MGMT_PARAMS_POWER:
    case DSL_REMOTE_MGMT_PARAMS_ATTENUATION:
    case DSL_REMOTE_MGMT_PARAMS_MEASURED: return true;
    default: return false;
    }
}

namespace {

// G.997.1's codes: SNR in 0.5 dB steps from -32 dB, QLN in -0.5 dBm/Hz
// steps from -23 dBm/Hz, HLOG in -0.1 dB steps from 6 dB.
constexpr GroupCodes kSnr = {"SNR", "dB", 255, [](long v) { return -32 + v / 2.0; }};
constexpr GroupCodes kQln = {"QLN", "dBm/Hz", 255, [](long v) { return -23 - v / 2.0; }};
constexpr GroupCodes kHlog = {"HLOG", "dB", 1023, [](long v) { return 6 - v / 10.0; }};

}  // namespace

const GroupCodes kBandAttenuation = {"attenuation", "dB", kNoBandAttenuation, [](long v) { return v / 10.0; }};

const GroupCodes *group_codes(std::string_view field) {
    if (field.starts_with("SNRps")) return &kSnr;
    if (field.starts_with("QLNps")) return &kQln;
    if (field.starts_with("HLOGps")) return &kHlog;
    return nullptr;
}

std::string decoded_list(const GroupCodes &g, const std::string &codes) {
    const std::vector<long long> numbers = list_numbers(codes);
    if (numbers.empty()) return codes;
    std::string out;
    for (long long n : numbers) {
        char buf[32];
        if (n == g.invalid)
            std::snprintf(buf, sizeof buf, "%s-", out.empty() ? "" : ",");
        else
            std::snprintf(buf, sizeof buf, "%s%.1f", out.empty() ? "" : ",", g.decode(static_cast<long>(n)));
        out += buf;
    }
    return out + " " + g.units;
}

// The table's units win over those of the field at the same offset; null means neither states one.
const char *units_for_people(const DslRemoteMgmtParamsRow &row) {
    if (row.units) return row.units;
    const Field *f = field_at(fields_of(row.record), row.offset);
    return f && *f->unit ? f->unit : nullptr;
}

std::string type_name(const DslRemoteMgmtParamsRow &row) {
    // The layer names the types in its walks, a list's as a list's: one
    // names walk over the TR-098 object, which reads no record, meets each
    // type and list of them.
    struct Named {
        uint8_t type, list;
        std::string name;
    };
    static const std::vector<Named> names = [] {
        std::vector<Named> out;
        auto *ws = new DslRemoteMgmtParamsWorkspace;
        dsl_remote_mgmt_params_init(ws, nullptr);
        const std::string object = object_path(DSL_REMOTE_MGMT_PARAMS_OBJECT_WANDSL, 0);
        auto visit = [](void *user, const DslRemoteMgmtParam *p) {
            auto *o = static_cast<std::vector<Named> *>(user);
            if (p->row && p->typeName && std::none_of(o->begin(), o->end(), [&](const Named &n) {
                    return n.type == p->row->type && n.list == p->row->list;
                }))
                o->push_back({p->row->type, p->row->list, p->typeName});
            return 0;
        };
        dsl_remote_mgmt_params_get_names(ws, object.data(), object.size(), 0, visit, &out);
        delete ws;
        return out;
    }();
    for (const Named &n : names)
        if (n.type == row.type && n.list == row.list) return n.name;
    return "";
}

// "123,-45" in "0.1 dB" becomes "12.3,-4.5 dB". An empty value stays empty, without a unit.
std::string for_people(const std::string &value, const char *units) {
    if (!units || value.empty()) return value;
    // Tenths of a unit ("0.1dB", "0.1 dB", "0.1dBmV") in the unit itself,
    // each number of a list alike; other units as the table states them.
    const std::string_view u = units;
    constexpr std::string_view kTenth = "0.1";
    const std::vector<long long> numbers = list_numbers(value);
    // A value that is not purely numbers cannot be scaled, so it keeps the unit as stated, the 0.1
    // included.
    if (!u.starts_with(kTenth) || numbers.empty()) return value + " " + units;
    std::string out;
    for (long long n : numbers) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%s%.1f", out.empty() ? "" : ",", static_cast<double>(n) / 10.0);
        out += buf;
    }
    // Spaces after "0.1" are dropped and one is added back, so "0.1dB" and "0.1 dB" print alike.
    std::string_view shown = u.substr(kTenth.size());
    while (shown.starts_with(' ')) shown.remove_prefix(1);
    return out + " " + std::string(shown);
}

// All or nothing: "5" gives one number and "1,2" two, but "1,,2", "1.5" and "1," give an empty
// list, the same as an empty value.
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
        // Steps over a comma but stays on the terminator, which ends the loop.
        p = *end ? end + 1 : end;
    }
    return out;
}

// Writes one complete map per value; write_members relies on the map being open already.
void write_json(dsltools::json::Writer &w, const Value &v) {
    w.open_map();
    w.key("name").string(v.name);
    write_members(w, v);
    w.close_map();
}

}  // namespace dslrmgmt::model
