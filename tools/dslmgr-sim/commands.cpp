// The commands that serve nothing themselves: the notification sent
// through a running simulator, and the list of the line profiles.
#include <cerrno>
#include <cstdio>
#include <string>

#include "dslhost.h"
#include "profiles.h"
#include "sim.h"

namespace dslmgr_sim {

int notify_command(const Options &o) {
    std::string dir = runtime_dir_or_fail(o, false);
    int n = dslhost_notify(kNotification);
    if (n < 0 && errno == EUSERS)
        fail(kExitUnreachable, "the DSL manager simulator in " + dir + " has reached its limit of connections");
    if (n < 0 && errno == ETIMEDOUT)
        fail(kExitUnreachable, "the DSL manager in " + dir + " runs but did not answer within 1 s (stopped, or busy)");
    if (n < 0) fail(kExitUnreachable, "no DSL manager simulator answers in " + dir);
    std::printf("%s sent to %d client(s)\n", kNotification, n);
    return finish_output();
}

int profiles_command() {
    for (const linemodel::Profile &p : linemodel::profiles()) std::printf("%-12s %s\n", p.name, p.summary);
    return finish_output();
}

}  // namespace dslmgr_sim
