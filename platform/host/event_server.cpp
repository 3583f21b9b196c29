// The DSL manager side's event service: a registration is answered, then
// the port blocks are refreshed and an event is sent on the same
// connection, as the manager's behaviour says (dslhost_manager_set_behaviour).
// Protocol: wire_verbs.h, shared with the library's side (event_service.cpp).
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

#include "manager.h"
#include "wire_verbs.h"

using dslhost::Act;
using dslhost::Action;
using dslhost::Conn;

namespace {

// How soon a refresh that found the lock held is tried again: the loop
// answers every other peer in between.
constexpr uint64_t kRefreshRetryMs = 10;

void schedule_events(Conn *c, const dslhost_behaviour &b) {
    uint64_t t = dslhost::timer_ms();
    auto add = [&](Act what) {
        t += b.answer_delay_ms;
        c->actions.push_back(Action{t, what});
    };
    switch (b.answer) {
    case DSLHOST_ANSWER_FRESH:
        add(Act::Fresh);
        break;
    case DSLHOST_ANSWER_STALE_FIRST:
        for (unsigned i = 0; i < (b.stale_events ? b.stale_events : 1); ++i) add(Act::Stale);
        add(Act::Fresh);
        break;
    case DSLHOST_ANSWER_EMPTY:
        add(Act::Empty);
        break;
    case DSLHOST_ANSWER_NEVER:
    case DSLHOST_ANSWER_REFUSE:
        break;
    }
}

}  // namespace

namespace dslhost {

void on_event_packet(Conn *c, const std::string &p) {
    if (c->kind != Kind::EventNew) return;  // nothing more is expected
    if (!starts_with(p, DSLHOST_EVENT_REGISTER)) {
        c->dead = true;
        return;
    }
    ++g_registrations;
    dslhost_behaviour b;
    {
        std::lock_guard<std::mutex> lock(g_settings_mu);
        b = g_behaviour;
    }
    if (b.answer == DSLHOST_ANSWER_REFUSE) {
        dslhost::send_text(c->fd, DSLHOST_EVENT_REFUSED, true);
        c->dead = true;
        return;
    }
    if (dslhost::send_text(c->fd, DSLHOST_REPLY_OK, true) != 0) {
        c->dead = true;
        return;
    }
    c->kind = Kind::EventActive;
    c->name = p.substr(std::strlen(DSLHOST_EVENT_REGISTER));
    schedule_events(c, b);
}

void run_due_actions(Conn *c, uint64_t now) {
    while (!c->dead && !c->actions.empty() && c->actions.front().due <= now) {
        Act what = c->actions.front().what;
        if (what != Act::Stale) {
            dslhost_refresh_fn fn;
            void *user;
            {
                std::lock_guard<std::mutex> lock(g_settings_mu);
                fn = g_refresh_fn;
                user = g_refresh_user;
            }
            // The lock is tried briefly, never waited on here: a holder that
            // keeps it (a stopped reader) leaves the action for later, and
            // the loop goes on answering. No event for data that could not
            // be refreshed: the registration ends, and the reader learns it.
            Action &a = c->actions.front();
            uint64_t waited = a.first_try ? now - a.first_try : 0;
            dslhost::Refresh r = dslhost::try_refresh(fn, user, waited);
            if (r == dslhost::Refresh::Busy && waited < static_cast<uint64_t>(dslhost::kLockWaitMs)) {
                if (!a.first_try) a.first_try = now;
                a.due = now + kRefreshRetryMs;
                return;
            }
            if (r != dslhost::Refresh::Done) {
                c->dead = true;
                return;
            }
        }
        c->actions.pop_front();
        static const char kEvent[] = DSLHOST_EVENT_UPDATED;
        int rc = what == Act::Empty ? dslhost::send_packet(c->fd, "", 0, true)
                                    : dslhost::send_packet(c->fd, kEvent, sizeof kEvent - 1, true);
        if (rc == 0)
            ++g_events_sent;
        else if (errno != EAGAIN)
            c->dead = true;
    }
}

}  // namespace dslhost
