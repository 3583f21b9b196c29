/* An agent's vendor plug-in over libdslremotemgmt-params, written in plain C
 * as a firmware team writes one: it registers the served model from the
 * layer's two tables alone and answers a GetParameterValues request and a
 * USP Get. The data-model tests drive it. */
#ifndef DSLRM_TEST_PARAMS_AGENT_H
#define DSLRM_TEST_PARAMS_AGENT_H

#include <stddef.h>
#include <stdint.h>

#include "dslremotemgmt_params.h"

#ifdef __cplusplus
extern "C" {
#endif

/* GetSupportedDM for a model into out, one line each, objects before what
 * lies in them: "object PATH multi|single" and "parameter PATH TYPE
 * readOnly". The bytes written, or 0 when out is too small. */
size_t agent_supported_dm(uint32_t model, char *out, size_t capacity);

/* Called after the first value an answer visits; null for none. */
typedef void (*AgentHook)(void *user);

/* GetParameterValues of `count` NUL-terminated paths as one request: "PATH
 * VALUE" lines into out. Returns the layer's result; *failed as it sets it. */
int agent_get_parameter_values(DslRemoteMgmtParamsWorkspace *ws, const char *const *paths, size_t count,
                               char *out, size_t capacity, size_t *failed, AgentHook hook, void *user);

/* A USP Get of `count` paths, an answer per path: "PATH VALUE" lines for
 * what the layer serves and for the line state the agent owns (a line's
 * Status and LinkStatus, "Up" or "Down", from the same snapshot), then
 * "PATH error N" for each path refused. Returns the layer's result. */
int agent_usp_get(DslRemoteMgmtParamsWorkspace *ws, const char *const *paths, size_t count, char *out,
                  size_t capacity);

#ifdef __cplusplus
}
#endif

#endif
