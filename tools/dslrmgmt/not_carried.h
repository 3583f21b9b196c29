// The parameters each model has that the layer does not serve (the agent's
// own, and those no record carries), as the layer lists them
// (dsl_remote_mgmt_params_get_unserved). The tool names them as such
// instead of calling them unknown.
#ifndef DSLRMGMT_NOT_CARRIED_H
#define DSLRMGMT_NOT_CARRIED_H

#include <string>

#include "model.h"

namespace dslrmgmt::model {

// The layer's entry of a full path (any instance number), or of the first
// parameter below an object path (with or without its closing dot); null
// when the layer lists none.
const DslRemoteMgmtParamsUnserved *find_not_carried(const std::string &path);

}  // namespace dslrmgmt::model

#endif
