// Definitions of the platform calls that the KPI tests control; see
// kpi_platform_fakes.h.
#include "kpi/kpi_platform_fakes.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "dsl_control.h"
#include "dsl_utils.h"
#include "dslhost.h"
#include "qelipc.h"
#include "vantor_config_store.h"

namespace {

// Stands between the library and the host platform: the extern "C" functions carry the platform's
// names, record their arguments, and then either answer as a test has set up or pass the call on
// through real(). The setters, getters and hooks share one State behind one mutex, so they may run
// on different threads. A setting stays until it is replaced, used up or cleared by reset(), which
// tests call between cases to forget recorded calls too.
struct Fake {
    bool on = false;
    std::string bytes;
    int len = 0;
    std::vector<kpi_fakes::DecodeCall> calls;
};

struct State {
    std::mutex mutex;
    Fake vendor;
    Fake version;
    bool hide_config = false;
    int message_result = 0;
    unsigned failing_messages = 0;
    std::vector<kpi_fakes::MessageCall> messages;
    std::vector<kpi_fakes::StoreCall> stores;
};

// Built on first use, so a hook called during static initialization of another unit still finds a
// constructed State.
State &state() {
    static State s;
    return s;
}

// Looks the name up in the objects after this one, so it finds the platform's definition; calling
// the function by name would come straight back to the hook. The platform therefore has to be a
// shared library that exports the name.
template <class Fn>
Fn real(const char *name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

// Records the call; true when the fake answers it (text and len written).
bool decode(Fake &fake, char *text, int *len, uint8_t trainedMode, uint32_t vendorId,
            const uint8_t *versionInfo) {
    std::lock_guard<std::mutex> lock(state().mutex);
    kpi_fakes::DecodeCall call{};
    call.len_on_entry = *len;
    call.text_was_zero = true;
    // Looks at no more than the length passed in, with 64 as the upper limit. A length of zero or
    // less checks nothing and leaves the flag true.
    for (int i = 0; i < *len && i < 64; ++i)
        if (text[i] != 0) call.text_was_zero = false;
    call.trainedMode = trainedMode;
    call.vendorId = vendorId;
    call.versionInfo = versionInfo;
    // Recorded before the switch is tested, so calls passed on to the platform are listed as well.
    fake.calls.push_back(call);
    if (!fake.on) return false;
    // Copies at most 64 bytes and adds no terminator. The length is set independently, so a test
    // can report 100 for a 64-byte text or -3 for "JUNK".
    std::memcpy(text, fake.bytes.data(), fake.bytes.size() < 64 ? fake.bytes.size() : 64);
    *len = fake.len;
    return true;
}

}  // namespace

namespace kpi_fakes {

void fake_vendor(const std::string &bytes, int len) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().vendor.on = true;
    state().vendor.bytes = bytes;
    state().vendor.len = len;
}

void fake_version(const std::string &bytes, int len) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().version.on = true;
    state().version.bytes = bytes;
    state().version.len = len;
}

std::vector<DecodeCall> vendor_calls() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().vendor.calls;
}

std::vector<DecodeCall> version_calls() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().version.calls;
}

void hide_global_config(bool on) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().hide_config = on;
}

// Result and count are set together, and a later call replaces both. The result may also be zero
// or positive, which keeps a message from being sent while reporting success.
void fail_messages(int result, unsigned count) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().message_result = result;
    state().failing_messages = count;
}

std::vector<MessageCall> message_calls() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().messages;
}

void reset() {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().vendor = Fake{};
    state().version = Fake{};
    state().hide_config = false;
    // With the count at zero the stored message result is no longer consulted, so it can keep its
    // old value.
    state().failing_messages = 0;
    state().messages.clear();
    state().stores.clear();
}

std::vector<StoreCall> store_calls() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().stores;
}

}  // namespace kpi_fakes

extern "C" int dsl_utils_decode_vendor_id(char *text, int *len, uint8_t trainedMode,
                                          uint32_t vendorId) {
    if (decode(state().vendor, text, len, trainedMode, vendorId, nullptr)) return 0;
    using fn = int (*)(char *, int *, uint8_t, uint32_t);
    return real<fn>("dsl_utils_decode_vendor_id")(text, len, trainedMode, vendorId);
}

extern "C" int dsl_utils_decode_vendor_version(char *text, int *len, uint8_t trainedMode,
                                               uint32_t vendorId, const uint8_t *versionInfo) {
    if (decode(state().version, text, len, trainedMode, vendorId, versionInfo)) return 0;
    using fn = int (*)(char *, int *, uint8_t, uint32_t, const uint8_t *);
    return real<fn>("dsl_utils_decode_vendor_version")(text, len, trainedMode, vendorId,
                                                       versionInfo);
}

extern "C" DslIspParameters *get_dslglobalconfig(void) {
    {
        // The lock ends with this block, so it is not held while the platform runs.
        std::lock_guard<std::mutex> lock(state().mutex);
        if (state().hide_config) return nullptr;
    }
    using fn = DslIspParameters *(*)();
    return real<fn>("get_dslglobalconfig")();
}

extern "C" int qelipc_msg_printf(qelipc_client *client, const char *receiver, const char *fmt,
                                 ...) {
    va_list ap;
    va_start(ap, fmt);
    va_list again;
    // The first vsnprintf, which only measures, uses up ap, so the second pass needs its own copy.
    va_copy(again, ap);
    const int n = std::vsnprintf(nullptr, 0, fmt, ap);
    std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    // The size includes the terminator, which lands on the string's own closing null character.
    std::vsnprintf(text.data(), text.size() + 1, fmt, again);
    va_end(again);
    va_end(ap);
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        state().messages.push_back({receiver ? receiver : "", fmt ? fmt : "", text});
        // Counts down once per call, and returning here skips the send. The message is already
        // recorded, so tests also see the failed ones.
        if (state().failing_messages > 0) {
            --state().failing_messages;
            return state().message_result;
        }
    }
    using fn = int (*)(qelipc_client *, const char *, const char *, ...);
    // A variable argument list cannot be handed on to another variadic function, so the finished
    // text is sent. The "%s" keeps percent signs in it from being read as conversions.
    return real<fn>("qelipc_msg_printf")(client, receiver, "%s", text.c_str());
}

extern "C" int vantor_SetInt(int key, uint32_t *previous, uint32_t next) {
    kpi_fakes::StoreCall call{};
    call.key = key;
    call.previous_address = previous;
    call.previous = previous ? *previous : 0;
    call.next = next;
    // The manager's view of the same block; unlike the library's lookup it
    // leaves no journal entry.
    const DslIspParameters *live = dslhost_global_config();
    call.had_block = live != nullptr;
    // Copied before the store call goes on, so a test can tell whether the block had already
    // changed by then. It reads 180 bytes, which the block must have.
    if (live) std::memcpy(call.block, live, sizeof call.block);
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        state().stores.push_back(call);
    }
    using fn = int (*)(int, uint32_t *, uint32_t);
    return real<fn>("vantor_SetInt")(key, previous, next);
}
