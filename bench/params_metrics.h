// The data-model layer's metrics text of both ports, and the getter calls it
// needs, shared by the wall-clock benchmarks and the call driver.
#ifndef DSLRM_BENCH_PARAMS_METRICS_H
#define DSLRM_BENCH_PARAMS_METRICS_H

#include "dslremotemgmt.h"
#include "dslremotemgmt_params.h"
#include "params_requests.h"

namespace bench {

// Room for the text of both ports, with a margin.
inline constexpr size_t kMetricsCapacity = 32768;

// The getter calls the metrics need: each port's configuration and its
// totals, showtime and current-day statistics.
inline int metrics_getters(PortRecords (&r)[2]) {
    int result = 0;
    for (uint32_t port = 0; port < 2; ++port) result |= config_and_stats_getters(port, r[port]);
    return result;
}

}  // namespace bench

#endif
