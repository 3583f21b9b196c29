// The DSL manager side's loop: the listening sockets of the event service
// (event_server.cpp) and the IPC bus (bus.cpp), and one poll loop over them
// and their connections that never blocks on a peer. It runs in a thread
// of a test's process (dslhost_manager_start) or in a process of its own
// (dslhost_manager_run, for a daemon).
//
// Every peer is checked (same user or root), every send is non-blocking,
// and a connection that does not say what it is within kHelloTimeoutMs is
// dropped, so no peer can stall the loop; nor can a holder of the area's
// lock, which a refresh only tries for a moment (see run_due_actions).
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "manager.h"
#include "wire_verbs.h"

namespace dslhost {

// ---- settings, shared by the thread and the control calls -------------------

std::mutex g_settings_mu;
dslhost_behaviour g_behaviour{DSLHOST_ANSWER_FRESH, 0, 0};
dslhost_refresh_fn g_refresh_fn;
void *g_refresh_user;
std::atomic<unsigned> g_registrations{0};
std::atomic<unsigned> g_events_sent{0};
std::atomic<bool> g_refuse_notifiers{false};

// ---- connections ----------------------------------------------------------

bool starts_with(const std::string &s, const char *prefix) {
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

// Refuses a packet with `answer`; a connection whose first packet is
// refused ends.
void refuse(Conn *c, const char *answer) {
    dslhost::send_text(c->fd, answer, true);
    if (c->kind == Kind::BusNew || c->kind == Kind::EventNew) c->dead = true;
}

}  // namespace dslhost

using dslhost::Bound;
using dslhost::Conn;
using dslhost::g_events_sent;
using dslhost::g_refresh_fn;
using dslhost::g_refresh_user;
using dslhost::g_refuse_notifiers;
using dslhost::g_registrations;
using dslhost::g_behaviour;
using dslhost::g_settings_mu;
using dslhost::Kind;
using dslhost::Manager;
using dslhost::on_bus_packet;
using dslhost::on_event_packet;
using dslhost::refuse;
using dslhost::run_due_actions;
using dslhost::starts_with;

namespace {

constexpr int kHelloTimeoutMs = 2000;
constexpr int kMaxPollMs = 200;  // a daemon's stop flag is seen this often
constexpr size_t kMaxConns = dslhost::kMaxConnections;

// What the runtime directory holds under `leaf`, not following a link.
bool stat_in_dir(const char *leaf, struct stat *st) {
    int dir = dslhost::runtime_dir_fd();
    return dir >= 0 && fstatat(dir, leaf, st, AT_SYMLINK_NOFOLLOW) == 0;
}

// Removes the runtime directory's `leaf` while it is still the file `b`.
void remove_bound(const char *leaf, const Bound &b) {
    struct stat st {};
    int dir = dslhost::runtime_dir_fd();
    if (b.ino && stat_in_dir(leaf, &st) && st.st_dev == b.dev && st.st_ino == b.ino) unlinkat(dir, leaf, 0);
}

// A listening socket at `leaf` of the runtime directory, bound through the
// checked directory's descriptor (runtime_fd_path); refuses when anything
// listens there, and replaces only a stale socket, nothing else.
int listen_at(const char *leaf, Bound *bound) {
    struct sockaddr_un addr {};
    std::string path = dslhost::runtime_fd_path(leaf);
    int dir = dslhost::runtime_dir_fd();
    if (path.empty() || dir < 0) return -1;
    if (path.size() >= sizeof addr.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    struct stat st {};
    if (stat_in_dir(leaf, &st)) {
        if (!S_ISSOCK(st.st_mode)) {
            errno = EEXIST;
            return -1;
        }
        // Stale only when it refuses the connection: a listener of another
        // type, or one that we may not reach, is somebody's.
        int probe = dslhost::connect_seqpacket(leaf);
        if (probe >= 0) close(probe);
        if (probe >= 0 || errno == EPERM) {
            errno = EADDRINUSE;
            return -1;
        }
        if (errno != ECONNREFUSED && errno != ENOENT) return -1;
        if (unlinkat(dir, leaf, 0) != 0 && errno != ENOENT) return -1;
    }
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (bind(fd, reinterpret_cast<struct sockaddr *>(&addr), sizeof addr) != 0) {
        int e = errno;  // a name taken meanwhile is somebody else's: left alone
        close(fd);
        errno = e;
        return -1;
    }
    if (stat_in_dir(leaf, &st) && S_ISSOCK(st.st_mode)) *bound = Bound{st.st_dev, st.st_ino};
    // The directory (owner only) is what keeps others out; the socket's own
    // mode, set on the name in that directory and never through a link, is
    // the second lock.
    if (!bound->ino || fchmodat(dir, leaf, 0600, AT_SYMLINK_NOFOLLOW) != 0 || listen(fd, 64) != 0) {
        int e = bound->ino ? errno : EEXIST;
        close(fd);
        remove_bound(leaf, *bound);
        *bound = Bound{};
        errno = e;
        return -1;
    }
    return fd;
}

void close_manager(Manager *m) {
    for (Conn *c : m->conns) {
        close(c->fd);
        delete c;
    }
    m->conns.clear();
    if (m->event_fd >= 0) {
        close(m->event_fd);
        remove_bound(dslhost::kEventSocket, m->event_file);
    }
    if (m->bus_fd >= 0) {
        close(m->bus_fd);
        remove_bound(dslhost::kBusSocket, m->bus_file);
    }
    for (int &fd : m->wake)
        if (fd >= 0) close(fd);
    m->event_fd = m->bus_fd = m->wake[0] = m->wake[1] = -1;
}

int open_manager(Manager *m) {
    m->buf.resize(dslhost::kMaxPacket);
    m->event_path = dslhost::runtime_path(dslhost::kEventSocket);
    m->bus_path = dslhost::runtime_path(dslhost::kBusSocket);
    if (m->event_path.empty() || m->bus_path.empty()) return -1;
    if (pipe2(m->wake, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
    m->event_fd = listen_at(dslhost::kEventSocket, &m->event_file);
    if (m->event_fd >= 0) m->bus_fd = listen_at(dslhost::kBusSocket, &m->bus_file);
    if (m->event_fd < 0 || m->bus_fd < 0) {
        int e = errno;
        close_manager(m);
        errno = e;
        return -1;
    }
    return 0;
}

void accept_all(Manager *m, int listen_fd, Kind kind) {
    for (;;) {
        int fd = accept4(listen_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (!dslhost::peer_trusted(fd)) {
            close(fd);
            continue;
        }
        if (m->conns.size() >= kMaxConns) {
            // Told, so that the peer can say why instead of finding no manager.
            dslhost::send_text(fd, dslhost::kFullAnswer, true);
            char drain[256];
            while (recv(fd, drain, sizeof drain, MSG_DONTWAIT) > 0) {
                // What the peer has sent already: read, so that the close
                // does not reset the connection ahead of the answer.
            }
            close(fd);
            continue;
        }
        Conn *c = new Conn;
        c->fd = fd;
        c->kind = kind;
        c->hello_deadline = dslhost::timer_ms() + kHelloTimeoutMs;
        m->conns.push_back(c);
    }
}

// ---- the loop -------------------------------------------------------------------

void read_conn(Manager *m, Conn *c) {
    for (;;) {
        // MSG_TRUNC: the packet's whole length, so that one longer than the
        // buffer is refused, never served cut short.
        ssize_t n = recv(c->fd, m->buf.data(), m->buf.size(), MSG_DONTWAIT | MSG_TRUNC);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN) c->dead = true;
            return;
        }
        if (n == 0) {  // end of stream: no packet of these protocols is empty
            c->dead = true;
            return;
        }
        bool event = c->kind == Kind::EventNew || c->kind == Kind::EventActive;
        if (static_cast<size_t>(n) > m->buf.size()) {
            if (c->kind == Kind::BusNew || c->kind == Kind::BusClient)
                refuse(c, DSLHOST_BUS_ERR_TOOLONG);
            else if (c->kind == Kind::EventNew)
                c->dead = true;  // no registration is that long
            if (c->dead) return;
            continue;  // the others' packets are not read anyway
        }
        std::string p(m->buf.data(), static_cast<size_t>(n));
        if (event)
            on_event_packet(c, p);
        else
            on_bus_packet(m, c, p);
        if (c->kind != Kind::EventNew && c->kind != Kind::BusNew) c->hello_deadline = 0;
        if (c->dead) return;
    }
}

void reap(Manager *m) {
    for (Conn *c : m->conns) {
        if (!c->dead) continue;
        if (c->listener) c->listener->dead = true;  // a client's end ends its listener
    }
    for (Conn *c : m->conns) {
        if (c->dead && c->client && !c->client->dead) c->client->listener = nullptr;
    }
    std::vector<Conn *> alive;
    for (Conn *c : m->conns) {
        if (c->dead) {
            close(c->fd);
            delete c;
        } else {
            alive.push_back(c);
        }
    }
    m->conns.swap(alive);
}

int poll_timeout(const Manager *m, uint64_t now) {
    uint64_t next = now + kMaxPollMs;
    for (const Conn *c : m->conns) {
        if (!c->actions.empty() && c->actions.front().due < next) next = c->actions.front().due;
        if (c->hello_deadline && c->hello_deadline < next) next = c->hello_deadline;
    }
    return next <= now ? 0 : static_cast<int>(next - now);
}

void loop(Manager *m, volatile int *stop) {
    std::vector<struct pollfd> fds;
    while (!__atomic_load_n(stop, __ATOMIC_ACQUIRE)) {
        fds.clear();
        fds.push_back({m->wake[0], POLLIN, 0});
        fds.push_back({m->event_fd, POLLIN, 0});
        fds.push_back({m->bus_fd, POLLIN, 0});
        for (Conn *c : m->conns) fds.push_back({c->fd, POLLIN, 0});
        size_t known = m->conns.size();
        int rc = poll(fds.data(), fds.size(), poll_timeout(m, dslhost::timer_ms()));
        if (rc < 0 && errno != EINTR) break;
        if (rc > 0) {
            if (fds[0].revents) {
                char drain[64];
                while (::read(m->wake[0], drain, sizeof drain) > 0) {
                }
            }
            for (size_t i = 0; i < known; ++i) {
                short ev = fds[i + 3].revents;
                if (ev & POLLIN)
                    read_conn(m, m->conns[i]);
                else if (ev & (POLLHUP | POLLERR | POLLNVAL))
                    m->conns[i]->dead = true;
            }
            if (fds[1].revents) accept_all(m, m->event_fd, Kind::EventNew);
            if (fds[2].revents) accept_all(m, m->bus_fd, Kind::BusNew);
        }
        uint64_t now = dslhost::timer_ms();
        for (Conn *c : m->conns) {
            if (c->kind == Kind::EventActive) run_due_actions(c, now);
            if (c->hello_deadline && c->hello_deadline <= now) c->dead = true;
        }
        reap(m);
    }
}

// ---- the in-process manager ----------------------------------------------------

std::mutex g_thread_mu;
Manager *g_manager;
pthread_t g_thread;
volatile int g_stop;

void *thread_main(void *arg) {
    loop(static_cast<Manager *>(arg), &g_stop);
    return nullptr;
}

}  // namespace

namespace dslhost {

bool refuse_notifiers() { return g_refuse_notifiers; }

}  // namespace dslhost

extern "C" int dslhost_manager_start(void) {
    std::lock_guard<std::mutex> lock(g_thread_mu);
    if (g_manager) {
        errno = EBUSY;
        return -1;
    }
    auto *m = new Manager;
    if (open_manager(m) != 0) {
        int e = errno;
        delete m;
        errno = e;
        return -1;
    }
    g_registrations = 0;
    g_events_sent = 0;
    g_stop = 0;
    int rc = pthread_create(&g_thread, nullptr, thread_main, m);
    if (rc != 0) {
        close_manager(m);
        delete m;
        errno = rc;
        return -1;
    }
    g_manager = m;
    return 0;
}

extern "C" void dslhost_manager_stop(void) {
    std::lock_guard<std::mutex> lock(g_thread_mu);
    if (!g_manager) return;
    __atomic_store_n(&g_stop, 1, __ATOMIC_RELEASE);
    char one = 1;
    if (write(g_manager->wake[1], &one, 1) < 0) {
        // The loop still sees the flag within kMaxPollMs.
    }
    pthread_join(g_thread, nullptr);
    close_manager(g_manager);
    delete g_manager;
    g_manager = nullptr;
}

extern "C" int dslhost_manager_run(volatile int *stop) {
    Manager m;
    if (open_manager(&m) != 0) return -1;
    loop(&m, stop);
    close_manager(&m);
    return 0;
}

extern "C" void dslhost_manager_set_behaviour(const dslhost_behaviour *b) {
    std::lock_guard<std::mutex> lock(g_settings_mu);
    g_behaviour = b ? *b : dslhost_behaviour{DSLHOST_ANSWER_FRESH, 0, 0};
}

extern "C" void dslhost_manager_set_refresh(dslhost_refresh_fn fn, void *user) {
    std::lock_guard<std::mutex> lock(g_settings_mu);
    g_refresh_fn = fn;
    g_refresh_user = user;
}

extern "C" unsigned dslhost_manager_registrations(void) { return g_registrations; }
extern "C" unsigned dslhost_manager_events_sent(void) { return g_events_sent; }

extern "C" void dslhost_ipc_refuse_notifiers(int on) { g_refuse_notifiers = on != 0; }
