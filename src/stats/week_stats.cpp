// The week-statistics getters: one TR-069 statistics record per hour of the
// hourly history, in storage order (day slot 0 first, whatever the day index).
#include <cstring>

#include "dsl_shm_interface.h"
#include "frame/frame.h"
#include "stats/interval_stats.h"

extern "C" {

int getQelDslRemoteMgmtIfTR69WANDSLWeekStatsPerPort(uint32_t port, DslTr69WeekStatsRecord *out) {
    static constexpr const char *kTag = "getQelDslRemoteMgmtIfTR69WANDSLWeekStatsPerPort";

    const uint8_t *block = dslrm::port_block(port);
    if (!block) {
        std::memset(out, 0, sizeof *out);
        dslrm::note_no_read();
        return -1;
    }

    // Every word of the record is written once: the hours' slots, and the
    // three slots without a source as zero (no clear of the whole record
    // first). The hours lie one after the other, day slot 0 first, as the
    // records do.
    if (!dslrm::begin_read(kTag)) {
        std::memset(out, 0, sizeof *out);  // nothing is read without the lock
        return 0;
    }
    const DslIntervalStats *in = dslrm::history_record(block, 0, 0);
    for (DslTr69StatsRecord &record : out->hours) {
        dslrm::hour_to_stats_slots(in++, &record);
#define DSL_WEEK_SOURCED(slot, total, showtime)
#define DSL_WEEK_NO_SOURCE(slot) record.slot = 0;
        DSL_STATS_SLOTS(DSL_WEEK_SOURCED, DSL_WEEK_NO_SOURCE)
#undef DSL_WEEK_SOURCED
#undef DSL_WEEK_NO_SOURCE
    }
    dsl_shared_memory_interface_reader_unlock(kTag);
    return 0;
}

int getQelDslRemoteMgmtIfTR69WANDSLWeekStats(DslTr69WeekStatsRecord *out) {
    getQelDslRemoteMgmtIfTR69WANDSLWeekStatsPerPort(0, out);
    return 0;
}

}  // extern "C"
