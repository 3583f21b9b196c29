// Path parsing: what a path names, or why it names nothing. Every check
// works on the given length; nothing past it is read.
#include <cstring>

#include "params/params.h"
#include "params/unserved.h"

namespace dslparams {
namespace {

// Each byte's part in a path: 1 in a name, 2 a dot, 0 neither.
struct CharKinds {
    uint8_t kind[256];
};
constexpr CharKinds char_kinds() {
    CharKinds k{};
    for (unsigned c = 0; c < 256; ++c) k.kind[c] = name_char(static_cast<char>(c)) ? 1 : c == '.' ? 2 : 0;
    return k;
}
constexpr CharKinds kCharKinds = char_kinds();

// The path's characters: names joined by single dots, no dot first, no NUL.
int check_characters(const char *p, std::size_t n) {
    uint8_t previous = 2;  // a dot first is an empty name
    for (std::size_t i = 0; i < n; ++i) {
        const uint8_t kind = kCharKinds.kind[static_cast<unsigned char>(p[i])];
        if (kind == 0 || (kind == 2 && previous == 2)) return DSL_REMOTE_MGMT_PARAMS_E_SYNTAX;
        previous = kind;
    }
    return DSL_REMOTE_MGMT_PARAMS_OK;
}

bool starts_with(const char *p, std::size_t n, const char *prefix, std::size_t k) {
    return n >= k && std::memcmp(p, prefix, k) == 0;
}

// How a path stands to one object.
enum class Match { None, Above, Instance };

struct ObjectMatch {
    Match match = Match::None;
    int result = DSL_REMOTE_MGMT_PARAMS_OK;  // an error that rules the path out
    int port = -1;
    uint32_t instance = 0;
    const char *rest = nullptr;  // below the object, for Match::Instance
    std::size_t restLength = 0;
};

// A path that ends inside `fixed` (a run of names each closed by a dot):
// Above when it ends at one of its dots, a syntax error when it stops just
// before one (an object without its dot), None otherwise.
ObjectMatch within_fixed(const char *p, std::size_t n, const char *fixed, std::size_t k) {
    ObjectMatch m;
    if (n > k || std::memcmp(p, fixed, n) != 0) return m;
    if (p[n - 1] == '.')
        m.match = Match::Above;
    else if (fixed[n] == '.')
        m.result = DSL_REMOTE_MGMT_PARAMS_E_SYNTAX;
    return m;
}

// The instance number at p (up to its dot or the end): the port it numbers,
// or the result that refuses it.
int instance_port(const Workspace &w, uint8_t object, const char *p, std::size_t n, int *port,
                  uint32_t *number) {
    if (n == 0) return DSL_REMOTE_MGMT_PARAMS_E_SYNTAX;
    uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9') return DSL_REMOTE_MGMT_PARAMS_E_SYNTAX;
        if (v <= UINT32_MAX) v = v * 10 + static_cast<uint64_t>(p[i] - '0');
    }
    if (p[0] == '0' || v > UINT32_MAX) return DSL_REMOTE_MGMT_PARAMS_E_NO_INSTANCE;
    *number = static_cast<uint32_t>(v);
    *port = port_of(w, object, *number);
    return *port < 0 ? DSL_REMOTE_MGMT_PARAMS_E_NO_INSTANCE : DSL_REMOTE_MGMT_PARAMS_OK;
}

ObjectMatch match_object(const Workspace &w, uint8_t id, const char *p, std::size_t n) {
    const ObjectDef &o = kObjects[id];
    const std::size_t tableLength = kObjectPathLengths.table[id];
    if (n <= tableLength) return within_fixed(p, n, o.table, tableLength);
    if (!starts_with(p, n, o.table, tableLength)) return {};

    ObjectMatch m;
    const char *number = p + tableLength;
    const char *end = p + n;
    const char *dot = static_cast<const char *>(std::memchr(number, '.', static_cast<std::size_t>(end - number)));
    const std::size_t digits = static_cast<std::size_t>((dot ? dot : end) - number);
    m.result = instance_port(w, id, number, digits, &m.port, &m.instance);
    if (m.result != DSL_REMOTE_MGMT_PARAMS_OK) return m;
    if (!dot) {  // "Device.DSL.Line.1": an object without its dot
        m.result = DSL_REMOTE_MGMT_PARAMS_E_SYNTAX;
        return m;
    }

    const char *below = dot + 1;
    std::size_t left = static_cast<std::size_t>(end - below);
    const std::size_t belowLength = kObjectPathLengths.below[id];
    if (left < belowLength) {
        // Between the instance and the object ("InternetGatewayDevice.WANDevice.1."):
        // the whole object of that instance.
        ObjectMatch inner;
        if (left == 0)
            inner.match = Match::Above;
        else
            inner = within_fixed(below, left, o.below, belowLength);
        if (inner.match == Match::Above) {
            inner.match = Match::Instance;
            inner.port = m.port;
            inner.instance = m.instance;
            inner.rest = below + left;
        }
        return inner;
    }
    if (!starts_with(below, left, o.below, belowLength)) return {};
    m.match = Match::Instance;
    m.rest = below + belowLength;
    m.restLength = left - belowLength;
    return m;
}

// The rows below an object instance that `rest` names: its parameter, or the
// parameters below a partial path.
int match_rows(const Target &t, uint8_t id, const char *rest, std::size_t n, const Row **row) {
    if (n == 0) return DSL_REMOTE_MGMT_PARAMS_OK;  // the whole object
    const Table &table = model_table(t.model);
    const bool partial = rest[n - 1] == '.';
    bool below = false;
    // The lengths and the character where a name would end or continue
    // rule most rows out before a comparison.
    for (std::size_t i = table.first[id]; i < table.end[id]; ++i) {
        const Row &r = table.rows[i];
        const std::size_t k = table.nameLengths[i];
        if (partial) {
            if (k > n && r.name[n - 1] == '.' && std::memcmp(r.name, rest, n) == 0) return DSL_REMOTE_MGMT_PARAMS_OK;
            // A parameter's name with a dot after it.
            if (k + 1 == n && std::memcmp(r.name, rest, k) == 0) return DSL_REMOTE_MGMT_PARAMS_E_SYNTAX;
        } else if (k == n) {
            if (std::memcmp(r.name, rest, n) == 0) {
                *row = &r;
                return DSL_REMOTE_MGMT_PARAMS_OK;
            }
        } else if (k > n && r.name[n] == '.' && std::memcmp(r.name, rest, n) == 0) {
            below = true;  // an object's name without its dot
        }
    }
    if (below) return DSL_REMOTE_MGMT_PARAMS_E_SYNTAX;
    // A name of the model that the agent answers, or a typo.
    return unserved_result(t.model, id, rest, n);
}

}  // namespace

int parse(const Workspace &w, const char *path, std::size_t n, Target *t) {
    if (!path) return DSL_REMOTE_MGMT_PARAMS_E_ARGUMENT;
    if (n == 0) return DSL_REMOTE_MGMT_PARAMS_E_EMPTY;
    if (n > DSL_REMOTE_MGMT_PARAMS_PATH_MAX) return DSL_REMOTE_MGMT_PARAMS_E_TOO_LONG;
    if (int r = check_characters(path, n); r != DSL_REMOTE_MGMT_PARAMS_OK) return r;

    *t = Target{};
    const char *firstDot = static_cast<const char *>(std::memchr(path, '.', n));
    const std::size_t first = firstDot ? static_cast<std::size_t>(firstDot - path) : n;
    if (first == std::strlen("InternetGatewayDevice") && std::memcmp(path, "InternetGatewayDevice", first) == 0)
        t->model = DSL_REMOTE_MGMT_PARAMS_TR098;
    else if (first == std::strlen("Device") && std::memcmp(path, "Device", first) == 0)
        t->model = DSL_REMOTE_MGMT_PARAMS_TR181;
    else
        return DSL_REMOTE_MGMT_PARAMS_E_NO_ROOT;

    int refused = DSL_REMOTE_MGMT_PARAMS_OK;
    for (uint8_t id = 0; id < kObjectCount; ++id) {
        if (kObjects[id].model != t->model || single(id)) continue;
        const ObjectMatch m = match_object(w, id, path, n);
        if (m.match == Match::Above) {
            t->objects |= static_cast<uint8_t>(1u << id);
            continue;
        }
        if (m.match == Match::Instance) {
            // The instance also for a name not served: its port's config
            // record says whether the instance exists and whether the line
            // is up.
            t->objects = static_cast<uint8_t>(1u << id);
            t->port = m.port;
            t->instance = m.instance;
            const int r = match_rows(*t, id, m.rest, m.restLength, &t->row);
            if (r != DSL_REMOTE_MGMT_PARAMS_OK) return r;
            if (!t->row) {
                t->rest = m.rest;
                t->restLength = m.restLength;
            }
            return DSL_REMOTE_MGMT_PARAMS_OK;
        }
        if (refused == DSL_REMOTE_MGMT_PARAMS_OK) refused = m.result;
    }
    // The objects above the instances: all of one below a path above it, or
    // one of its own parameters.
    for (uint8_t id = 0; id < kObjectCount; ++id) {
        if (kObjects[id].model != t->model || !single(id)) continue;
        const char *table = kObjects[id].table;
        const std::size_t k = kObjectPathLengths.table[id];
        if (n <= k) {
            const ObjectMatch m = within_fixed(path, n, table, k);
            if (m.match == Match::Above) t->objects |= static_cast<uint8_t>(1u << id);
            if (refused == DSL_REMOTE_MGMT_PARAMS_OK) refused = m.result;
            continue;
        }
        if (t->objects || refused != DSL_REMOTE_MGMT_PARAMS_OK || !starts_with(path, n, table, k)) continue;
        const Row *row = nullptr;
        const int r = match_rows(*t, id, path + k, n - k, &row);
        if (r == DSL_REMOTE_MGMT_PARAMS_E_SYNTAX || r == DSL_REMOTE_MGMT_PARAMS_E_NOT_SERVED) refused = r;
        if (!row) continue;
        t->objects = static_cast<uint8_t>(1u << id);
        t->row = row;
        return DSL_REMOTE_MGMT_PARAMS_OK;
    }
    if (t->objects) return DSL_REMOTE_MGMT_PARAMS_OK;
    return refused != DSL_REMOTE_MGMT_PARAMS_OK ? refused : DSL_REMOTE_MGMT_PARAMS_E_UNKNOWN;
}

}  // namespace dslparams
