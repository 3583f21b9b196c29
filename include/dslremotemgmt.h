/*
 * libdslremotemgmt: the DSL line as the TR-069 agent sees it.
 *
 * Plain C (C99 and C++). Every record below is a fixed layout that the agent
 * and the DSL manager rely on; each size and each named offset is pinned by a
 * static assertion, so a layout change refuses to build instead of shifting
 * fields under a caller. Numbers are in the host's byte order.
 */
#ifndef DSLREMOTEMGMT_H
#define DSLREMOTEMGMT_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

/* The DSL manager's port block (DslShmPortData), the hourly record
 * (DslIntervalStats), their DSL_SHM_ names and the layout assertions. */
#include "dslremotemgmt/dsl_port_layout.h"

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define DSL_REMOTE_MGMT_API __attribute__((visibility("default")))
#else
#define DSL_REMOTE_MGMT_API
#endif

/* ------------------------------------------------------------------------ */
/* The DSL manager's shared memory                                           */
/* ------------------------------------------------------------------------ */

/* The library is built for this many ports: the KPI document reads port 1's
 * trained mode, so the area holds at least two blocks. A getter asked for a
 * port at or beyond it reads nothing. */
#define DSL_REMOTE_MGMT_MAX_PORTS 2u

/* ------------------------------------------------------------------------ */
/* Maps and converters                                                       */
/* ------------------------------------------------------------------------ */

typedef struct DslRemoteMgmtMapEntry DslRemoteMgmtMapEntry;

/*
 * A converter moves one row's source field from a port block into a record.
 *   row: the row being applied; only valid for the call, never kept.
 *   src: the start of the port block (or any base the caller chooses); the
 *        source is at src + row->srcOffset.
 *   dst: the start of the output record, not the field: the converter adds
 *        row->dstOffset itself.
 * A converter writes no more than row->dstSize bytes at dstOffset (scalar
 * converters write one 32-bit word), takes no lock and keeps no state.
 * One row breaks the size rule: the week-aggregate row of the statistics
 * map of DSL_STATS_TYPE_WEEK says 4 bytes at offset 4, but its converter
 * writes a whole DslTr69StatsRecord from dst (all slots but 5, 15 and 16).
 * Whoever runs that row passes dst as the start of a whole record.
 */
typedef int (*DslRemoteMgmtConverter)(const DslRemoteMgmtMapEntry *row, const uint8_t *src,
                                      uint8_t *dst);

/* A row's argument: a number (factor, addend) or a pointer to a converter's
 * own constant table. A union rather than an integer so that a table address
 * is still a constant expression and the maps stay constant-initialized. */
typedef union DslRemoteMgmtArg {
    uintptr_t number;
    const void *table;
} DslRemoteMgmtArg;

/* One map row. On the 32-bit target: six consecutive 32-bit words. */
struct DslRemoteMgmtMapEntry {
    uint32_t srcOffset;              /* source offset in the port block */
    uint32_t srcSize;                /* width of a number, or bytes of an array */
    uint32_t dstOffset;              /* field offset in the output record */
    uint32_t dstSize;                /* field capacity in bytes */
    DslRemoteMgmtConverter converter; /* null: the field has no source, stays zero */
    DslRemoteMgmtArg arg;            /* converter-specific */
};

/* Texts of an enumeration by index; entry i is the text for value i. */
typedef struct DslRemoteMgmtStringMap {
    const char *const *texts;
    uint32_t count;
} DslRemoteMgmtStringMap;

/* A byte window inside a row's source field. */
typedef struct DslRemoteMgmtConvData {
    uint32_t offset;
    uint32_t length;
} DslRemoteMgmtConvData;

/* A conversion that runs only when the port's trained mode is at least the
 * low 8 bits of minTrainedMode; converter gets the row with arg replaced. */
typedef struct DslRemoteMgmtTrainedModeCheck {
    uint32_t minTrainedMode;
    DslRemoteMgmtConverter converter;
    DslRemoteMgmtArg arg;
} DslRemoteMgmtTrainedModeCheck;

DSL_STATIC_ASSERT(sizeof(DslRemoteMgmtMapEntry) ==
                      4 * sizeof(uint32_t) + sizeof(DslRemoteMgmtConverter) + sizeof(void *),
                  map_entry_has_no_padding);

/* ------------------------------------------------------------------------ */
/* Records                                                                   */
/* ------------------------------------------------------------------------ */

/* WANDSLInterfaceConfig: the line configuration, 1888 bytes. Reserved fields
 * and pads are never written and stay zero. */
typedef struct DslTr69ConfigRecord {
    char ModulationType[17];
    char StandardUsed[17];
    uint8_t pad34[2];
    uint32_t Value16;
    uint32_t Value20;
    int32_t Value88x10;
    int32_t Value64x10;
    int32_t Value76x10;
    int32_t Value52x10;
    uint32_t Value5436;
    uint32_t Value8;
    uint32_t Value12;
    char DataPath[17];
    char ATUCVendor[9];
    char ATUCCountry[5];
    uint8_t pad103[1];
    uint32_t Value4940;
    uint32_t CurrentDayStart;  /* seconds */
    uint32_t TotalTime;        /* seconds */
    uint32_t DslMgrUptime;     /* seconds */
    int32_t Value176Plus500;
    int32_t Value180Plus500;
    uint8_t reserved128[25];
    uint8_t reserved153[25];
    char CurrentProfile[9];    /* may fill all 9 bytes; pad187 ends the text */
    uint8_t pad187[1];
    uint32_t reserved188[6];
    uint8_t reserved212[25];
    uint8_t reserved237[25];
    uint8_t pad262[2];
    uint32_t Sra5048;
    uint32_t Sra5044;
    char GvectType5472[33];
    char GvectType5484[33];
    char RtxType5520[33];
    char RtxType5496[33];
    char ATUCRevision[5];
    char ATUCVersion[33];
    char ATUCSerial[65];
    char Text5304[65];
    uint32_t Value5368;
    uint32_t Value156;
    uint32_t Value164;
    uint32_t Value172;
    uint32_t Value8x1000;
    uint32_t Value12x1000;
    char StandardsSupported[257];
    uint8_t reserved853[9];
    uint8_t reserved862[9];
    uint8_t reserved871[9];
    uint32_t reserved880[3];
    uint8_t reserved892[257];
    uint8_t reserved1149[257];
    uint8_t pad1406[2];
    uint32_t reserved1408[12];
    uint8_t reserved1456[257];
    uint8_t reserved1713[129];
    uint8_t pad1842[2];
    uint32_t reserved1844[11];
} DslTr69ConfigRecord;

/* Texts of the config record that an agent may recognise: StandardUsed of a
 * G.fast line; the start of StandardUsed for vectoring (G.993.5 over
 * G.993.2); profile 0's text, of which CurrentProfile holds the first 9
 * bytes ("UNDEFINED"). */
#define DSL_STANDARD_TEXT_G9701 "G.9701"
#define DSL_STANDARD_TEXT_G9935_PREFIX "G.993.5"
#define DSL_PROFILE_TEXT_UNDEFINED "UNDEFINED PROFILE"

DSL_ASSERT_SIZE(DslTr69ConfigRecord, 1888);
DSL_ASSERT_OFFSET(DslTr69ConfigRecord, ModulationType, 0);
DSL_ASSERT_OFFSET(DslTr69ConfigRecord, StandardUsed, 17);
DSL_ASSERT_OFFSET(DslTr69ConfigRecord, Value16, 36);
DSL_ASSERT_OFFSET(DslTr69ConfigRecord, Value20, 40);
DSL_ASSERT_OFFSET(DslTr69ConfigRecord, Value88x10, 44);
DSL_ASSERT_OFFSET(DslTr69ConfigRecord, Value64x10, 48);
DSL_ASSERT_OFFSET(DslTr69ConfigRecord, Value76x10, 52);
DSL_ASSERT_OFFSET(DslTr69ConfigRecord, Value52x10, 56);
DSL_ASSERT_OFFSET(DslTr69ConfigRecord, Value5436, 60);
DSL_ASSERT_OFFSET(DslTr69ConfigRecord, Value8, 64);
DSL_ASSERT_OFFSET(DslTr69ConfigRecord, Value12, 68);
DSL_ASSERT_OFFSET(DslTr69ConfigRecord, DataPath, 72);
DSL_ASSERT_OFFSET(DslTr69ConfigRecord, ATUCVendor, 89);
DSL_ASSERT_OFFSET(DslTr69ConfigRecord, ATUCCountry, 98);
DSL_ASSERT_OFFSET(DslTr69ConfigRecord, Value4940, 104);
DSL_ASSERT_OFFSET(DslTr69ConfigRecord, CurrentDayStart, 108);
DSL_ASSERT_OFFSET(DslTr69ConfigRecord, TotalTime, 112);
DSL_ASSERT_OFFSET(DslTr69ConfigRecord, DslMgrUptime, 116);
DSL_ASSERT_OFFSET(DslTr69ConfigRecord, Value176Plus500, 120);
DSL_ASSERT_OFFSET(DslTr69ConfigRecord, Value180Plus500, 124);
DSL_ASSERT_OFFSET(DslTr69ConfigRecord, reserved128, 128);
DSL_ASSERT_OFFSET(DslTr69ConfigRecord, reserved153, 153);
DSL_ASSERT_OFFSET(DslTr69ConfigRecord, CurrentProfile, 178);
DSL_ASSERT_OFFSET(DslTr69ConfigRecord, pad187, 187);
DSL_ASSERT_OFFSET(DslTr69ConfigRecord, reserved188, 188);
DSL_ASSERT_OFFSET(DslTr69ConfigRecord, reserved212, 212);
DSL_ASSERT_OFFSET(DslTr69ConfigRecord, reserved237, 237);
DSL_ASSERT_OFFSET(DslTr69ConfigRecord, Sra5048, 264);
DSL_ASSERT_OFFSET(DslTr69ConfigRecord, Sra5044, 268);
DSL_ASSERT_OFFSET(DslTr69ConfigRecord, GvectType5472, 272);
DSL_ASSERT_OFFSET(DslTr69ConfigRecord, GvectType5484, 305);
DSL_ASSERT_OFFSET(DslTr69ConfigRecord, RtxType5520, 338);
DSL_ASSERT_OFFSET(DslTr69ConfigRecord, RtxType5496, 371);
DSL_ASSERT_OFFSET(DslTr69ConfigRecord, ATUCRevision, 404);
DSL_ASSERT_OFFSET(DslTr69ConfigRecord, ATUCVersion, 409);
DSL_ASSERT_OFFSET(DslTr69ConfigRecord, ATUCSerial, 442);
DSL_ASSERT_OFFSET(DslTr69ConfigRecord, Text5304, 507);
DSL_ASSERT_OFFSET(DslTr69ConfigRecord, Value5368, 572);
DSL_ASSERT_OFFSET(DslTr69ConfigRecord, Value156, 576);
DSL_ASSERT_OFFSET(DslTr69ConfigRecord, Value164, 580);
DSL_ASSERT_OFFSET(DslTr69ConfigRecord, Value172, 584);
DSL_ASSERT_OFFSET(DslTr69ConfigRecord, Value8x1000, 588);
DSL_ASSERT_OFFSET(DslTr69ConfigRecord, Value12x1000, 592);
DSL_ASSERT_OFFSET(DslTr69ConfigRecord, StandardsSupported, 596);
DSL_ASSERT_OFFSET(DslTr69ConfigRecord, reserved853, 853);
DSL_ASSERT_OFFSET(DslTr69ConfigRecord, reserved862, 862);
DSL_ASSERT_OFFSET(DslTr69ConfigRecord, reserved871, 871);
DSL_ASSERT_OFFSET(DslTr69ConfigRecord, reserved880, 880);
DSL_ASSERT_OFFSET(DslTr69ConfigRecord, reserved892, 892);
DSL_ASSERT_OFFSET(DslTr69ConfigRecord, reserved1149, 1149);
DSL_ASSERT_OFFSET(DslTr69ConfigRecord, reserved1408, 1408);
DSL_ASSERT_OFFSET(DslTr69ConfigRecord, reserved1456, 1456);
DSL_ASSERT_OFFSET(DslTr69ConfigRecord, reserved1713, 1713);
DSL_ASSERT_OFFSET(DslTr69ConfigRecord, reserved1844, 1844);

/* WANDSLInterfaceConfig.Stats: 17 unsigned 32-bit slots, slot N at 4 * N. */
typedef struct DslTr69StatsRecord {
    uint32_t stat0;
    uint32_t crc_us;
    uint32_t crc_ds;
    uint32_t stat3;
    uint32_t stat4;
    uint32_t stat5;   /* no source: always 0 */
    uint32_t stat6;
    uint32_t stat7;
    uint32_t es_us;
    uint32_t ses_us;
    uint32_t es_ds;
    uint32_t ses_ds;
    uint32_t stat12;
    uint32_t stat13;
    uint32_t resync;
    uint32_t stat15;  /* no source: always 0 */
    uint32_t stat16;  /* no source: always 0 */
} DslTr69StatsRecord;

/* The record's slots: 32-bit words, slot N at 4 * N. */
#define DSL_TR69_STATS_SLOT_COUNT 17u

DSL_ASSERT_SIZE(DslTr69StatsRecord, 68);
DSL_STATIC_ASSERT(sizeof(DslTr69StatsRecord) == DSL_TR69_STATS_SLOT_COUNT * sizeof(uint32_t),
                  stats_record_is_its_slots);
DSL_ASSERT_OFFSET(DslTr69StatsRecord, crc_us, 4);
DSL_ASSERT_OFFSET(DslTr69StatsRecord, es_us, 32);
DSL_ASSERT_OFFSET(DslTr69StatsRecord, ses_ds, 44);
DSL_ASSERT_OFFSET(DslTr69StatsRecord, resync, 56);
DSL_ASSERT_OFFSET(DslTr69StatsRecord, stat16, 64);

/* Statistics selector of the statistics getters and the statistics map
 * accessor. Any other value (3 to 5, 7 and up) selects no map: the accessor
 * gives null with a count of 0, and the getters give an all-zero record for
 * a port they serve, with the result 0 after the same refresh and reader
 * lock as a known type. */
enum {
    DSL_STATS_TYPE_TOTAL = 0,
    DSL_STATS_TYPE_CURRENT_DAY = 1,
    DSL_STATS_TYPE_SHOWTIME = 2,
    DSL_STATS_TYPE_WEEK = 6
};

/* A week of hourly statistics in storage order: day slot-major. */
typedef struct DslTr69WeekStatsRecord {
    DslTr69StatsRecord hours[DSL_SHM_HISTORY_DAYS * DSL_SHM_HISTORY_HOURS];
} DslTr69WeekStatsRecord;

DSL_ASSERT_SIZE(DslTr69WeekStatsRecord, 11424);

/* WANDSLInterfaceConfig.TestParams, 13460 bytes. */
typedef struct DslTr69TestParamsRecord {
    char HLOGpsds[2560];
    char HLOGpsus[2560];
    uint32_t HLOGMTds;
    uint32_t HLOGMTus;
    char QLNpsds[2048];
    char QLNpsus[2048];
    uint32_t QLNMTds;
    uint32_t QLNMTus;
    char SNRpsds[2048];
    char SNRpsus[2048];
    uint32_t SNRMTds;
    uint32_t SNRMTus;
    char LATNds[25];
    char LATNus[25];
    char SATNds[25];
    char SATNus[25];
    uint32_t HLOGGds;
    uint32_t HLOGGus;
    uint32_t QLNGds;
    uint32_t QLNGus;
    uint32_t SNRGds;
    uint32_t SNRGus;
} DslTr69TestParamsRecord;

DSL_ASSERT_SIZE(DslTr69TestParamsRecord, 13460);
DSL_ASSERT_OFFSET(DslTr69TestParamsRecord, HLOGpsus, 2560);
DSL_ASSERT_OFFSET(DslTr69TestParamsRecord, HLOGMTds, 5120);
DSL_ASSERT_OFFSET(DslTr69TestParamsRecord, HLOGMTus, 5124);
DSL_ASSERT_OFFSET(DslTr69TestParamsRecord, QLNpsds, 5128);
DSL_ASSERT_OFFSET(DslTr69TestParamsRecord, QLNpsus, 7176);
DSL_ASSERT_OFFSET(DslTr69TestParamsRecord, QLNMTds, 9224);
DSL_ASSERT_OFFSET(DslTr69TestParamsRecord, QLNMTus, 9228);
DSL_ASSERT_OFFSET(DslTr69TestParamsRecord, SNRpsds, 9232);
DSL_ASSERT_OFFSET(DslTr69TestParamsRecord, SNRpsus, 11280);
DSL_ASSERT_OFFSET(DslTr69TestParamsRecord, SNRMTds, 13328);
DSL_ASSERT_OFFSET(DslTr69TestParamsRecord, SNRMTus, 13332);
DSL_ASSERT_OFFSET(DslTr69TestParamsRecord, LATNds, 13336);
DSL_ASSERT_OFFSET(DslTr69TestParamsRecord, LATNus, 13361);
DSL_ASSERT_OFFSET(DslTr69TestParamsRecord, SATNds, 13386);
DSL_ASSERT_OFFSET(DslTr69TestParamsRecord, SATNus, 13411);
DSL_ASSERT_OFFSET(DslTr69TestParamsRecord, HLOGGds, 13436);
DSL_ASSERT_OFFSET(DslTr69TestParamsRecord, HLOGGus, 13440);
DSL_ASSERT_OFFSET(DslTr69TestParamsRecord, QLNGds, 13444);
DSL_ASSERT_OFFSET(DslTr69TestParamsRecord, QLNGus, 13448);
DSL_ASSERT_OFFSET(DslTr69TestParamsRecord, SNRGds, 13452);
DSL_ASSERT_OFFSET(DslTr69TestParamsRecord, SNRGus, 13456);

/* The DSL manager's global configuration block, 180 bytes. The library knows
 * five fields; every other byte is opaque and is never written by it. */
typedef struct DslIspParameters {
    uint8_t opaque0[96];
    uint32_t ctl_bits;
    uint32_t ds_margin_offset;
    uint8_t opaque104[8];
    uint32_t us_noise_bits;
    uint32_t rfi_mode;
    uint32_t ds_inp;
    uint8_t opaque124[56];
} DslIspParameters;

DSL_ASSERT_SIZE(DslIspParameters, 180);
DSL_ASSERT_OFFSET(DslIspParameters, ctl_bits, 96);
DSL_ASSERT_OFFSET(DslIspParameters, ds_margin_offset, 100);
DSL_ASSERT_OFFSET(DslIspParameters, us_noise_bits, 112);
DSL_ASSERT_OFFSET(DslIspParameters, rfi_mode, 116);
DSL_ASSERT_OFFSET(DslIspParameters, ds_inp, 120);

/* Bits that every ISP write sets in ctl_bits. */
#define DSL_ISP_CTL_BITS_FORCED 0x3000u

/* The five known fields, once: X(field) for each, in the order that
 * dsl_remote_mgmt_isp_set_parameters stores them (ctl_bits last) and that
 * the KPI document lists them, each as a member named like its field. */
#define DSL_ISP_FIELDS(X) \
    X(ds_margin_offset)   \
    X(ds_inp)             \
    X(rfi_mode)           \
    X(us_noise_bits)      \
    X(ctl_bits)
#define DSL_ISP_FIELD_COUNT 5u

/* ------------------------------------------------------------------------ */
/* Lifecycle                                                                 */
/* ------------------------------------------------------------------------ */

/* Level 1 is the only one accepted. 0 when attached, -1 on failure. An Init
 * while attached is refused, whatever its level, and keeps the attachment and
 * the log stream. Ends the process with status 5, after one line on stderr,
 * if no log stream is set and the log file cannot be opened. */
DSL_REMOTE_MGMT_API int qelDslRemoteMgmtIf_Init(int level);
DSL_REMOTE_MGMT_API void qelDslRemoteMgmtIf_Exit(void);

/* The diagnostics log; a host may place its own stream here before Init.
 * The library closes the stream held here and sets it to null at Exit and
 * when Init fails (except an Init refused because the library is attached
 * already, which keeps it), a stream the host placed too: after either the
 * host neither closes nor writes to that stream. */
DSL_REMOTE_MGMT_API extern FILE *g_LoggingFD;

/* ------------------------------------------------------------------------ */
/* TR-069 getters                                                            */
/* ------------------------------------------------------------------------ */

/* The refresh: before a per-port getter reads, it asks the DSL manager for
 * an update when the manager's last one is DSL_REMOTE_MGMT_FRESHNESS_LIMIT_MS
 * old or more, and waits for it at most DSL_REMOTE_MGMT_REFRESH_ATTEMPTS polls
 * of DSL_REMOTE_MGMT_REFRESH_POLL_MS that find nothing fresh, and never longer
 * than their time in all, whatever the event descriptor does. */
#define DSL_REMOTE_MGMT_FRESHNESS_LIMIT_MS 3000u
#define DSL_REMOTE_MGMT_REFRESH_POLL_MS 500u
#define DSL_REMOTE_MGMT_REFRESH_ATTEMPTS 4u

/* Each zeroes the caller's record and fills it from the port's block. A port
 * at or beyond DSL_REMOTE_MGMT_MAX_PORTS, or a call while the library is not
 * attached, leaves the record zeroed, reads nothing and returns -1; otherwise
 * the result is 0. The port-0 forms always return 0.
 * The result never says whether the data is fresh: a getter also returns 0
 * when the refresh found no fresh data (the record then holds what the
 * manager last published) and when the reader lock could not be had (the
 * record then stays zeroed: nothing is read without the lock). Ask
 * dsl_remote_mgmt_last_read_fresh() after the call. The getters are for one
 * thread: the refresh keeps one event handle. */
DSL_REMOTE_MGMT_API int getQelDslRemoteMgmtIfTR69WANDSLConfigPerPort(uint32_t port,
                                                                     DslTr69ConfigRecord *out);
DSL_REMOTE_MGMT_API int getQelDslRemoteMgmtIfTR69WANDSLConfig(DslTr69ConfigRecord *out);
DSL_REMOTE_MGMT_API int getQelDslRemoteMgmtIfTR69WANDSLStatsPerPort(uint32_t port,
                                                                    DslTr69StatsRecord *out,
                                                                    uint32_t statsType);
DSL_REMOTE_MGMT_API int getQelDslRemoteMgmtIfTR69WANDSLStats(DslTr69StatsRecord *out,
                                                             uint32_t statsType);
DSL_REMOTE_MGMT_API int getQelDslRemoteMgmtIfTR69WANDSLTestParamsPerPort(
    uint32_t port, DslTr69TestParamsRecord *out);
DSL_REMOTE_MGMT_API int getQelDslRemoteMgmtIfTR69WANDSLTestParams(DslTr69TestParamsRecord *out);
DSL_REMOTE_MGMT_API int getQelDslRemoteMgmtIfTR69WANDSLWeekStatsPerPort(
    uint32_t port, DslTr69WeekStatsRecord *out);
DSL_REMOTE_MGMT_API int getQelDslRemoteMgmtIfTR69WANDSLWeekStats(DslTr69WeekStatsRecord *out);

/* 1 when the last per-port getter call (of any record kind) read the port
 * block under the reader lock after a refresh that found the manager's data
 * younger than the freshness limit, or saw it updated at or after the
 * request; 0 otherwise: before any getter call, after a refused port, a
 * refresh that timed out, could not register or could not read the update
 * time under the reader lock, or a reader lock that could not be had. Lets a
 * caller refuse stale data that the getters' result of 0 does not tell
 * apart. */
DSL_REMOTE_MGMT_API int dsl_remote_mgmt_last_read_fresh(void);

/* Map accessors: store the row count and return the first row (or null). */
DSL_REMOTE_MGMT_API const DslRemoteMgmtMapEntry *dsl_remote_mgmt_tr69_config_get_map(
    uint32_t *count);
DSL_REMOTE_MGMT_API const DslRemoteMgmtMapEntry *dsl_remote_mgmt_tr69_stats_get_map(
    uint32_t *count, uint32_t statsType);
DSL_REMOTE_MGMT_API const DslRemoteMgmtMapEntry *dsl_remote_mgmt_tr69_test_params_get_map(
    uint32_t *count);

/* ------------------------------------------------------------------------ */
/* Field converters (DslRemoteMgmtConverter)                                 */
/* ------------------------------------------------------------------------ */

DSL_REMOTE_MGMT_API int dsl_remote_mgmt_utils_NumberToUInt(const DslRemoteMgmtMapEntry *row,
                                                           const uint8_t *src, uint8_t *dst);
DSL_REMOTE_MGMT_API int dsl_remote_mgmt_utils_NumberToInt(const DslRemoteMgmtMapEntry *row,
                                                          const uint8_t *src, uint8_t *dst);
DSL_REMOTE_MGMT_API int dsl_remote_mgmt_utils_NumberToIntAdd(const DslRemoteMgmtMapEntry *row,
                                                             const uint8_t *src, uint8_t *dst);
DSL_REMOTE_MGMT_API int dsl_remote_mgmt_utils_NumberToBoolean(const DslRemoteMgmtMapEntry *row,
                                                              const uint8_t *src, uint8_t *dst);
DSL_REMOTE_MGMT_API int dsl_remote_mgmt_utils_StringToString(const DslRemoteMgmtMapEntry *row,
                                                             const uint8_t *src, uint8_t *dst);
DSL_REMOTE_MGMT_API int dsl_remote_mgmt_utils_NumberToStringWithMap(
    const DslRemoteMgmtMapEntry *row, const uint8_t *src, uint8_t *dst);
DSL_REMOTE_MGMT_API int dsl_remote_mgmt_utils_U16ArrayToString(const DslRemoteMgmtMapEntry *row,
                                                               const uint8_t *src, uint8_t *dst);
DSL_REMOTE_MGMT_API int dsl_remote_mgmt_utils_U8ArrayToString(const DslRemoteMgmtMapEntry *row,
                                                              const uint8_t *src, uint8_t *dst);
DSL_REMOTE_MGMT_API int dsl_remote_mgmt_utils_printMap(const DslRemoteMgmtMapEntry *row,
                                                       const uint8_t *src, uint8_t *dst);
DSL_REMOTE_MGMT_API int dsl_remote_mgmt_utils_UCharArrayToHex(const DslRemoteMgmtMapEntry *row,
                                                              const uint8_t *src, uint8_t *dst);
DSL_REMOTE_MGMT_API int dsl_remote_mgmt_utils_U32ToHex(const DslRemoteMgmtMapEntry *row,
                                                       const uint8_t *src, uint8_t *dst);
DSL_REMOTE_MGMT_API int dsl_remote_mgmt_utils_checkTrainedModeGE(const DslRemoteMgmtMapEntry *row,
                                                                 const uint8_t *src,
                                                                 uint8_t *dst);

/* ------------------------------------------------------------------------ */
/* Statistics                                                                */
/* ------------------------------------------------------------------------ */

/* Folds count consecutive records into *out (sums, maxima, non-zero minima);
 * count below 1 gives an all-zero record. out must not overlap the input. */
DSL_REMOTE_MGMT_API void qel_dsl_remote_mgmt_aggregate_stats(const DslIntervalStats *first,
                                                             DslIntervalStats *out,
                                                             int32_t count);
/* Writes slots 0-4 and 6-14 of *out from one hour; slots 5, 15, 16 untouched. */
DSL_REMOTE_MGMT_API void qel_dsl_remote_mgmt_map_stats_to_tr69(const DslIntervalStats *in,
                                                               DslTr69StatsRecord *out);

/* ------------------------------------------------------------------------ */
/* KPI report                                                                */
/* ------------------------------------------------------------------------ */

#define DSL_REMOTE_MGMT_KPI_BUF_SIZE 4096
#define DSL_REMOTE_MGMT_KPI_DBG_BUF_SIZE 256

/* The KPI result code: what dsl_remote_mgmt_kpi_update returns, 0 or an OR
 * of these bits. A failed IPC message call makes it negative: the call's own
 * negative result with DSL_REMOTE_MGMT_KPI_ERR_SEND OR-ed in. */
#define DSL_REMOTE_MGMT_KPI_OK 0
#define DSL_REMOTE_MGMT_KPI_ERR_SEND 0x2              /* the IPC message call failed */
#define DSL_REMOTE_MGMT_KPI_ERR_OVERFLOW 0x20         /* the document did not fit into g_buf */
#define DSL_REMOTE_MGMT_KPI_ERR_NO_CHANNEL 0x40       /* no KPI channel is open: built, not sent */
#define DSL_REMOTE_MGMT_KPI_ERR_STEP 0x10000          /* a block of the document failed */
#define DSL_REMOTE_MGMT_KPI_ERR_NO_GENERATOR 0x20000  /* the JSON generator was not allocated */
#define DSL_REMOTE_MGMT_KPI_ERR_PRINT_CALLBACK 0x40000 /* the generator refused the print callback */
#define DSL_REMOTE_MGMT_KPI_ERR_BEAUTIFY 0x80000      /* the generator refused compact output */
/* A generator call of the document failed with yajl's status 1 to 7. */
#define DSL_REMOTE_MGMT_KPI_ERR_GEN_KEYS_MUST_BE_STRINGS 0x100000
#define DSL_REMOTE_MGMT_KPI_ERR_GEN_MAX_DEPTH_EXCEEDED 0x200000
#define DSL_REMOTE_MGMT_KPI_ERR_GEN_IN_ERROR_STATE 0x400000
#define DSL_REMOTE_MGMT_KPI_ERR_GEN_GENERATION_COMPLETE 0x800000
#define DSL_REMOTE_MGMT_KPI_ERR_GEN_INVALID_NUMBER 0x1000000
#define DSL_REMOTE_MGMT_KPI_ERR_GEN_NO_BUF 0x2000000
#define DSL_REMOTE_MGMT_KPI_ERR_GEN_INVALID_STRING 0x4000000

/* The KPI channel's names on the device's IPC bus, fixed by its peers: the
 * client the library creates, the notification it answers with a document,
 * and the receiver that each document is sent to. */
#define DSL_REMOTE_MGMT_KPI_CLIENT_NAME "dsl_remote_mgmt_kpi"
#define DSL_REMOTE_MGMT_KPI_NOTIFICATION "KPI_PRE_INFORM_NOTIFY"
#define DSL_REMOTE_MGMT_KPI_RECEIVER "KPI"

/* What dsl_remote_mgmt_kpi_register_handler returns besides 0. */
#define DSL_REMOTE_MGMT_KPI_CHANNEL_NO_CLIENT 80         /* no IPC client was created */
#define DSL_REMOTE_MGMT_KPI_CHANNEL_NOTIFIER_REFUSED 128 /* the notification was not registered */

/* Opens the KPI channel: 0, 80 (no IPC client) or 128 (notifier refused). */
DSL_REMOTE_MGMT_API int dsl_remote_mgmt_kpi_register_handler(void *shmData);
DSL_REMOTE_MGMT_API void dsl_remote_mgmt_kpi_unregister_handler(void);
/* Builds and sends the KPI document for a port; returns the KPI error code
 * (0 when sent). A null shmData or a port at or beyond
 * DSL_REMOTE_MGMT_MAX_PORTS reads nothing and sends the fallback document
 * with a non-zero code.
 * The document is built in g_buf and the failure detail in g_dbg_buf, the
 * buffers that the notification handler fills from the IPC service's thread
 * while the KPI channel is open: a call from another thread then races with
 * the handler on both. The port blocks are read without the reader lock, so
 * a document built while the DSL manager writes may mix its old and new
 * values. */
DSL_REMOTE_MGMT_API int32_t dsl_remote_mgmt_kpi_update(int32_t port, const void *shmData);

/* The last document built or sent, and the last failure detail. */
DSL_REMOTE_MGMT_API extern char g_buf[DSL_REMOTE_MGMT_KPI_BUF_SIZE];
DSL_REMOTE_MGMT_API extern char g_dbg_buf[DSL_REMOTE_MGMT_KPI_DBG_BUF_SIZE];

/* ------------------------------------------------------------------------ */
/* ISP line parameters                                                       */
/* ------------------------------------------------------------------------ */

/* Copies the live global configuration block (180 bytes) to *out. Without a
 * live block (or with a null out) it writes nothing: a caller that must know
 * fills *out first and reads it again over another filling. */
DSL_REMOTE_MGMT_API void dsl_remote_mgmt_isp_get_parameters(DslIspParameters *out);
/* Writes the five known fields that differ into the live block and applies
 * the driver configuration; sets DSL_ISP_CTL_BITS_FORCED in in->ctl_bits.
 * Returns the driver call's result, or -1 when there is no live block. */
DSL_REMOTE_MGMT_API int dsl_remote_mgmt_isp_set_parameters(DslIspParameters *in);

#ifdef __cplusplus
}
#endif

#endif /* DSLREMOTEMGMT_H */
