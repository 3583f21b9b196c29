// The map-driven TR-069 getters.
#include "frame/frame.h"

extern "C" {

int getQelDslRemoteMgmtIfTR69WANDSLConfigPerPort(uint32_t port, DslTr69ConfigRecord *out) {
    std::memset(out, 0, sizeof *out);
    uint32_t count = 0;
    const DslRemoteMgmtMapEntry *map = dsl_remote_mgmt_tr69_config_get_map(&count);
    return dslrm::run_map("getQelDslRemoteMgmtIfTR69WANDSLConfigPerPort", port, out, map, count);
}

int getQelDslRemoteMgmtIfTR69WANDSLConfig(DslTr69ConfigRecord *out) {
    getQelDslRemoteMgmtIfTR69WANDSLConfigPerPort(0, out);
    return 0;
}

int getQelDslRemoteMgmtIfTR69WANDSLStatsPerPort(uint32_t port, DslTr69StatsRecord *out,
                                                uint32_t statsType) {
    std::memset(out, 0, sizeof *out);
    uint32_t count = 0;
    const DslRemoteMgmtMapEntry *map = dsl_remote_mgmt_tr69_stats_get_map(&count, statsType);
    return dslrm::run_map("getQelDslRemoteMgmtIfTR69WANDSLStatsPerPort", port, out, map, count);
}

int getQelDslRemoteMgmtIfTR69WANDSLStats(DslTr69StatsRecord *out, uint32_t statsType) {
    getQelDslRemoteMgmtIfTR69WANDSLStatsPerPort(0, out, statsType);
    return 0;
}

int getQelDslRemoteMgmtIfTR69WANDSLTestParamsPerPort(uint32_t port, DslTr69TestParamsRecord *out) {
    uint32_t count = 0;
    const DslRemoteMgmtMapEntry *map = dsl_remote_mgmt_tr69_test_params_get_map(&count);
    return dslrm::run_map_once("getQelDslRemoteMgmtIfTR69WANDSLTestParamsPerPort", port, out,
                               sizeof *out, map, count);
}

int getQelDslRemoteMgmtIfTR69WANDSLTestParams(DslTr69TestParamsRecord *out) {
    getQelDslRemoteMgmtIfTR69WANDSLTestParamsPerPort(0, out);
    return 0;
}

}  // extern "C"
