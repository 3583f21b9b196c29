// The generator functions as the KPI target's library sees them; see
// fuzz_yajl.h. yajl itself is reached through the next definition of each
// name, looked up once.
#include "fuzz/fuzz_yajl.h"

#include <dlfcn.h>

#include <yajl/yajl_gen.h>

#include <cstdarg>

#include "fuzz/fuzz_support.h"

namespace {

// State of the current arming. The count goes up before it is compared, so the first call is
// number 1 and an armed number of 0 matches nothing. Armed with 3, calls 1 and 2 pass through,
// call 3 fails and call 4 passes again.
unsigned g_calls;
unsigned g_armed;
int g_status;
bool g_hit;

// True when this call is the one to fail.
bool enter() {
    if (++g_calls != g_armed) return false;
    g_hit = true;
    return true;
}

template <class Fn>
Fn real(const char *name) {
    // RTLD_NEXT searches after the object holding this code. A plain lookup could find the wrapper
    // itself and recurse.
    void *sym = dlsym(RTLD_NEXT, name);
    if (!sym) fuzz::fail("no yajl function %s\n", name);
    return reinterpret_cast<Fn>(sym);
}

using step_fn = yajl_gen_status (*)(yajl_gen);

// Shared path for the calls that take only the generator. An injected failure returns without
// touching yajl, so the generator's own state stays as it was.
yajl_gen_status step(step_fn fn, yajl_gen g) {
    if (enter()) return static_cast<yajl_gen_status>(g_status);
    return fn(g);
}

}  // namespace

namespace fuzz {

void yajl_arm(unsigned nth, int status) {
    g_calls = 0;
    g_armed = nth;
    g_status = status;
    g_hit = false;
}

unsigned yajl_calls() { return g_calls; }
bool yajl_fault_hit() { return g_hit; }

}  // namespace fuzz

extern "C" {

yajl_gen yajl_gen_alloc(const yajl_alloc_funcs *funcs) {
    static auto fn = real<yajl_gen (*)(const yajl_alloc_funcs *)>("yajl_gen_alloc");
    return enter() ? nullptr : fn(funcs);
}

// yajl's signature puts an enumeration before the variable arguments; its
// values are ints, so va_start is sound here whatever clang fears.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wvarargs"
#endif
int yajl_gen_config(yajl_gen g, yajl_gen_option opt, ...) {
    static auto fn = real<int (*)(yajl_gen, yajl_gen_option, ...)>("yajl_gen_config");
    // Counted once before the switch, so each configuration call uses up one number whatever its
    // option.
    const bool failed = enter();
    va_list ap;
    va_start(ap, opt);
    int rc = 0;
    switch (opt) {
    // Variable arguments cannot be passed on as they came, so each option's arguments are taken
    // out by type and handed over again. The print callback brings two, a function and its
    // context.
    case yajl_gen_print_callback: {
        auto print = va_arg(ap, yajl_print_t);
        void *ctx = va_arg(ap, void *);
        if (!failed) rc = fn(g, opt, print, ctx);
        break;
    }
    case yajl_gen_indent_string: {
        const char *indent = va_arg(ap, const char *);
        if (!failed) rc = fn(g, opt, indent);
        break;
    }
    // The remaining options are read as one int, so an option with another argument type needs its
    // own case.
    default: {
        int value = va_arg(ap, int);
        if (!failed) rc = fn(g, opt, value);
        break;
    }
    }
    va_end(ap);
    return rc;
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

// Not counted either, so cleanup after an injected failure releases the real generator and leaves
// the call numbers alone.
void yajl_gen_free(yajl_gen g) {
    static auto fn = real<void (*)(yajl_gen)>("yajl_gen_free");
    fn(g);
}

yajl_gen_status yajl_gen_map_open(yajl_gen g) {
    static auto fn = real<step_fn>("yajl_gen_map_open");
    return step(fn, g);
}

yajl_gen_status yajl_gen_map_close(yajl_gen g) {
    static auto fn = real<step_fn>("yajl_gen_map_close");
    return step(fn, g);
}

yajl_gen_status yajl_gen_array_open(yajl_gen g) {
    static auto fn = real<step_fn>("yajl_gen_array_open");
    return step(fn, g);
}

yajl_gen_status yajl_gen_array_close(yajl_gen g) {
    static auto fn = real<step_fn>("yajl_gen_array_close");
    return step(fn, g);
}

yajl_gen_status yajl_gen_string(yajl_gen g, const unsigned char *str, size_t len) {
    static auto fn = real<yajl_gen_status (*)(yajl_gen, const unsigned char *, size_t)>(
        "yajl_gen_string");
    if (enter()) return static_cast<yajl_gen_status>(g_status);
    return fn(g, str, len);
}

yajl_gen_status yajl_gen_integer(yajl_gen g, long long number) {
    static auto fn = real<yajl_gen_status (*)(yajl_gen, long long)>("yajl_gen_integer");
    if (enter()) return static_cast<yajl_gen_status>(g_status);
    return fn(g, number);
}

}  // extern "C"
