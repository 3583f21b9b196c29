// Fuzz target: the week-statistics getters over any area contents and port.
// Each of the 168 records must be its hour's fields in their slots, in
// storage order whatever the day index, with the slots without a source zero.
#include <cstring>

#include "fuzz/fuzz_controls.h"
#include "fuzz/fuzz_oracle.h"

namespace {

using Rec = DslTr69WeekStatsRecord;

void check(const Rec &r, const uint8_t *block) {
    for (uint32_t d = 0; d < DSL_SHM_HISTORY_DAYS; ++d) {
        for (uint32_t h = 0; h < DSL_SHM_HISTORY_HOURS; ++h) {
            DslIntervalStats in;
            std::memcpy(&in, fuzz::hour_record(block, d, h), sizeof in);
            const DslTr69StatsRecord want = {
                .stat0 = in.stat0,   .crc_us = in.crc_us, .crc_ds = in.crc_ds, .stat3 = in.stat3,
                .stat4 = in.stat4,   .stat5 = 0,          .stat6 = in.stat6,   .stat7 = in.stat7,
                .es_us = in.es_us,   .ses_us = in.ses_us, .es_ds = in.es_ds,   .ses_ds = in.ses_ds,
                .stat12 = in.stat12, .stat13 = in.stat13, .resync = in.resync, .stat15 = 0,
                .stat16 = 0,
            };
            const DslTr69StatsRecord &got = r.hours[d * DSL_SHM_HISTORY_HOURS + h];
            FUZZ_EXPECT(std::memcmp(&got, &want, sizeof want) == 0, "day slot %u hour slot %u differs", d, h);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    return fuzz::run_record_getters<Rec>(
        data, size,
        [](const fuzz::GetterControls &c, Rec *out) { return getQelDslRemoteMgmtIfTR69WANDSLWeekStatsPerPort(c.port, out); },
        [](const fuzz::GetterControls &, Rec *out) { return getQelDslRemoteMgmtIfTR69WANDSLWeekStats(out); },
        [](const Rec &r, const uint8_t *block, const fuzz::GetterControls &) { check(r, block); });
}
