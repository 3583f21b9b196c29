// The agents' requests the data-model benchmarks measure, shared by the
// wall-clock benchmarks and the call driver: the whole of Device.DSL. (both
// ports' Line and Channel), and ten names scattered over both models and
// both ports, each with the getter calls it needs.
#ifndef DSLRM_BENCH_PARAMS_REQUESTS_H
#define DSLRM_BENCH_PARAMS_REQUESTS_H

#include "dslremotemgmt.h"
#include "dslremotemgmt_params.h"

namespace bench {

inline constexpr DslRemoteMgmtParamsPath kDslRequest[] = {{"Device.DSL.", 11}};

#define DSLRM_BENCH_PATH(p) {p, sizeof p - 1}
inline constexpr DslRemoteMgmtParamsPath kScatteredRequest[] = {
    DSLRM_BENCH_PATH("Device.DSL.Line.1.DownstreamNoiseMargin"),
    DSLRM_BENCH_PATH("Device.DSL.Channel.2.DownstreamCurrRate"),
    DSLRM_BENCH_PATH("InternetGatewayDevice.WANDevice.1.WANDSLInterfaceConfig.Stats.Total.CRCErrors"),
    DSLRM_BENCH_PATH("Device.DSL.Line.2.Stats.CurrentDay.ErroredSecs"),
    DSLRM_BENCH_PATH("InternetGatewayDevice.WANDevice.2.WANDSLInterfaceConfig.UpstreamPower"),
    DSLRM_BENCH_PATH("Device.DSL.Line.1.TestParams.SNRGds"),
    DSLRM_BENCH_PATH("Device.DSL.Channel.1.Stats.Showtime.XTURFECErrors"),
    DSLRM_BENCH_PATH("InternetGatewayDevice.WANDevice.1.WANDSLInterfaceConfig.StandardUsed"),
    DSLRM_BENCH_PATH("Device.DSL.LineNumberOfEntries"),
    DSLRM_BENCH_PATH("InternetGatewayDevice.WANDevice.2.WANDSLInterfaceConfig.Stats.Showtime.ErroredSecs"),
};
#undef DSLRM_BENCH_PATH

// The records of both ports, as the bare getter calls fill them.
struct PortRecords {
    DslTr69ConfigRecord config;
    DslTr69StatsRecord stats[3];  // total, showtime, current day
    DslTr69TestParamsRecord testParams;
};

// A port's configuration and its totals, showtime and current-day
// statistics, by one getter call each.
inline int config_and_stats_getters(uint32_t port, PortRecords &r) {
    int result = getQelDslRemoteMgmtIfTR69WANDSLConfigPerPort(port, &r.config);
    result |= getQelDslRemoteMgmtIfTR69WANDSLStatsPerPort(port, &r.stats[0], DSL_STATS_TYPE_TOTAL);
    result |= getQelDslRemoteMgmtIfTR69WANDSLStatsPerPort(port, &r.stats[1], DSL_STATS_TYPE_SHOWTIME);
    result |= getQelDslRemoteMgmtIfTR69WANDSLStatsPerPort(port, &r.stats[2], DSL_STATS_TYPE_CURRENT_DAY);
    return result;
}

// The getter calls the whole of Device.DSL. needs: every record of both ports.
inline int dsl_request_getters(PortRecords (&r)[2]) {
    int result = 0;
    for (uint32_t port = 0; port < 2; ++port) {
        result |= config_and_stats_getters(port, r[port]);
        result |= getQelDslRemoteMgmtIfTR69WANDSLTestParamsPerPort(port, &r[port].testParams);
    }
    return result;
}

// The getter calls the scattered names need: port 0's configuration,
// totals, showtime and test parameters, port 1's configuration, showtime and
// current day.
inline int scattered_request_getters(PortRecords (&r)[2]) {
    int result = getQelDslRemoteMgmtIfTR69WANDSLConfigPerPort(0, &r[0].config);
    result |= getQelDslRemoteMgmtIfTR69WANDSLStatsPerPort(0, &r[0].stats[0], DSL_STATS_TYPE_TOTAL);
    result |= getQelDslRemoteMgmtIfTR69WANDSLStatsPerPort(0, &r[0].stats[1], DSL_STATS_TYPE_SHOWTIME);
    result |= getQelDslRemoteMgmtIfTR69WANDSLTestParamsPerPort(0, &r[0].testParams);
    result |= getQelDslRemoteMgmtIfTR69WANDSLConfigPerPort(1, &r[1].config);
    result |= getQelDslRemoteMgmtIfTR69WANDSLStatsPerPort(1, &r[1].stats[1], DSL_STATS_TYPE_SHOWTIME);
    result |= getQelDslRemoteMgmtIfTR69WANDSLStatsPerPort(1, &r[1].stats[2], DSL_STATS_TYPE_CURRENT_DAY);
    return result;
}

// What an agent does with each value at the least: looks at its name and
// value once.
inline int look_at_value(void *user, const DslRemoteMgmtParam *p) {
    *static_cast<size_t *>(user) += p->valueLength + static_cast<size_t>(p->name[0]);
    return 0;
}

}  // namespace bench

#endif
