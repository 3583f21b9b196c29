// The line configuration map: how each field of DslTr69ConfigRecord is filled
// from a port block, with the tables that its rows name.
#include <cstdint>

#include "config/line_converters.h"
#include "frame/frame.h"
#include "frame/map_rows.h"

namespace {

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

// Rows without a converter document fields that have no source; they stay zero.
// Rows 78 to 80 were added last, so they close the map although their fields
// lie early in the record.
constexpr DslRemoteMgmtMapEntry sDslRemoteMgmtTR69DataMap[] = {
    /*  0 */ {.srcOffset = 2, .srcSize = 1, DSL_DST(Rec, ModulationType), .converter = dsl_remote_mgmt_utils_NumberToStringWithMap, .arg = DSL_ARG_TABLE(sTrainedMode2ModulationTypeMap)},
    /*  1 */ {.srcOffset = 0, .srcSize = 4, DSL_DST(Rec, StandardUsed), .converter = dsl_renmote_mgmt_tr69_config_getStandardUsed, .arg = DSL_ARG_TABLE(sStandardSupportedMap)},
    /*  2 */ {.srcOffset = 16, .srcSize = 4, DSL_DST(Rec, Value16), .converter = dsl_remote_mgmt_utils_NumberToUInt, .arg = DSL_ARG_NUMBER(0)},
    /*  3 */ {.srcOffset = 20, .srcSize = 4, DSL_DST(Rec, Value20), .converter = dsl_remote_mgmt_utils_NumberToUInt, .arg = DSL_ARG_NUMBER(0)},
    /*  4 */ {.srcOffset = 88, .srcSize = 2, DSL_DST(Rec, Value88x10), .converter = dsl_remote_mgmt_utils_NumberToInt, .arg = DSL_ARG_NUMBER(10)},
    /*  5 */ {.srcOffset = 64, .srcSize = 2, DSL_DST(Rec, Value64x10), .converter = dsl_remote_mgmt_utils_NumberToInt, .arg = DSL_ARG_NUMBER(10)},
    /*  6 */ {.srcOffset = 76, .srcSize = 2, DSL_DST(Rec, Value76x10), .converter = dsl_remote_mgmt_utils_NumberToInt, .arg = DSL_ARG_NUMBER(10)},
    /*  7 */ {.srcOffset = 52, .srcSize = 2, DSL_DST(Rec, Value52x10), .converter = dsl_remote_mgmt_utils_NumberToInt, .arg = DSL_ARG_NUMBER(10)},
    /*  8 */ {.srcOffset = 8, .srcSize = 4, DSL_DST(Rec, Value8), .converter = dsl_remote_mgmt_utils_NumberToUInt, .arg = DSL_ARG_NUMBER(0)},
    /*  9 */ {.srcOffset = 12, .srcSize = 4, DSL_DST(Rec, Value12), .converter = dsl_remote_mgmt_utils_NumberToUInt, .arg = DSL_ARG_NUMBER(0)},
    /* 10 */ {.srcOffset = 33, .srcSize = 1, DSL_DST(Rec, DataPath), .converter = dsl_remote_mgmt_utils_NumberToStringWithMap, .arg = DSL_ARG_TABLE(sDataPathMap)},
    /* 11 */ {.srcOffset = 5244, .srcSize = 8, DSL_DST(Rec, ATUCVendor), .converter = dsl_remote_mgmt_utils_UCharArrayToHex, .arg = DSL_ARG_TABLE(ATUCVendorConvData)},
    /* 12 */ {.srcOffset = 5244, .srcSize = 8, DSL_DST(Rec, ATUCCountry), .converter = dsl_remote_mgmt_utils_UCharArrayToHex, .arg = DSL_ARG_TABLE(ATUCCountryConvData)},
    /* 13 */ {.srcOffset = 4940, .srcSize = 4, DSL_DST(Rec, Value4940), .converter = dsl_remote_mgmt_utils_NumberToUInt, .arg = DSL_ARG_NUMBER(0)},
    /* 14 */ {.srcOffset = 10228, .srcSize = 4, DSL_DST(Rec, CurrentDayStart), .converter = dsl_renmote_mgmt_tr69_config_getCurrentDayStartTime, .arg = DSL_ARG_NUMBER(0)},
    /* 15 */ {.srcOffset = 10228, .srcSize = 4, DSL_DST(Rec, TotalTime), .converter = dsl_renmote_mgmt_tr69_config_getTotalTime, .arg = DSL_ARG_NUMBER(0)},
    /* 16 */ {.srcOffset = 176, .srcSize = 4, DSL_DST(Rec, Value176Plus500), .converter = dsl_remote_mgmt_utils_NumberToIntAdd, .arg = DSL_ARG_NUMBER(500)},
    /* 17 */ {.srcOffset = 180, .srcSize = 4, DSL_DST(Rec, Value180Plus500), .converter = dsl_remote_mgmt_utils_NumberToIntAdd, .arg = DSL_ARG_NUMBER(500)},
    /* 18 */ {.srcOffset = 0, .srcSize = 0, DSL_DST(Rec, reserved128), .converter = nullptr, .arg = DSL_ARG_NUMBER(0)},
    /* 19 */ {.srcOffset = 0, .srcSize = 0, DSL_DST(Rec, reserved153), .converter = nullptr, .arg = DSL_ARG_NUMBER(0)},
    /* 20 */ {.srcOffset = 5469, .srcSize = 1, DSL_DST(Rec, CurrentProfile), .converter = dsl_remote_mgmt_utils_NumberToStringWithMap, .arg = DSL_ARG_TABLE(CurrentProfileMap)},
    /* 21 */ {.srcOffset = 0, .srcSize = 0, DSL_DST(Rec, reserved188[0]), .converter = nullptr, .arg = DSL_ARG_NUMBER(0)},
    /* 22 */ {.srcOffset = 0, .srcSize = 0, DSL_DST(Rec, reserved188[1]), .converter = nullptr, .arg = DSL_ARG_NUMBER(0)},
    /* 23 */ {.srcOffset = 0, .srcSize = 0, DSL_DST(Rec, reserved188[2]), .converter = nullptr, .arg = DSL_ARG_NUMBER(0)},
    /* 24 */ {.srcOffset = 0, .srcSize = 0, DSL_DST(Rec, reserved188[3]), .converter = nullptr, .arg = DSL_ARG_NUMBER(0)},
    /* 25 */ {.srcOffset = 0, .srcSize = 0, DSL_DST(Rec, reserved188[4]), .converter = nullptr, .arg = DSL_ARG_NUMBER(0)},
    /* 26 */ {.srcOffset = 0, .srcSize = 0, DSL_DST(Rec, reserved188[5]), .converter = nullptr, .arg = DSL_ARG_NUMBER(0)},
    /* 27 */ {.srcOffset = 0, .srcSize = 0, DSL_DST(Rec, reserved212), .converter = nullptr, .arg = DSL_ARG_NUMBER(0)},
    /* 28 */ {.srcOffset = 0, .srcSize = 0, DSL_DST(Rec, reserved237), .converter = nullptr, .arg = DSL_ARG_NUMBER(0)},
    /* 29 */ {.srcOffset = 5044, .srcSize = 4, DSL_DST(Rec, Sra5044), .converter = dsl_remote_mgmt_utils_checkTrainedModeGE, .arg = DSL_ARG_TABLE(sCheckTrainmodeForSRA)},
    /* 30 */ {.srcOffset = 5048, .srcSize = 4, DSL_DST(Rec, Sra5048), .converter = dsl_remote_mgmt_utils_checkTrainedModeGE, .arg = DSL_ARG_TABLE(sCheckTrainmodeForSRA)},
    /* 31 */ {.srcOffset = 5472, .srcSize = 1, DSL_DST(Rec, GvectType5472), .converter = dsl_remote_mgmt_utils_NumberToStringWithMap, .arg = DSL_ARG_TABLE(sGvectTypeMap)},
    /* 32 */ {.srcOffset = 5484, .srcSize = 1, DSL_DST(Rec, GvectType5484), .converter = dsl_remote_mgmt_utils_NumberToStringWithMap, .arg = DSL_ARG_TABLE(sGvectTypeMap)},
    /* 33 */ {.srcOffset = 5520, .srcSize = 1, DSL_DST(Rec, RtxType5520), .converter = dsl_remote_mgmt_config_terminatedStringWithMap, .arg = DSL_ARG_TABLE(sRtxToTR98TypeMap)},
    /* 34 */ {.srcOffset = 5496, .srcSize = 1, DSL_DST(Rec, RtxType5496), .converter = dsl_remote_mgmt_config_terminatedStringWithMap, .arg = DSL_ARG_TABLE(sRtxToTR98TypeMap)},
    /* 35 */ {.srcOffset = 5244, .srcSize = 8, DSL_DST(Rec, ATUCRevision), .converter = dsl_remote_mgmt_utils_UCharArrayToHex, .arg = DSL_ARG_TABLE(ATUCRevisionConvData)},
    /* 36 */ {.srcOffset = 5252, .srcSize = 16, DSL_DST(Rec, ATUCVersion), .converter = dsl_remote_mgmt_utils_UCharArrayToHex, .arg = DSL_ARG_TABLE(ATUCVersionConvData)},
    /* 37 */ {.srcOffset = 5268, .srcSize = 32, DSL_DST(Rec, ATUCSerial), .converter = dsl_remote_mgmt_utils_UCharArrayToHex, .arg = DSL_ARG_TABLE(ATUCSerialConvData)},
    /* 38 */ {.srcOffset = 5304, .srcSize = 64, DSL_DST(Rec, Text5304), .converter = dsl_remote_mgmt_utils_StringToString, .arg = DSL_ARG_NUMBER(0)},
    /* 39 */ {.srcOffset = 156, .srcSize = 4, DSL_DST(Rec, Value156), .converter = dsl_remote_mgmt_utils_NumberToUInt, .arg = DSL_ARG_NUMBER(0)},
    /* 40 */ {.srcOffset = 164, .srcSize = 4, DSL_DST(Rec, Value164), .converter = dsl_remote_mgmt_utils_NumberToUInt, .arg = DSL_ARG_NUMBER(0)},
    /* 41 */ {.srcOffset = 172, .srcSize = 4, DSL_DST(Rec, Value172), .converter = dsl_remote_mgmt_utils_NumberToUInt, .arg = DSL_ARG_NUMBER(0)},
    /* 42 */ {.srcOffset = 8, .srcSize = 4, DSL_DST(Rec, Value8x1000), .converter = dsl_remote_mgmt_utils_NumberToUInt, .arg = DSL_ARG_NUMBER(1000)},
    /* 43 */ {.srcOffset = 12, .srcSize = 4, DSL_DST(Rec, Value12x1000), .converter = dsl_remote_mgmt_utils_NumberToUInt, .arg = DSL_ARG_NUMBER(1000)},
    /* 44 */ {.srcOffset = 27880, .srcSize = 8, DSL_DST(Rec, StandardsSupported), .converter = dsl_renmote_mgmt_tr69_config_standardsSupported, .arg = DSL_ARG_NUMBER(0)},
    /* 45 */ {.srcOffset = 0, .srcSize = 0, DSL_DST(Rec, reserved853), .converter = nullptr, .arg = DSL_ARG_NUMBER(0)},
    /* 46 */ {.srcOffset = 0, .srcSize = 0, DSL_DST(Rec, reserved862), .converter = nullptr, .arg = DSL_ARG_NUMBER(0)},
    /* 47 */ {.srcOffset = 0, .srcSize = 0, DSL_DST(Rec, reserved871), .converter = nullptr, .arg = DSL_ARG_NUMBER(0)},
    /* 48 */ {.srcOffset = 0, .srcSize = 0, DSL_DST(Rec, reserved880[0]), .converter = nullptr, .arg = DSL_ARG_NUMBER(0)},
    /* 49 */ {.srcOffset = 0, .srcSize = 0, DSL_DST(Rec, reserved880[1]), .converter = nullptr, .arg = DSL_ARG_NUMBER(0)},
    /* 50 */ {.srcOffset = 0, .srcSize = 0, DSL_DST(Rec, reserved880[2]), .converter = nullptr, .arg = DSL_ARG_NUMBER(0)},
    /* 51 */ {.srcOffset = 0, .srcSize = 0, DSL_DST(Rec, reserved892), .converter = nullptr, .arg = DSL_ARG_NUMBER(0)},
    /* 52 */ {.srcOffset = 0, .srcSize = 0, DSL_DST(Rec, reserved1149), .converter = nullptr, .arg = DSL_ARG_NUMBER(0)},
    /* 53 */ {.srcOffset = 0, .srcSize = 0, DSL_DST(Rec, reserved1408[0]), .converter = nullptr, .arg = DSL_ARG_NUMBER(0)},
    /* 54 */ {.srcOffset = 0, .srcSize = 0, DSL_DST(Rec, reserved1408[1]), .converter = nullptr, .arg = DSL_ARG_NUMBER(0)},
    /* 55 */ {.srcOffset = 0, .srcSize = 0, DSL_DST(Rec, reserved1408[2]), .converter = nullptr, .arg = DSL_ARG_NUMBER(0)},
    /* 56 */ {.srcOffset = 0, .srcSize = 0, DSL_DST(Rec, reserved1408[3]), .converter = nullptr, .arg = DSL_ARG_NUMBER(0)},
    /* 57 */ {.srcOffset = 0, .srcSize = 0, DSL_DST(Rec, reserved1408[4]), .converter = nullptr, .arg = DSL_ARG_NUMBER(0)},
    /* 58 */ {.srcOffset = 0, .srcSize = 0, DSL_DST(Rec, reserved1408[5]), .converter = nullptr, .arg = DSL_ARG_NUMBER(0)},
    /* 59 */ {.srcOffset = 0, .srcSize = 0, DSL_DST(Rec, reserved1408[6]), .converter = nullptr, .arg = DSL_ARG_NUMBER(0)},
    /* 60 */ {.srcOffset = 0, .srcSize = 0, DSL_DST(Rec, reserved1408[7]), .converter = nullptr, .arg = DSL_ARG_NUMBER(0)},
    /* 61 */ {.srcOffset = 0, .srcSize = 0, DSL_DST(Rec, reserved1408[8]), .converter = nullptr, .arg = DSL_ARG_NUMBER(0)},
    /* 62 */ {.srcOffset = 0, .srcSize = 0, DSL_DST(Rec, reserved1408[9]), .converter = nullptr, .arg = DSL_ARG_NUMBER(0)},
    /* 63 */ {.srcOffset = 0, .srcSize = 0, DSL_DST(Rec, reserved1408[10]), .converter = nullptr, .arg = DSL_ARG_NUMBER(0)},
    /* 64 */ {.srcOffset = 0, .srcSize = 0, DSL_DST(Rec, reserved1408[11]), .converter = nullptr, .arg = DSL_ARG_NUMBER(0)},
    /* 65 */ {.srcOffset = 0, .srcSize = 0, DSL_DST(Rec, reserved1456), .converter = nullptr, .arg = DSL_ARG_NUMBER(0)},
    /* 66 */ {.srcOffset = 0, .srcSize = 0, DSL_DST(Rec, reserved1713), .converter = nullptr, .arg = DSL_ARG_NUMBER(0)},
    /* 67 */ {.srcOffset = 0, .srcSize = 0, DSL_DST(Rec, reserved1844[0]), .converter = nullptr, .arg = DSL_ARG_NUMBER(0)},
    /* 68 */ {.srcOffset = 0, .srcSize = 0, DSL_DST(Rec, reserved1844[1]), .converter = nullptr, .arg = DSL_ARG_NUMBER(0)},
    /* 69 */ {.srcOffset = 0, .srcSize = 0, DSL_DST(Rec, reserved1844[2]), .converter = nullptr, .arg = DSL_ARG_NUMBER(0)},
    /* 70 */ {.srcOffset = 0, .srcSize = 0, DSL_DST(Rec, reserved1844[3]), .converter = nullptr, .arg = DSL_ARG_NUMBER(0)},
    /* 71 */ {.srcOffset = 0, .srcSize = 0, DSL_DST(Rec, reserved1844[4]), .converter = nullptr, .arg = DSL_ARG_NUMBER(0)},
    /* 72 */ {.srcOffset = 0, .srcSize = 0, DSL_DST(Rec, reserved1844[5]), .converter = nullptr, .arg = DSL_ARG_NUMBER(0)},
    /* 73 */ {.srcOffset = 0, .srcSize = 0, DSL_DST(Rec, reserved1844[6]), .converter = nullptr, .arg = DSL_ARG_NUMBER(0)},
    /* 74 */ {.srcOffset = 0, .srcSize = 0, DSL_DST(Rec, reserved1844[7]), .converter = nullptr, .arg = DSL_ARG_NUMBER(0)},
    /* 75 */ {.srcOffset = 0, .srcSize = 0, DSL_DST(Rec, reserved1844[8]), .converter = nullptr, .arg = DSL_ARG_NUMBER(0)},
    /* 76 */ {.srcOffset = 0, .srcSize = 0, DSL_DST(Rec, reserved1844[9]), .converter = nullptr, .arg = DSL_ARG_NUMBER(0)},
    /* 77 */ {.srcOffset = 0, .srcSize = 0, DSL_DST(Rec, reserved1844[10]), .converter = nullptr, .arg = DSL_ARG_NUMBER(0)},
    /* 78 */ {.srcOffset = 5436, .srcSize = 2, DSL_DST(Rec, Value5436), .converter = dsl_remote_mgmt_utils_NumberToUInt, .arg = DSL_ARG_NUMBER(0)},
    /* 79 */ {.srcOffset = 10232, .srcSize = 4, DSL_DST(Rec, DslMgrUptime), .converter = dsl_remote_mgmt_tr69_config_getDslMgrUptime, .arg = DSL_ARG_NUMBER(0)},
    /* 80 */ {.srcOffset = 5368, .srcSize = 4, DSL_DST(Rec, Value5368), .converter = dsl_remote_mgmt_utils_NumberToUInt, .arg = DSL_ARG_NUMBER(0)},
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

// The standard-used row reads the index from its own 4-byte cell, and the
// standards-supported row reads the whole 8-byte bit map.
static_assert(sDslRemoteMgmtTR69DataMap[1].srcOffset == 0 &&
              sDslRemoteMgmtTR69DataMap[1].srcSize == 4);
static_assert(sDslRemoteMgmtTR69DataMap[44].srcOffset == DSL_SHM_OFF_STANDARDS_SUPPORTED &&
              sDslRemoteMgmtTR69DataMap[44].srcSize == 8);

// The profile text of value 0 fills CurrentProfile without a terminator; the
// pad byte after the field is what ends it.
static_assert(offsetof(Rec, pad187) == offsetof(Rec, CurrentProfile) + sizeof(Rec::CurrentProfile));

}  // namespace

extern "C" const DslRemoteMgmtMapEntry *dsl_remote_mgmt_tr69_config_get_map(uint32_t *count) {
    if (count) *count = kConfigMapRows;
    return sDslRemoteMgmtTR69DataMap;
}
