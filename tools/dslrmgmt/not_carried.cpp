/*
 * Looks a full path up in the layer's list of parameters it does not serve by turning its numbers
 * into "{i}" and comparing the result with the entries, exactly first and then by prefix.
 */
#include "not_carried.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace dslrmgmt::model {
namespace {

// A full path's template: each instance number (a name of digits) as "{i}".
std::string template_of(const std::string &path) {
    std::string out;
    size_t at = 0;
    while (at < path.size()) {
        size_t end = path.find('.', at);
        if (end == std::string::npos) end = path.size();
        const std::string name = path.substr(at, end - at);
        const bool digits = !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
            return std::isdigit(c) != 0;
        });
        out += digits ? "{i}" : name;
        if (end < path.size()) out += '.';
        // After the last name this is one past the size, which ends the loop; a closing dot is
        // kept.
        at = end + 1;
    }
    return out;
}

}  // namespace

const DslRemoteMgmtParamsUnserved *find_not_carried(const std::string &path) {
    const std::string key = template_of(path);
    const uint32_t model = key.starts_with(model_root(Model::Tr098)) ? DSL_REMOTE_MGMT_PARAMS_TR098
                                                                      : DSL_REMOTE_MGMT_PARAMS_TR181;
    // The added dot keeps "Device.DSL.Line" from matching a longer sibling name such as
    // "Device.DSL.LineX".
    const std::string object = key.ends_with(".") ? key : key + ".";
    uint32_t count = 0;
    const DslRemoteMgmtParamsUnserved *names = dsl_remote_mgmt_params_get_unserved(model, &count);
    // An exact match over the whole list comes before any prefix match.
    for (uint32_t i = 0; i < count; ++i)
        if (!key.ends_with(".") && key == names[i].path) return &names[i];
    for (uint32_t i = 0; i < count; ++i)
        if (std::string_view(names[i].path).starts_with(object)) return &names[i];
    return nullptr;
}

}  // namespace dslrmgmt::model
