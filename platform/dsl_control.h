/* DSL control library: the global configuration block and the driver. */
#ifndef DSL_CONTROL_H
#define DSL_CONTROL_H

#include "dslremotemgmt.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The live, writable global configuration block, or null if there is none.
 * The library fetches it afresh for each use: it reads it for the KPI
 * document and the ISP read call, and writes its five known fields in the
 * ISP write call. */
DslIspParameters *get_dslglobalconfig(void);
/* Applies the global configuration to the DSL driver. The library calls it
 * with 1 and 0 once at the end of every ISP write call, whether or not a
 * field changed, and returns its result. */
int SetDSLDriverConfig(int apply, int flags);

#ifdef __cplusplus
}
#endif

#endif
