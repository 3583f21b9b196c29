/* DSL shared-memory interface: the DSL manager's published port blocks.
 *
 * The area is the DSL manager's: one DslShmPortData block per port, back to
 * back from its first byte (dslremotemgmt/dsl_port_layout.h). The library reads it and
 * never writes it. */
#ifndef DSL_SHM_INTERFACE_H
#define DSL_SHM_INTERFACE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Maps the area and stores its first byte in *area. Below 0: failure, and
 * *area is not to be used. The library calls it once per Init, with *area
 * set to null first, and reads the area until it unregisters. */
int dsl_shared_memory_interface_register(unsigned char **area);
/* Ends the registration. The library calls it on Exit and after a failed
 * Init, whether or not a registration is held; the result is not used. */
int dsl_shared_memory_interface_unregister(void);
/* While the reader lock is held the area does not change. tag names the
 * caller, for tracing; a lock and its unlock carry the same tag. The library
 * holds it while the rows of one record are converted and around each read
 * of lastUpdateMs. A getter whose lock fails reads nothing; the unlock's
 * result is not used.
 * The lock outlives its holders: a holder that dies inside its section
 * stops nobody, and no wait is unbounded. A lock that fails (below 0) is
 * not held; the area may then change while it is read, and after a
 * writer's death it may hold a part-written update. An area that can no
 * longer be read (its memory shrank) reads as zeros, never as a fault at
 * the next lock. */
int dsl_shared_memory_interface_reader_lock(const char *tag);
int dsl_shared_memory_interface_reader_unlock(const char *tag);
/* Whole seconds from the 4-byte stamp at `stamp` (a stamp field of a port
 * block, at any alignment) to now, wrapping at 2^32. The library passes 0 as
 * mode, calls it under the reader lock, and uses the result as it is.
 * On the host: the stamp is an unsigned 32-bit number of seconds of the
 * monotonic clock (CLOCK_MONOTONIC) in host byte order; mode is ignored. */
uint32_t dsl_shared_memory_interface_utils_get_ElapsedSecs(const void *stamp, int mode);

#ifdef __cplusplus
}
#endif

#endif
