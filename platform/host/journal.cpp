// The call journal: every platform call of this process, in order, so tests
// can check what the library asked of the platform and with what.
//
// Bounded: a ring that keeps the most recent kCapacity calls, and counts
// the ones it had to drop, so that a reader can tell a full record from a
// call that was never made.
#include <cstring>
#include <mutex>

#include "host_internal.h"

namespace {

constexpr size_t kCapacity = 4096;

std::mutex g_mu;
dslhost_call g_ring[kCapacity];
size_t g_first;  // index of the oldest kept entry
size_t g_count;
uint64_t g_dropped;  // since the start of the process; a clear keeps it

}  // namespace

namespace dslhost {

void journal(dslhost_call_kind kind, const char *text, int64_t a0, int64_t a1, int64_t a2,
             int64_t result) {
    dslhost_call c{};
    c.kind = kind;
    if (text) {
        std::strncpy(c.text, text, sizeof c.text - 1);
        c.text[sizeof c.text - 1] = '\0';
    }
    c.args[0] = a0;
    c.args[1] = a1;
    c.args[2] = a2;
    c.result = result;
    std::lock_guard<std::mutex> lock(g_mu);
    if (g_count < kCapacity) {
        g_ring[(g_first + g_count) % kCapacity] = c;
        ++g_count;
    } else {
        g_ring[g_first] = c;
        g_first = (g_first + 1) % kCapacity;
        ++g_dropped;
    }
}

}  // namespace dslhost

extern "C" size_t dslhost_journal_count(void) {
    std::lock_guard<std::mutex> lock(g_mu);
    return g_count;
}

extern "C" int dslhost_journal_get(size_t i, dslhost_call *out) {
    std::lock_guard<std::mutex> lock(g_mu);
    if (!out || i >= g_count) return -1;
    *out = g_ring[(g_first + i) % kCapacity];
    return 0;
}

extern "C" void dslhost_journal_clear(void) {
    std::lock_guard<std::mutex> lock(g_mu);
    g_first = 0;
    g_count = 0;
}

extern "C" uint64_t dslhost_journal_dropped(void) {
    std::lock_guard<std::mutex> lock(g_mu);
    return g_dropped;
}
