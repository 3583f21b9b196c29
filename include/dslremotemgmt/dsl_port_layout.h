/*
 * The DSL manager's port block: one port's part of its shared-memory area,
 * as far as libdslremotemgmt reads it.
 *
 * Plain C (C99 and C++). The DSL manager owns this layout; the library only
 * reads it. dslremotemgmt.h includes this header, so its consumers have the
 * names with the records, and it is installed with that header, in
 * include/dslremotemgmt/ beside the platform's prototypes, which refer to
 * it. Blocks lie back to back from the area's start, one per port; numbers
 * are in the host's byte order.
 *
 * DslShmPortData is the one place that says where a field lies: a field's
 * offset is offsetof(DslShmPortData, field) and its width the size of its
 * member. Every named member is a field that the library reads, through a
 * map row, in a converter, in the KPI document or in the refresh; the
 * opaque members are the DSL manager's own bytes. The assertions after the
 * struct pin each field to its documented offset and width, so an edit that
 * moves a field refuses to build instead of shifting what is read.
 *
 * The library reads the area through byte pointers at any alignment and
 * never through a DslShmPortData pointer: the struct is there for its
 * offsets and widths, and for tests and simulations that fill a block by
 * field name.
 */
#ifndef DSL_PORT_LAYOUT_H
#define DSL_PORT_LAYOUT_H

#include <stddef.h>
#include <stdint.h>

/* Compile-time layout checks that also work in C99, where _Static_assert does
 * not exist: a negative array size stops the build. */
#if defined(__cplusplus)
#define DSL_STATIC_ASSERT(cond, name) static_assert(cond, #name)
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define DSL_STATIC_ASSERT(cond, name) _Static_assert(cond, #name)
#else
#define DSL_STATIC_ASSERT(cond, name) typedef char dsl_static_assert_##name[(cond) ? 1 : -1]
#endif

/* The size of a member, in C as in C++ (the operand is never evaluated). */
#define DSL_MEMBER_SIZE(type, field) sizeof(((const type *)0)->field)

#define DSL_ASSERT_SIZE(type, size) DSL_STATIC_ASSERT(sizeof(type) == (size), size_of_##type)
#define DSL_ASSERT_OFFSET(type, field, off) \
    DSL_STATIC_ASSERT(offsetof(type, field) == (off), offset_of_##type##_##field)
/* A field's documented offset and width together. */
#define DSL_ASSERT_FIELD(type, field, off, width)                                        \
    DSL_STATIC_ASSERT(offsetof(type, field) == (off) &&                                  \
                          DSL_MEMBER_SIZE(type, field) == (width),                       \
                      field_##type##_##field)

/* ------------------------------------------------------------------------ */
/* One hour of line statistics                                               */
/* ------------------------------------------------------------------------ */

/* One record of the hourly history. How each field folds into an aggregate
 * (sum, maximum, non-zero minimum) is qel_dsl_remote_mgmt_aggregate_stats's;
 * a field named like a slot of DslTr69StatsRecord is that slot's source. */
typedef struct DslIntervalStats {
    uint16_t resync;
    uint16_t counter16;
    int16_t min16_a;
    int16_t min16_b;
    uint32_t stat4;
    uint32_t stat3;
    uint32_t crc_ds;
    uint32_t crc_us;
    uint32_t es_ds;
    uint32_t es_us;
    uint32_t ses_ds;
    uint32_t ses_us;
    uint32_t datarate_ds_min;
    uint32_t datarate_us_min;
    uint32_t min32_a;
    uint32_t min32_b;
    uint32_t min32_c;
    uint32_t min32_d;
    uint32_t min32_e;
    uint32_t min32_f;
    uint32_t sum32_a;
    uint32_t sum32_b;
    uint8_t max8_a;
    uint8_t max8_b;
    uint8_t max8_c;
    uint8_t reserved83;
    uint32_t stat7;
    uint32_t stat6;
    uint32_t stat0;
    uint32_t stat13;
    uint32_t stat12;
} DslIntervalStats;

DSL_ASSERT_SIZE(DslIntervalStats, 104);
DSL_ASSERT_OFFSET(DslIntervalStats, min16_a, 4);
DSL_ASSERT_OFFSET(DslIntervalStats, stat4, 8);
DSL_ASSERT_OFFSET(DslIntervalStats, crc_ds, 16);
DSL_ASSERT_OFFSET(DslIntervalStats, crc_us, 20);
DSL_ASSERT_OFFSET(DslIntervalStats, es_ds, 24);
DSL_ASSERT_OFFSET(DslIntervalStats, es_us, 28);
DSL_ASSERT_OFFSET(DslIntervalStats, ses_ds, 32);
DSL_ASSERT_OFFSET(DslIntervalStats, ses_us, 36);
DSL_ASSERT_OFFSET(DslIntervalStats, datarate_ds_min, 40);
DSL_ASSERT_OFFSET(DslIntervalStats, datarate_us_min, 44);
DSL_ASSERT_OFFSET(DslIntervalStats, min32_a, 48);
DSL_ASSERT_OFFSET(DslIntervalStats, sum32_a, 72);
DSL_ASSERT_OFFSET(DslIntervalStats, max8_a, 80);
DSL_ASSERT_OFFSET(DslIntervalStats, reserved83, 83);
DSL_ASSERT_OFFSET(DslIntervalStats, stat7, 84);
DSL_ASSERT_OFFSET(DslIntervalStats, stat6, 88);
DSL_ASSERT_OFFSET(DslIntervalStats, stat0, 92);
DSL_ASSERT_OFFSET(DslIntervalStats, stat13, 96);
DSL_ASSERT_OFFSET(DslIntervalStats, stat12, 100);

/* ------------------------------------------------------------------------ */
/* The port block                                                            */
/* ------------------------------------------------------------------------ */

/* The hourly history: day slots of hour slots, a ring of days. */
enum {
    DSL_SHM_HISTORY_DAYS = 7,
    DSL_SHM_HISTORY_HOURS = 24
};

/* Fields named for what the library makes of them; a field that feeds one
 * record field is named after it. "Showtime" and "total" counters are the
 * DSL manager's counters of the current showtime and since it started, each
 * the source of the DslTr69StatsRecord slot of the same name. */
typedef struct DslShmPortData {
    uint8_t opaque0[2];
    uint8_t trainedMode;         /* mode the line trained in; port 1's is the KPI bonding status */
    uint8_t annexFlags;          /* annex bits of the standard in use */
    uint8_t opaque4[4];
    uint32_t value8;             /* Value8 and, times 1000, Value8x1000 */
    uint32_t value12;            /* Value12 and, times 1000, Value12x1000 */
    uint32_t value16;            /* Value16 */
    uint32_t value20;            /* Value20 */
    uint8_t opaque24[9];
    uint8_t dataPath;            /* data path: index of the DataPath texts */
    uint8_t opaque34[18];
    uint16_t value52;            /* Value52x10 holds it times 10 */
    uint16_t latnDs[5];          /* downstream line attenuation per band */
    uint16_t value64;            /* Value64x10 holds it times 10 */
    uint8_t opaque66[10];
    uint16_t value76;            /* Value76x10 holds it times 10 */
    uint16_t latnUs[5];          /* upstream line attenuation per band */
    uint16_t value88;            /* Value88x10 holds it times 10 */
    uint8_t opaque90[14];
    uint32_t showtimeStat0;
    uint8_t opaque108[8];
    uint32_t showtimeCrcUs;
    uint32_t showtimeCrcDs;
    uint32_t showtimeStat3;
    uint32_t showtimeStat4;
    uint8_t opaque132[16];
    uint32_t showtimeStat6;
    uint32_t showtimeStat7;
    uint32_t showtimeStat12;     /* also Value156 */
    uint8_t opaque160[4];
    uint32_t showtimeStat13;     /* also Value164 */
    uint8_t opaque168[4];
    uint32_t value172;           /* Value172 */
    uint32_t value176;           /* Value176Plus500 holds it plus 500 */
    uint32_t value180;           /* Value180Plus500 holds it plus 500 */
    uint8_t opaque184[2660];
    uint16_t snrMeasTime;        /* signal-to-noise ratio measurement time */
    uint16_t snrGroupSize;       /* its sub-carrier group size */
    uint8_t snrPerGroup[512];    /* signal-to-noise ratio per sub-carrier group */
    uint16_t hlogMeasTime;       /* channel characteristics measurement time */
    uint8_t hlogGroupSize;       /* its sub-carrier group size */
    uint8_t opaque3363[3];
    uint16_t hlogPerGroup[512];  /* channel characteristics per sub-carrier group */
    uint16_t qlnMeasTime;        /* quiet line noise measurement time */
    uint8_t qlnGroupSize;        /* its sub-carrier group size */
    uint8_t opaque4393[3];
    uint8_t qlnPerGroup[512];    /* quiet line noise per sub-carrier group */
    uint32_t dslamVendorId;      /* far end's vendor id, for both decode calls */
    uint8_t opaque4912[1];
    uint8_t dslamVersionInfo[16]; /* far end's version, in the version decode's own
                                   * format: the library passes its address only */
    uint8_t opaque4929[11];
    uint32_t value4940;          /* Value4940 */
    uint8_t opaque4944[100];
    uint32_t sra5044;            /* Sra5044: non-zero for on */
    uint32_t sra5048;            /* Sra5048: non-zero for on */
    uint8_t opaque5052[192];
    uint8_t atucVendorId[8];     /* far end's G.994.1 vendor ID: country code (2),
                                  * provider code (4), vendor information (2) */
    uint8_t atucVersion[16];     /* ATUCVersion, in hex */
    uint8_t atucSerial[32];      /* ATUCSerial, in hex */
    uint8_t opaque5300[4];
    uint8_t text5304[64];        /* Text5304: a text, NUL-terminated unless it fills all 64 */
    uint32_t value5368;          /* Value5368 */
    uint32_t showtimeSesUs;
    uint32_t showtimeSesDs;
    uint32_t showtimeEsUs;
    uint32_t showtimeEsDs;
    uint8_t opaque5388[48];
    uint16_t value5436;          /* Value5436 */
    uint8_t opaque5438[31];
    uint8_t currentProfile;      /* VDSL profile: index of the CurrentProfile texts */
    uint8_t opaque5470[2];
    uint8_t gvectTypeA;          /* G.vector type, GvectType5472; 2 is full vectoring */
    uint8_t opaque5473[11];
    uint8_t gvectTypeB;          /* G.vector type, GvectType5484; 2 is full vectoring */
    uint8_t opaque5485[11];
    uint8_t rtxType5496;         /* retransmission state, RtxType5496 */
    uint8_t opaque5497[23];
    uint8_t rtxType5520;         /* retransmission state, RtxType5520 */
    uint8_t opaque5521[4647];
    uint32_t lastUpdateMs;       /* DSL manager's last update, monotonic ms; read in
                                  * port 0's block only, by the refresh */
    uint8_t opaque10172[52];
    uint32_t totalStartState;    /* totalStartStamp counts while this is 1 */
    uint8_t totalStartStamp[4];  /* stamps: the elapsed-seconds call's own encoding */
    uint8_t dslMgrStartStamp[4];
    uint8_t opaque10236[12];
    uint16_t hourIndex;          /* hour slot of the hour in progress, 0 to 23 */
    uint16_t dayIndex;           /* day slot of the current day, 0 to 6 */
    uint8_t opaque10252[36];
    DslIntervalStats history[DSL_SHM_HISTORY_DAYS][DSL_SHM_HISTORY_HOURS];
    uint16_t resync;             /* resynchronisations: the totals' and the showtime's */
    uint8_t opaque27762[6];
    uint32_t totalStat4;
    uint32_t totalStat3;
    uint32_t totalCrcDs;
    uint32_t totalCrcUs;
    uint32_t totalEsDs;
    uint32_t totalEsUs;
    uint32_t totalSesDs;
    uint32_t totalSesUs;
    uint8_t opaque27800[48];
    uint32_t totalStat7;
    uint32_t totalStat6;
    uint32_t totalStat0;
    uint8_t opaque27860[4];
    uint64_t totalStat13;        /* 64-bit counters: their low 32 bits are reported */
    uint64_t totalStat12;
    uint8_t standardsSupportedBits[8]; /* G.997.1 XTSE bit map of the supported standards */
} DslShmPortData;

/* The documented offset and width of every field the library reads. */
DSL_ASSERT_SIZE(DslShmPortData, 27888);
DSL_ASSERT_FIELD(DslShmPortData, trainedMode, 2, 1);
DSL_ASSERT_FIELD(DslShmPortData, annexFlags, 3, 1);
DSL_ASSERT_FIELD(DslShmPortData, value8, 8, 4);
DSL_ASSERT_FIELD(DslShmPortData, value12, 12, 4);
DSL_ASSERT_FIELD(DslShmPortData, value16, 16, 4);
DSL_ASSERT_FIELD(DslShmPortData, value20, 20, 4);
DSL_ASSERT_FIELD(DslShmPortData, dataPath, 33, 1);
DSL_ASSERT_FIELD(DslShmPortData, value52, 52, 2);
DSL_ASSERT_FIELD(DslShmPortData, latnDs, 54, 10);
DSL_ASSERT_FIELD(DslShmPortData, value64, 64, 2);
DSL_ASSERT_FIELD(DslShmPortData, value76, 76, 2);
DSL_ASSERT_FIELD(DslShmPortData, latnUs, 78, 10);
DSL_ASSERT_FIELD(DslShmPortData, value88, 88, 2);
DSL_ASSERT_FIELD(DslShmPortData, showtimeStat0, 104, 4);
DSL_ASSERT_FIELD(DslShmPortData, showtimeCrcUs, 116, 4);
DSL_ASSERT_FIELD(DslShmPortData, showtimeCrcDs, 120, 4);
DSL_ASSERT_FIELD(DslShmPortData, showtimeStat3, 124, 4);
DSL_ASSERT_FIELD(DslShmPortData, showtimeStat4, 128, 4);
DSL_ASSERT_FIELD(DslShmPortData, showtimeStat6, 148, 4);
DSL_ASSERT_FIELD(DslShmPortData, showtimeStat7, 152, 4);
DSL_ASSERT_FIELD(DslShmPortData, showtimeStat12, 156, 4);
DSL_ASSERT_FIELD(DslShmPortData, showtimeStat13, 164, 4);
DSL_ASSERT_FIELD(DslShmPortData, value172, 172, 4);
DSL_ASSERT_FIELD(DslShmPortData, value176, 176, 4);
DSL_ASSERT_FIELD(DslShmPortData, value180, 180, 4);
DSL_ASSERT_FIELD(DslShmPortData, snrMeasTime, 2844, 2);
DSL_ASSERT_FIELD(DslShmPortData, snrGroupSize, 2846, 2);
DSL_ASSERT_FIELD(DslShmPortData, snrPerGroup, 2848, 512);
DSL_ASSERT_FIELD(DslShmPortData, hlogMeasTime, 3360, 2);
DSL_ASSERT_FIELD(DslShmPortData, hlogGroupSize, 3362, 1);
DSL_ASSERT_FIELD(DslShmPortData, hlogPerGroup, 3366, 1024);
DSL_ASSERT_FIELD(DslShmPortData, qlnMeasTime, 4390, 2);
DSL_ASSERT_FIELD(DslShmPortData, qlnGroupSize, 4392, 1);
DSL_ASSERT_FIELD(DslShmPortData, qlnPerGroup, 4396, 512);
DSL_ASSERT_FIELD(DslShmPortData, dslamVendorId, 4908, 4);
DSL_ASSERT_OFFSET(DslShmPortData, dslamVersionInfo, 4913);
DSL_ASSERT_FIELD(DslShmPortData, value4940, 4940, 4);
DSL_ASSERT_FIELD(DslShmPortData, sra5044, 5044, 4);
DSL_ASSERT_FIELD(DslShmPortData, sra5048, 5048, 4);
DSL_ASSERT_FIELD(DslShmPortData, atucVendorId, 5244, 8);
DSL_ASSERT_FIELD(DslShmPortData, atucVersion, 5252, 16);
DSL_ASSERT_FIELD(DslShmPortData, atucSerial, 5268, 32);
DSL_ASSERT_FIELD(DslShmPortData, text5304, 5304, 64);
DSL_ASSERT_FIELD(DslShmPortData, value5368, 5368, 4);
DSL_ASSERT_FIELD(DslShmPortData, showtimeSesUs, 5372, 4);
DSL_ASSERT_FIELD(DslShmPortData, showtimeSesDs, 5376, 4);
DSL_ASSERT_FIELD(DslShmPortData, showtimeEsUs, 5380, 4);
DSL_ASSERT_FIELD(DslShmPortData, showtimeEsDs, 5384, 4);
DSL_ASSERT_FIELD(DslShmPortData, value5436, 5436, 2);
DSL_ASSERT_FIELD(DslShmPortData, currentProfile, 5469, 1);
DSL_ASSERT_FIELD(DslShmPortData, gvectTypeA, 5472, 1);
DSL_ASSERT_FIELD(DslShmPortData, gvectTypeB, 5484, 1);
DSL_ASSERT_FIELD(DslShmPortData, rtxType5496, 5496, 1);
DSL_ASSERT_FIELD(DslShmPortData, rtxType5520, 5520, 1);
DSL_ASSERT_FIELD(DslShmPortData, lastUpdateMs, 10168, 4);
DSL_ASSERT_FIELD(DslShmPortData, totalStartState, 10224, 4);
DSL_ASSERT_FIELD(DslShmPortData, totalStartStamp, 10228, 4);
DSL_ASSERT_FIELD(DslShmPortData, dslMgrStartStamp, 10232, 4);
DSL_ASSERT_FIELD(DslShmPortData, hourIndex, 10248, 2);
DSL_ASSERT_FIELD(DslShmPortData, dayIndex, 10250, 2);
DSL_ASSERT_FIELD(DslShmPortData, history, 10288, 17472);
DSL_STATIC_ASSERT(DSL_MEMBER_SIZE(DslShmPortData, history[0]) == 2496, history_day_slot_size);
DSL_ASSERT_FIELD(DslShmPortData, resync, 27760, 2);
DSL_ASSERT_FIELD(DslShmPortData, totalStat4, 27768, 4);
DSL_ASSERT_FIELD(DslShmPortData, totalStat3, 27772, 4);
DSL_ASSERT_FIELD(DslShmPortData, totalCrcDs, 27776, 4);
DSL_ASSERT_FIELD(DslShmPortData, totalCrcUs, 27780, 4);
DSL_ASSERT_FIELD(DslShmPortData, totalEsDs, 27784, 4);
DSL_ASSERT_FIELD(DslShmPortData, totalEsUs, 27788, 4);
DSL_ASSERT_FIELD(DslShmPortData, totalSesDs, 27792, 4);
DSL_ASSERT_FIELD(DslShmPortData, totalSesUs, 27796, 4);
DSL_ASSERT_FIELD(DslShmPortData, totalStat7, 27848, 4);
DSL_ASSERT_FIELD(DslShmPortData, totalStat6, 27852, 4);
DSL_ASSERT_FIELD(DslShmPortData, totalStat0, 27856, 4);
DSL_ASSERT_FIELD(DslShmPortData, totalStat13, 27864, 8);
DSL_ASSERT_FIELD(DslShmPortData, totalStat12, 27872, 8);
DSL_ASSERT_FIELD(DslShmPortData, standardsSupportedBits, 27880, 8);

/* Names for the block's size and for the offsets that code reads by position
 * rather than through a map row; consumers of dslremotemgmt.h use them too. */
enum {
    DSL_SHM_PORT_BLOCK_SIZE = sizeof(DslShmPortData),
    DSL_SHM_OFF_TRAINED_MODE = offsetof(DslShmPortData, trainedMode),
    DSL_SHM_OFF_ANNEX_FLAGS = offsetof(DslShmPortData, annexFlags),
    DSL_SHM_OFF_DSLAM_VENDOR_ID = offsetof(DslShmPortData, dslamVendorId),
    DSL_SHM_OFF_DSLAM_VERSION_INFO = offsetof(DslShmPortData, dslamVersionInfo),
    DSL_SHM_OFF_ATUC_VENDOR_ID = offsetof(DslShmPortData, atucVendorId),
    DSL_SHM_OFF_GVECT_TYPE_A = offsetof(DslShmPortData, gvectTypeA),
    DSL_SHM_OFF_GVECT_TYPE_B = offsetof(DslShmPortData, gvectTypeB),
    DSL_SHM_OFF_LAST_UPDATE_MS = offsetof(DslShmPortData, lastUpdateMs),
    DSL_SHM_OFF_TOTAL_START_STATE = offsetof(DslShmPortData, totalStartState),
    DSL_SHM_OFF_TOTAL_START_STAMP = offsetof(DslShmPortData, totalStartStamp),
    DSL_SHM_OFF_DSLMGR_START_STAMP = offsetof(DslShmPortData, dslMgrStartStamp),
    DSL_SHM_OFF_HOUR_INDEX = offsetof(DslShmPortData, hourIndex),
    DSL_SHM_OFF_DAY_INDEX = offsetof(DslShmPortData, dayIndex),
    DSL_SHM_OFF_HISTORY = offsetof(DslShmPortData, history),
    DSL_SHM_OFF_HISTORY_END =
        offsetof(DslShmPortData, history) + DSL_MEMBER_SIZE(DslShmPortData, history),
    DSL_SHM_OFF_STANDARDS_SUPPORTED = offsetof(DslShmPortData, standardsSupportedBits),
    DSL_SHM_HISTORY_DAY_SIZE = DSL_MEMBER_SIZE(DslShmPortData, history[0])
};

/* ------------------------------------------------------------------------ */
/* Codes of the port block's fields                                          */
/* ------------------------------------------------------------------------ */

/* trainedMode: the mode the line trained in, as far as the library tells
 * them apart; 0, 1 and 9 up are no mode it knows. The modulation texts are
 * indexed by it; mode 8 has none. */
enum {
    DSL_TRAINED_MODE_T1_413 = 2,    /* ADSL_ANSI_T1.413 */
    DSL_TRAINED_MODE_G_DMT = 3,     /* ADSL_G.dmt */
    DSL_TRAINED_MODE_G_LITE = 4,    /* ADSL_G.lite */
    DSL_TRAINED_MODE_G_DMT_BIS = 5, /* ADSL_G.dmt.bis: seamless rate adaptation from here on */
    DSL_TRAINED_MODE_ADSL2PLUS = 6, /* ADSL_2plus */
    DSL_TRAINED_MODE_VDSL = 7,      /* VDSL */
    DSL_TRAINED_MODE_G9701 = 8      /* G.9701 */
};

/* annexFlags: the annex bits that choose the standard in use; the library
 * looks at no other bit. */
enum {
    DSL_ANNEX_FLAG_A = 0x01,
    DSL_ANNEX_FLAG_B = 0x02,
    DSL_ANNEX_FLAG_J = 0x10,
    DSL_ANNEX_FLAG_M = 0x40
};

/* gvectTypeA and gvectTypeB: the G.vector type, index of the GvectType
 * texts. A VDSL line with both at DSL_GVECT_TYPE_FULL is G.993.5. */
enum {
    DSL_GVECT_TYPE_LEGACY = 0,
    DSL_GVECT_TYPE_FRIENDLY = 1,
    DSL_GVECT_TYPE_FULL = 2
};

/* dataPath: the data path, index of the DataPath texts. */
enum {
    DSL_DATA_PATH_FAST = 0,
    DSL_DATA_PATH_INTERLEAVED = 1,
    DSL_DATA_PATH_NONE = 2
};

/* currentProfile: the VDSL profile, index of the CurrentProfile texts. */
enum {
    DSL_PROFILE_UNDEFINED = 0,
    DSL_PROFILE_8A = 1,
    DSL_PROFILE_8B = 2,
    DSL_PROFILE_8C = 3,
    DSL_PROFILE_8D = 4,
    DSL_PROFILE_12A = 5,
    DSL_PROFILE_12B = 6,
    DSL_PROFILE_17A = 7,
    DSL_PROFILE_30A = 8,
    DSL_PROFILE_35B = 9,
    DSL_PROFILE_17B = 10,
    DSL_PROFILE_106A = 11,
    DSL_PROFILE_212A = 12
};

/* rtxType5496 and rtxType5520: the retransmission state, index of the
 * RtxType texts. */
enum {
    DSL_RTX_NOT_IN_USE_UNDEFINED = 0,
    DSL_RTX_IN_USE = 1,
    DSL_RTX_NOT_IN_USE_FORBIDDEN = 2,
    DSL_RTX_NOT_SUPPORTED_XTUC = 3,
    DSL_RTX_NOT_SUPPORTED_XTUR = 4,
    DSL_RTX_NOT_SUPPORTED_XTUC_NOR_XTUR = 5
};

#endif /* DSL_PORT_LAYOUT_H */
