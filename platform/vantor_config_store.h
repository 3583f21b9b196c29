/* Device configuration store. */
#ifndef VANTOR_CONFIG_STORE_H
#define VANTOR_CONFIG_STORE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Tells the store that an ISP line parameter changed. The library calls it
 * once for each field that an ISP write changes, after the live global
 * configuration holds the new value, with key 0, the address of a local copy
 * of the field's previous value, and that previous value plus 1 (wrapping
 * from the largest value to 0): the third argument is not the new value.
 * What the store records for these is its own; the result is not used. */
int vantor_SetInt(int key, uint32_t *previous, uint32_t next);

#ifdef __cplusplus
}
#endif

#endif
