// Internal to the host platform library: what its parts share. Nothing here
// leaves the library's directory.
#ifndef DSLHOST_INTERNAL_H
#define DSLHOST_INTERNAL_H

#include <pthread.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "dslremotemgmt.h"
#include "dslhost.h"
#include "wire_verbs.h"

namespace dslhost {

// ---- runtime directory (runtime_dir.cpp) ----------------------------------

// The runtime directory, created and checked (owner-only); empty with errno
// set when it is missing and cannot be created, or is not safe to use.
std::string runtime_dir();
// A path inside the runtime directory; empty as above.
std::string runtime_path(const char *leaf);
// The runtime directory's descriptor, opened and checked once; -1 as above.
int runtime_dir_fd();
// The name of `leaf` reached through that descriptor ("/proc/self/fd/N/leaf"),
// for the sockets' addresses, which can only be paths; empty as above.
std::string runtime_fd_path(const char *leaf);
// The shared-memory object's name that the runtime directory publishes;
// empty (errno ENOENT) when it publishes none.
std::string area_name();
// Whether a published name is that of a sealed memory file.
bool is_memory_file_name(const std::string &name);
// A fresh name for a new object: the directory's hash and a random part.
std::string new_area_name();
// Publishes the object's name in the runtime directory (0 or -1); removes
// it, only while it is still `name`.
int publish_area_name(const std::string &name);
void unpublish_area_name(const std::string &name);
// Replaces the file `leaf` in the directory `dir` by one holding `text`:
// written to a temporary created exclusively, never through a link, then
// renamed in place. 0, or -1 with errno.
int replace_in_dir(int dir, const char *leaf, const std::string &text);

constexpr const char *kAreaNameFile = "area.name";
constexpr const char *kClaimFile = "lock";

// ---- the shared-memory area (area_object.cpp, area_view.cpp, writer_lock.cpp)

constexpr unsigned kReaderSlots = 128;
constexpr uint32_t kReaderWaiting = 0x80000000u;  // pids stay below 2^22

// Bookkeeping at the start of the area. The object is only ever shared by
// processes of one build, but a stale object of another ABI (a qemu-run
// target build beside a host build) must be refused, not misread: `abi`
// records byte order and the sizes the layout depends on.
struct AreaHeader {
    uint32_t magic;
    uint32_t version;
    uint32_t abi;
    uint32_t page_size;
    uint32_t header_size;     // bytes of header pages, a page multiple
    uint32_t ports;
    uint32_t port_region_size; // bytes of port pages, a page multiple
    uint32_t port_slack;      // bytes before the first block in the port pages
    uint32_t ata_mode;        // atomic access
    uint32_t driver_applies;  // atomic access
    uint32_t generation;      // atomic access: bumped by every writer unlock
    // The manager's store (atomic access, dslhost_store_state): driver
    // applies its last write tried to hold, those its store holds, and the
    // errno of that write (0 when it succeeded).
    uint32_t store_tried;
    uint32_t store_held;
    uint32_t store_error;
    uint32_t reserved;
    DslIspParameters global;
    // The reader/writer lock (area_lock.cpp), as words that name their
    // holders' processes, so that a holder that died can be told from one
    // that is slow; beside each, when the holder process started (its start
    // tag), so that a pid another process has taken since is not mistaken
    // for the holder.
    uint32_t writer;                    // pid of the writing process, 0 when none
    uint32_t readers[kReaderSlots];     // a reader's pid, with kReaderWaiting while it waits
    uint32_t writer_started;            // start tag of the writer, 0 when unknown
    uint32_t reader_started[kReaderSlots];
};

constexpr uint32_t kAreaMagic = 0x44534c53u;  // "DSLS"
constexpr uint32_t kAreaVersion = 3;
uint32_t area_abi();

// ---- the lock (area_lock.cpp) ------------------------------------------------

// Every wait on the lock ends after this long: a live holder that keeps it
// longer (a stopped process) makes the waiter fail, not hang.
constexpr int kLockWaitMs = 3000;

// Takes a reader slot; its index, or -1 (errno ETIMEDOUT) when a live writer
// held the lock, or every slot was taken, for kLockWaitMs.
int reader_enter(AreaHeader *h);
void reader_leave(AreaHeader *h, int slot);
// Takes the writer word and waits for the readers to leave; 0, or -1 (errno
// ETIMEDOUT, nothing held) when it could not within budget_ms. A holder
// that died is cleared out of the way. `waited_before`: how long the caller
// has tried already in earlier calls, so that a caller that tries briefly
// and often still looks at the holders. Threads of one process are kept
// apart by the caller.
int writer_enter(AreaHeader *h, unsigned budget_ms = kLockWaitMs, uint64_t waited_before = 0);
void writer_leave(AreaHeader *h);
// A waiter's sleep in its `round`th try: a little longer each round, up to
// a millisecond.
void lock_pause(unsigned round);

// Where things lie in an area of `ports` blocks, for this process's page size.
struct AreaLayout {
    size_t page;
    size_t header_size;  // header pages
    size_t region_size;  // port pages: slack, then the blocks, ending on a page boundary
    size_t slack;
    size_t total;
};
AreaLayout area_layout(unsigned ports);
constexpr unsigned kMaxAreaPorts = 64;

// Opens the area's object (O_RDWR or O_RDONLY) by the name published in the
// runtime directory, stored in *name when given; -1 with errno when none.
int open_area(int flags, std::string *name = nullptr);
// Whether the object open at fd can neither shrink nor grow (a sealed
// memory file): its users need not check its size before each touch.
bool area_sealed(int fd);
// Validates a header read from an object of `object_size` bytes.
bool header_sound(const AreaHeader *h, size_t object_size);
// Maps the header pages of the object open at fd, read-write, after checking
// them; null with errno on failure.
AreaHeader *map_header(int fd, size_t *object_size);

// The header of the area as this process's platform functions see it: the
// registration's mapping, else a mapping made on demand (kept until the area
// changes). Null when no area exists.
AreaHeader *platform_header();
// Makes the registration show the area that the runtime directory now
// publishes, when a DSL manager that started again made another one
// (shm_interface.cpp); called where a process meets a new manager: the
// refresh's registration and the bus's reconnection.
void follow_live_area();

// 32-bit atomics on bookkeeping words.
uint32_t atomic_load(const uint32_t *p);
void atomic_store(uint32_t *p, uint32_t v);
uint32_t atomic_add(uint32_t *p, uint32_t v);

// Takes the writer lock as dslhost_write_lock does, waiting at most
// budget_ms; waited_before as for writer_enter. 0, or -1 with errno.
int write_lock_within(unsigned budget_ms, uint64_t waited_before);

// The manager's refresh under the writer lock (event_server.cpp runs it
// inside the loop that answers every peer, so it never waits long): Done, Busy
// when a live holder kept the lock through the short try (nothing was
// refreshed: the caller tries again later, until it has waited
// kLockWaitMs), or Failed (no area, or the area shrank).
enum class Refresh { Done, Busy, Failed };
// How long one try may wait for the lock.
constexpr unsigned kRefreshTryMs = 2;
Refresh try_refresh(dslhost_refresh_fn fn, void *user, uint64_t waited_before);

// A process's start time (clock ticks after boot) as the lock's words
// record it beside its pid.
uint32_t start_tag_of(unsigned long long start);

// ---- journal (journal.cpp) ---------------------------------------------------

void journal(dslhost_call_kind kind, const char *text, int64_t a0, int64_t a1, int64_t a2,
             int64_t result);

// ---- sockets (wire.cpp) -------------------------------------------------------

// Milliseconds of a clock that tests do not interpose (CLOCK_BOOTTIME): for
// the simulation's own timers, which must run while a test freezes the
// monotonic clock that the library and the stamps use.
uint64_t timer_ms();
// A connected SOCK_SEQPACKET socket to the socket `leaf` of the runtime
// directory, reached through the checked directory's descriptor; -1 with
// errno, EPERM when the listener runs as neither the directory's owner nor
// root (nothing was sent to it).
int connect_seqpacket(const char *leaf);
// One packet, never raising SIGPIPE. The whole packet or -1.
int send_packet(int fd, const void *data, size_t len, bool dont_wait = false);
int send_text(int fd, const std::string &text, bool dont_wait = false);
// Waits up to timeout_ms (< 0: forever) for one packet. Its length, 0 at end
// of stream (packets of the protocols here are never empty, except events),
// -1 on error or timeout (errno ETIMEDOUT).
ssize_t recv_packet(int fd, void *buf, size_t cap, int timeout_ms);
// A request and its one-line answer, bounded by timeout_ms.
bool request(int fd, const std::string &out, std::string *answer, int timeout_ms);
// Whether the peer of a UNIX socket runs as the runtime directory's owner
// (this user: the directory is used only when it is ours) or as root.
bool peer_trusted(int fd);

constexpr int kAnswerTimeoutMs = 1000;
// Largest text a client may send; larger ones are refused.
constexpr size_t kMaxMessage = 65536;
constexpr size_t kMaxPacket = kMaxMessage + 512;
// Names on the bus (clients, receivers, notifications) are shorter than
// this and hold no newline.
constexpr size_t kMaxName = 200;
// Notifications one client connection may subscribe to.
constexpr size_t kMaxSubscriptions = 64;

// What the manager answers a connection beyond its limit, before it closes
// it; the peer's call fails with errno EUSERS.
constexpr const char *kFullAnswer = DSLHOST_REPLY_FULL;
constexpr size_t kMaxConnections = 256;

constexpr const char *kEventSocket = "event.sock";
constexpr const char *kBusSocket = "bus.sock";

// ---- manager settings shared with the bus (manager_loop.cpp) ------------------

bool refuse_notifiers();

}  // namespace dslhost

#endif
