// The DSL manager side's writer lock on the area: one writer thread of this
// process at a time, then the area's writer word (area_lock.cpp), each wait
// bounded; and the refresh, which writes under it.
#include <cerrno>
#include <cstring>
#include <mutex>
#include <shared_mutex>

#include "area_view.h"

using dslhost::ensure_view;
using dslhost::g_view;
using dslhost::g_view_mu;
using dslhost::view_header;
using dslhost::view_intact;

namespace {

// Writer lock depth of this thread, so the write helpers may also be called
// while a refresh function or a test already holds the writer lock; and the
// header it locked.
thread_local int t_write_depth;
thread_local dslhost::AreaHeader *t_write_hdr;
// The writers among this process's threads, one at a time: the area's writer
// word names a process, not a thread. Taken by polling, bounded like every
// wait on the lock (a plain mutex: the sanitizers see every lock of it).
std::mutex g_writers;

bool take_writers(unsigned budget_ms) {
    uint64_t start = dslhost::timer_ms();
    for (unsigned round = 0; !g_writers.try_lock(); ++round) {
        if (dslhost::timer_ms() - start >= budget_ms) return false;
        dslhost::lock_pause(round);
    }
    return true;
}

void stamp_all_ports_locked() {
    uint32_t now = dslhost_now_ms();
    for (unsigned p = 0; p < g_view.ports; ++p)
        std::memcpy(g_view.blocks + size_t{p} * DSL_SHM_PORT_BLOCK_SIZE + DSL_SHM_OFF_LAST_UPDATE_MS,
                    &now, sizeof now);
}

}  // namespace

namespace dslhost {

Refresh try_refresh(dslhost_refresh_fn fn, void *user, uint64_t waited_before) {
    if (!ensure_view()) return Refresh::Failed;
    // The writer lock first, then the view's mutex, in the order of every
    // writer that calls the port helpers under the writer lock; the other
    // order could deadlock against them. Shared: the refresh function may use
    // the port helpers, and the view must not be unmapped under it.
    if (write_lock_within(kRefreshTryMs, waited_before) != 0)
        return errno == ETIMEDOUT ? Refresh::Busy : Refresh::Failed;
    {
        std::shared_lock<std::shared_mutex> lock(g_view_mu);
        if (g_view.base) {
            if (fn)
                fn(user);
            else
                stamp_all_ports_locked();
        }
    }
    dslhost_write_unlock();
    return Refresh::Done;
}

int write_lock_within(unsigned budget_ms, uint64_t waited_before) {
    if (t_write_depth > 0) {
        ++t_write_depth;
        return 0;
    }
    AreaHeader *h = view_header();
    if (!h) {
        errno = ENOENT;
        return -1;
    }
    if (!take_writers(budget_ms)) {
        errno = ETIMEDOUT;
        return -1;
    }
    if (!view_intact()) {
        g_writers.unlock();
        errno = ENXIO;
        return -1;
    }
    if (dslhost::writer_enter(h, budget_ms, waited_before) != 0) {
        int e = errno;
        g_writers.unlock();
        errno = e;
        return -1;
    }
    t_write_depth = 1;
    t_write_hdr = h;
    return 0;
}

}  // namespace dslhost

using dslhost::AreaHeader;

extern "C" int dslhost_write_lock(void) { return dslhost::write_lock_within(dslhost::kLockWaitMs, 0); }

extern "C" int dslhost_lock_plant(int writer, long pid, unsigned long long started) {
    AreaHeader *h = view_header();
    if (!h || pid <= 0 || pid >= 1L << 22) {
        errno = h ? EINVAL : ENOENT;
        return -1;
    }
    uint32_t tag = started ? dslhost::start_tag_of(started) : 0;
    uint32_t word = static_cast<uint32_t>(pid);
    uint32_t none = 0;
    if (writer) {
        if (!__atomic_compare_exchange_n(&h->writer, &none, word, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST)) {
            errno = EBUSY;
            return -1;
        }
        dslhost::atomic_store(&h->writer_started, tag);
        return 0;
    }
    for (unsigned i = 0; i < dslhost::kReaderSlots; ++i) {
        none = 0;
        if (__atomic_compare_exchange_n(&h->readers[i], &none, word, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST)) {
            dslhost::atomic_store(&h->reader_started[i], tag);
            return 0;
        }
    }
    errno = EBUSY;
    return -1;
}

extern "C" void dslhost_write_unlock(void) {
    if (t_write_depth == 0) return;
    if (--t_write_depth == 0) {
        dslhost::atomic_add(&t_write_hdr->generation, 1);
        dslhost::writer_leave(t_write_hdr);
        t_write_hdr = nullptr;
        g_writers.unlock();
    }
}
