/*
 * Host simulation of the device platform: the control interface that tests
 * and tools use to play the DSL manager's side.
 *
 * The host platform library implements the device's platform functions
 * (the headers in platform/) over real mechanisms:
 *   - a POSIX shared-memory object, mode 0600, laid out as
 *       [header page(s): process-shared rwlock, bookkeeping, global config]
 *       [port area: ports * DSL_SHM_PORT_BLOCK_SIZE, page aligned]
 *     the reader lock of the library is the rwlock's read side; the DSL
 *     manager side writes under its write side;
 *   - the event service over a UNIX socket to the DSL manager side, which
 *     refreshes the port blocks and answers with an event on the handle's
 *     descriptor;
 *   - the IPC messaging service over UNIX sockets, routed by the DSL manager
 *     side (or by a bus of its own).
 *
 * Where everything lives is a setting: the runtime directory, from
 * dslsim_set_runtime_dir(), else the environment variable DSLSIM_DIR, else
 * "$XDG_RUNTIME_DIR/dslsim" or "/tmp/dslsim-<uid>". It is created owner-only
 * (0700). The shared-memory object's name is derived from the directory, so
 * two directories never share an area.
 */
#ifndef DSLSIM_H
#define DSLSIM_H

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
int dslsim_set_runtime_dir(const char *dir);
/* The runtime directory in force; created 0700 on first use. */
const char *dslsim_runtime_dir(void);

/* ---- the shared-memory area (DSL manager side) ---------------------------- */

/* Creates (or recreates) the area with `ports` port blocks, all zero, and a
 * zeroed global configuration block. ports below DSL_REMOTE_MGMT_MAX_PORTS is
 * refused. 0 on success, -1 on failure (errno set). */
int dslsim_area_create(unsigned ports);
/* Unmaps and unlinks the area. */
int dslsim_area_remove(void);
/* The shared-memory object's name for the runtime directory (for shm_open),
 * NUL-terminated in buf; 0, or -1 when it does not fit or there is no usable
 * runtime directory. */
int dslsim_area_name(char *buf, size_t cap);
/* Whether an area exists for the runtime directory (another process may own it). */
int dslsim_area_exists(void);
/* Maps an existing area in this process as the DSL manager side does. */
int dslsim_area_attach(void);
unsigned dslsim_area_ports(void);

/* The manager side's writable view of a port block, or null. Write it only
 * under dslsim_write_lock() while a library may be reading. */
uint8_t *dslsim_port(unsigned port);
DslIspParameters *dslsim_global_config(void);
void dslsim_write_lock(void);
void dslsim_write_unlock(void);
/* Copies len bytes to port block offset under the writer lock. */
void dslsim_port_write(unsigned port, uint32_t offset, const void *data, size_t len);
void dslsim_port_write_u8(unsigned port, uint32_t offset, uint8_t v);
void dslsim_port_write_u16(unsigned port, uint32_t offset, uint16_t v);
void dslsim_port_write_u32(unsigned port, uint32_t offset, uint32_t v);
/* Port 0's lastUpdateMs, under the writer lock. */
void dslsim_set_last_update_ms(uint32_t ms);

/* The clocks as the platform and the library see them. */
uint32_t dslsim_now_ms(void);   /* monotonic ms, wrapping at 2^32 */
uint32_t dslsim_now_secs(void); /* monotonic seconds: the stamp encoding */

/* Settings of the simulated device, kept in the area's bookkeeping so that
 * another process's platform library sees them. */
void dslsim_set_ata_mode(int on);
unsigned dslsim_driver_applies(void);

/* ---- the DSL manager side: event service and IPC routing ----------------- */

typedef enum dslsim_answer {
    DSLSIM_ANSWER_FRESH = 0,      /* refresh the blocks, then send one event */
    DSLSIM_ANSWER_REFUSE,         /* refuse registrations: register returns 0 */
    DSLSIM_ANSWER_NEVER,          /* accept, never send an event */
    DSLSIM_ANSWER_STALE_FIRST,    /* stale_events events without refreshing, then fresh */
    DSLSIM_ANSWER_EMPTY           /* refresh, then an event of 0 bytes */
} dslsim_answer;

typedef struct dslsim_behaviour {
    dslsim_answer answer;
    unsigned stale_events;   /* for DSLSIM_ANSWER_STALE_FIRST; 0 means 1 */
    unsigned answer_delay_ms; /* delay before each event */
} dslsim_behaviour;

/* What the manager does on a refresh; by default it stamps lastUpdateMs with
 * the current monotonic ms. Runs under the writer lock. */
typedef void (*dslsim_refresh_fn)(void *user);

/* Starts the DSL manager side in a thread of this process (sockets in the
 * runtime directory). 0 on success. */
int dslsim_manager_start(void);
void dslsim_manager_stop(void);
void dslsim_manager_set_behaviour(const dslsim_behaviour *b);
void dslsim_manager_set_refresh(dslsim_refresh_fn fn, void *user);
/* Registrations the manager has seen and events it has sent. */
unsigned dslsim_manager_registrations(void);
/* Events the manager has sent (stale, fresh and empty ones). Both counters
 * restart at dslsim_manager_start. */
unsigned dslsim_manager_events_sent(void);
/* Runs the DSL manager side in the calling thread until *stop becomes
 * non-zero (checked at least every 200 ms, so a signal handler may set it):
 * for a daemon of its own. Sockets are created on entry and removed on
 * return. 0 after a stop, -1 (errno set) when the sockets cannot be made,
 * for example because another manager serves the runtime directory. */
int dslsim_manager_run(volatile int *stop);
/* Whether fd is a descriptor that qel_event_get_fd handed out and that is
 * still live (for fault-injection seams in tests). */
int dslsim_is_event_fd(int fd);

/* ---- the IPC bus: notifications and receivers ------------------------------ */

/* Delivers `notification` to every client registered for it, each on that
 * client's own listener thread. Returns the number of clients it went to,
 * or -1 when no bus is running. */
int dslsim_notify(const char *notification);

/* A receiver endpoint on the bus under `name` (for example "KPI"): messages
 * that clients send to that name queue here. Null when no bus is running.
 * Several receivers may share a name; each gets every message. A message to
 * a name without a receiver is dropped and qelipc_msg_printf returns -2. */
typedef struct dslsim_receiver dslsim_receiver;
dslsim_receiver *dslsim_receiver_open(const char *name);
/* Copies the next message (NUL-terminated, cut to cap - 1) into buf. Returns
 * its full length, or -1 when none arrives within timeout_ms (a negative
 * timeout does not wait). */
int dslsim_receiver_next(dslsim_receiver *r, char *buf, size_t cap, int timeout_ms);
void dslsim_receiver_close(dslsim_receiver *r);

/* Notification handlers that have returned in this process, all clients
 * together; and a wait until at least n have (0), bounded by timeout_ms (-1).
 * dslsim_notify only queues: a test waits here for the handler's effects. */
unsigned dslsim_ipc_handler_calls(void);
int dslsim_ipc_wait_handler_calls(unsigned n, int timeout_ms);

/* Faults of the bus, for tests: refuse notifier registrations (the register
 * call returns non-zero). */
void dslsim_ipc_refuse_notifiers(int on);

/* ---- call journal ---------------------------------------------------------- */

/* Every platform call made in this process, in order. */
typedef enum dslsim_call_kind {
    DSLSIM_CALL_SHM_REGISTER = 1,
    DSLSIM_CALL_SHM_UNREGISTER,
    DSLSIM_CALL_READER_LOCK,
    DSLSIM_CALL_READER_UNLOCK,
    DSLSIM_CALL_ELAPSED_SECS,
    DSLSIM_CALL_GLOBAL_CONFIG,
    DSLSIM_CALL_DRIVER_CONFIG,
    DSLSIM_CALL_DECODE_VENDOR_ID,
    DSLSIM_CALL_DECODE_VENDOR_VERSION,
    DSLSIM_CALL_EVENT_REGISTER,
    DSLSIM_CALL_EVENT_NON_BLOCKING,
    DSLSIM_CALL_EVENT_GET_FD,
    DSLSIM_CALL_EVENT_RELEASE,
    DSLSIM_CALL_IPC_CREATE,
    DSLSIM_CALL_IPC_REGISTER_NOTIFIER,
    DSLSIM_CALL_IPC_MSG,
    DSLSIM_CALL_IPC_DESTROY,
    DSLSIM_CALL_STORE_SET_INT,
    DSLSIM_CALL_IS_ATA_MODE
} dslsim_call_kind;

/* Per kind: text is the lock tag, event name, client name, notification or
 * receiver (for the decode calls: the text decoded); args are the numeric
 * arguments in order (decode calls: *len on entry, trainedMode, vendor id;
 * elapsed seconds: the stamp's value, mode; the store call: key, *previous,
 * next; a message: the formatted length); result is the return value
 * (decode calls: *len afterwards; get_dslglobalconfig: the pointer;
 * qelipc_create: 1 for a client, 0 for null). */
typedef struct dslsim_call {
    dslsim_call_kind kind;
    char text[64];      /* lock tag, event or client name, receiver */
    int64_t args[3];    /* the call's numeric arguments, in order */
    int64_t result;
} dslsim_call;

size_t dslsim_journal_count(void);
/* Copies entry i; 0 on success, -1 if out of range. */
int dslsim_journal_get(size_t i, dslsim_call *out);
void dslsim_journal_clear(void);

#ifdef __cplusplus
}
#endif

#endif
