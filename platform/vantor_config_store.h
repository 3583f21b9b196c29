/* Device configuration store. */
#ifndef VANTOR_CONFIG_STORE_H
#define VANTOR_CONFIG_STORE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

int vantor_SetInt(int key, uint32_t *previous, uint32_t next);

#ifdef __cplusplus
}
#endif

#endif
