/*
 * Takes the library's yajl generator and qelipc_msg_printf calls and, by g_mode, passes them to
 * the real functions or answers generator calls from a recording. In Record mode recording_print
 * sits in front of the library's callback and fills g_document and g_pieces, while generator_call
 * notes where each call's pieces begin. Leaving Record through set_mode turns these into the
 * pointer tables that replay walks. So one whole update must run in Record mode before any in
 * Replay mode. The state is plain globals without a lock, so one thread at a time may drive it.
 */
#include "yajl_isolation.h"

#include <dlfcn.h>
#include <yajl/yajl_gen.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "qelipc.h"

namespace bench::yajl_isolation {

namespace {

// yajl itself is loaded by name: the program defines every yajl call it
// makes, so the linker leaves libyajl out of its dependencies.
void *yajl_library() {
    static void *handle = dlopen(DSLRM_BENCH_YAJL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    return handle;
}

// Looks up the function behind one that this program defines itself. RTLD_NEXT skips the program's
// own definition; a plain lookup could return that one, and the forwarding would call itself
// without end. It also serves yajl names when the library could not be opened by name.
template <class Fn>
Fn real(const char *name) {
    void *fn = std::strncmp(name, "yajl_", 5) == 0 && yajl_library() ? dlsym(yajl_library(), name)
                                                                    : dlsym(RTLD_NEXT, name);
    if (!fn) {
        std::fprintf(stderr, "bench: no %s to forward to\n", name);
        std::abort();
    }
    return reinterpret_cast<Fn>(fn);
}

struct Real {
    yajl_gen (*alloc)(const yajl_alloc_funcs *);
    int (*config)(yajl_gen, yajl_gen_option, ...);
    void (*free)(yajl_gen);
    yajl_gen_status (*map_open)(yajl_gen);
    yajl_gen_status (*map_close)(yajl_gen);
    yajl_gen_status (*array_open)(yajl_gen);
    yajl_gen_status (*array_close)(yajl_gen);
    yajl_gen_status (*string)(yajl_gen, const unsigned char *, size_t);
    yajl_gen_status (*integer)(yajl_gen, long long);
    int (*msg_printf)(qelipc_client *, const char *, const char *, ...);
};

// Resolves the whole table at the first call and keeps it; a single missing name ends the program.
const Real &real_calls() {
    static const Real r = {
        .alloc = real<decltype(Real::alloc)>("yajl_gen_alloc"),
        .config = real<decltype(Real::config)>("yajl_gen_config"),
        .free = real<decltype(Real::free)>("yajl_gen_free"),
        .map_open = real<decltype(Real::map_open)>("yajl_gen_map_open"),
        .map_close = real<decltype(Real::map_close)>("yajl_gen_map_close"),
        .array_open = real<decltype(Real::array_open)>("yajl_gen_array_open"),
        .array_close = real<decltype(Real::array_close)>("yajl_gen_array_close"),
        .string = real<decltype(Real::string)>("yajl_gen_string"),
        .integer = real<decltype(Real::integer)>("yajl_gen_integer"),
        .msg_printf = real<decltype(Real::msg_printf)>("qelipc_msg_printf"),
    };
    return r;
}

Mode g_mode = Mode::Forward;
bool g_stub_send = false;

// The library's print callback, as it configured it.
yajl_print_t g_print;
void *g_print_ctx;

// What Record kept: the document, its pieces in order, and for each
// generator call the index of its first piece (one entry more than there
// were calls). Replay walks pointers made from them once, so that it adds
// as little work as it can.
struct Piece {
    // An offset, not a pointer, because g_document may move its text as it grows.
    size_t offset;
    size_t length;
};
struct ReplayPiece {
    const char *text;
    size_t length;
};
std::vector<Piece> g_pieces;
std::vector<uint32_t> g_first_piece;
std::string g_document;
std::vector<ReplayPiece> g_replay_pieces;
std::vector<const ReplayPiece *> g_replay_calls;

size_t g_next_call;
bool g_matched = true;

// Only its address is used, as the handle that marks a generator made in Replay mode.
int g_fake_generator;

void recording_print(void *ctx, const char *text, size_t n) {
    // The piece starts at the document's current end, so it must be noted before the append.
    g_pieces.push_back({g_document.size(), n});
    g_document.append(text, n);
    g_print(ctx, text, n);
}

// Closes the recording with an end index and builds the replay tables. With first pieces 0, 1, 1
// and four pieces in all, the indexes become 0, 1, 1, 4: the second call printed nothing and the
// third printed pieces 1 to 3.
void prepare_replay() {
    g_first_piece.push_back(static_cast<uint32_t>(g_pieces.size()));
    g_replay_pieces.clear();
    for (const Piece &p : g_pieces) g_replay_pieces.push_back({g_document.data() + p.offset, p.length});
    g_replay_calls.clear();
    // Taken only once g_replay_pieces is full, since growing it could move the pieces; an index
    // equal to the count gives the end pointer.
    for (uint32_t first : g_first_piece) g_replay_calls.push_back(g_replay_pieces.data() + first);
}

yajl_gen_status replay() {
    size_t call = g_next_call++;
    // The last entry is only an end mark: four entries serve calls 0 to 2. A further call prints
    // nothing and clears g_matched, but still reports success so that the update runs on.
    if (call + 1 >= g_replay_calls.size()) {
        g_matched = false;
        return yajl_gen_status_ok;
    }
    for (const ReplayPiece *p = g_replay_calls[call], *end = g_replay_calls[call + 1]; p != end; ++p)
        g_print(g_print_ctx, p->text, p->length);
    return yajl_gen_status_ok;
}

template <class Fn, class... Args>
yajl_gen_status generator_call(Fn fn, yajl_gen g, Args... args) {
    switch (g_mode) {
    case Mode::Replay:
        return replay();
    case Mode::Record:
        // Noted before the call, so that what yajl prints during it counts as this call's pieces.
        g_first_piece.push_back(static_cast<uint32_t>(g_pieces.size()));
        return fn(g, args...);
    case Mode::Forward:
        break;
    }
    return fn(g, args...);
}

}  // namespace

void set_mode(Mode mode) {
    // Resolves the real functions now, so that the lookups do not fall into a timed loop.
    real_calls();
    if (g_mode == Mode::Record && mode != Mode::Record) prepare_replay();
    if (mode == Mode::Record) {
        g_pieces.clear();
        g_first_piece.clear();
        g_document.clear();
    }
    g_mode = mode;
}

bool replay_matched() { return g_matched; }

const std::string &recorded_document() { return g_document; }

void stub_send(bool on) { g_stub_send = on; }

}  // namespace bench::yajl_isolation

using namespace bench::yajl_isolation;

extern "C" {

yajl_gen yajl_gen_alloc(const yajl_alloc_funcs *funcs) {
    if (g_mode == Mode::Replay) {
        g_next_call = 0;
        g_matched = true;
        return reinterpret_cast<yajl_gen>(&g_fake_generator);
    }
    return real_calls().alloc(funcs);
}

int yajl_gen_config(yajl_gen g, yajl_gen_option opt, ...) {
    va_list ap;
    va_start(ap, opt);
    // yajl reports an accepted option as non-zero, so Replay, which configures nothing, answers 1.
    int rc = 1;
    if (opt == yajl_gen_print_callback) {
        auto print = va_arg(ap, yajl_print_t);
        void *ctx = va_arg(ap, void *);
        // Kept in every mode: recording_print and replay both hand their text to this callback.
        g_print = print;
        g_print_ctx = ctx;
        if (g_mode == Mode::Record) rc = real_calls().config(g, opt, recording_print, ctx);
        else if (g_mode == Mode::Forward) rc = real_calls().config(g, opt, print, ctx);
    } else if (opt == yajl_gen_indent_string) {
        const char *indent = va_arg(ap, const char *);
        if (g_mode != Mode::Replay) rc = real_calls().config(g, opt, indent);
    } else {
        int on = va_arg(ap, int);
        if (g_mode != Mode::Replay) rc = real_calls().config(g, opt, on);
    }
    va_end(ap);
    return rc;
}

void yajl_gen_free(yajl_gen g) {
    // Decided by the handle rather than by g_mode, so a real generator is still freed if the mode
    // has changed since its allocation.
    if (g != reinterpret_cast<yajl_gen>(&g_fake_generator)) real_calls().free(g);
}

yajl_gen_status yajl_gen_map_open(yajl_gen g) { return generator_call(real_calls().map_open, g); }
yajl_gen_status yajl_gen_map_close(yajl_gen g) { return generator_call(real_calls().map_close, g); }
yajl_gen_status yajl_gen_array_open(yajl_gen g) { return generator_call(real_calls().array_open, g); }
yajl_gen_status yajl_gen_array_close(yajl_gen g) {
    return generator_call(real_calls().array_close, g);
}
yajl_gen_status yajl_gen_string(yajl_gen g, const unsigned char *s, size_t n) {
    return generator_call(real_calls().string, g, s, n);
}
yajl_gen_status yajl_gen_integer(yajl_gen g, long long n) {
    return generator_call(real_calls().integer, g, n);
}

// The KPI channel's only message is "DSL %d %s"; it is passed on as made.
// Any other goes on as its formatted text.
int qelipc_msg_printf(qelipc_client *client, const char *receiver, const char *fmt, ...) {
    if (g_stub_send) return 1;
    va_list ap;
    va_start(ap, fmt);
    int rc;
    // A variable argument list cannot be handed on to another variadic function, so this known
    // format's two arguments are taken out and passed again.
    if (std::strcmp(fmt, "DSL %d %s") == 0) {
        int n = va_arg(ap, int);
        const char *text = va_arg(ap, const char *);
        rc = real_calls().msg_printf(client, receiver, fmt, n, text);
    } else {
        static char text[65536];
        std::vsnprintf(text, sizeof text, fmt, ap);
        // Sent through "%s" so that percent signs in the finished text are not read as
        // conversions.
        rc = real_calls().msg_printf(client, receiver, "%s", text);
    }
    va_end(ap);
    return rc;
}

}  // extern "C"
