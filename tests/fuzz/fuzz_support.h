// What the fuzz targets share: the input reader, guarded memory, the stub
// platform's settings and what it saw, and the failure report.
//
// An input is a run of control values (read in order, little-endian; a short
// input reads zeros) followed by patches that fill the shared-memory area:
//
//   patch  = offset:u16 op:u8 body      offset is taken modulo the area size
//   op     = kind << 6 | (n - 1)        n = 1..64
//   kind 0 = n literal bytes
//   kind 1 = one byte, repeated n * 32 times
//   kind 2 = a 2-byte value, repeated n * 32 times
//   kind 3 = a 4-byte value, repeated n * 32 times
//
// Patches never write past the area's end. The area starts all zero, so a
// patch list describes a block as its non-zero fields.
#ifndef DSLRM_FUZZ_SUPPORT_H
#define DSLRM_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dslremotemgmt.h"
#include "qelipc.h"

namespace fuzz {

constexpr size_t kAreaSize = size_t{DSL_REMOTE_MGMT_MAX_PORTS} * DSL_SHM_PORT_BLOCK_SIZE;

// Ends the run with a message: libFuzzer keeps the input, the replay fails.
[[noreturn]] void fail(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
#define FUZZ_EXPECT(cond, fmt, ...)                                                       \
    do {                                                                                  \
        if (!(cond))                                                                      \
            ::fuzz::fail("%s:%d: " fmt "\n", __FILE__, __LINE__ __VA_OPT__(, ) __VA_ARGS__); \
    } while (0)

class Input {
public:
    Input(const uint8_t *data, size_t size) : p_(data), left_(size) {}

    // Unsigned and signed integers, little-endian whatever the host's order,
    // so that a corpus means the same controls on every build.
    template <class T>
    T take() {
        uint64_t v = 0;
        for (size_t i = 0; i < sizeof(T); ++i) v |= uint64_t{byte()} << (8 * i);
        return static_cast<T>(v);
    }
    // Up to n bytes (fewer when the input ends).
    std::string bytes(size_t n);
    // The rest of the input as patches over dst (size bytes).
    void apply_patches(uint8_t *dst, size_t size);

private:
    uint8_t byte() {
        if (left_ == 0) return 0;
        --left_;
        return *p_++;
    }
    const uint8_t *p_;
    size_t left_;
};

// Writes inputs in the reader's format: the seed corpus generator's side.
class InputWriter {
public:
    template <class T>
    InputWriter &put(T v) {
        for (size_t i = 0; i < sizeof(T); ++i)
            out_.push_back(static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i)));
        return *this;
    }
    InputWriter &put_bytes(const std::string &s);
    // Raw bytes at an area offset (split into patches of at most 64 bytes).
    InputWriter &literal(uint32_t offset, const void *data, size_t len);
    template <class T>
    InputWriter &value(uint32_t offset, T v) {
        return literal(offset, &v, sizeof v);
    }
    // count copies (a multiple of 32) of a 1-, 2- or 4-byte value.
    InputWriter &fill(uint32_t offset, uint32_t value, unsigned width, unsigned count);
    const std::vector<uint8_t> &data() const { return out_; }

private:
    std::vector<uint8_t> out_;
};

// `size` bytes next to an inaccessible page: ending right before one (end
// placement) or starting right after one (start placement). The pages
// around the data are inaccessible too, so a stray read faults at once in
// any build; under AddressSanitizer the slack on the open side is poisoned
// as well.
class GuardedRegion {
public:
    explicit GuardedRegion(size_t size);
    GuardedRegion(const GuardedRegion &) = delete;
    GuardedRegion &operator=(const GuardedRegion &) = delete;

    uint8_t *place(bool atStart);
    // Read-only while the library runs: it must never write what it reads.
    void seal();
    void unseal();
    bool contains(const void *p, size_t n) const;

private:
    size_t size_;
    size_t page_;
    size_t span_;     // data pages
    uint8_t *pages_;  // first data page
    uint8_t *at_ = nullptr;
};

// A record buffer of exactly sizeof(T) bytes that ends at a guard page, so
// a getter writing past its record faults.
template <class T>
class GuardedRecord {
    // The record ends on a page boundary, so it starts aligned when its size
    // is a multiple of its alignment.
    static_assert(sizeof(T) % alignof(T) == 0);

public:
    GuardedRecord() : region_(sizeof(T)) {}
    T *get() { return static_cast<T *>(static_cast<void *>(region_.place(false))); }

private:
    GuardedRegion region_;
};

// ---- the stub platform --------------------------------------------------------

enum class EventMode : uint8_t {
    Refuse,  // the registration returns 0
    Fail,    // the registration returns -1
    Closed,  // a handle whose descriptor is at end of file: every read gives 0
    Count
};

struct Decode {
    std::string text;  // bytes written into the caller's text, cut to its capacity, no NUL added
    int32_t lenAfter;  // *len afterwards
};

// What the stub does for one run; set by the target before it calls the library.
struct Settings {
    const uint8_t *area = nullptr;          // what a registration hands out
    const DslIspParameters *config = nullptr;
    EventMode events = EventMode::Refuse;
    bool client = true;      // qelipc_create gives a client
    bool notifier = true;    // the notifier registration succeeds
    int32_t sendResult = 0;  // result of every message call
    int32_t ataMode = 0;
    Decode vendor{};
    Decode version{};
    uint32_t nowSecs = 100000;  // the elapsed-seconds call's clock
};

// What the library did during the run.
struct Seen {
    int lockDepth = 0;
    int maxLockDepth = 0;
    unsigned badUnlocks = 0;
    unsigned registrations = 0;  // successful event registrations
    unsigned releases = 0;
    unsigned badHandles = 0;     // event calls with a handle never handed out
    unsigned strayStamps = 0;    // elapsed-seconds calls with a stamp outside the area
    unsigned decodeCalls = 0;
    std::vector<std::string> messages;  // formatted texts sent to "KPI"
    qelipc_client *client = nullptr;  // the live client, if any
    qelipc_notifier notifier = nullptr;
    unsigned clientsAlive = 0;
};

Settings &settings();
Seen &seen();

// One run of a target over one input:
//   begin_run   reads the controls every target has (area placement, whether
//               the library is attached, the log, the event service) and
//               clears the area and the platform;
//   (the target reads its own controls)
//   finish_area applies the rest of the input as patches, seals the area
//               read-only and attaches the library to it (unless detached);
//   (the target calls the library)
//   end_run     unseals the area and checks that every reader lock was
//               released and every event handle given back.
struct Run {
    uint8_t *area;   // kAreaSize bytes
    bool attached;   // gpDslShmData points at the area
};
Run begin_run(Input &in);
void finish_area(Input &in, const Run &run);
void end_run();

// A 180-byte global configuration block next to a guard page.
DslIspParameters *config_block();

// Little helpers for reading the area the way the library does.
template <class T>
T load(const uint8_t *p) {
    T v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

}  // namespace fuzz

#endif
