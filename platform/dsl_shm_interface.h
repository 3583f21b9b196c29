/* DSL shared-memory interface: the DSL manager's published port blocks. */
#ifndef DSL_SHM_INTERFACE_H
#define DSL_SHM_INTERFACE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Maps the area and stores its first byte in *area. Below 0: failure. */
int dsl_shared_memory_interface_register(unsigned char **area);
/* Ends the registration; harmless when none is held. */
int dsl_shared_memory_interface_unregister(void);
/* While held, the area does not change. tag names the caller, for tracing. */
int dsl_shared_memory_interface_reader_lock(const char *tag);
int dsl_shared_memory_interface_reader_unlock(const char *tag);
/* Whole seconds from the 4-byte stamp at `stamp` to now, wrapping at 2^32.
 * Host encoding: the stamp is an unsigned 32-bit number of seconds of the
 * monotonic clock (CLOCK_MONOTONIC), in host byte order, at any alignment.
 * mode is accepted and ignored. */
uint32_t dsl_shared_memory_interface_utils_get_ElapsedSecs(const void *stamp, int mode);

#ifdef __cplusplus
}
#endif

#endif
