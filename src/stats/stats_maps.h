// The week aggregate converter of the week statistics map.
#ifndef DSLRM_STATS_STATS_MAPS_H
#define DSLRM_STATS_STATS_MAPS_H

#include <cstdint>

#include "dslremotemgmt.h"

extern "C" {

// Aggregates all 168 hours of the port block's history and writes the whole
// DslTr69StatsRecord at dst from its first byte: the row only selects this
// converter, none of its fields is read. Slots 5, 15 and 16 are left as they
// are (the getter has zeroed them). Always 0.
int dsl_remote_mgmt_tr69_stats_per_week(const DslRemoteMgmtMapEntry *row, const uint8_t *src,
                                        uint8_t *dst);

}  // extern "C"

#endif
