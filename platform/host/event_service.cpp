// The event service as the library uses it. A registration is a connection
// to the DSL manager side's event socket: the manager acknowledges it,
// refreshes the port blocks and sends an event on the same connection, so
// the connection's descriptor is the handle's pollable descriptor.
//
// Protocol: wire_verbs.h, shared with the manager's side (event_server.cpp).
// Events are packets of any length, 0 included.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "qel_event.h"
#include "host_internal.h"
#include "wire_verbs.h"

namespace {

// Handles are 1 + the slot index.
constexpr int kSlots = 64;
constexpr size_t kMaxName = 200;

std::mutex g_mu;
int g_fds[kSlots] = {};  // 0: free; otherwise fd + 1

int take_slot(int fd) {
    std::lock_guard<std::mutex> lock(g_mu);
    for (int i = 0; i < kSlots; ++i)
        if (g_fds[i] == 0) {
            g_fds[i] = fd + 1;
            return i + 1;
        }
    return -1;
}

int fd_of(int handle) {
    std::lock_guard<std::mutex> lock(g_mu);
    if (handle < 1 || handle > kSlots) return -1;
    return g_fds[handle - 1] - 1;
}

// 1 or more: handle; 0: refused; -1: no manager, or it did not answer.
int register_event(const char *name, int arg1, int arg2) {
    if (!name || std::strlen(name) > kMaxName || std::strpbrk(name, "\n")) return -1;
    int fd = dslhost::connect_seqpacket(dslhost::kEventSocket);
    if (fd < 0) return -1;
    char msg[256];
    std::snprintf(msg, sizeof msg, DSLHOST_EVENT_REGISTER "%d %d %s", arg1, arg2, name);
    std::string answer;
    if (!dslhost::request(fd, msg, &answer, dslhost::kAnswerTimeoutMs)) {
        int e = errno;
        close(fd);
        errno = e;
        return -1;
    }
    if (answer != DSLHOST_REPLY_OK) {
        close(fd);
        return answer == DSLHOST_EVENT_REFUSED ? 0 : -1;
    }
    int handle = take_slot(fd);
    if (handle < 0) close(fd);
    return handle;
}

}  // namespace

extern "C" int qel_event_register20(const char *name, int arg1, int arg2) {
    // A refresh is asked for when the data is old: also when its manager
    // died and another one serves a new area.
    dslhost::follow_live_area();
    int handle = register_event(name, arg1, arg2);
    int e = errno;
    dslhost::journal(DSLHOST_CALL_EVENT_REGISTER, name, arg1, arg2, 0, handle);
    errno = e;
    return handle;
}

extern "C" int qel_event_set_non_blocking(int handle) {
    int fd = fd_of(handle);
    int rc = -1;
    if (fd >= 0) {
        int fl = fcntl(fd, F_GETFL);
        if (fl >= 0 && fcntl(fd, F_SETFL, fl | O_NONBLOCK) == 0) rc = 0;
    }
    dslhost::journal(DSLHOST_CALL_EVENT_NON_BLOCKING, nullptr, handle, 0, 0, rc);
    return rc;
}

extern "C" int qel_event_get_fd(int handle) {
    int fd = fd_of(handle);
    dslhost::journal(DSLHOST_CALL_EVENT_GET_FD, nullptr, handle, 0, 0, fd);
    return fd;
}

extern "C" int qel_event_release(int handle) {
    int fd = -1;
    {
        std::lock_guard<std::mutex> lock(g_mu);
        if (handle >= 1 && handle <= kSlots && g_fds[handle - 1] != 0) {
            fd = g_fds[handle - 1] - 1;
            g_fds[handle - 1] = 0;
        }
    }
    int rc = fd >= 0 && close(fd) == 0 ? 0 : -1;
    dslhost::journal(DSLHOST_CALL_EVENT_RELEASE, nullptr, handle, 0, 0, rc);
    return rc;
}

extern "C" int dslhost_is_event_fd(int fd) {
    if (fd < 0) return 0;
    std::lock_guard<std::mutex> lock(g_mu);
    for (int i = 0; i < kSlots; ++i)
        if (g_fds[i] == fd + 1) return 1;
    return 0;
}
