// The fuzz targets' input reader, guarded memory and stub platform.
//
// The stub implements every platform function the library links against
// without sockets or a DSL manager: the area and the global configuration
// are guarded buffers that the input fills, the event service hands out a
// descriptor at end of file (or refuses), the IPC service records what is
// sent, the decodes give back what the input says. It also checks the
// library's side of each contract: locks released, handles given back,
// stamps inside the area, decode texts cleared and sized as agreed.
#include "fuzz/fuzz_support.h"

#include "fuzz/fuzz_controls.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dsl_control.h"
#include "dsl_shm_interface.h"
#include "dsl_utils.h"
#include "frame/frame.h"
#include "qel_event.h"
#include "system_mode.h"
#include "vantor_config_store.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer through this macro, Clang through __has_feature. The second test
// is nested because a compiler without __has_feature could not parse the call in an #elif.
#define DSL_FUZZ_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DSL_FUZZ_ASAN 1
#endif
#endif
#ifdef DSL_FUZZ_ASAN
#include <sanitizer/asan_interface.h>
#endif

// Completes the client type so that a static object of it can exist. The stub compares the
// object's address and does not read the member.
struct qelipc_client {
    int unused;
};

namespace fuzz {
namespace {

// State of the current run, shared by the run functions and the platform functions below.
// begin_run replaces both structs, so a reference from settings() or seen() stays valid, but its
// contents start over.
Settings g_settings;
Seen g_seen;
qelipc_client g_client;
// Positive, so it cannot be confused with the 0 or -1 of a registration that did not succeed.
constexpr int kHandle = 7;
// True between a successful registration and its release. It sits outside Seen, so begin_run has
// to reset it separately.
bool g_handleLive = false;

// A pipe whose writer is gone: poll always finds it readable, read gives 0.
int closed_descriptor() {
    // Opened once and handed out in each run; the stub keeps the read end open for the life of the
    // process.
    static int fd = -1;
    if (fd < 0) {
        int p[2];
        if (pipe(p) != 0) fail("pipe: %s\n", std::strerror(errno));
        close(p[1]);
        fd = p[0];
    }
    return fd;
}

GuardedRegion &area_region() {
    static GuardedRegion r(kAreaSize);
    return r;
}

// True when the n bytes at p lie wholly inside the area. Testing n against kAreaSize first keeps
// the unsigned subtraction from wrapping: with n = 4 the last accepted offset is kAreaSize - 4.
// Without an area the answer is false.
bool in_area(const void *p, size_t n) {
    const auto *b = static_cast<const uint8_t *>(p);
    const uint8_t *area = g_settings.area;
    return area && b >= area && n <= kAreaSize && b - area <= static_cast<ptrdiff_t>(kAreaSize - n);
}

// Common body of both decode stubs. It checks the caller's side first, then copies in the text the
// settings give. *len is the capacity on entry and becomes lenAfter, which need not match the
// number of bytes copied, so the library meets lengths that disagree with the text.
int decode(char *text, int *len, const Decode &d) {
    ++g_seen.decodeCalls;
    FUZZ_EXPECT(text && len, "decode without a text or a length");
    FUZZ_EXPECT(*len == 64, "decode asked with a capacity of %d, not 64", *len);
    for (int i = 0; i < *len; ++i) FUZZ_EXPECT(text[i] == 0, "decode text not cleared at %d", i);
    size_t n = d.text.size() < static_cast<size_t>(*len) ? d.text.size() : static_cast<size_t>(*len);
    std::memcpy(text, d.text.data(), n);
    *len = d.lenAfter;
    // Success depends on the reported length alone: lenAfter 1 gives 0, while 0 or a negative
    // value gives -1 even though text was written.
    return d.lenAfter >= 1 ? 0 : -1;
}

}  // namespace

void fail(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::fputs("fuzz check failed: ", stderr);
    std::vfprintf(stderr, fmt, ap);
    va_end(ap);
    std::fflush(stderr);
    std::abort();
}

// ---- input ----------------------------------------------------------------------

std::string Input::bytes(size_t n) {
    // Clamping to what is left lets a truncated input yield a shorter string instead of reading
    // past the end.
    size_t k = n < left_ ? n : left_;
    std::string s(reinterpret_cast<const char *>(p_), k);
    p_ += k;
    left_ -= k;
    return s;
}

// Consumes the whole rest of the input. Each round takes at least one byte while any are left, so
// the loop ends, and a patch cut short reads its missing numbers as zeros. Later patches overwrite
// earlier ones where they overlap.
void Input::apply_patches(uint8_t *dst, size_t size) {
    while (left_ > 0) {
        size_t at = take<uint16_t>() % size;
        uint8_t op = take<uint8_t>();
        // The top two bits are the kind, the low six the count less one: op 0x41 is kind 1 with n
        // = 2, so one byte repeated 64 times.
        unsigned kind = op >> 6;
        size_t n = (op & 63u) + 1;
        if (kind == 0) {
            std::string lit = bytes(n);
            // Literal bytes that would pass the end are dropped, but they have already been taken
            // from the input, so the next patch still starts at the right place.
            size_t k = lit.size() < size - at ? lit.size() : size - at;
            std::memcpy(dst + at, lit.data(), k);
            continue;
        }
        const size_t width = kind == 1 ? 1 : kind == 2 ? 2 : 4;
        uint8_t value[4] = {};
        for (size_t i = 0; i < width; ++i) value[i] = take<uint8_t>();
        // A copy is written only if it fits whole: a 4-byte value placed 2 bytes before the end
        // writes nothing.
        for (size_t rep = 0; rep < n * 32 && at + width <= size; ++rep, at += width)
            std::memcpy(dst + at, value, width);
    }
}

InputWriter &InputWriter::put_bytes(const std::string &s) {
    out_.insert(out_.end(), s.begin(), s.end());
    return *this;
}

// Splits the data into kind 0 patches, whose op byte is just n - 1. For example, 130 bytes at
// offset 0 become patches of 64, 64 and 2 bytes at offsets 0, 64 and 128.
InputWriter &InputWriter::literal(uint32_t offset, const void *data, size_t len) {
    const auto *b = static_cast<const uint8_t *>(data);
    while (len > 0) {
        size_t n = len < 64 ? len : 64;
        put(static_cast<uint16_t>(offset)).put(static_cast<uint8_t>(n - 1));
        out_.insert(out_.end(), b, b + n);
        b += n;
        offset += static_cast<uint32_t>(n);
        len -= n;
    }
    return *this;
}

// Emits repeat patches, each covering up to 64 * 32 = 2048 copies. A width of 1 with a count of
// 4096 gives two patches with op 0x7F, the second 2048 bytes after the first.
InputWriter &InputWriter::fill(uint32_t offset, uint32_t value, unsigned width, unsigned count) {
    const uint8_t kind = width == 1 ? 1 : width == 2 ? 2 : 3;
    while (count >= 32) {
        unsigned n = count / 32 < 64 ? count / 32 : 64;
        put(static_cast<uint16_t>(offset)).put(static_cast<uint8_t>(kind << 6 | (n - 1)));
        // The value's bytes as the host stores them, like the area's numbers.
        uint8_t bytes[4];
        if (width == 1) bytes[0] = static_cast<uint8_t>(value);
        if (width == 2) {
            uint16_t v = static_cast<uint16_t>(value);
            std::memcpy(bytes, &v, 2);
        }
        if (width == 4) std::memcpy(bytes, &value, 4);
        out_.insert(out_.end(), bytes, bytes + width);
        offset += n * 32 * width;
        count -= n * 32;
    }
    return *this;
}

// ---- guarded memory --------------------------------------------------------------

GuardedRegion::GuardedRegion(size_t size) : size_(size) {
    long pg = sysconf(_SC_PAGESIZE);
    page_ = pg > 0 ? static_cast<size_t>(pg) : 4096;
    span_ = (size + page_ - 1) / page_ * page_;
    void *p = mmap(nullptr, span_ + 2 * page_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) fail("mmap: %s\n", std::strerror(errno));
    pages_ = static_cast<uint8_t *>(p) + page_;
    unseal();
}

// Chooses which end of the data touches a guard page and returns its start. It neither clears nor
// moves contents, so the caller must fill the memory after placing it.
uint8_t *GuardedRegion::place(bool atStart) {
    at_ = atStart ? pages_ : pages_ + (span_ - size_);
#ifdef DSL_FUZZ_ASAN
    // Lifts the poison of the previous placement first; otherwise bytes that were slack then and
    // are data now would still be reported.
    ASAN_UNPOISON_MEMORY_REGION(pages_, span_);
    if (atStart)
        ASAN_POISON_MEMORY_REGION(pages_ + size_, span_ - size_);
    else
        ASAN_POISON_MEMORY_REGION(pages_, span_ - size_);
#endif
    return at_;
}

void GuardedRegion::seal() {
    if (mprotect(pages_, span_, PROT_READ) != 0) fail("mprotect: %s\n", std::strerror(errno));
}

void GuardedRegion::unseal() {
    if (mprotect(pages_, span_, PROT_READ | PROT_WRITE) != 0)
        fail("mprotect: %s\n", std::strerror(errno));
}

bool GuardedRegion::contains(const void *p, size_t n) const {
    const auto *b = static_cast<const uint8_t *>(p);
    // at_ is null until place has been called, so before that nothing counts as contained.
    return at_ && b >= at_ && n <= size_ && b - at_ <= static_cast<ptrdiff_t>(size_ - n);
}

// ---- runs --------------------------------------------------------------------------

Settings &settings() { return g_settings; }
Seen &seen() { return g_seen; }

DslIspParameters *config_block() {
    // Placed once and shared by later runs. begin_run does not clear it, so values stay until a
    // target overwrites them.
    static GuardedRegion r(sizeof(DslIspParameters));
    static_assert(sizeof(DslIspParameters) % alignof(DslIspParameters) == 0, "ends on a page, starts aligned");
    static auto *block = static_cast<DslIspParameters *>(static_cast<void *>(r.place(false)));
    return block;
}

// The library's pointer is not const, hence the cast; it is the sealed pages that stop writes
// through it.
void attach_area(const uint8_t *area) { gpDslShmData = const_cast<uint8_t *>(area); }

// An open log goes to /dev/null, so the library's logging code runs but its output is discarded.
void set_log(bool open) {
    static FILE *devnull = std::fopen("/dev/null", "w");
    g_LoggingFD = open ? devnull : nullptr;
}

// Reads the common controls from the front of the input, so it must come before a target reads its
// own. The library stays detached until finish_area, while the area is still being filled.
Run begin_run(Input &in) {
    g_settings = Settings{};
    g_seen = Seen{};
    g_handleLive = false;

    const CommonControls c = CommonControls::read(in);
    set_log(c.log);
    g_settings.events = c.events;

    GuardedRegion &r = area_region();
    // Must come before the memset, which would fault on pages that are still read-only.
    r.unseal();
    uint8_t *area = r.place(c.areaAtStart);
    std::memset(area, 0, kAreaSize);
    g_settings.area = area;
    attach_area(nullptr);
    return Run{area, !c.detached};
}

// Uses up the input, so a target has to read its controls before this. The patches must go in
// before the seal, since they write to the same pages.
void finish_area(Input &in, const Run &run) {
    in.apply_patches(run.area, kAreaSize);
    area_region().seal();
    attach_area(run.attached ? run.area : nullptr);
}

// Detaches and unseals before checking. The counters were gathered by the platform functions
// during the run; a refused or failed registration is not counted, so it needs no release.
void end_run() {
    attach_area(nullptr);
    area_region().unseal();
    FUZZ_EXPECT(g_seen.lockDepth == 0, "%d reader locks still held", g_seen.lockDepth);
    FUZZ_EXPECT(g_seen.maxLockDepth <= 1, "reader lock taken %d deep", g_seen.maxLockDepth);
    FUZZ_EXPECT(g_seen.badUnlocks == 0, "%u unlocks without a lock", g_seen.badUnlocks);
    FUZZ_EXPECT(g_seen.registrations == g_seen.releases, "%u event registrations, %u releases",
                g_seen.registrations, g_seen.releases);
    FUZZ_EXPECT(g_seen.badHandles == 0, "%u event calls with a handle not handed out",
                g_seen.badHandles);
    FUZZ_EXPECT(g_seen.strayStamps == 0, "%u stamps outside the area", g_seen.strayStamps);
    // A failed registration leaves its result (0 or less); never a live handle.
    FUZZ_EXPECT(g_dslstat_event_handle <= 0, "event handle left at %d",
                static_cast<int>(g_dslstat_event_handle));
}

}  // namespace fuzz

// ---- the platform functions ------------------------------------------------------

using fuzz::g_seen;
using fuzz::g_settings;

extern "C" {

int dsl_shared_memory_interface_register(unsigned char **area) {
    if (!area || !g_settings.area) return -1;
    *area = const_cast<unsigned char *>(g_settings.area);
    return 0;
}

int dsl_shared_memory_interface_unregister(void) { return 0; }

int dsl_shared_memory_interface_reader_lock(const char *) {
    // Records the deepest nesting as well as the current depth, so that end_run also sees a nested
    // lock that was properly released.
    if (++g_seen.lockDepth > g_seen.maxLockDepth) g_seen.maxLockDepth = g_seen.lockDepth;
    return 0;
}

int dsl_shared_memory_interface_reader_unlock(const char *) {
    // An unmatched unlock is counted instead of taking the depth below zero, where a later lock
    // would hide it.
    if (g_seen.lockDepth == 0) {
        ++g_seen.badUnlocks;
        return -1;
    }
    --g_seen.lockDepth;
    return 0;
}

uint32_t dsl_shared_memory_interface_utils_get_ElapsedSecs(const void *stamp, int) {
    if (!fuzz::in_area(stamp, 4)) {
        ++g_seen.strayStamps;
        return 0;
    }
    // Unsigned arithmetic: with the clock at 100000, a stamp of 99940 gives 60, and a stamp of
    // 100001 wraps to 4294967295.
    return g_settings.nowSecs - fuzz::load<uint32_t>(static_cast<const uint8_t *>(stamp));
}

DslIspParameters *get_dslglobalconfig(void) {
    // Null unless the target has set a block for this run.
    return const_cast<DslIspParameters *>(g_settings.config);
}

int SetDSLDriverConfig(int, int) { return 0; }
int vantor_SetInt(int, uint32_t *, uint32_t) { return 0; }
int IsATAMode(void) { return g_settings.ataMode; }

int dsl_utils_decode_vendor_id(char *text, int *len, uint8_t, uint32_t) {
    return fuzz::decode(text, len, g_settings.vendor);
}

int dsl_utils_decode_vendor_version(char *text, int *len, uint8_t, uint32_t,
                                    const uint8_t *versionInfo) {
    // The whole version field must lie in the area, not just its first byte.
    FUZZ_EXPECT(fuzz::in_area(versionInfo, sizeof(DslShmPortData::dslamVersionInfo)),
                "version bytes outside the area");
    return fuzz::decode(text, len, g_settings.version);
}

int qel_event_register20(const char *name, int arg1, int arg2) {
    FUZZ_EXPECT(name && std::strcmp(name, "libdslremotemgmt") == 0 && arg1 == 1 && arg2 == 16,
                "event registration with other arguments");
    FUZZ_EXPECT(!fuzz::g_handleLive, "a second event registration while one is live");
    // Only a registration that hands out the handle makes it live and counts as one to be
    // released.
    switch (g_settings.events) {
    case fuzz::EventMode::Refuse:
        return 0;
    case fuzz::EventMode::Fail:
        return -1;
    default:
        fuzz::g_handleLive = true;
        ++g_seen.registrations;
        return fuzz::kHandle;
    }
}

int qel_event_set_non_blocking(int handle) {
    // Reports success even for a wrong handle; the count makes end_run fail instead.
    if (handle != fuzz::kHandle || !fuzz::g_handleLive) ++g_seen.badHandles;
    return 0;
}

int qel_event_get_fd(int handle) {
    if (handle != fuzz::kHandle || !fuzz::g_handleLive) {
        ++g_seen.badHandles;
        return -1;
    }
    return fuzz::closed_descriptor();
}

int qel_event_release(int handle) {
    if (handle != fuzz::kHandle || !fuzz::g_handleLive) {
        ++g_seen.badHandles;
        return -1;
    }
    // Once this is cleared, a second release counts as a bad handle and not as a release.
    fuzz::g_handleLive = false;
    ++g_seen.releases;
    return 0;
}

// There is one client object, so a second create while the first lives raises clientsAlive to 2,
// and the next call on the client fails its check.
qelipc_client *qelipc_create(const char *) {
    if (!g_settings.client) return nullptr;
    ++g_seen.clientsAlive;
    g_seen.client = &fuzz::g_client;
    return g_seen.client;
}

int qelipc_event_register_notifier(qelipc_client *client, const char *notification,
                                   qelipc_notifier fn, void *) {
    FUZZ_EXPECT(client == &fuzz::g_client && g_seen.clientsAlive == 1, "notifier on a dead client");
    FUZZ_EXPECT(notification && std::strcmp(notification, DSL_REMOTE_MGMT_KPI_NOTIFICATION) == 0,
                "notifier for another notification");
    if (!g_settings.notifier) return -1;
    // Kept in Seen so that a target can call the notifier itself; after a refused registration it
    // stays null.
    g_seen.notifier = fn;
    return 0;
}

int qelipc_msg_printf(qelipc_client *client, const char *receiver, const char *fmt, ...) {
    FUZZ_EXPECT(client == &fuzz::g_client && g_seen.clientsAlive == 1, "message on a dead client");
    FUZZ_EXPECT(receiver && std::strcmp(receiver, DSL_REMOTE_MGMT_KPI_RECEIVER) == 0, "message to another receiver");
    va_list ap;
    va_start(ap, fmt);
    // The first pass only measures the text. It uses up the argument list, which is why va_start
    // is called again for the second pass.
    int n = std::vsnprintf(nullptr, 0, fmt, ap);
    va_end(ap);
    std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    va_start(ap, fmt);
    std::vsnprintf(text.data(), text.size() + 1, fmt, ap);
    va_end(ap);
    // The message is recorded even when sendResult reports a failure to the library.
    g_seen.messages.push_back(text);
    return g_settings.sendResult;
}

int qelipc_destroy(qelipc_client *client) {
    FUZZ_EXPECT(client == &fuzz::g_client && g_seen.clientsAlive == 1, "destroying a dead client");
    --g_seen.clientsAlive;
    // Clearing these keeps a target from using the client or its notifier after the destroy.
    g_seen.client = nullptr;
    g_seen.notifier = nullptr;
    return 0;
}

}  // extern "C"
