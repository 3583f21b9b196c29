// A seam on bind (interposed like those of seams.h): a test runs its own step
// in the moment after a UNIX socket is bound and before the binder does
// anything else with its name, where a local attacker's rename would land.
#ifndef DSLRM_TEST_SOCKET_SEAMS_H
#define DSLRM_TEST_SOCKET_SEAMS_H

namespace seams {

// The next successful bind of a UNIX socket in this process calls `hook`
// once, on the binding thread, before bind returns. nullptr disarms it.
void after_next_unix_bind(void (*hook)(void *user), void *user);

}  // namespace seams

#endif
