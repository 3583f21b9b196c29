/* The data-model layer's header is plain C: it compiles as strict C99. */
#include "dslremotemgmt_params.h"

int dsl_params_header_compiles_in_c99(void) {
    DslRemoteMgmtParamsInstances numbers = {{1, 2}, {1, 2}, {1, 2}, {1, 2}};
    return (int)sizeof(DslRemoteMgmtParamsWorkspace) + (int)numbers.line[1];
}
