// The DSL manager side's IPC bus: it names the connections, keeps the
// clients' subscriptions, and routes notifications and messages.
//
// Its protocol is stated in wire_verbs.h, which the clients (ipc.cpp) share.
// Nothing is cut or wrapped: a packet longer than kMaxPacket, a text longer
// than kMaxMessage, a name that is no bus name and an id that is no number
// of 32 bits are answered "ERR toolong" or "ERR malformed" (a connection's
// first packet is then its last).
#include <cstring>
#include <set>
#include <string>

#include "manager.h"
#include "wire_verbs.h"

using dslhost::Conn;
using dslhost::g_refuse_notifiers;
using dslhost::Kind;
using dslhost::Manager;
using dslhost::refuse;
using dslhost::starts_with;

namespace {

bool valid_name(const std::string &s) {
    return !s.empty() && s.size() < dslhost::kMaxName && s.find('\n') == std::string::npos &&
           s.find('\0') == std::string::npos;
}

// A client id as the bus hands them out: decimal digits of a number of 32
// bits, nothing else; false for anything else.
bool parse_id(const std::string &s, unsigned *id) {
    if (s.empty() || s.size() > 10) return false;
    uint64_t v = 0;
    for (char ch : s) {
        if (ch < '0' || ch > '9') return false;
        v = v * 10 + static_cast<unsigned>(ch - '0');
    }
    if (v > UINT32_MAX) return false;
    *id = static_cast<unsigned>(v);
    return true;
}

int notify(Manager *m, const std::string &name) {
    std::string packet = DSLHOST_BUS_NOTE + name;
    int n = 0;
    for (Conn *c : m->conns) {
        if (c->kind != Kind::BusClient || c->dead || !c->listener || c->listener->dead) continue;
        if (!c->subs.count(name)) continue;
        if (dslhost::send_text(c->listener->fd, packet, true) == 0) ++n;
    }
    return n;
}

Conn *client_with_id(Manager *m, unsigned id) {
    for (Conn *c : m->conns)
        if (c->kind == Kind::BusClient && !c->dead && c->id == id) return c;
    return nullptr;
}

void on_message(Manager *m, Conn *c, const std::string &p) {
    size_t nl = p.find('\n');
    if (nl == std::string::npos) {
        dslhost::send_text(c->fd, DSLHOST_BUS_ERR_MALFORMED, true);
        return;
    }
    std::string receiver = p.substr(4, nl - 4);
    if (!valid_name(receiver)) {
        dslhost::send_text(c->fd, DSLHOST_BUS_ERR_MALFORMED, true);
        return;
    }
    if (p.size() - nl - 1 > dslhost::kMaxMessage) {
        dslhost::send_text(c->fd, DSLHOST_BUS_ERR_TOOLONG, true);
        return;
    }
    std::string packet(DSLHOST_BUS_DELIVER);
    packet.append(p, nl + 1, std::string::npos);
    int delivered = 0;
    int full = 0;
    for (Conn *r : m->conns) {
        if (r->kind != Kind::BusReceiver || r->dead || r->name != receiver) continue;
        if (dslhost::send_text(r->fd, packet, true) == 0)
            ++delivered;
        else
            ++full;
    }
    if (delivered > 0)
        dslhost::send_text(c->fd, DSLHOST_REPLY_COUNT + std::to_string(delivered), true);
    else
        dslhost::send_text(c->fd, full ? DSLHOST_BUS_ERR_BUSY : DSLHOST_BUS_ERR_NORECEIVER, true);
}

}  // namespace

namespace dslhost {

void on_bus_packet(Manager *m, Conn *c, const std::string &p) {
    if (starts_with(p, DSLHOST_BUS_NOTIFY)) {
        std::string name = p.substr(std::strlen(DSLHOST_BUS_NOTIFY));
        if (!valid_name(name)) {
            refuse(c, DSLHOST_BUS_ERR_MALFORMED);
            return;
        }
        if (c->kind == Kind::BusNew) c->kind = Kind::BusAdmin;
        int n = notify(m, name);
        dslhost::send_text(c->fd, DSLHOST_REPLY_COUNT + std::to_string(n), true);
        return;
    }
    switch (c->kind) {
    case Kind::BusNew:
        if (starts_with(p, DSLHOST_BUS_CLIENT)) {
            if (!valid_name(p.substr(std::strlen(DSLHOST_BUS_CLIENT)))) {
                refuse(c, DSLHOST_BUS_ERR_MALFORMED);
                return;
            }
            c->kind = Kind::BusClient;
            c->name = p.substr(std::strlen(DSLHOST_BUS_CLIENT));
            c->id = ++m->next_id;
            dslhost::send_text(c->fd, DSLHOST_REPLY_COUNT + std::to_string(c->id), true);
        } else if (starts_with(p, DSLHOST_BUS_LISTEN)) {
            unsigned id = 0;
            if (!parse_id(p.substr(std::strlen(DSLHOST_BUS_LISTEN)), &id)) {
                refuse(c, DSLHOST_BUS_ERR_MALFORMED);
                return;
            }
            Conn *client = client_with_id(m, id);
            if (!client || client->listener) {
                dslhost::send_text(c->fd, DSLHOST_BUS_ERR_UNKNOWN, true);
                c->dead = true;
                return;
            }
            c->kind = Kind::BusListener;
            c->client = client;
            client->listener = c;
            dslhost::send_text(c->fd, DSLHOST_REPLY_OK, true);
        } else if (starts_with(p, DSLHOST_BUS_RECEIVER)) {
            if (!valid_name(p.substr(std::strlen(DSLHOST_BUS_RECEIVER)))) {
                refuse(c, DSLHOST_BUS_ERR_MALFORMED);
                return;
            }
            c->kind = Kind::BusReceiver;
            c->name = p.substr(std::strlen(DSLHOST_BUS_RECEIVER));
            dslhost::send_text(c->fd, DSLHOST_REPLY_OK, true);
        } else {
            c->dead = true;
        }
        return;
    case Kind::BusClient:
        if (starts_with(p, DSLHOST_BUS_SUB)) {
            if (g_refuse_notifiers) {
                dslhost::send_text(c->fd, DSLHOST_BUS_ERR_REFUSED, true);
                return;
            }
            std::string name = p.substr(std::strlen(DSLHOST_BUS_SUB));
            if (!valid_name(name)) {
                dslhost::send_text(c->fd, DSLHOST_BUS_ERR_MALFORMED, true);
                return;
            }
            if (!c->subs.count(name) && c->subs.size() >= dslhost::kMaxSubscriptions) {
                dslhost::send_text(c->fd, DSLHOST_BUS_ERR_TOOMANY, true);
                return;
            }
            c->subs.insert(name);
            dslhost::send_text(c->fd, DSLHOST_REPLY_OK, true);
        } else if (starts_with(p, DSLHOST_BUS_MSG)) {
            on_message(m, c, p);
        } else {
            dslhost::send_text(c->fd, DSLHOST_BUS_ERR_UNKNOWN, true);
        }
        return;
    default:
        return;  // listeners, receivers and admins say nothing more
    }
}

}  // namespace dslhost
