// The interposer for bind; see socket_seams.h.
#include "support/socket_seams.h"

#include <dlfcn.h>
#include <sys/socket.h>

#include <atomic>

namespace {

std::atomic<void (*)(void *)> g_hook{nullptr};
std::atomic<void *> g_user{nullptr};

using bind_fn = int (*)(int, const struct sockaddr *, socklen_t);

bind_fn real_bind() {
    static bind_fn fn = reinterpret_cast<bind_fn>(dlsym(RTLD_NEXT, "bind"));
    return fn;
}

}  // namespace

namespace seams {

// The hook is the armed flag, so user is stored before it.
void after_next_unix_bind(void (*hook)(void *user), void *user) {
    g_user = user;
    g_hook = hook;
}

}  // namespace seams

extern "C" int bind(int fd, const struct sockaddr *addr, socklen_t len) {
    int rc = real_bind()(fd, addr, len);
    // A failed bind or another address family leaves the hook armed. The exchange takes and
    // disarms it in one step, so the hook may itself bind without running again.
    if (rc == 0 && addr && addr->sa_family == AF_UNIX) {
        if (void (*hook)(void *) = g_hook.exchange(nullptr)) hook(g_user);
    }
    return rc;
}
