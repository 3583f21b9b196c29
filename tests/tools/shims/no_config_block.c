/* Preloaded into a tool under test (LD_PRELOAD), ahead of the host platform:
 * a device without the DSL manager's configuration block, as when its area
 * is lost under a running command. */
#include "dsl_control.h"

DslIspParameters *get_dslglobalconfig(void) { return 0; }
