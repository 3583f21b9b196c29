// The names the layer does not serve, and how a path finds one.
#ifndef DSLPARAMS_UNSERVED_H
#define DSLPARAMS_UNSERVED_H

#include <cstddef>
#include <cstdint>
#include <span>

#include "dslremotemgmt_params.h"
#include "params/params.h"

namespace dslparams {

// A model's unserved names (DSL_REMOTE_MGMT_PARAMS_TR098 or _TR181).
std::span<const DslRemoteMgmtParamsUnserved> unserved(uint8_t model);

// What follows the instance path of its object kind in an unserved name's
// path ("Status" of "Device.DSL.Line.{i}.Status"), or null when the path
// does not lie in that kind's object.
constexpr const char *unserved_name(const DslRemoteMgmtParamsUnserved &u) {
    const ObjectDef &o = kObjects[u.object];
    auto skip = [](const char *p, const char *s) -> const char * {
        if (!p) return nullptr;
        for (; *s; ++s, ++p)
            if (*p != *s) return nullptr;
        return p;
    };
    const char *p = skip(u.path, o.table);
    if (o.numbers) p = skip(skip(p, "{i}."), o.below);
    return p;
}

// What a reviewer checks: each name lies in an object kind of its model
// and is a sound name below it, none is given twice, and owner and
// reserved hold what they may.
template <std::size_t N>
constexpr bool unserved_are_sound(const DslRemoteMgmtParamsUnserved (&rows)[N], uint8_t model) {
    for (std::size_t i = 0; i < N; ++i) {
        const DslRemoteMgmtParamsUnserved &u = rows[i];
        if (u.object >= kObjectCount || kObjects[u.object].model != model) return false;
        if (u.owner != DSL_REMOTE_MGMT_PARAMS_OWNER_AGENT && u.owner != DSL_REMOTE_MGMT_PARAMS_OWNER_NOT_CARRIED)
            return false;
        if (u.reserved[0] != 0 || u.reserved[1] != 0 || !u.why || !u.why[0]) return false;
        const char *name = unserved_name(u);
        if (!name || !*name) return false;
        for (const char *c = name; *c; ++c) {
            if (*c == '.' ? (c == name || c[1] == '.' || c[1] == '\0') : !name_char(*c)) return false;
        }
        for (std::size_t j = 0; j < i; ++j) {
            const char *a = rows[j].path, *b = u.path;
            while (*a && *a == *b) ++a, ++b;
            if (*a == *b) return false;
        }
    }
    return true;
}

// Whether `rest` (n bytes below an instance of object kind `object`) names
// an unserved parameter, or, ending in a dot, an object holding one:
// DSL_REMOTE_MGMT_PARAMS_E_NOT_SERVED; DSL_REMOTE_MGMT_PARAMS_E_SYNTAX for
// such an object without its dot; else DSL_REMOTE_MGMT_PARAMS_E_UNKNOWN.
int unserved_result(uint8_t model, uint8_t object, const char *rest, std::size_t n);

}  // namespace dslparams

#endif
