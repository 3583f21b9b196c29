// Socket helpers shared by the event service, the IPC bus and the DSL
// manager side. Everything is SOCK_SEQPACKET over UNIX sockets: packets keep
// their boundaries, so one send is one event or one message, and an event of
// 0 bytes is possible.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "host_internal.h"

namespace dslhost {

uint64_t timer_ms() {
    struct timespec ts {};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

int connect_seqpacket(const char *leaf) {
    std::string path = runtime_fd_path(leaf);
    if (path.empty()) return -1;
    struct sockaddr_un addr {};
    if (path.size() >= sizeof addr.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int rc;
    do {
        rc = connect(fd, reinterpret_cast<struct sockaddr *>(&addr), sizeof addr);
    } while (rc != 0 && errno == EINTR);
    // The listener's credentials are those it had when it began to listen:
    // nothing is sent to, or believed from, one that another user started.
    int e = rc != 0 ? errno : peer_trusted(fd) ? 0 : EPERM;
    if (e) {
        close(fd);
        errno = e;
        return -1;
    }
    return fd;
}

int send_packet(int fd, const void *data, size_t len, bool dont_wait) {
    int flags = MSG_NOSIGNAL | (dont_wait ? MSG_DONTWAIT : 0);
    ssize_t n;
    do {
        n = send(fd, data, len, flags);
    } while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(len) ? 0 : -1;
}

int send_text(int fd, const std::string &text, bool dont_wait) {
    return send_packet(fd, text.data(), text.size(), dont_wait);
}

ssize_t recv_packet(int fd, void *buf, size_t cap, int timeout_ms) {
    uint64_t deadline = timeout_ms >= 0 ? timer_ms() + static_cast<uint64_t>(timeout_ms) : 0;
    for (;;) {
        int wait = -1;
        if (timeout_ms >= 0) {
            uint64_t now = timer_ms();
            wait = now >= deadline ? 0 : static_cast<int>(deadline - now);
        }
        struct pollfd p {};
        p.fd = fd;
        p.events = POLLIN;
        int rc = poll(&p, 1, wait);
        if (rc < 0 && errno == EINTR) continue;
        if (rc < 0) return -1;
        if (rc == 0) {
            errno = ETIMEDOUT;
            return -1;
        }
        ssize_t n = recv(fd, buf, cap, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        return n;
    }
}

bool request(int fd, const std::string &out, std::string *answer, int timeout_ms) {
    // A manager at its limit answers before it hears anything, and closes:
    // the send may fail, and the answer is still there to read.
    bool sent = send_text(fd, out) == 0;
    int e = errno;
    char buf[256];
    ssize_t n = recv_packet(fd, buf, sizeof buf, sent ? timeout_ms : 0);
    // A manager that closed with our request unread makes the first read
    // report the reset; its answer is still queued behind it.
    if (n < 0 && errno == ECONNRESET) n = recv_packet(fd, buf, sizeof buf, 0);
    if (n > 0 && std::string(buf, static_cast<size_t>(n)) == kFullAnswer) {
        errno = EUSERS;
        return false;
    }
    if (!sent) {
        errno = e;
        return false;
    }
    if (n <= 0) return false;
    answer->assign(buf, static_cast<size_t>(n));
    return true;
}

bool peer_trusted(int fd) {
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred) return false;
    return cred.uid == geteuid() || cred.uid == 0;
}

}  // namespace dslhost
