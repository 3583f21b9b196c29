/*
 * Host simulation of the device platform: the control interface that tests
 * and tools use to play the DSL manager's side.
 *
 * The host platform library implements the device's platform functions
 * (the headers in platform/) over real mechanisms:
 *   - a shared-memory area, mode 0600 (a sealed memory file, or a named
 *     POSIX object where the system seals none: see below), laid out as
 *       [header page(s): bookkeeping, global config, the lock's words]
 *       [port area: ports * DSL_SHM_PORT_BLOCK_SIZE, page aligned]
 *     the reader lock of the library is the lock's read side; the DSL
 *     manager side writes under its write side (see "the lock" below);
 *   - the event service over a UNIX socket to the DSL manager side, which
 *     refreshes the port blocks and answers with an event on the handle's
 *     descriptor;
 *   - the IPC messaging service over UNIX sockets, routed by the DSL manager
 *     side (or by a bus of its own).
 *
 * Where everything lives is a setting: the runtime directory, from
 * dslhost_set_runtime_dir(), else the environment variable DSLSIM_DIR, else
 * "$XDG_RUNTIME_DIR/dslsim" or "/tmp/dslsim-<uid>". It is created owner-only
 * (0700), opened once and checked on that descriptor; the platform's files in
 * it are opened relative to the descriptor and never through a link.
 *
 * The area is a memory file sealed against shrinking and growing, where the
 * system seals one (Linux memfd): nobody can cut it short under its users,
 * and it has no name to take; others open it through its creator's
 * descriptor ("/proc/PID/fd/N"), and it ends with the last process that
 * holds it. Where sealing is refused (a kernel before 3.17), it is a POSIX
 * shared-memory object with a random part in its name, created
 * exclusively; its users then check its size as each lock is taken. Either
 * name is published in the directory's file "area.name", so two directories
 * never share an area and nobody can take the name first.
 */
#ifndef DSLHOST_H
#define DSLHOST_H

#include <stddef.h>
#include <stdint.h>

#include "dslremotemgmt.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- settings ------------------------------------------------------------ */

/* Overrides the runtime directory for this process (before anything else);
 * null goes back to the default. The directory is created or checked at
 * once: -1 (errno EPERM) when it exists but is not a directory of this user
 * without group or other access. */
int dslhost_set_runtime_dir(const char *dir);
/* The runtime directory in force; created 0700 on first use. */
const char *dslhost_runtime_dir(void);
/* Its descriptor, open from the check until the next
 * dslhost_set_runtime_dir (not to be closed): files inside are opened
 * relative to it. -1 as dslhost_runtime_dir gives null. */
int dslhost_runtime_dir_fd(void);

/* Claims the runtime directory for a simulated device, for as long as this
 * process lives or until the release: a lock on its file "lock", which then
 * names this process. Waits up to timeout_ms for another holder; 0 when
 * claimed (also when this process holds it already), else -1 with errno
 * EWOULDBLOCK and the holder's pid in *holder (0 when it names none), or
 * another errno when the lock file cannot be used. */
int dslhost_claim_runtime_dir(int timeout_ms, long *holder);
void dslhost_release_runtime_dir(void);
/* The pid of the process that holds the claim (this one included); -1
 * when it is held and names no pid yet; 0 when nobody holds it. */
long dslhost_runtime_dir_holder(void);
/* With the claim held: removes what a device that ended without its
 * shutdown (kill -9) left in the runtime directory and can be proven stale:
 * sockets of this user that refuse connections (nobody listens on them),
 * and the published area: a memory file's published name once no process
 * holds the file, a named object when it is this user's. Nothing at all
 * while either socket takes connections or fails them for another reason (a
 * manager, or a listener of another kind, still there). The number removed, or -1 (errno EPERM) without the claim. */
int dslhost_remove_leftovers(void);

/* ---- the shared-memory area (DSL manager side) ---------------------------- */

/* Creates (or recreates) the area with `ports` port blocks, all zero, and a
 * zeroed global configuration block. ports below DSL_REMOTE_MGMT_MAX_PORTS is
 * refused. 0 on success, -1 on failure (errno set). */
int dslhost_area_create(unsigned ports);
/* Unmaps the area and removes it (its published name, and a named object
 * itself), only while the published name still leads to the object this
 * process maps: never another process's later one. */
int dslhost_area_remove(void);
/* The area's name that the runtime directory publishes in "area.name" (a
 * memory file's "/proc/PID/fd/N", opened with open, or a named object's,
 * opened with shm_open), NUL-terminated in buf; 0, or -1 when it does not
 * fit, there is none or there is no usable runtime directory. */
int dslhost_area_name(char *buf, size_t cap);
/* For tests: areas created from now on without seals (0), as where the
 * system seals none, or sealed where it can (1, the default). */
void dslhost_area_seals(int on);
/* Opens the published area's object (flags O_RDONLY or O_RDWR) as its users
 * do, for a look at it (its owner, mode and size): a descriptor, or -1
 * (errno ENOENT when there is none, EPERM when it is another user's). */
int dslhost_area_open(int flags);
/* Whether an area exists for the runtime directory (another process may own it). */
int dslhost_area_exists(void);
/* Maps an existing area in this process as the DSL manager side does. */
int dslhost_area_attach(void);
unsigned dslhost_area_ports(void);

/* The manager side's writable view of a port block, or null. Write it only
 * under dslhost_write_lock() while a library may be reading. */
uint8_t *dslhost_port(unsigned port);
DslIspParameters *dslhost_global_config(void);

/* The lock. Its words name the processes that hold it (pid and start time),
 * so a holder that has died is cleared by the next one to wait on it, even
 * when a later process has taken its pid; no wait lasts longer than
 * 3 s. After a writer's death, readers may see the blocks as it left them,
 * part-written; after a reader's death, the writer goes on at once.
 *
 * dslhost_write_lock is recursive in a thread; threads of a process take it
 * one at a time. 0 when held; -1 when it is not, with errno ETIMEDOUT (a
 * live holder kept it 3 s), ENOENT (no area) or ENXIO (the object shrank
 * under this process: its mapping is replaced by zeros at the same place,
 * so the pointers handed out stay harmless, and every later lock fails).
 * dslhost_write_unlock releases one level; without a lock it does nothing.
 *
 * The reader lock (dsl_shm_interface.h) is held the same way, and fails
 * alike: -1 after 3 s of a live writer. A sealed area cannot shrink; an
 * unsealed one has its size checked as each lock is taken, and once it has
 * shrunk every lock fails at once (the registration then maps zeros in its
 * place): a shrink inside a section can still fault there.
 *
 * A registration follows a DSL manager that started again with an area of
 * its own (of the same layout): when the process's refresh registers with
 * it, or its bus client reconnects, the new area is mapped at the
 * registration's address, unless a thread of the process is inside the
 * reader lock; a registration whose area shrank is then whole again. */
int dslhost_write_lock(void);
void dslhost_write_unlock(void);
/* For tests: puts a holder into the lock's words as a process that ended
 * inside its section leaves it: the writer (writer non-zero) or a free
 * reader slot, naming `pid`, started at `started` (clock ticks after boot,
 * field 22 of /proc/PID/stat; 0: unknown). A holder is one only while a
 * process of that pid runs that started then: a pid taken by a later
 * process holds nothing. 0, or -1 with errno ENOENT (no area), EINVAL (no
 * pid) or EBUSY (taken). */
int dslhost_lock_plant(int writer, long pid, unsigned long long started);
/* Copies len bytes to port block offset under the writer lock. */
void dslhost_port_write(unsigned port, uint32_t offset, const void *data, size_t len);
void dslhost_port_write_u8(unsigned port, uint32_t offset, uint8_t v);
void dslhost_port_write_u16(unsigned port, uint32_t offset, uint16_t v);
void dslhost_port_write_u32(unsigned port, uint32_t offset, uint32_t v);
/* Port 0's lastUpdateMs, under the writer lock. */
void dslhost_set_last_update_ms(uint32_t ms);

/* The clocks as the platform and the library see them. */
uint32_t dslhost_now_ms(void);   /* monotonic ms, wrapping at 2^32 */
uint32_t dslhost_now_secs(void); /* monotonic seconds: the stamp encoding */

/* Settings of the simulated device, kept in the area's bookkeeping so that
 * another process's platform library sees them. */
void dslhost_set_ata_mode(int on);
unsigned dslhost_driver_applies(void);

/* What the DSL manager's configuration store holds, as the manager side
 * tells it after each write of the store: counts of driver applies
 * (dslhost_driver_applies), so that whoever applied a configuration can
 * tell whether the store holds it. Counts wrap; compare them by their
 * difference. */
typedef struct dslhost_store_state {
    unsigned tried;  /* the applies the last write tried to hold */
    unsigned held;   /* the applies the store holds */
    int error;       /* errno of the last write; 0 when it succeeded */
} dslhost_store_state;
void dslhost_set_store_state(const dslhost_store_state *st);
/* 0, or -1 (errno ENOENT) without an area. */
int dslhost_get_store_state(dslhost_store_state *st);

/* ---- the DSL manager side: event service and IPC routing ----------------- */

typedef enum dslhost_answer {
    DSLHOST_ANSWER_FRESH = 0,      /* refresh the blocks, then send one event */
    DSLHOST_ANSWER_REFUSE,         /* refuse registrations: register returns 0 */
    DSLHOST_ANSWER_NEVER,          /* accept, never send an event */
    DSLHOST_ANSWER_STALE_FIRST,    /* stale_events events without refreshing, then fresh */
    DSLHOST_ANSWER_EMPTY           /* refresh, then an event of 0 bytes */
} dslhost_answer;

typedef struct dslhost_behaviour {
    dslhost_answer answer;
    unsigned stale_events;   /* for DSLHOST_ANSWER_STALE_FIRST; 0 means 1 */
    unsigned answer_delay_ms; /* delay before each event */
} dslhost_behaviour;

/* What the manager does on a refresh; by default it stamps lastUpdateMs with
 * the current monotonic ms. Runs under the writer lock, which the manager
 * only tries briefly, in the loop that answers every peer: while a live
 * holder keeps the lock (a stopped reader) the refresh is tried again
 * later and the bus goes on answering; after 3 s of trying, the
 * registration ends without its event. */
typedef void (*dslhost_refresh_fn)(void *user);

/* Starts the DSL manager side in a thread of this process (sockets in the
 * runtime directory). 0 on success. */
int dslhost_manager_start(void);
void dslhost_manager_stop(void);
void dslhost_manager_set_behaviour(const dslhost_behaviour *b);
void dslhost_manager_set_refresh(dslhost_refresh_fn fn, void *user);
/* Registrations the manager has seen and events it has sent. */
unsigned dslhost_manager_registrations(void);
/* Events the manager has sent (stale, fresh and empty ones). Both counters
 * restart at dslhost_manager_start. */
unsigned dslhost_manager_events_sent(void);
/* Runs the DSL manager side in the calling thread until *stop becomes
 * non-zero (checked at least every 200 ms, so a signal handler may set it):
 * for a daemon of its own. Sockets are created on entry and removed on
 * return. 0 after a stop, -1 (errno set) when the sockets cannot be made,
 * for example because another manager serves the runtime directory. */
int dslhost_manager_run(volatile int *stop);
/* Whether fd is a descriptor that qel_event_get_fd handed out and that is
 * still live (for fault-injection seams in tests). */
int dslhost_is_event_fd(int fd);

/* ---- the IPC bus: notifications and receivers ------------------------------ */

/* The manager serves at most 256 connections (event registrations and bus
 * connections together). Beyond them it says so before it closes the new
 * one: qelipc_create, qel_event_register20, dslhost_notify and
 * dslhost_receiver_open then fail with errno EUSERS, not as if no manager
 * ran.
 *
 * Delivers `notification` to every client registered for it, each on that
 * client's own listener thread. Returns the number of clients it went to,
 * or -1 when no bus is running. */
int dslhost_notify(const char *notification);

/* A receiver endpoint on the bus under `name` (for example "KPI"): messages
 * that clients send to that name queue here. Null when no bus is running.
 * Several receivers may share a name; each gets every message. A message to
 * a name without a receiver is dropped and qelipc_msg_printf returns -2. */
typedef struct dslhost_receiver dslhost_receiver;
dslhost_receiver *dslhost_receiver_open(const char *name);
/* Copies the next message (NUL-terminated, cut to cap - 1) into buf. Returns
 * its full length, or -1 when none arrives within timeout_ms (a negative
 * timeout does not wait). */
int dslhost_receiver_next(dslhost_receiver *r, char *buf, size_t cap, int timeout_ms);
void dslhost_receiver_close(dslhost_receiver *r);

/* Notification handlers that have returned in this process, all clients
 * together; and a wait until at least n have (0), bounded by timeout_ms (-1).
 * dslhost_notify only queues: a test waits here for the handler's effects. */
unsigned dslhost_ipc_handler_calls(void);
int dslhost_ipc_wait_handler_calls(unsigned n, int timeout_ms);

/* Faults of the bus, for tests: refuse notifier registrations (the register
 * call returns non-zero). */
void dslhost_ipc_refuse_notifiers(int on);

/* ---- call journal ---------------------------------------------------------- */

/* Every platform call made in this process, in order. */
typedef enum dslhost_call_kind {
    DSLHOST_CALL_SHM_REGISTER = 1,
    DSLHOST_CALL_SHM_UNREGISTER,
    DSLHOST_CALL_READER_LOCK,
    DSLHOST_CALL_READER_UNLOCK,
    DSLHOST_CALL_ELAPSED_SECS,
    DSLHOST_CALL_GLOBAL_CONFIG,
    DSLHOST_CALL_DRIVER_CONFIG,
    DSLHOST_CALL_DECODE_VENDOR_ID,
    DSLHOST_CALL_DECODE_VENDOR_VERSION,
    DSLHOST_CALL_EVENT_REGISTER,
    DSLHOST_CALL_EVENT_NON_BLOCKING,
    DSLHOST_CALL_EVENT_GET_FD,
    DSLHOST_CALL_EVENT_RELEASE,
    DSLHOST_CALL_IPC_CREATE,
    DSLHOST_CALL_IPC_REGISTER_NOTIFIER,
    DSLHOST_CALL_IPC_MSG,
    DSLHOST_CALL_IPC_DESTROY,
    DSLHOST_CALL_STORE_SET_INT,
    DSLHOST_CALL_IS_ATA_MODE
} dslhost_call_kind;

/* Per kind: text is the lock tag, event name, client name, notification or
 * receiver (for the decode calls: the text decoded); args are the numeric
 * arguments in order (decode calls: *len on entry, trainedMode, vendor id;
 * elapsed seconds: the stamp's value, mode; the store call: key, *previous,
 * next; a message: the formatted length); result is the return value
 * (decode calls: *len afterwards; get_dslglobalconfig: the pointer;
 * qelipc_create: 1 for a client, 0 for null). */
typedef struct dslhost_call {
    dslhost_call_kind kind;
    char text[64];      /* lock tag, event or client name, receiver */
    int64_t args[3];    /* the call's numeric arguments, in order */
    int64_t result;
} dslhost_call;

/* The journal keeps the most recent 4096 calls; an older one is dropped
 * and counted. A reader that finds fewer calls than it expects tells a full
 * journal from calls never made by this count (it grows from the start of
 * the process; dslhost_journal_clear keeps it). */
uint64_t dslhost_journal_dropped(void);
size_t dslhost_journal_count(void);
/* Copies entry i; 0 on success, -1 if out of range. */
int dslhost_journal_get(size_t i, dslhost_call *out);
void dslhost_journal_clear(void);

#ifdef __cplusplus
}
#endif

#endif
