// The layer's calls: the workspace, reading the records a call needs, and the
// values and names walks.
#include <cstring>
#include <new>

#include "params/params.h"

namespace dslparams {

static_assert(sizeof(Workspace) <= sizeof(DslRemoteMgmtParamsWorkspace),
              "the workspace outgrew DSL_REMOTE_MGMT_PARAMS_WORKSPACE_SIZE");
static_assert(alignof(Workspace) <= alignof(DslRemoteMgmtParamsWorkspace),
              "the workspace needs a stricter alignment than the caller's memory");

Workspace *workspace(DslRemoteMgmtParamsWorkspace *ws) {
    if (!ws) return nullptr;
    auto *w = std::launder(reinterpret_cast<Workspace *>(ws));
    return w->magic == kMagic ? w : nullptr;
}

int port_of(const Workspace &w, uint8_t object, uint32_t number) {
    const uint32_t(&numbers)[DSL_REMOTE_MGMT_MAX_PORTS] = w.instances.*kObjects[object].numbers;
    for (uint32_t p = 0; p < DSL_REMOTE_MGMT_MAX_PORTS; ++p)
        if (numbers[p] == number) return static_cast<int>(p);
    return -1;
}

unsigned served_ports(const Workspace &w, uint8_t object, uint32_t out[DSL_REMOTE_MGMT_MAX_PORTS]) {
    const uint32_t(&numbers)[DSL_REMOTE_MGMT_MAX_PORTS] = w.instances.*kObjects[object].numbers;
    unsigned n = 0;
    for (uint32_t p = 0; p < DSL_REMOTE_MGMT_MAX_PORTS; ++p) {
        if (numbers[p] == 0) continue;
        unsigned at = n++;
        while (at > 0 && numbers[out[at - 1]] > numbers[p]) {
            out[at] = out[at - 1];
            --at;
        }
        out[at] = p;
    }
    return n;
}

namespace {

// Reads the records of `wanted` that this call has not read yet, one getter
// call each.
int read_records(Workspace &w, uint32_t port, uint32_t wanted) {
    PortRecords &r = w.ports[port];
    const uint32_t missing = wanted & ~w.read[port];
    if (missing & kConfigBit && getQelDslRemoteMgmtIfTR69WANDSLConfigPerPort(port, &r.config) != 0)
        return DSL_REMOTE_MGMT_PARAMS_E_READ;
    for (uint8_t interval : {DSL_STATS_TYPE_TOTAL, DSL_STATS_TYPE_SHOWTIME, DSL_STATS_TYPE_CURRENT_DAY})
        if (missing & stats_bit(interval) &&
            getQelDslRemoteMgmtIfTR69WANDSLStatsPerPort(port, &r.stats[interval], interval) != 0)
            return DSL_REMOTE_MGMT_PARAMS_E_READ;
    if (missing & kTestParamsBit &&
        getQelDslRemoteMgmtIfTR69WANDSLTestParamsPerPort(port, &r.testParams) != 0)
        return DSL_REMOTE_MGMT_PARAMS_E_READ;
    w.read[port] |= missing;
    return DSL_REMOTE_MGMT_PARAMS_OK;
}

// Writes an object instance's path into w.name; returns its length.
std::size_t instance_path(Workspace &w, uint8_t object, uint32_t port) {
    const ObjectDef &o = kObjects[object];
    char *p = w.name;
    const std::size_t tableLength = std::strlen(o.table);
    std::memcpy(p, o.table, tableLength);
    p += tableLength;
    char digits[10];
    const char *first = decimal((w.instances.*o.numbers)[port], digits + sizeof digits);
    const std::size_t n = static_cast<std::size_t>(digits + sizeof digits - first);
    std::memcpy(p, first, n);
    p += n;
    *p++ = '.';
    const std::size_t belowLength = std::strlen(o.below);
    std::memcpy(p, o.below, belowLength);
    p += belowLength;
    *p = '\0';
    return static_cast<std::size_t>(p - w.name);
}

// Calls fn(object, port) for each object instance a target selects, in the
// model's order: objects in table order, instances by their numbers.
template <class Fn>
int each_instance(const Workspace &w, const Target &t, Fn &&fn) {
    for (uint8_t id = 0; id < kObjectCount; ++id) {
        if (!(t.objects & (1u << id))) continue;
        uint32_t ports[DSL_REMOTE_MGMT_MAX_PORTS];
        const unsigned n = served_ports(w, id, ports);
        for (unsigned i = 0; i < n; ++i) {
            if (t.port >= 0 && ports[i] != static_cast<uint32_t>(t.port)) continue;
            if (int r = fn(id, ports[i]); r != 0) return r;
        }
    }
    return 0;
}

// Visits one parameter of a port: its full path after the instance's, its
// value from the port's records.
int visit_value(Workspace &w, std::size_t prefix, const Row &row, std::size_t nameLength, uint32_t port,
                DslRemoteMgmtParamsVisitor visit, void *user) {
    std::memcpy(w.name + prefix, row.name, nameLength + 1);
    DslRemoteMgmtParam p;
    p.name = w.name;
    p.value = format_value(row, w.ports[port], w.value, &p.valueLength);
    p.row = &row;
    p.typeName = type_name(row);
    return visit(user, &p);
}

int get_values(Workspace &w, const Target &t, DslRemoteMgmtParamsVisitor visit, void *user) {
    const Table &table = model_table(t.model);
    std::memset(w.read, 0, sizeof w.read);

    // Every record first, each once; then the values.
    int r = each_instance(w, t, [&](uint8_t id, uint32_t port) {
        uint32_t wanted = 0;
        if (t.row)
            wanted = record_bit(*t.row);
        else if (t.restLength == 0)
            wanted = table.records[id];
        else
            for (const Row &row : table.rows)
                if (row.object == id && row_selected(t, row)) wanted |= record_bit(row);
        return read_records(w, port, wanted);
    });
    if (r != 0) return r;

    return each_instance(w, t, [&](uint8_t id, uint32_t port) {
        const std::size_t prefix = instance_path(w, id, port);
        if (t.row) {
            const std::size_t i = static_cast<std::size_t>(t.row - table.rows.data());
            return visit_value(w, prefix, *t.row, table.nameLengths[i], port, visit, user);
        }
        for (std::size_t i = 0; i < table.rows.size(); ++i) {
            const Row &row = table.rows[i];
            if (row.object != id || !row_selected(t, row)) continue;
            if (int v = visit_value(w, prefix, row, table.nameLengths[i], port, visit, user); v != 0) return v;
        }
        return 0;
    });
}

// The names walk's visits: what lies below the path (one level down for
// nextLevel), objects named once, before their contents.
struct NamesWalk {
    Workspace &w;
    const char *path;
    std::size_t length;
    bool nextLevel;
    DslRemoteMgmtParamsVisitor visit;
    void *user;
    std::size_t parentLength = 0;  // of w.parent, the last object path visited or skipped

    bool wanted(const char *name, std::size_t n, bool object) const {
        if (n < length || std::memcmp(name, path, length) != 0) return false;
        if (!nextLevel) return true;
        // One level down: a parameter's name, or an object's name and its dot.
        const char *below = name + length;
        const std::size_t left = n - length;
        if (left == 0) return false;
        const char *dot = static_cast<const char *>(std::memchr(below, '.', left));
        return object ? dot == below + left - 1 : dot == nullptr;
    }

    int visit_node(const char *name, std::size_t n, const Row *row) {
        if (!wanted(name, n, row == nullptr)) return 0;
        DslRemoteMgmtParam p{};
        p.name = name;
        p.row = row;
        p.typeName = row ? type_name(*row) : nullptr;
        return visit(user, &p);
    }

    // Visits the objects of `parent` (a path ending in a dot) that the last
    // one visited does not already contain.
    int objects(const char *parent, std::size_t n) {
        std::size_t common = 0;
        for (std::size_t i = 0; i < n && i < parentLength && parent[i] == w.parent[i]; ++i)
            if (parent[i] == '.') common = i + 1;
        for (std::size_t i = common; i < n; ++i) {
            if (parent[i] != '.') continue;
            std::memcpy(w.parent, parent, i + 1);
            w.parent[i + 1] = '\0';
            if (int r = visit_node(w.parent, i + 1, nullptr); r != 0) return r;
        }
        std::memcpy(w.parent, parent, n);
        parentLength = n;
        return 0;
    }
};

int get_names(Workspace &w, const Target &t, const char *path, std::size_t length, bool nextLevel,
              DslRemoteMgmtParamsVisitor visit, void *user) {
    NamesWalk walk{w, path, length, nextLevel, visit, user};
    const Table &table = model_table(t.model);
    return each_instance(w, t, [&](uint8_t id, uint32_t port) {
        const std::size_t prefix = instance_path(w, id, port);
        if (int r = walk.objects(w.name, prefix); r != 0) return r;
        for (std::size_t i = 0; i < table.rows.size(); ++i) {
            const Row &row = table.rows[i];
            if (row.object != id || !row_selected(t, row)) continue;
            const std::size_t k = table.nameLengths[i];
            std::memcpy(w.name + prefix, row.name, k + 1);
            std::size_t parent = prefix + k;
            while (w.name[parent - 1] != '.') --parent;
            if (int r = walk.objects(w.name, parent); r != 0) return r;
            if (int r = walk.visit_node(w.name, prefix + k, &row); r != 0) return r;
        }
        return 0;
    });
}

struct CopyOut {
    char *buf;
    std::size_t capacity;
    std::size_t *needed;
};

int copy_value(void *user, const DslRemoteMgmtParam *p) {
    const CopyOut &out = *static_cast<const CopyOut *>(user);
    const std::size_t n = p->valueLength + 1u;
    if (out.needed) *out.needed = n;
    if (!out.buf || n > out.capacity) return DSL_REMOTE_MGMT_PARAMS_E_BUFFER;
    std::memcpy(out.buf, p->value, n);
    return 0;
}

}  // namespace

}  // namespace dslparams

using dslparams::Target;
using dslparams::Workspace;

extern "C" {

const DslRemoteMgmtParamsRow *dsl_remote_mgmt_params_get_table(uint32_t model, uint32_t *count) {
    std::span<const DslRemoteMgmtParamsRow> rows;
    if (model == DSL_REMOTE_MGMT_PARAMS_TR098 || model == DSL_REMOTE_MGMT_PARAMS_TR181)
        rows = dslparams::model_table(static_cast<uint8_t>(model)).rows;
    if (count) *count = static_cast<uint32_t>(rows.size());
    return rows.empty() ? nullptr : rows.data();
}

int dsl_remote_mgmt_params_init(DslRemoteMgmtParamsWorkspace *ws,
                                const DslRemoteMgmtParamsInstances *instances) {
    if (!ws) return DSL_REMOTE_MGMT_PARAMS_E_ARGUMENT;
    DslRemoteMgmtParamsInstances numbers;
    if (instances) {
        numbers = *instances;
    } else {
        for (uint32_t p = 0; p < DSL_REMOTE_MGMT_MAX_PORTS; ++p)
            numbers.wanDevice[p] = numbers.line[p] = numbers.channel[p] = p + 1;
    }
    for (const dslparams::ObjectDef &o : dslparams::kObjects) {
        const uint32_t(&n)[DSL_REMOTE_MGMT_MAX_PORTS] = numbers.*o.numbers;
        for (uint32_t p = 0; p < DSL_REMOTE_MGMT_MAX_PORTS; ++p)
            for (uint32_t q = 0; q < p; ++q)
                if (n[p] != 0 && n[p] == n[q]) return DSL_REMOTE_MGMT_PARAMS_E_ARGUMENT;
    }
    auto *w = new (ws) Workspace;
    w->instances = numbers;
    std::memset(w->read, 0, sizeof w->read);
    w->magic = dslparams::kMagic;
    return DSL_REMOTE_MGMT_PARAMS_OK;
}

int dsl_remote_mgmt_params_get(DslRemoteMgmtParamsWorkspace *ws, const char *path,
                               size_t pathLength, char *buf, size_t capacity, size_t *needed) {
    Workspace *w = dslparams::workspace(ws);
    if (!w) return DSL_REMOTE_MGMT_PARAMS_E_ARGUMENT;
    Target t;
    if (int r = dslparams::parse(*w, path, pathLength, &t); r != 0) return r;
    if (!t.row) return DSL_REMOTE_MGMT_PARAMS_E_NOT_PARAMETER;
    dslparams::CopyOut out{buf, capacity, needed};
    return dslparams::get_values(*w, t, dslparams::copy_value, &out);
}

int dsl_remote_mgmt_params_get_values(DslRemoteMgmtParamsWorkspace *ws, const char *path,
                                      size_t pathLength, DslRemoteMgmtParamsVisitor visit,
                                      void *user) {
    Workspace *w = dslparams::workspace(ws);
    if (!w || !visit) return DSL_REMOTE_MGMT_PARAMS_E_ARGUMENT;
    Target t;
    if (int r = dslparams::parse(*w, path, pathLength, &t); r != 0) return r;
    return dslparams::get_values(*w, t, visit, user);
}

int dsl_remote_mgmt_params_get_names(DslRemoteMgmtParamsWorkspace *ws, const char *path,
                                     size_t pathLength, int nextLevel,
                                     DslRemoteMgmtParamsVisitor visit, void *user) {
    Workspace *w = dslparams::workspace(ws);
    if (!w || !visit) return DSL_REMOTE_MGMT_PARAMS_E_ARGUMENT;
    Target t;
    if (int r = dslparams::parse(*w, path, pathLength, &t); r != 0) return r;
    if (t.row && nextLevel) return DSL_REMOTE_MGMT_PARAMS_E_NOT_OBJECT;
    return dslparams::get_names(*w, t, path, pathLength, nextLevel != 0, visit, user);
}

int dsl_remote_mgmt_params_format_value(const DslRemoteMgmtParamsRow *row, const void *record,
                                        size_t recordSize, char *buf, size_t capacity, size_t *needed) {
    if (!row || !record || size_t{row->offset} + row->size > recordSize) return DSL_REMOTE_MGMT_PARAMS_E_ARGUMENT;
    char scratch[sizeof(dslparams::Workspace::value)];
    DslRemoteMgmtParam p{};
    p.value = dslparams::format_field(*row, static_cast<const uint8_t *>(record), scratch, &p.valueLength);
    dslparams::CopyOut out{buf, capacity, needed};
    return dslparams::copy_value(&out, &p);
}

const char *dsl_remote_mgmt_params_result_text(int result) {
    switch (result) {
    case DSL_REMOTE_MGMT_PARAMS_OK: return "success";
    case DSL_REMOTE_MGMT_PARAMS_E_ARGUMENT: return "invalid argument";
    case DSL_REMOTE_MGMT_PARAMS_E_EMPTY: return "empty path";
    case DSL_REMOTE_MGMT_PARAMS_E_NO_ROOT: return "path outside the data models";
    case DSL_REMOTE_MGMT_PARAMS_E_SYNTAX: return "malformed path";
    case DSL_REMOTE_MGMT_PARAMS_E_TOO_LONG: return "path too long";
    case DSL_REMOTE_MGMT_PARAMS_E_NO_INSTANCE: return "no such instance";
    case DSL_REMOTE_MGMT_PARAMS_E_UNKNOWN: return "unknown parameter or object";
    case DSL_REMOTE_MGMT_PARAMS_E_NOT_PARAMETER: return "an object, not a parameter";
    case DSL_REMOTE_MGMT_PARAMS_E_NOT_OBJECT: return "a parameter, not an object";
    case DSL_REMOTE_MGMT_PARAMS_E_BUFFER: return "buffer too small";
    case DSL_REMOTE_MGMT_PARAMS_E_READ: return "line data unavailable";
    default: return result > 0 ? "stopped by the visitor" : "unknown result";
    }
}

}  // extern "C"
