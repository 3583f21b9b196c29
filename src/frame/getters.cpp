// The map engine and the map-driven TR-069 getters.
#include "dsl_shm_interface.h"
#include "frame/frame.h"

unsigned char *gpDslShmData = nullptr;

namespace dslrm {

const uint8_t *port_block(uint32_t port) {
    const unsigned char *area = gpDslShmData;
    if (!area || port >= DSL_REMOTE_MGMT_MAX_PORTS) return nullptr;
    return area + static_cast<uint32_t>(port * static_cast<uint32_t>(DSL_SHM_PORT_BLOCK_SIZE));
}

int run_map(const char *tag, uint32_t port, void *out, const DslRemoteMgmtMapEntry *map,
            uint32_t count) {
    const uint8_t *block = port_block(port);
    if (!block) return -1;
    if (!map) count = 0;

    qelDslRemoteMgmtIf_updatePortInfoData();

    uint8_t *record = static_cast<uint8_t *>(out);
    dsl_shared_memory_interface_reader_lock(tag);
    for (uint32_t i = 0; i < count; ++i) {
        const DslRemoteMgmtMapEntry &row = map[i];
        if (row.converter) row.converter(&row, block, record);
    }
    dsl_shared_memory_interface_reader_unlock(tag);
    return 0;
}

}  // namespace dslrm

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
    std::memset(out, 0, sizeof *out);
    uint32_t count = 0;
    const DslRemoteMgmtMapEntry *map = dsl_remote_mgmt_tr69_test_params_get_map(&count);
    return dslrm::run_map("getQelDslRemoteMgmtIfTR69WANDSLTestParamsPerPort", port, out, map,
                          count);
}

int getQelDslRemoteMgmtIfTR69WANDSLTestParams(DslTr69TestParamsRecord *out) {
    getQelDslRemoteMgmtIfTR69WANDSLTestParamsPerPort(0, out);
    return 0;
}

}  // extern "C"
