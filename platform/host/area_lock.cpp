// The area's reader/writer lock, shared by every process that maps the area.
//
// It is made of words that name their holders: the writer word holds the
// writing process's pid, each reader slot a reading process's pid. A waiter
// that has waited a while asks whether the holder still runs, and clears the
// word of one that has died, so a process killed inside its section stops
// nobody for longer than a look. No wait lasts longer than kLockWaitMs.
//
// Entry is the two-sided check of Dekker's algorithm, on sequentially
// consistent atomics: a reader first marks its slot, then looks at the writer
// word; a writer first sets the writer word, then looks at the slots. Either
// the reader sees the writer and steps back, or the writer sees the reader
// and waits for it to leave. A reader that steps back keeps its slot, marked
// waiting: waiting readers do not hold the writer off, and a writer about to
// enter gives them a moment first, so that a writer that locks again at once
// cannot starve them.
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "host_internal.h"

namespace {

constexpr uint64_t kLookAfterMs = 20;  // waiting this long, a waiter checks the holder
constexpr uint64_t kGraceMs = 2;      // how long a writer lets waiting readers in first

uint32_t load(const uint32_t *p) { return __atomic_load_n(p, __ATOMIC_SEQ_CST); }
void store(uint32_t *p, uint32_t v) { __atomic_store_n(p, v, __ATOMIC_SEQ_CST); }
bool swap_if(uint32_t *p, uint32_t expected, uint32_t v) {
    return __atomic_compare_exchange_n(p, &expected, v, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
}

// This process's pid, asked of the system once (getpid is a system call,
// and the lock is taken for every record); forgotten in a forked child.
uint32_t g_pid;

void forget_pid() { __atomic_store_n(&g_pid, 0u, __ATOMIC_RELAXED); }

uint32_t self() {
    uint32_t pid = __atomic_load_n(&g_pid, __ATOMIC_RELAXED);
    if (pid) return pid;
    static bool registered;
    if (!__atomic_exchange_n(&registered, true, __ATOMIC_ACQ_REL)) pthread_atfork(nullptr, nullptr, forget_pid);
    pid = static_cast<uint32_t>(getpid());
    __atomic_store_n(&g_pid, pid, __ATOMIC_RELAXED);
    return pid;
}

// Whether the process runs: a zombie or a pid that is gone holds nothing.
bool runs(uint32_t pid) {
    if (kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return false;
    char path[40];
    std::snprintf(path, sizeof path, "/proc/%u/stat", pid);
    FILE *f = std::fopen(path, "re");
    if (!f) return true;  // no /proc: kill's answer stands
    char text[512];
    size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    text[n] = '\0';
    // "pid (comm) S ...": the state follows the last ')'.
    std::string s(text);
    size_t close = s.rfind(')');
    if (close == std::string::npos || close + 2 >= s.size()) return true;
    char state = s[close + 2];
    return state != 'Z' && state != 'X';
}

// Clears a slot whose process has died; whether the slot is free now.
bool clear_if_dead(uint32_t *slot) {
    uint32_t v = load(slot);
    if (v == 0) return true;
    if (runs(v & ~dslhost::kReaderWaiting)) return false;
    return swap_if(slot, v, 0) || load(slot) == 0;
}

// Clears the writer word of a writer that has died.
void clear_writer_if_dead(dslhost::AreaHeader *h) {
    uint32_t w = load(&h->writer);
    if (w != 0 && w != self() && !runs(w)) swap_if(&h->writer, w, 0);
}

}  // namespace

namespace dslhost {

int reader_enter(AreaHeader *h) {
    const uint32_t me = self();
    // The common case first, without a clock: a free slot and no writer.
    for (unsigned i = 0; i < kReaderSlots; ++i) {
        if (!swap_if(&h->readers[i], 0, me)) continue;
        if (load(&h->writer) == 0) return static_cast<int>(i);
        store(&h->readers[i], 0);
        break;
    }
    uint64_t start = timer_ms();
    int slot = -1;
    for (unsigned round = 0;; ++round) {
        uint64_t waited = timer_ms() - start;
        bool look = waited >= kLookAfterMs;
        if (slot < 0) {
            for (unsigned i = 0; i < kReaderSlots && slot < 0; ++i)
                if (swap_if(&h->readers[i], 0, me)) slot = static_cast<int>(i);
            if (slot < 0 && look)
                for (unsigned i = 0; i < kReaderSlots; ++i) clear_if_dead(&h->readers[i]);
        } else {
            store(&h->readers[slot], me);
        }
        if (slot >= 0) {
            if (load(&h->writer) == 0) return slot;
            store(&h->readers[slot], me | kReaderWaiting);
            if (look) clear_writer_if_dead(h);
        }
        if (waited >= static_cast<uint64_t>(kLockWaitMs)) {
            if (slot >= 0) store(&h->readers[slot], 0);
            errno = ETIMEDOUT;
            return -1;
        }
        lock_pause(round);
    }
}

void reader_leave(AreaHeader *h, int slot) {
    if (slot >= 0 && static_cast<unsigned>(slot) < kReaderSlots) store(&h->readers[slot], 0);
}

int writer_enter(AreaHeader *h) {
    const uint32_t me = self();
    uint64_t start = timer_ms();
    // Readers that wait go first, for a moment.
    for (unsigned round = 0; timer_ms() - start < kGraceMs; ++round) {
        bool waiting = false;
        for (unsigned i = 0; i < kReaderSlots && !waiting; ++i) waiting = (load(&h->readers[i]) & kReaderWaiting) != 0;
        if (!waiting) break;
        lock_pause(round);
    }
    if (timer_ms() - start >= kGraceMs)
        for (unsigned i = 0; i < kReaderSlots; ++i)
            if (load(&h->readers[i]) & kReaderWaiting) clear_if_dead(&h->readers[i]);
    for (unsigned round = 0;; ++round) {
        uint64_t waited = timer_ms() - start;
        if (swap_if(&h->writer, 0, me)) break;
        if (waited >= kLookAfterMs) clear_writer_if_dead(h);
        if (waited >= static_cast<uint64_t>(kLockWaitMs)) {
            errno = ETIMEDOUT;
            return -1;
        }
        lock_pause(round);
    }
    for (unsigned round = 0;; ++round) {
        uint64_t waited = timer_ms() - start;
        bool held = false;
        for (unsigned i = 0; i < kReaderSlots; ++i) {
            uint32_t v = load(&h->readers[i]);
            if (v == 0 || (v & kReaderWaiting)) continue;
            if (waited >= kLookAfterMs && clear_if_dead(&h->readers[i])) continue;
            held = true;
        }
        if (!held) return 0;
        if (waited >= static_cast<uint64_t>(kLockWaitMs)) {
            store(&h->writer, 0);
            errno = ETIMEDOUT;
            return -1;
        }
        lock_pause(round);
    }
}

void writer_leave(AreaHeader *h) { store(&h->writer, 0); }

void lock_pause(unsigned round) {
    long ns = round < 5 ? 20000L << round : 1000000L;
    struct timespec t = {0, ns};
    nanosleep(&t, nullptr);
}

}  // namespace dslhost
