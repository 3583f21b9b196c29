/* System mode query. */
#ifndef SYSTEM_MODE_H
#define SYSTEM_MODE_H

#ifdef __cplusplus
extern "C" {
#endif

/* Non-zero when the device works in ATA mode and its DSL line is not in use.
 * The KPI document carries the result unchanged as "dsl_off". */
int IsATAMode(void);

#ifdef __cplusplus
}
#endif

#endif
