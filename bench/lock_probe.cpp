#include "lock_probe.h"

#include <dlfcn.h>
#include <time.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dsl_shm_interface.h"

// The call driver's variants count the instructions of each hold: under
// callgrind on the host, with the target's plugin under qemu.
#if defined(DSLRM_BENCH_CALLGRIND_HOLDS)
#include <valgrind/callgrind.h>
#define DSLRM_BENCH_HOLD_BEGIN() CALLGRIND_TOGGLE_COLLECT
#define DSLRM_BENCH_HOLD_END() CALLGRIND_TOGGLE_COLLECT
#elif defined(DSLRM_BENCH_TARGET_MARKS)
#include "target/marks.h"
#define DSLRM_BENCH_HOLD_BEGIN() bench::target::mark(DSLRM_MARK_BEGIN(DSLRM_WIN_HOLDS), 0, 0)
#define DSLRM_BENCH_HOLD_END() bench::target::mark(DSLRM_MARK_END(DSLRM_WIN_HOLDS), 0, 0)
#endif

namespace bench {

#ifdef DSLRM_BENCH_HOLD_BEGIN
// Set by the call driver around its measured calls.
bool g_collect_holds;
#endif

namespace {

using LockFn = int (*)(const char *);

LockFn real(const char *name) {
    auto fn = reinterpret_cast<LockFn>(dlsym(RTLD_NEXT, name));
    if (!fn) {
        std::fprintf(stderr, "bench: no platform %s\n", name);
        std::abort();
    }
    return fn;
}

uint64_t now_ns() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

// A few slots are enough: the library has one tag per getter and two for
// the refresh. Tags are the library's string literals, so slots are first
// matched by address; texts are compared only for a tag not seen at that
// address yet.
struct Slot {
    std::atomic<const char *> tag{nullptr};
    std::atomic<uint64_t> holds{0};
    std::atomic<uint64_t> nanoseconds{0};
};
constexpr int kSlots = 16;
Slot g_slots[kSlots];

Slot *slot_for(const char *tag) {
    for (Slot &s : g_slots)
        if (s.tag.load(std::memory_order_acquire) == tag) return &s;
    for (Slot &s : g_slots) {
        const char *t = s.tag.load(std::memory_order_acquire);
        if (t == tag || (t && std::strcmp(t, tag) == 0)) return &s;
        if (!t) {
            const char *expected = nullptr;
            if (s.tag.compare_exchange_strong(expected, tag)) return &s;
            if (expected == tag || std::strcmp(expected, tag) == 0) return &s;
        }
    }
    return nullptr;
}

thread_local uint64_t t_locked_at;

#ifdef DSLRM_BENCH_HOLD_BEGIN
// A getter's hold, not one of the refresh's (whose tags are the refresh
// functions' names).
bool collected(const char *tag) {
    return g_collect_holds && tag && std::strncmp(tag, "qelDslRemoteMgmtIf", 18) != 0;
}
#endif

}  // namespace

HoldTotals hold_totals(const char *tag) {
    Slot *s = slot_for(tag);
    if (!s) return {0, 0};
    return {s->holds.load(), s->nanoseconds.load()};
}

}  // namespace bench

extern "C" int dsl_shared_memory_interface_reader_lock(const char *tag) {
    static const bench::LockFn lock = bench::real("dsl_shared_memory_interface_reader_lock");
    int rc = lock(tag);
    bench::t_locked_at = bench::now_ns();
#ifdef DSLRM_BENCH_HOLD_BEGIN
    if (bench::collected(tag)) DSLRM_BENCH_HOLD_BEGIN();
#endif
    return rc;
}

extern "C" int dsl_shared_memory_interface_reader_unlock(const char *tag) {
    static const bench::LockFn unlock = bench::real("dsl_shared_memory_interface_reader_unlock");
#ifdef DSLRM_BENCH_HOLD_BEGIN
    if (bench::collected(tag)) DSLRM_BENCH_HOLD_END();
#endif
    uint64_t held = bench::now_ns() - bench::t_locked_at;
    if (tag) {
        if (bench::Slot *s = bench::slot_for(tag)) {
            s->holds.fetch_add(1, std::memory_order_relaxed);
            s->nanoseconds.fetch_add(held, std::memory_order_relaxed);
        }
    }
    return unlock(tag);
}
