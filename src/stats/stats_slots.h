// The 17 slots of DslTr69StatsRecord, once: in record order, each with the
// sources its maps read.
#ifndef DSLRM_STATS_STATS_SLOTS_H
#define DSLRM_STATS_STATS_SLOTS_H

// DSL_STATS_SLOTS(SLOT, NONE) gives every slot once, in record order:
//   SLOT(slot, total, showtime): a slot with sources. total and showtime are
//     the DslShmPortData counters of the totals and the showtime maps; the
//     hourly source (the current day's sums, the week and the per-hour
//     mapping) is the DslIntervalStats field of the slot's own name.
//   NONE(slot): a slot no map has a source for; it stays 0.
#define DSL_STATS_SLOTS(SLOT, NONE)            \
    SLOT(stat0, totalStat0, showtimeStat0)     \
    SLOT(crc_us, totalCrcUs, showtimeCrcUs)    \
    SLOT(crc_ds, totalCrcDs, showtimeCrcDs)    \
    SLOT(stat3, totalStat3, showtimeStat3)     \
    SLOT(stat4, totalStat4, showtimeStat4)     \
    NONE(stat5)                                \
    SLOT(stat6, totalStat6, showtimeStat6)     \
    SLOT(stat7, totalStat7, showtimeStat7)     \
    SLOT(es_us, totalEsUs, showtimeEsUs)       \
    SLOT(ses_us, totalSesUs, showtimeSesUs)    \
    SLOT(es_ds, totalEsDs, showtimeEsDs)       \
    SLOT(ses_ds, totalSesDs, showtimeSesDs)    \
    SLOT(stat12, totalStat12, showtimeStat12)  \
    SLOT(stat13, totalStat13, showtimeStat13)  \
    SLOT(resync, resync, resync)               \
    NONE(stat15)                               \
    NONE(stat16)

#endif
