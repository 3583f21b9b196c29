// Interposers for clock_gettime, time, read, fopen and the reader lock; see
// seams.h.
#include "support/seams.h"

#include "dsl_shm_interface.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

// The clock functions test the flag first and read the values behind it only when it is set, so
// the setters store the flag last.
std::atomic<bool> g_mono_set{false};
std::atomic<bool> g_mono_ticking{false};
std::atomic<uint64_t> g_mono_ms{0};
std::atomic<uint64_t> g_mono_base_ns{0};  // real time when set, for ticking

std::atomic<bool> g_wall_set{false};
std::atomic<time_t> g_wall{0};

// -2 is neither a descriptor nor the -1 that stands for event descriptors, so it matches no read.
std::atomic<int> g_eagain_fd{-2};
std::atomic<unsigned> g_eagain_left{0};

// Plain arrays: fopen may run before any constructor of this file.
std::atomic<bool> g_fopen_set{false};
char g_fopen_path[512];
char g_fopen_instead[512];
std::atomic<unsigned> g_fopen_redirected{0};

// Tags are compared whole; an empty tag matches any.
std::atomic<unsigned> g_lock_fail_left{0};
char g_lock_fail_tag[128];
std::atomic<void (*)(void *)> g_after_unlock{nullptr};
void *g_after_unlock_user;
char g_after_unlock_tag[128];

// A null tag matches only an empty want, and strcmp is never given the null.
bool tag_matches(const char *want, const char *tag) {
    return want[0] == '\0' || (tag && std::strcmp(want, tag) == 0);
}

using reader_lock_fn = int (*)(const char *);

// RTLD_NEXT looks past this definition to the next one in search order; a call by name would come
// back to the interposer below. The lookup waits for the first call, so it needs no constructor of
// this file.
reader_lock_fn real_reader_lock() {
    static reader_lock_fn fn =
        reinterpret_cast<reader_lock_fn>(dlsym(RTLD_NEXT, "dsl_shared_memory_interface_reader_lock"));
    return fn;
}
reader_lock_fn real_reader_unlock() {
    static reader_lock_fn fn =
        reinterpret_cast<reader_lock_fn>(dlsym(RTLD_NEXT, "dsl_shared_memory_interface_reader_unlock"));
    return fn;
}

using clock_gettime_fn = int (*)(clockid_t, struct timespec *);
using time_fn = time_t (*)(time_t *);
using read_fn = ssize_t (*)(int, void *, size_t);
using fopen_fn = FILE *(*)(const char *, const char *);

clock_gettime_fn real_clock_gettime() {
    static clock_gettime_fn fn =
        reinterpret_cast<clock_gettime_fn>(dlsym(RTLD_NEXT, "clock_gettime"));
    return fn;
}
time_fn real_time() {
    static time_fn fn = reinterpret_cast<time_fn>(dlsym(RTLD_NEXT, "time"));
    return fn;
}
read_fn real_read() {
    static read_fn fn = reinterpret_cast<read_fn>(dlsym(RTLD_NEXT, "read"));
    return fn;
}

fopen_fn real_fopen() {
    static fopen_fn fn = reinterpret_cast<fopen_fn>(dlsym(RTLD_NEXT, "fopen"));
    return fn;
}

// Goes round the armed clock, so ticking measures real time even while CLOCK_MONOTONIC is
// overridden.
uint64_t real_mono_ns() {
    struct timespec ts {};
    real_clock_gettime()(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

}  // namespace

// Descriptors handed out by the event service, known to the host platform.
extern "C" int dslhost_is_event_fd(int fd) __attribute__((weak));

namespace seams {

void set_monotonic_ms(uint64_t ms, bool ticking) {
    g_mono_ms = ms;
    g_mono_base_ns = real_mono_ns();
    g_mono_ticking = ticking;
    g_mono_set = true;
}
void clear_monotonic() { g_mono_set = false; }

void set_wall_clock(time_t t) {
    g_wall = t;
    g_wall_set = true;
}
void clear_wall_clock() { g_wall_set = false; }

// The count is stored after the descriptor because read looks at the count first: with none left
// over, a read that sees it finds the new descriptor.
void fail_reads_with_eagain(int fd, unsigned n) {
    g_eagain_fd = fd;
    g_eagain_left = n;
}
unsigned eagain_reads_left() { return g_eagain_left; }

void redirect_fopen(const char *path, const char *instead) {
    // Disarmed while the buffers change, so an fopen that starts meanwhile skips the comparison
    // with a half-written path. Each buffer holds 511 characters and the terminator.
    g_fopen_set = false;
    std::snprintf(g_fopen_path, sizeof g_fopen_path, "%s", path);
    std::snprintf(g_fopen_instead, sizeof g_fopen_instead, "%s", instead);
    g_fopen_redirected = 0;
    g_fopen_set = true;
}
void clear_fopen() { g_fopen_set = false; }
unsigned redirected_fopens() { return g_fopen_redirected; }

void fail_reader_locks(const char *tag, unsigned n) {
    g_lock_fail_left = 0;
    std::snprintf(g_lock_fail_tag, sizeof g_lock_fail_tag, "%s", tag ? tag : "");
    g_lock_fail_left = n;
}
unsigned reader_lock_failures_left() { return g_lock_fail_left; }

// The function pointer is itself the armed flag: cleared first, and stored after the tag and user
// it goes with. A null fn leaves the seam disarmed.
void after_reader_unlock(const char *tag, void (*fn)(void *), void *user) {
    g_after_unlock = nullptr;
    std::snprintf(g_after_unlock_tag, sizeof g_after_unlock_tag, "%s", tag ? tag : "");
    g_after_unlock_user = user;
    g_after_unlock = fn;
}

}  // namespace seams

extern "C" int clock_gettime(clockid_t id, struct timespec *ts) {
    // Other clock ids keep real time, even with a wall clock set, since that changes time() alone.
    if (id == CLOCK_MONOTONIC && g_mono_set) {
        uint64_t ms = g_mono_ms;
        // Set to 5000 ms and read 20 ms later while ticking, this gives 5,020,000,000 ns: tv_sec 5
        // and tv_nsec 20,000,000. Without ticking it stays at 5 s.
        uint64_t extra_ns = g_mono_ticking ? real_mono_ns() - g_mono_base_ns : 0;
        uint64_t ns = ms * 1000000ull + extra_ns;
        ts->tv_sec = static_cast<time_t>(ns / 1000000000ull);
        ts->tv_nsec = static_cast<long>(ns % 1000000000ull);
        return 0;
    }
    return real_clock_gettime()(id, ts);
}

extern "C" time_t time(time_t *out) {
    if (g_wall_set) {
        time_t t = g_wall;
        if (out) *out = t;
        return t;
    }
    return real_time()(out);
}

extern "C" ssize_t read(int fd, void *buf, size_t n) {
    if (g_eagain_left > 0) {
        int want = g_eagain_fd;
        // The weak symbol is null in a program that does not link the host platform; then -1
        // matches nothing.
        bool match = want == fd || (want == -1 && dslhost_is_event_fd && dslhost_is_event_fd(fd));
        if (match) {
            unsigned left = g_eagain_left;
            // Claims one failure. A failed exchange reloads left, so when two threads race for the
            // last one, the loser sees 0 and does the real read.
            while (left > 0 && !g_eagain_left.compare_exchange_weak(left, left - 1)) {
            }
            if (left > 0) {
                errno = EAGAIN;
                return -1;
            }
        }
    }
    return real_read()(fd, buf, n);
}

extern "C" FILE *fopen(const char *path, const char *mode) {
    if (g_fopen_set && path && std::strcmp(path, g_fopen_path) == 0) {
        ++g_fopen_redirected;
        return real_fopen()(g_fopen_instead, mode);
    }
    return real_fopen()(path, mode);
}

extern "C" int dsl_shared_memory_interface_reader_lock(const char *tag) {
    // The tag is compared before a failure is claimed, so locks with other tags use none up.
    if (g_lock_fail_left > 0 && tag_matches(g_lock_fail_tag, tag)) {
        unsigned left = g_lock_fail_left;
        while (left > 0 && !g_lock_fail_left.compare_exchange_weak(left, left - 1)) {
        }
        if (left > 0) {
            errno = ETIMEDOUT;
            return -1;
        }
    }
    return real_reader_lock()(tag);
}

extern "C" int dsl_shared_memory_interface_reader_unlock(const char *tag) {
    const int rc = real_reader_unlock()(tag);
    void (*fn)(void *) = g_after_unlock;
    // The exchange disarms the hook before it runs, so two threads unlocking together run it once,
    // and it may unlock with the same tag without calling itself again. A failed unlock does not
    // hold it back.
    if (fn && tag_matches(g_after_unlock_tag, tag) && g_after_unlock.compare_exchange_strong(fn, nullptr))
        fn(g_after_unlock_user);
    return rc;
}
