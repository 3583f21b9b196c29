// The IPC messaging service over the bus that the DSL manager side routes
// (protocol in wire_verbs.h).
//
// A client holds two connections: requests and their answers go over one,
// under the client's mutex; notifications arrive on the other, read only by
// the client's listener thread, which runs the handlers. So a handler may
// itself send messages without waiting on its own thread. When the bus goes
// away, the listener connects to the next one and registers the client's
// notifications again.
//
// Results of qelipc_msg_printf: the length of the text when a receiver took
// it; -1 when the bus is gone, did not answer or the text is longer than
// 64 KiB; -2 when no receiver of that name exists (the message is dropped)
// or every such receiver's queue is full.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "qelipc.h"
#include "host_internal.h"
#include "wire_verbs.h"

struct qelipc_client {
    std::string name;
    int req_fd = -1;
    int note_fd = -1;
    int wake[2] = {-1, -1};
    std::mutex req_mu;
    std::mutex subs_mu;
    struct Sub {
        std::string notification;
        qelipc_notifier fn;
        void *user;
    };
    std::vector<Sub> subs;
    pthread_t thread{};
    std::atomic<bool> closing{false};
    // Set when the client is destroyed from its own handler: the listener
    // thread then frees it once the handler has returned.
    std::atomic<bool> self_destroyed{false};
};

struct dslhost_receiver {
    int fd = -1;
    std::vector<char> buf;
};

namespace {

// The client whose listener thread this is, if any.
thread_local qelipc_client *t_listener_of;

// Handlers that have returned, for tests that wait on a handler's effects.
// Plain pthread objects: no destructor at exit while a detached listener
// thread may still count.
pthread_mutex_t g_calls_mu = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t g_calls_cv = PTHREAD_COND_INITIALIZER;
unsigned g_handler_calls;

void count_handler_call() {
    pthread_mutex_lock(&g_calls_mu);
    ++g_handler_calls;
    pthread_cond_broadcast(&g_calls_cv);
    pthread_mutex_unlock(&g_calls_mu);
}

bool valid_name(const char *s) { return s && *s && std::strlen(s) < dslhost::kMaxName && !std::strchr(s, '\n'); }

void close_fd(int &fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

void free_client(qelipc_client *c) {
    close_fd(c->req_fd);
    close_fd(c->note_fd);
    close_fd(c->wake[0]);
    close_fd(c->wake[1]);
    delete c;
}

// Runs each handler registered for a notification; stops as soon as the
// client is being closed, so none runs after qelipc_destroy returns.
void dispatch(qelipc_client *c, const std::string &notification) {
    std::vector<qelipc_client::Sub> matching;
    {
        std::lock_guard<std::mutex> lock(c->subs_mu);
        for (const auto &s : c->subs)
            if (s.notification == notification) matching.push_back(s);
    }
    for (const auto &s : matching) {
        if (c->closing) return;
        s.fn(c, notification.c_str(), s.user);
        count_handler_call();
    }
}

// The client's two connections to the bus: requests (after "CLIENT name",
// whose answer numbers the client) and notifications (after "LISTEN
// number"). True with both descriptors set; false with errno and neither.
bool connect_client(const std::string &name, int *req, int *note) {
    std::string answer;
    *req = dslhost::connect_seqpacket(dslhost::kBusSocket);
    *note = -1;
    bool ok = *req >= 0 && dslhost::request(*req, DSLHOST_BUS_CLIENT + name, &answer, dslhost::kAnswerTimeoutMs) &&
              answer.compare(0, std::strlen(DSLHOST_REPLY_COUNT), DSLHOST_REPLY_COUNT) == 0;
    if (ok) {
        std::string id = answer.substr(std::strlen(DSLHOST_REPLY_COUNT));
        *note = dslhost::connect_seqpacket(dslhost::kBusSocket);
        ok = *note >= 0 && dslhost::request(*note, DSLHOST_BUS_LISTEN + id, &answer, dslhost::kAnswerTimeoutMs) &&
             answer == DSLHOST_REPLY_OK;
    }
    if (ok) return true;
    int e = errno;
    close_fd(*req);
    close_fd(*note);
    errno = e;
    return false;
}

// How often a client whose bus went away tries the next one.
constexpr int kReconnectMs = 200;

// The bus went away with its manager: waits for the next one, in steps that
// qelipc_destroy cuts short, then connects again and registers the client's
// notifications there, so that their handlers hear the new manager. A new
// manager may serve a new area: the registration follows it. False when the
// client is being closed.
bool reconnect(qelipc_client *c) {
    for (;;) {
        struct pollfd wake = {c->wake[0], POLLIN, 0};
        int rc = poll(&wake, 1, kReconnectMs);
        if (c->closing || (rc > 0 && wake.revents)) return false;
        int req = -1, note = -1;
        if (!connect_client(c->name, &req, &note)) continue;
        std::vector<std::string> wanted;
        {
            std::lock_guard<std::mutex> lock(c->subs_mu);
            for (const auto &sub : c->subs)
                if (std::find(wanted.begin(), wanted.end(), sub.notification) == wanted.end())
                    wanted.push_back(sub.notification);
        }
        bool ok = true;
        std::string answer;
        for (const std::string &n : wanted)
            ok = ok && dslhost::request(req, DSLHOST_BUS_SUB + n, &answer, dslhost::kAnswerTimeoutMs) && answer == DSLHOST_REPLY_OK;
        if (!ok) {
            close_fd(req);
            close_fd(note);
            continue;
        }
        {
            std::lock_guard<std::mutex> lock(c->req_mu);
            close_fd(c->req_fd);
            c->req_fd = req;
        }
        close_fd(c->note_fd);
        c->note_fd = note;
        dslhost::follow_live_area();
        return true;
    }
}

void *listener_main(void *arg) {
    auto *c = static_cast<qelipc_client *>(arg);
    t_listener_of = c;
    std::vector<char> buf(dslhost::kMaxPacket);
    while (!c->closing) {
        struct pollfd p[2] = {{c->note_fd, POLLIN, 0}, {c->wake[0], POLLIN, 0}};
        int rc = poll(p, 2, -1);
        if (rc < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (p[1].revents || c->closing) break;
        ssize_t n = recv(c->note_fd, buf.data(), buf.size(), MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) {  // the bus is gone
            if (reconnect(c)) continue;
            break;
        }
        std::string packet(buf.data(), static_cast<size_t>(n));
        if (packet.compare(0, std::strlen(DSLHOST_BUS_NOTE), DSLHOST_BUS_NOTE) == 0)
            dispatch(c, packet.substr(std::strlen(DSLHOST_BUS_NOTE)));
    }
    if (c->self_destroyed) {
        pthread_detach(pthread_self());
        free_client(c);
    }
    return nullptr;
}

qelipc_client *create_client(const char *name) {
    if (!valid_name(name)) return nullptr;
    auto *c = new qelipc_client;
    c->name = name;
    if (!connect_client(c->name, &c->req_fd, &c->note_fd) || pipe2(c->wake, O_CLOEXEC) != 0) {
        int e = errno;
        free_client(c);
        errno = e;
        return nullptr;
    }
    // pthread_create returns its error and leaves errno alone.
    if (int e = pthread_create(&c->thread, nullptr, listener_main, c); e != 0) {
        free_client(c);
        errno = e;
        return nullptr;
    }
    return c;
}

int send_message(qelipc_client *c, const char *receiver, const char *text, size_t len) {
    if (len > dslhost::kMaxMessage) return -1;
    std::string packet = DSLHOST_BUS_MSG;
    packet += receiver;
    packet += '\n';
    packet.append(text, len);
    std::string answer;
    std::lock_guard<std::mutex> lock(c->req_mu);
    if (c->req_fd < 0 || !dslhost::request(c->req_fd, packet, &answer, dslhost::kAnswerTimeoutMs))
        return -1;
    if (answer.compare(0, std::strlen(DSLHOST_REPLY_COUNT), DSLHOST_REPLY_COUNT) == 0) return static_cast<int>(len);
    if (answer == DSLHOST_BUS_ERR_NORECEIVER || answer == DSLHOST_BUS_ERR_BUSY) return -2;
    return -1;
}

// A short-lived bus connection for one request: "NOTIFY" or "RECEIVER".
int bus_connect(const std::string &hello, std::string *answer) {
    int fd = dslhost::connect_seqpacket(dslhost::kBusSocket);
    if (fd < 0) return -1;
    if (!dslhost::request(fd, hello, answer, dslhost::kAnswerTimeoutMs)) {
        int e = errno;
        close(fd);
        errno = e;
        return -1;
    }
    return fd;
}

}  // namespace

extern "C" qelipc_client *qelipc_create(const char *clientName) {
    qelipc_client *c = create_client(clientName);
    int e = errno;
    dslhost::journal(DSLHOST_CALL_IPC_CREATE, clientName, 0, 0, 0, c ? 1 : 0);
    errno = e;
    return c;
}

extern "C" int qelipc_event_register_notifier(qelipc_client *client, const char *notification,
                                              qelipc_notifier fn, void *user) {
    int rc = -1;
    if (client && fn && valid_name(notification) && !client->closing) {
        // Known locally before the bus is asked, so a notification that
        // follows the bus's answer at once finds its handler.
        {
            std::lock_guard<std::mutex> lock(client->subs_mu);
            client->subs.push_back({notification, fn, user});
        }
        std::string answer;
        bool ok;
        {
            std::lock_guard<std::mutex> lock(client->req_mu);
            ok = client->req_fd >= 0 &&
                 dslhost::request(client->req_fd, std::string(DSLHOST_BUS_SUB) + notification, &answer,
                                 dslhost::kAnswerTimeoutMs) &&
                 answer == DSLHOST_REPLY_OK;
        }
        if (ok) {
            rc = 0;
        } else {
            std::lock_guard<std::mutex> lock(client->subs_mu);
            client->subs.pop_back();
        }
    }
    dslhost::journal(DSLHOST_CALL_IPC_REGISTER_NOTIFIER, notification, 0, 0, 0, rc);
    return rc;
}

extern "C" int qelipc_msg_printf(qelipc_client *client, const char *receiver, const char *fmt, ...) {
    int rc = -1;
    int len = 0;
    if (client && fmt && valid_name(receiver)) {
        va_list ap;
        va_start(ap, fmt);
        len = std::vsnprintf(nullptr, 0, fmt, ap);
        va_end(ap);
        char *text = len >= 0 ? static_cast<char *>(std::malloc(static_cast<size_t>(len) + 1)) : nullptr;
        if (text) {
            va_start(ap, fmt);
            std::vsnprintf(text, static_cast<size_t>(len) + 1, fmt, ap);
            va_end(ap);
            rc = send_message(client, receiver, text, static_cast<size_t>(len));
            std::free(text);
        }
    }
    dslhost::journal(DSLHOST_CALL_IPC_MSG, receiver, len, 0, 0, rc);
    return rc;
}

extern "C" int qelipc_destroy(qelipc_client *client) {
    if (!client) {
        dslhost::journal(DSLHOST_CALL_IPC_DESTROY, nullptr, 0, 0, 0, -1);
        return -1;
    }
    dslhost::journal(DSLHOST_CALL_IPC_DESTROY, client->name.c_str(), 0, 0, 0, 0);
    client->closing = true;
    if (t_listener_of == client) {
        // From a handler: the listener thread cannot join itself; it ends
        // after this handler returns and frees the client then. The bus
        // forgets the client now.
        {
            std::lock_guard<std::mutex> lock(client->req_mu);
            close_fd(client->req_fd);
        }
        client->self_destroyed = true;
        return 0;
    }
    char one = 1;
    if (write(client->wake[1], &one, 1) < 0) {
        // The pipe cannot be full: nothing else writes it.
    }
    pthread_join(client->thread, nullptr);
    free_client(client);
    return 0;
}

extern "C" unsigned dslhost_ipc_handler_calls(void) {
    pthread_mutex_lock(&g_calls_mu);
    unsigned n = g_handler_calls;
    pthread_mutex_unlock(&g_calls_mu);
    return n;
}

// Bounded by the simulation's own timer, and waiting in slices against the
// real-time clock: tests freeze the monotonic clock, and a wait measured on
// it would end at once or never.
extern "C" int dslhost_ipc_wait_handler_calls(unsigned n, int timeout_ms) {
    uint64_t deadline = dslhost::timer_ms() + static_cast<uint64_t>(timeout_ms < 0 ? 0 : timeout_ms);
    pthread_mutex_lock(&g_calls_mu);
    while (g_handler_calls < n && dslhost::timer_ms() < deadline) {
        struct timespec until {};
        clock_gettime(CLOCK_REALTIME, &until);
        until.tv_nsec += 10 * 1000000L;
        if (until.tv_nsec >= 1000000000L) {
            until.tv_nsec -= 1000000000L;
            ++until.tv_sec;
        }
        pthread_cond_timedwait(&g_calls_cv, &g_calls_mu, &until);
    }
    int rc = g_handler_calls >= n ? 0 : -1;
    pthread_mutex_unlock(&g_calls_mu);
    return rc;
}

extern "C" int dslhost_notify(const char *notification) {
    if (!valid_name(notification)) return -1;
    std::string answer;
    int fd = bus_connect(std::string(DSLHOST_BUS_NOTIFY) + notification, &answer);
    if (fd < 0) return -1;
    close(fd);
    if (answer.compare(0, std::strlen(DSLHOST_REPLY_COUNT), DSLHOST_REPLY_COUNT) != 0) return -1;
    return std::atoi(answer.c_str() + 3);
}

extern "C" dslhost_receiver *dslhost_receiver_open(const char *name) {
    if (!valid_name(name)) return nullptr;
    std::string answer;
    int fd = bus_connect(std::string(DSLHOST_BUS_RECEIVER) + name, &answer);
    if (fd < 0) return nullptr;
    if (answer != DSLHOST_REPLY_OK) {
        close(fd);
        return nullptr;
    }
    auto *r = new dslhost_receiver;
    r->fd = fd;
    r->buf.resize(dslhost::kMaxPacket);
    return r;
}

extern "C" int dslhost_receiver_next(dslhost_receiver *r, char *buf, size_t cap, int timeout_ms) {
    if (!r) return -1;
    // A negative timeout only looks at what is already queued.
    ssize_t n = dslhost::recv_packet(r->fd, r->buf.data(), r->buf.size(), timeout_ms < 0 ? 0 : timeout_ms);
    if (n <= 0 || r->buf[0] != DSLHOST_BUS_DELIVER[0]) return -1;
    size_t len = static_cast<size_t>(n) - 1;
    if (buf && cap > 0) {
        size_t k = len < cap - 1 ? len : cap - 1;
        std::memcpy(buf, r->buf.data() + 1, k);
        buf[k] = '\0';
    }
    return static_cast<int>(len);
}

extern "C" void dslhost_receiver_close(dslhost_receiver *r) {
    if (!r) return;
    close(r->fd);
    delete r;
}
