// The line configuration map: how each field of DslTr69ConfigRecord is filled
// from a port block, with the tables that its rows name.
#include <cstdint>

#include "config/line_converters.h"
#include "frame/frame.h"
#include "frame/map_rows.h"

namespace {

using Port = DslShmPortData;
using Rec = DslTr69ConfigRecord;

// ---- enumeration texts ------------------------------------------------------

// By trained mode (port byte 2); mode 8 (G.9701) has no modulation text.
constexpr const char *kModulationTypeTexts[] = {
    "",
    "",
    "ADSL_ANSI_T1.413",
    "ADSL_G.dmt",
    "ADSL_G.lite",
    "ADSL_G.dmt.bis",
    "ADSL_2plus",
    "VDSL",
};
constexpr DslRemoteMgmtStringMap sTrainedMode2ModulationTypeMap = {
    .texts = kModulationTypeTexts, .count = 8};

// The standard in use, chosen by the standard-used converter.
constexpr const char *kStandardTexts[] = {
    "G.992.1_Annex_A",  //  0
    "G.992.1_Annex_B",  //  1
    "T1.413",           //  2
    "G.992.3_Annex_A",  //  3
    "G.992.3_Annex_B",  //  4
    "G.992.3_Annex_J",  //  5
    "G.992.3_Annex_L",  //  6
    "G.992.3_Annex_M",  //  7
    "G.992.5_Annex_A",  //  8
    "G.992.5_Annex_B",  //  9
    "G.992.5_Annex_J",  // 10
    "G.992.5_Annex_M",  // 11
    "G.993.2_Annex_B",  // 12
    "G.993.5_Annex_B",  // 13
    "G.9701",           // 14
};
constexpr DslRemoteMgmtStringMap sStandardSupportedMap = {.texts = kStandardTexts, .count = 15};

constexpr const char *kDataPathTexts[] = {"Fast", "Interleaved", "None"};
constexpr DslRemoteMgmtStringMap sDataPathMap = {.texts = kDataPathTexts, .count = 3};

// Entry 0 is longer than the 9-byte field: the field holds "UNDEFINED" and
// the pad byte after it ends the text.
constexpr const char *kProfileTexts[] = {
    "UNDEFINED PROFILE", "8a", "8b", "8c", "8d", "12a", "12b",
    "17a", "30a", "35b", "17b", "106a", "212a",
};
constexpr DslRemoteMgmtStringMap CurrentProfileMap = {.texts = kProfileTexts, .count = 13};

constexpr const char *kGvectTypeTexts[] = {"LEGACY", "GVECT_FRIENDLY", "GVECT_FULL"};
constexpr DslRemoteMgmtStringMap sGvectTypeMap = {.texts = kGvectTypeTexts, .count = 3};

constexpr const char *kRtxTypeTexts[] = {
    "NOT_IN_USE_REASON_UNDEFINED",
    "RTX_IN_USE",
    "RTX_NOT_IN_USE_FORBIDDEN",
    "NOT_IN_USE_NOT_SUPPORTED_XTUC",
    "NOT_IN_USE_NOT_SUPPORTED_XTUR",
    "NOT_IN_USE_NOT_SUPPORTED_XTUC_NOR_XTUR",
};
constexpr DslRemoteMgmtStringMap sRtxToTR98TypeMap = {.texts = kRtxTypeTexts, .count = 6};
// Entry 5 is longer than the 33-byte fields, which have no pad byte after
// them: their rows cut it to 32 characters so the field stays terminated.

// ---- byte windows of the far end's identification ---------------------------

// The 8-byte G.994.1 vendor ID: country code, provider code, vendor info.
constexpr DslRemoteMgmtConvData ATUCCountryConvData = {.offset = 0, .length = 2};
constexpr DslRemoteMgmtConvData ATUCVendorConvData = {.offset = 2, .length = 4};
constexpr DslRemoteMgmtConvData ATUCRevisionConvData = {.offset = 6, .length = 2};
constexpr DslRemoteMgmtConvData ATUCVersionConvData = {.offset = 0, .length = 16};
constexpr DslRemoteMgmtConvData ATUCSerialConvData = {.offset = 0, .length = 32};

// Seamless rate adaptation exists from ADSL_G.dmt.bis (trained mode 5) on.
constexpr DslRemoteMgmtTrainedModeCheck sCheckTrainmodeForSRA = {
    .minTrainedMode = 5, .converter = dsl_remote_mgmt_utils_NumberToBoolean, .arg = {.number = 0}};

// ---- the map ----------------------------------------------------------------

// The converters by the names that the line configuration table gives them.
constexpr DslRemoteMgmtConverter NumberToUInt = dsl_remote_mgmt_utils_NumberToUInt;
constexpr DslRemoteMgmtConverter NumberToInt = dsl_remote_mgmt_utils_NumberToInt;
constexpr DslRemoteMgmtConverter NumberToIntAdd = dsl_remote_mgmt_utils_NumberToIntAdd;
constexpr DslRemoteMgmtConverter StringToString = dsl_remote_mgmt_utils_StringToString;
constexpr DslRemoteMgmtConverter NumberToStringWithMap = dsl_remote_mgmt_utils_NumberToStringWithMap;
constexpr DslRemoteMgmtConverter UCharArrayToHex = dsl_remote_mgmt_utils_UCharArrayToHex;
constexpr DslRemoteMgmtConverter checkTrainedModeGE = dsl_remote_mgmt_utils_checkTrainedModeGE;
constexpr DslRemoteMgmtConverter getStandardUsed = dsl_renmote_mgmt_tr69_config_getStandardUsed;
constexpr DslRemoteMgmtConverter standardsSupported = dsl_renmote_mgmt_tr69_config_standardsSupported;
constexpr DslRemoteMgmtConverter getCurrentDayStartTime = dsl_renmote_mgmt_tr69_config_getCurrentDayStartTime;
constexpr DslRemoteMgmtConverter getTotalTime = dsl_renmote_mgmt_tr69_config_getTotalTime;
constexpr DslRemoteMgmtConverter getDslMgrUptime = dsl_remote_mgmt_tr69_config_getDslMgrUptime;
// NumberToStringWithMap for the two retransmission texts (see sRtxToTR98TypeMap).
constexpr DslRemoteMgmtConverter terminatedStringWithMap = dsl_remote_mgmt_config_terminatedStringWithMap;

constexpr DslRemoteMgmtArg kNoArg = DSL_ARG_NUMBER(0);

// One row per field of the record, in row order: row order is part of what
// the accessor returns, so rows 78 to 80 stand at the end although their
// fields lie early in the record. Sources are fields of the port block;
// rows without a source document reserved fields, which stay zero.
constexpr DslRemoteMgmtMapEntry sDslRemoteMgmtTR69DataMap[] = {
    /*  0 */ {DSL_SRC(Port, trainedMode),            DSL_DST(Rec, ModulationType),     .converter = NumberToStringWithMap,   .arg = DSL_ARG_TABLE(sTrainedMode2ModulationTypeMap)},
    /*  1 */ {DSL_STANDARD_USED_CELL,                DSL_DST(Rec, StandardUsed),       .converter = getStandardUsed,         .arg = DSL_ARG_TABLE(sStandardSupportedMap)},
    /*  2 */ {DSL_SRC(Port, value16),                DSL_DST(Rec, Value16),            .converter = NumberToUInt,            .arg = kNoArg},
    /*  3 */ {DSL_SRC(Port, value20),                DSL_DST(Rec, Value20),            .converter = NumberToUInt,            .arg = kNoArg},
    /*  4 */ {DSL_SRC(Port, value88),                DSL_DST(Rec, Value88x10),         .converter = NumberToInt,             .arg = DSL_ARG_NUMBER(10)},
    /*  5 */ {DSL_SRC(Port, value64),                DSL_DST(Rec, Value64x10),         .converter = NumberToInt,             .arg = DSL_ARG_NUMBER(10)},
    /*  6 */ {DSL_SRC(Port, value76),                DSL_DST(Rec, Value76x10),         .converter = NumberToInt,             .arg = DSL_ARG_NUMBER(10)},
    /*  7 */ {DSL_SRC(Port, value52),                DSL_DST(Rec, Value52x10),         .converter = NumberToInt,             .arg = DSL_ARG_NUMBER(10)},
    /*  8 */ {DSL_SRC(Port, value8),                 DSL_DST(Rec, Value8),             .converter = NumberToUInt,            .arg = kNoArg},
    /*  9 */ {DSL_SRC(Port, value12),                DSL_DST(Rec, Value12),            .converter = NumberToUInt,            .arg = kNoArg},
    /* 10 */ {DSL_SRC(Port, dataPath),               DSL_DST(Rec, DataPath),           .converter = NumberToStringWithMap,   .arg = DSL_ARG_TABLE(sDataPathMap)},
    /* 11 */ {DSL_SRC(Port, atucVendorId),           DSL_DST(Rec, ATUCVendor),         .converter = UCharArrayToHex,         .arg = DSL_ARG_TABLE(ATUCVendorConvData)},
    /* 12 */ {DSL_SRC(Port, atucVendorId),           DSL_DST(Rec, ATUCCountry),        .converter = UCharArrayToHex,         .arg = DSL_ARG_TABLE(ATUCCountryConvData)},
    /* 13 */ {DSL_SRC(Port, value4940),              DSL_DST(Rec, Value4940),          .converter = NumberToUInt,            .arg = kNoArg},
    /* 14 */ {DSL_SRC(Port, totalStartStamp),        DSL_DST(Rec, CurrentDayStart),    .converter = getCurrentDayStartTime,  .arg = kNoArg},
    /* 15 */ {DSL_SRC(Port, totalStartStamp),        DSL_DST(Rec, TotalTime),          .converter = getTotalTime,            .arg = kNoArg},
    /* 16 */ {DSL_SRC(Port, value176),               DSL_DST(Rec, Value176Plus500),    .converter = NumberToIntAdd,          .arg = DSL_ARG_NUMBER(500)},
    /* 17 */ {DSL_SRC(Port, value180),               DSL_DST(Rec, Value180Plus500),    .converter = NumberToIntAdd,          .arg = DSL_ARG_NUMBER(500)},
    /* 18 */ DSL_NO_SOURCE_ROW(Rec, reserved128),
    /* 19 */ DSL_NO_SOURCE_ROW(Rec, reserved153),
    /* 20 */ {DSL_SRC(Port, currentProfile),         DSL_DST(Rec, CurrentProfile),     .converter = NumberToStringWithMap,   .arg = DSL_ARG_TABLE(CurrentProfileMap)},
    /* 21 */ DSL_NO_SOURCE_ROW(Rec, reserved188[0]),
    /* 22 */ DSL_NO_SOURCE_ROW(Rec, reserved188[1]),
    /* 23 */ DSL_NO_SOURCE_ROW(Rec, reserved188[2]),
    /* 24 */ DSL_NO_SOURCE_ROW(Rec, reserved188[3]),
    /* 25 */ DSL_NO_SOURCE_ROW(Rec, reserved188[4]),
    /* 26 */ DSL_NO_SOURCE_ROW(Rec, reserved188[5]),
    /* 27 */ DSL_NO_SOURCE_ROW(Rec, reserved212),
    /* 28 */ DSL_NO_SOURCE_ROW(Rec, reserved237),
    /* 29 */ {DSL_SRC(Port, sra5044),                DSL_DST(Rec, Sra5044),            .converter = checkTrainedModeGE,      .arg = DSL_ARG_TABLE(sCheckTrainmodeForSRA)},
    /* 30 */ {DSL_SRC(Port, sra5048),                DSL_DST(Rec, Sra5048),            .converter = checkTrainedModeGE,      .arg = DSL_ARG_TABLE(sCheckTrainmodeForSRA)},
    /* 31 */ {DSL_SRC(Port, gvectTypeA),             DSL_DST(Rec, GvectType5472),      .converter = NumberToStringWithMap,   .arg = DSL_ARG_TABLE(sGvectTypeMap)},
    /* 32 */ {DSL_SRC(Port, gvectTypeB),             DSL_DST(Rec, GvectType5484),      .converter = NumberToStringWithMap,   .arg = DSL_ARG_TABLE(sGvectTypeMap)},
    /* 33 */ {DSL_SRC(Port, rtxType5520),            DSL_DST(Rec, RtxType5520),        .converter = terminatedStringWithMap, .arg = DSL_ARG_TABLE(sRtxToTR98TypeMap)},
    /* 34 */ {DSL_SRC(Port, rtxType5496),            DSL_DST(Rec, RtxType5496),        .converter = terminatedStringWithMap, .arg = DSL_ARG_TABLE(sRtxToTR98TypeMap)},
    /* 35 */ {DSL_SRC(Port, atucVendorId),           DSL_DST(Rec, ATUCRevision),       .converter = UCharArrayToHex,         .arg = DSL_ARG_TABLE(ATUCRevisionConvData)},
    /* 36 */ {DSL_SRC(Port, atucVersion),            DSL_DST(Rec, ATUCVersion),        .converter = UCharArrayToHex,         .arg = DSL_ARG_TABLE(ATUCVersionConvData)},
    /* 37 */ {DSL_SRC(Port, atucSerial),             DSL_DST(Rec, ATUCSerial),         .converter = UCharArrayToHex,         .arg = DSL_ARG_TABLE(ATUCSerialConvData)},
    /* 38 */ {DSL_SRC(Port, text5304),               DSL_DST(Rec, Text5304),           .converter = StringToString,          .arg = kNoArg},
    /* 39 */ {DSL_SRC(Port, showtimeStat12),         DSL_DST(Rec, Value156),           .converter = NumberToUInt,            .arg = kNoArg},
    /* 40 */ {DSL_SRC(Port, showtimeStat13),         DSL_DST(Rec, Value164),           .converter = NumberToUInt,            .arg = kNoArg},
    /* 41 */ {DSL_SRC(Port, value172),               DSL_DST(Rec, Value172),           .converter = NumberToUInt,            .arg = kNoArg},
    /* 42 */ {DSL_SRC(Port, value8),                 DSL_DST(Rec, Value8x1000),        .converter = NumberToUInt,            .arg = DSL_ARG_NUMBER(1000)},
    /* 43 */ {DSL_SRC(Port, value12),                DSL_DST(Rec, Value12x1000),       .converter = NumberToUInt,            .arg = DSL_ARG_NUMBER(1000)},
    /* 44 */ {DSL_SRC(Port, standardsSupportedBits), DSL_DST(Rec, StandardsSupported), .converter = standardsSupported,      .arg = kNoArg},
    /* 45 */ DSL_NO_SOURCE_ROW(Rec, reserved853),
    /* 46 */ DSL_NO_SOURCE_ROW(Rec, reserved862),
    /* 47 */ DSL_NO_SOURCE_ROW(Rec, reserved871),
    /* 48 */ DSL_NO_SOURCE_ROW(Rec, reserved880[0]),
    /* 49 */ DSL_NO_SOURCE_ROW(Rec, reserved880[1]),
    /* 50 */ DSL_NO_SOURCE_ROW(Rec, reserved880[2]),
    /* 51 */ DSL_NO_SOURCE_ROW(Rec, reserved892),
    /* 52 */ DSL_NO_SOURCE_ROW(Rec, reserved1149),
    /* 53 */ DSL_NO_SOURCE_ROW(Rec, reserved1408[0]),
    /* 54 */ DSL_NO_SOURCE_ROW(Rec, reserved1408[1]),
    /* 55 */ DSL_NO_SOURCE_ROW(Rec, reserved1408[2]),
    /* 56 */ DSL_NO_SOURCE_ROW(Rec, reserved1408[3]),
    /* 57 */ DSL_NO_SOURCE_ROW(Rec, reserved1408[4]),
    /* 58 */ DSL_NO_SOURCE_ROW(Rec, reserved1408[5]),
    /* 59 */ DSL_NO_SOURCE_ROW(Rec, reserved1408[6]),
    /* 60 */ DSL_NO_SOURCE_ROW(Rec, reserved1408[7]),
    /* 61 */ DSL_NO_SOURCE_ROW(Rec, reserved1408[8]),
    /* 62 */ DSL_NO_SOURCE_ROW(Rec, reserved1408[9]),
    /* 63 */ DSL_NO_SOURCE_ROW(Rec, reserved1408[10]),
    /* 64 */ DSL_NO_SOURCE_ROW(Rec, reserved1408[11]),
    /* 65 */ DSL_NO_SOURCE_ROW(Rec, reserved1456),
    /* 66 */ DSL_NO_SOURCE_ROW(Rec, reserved1713),
    /* 67 */ DSL_NO_SOURCE_ROW(Rec, reserved1844[0]),
    /* 68 */ DSL_NO_SOURCE_ROW(Rec, reserved1844[1]),
    /* 69 */ DSL_NO_SOURCE_ROW(Rec, reserved1844[2]),
    /* 70 */ DSL_NO_SOURCE_ROW(Rec, reserved1844[3]),
    /* 71 */ DSL_NO_SOURCE_ROW(Rec, reserved1844[4]),
    /* 72 */ DSL_NO_SOURCE_ROW(Rec, reserved1844[5]),
    /* 73 */ DSL_NO_SOURCE_ROW(Rec, reserved1844[6]),
    /* 74 */ DSL_NO_SOURCE_ROW(Rec, reserved1844[7]),
    /* 75 */ DSL_NO_SOURCE_ROW(Rec, reserved1844[8]),
    /* 76 */ DSL_NO_SOURCE_ROW(Rec, reserved1844[9]),
    /* 77 */ DSL_NO_SOURCE_ROW(Rec, reserved1844[10]),
    /* 78 */ {DSL_SRC(Port, value5436),              DSL_DST(Rec, Value5436),          .converter = NumberToUInt,            .arg = kNoArg},
    /* 79 */ {DSL_SRC(Port, dslMgrStartStamp),       DSL_DST(Rec, DslMgrUptime),       .converter = getDslMgrUptime,         .arg = kNoArg},
    /* 80 */ {DSL_SRC(Port, value5368),              DSL_DST(Rec, Value5368),          .converter = NumberToUInt,            .arg = kNoArg},
};

// ---- what a reviewer would check ---------------------------------------------

constexpr uint32_t kConfigMapRows = 81;
static_assert(dslrm::row_count(sDslRemoteMgmtTR69DataMap) == kConfigMapRows);
static_assert(dslrm::map_is_sound(sDslRemoteMgmtTR69DataMap, sizeof(DslTr69ConfigRecord),
                                  DSL_SHM_PORT_BLOCK_SIZE),
              "a config row reads outside the port block or writes outside its field");

// Every word of the record is filled from a number of a width that the
// scalar converters read, or from nothing.
consteval bool word_rows_read_numbers() {
    for (const DslRemoteMgmtMapEntry &r : sDslRemoteMgmtTR69DataMap)
        if (r.dstSize == 4 && r.srcSize != 0 && !dslrm::is_scalar_size(r.srcSize)) return false;
    return true;
}
static_assert(word_rows_read_numbers());

// A hex window lies inside its row's source, and its digits and terminator
// fill the field exactly.
consteval bool window_fits(uint32_t row, const DslRemoteMgmtConvData &w) {
    const DslRemoteMgmtMapEntry &r = sDslRemoteMgmtTR69DataMap[row];
    return r.arg.table == &w && w.offset + w.length <= r.srcSize && r.dstSize == 2 * w.length + 1;
}
static_assert(window_fits(11, ATUCVendorConvData));
static_assert(window_fits(12, ATUCCountryConvData));
static_assert(window_fits(35, ATUCRevisionConvData));
static_assert(window_fits(36, ATUCVersionConvData));
static_assert(window_fits(37, ATUCSerialConvData));

// The profile text of value 0 fills CurrentProfile without a terminator; the
// pad byte after the field is what ends it.
static_assert(offsetof(Rec, pad187) == offsetof(Rec, CurrentProfile) + sizeof(Rec::CurrentProfile));

}  // namespace

extern "C" const DslRemoteMgmtMapEntry *dsl_remote_mgmt_tr69_config_get_map(uint32_t *count) {
    if (count) *count = kConfigMapRows;
    return sDslRemoteMgmtTR69DataMap;
}
