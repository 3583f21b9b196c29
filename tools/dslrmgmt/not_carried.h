// The parameters each model has that no record carries, so that the layer
// does not serve them: an agent sources them elsewhere or leaves them out.
// The tool names them as such instead of calling them unknown.
#ifndef DSLRMGMT_NOT_CARRIED_H
#define DSLRMGMT_NOT_CARRIED_H

#include <cstdint>
#include <span>
#include <string>

#include "model.h"

namespace dslrmgmt::model {

struct NotCarried {
    uint8_t object;    // DSL_REMOTE_MGMT_PARAMS_OBJECT_*
    const char *name;  // below the object; "X.*" is the object X and everything below it
    const char *why;   // what the records lack, and whose the value is
};

std::span<const NotCarried> not_carried();

// The entry of a full path (any instance number), or null.
const NotCarried *find_not_carried(const std::string &path);

}  // namespace dslrmgmt::model

#endif
