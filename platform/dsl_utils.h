/* DSL utilities: decoding of the far end's identification. */
#ifndef DSL_UTILS_H
#define DSL_UTILS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Write a NUL-terminated text into `text`, whose capacity is *len on entry;
 * *len is the text's length afterwards, and 1 or more means usable. A vendor
 * id of 0 (no far end) gives a length of 0. The library passes a zeroed
 * 64-byte text with *len 64 and the port's trainedMode and dslamVendorId
 * (and, for the version, the address of its dslamVersionInfo), and looks at
 * *len, never at the result. */
int dsl_utils_decode_vendor_id(char *text, int *len, uint8_t trainedMode, uint32_t vendorId);
int dsl_utils_decode_vendor_version(char *text, int *len, uint8_t trainedMode, uint32_t vendorId,
                                    const uint8_t *versionInfo);

#ifdef __cplusplus
}
#endif

#endif
