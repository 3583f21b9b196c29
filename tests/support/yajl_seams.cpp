// Interposers for the yajl generator functions; see yajl_seams.h.
#include "support/yajl_seams.h"

#include <dlfcn.h>

#include <yajl/yajl_gen.h>

#include <cstdarg>
#include <cstring>
#include <mutex>

namespace {

// Sizes the per-call arrays in State. It relies on `free` staying the last enumerator: its value
// is 8, so there are 9 slots, and an enumerator added after it would index past their end.
constexpr int kCalls = static_cast<int>(seams::YajlCall::free) + 1;

// `at` is an absolute call number, compared with the running count, not a distance from now. The
// count is raised before the comparison, so the first call is 1 and 0 matches nothing.
struct Fault {
    unsigned at = 0;  // call number that fails; 0: none
    int status = 0;
};
struct Hook {
    unsigned at = 0;
    void (*fn)(void *) = nullptr;
    void *user = nullptr;
};

// One instance serves both the interposers and the test's controls. Every access to the fields
// holds `mutex`.
struct State {
    std::mutex mutex;
    unsigned count[kCalls] = {};
    Fault fault[kCalls];
    Hook hook[kCalls];
    bool replacing = false;
    std::string match;
    std::string replacement;
    std::string options;
};

// Built on first use, so a generator call made during static initialization still finds it
// constructed.
State &state() {
    static State s;
    return s;
}

// Counts the call; the fault's status if this call is to fail, else -1.
// Runs a hook armed for this call outside the lock.
int enter(seams::YajlCall call) {
    State &s = state();
    const int i = static_cast<int>(call);
    // Statuses are 0 or more, so -1 can stand for "no fault" and 0 is still a status that can be
    // injected.
    int result = -1;
    void (*fn)(void *) = nullptr;
    void *user = nullptr;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // A call that is to fail is counted too, so later call numbers don't shift.
        const unsigned n = ++s.count[i];
        if (s.fault[i].at == n) {
            result = s.fault[i].status;
            // A fault fires once; the next call goes through unless it is armed again.
            s.fault[i].at = 0;
        }
        if (s.hook[i].at == n) {
            fn = s.hook[i].fn;
            user = s.hook[i].user;
            s.hook[i].at = 0;
        }
    }
    // The mutex is not recursive, so a hook that calls yajl_fail or yajl_calls would deadlock
    // under the lock. This call's fault is already decided here: one armed by the hook can only
    // hit a later call.
    if (fn) fn(user);
    return result;
}

template <class Fn>
Fn real(const char *name) {
    // RTLD_NEXT starts the search after the object holding this code. A plain lookup could find
    // the interposer itself and recurse without end.
    void *sym = dlsym(RTLD_NEXT, name);
    return reinterpret_cast<Fn>(sym);
}

using alloc_fn = yajl_gen (*)(const yajl_alloc_funcs *);
using config_fn = int (*)(yajl_gen, yajl_gen_option, ...);
using free_fn = void (*)(yajl_gen);
using step_fn = yajl_gen_status (*)(yajl_gen);
using string_fn = yajl_gen_status (*)(yajl_gen, const unsigned char *, size_t);
using integer_fn = yajl_gen_status (*)(yajl_gen, long long);

// `name` must be the symbol that matches `call`, since the lookup is by text and the compiler
// can't check it. On a fault yajl isn't entered, so the generator's state stays as it was.
yajl_gen_status step(seams::YajlCall call, const char *name, yajl_gen g) {
    const int failed = enter(call);
    if (failed >= 0) return static_cast<yajl_gen_status>(failed);
    return real<step_fn>(name)(g);
}

}  // namespace

namespace seams {

void yajl_reset() {
    State &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (int i = 0; i < kCalls; ++i) {
        s.count[i] = 0;
        s.fault[i] = Fault{};
        s.hook[i] = Hook{};
    }
    // A flag of its own, because an empty `match` is a valid string to replace.
    s.replacing = false;
    s.match.clear();
    s.replacement.clear();
    s.options.clear();
}

void yajl_fail(YajlCall call, unsigned nth, int status) {
    State &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    const int i = static_cast<int>(call);
    // With 2 calls counted and nth 1, `at` becomes 3, the next call. Each kind of call has one
    // slot, so arming again overwrites a fault still pending.
    s.fault[i] = Fault{.at = s.count[i] + nth, .status = status};
}

// Holds for every matching string until the reset, unlike a fault. A second call supersedes the
// first pair.
void yajl_replace_string(const std::string &match, const std::string &replacement) {
    State &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.replacing = true;
    s.match = match;
    s.replacement = replacement;
}

void yajl_on_call(YajlCall call, unsigned nth, void (*hook)(void *), void *user) {
    State &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    const int i = static_cast<int>(call);
    // `user` is kept as a bare pointer, so what it points to must outlive the hook's run or the
    // reset.
    s.hook[i] = Hook{.at = s.count[i] + nth, .fn = hook, .user = user};
}

unsigned yajl_calls(YajlCall call) {
    State &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.count[static_cast<int>(call)];
}

std::string yajl_config_options() {
    State &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.options;
}

}  // namespace seams

extern "C" yajl_gen yajl_gen_alloc(const yajl_alloc_funcs *funcs) {
    // Any armed status gives null; its value is not used.
    if (enter(seams::YajlCall::alloc) >= 0) return nullptr;
    return real<alloc_fn>("yajl_gen_alloc")(funcs);
}

// yajl declares the option as an enum, a type that default promotion turns
// into int, and va_start after such a parameter is undefined. The seam takes
// the option as an int (the host's and the target's ABIs pass the two
// alike) under yajl's symbol name.
extern "C" int yajl_gen_config_seam(yajl_gen g, int option, ...) __asm__("yajl_gen_config");

extern "C" int yajl_gen_config_seam(yajl_gen g, int option, ...) {
    const bool failed = enter(seams::YajlCall::config) >= 0;
    const auto opt = static_cast<yajl_gen_option>(option);
    va_list ap;
    va_start(ap, option);
    const config_fn fn = real<config_fn>("yajl_gen_config");
    int rc = 0;
    std::string shown;
    // A va_list can't be handed on to a variadic function, so each option's arguments are read
    // with their own types and passed again.
    switch (opt) {
    case yajl_gen_print_callback: {
        yajl_print_t print = va_arg(ap, yajl_print_t);
        void *ctx = va_arg(ap, void *);
        shown = "print_callback";
        if (!failed) rc = fn(g, opt, print, ctx);
        break;
    }
    case yajl_gen_indent_string: {
        const char *indent = va_arg(ap, const char *);
        shown = "indent_string";
        if (!failed) rc = fn(g, opt, indent);
        break;
    }
    default: {
        int value = va_arg(ap, int);
        shown = (opt == yajl_gen_beautify ? "beautify=" : "option=") + std::to_string(value);
        if (!failed) rc = fn(g, opt, value);
        break;
    }
    }
    va_end(ap);
    State &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Recorded even when the call was failed. Beautify with 1, then an indent string, gives
    // "beautify=1,indent_string".
    s.options += (s.options.empty() ? "" : ",") + shown;
    return rc;
}

extern "C" void yajl_gen_free(yajl_gen g) {
    // The result is dropped: a fault armed here is used up, but the generator is still released.
    enter(seams::YajlCall::free);
    real<free_fn>("yajl_gen_free")(g);
}

extern "C" yajl_gen_status yajl_gen_map_open(yajl_gen g) {
    return step(seams::YajlCall::map_open, "yajl_gen_map_open", g);
}
extern "C" yajl_gen_status yajl_gen_map_close(yajl_gen g) {
    return step(seams::YajlCall::map_close, "yajl_gen_map_close", g);
}
extern "C" yajl_gen_status yajl_gen_array_open(yajl_gen g) {
    return step(seams::YajlCall::array_open, "yajl_gen_array_open", g);
}
extern "C" yajl_gen_status yajl_gen_array_close(yajl_gen g) {
    return step(seams::YajlCall::array_close, "yajl_gen_array_close", g);
}

extern "C" yajl_gen_status yajl_gen_string(yajl_gen g, const unsigned char *str, size_t len) {
    const int failed = enter(seams::YajlCall::string);
    if (failed >= 0) return static_cast<yajl_gen_status>(failed);
    bool replacing = false;
    std::string replaced;
    {
        State &s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        // Lengths are compared first, which keeps memcmp within both buffers; `str` need not end
        // in a null.
        if (s.replacing && s.match.size() == len && std::memcmp(s.match.data(), str, len) == 0)
        {
            replacing = true;
            // Copied under the lock, so a reset on another thread can't pull the bytes away while
            // yajl reads them.
            replaced = s.replacement;
        }
    }
    const string_fn fn = real<string_fn>("yajl_gen_string");
    if (replacing)
        return fn(g, reinterpret_cast<const unsigned char *>(replaced.data()), replaced.size());
    return fn(g, str, len);
}

extern "C" yajl_gen_status yajl_gen_integer(yajl_gen g, long long number) {
    const int failed = enter(seams::YajlCall::integer);
    if (failed >= 0) return static_cast<yajl_gen_status>(failed);
    return real<integer_fn>("yajl_gen_integer")(g, number);
}
