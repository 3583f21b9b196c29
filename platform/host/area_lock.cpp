// The area's reader/writer lock, shared by every process that maps the area.
//
// It is made of words that name their holders: the writer word holds the
// writing process's pid, each reader slot a reading process's pid. A waiter
// that has waited a while asks whether the holder still runs, and clears the
// word of one that has died, so a process killed inside its section stops
// nobody for longer than a look. No wait lasts longer than kLockWaitMs.
//
// A pid alone does not name a process for long: once its holder has died,
// another process (another user's, whose signals this one may not send) can
// take it. So each word has a start tag beside it, when its holder started
// (from /proc/PID/stat), written after the word is taken and cleared before
// it is let go; a process whose start differs from the tag is not the
// holder. A tag of 0 (not written yet, or no /proc) leaves the pid's answer.
//
// Entry is the two-sided check of Dekker's algorithm, on sequentially
// consistent atomics: a reader first marks its slot, then looks at the writer
// word; a writer first sets the writer word, then looks at the slots. Either
// the reader sees the writer and steps back, or the writer sees the reader
// and waits for it to leave. A reader that steps back keeps its slot, marked
// waiting: waiting readers do not hold the writer off, and a writer about to
// enter gives them a moment first, so that a writer that locks again at once
// cannot starve them.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// What /proc/PID/stat says of a process.
struct ProcStat {
    bool read;      // false: no /proc entry could be read
    char state;
    uint32_t tag;   // start tag, 0 when unreadable
};

// The start time (field 22, clock ticks after boot) as a tag: its low 32
// bits, never 0, which means unknown.
uint32_t tag_of(unsigned long long start) {
    uint32_t t = static_cast<uint32_t>(start);
    return t ? t : 1;
}

// Read relative to a descriptor of /proc, never by a path naming this
// process: an emulator (qemu-user) answers those itself, with a start time
// of its own that others, who read the kernel's, would not match.
ProcStat proc_stat(uint32_t pid) {
    int proc = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (proc < 0) return {false, 0, 0};
    char leaf[24];
    std::snprintf(leaf, sizeof leaf, "%u/stat", pid);
    int fd = openat(proc, leaf, O_RDONLY | O_CLOEXEC);
    close(proc);
    if (fd < 0) return {false, 0, 0};
    char text[512];
    ssize_t got = read(fd, text, sizeof text - 1);
    close(fd);
    size_t n = got > 0 ? static_cast<size_t>(got) : 0;
    text[n] = '\0';
    // "pid (comm) S f4 ... f22 ...": the fields follow the last ')'.
    const char *close = std::strrchr(text, ')');
    if (!close || close[1] != ' ' || !close[2]) return {true, 0, 0};
    ProcStat st{true, close[2], 0};
    const char *p = close + 2;
    for (int field = 3; field < 22 && p; ++field) {
        p = std::strchr(p, ' ');
        if (p) ++p;
    }
    if (p && *p >= '0' && *p <= '9') st.tag = tag_of(std::strtoull(p, nullptr, 10));
    return st;
}

// This process's pid and start tag, asked of the system once (getpid is a
// system call, and the lock is taken for every record); forgotten in a
// forked child.
uint32_t g_pid;
uint32_t g_tag;

void forget_pid() { __atomic_store_n(&g_pid, 0u, __ATOMIC_RELAXED); }

uint32_t self() {
    uint32_t pid = __atomic_load_n(&g_pid, __ATOMIC_ACQUIRE);
    if (pid) return pid;
    static bool registered;
    if (!__atomic_exchange_n(&registered, true, __ATOMIC_ACQ_REL)) pthread_atfork(nullptr, nullptr, forget_pid);
    pid = static_cast<uint32_t>(getpid());
    __atomic_store_n(&g_tag, proc_stat(pid).tag, __ATOMIC_RELAXED);
    __atomic_store_n(&g_pid, pid, __ATOMIC_RELEASE);
    return pid;
}

uint32_t self_tag() {
    self();
    return __atomic_load_n(&g_tag, __ATOMIC_RELAXED);
}

// Whether the process `pid`, started at `tag` (0: whenever), runs: a
// zombie, a pid that is gone or one that another process has taken since
// holds nothing.
bool runs(uint32_t pid, uint32_t tag) {
    if (kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return false;
    ProcStat st = proc_stat(pid);
    if (!st.read) return true;  // no /proc: kill's answer stands
    if (st.state == 'Z' || st.state == 'X') return false;
    return tag == 0 || st.tag == 0 || st.tag == tag;
}

// Clears a holder's word (and its tag) whose process has died; whether the
// word is free now.
bool clear_if_dead(uint32_t *word, uint32_t *tag, uint32_t mask) {
    uint32_t v = load(word);
    if (v == 0) return true;
    uint32_t t = load(tag);
    if (runs(v & mask, t)) return false;
    if (!swap_if(word, v, 0)) return load(word) == 0;
    swap_if(tag, t, 0);  // unless the word's next holder wrote its own already
    return true;
}

bool clear_reader_if_dead(dslhost::AreaHeader *h, unsigned i) {
    return clear_if_dead(&h->readers[i], &h->reader_started[i], ~dslhost::kReaderWaiting);
}

// Clears the writer word of a writer that has died.
void clear_writer_if_dead(dslhost::AreaHeader *h) {
    uint32_t w = load(&h->writer);
    if (w != 0 && w != self()) clear_if_dead(&h->writer, &h->writer_started, ~0u);
}

// A reader slot or the writer word, taken: its holder's tag beside it.
// Let go: the tag first, so that nobody judges the next holder by it.
bool take(uint32_t *word, uint32_t *tag, uint32_t me) {
    if (!swap_if(word, 0, me)) return false;
    store(tag, self_tag());
    return true;
}

void let_go(uint32_t *word, uint32_t *tag) {
    store(tag, 0);
    store(word, 0);
}

}  // namespace

namespace dslhost {

int reader_enter(AreaHeader *h) {
    const uint32_t me = self();
    // The common case first, without a clock: a free slot and no writer.
    for (unsigned i = 0; i < kReaderSlots; ++i) {
        if (!take(&h->readers[i], &h->reader_started[i], me)) continue;
        if (load(&h->writer) == 0) return static_cast<int>(i);
        let_go(&h->readers[i], &h->reader_started[i]);
        break;
    }
    uint64_t start = timer_ms();
    int slot = -1;
    for (unsigned round = 0;; ++round) {
        uint64_t waited = timer_ms() - start;
        bool look = waited >= kLookAfterMs;
        if (slot < 0) {
            for (unsigned i = 0; i < kReaderSlots && slot < 0; ++i)
                if (take(&h->readers[i], &h->reader_started[i], me)) slot = static_cast<int>(i);
            if (slot < 0 && look)
                for (unsigned i = 0; i < kReaderSlots; ++i) clear_reader_if_dead(h, i);
        } else {
            store(&h->readers[slot], me);
        }
        if (slot >= 0) {
            if (load(&h->writer) == 0) return slot;
            store(&h->readers[slot], me | kReaderWaiting);
            if (look) clear_writer_if_dead(h);
        }
        if (waited >= static_cast<uint64_t>(kLockWaitMs)) {
            if (slot >= 0) let_go(&h->readers[slot], &h->reader_started[slot]);
            errno = ETIMEDOUT;
            return -1;
        }
        lock_pause(round);
    }
}

void reader_leave(AreaHeader *h, int slot) {
    if (slot >= 0 && static_cast<unsigned>(slot) < kReaderSlots) let_go(&h->readers[slot], &h->reader_started[slot]);
}

int writer_enter(AreaHeader *h, unsigned budget_ms, uint64_t waited_before) {
    const uint32_t me = self();
    uint64_t start = timer_ms();
    // Since the caller's first try: when to look at the holders.
    const uint64_t first = start - waited_before;
    // Readers that wait go first, for a moment.
    for (unsigned round = 0; timer_ms() - start < kGraceMs; ++round) {
        bool waiting = false;
        for (unsigned i = 0; i < kReaderSlots && !waiting; ++i) waiting = (load(&h->readers[i]) & kReaderWaiting) != 0;
        if (!waiting) break;
        lock_pause(round);
    }
    if (timer_ms() - start >= kGraceMs)
        for (unsigned i = 0; i < kReaderSlots; ++i)
            if (load(&h->readers[i]) & kReaderWaiting) clear_reader_if_dead(h, i);
    for (unsigned round = 0;; ++round) {
        uint64_t now = timer_ms();
        if (take(&h->writer, &h->writer_started, me)) break;
        if (now - first >= kLookAfterMs) clear_writer_if_dead(h);
        if (now - start >= budget_ms) {
            errno = ETIMEDOUT;
            return -1;
        }
        lock_pause(round);
    }
    for (unsigned round = 0;; ++round) {
        uint64_t now = timer_ms();
        bool held = false;
        for (unsigned i = 0; i < kReaderSlots; ++i) {
            uint32_t v = load(&h->readers[i]);
            if (v == 0 || (v & kReaderWaiting)) continue;
            if (now - first >= kLookAfterMs && clear_reader_if_dead(h, i)) continue;
            held = true;
        }
        if (!held) return 0;
        if (now - start >= budget_ms) {
            let_go(&h->writer, &h->writer_started);
            errno = ETIMEDOUT;
            return -1;
        }
        lock_pause(round);
    }
}

void writer_leave(AreaHeader *h) { let_go(&h->writer, &h->writer_started); }

uint32_t start_tag_of(unsigned long long start) { return tag_of(start); }

void lock_pause(unsigned round) {
    long ns = round < 5 ? 20000L << round : 1000000L;
    struct timespec t = {0, ns};
    nanosleep(&t, nullptr);
}

}  // namespace dslhost
