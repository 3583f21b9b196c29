// Test seams for the yajl generator: the test executables define the
// generator functions the library calls and pass each call on to yajl unless
// a fault is armed. Unarmed, nothing changes.
#ifndef DSLRM_TEST_YAJL_SEAMS_H
#define DSLRM_TEST_YAJL_SEAMS_H

#include <string>

namespace seams {

enum class YajlCall {
    alloc,
    config,
    map_open,
    map_close,
    array_open,
    array_close,
    string,
    integer,
    free,
};

// Forgets every armed fault, replacement and hook, and restarts the counts.
void yajl_reset();

// The nth call (1 = the next one) of `call` from now on returns `status`
// without reaching yajl. For alloc the call returns null, for config 0;
// free cannot be failed. status is 0 or more (any value, not only yajl's).
void yajl_fail(YajlCall call, unsigned nth, int status);

// Every string equal to `match` reaches yajl as `replacement` instead.
void yajl_replace_string(const std::string &match, const std::string &replacement);

// Runs hook(user) on the calling thread at the start of the nth call of
// `call` from now on, before the call reaches yajl.
void yajl_on_call(YajlCall call, unsigned nth, void (*hook)(void *), void *user);

// Calls of `call` since the last reset.
unsigned yajl_calls(YajlCall call);

// Options of the yajl_gen_config calls since the last reset, in order.
std::string yajl_config_options();

}  // namespace seams

#endif
