// Internal to the DSL manager side's files: its connections, the settings
// that the control calls change, and what its services do with a packet.
#ifndef DSLHOST_MANAGER_H
#define DSLHOST_MANAGER_H

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "host_internal.h"

namespace dslhost {

// ---- settings, shared by the thread and the control calls -------------------

extern std::mutex g_settings_mu;
extern dslhost_behaviour g_behaviour;
extern dslhost_refresh_fn g_refresh_fn;
extern void *g_refresh_user;
extern std::atomic<unsigned> g_registrations;
extern std::atomic<unsigned> g_events_sent;
extern std::atomic<bool> g_refuse_notifiers;

// ---- connections ----------------------------------------------------------

enum class Kind { EventNew, EventActive, BusNew, BusAdmin, BusClient, BusListener, BusReceiver };
enum class Act { Stale, Fresh, Empty };

struct Action {
    uint64_t due;
    Act what;
    uint64_t first_try = 0;  // when a refresh first found the lock held, 0 before
};

struct Conn {
    int fd = -1;
    Kind kind = Kind::BusNew;
    uint64_t hello_deadline = 0;
    std::deque<Action> actions;  // events still to send, in order
    std::string name;
    unsigned id = 0;
    std::set<std::string> subs;
    Conn *listener = nullptr;  // a client's notification connection
    Conn *client = nullptr;    // a listener's client
    bool dead = false;
};

// A listening socket and the file it is bound to, so that only that very
// file is removed at the end.
struct Bound {
    dev_t dev = 0;
    ino_t ino = 0;
};

struct Manager {
    int event_fd = -1;
    int bus_fd = -1;
    Bound event_file;
    Bound bus_file;
    int wake[2] = {-1, -1};
    std::string event_path;
    std::string bus_path;
    std::vector<Conn *> conns;
    unsigned next_id = 0;
    std::vector<char> buf;
};

bool starts_with(const std::string &s, const char *prefix);
void refuse(Conn *c, const char *answer);

// ---- the event service (event_server.cpp) -----------------------------------

// A packet of an event connection: its registration.
void on_event_packet(Conn *c, const std::string &p);
// Sends a connection's events that are due by `now`, each after its refresh.
void run_due_actions(Conn *c, uint64_t now);

// ---- the bus (bus.cpp) -------------------------------------------------------

// A packet of a bus connection: its hello, or a request.
void on_bus_packet(Manager *m, Conn *c, const std::string &p);

}  // namespace dslhost

#endif
