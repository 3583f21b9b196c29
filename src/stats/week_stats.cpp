// The week-statistics getters: one TR-069 statistics record per hour of the
// hourly history, in storage order (day slot 0 first, whatever the day index).
#include <cstring>

#include "dsl_shm_interface.h"
#include "frame/frame.h"
#include "stats/interval_stats.h"

extern "C" {

int getQelDslRemoteMgmtIfTR69WANDSLWeekStatsPerPort(uint32_t port, DslTr69WeekStatsRecord *out) {
    static constexpr const char *kTag = "getQelDslRemoteMgmtIfTR69WANDSLWeekStatsPerPort";

    std::memset(out, 0, sizeof *out);
    const uint8_t *block = dslrm::port_block(port);
    if (!block) return -1;

    qelDslRemoteMgmtIf_updatePortInfoData();

    dsl_shared_memory_interface_reader_lock(kTag);
    for (uint32_t day = 0; day < DSL_SHM_HISTORY_DAYS; ++day)
        for (uint32_t hour = 0; hour < DSL_SHM_HISTORY_HOURS; ++hour)
            qel_dsl_remote_mgmt_map_stats_to_tr69(dslrm::history_record(block, day, hour),
                                                  &out->hours[day * DSL_SHM_HISTORY_HOURS + hour]);
    dsl_shared_memory_interface_reader_unlock(kTag);
    return 0;
}

int getQelDslRemoteMgmtIfTR69WANDSLWeekStats(DslTr69WeekStatsRecord *out) {
    getQelDslRemoteMgmtIfTR69WANDSLWeekStatsPerPort(0, out);
    return 0;
}

}  // extern "C"
