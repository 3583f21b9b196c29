/* DSL control library: the global configuration block and the driver. */
#ifndef DSL_CONTROL_H
#define DSL_CONTROL_H

#include "dslremotemgmt.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The live, writable global configuration block, or null if there is none. */
DslIspParameters *get_dslglobalconfig(void);
/* Applies the global configuration to the DSL driver. */
int SetDSLDriverConfig(int apply, int flags);

#ifdef __cplusplus
}
#endif

#endif
