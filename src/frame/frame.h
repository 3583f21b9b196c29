// The library frame's internal interface: attachment, the log, port
// addressing, the refresh, and small helpers that converters share.
#ifndef DSLRM_FRAME_H
#define DSLRM_FRAME_H

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dslremotemgmt.h"

extern "C" {

// The first byte of the DSL manager's shared memory; null while detached.
extern unsigned char *gpDslShmData;
// The refresh's event handle while a registration is live, else -1.
extern int32_t g_dslstat_event_handle;

// Asks the DSL manager for fresh data unless its last update is recent.
// 0: data fresh or fresh data arrived; -1 otherwise (also when the update
// time cannot be read under the reader lock). The whole wait stays within
// DSL_REMOTE_MGMT_REFRESH_ATTEMPTS polls of DSL_REMOTE_MGMT_REFRESH_POLL_MS.
int qelDslRemoteMgmtIf_updatePortInfoData(void);
// Waits for the DSL manager's answer to a registration made at requestMs.
int qelDslRemoteMgmtIf__poll_triggered_event_response(int32_t handle, uint32_t requestMs);

}  // extern "C"

namespace dslrm {

// Debug assertions (assert) mark an invariant that the code survives with a
// fallback but whose breaking is a fault: on where NDEBUG is not defined
// (the Debug builds of the sanitizer runs), compiled out in release builds,
// which keep the fallback alone.

// One formatted write to g_LoggingFD and a flush; skipped while it is null.
void log_line(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// Port n's block, or null when the library is detached or n is not a port
// the library is built for: nothing outside the area is ever addressed.
const uint8_t *port_block(uint32_t port);

// Refreshes, then takes the reader lock with tag, and notes whether what
// the caller reads now is fresh (dsl_remote_mgmt_last_read_fresh). False
// when the lock could not be had: the caller then reads nothing and does
// not unlock.
bool begin_read(const char *tag);
// Notes a getter call that read nothing (a refused port).
void note_no_read();

// Runs a map over one port block into a zeroed record under the reader lock
// (after the refresh). -1 without reading anything when port_block() is null;
// a lock that cannot be had leaves the record zeroed, with the result 0.
int run_map(const char *tag, uint32_t port, void *out, const DslRemoteMgmtMapEntry *map,
            uint32_t count);

// Runs a map like run_map without clearing the record first: every byte
// that no row's converter writes is cleared, and every byte is written once.
// Fields of scalar converters are written whole, lists from their start
// (their rest is cleared after the unlock), any other field is cleared
// before its converter runs. A port that port_block() refuses clears the
// record and gives -1; a lock that cannot be had clears it, result 0.
// A write-once map has its rows in destination order and at most
// kWriteOnceLists lists. A map that breaks either is still read right (rows
// out of order after one clear of the whole record, a list beyond the kept
// ones cleared at once), but a debug assertion stops there.
inline constexpr uint32_t kWriteOnceLists = 8;
int run_map_once(const char *tag, uint32_t port, void *out, uint32_t size,
                 const DslRemoteMgmtMapEntry *map, uint32_t count);

// The list converters (U16ArrayToString, U8ArrayToString), telling how
// many bytes of the field they wrote from its start: the text and its
// terminator, or 0.
uint32_t u16_list(const DslRemoteMgmtMapEntry *row, const uint8_t *src, uint8_t *dst);
uint32_t u8_list(const DslRemoteMgmtMapEntry *row, const uint8_t *src, uint8_t *dst);

// Reads and writes at any alignment: port-block fields are not aligned to
// their width, and the target faults on unaligned word accesses.
template <class T>
inline T load(const uint8_t *p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void store_u32(uint8_t *p, uint32_t v) { std::memcpy(p, &v, sizeof v); }

}  // namespace dslrm

#endif
