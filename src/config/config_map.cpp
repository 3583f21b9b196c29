// The line configuration map: how each field of DslTr69ConfigRecord is filled
// from a port block, with the tables that its rows name.
#include <cstdint>
#include <iterator>

#include "config/line_converters.h"
#include "frame/frame.h"
#include "frame/map_rows.h"

namespace {

using namespace dslrm::map_names;
using Rec = DslTr69ConfigRecord;

// ---- enumeration texts ------------------------------------------------------

// By trained mode; entries 0 and 1 are no mode, and mode 8 (G.9701) has no
// modulation text.
constexpr dslrm::KeyedText kModulationTypeRows[] = {
    {.code = 0,                          .text = ""},
    {.code = 1,                          .text = ""},
    {.code = DSL_TRAINED_MODE_T1_413,    .text = "ADSL_ANSI_T1.413"},
    {.code = DSL_TRAINED_MODE_G_DMT,     .text = "ADSL_G.dmt"},
    {.code = DSL_TRAINED_MODE_G_LITE,    .text = "ADSL_G.lite"},
    {.code = DSL_TRAINED_MODE_G_DMT_BIS, .text = "ADSL_G.dmt.bis"},
    {.code = DSL_TRAINED_MODE_ADSL2PLUS, .text = "ADSL_2plus"},
    {.code = DSL_TRAINED_MODE_VDSL,      .text = "VDSL"},
};
static_assert(dslrm::keyed_in_code_order(kModulationTypeRows) &&
                  std::size(kModulationTypeRows) == DSL_TRAINED_MODE_G9701,
              "the modulation texts are indexed by the trained modes, up to G.9701's");
constexpr auto kModulationTypeTexts = dslrm::texts_of(kModulationTypeRows);
constexpr DslRemoteMgmtStringMap sTrainedMode2ModulationTypeMap =
    dslrm::string_map(kModulationTypeTexts.texts);

// The standard in use, keyed by what the standard-used converter chooses.
constexpr dslrm::KeyedText kStandardRows[] = {
    {.code = DSL_STANDARD_USED_G992_1_ANNEX_A, .text = "G.992.1_Annex_A"},
    {.code = DSL_STANDARD_USED_G992_1_ANNEX_B, .text = "G.992.1_Annex_B"},
    {.code = DSL_STANDARD_USED_T1_413,         .text = "T1.413"},
    {.code = DSL_STANDARD_USED_G992_3_ANNEX_A, .text = "G.992.3_Annex_A"},
    {.code = DSL_STANDARD_USED_G992_3_ANNEX_B, .text = "G.992.3_Annex_B"},
    {.code = DSL_STANDARD_USED_G992_3_ANNEX_J, .text = "G.992.3_Annex_J"},
    {.code = DSL_STANDARD_USED_G992_3_ANNEX_L, .text = "G.992.3_Annex_L"},
    {.code = DSL_STANDARD_USED_G992_3_ANNEX_M, .text = "G.992.3_Annex_M"},
    {.code = DSL_STANDARD_USED_G992_5_ANNEX_A, .text = "G.992.5_Annex_A"},
    {.code = DSL_STANDARD_USED_G992_5_ANNEX_B, .text = "G.992.5_Annex_B"},
    {.code = DSL_STANDARD_USED_G992_5_ANNEX_J, .text = "G.992.5_Annex_J"},
    {.code = DSL_STANDARD_USED_G992_5_ANNEX_M, .text = "G.992.5_Annex_M"},
    {.code = DSL_STANDARD_USED_G993_2_ANNEX_B, .text = "G.993.2_Annex_B"},
    {.code = DSL_STANDARD_USED_G993_5_ANNEX_B, .text = DSL_STANDARD_TEXT_G9935_PREFIX "_Annex_B"},
    {.code = DSL_STANDARD_USED_G9701,          .text = DSL_STANDARD_TEXT_G9701},
};
static_assert(dslrm::keyed_in_code_order(kStandardRows) &&
                  std::size(kStandardRows) == DSL_STANDARD_USED_COUNT,
              "the standard texts are indexed by the standard-used codes, every code once");
constexpr auto kStandardTexts = dslrm::texts_of(kStandardRows);
constexpr DslRemoteMgmtStringMap sStandardSupportedMap = dslrm::string_map(kStandardTexts.texts);

constexpr dslrm::KeyedText kDataPathRows[] = {
    {.code = DSL_DATA_PATH_FAST,        .text = "Fast"},
    {.code = DSL_DATA_PATH_INTERLEAVED, .text = "Interleaved"},
    {.code = DSL_DATA_PATH_NONE,        .text = "None"},
};
static_assert(dslrm::keyed_in_code_order(kDataPathRows), "the data path texts are indexed by path");
constexpr auto kDataPathTexts = dslrm::texts_of(kDataPathRows);
constexpr DslRemoteMgmtStringMap sDataPathMap = dslrm::string_map(kDataPathTexts.texts);

// Entry 0 is longer than the 9-byte field: the field holds "UNDEFINED" and
// the pad byte after it ends the text.
constexpr dslrm::KeyedText kProfileRows[] = {
    {.code = DSL_PROFILE_UNDEFINED, .text = DSL_PROFILE_TEXT_UNDEFINED},
    {.code = DSL_PROFILE_8A,        .text = "8a"},
    {.code = DSL_PROFILE_8B,        .text = "8b"},
    {.code = DSL_PROFILE_8C,        .text = "8c"},
    {.code = DSL_PROFILE_8D,        .text = "8d"},
    {.code = DSL_PROFILE_12A,       .text = "12a"},
    {.code = DSL_PROFILE_12B,       .text = "12b"},
    {.code = DSL_PROFILE_17A,       .text = "17a"},
    {.code = DSL_PROFILE_30A,       .text = "30a"},
    {.code = DSL_PROFILE_35B,       .text = "35b"},
    {.code = DSL_PROFILE_17B,       .text = "17b"},
    {.code = DSL_PROFILE_106A,      .text = "106a"},
    {.code = DSL_PROFILE_212A,      .text = "212a"},
};
static_assert(dslrm::keyed_in_code_order(kProfileRows), "the profile texts are indexed by profile");
static_assert(sizeof DSL_PROFILE_TEXT_UNDEFINED > sizeof(DslTr69ConfigRecord::CurrentProfile),
              "profile 0's text fills the field, as an agent recognises it there");
constexpr auto kProfileTexts = dslrm::texts_of(kProfileRows);
constexpr DslRemoteMgmtStringMap CurrentProfileMap = dslrm::string_map(kProfileTexts.texts);

constexpr dslrm::KeyedText kGvectTypeRows[] = {
    {.code = DSL_GVECT_TYPE_LEGACY,   .text = "LEGACY"},
    {.code = DSL_GVECT_TYPE_FRIENDLY, .text = "GVECT_FRIENDLY"},
    {.code = DSL_GVECT_TYPE_FULL,     .text = "GVECT_FULL"},
};
static_assert(dslrm::keyed_in_code_order(kGvectTypeRows), "the G.vector texts are indexed by type");
constexpr auto kGvectTypeTexts = dslrm::texts_of(kGvectTypeRows);
constexpr DslRemoteMgmtStringMap sGvectTypeMap = dslrm::string_map(kGvectTypeTexts.texts);

constexpr dslrm::KeyedText kRtxTypeRows[] = {
    {.code = DSL_RTX_NOT_IN_USE_UNDEFINED,        .text = "NOT_IN_USE_REASON_UNDEFINED"},
    {.code = DSL_RTX_IN_USE,                      .text = "RTX_IN_USE"},
    {.code = DSL_RTX_NOT_IN_USE_FORBIDDEN,        .text = "RTX_NOT_IN_USE_FORBIDDEN"},
    {.code = DSL_RTX_NOT_SUPPORTED_XTUC,          .text = "NOT_IN_USE_NOT_SUPPORTED_XTUC"},
    {.code = DSL_RTX_NOT_SUPPORTED_XTUR,          .text = "NOT_IN_USE_NOT_SUPPORTED_XTUR"},
    {.code = DSL_RTX_NOT_SUPPORTED_XTUC_NOR_XTUR, .text = "NOT_IN_USE_NOT_SUPPORTED_XTUC_NOR_XTUR"},
};
static_assert(dslrm::keyed_in_code_order(kRtxTypeRows), "the retransmission texts are indexed by state");
constexpr auto kRtxTypeTexts = dslrm::texts_of(kRtxTypeRows);
constexpr DslRemoteMgmtStringMap sRtxToTR98TypeMap = dslrm::string_map(kRtxTypeTexts.texts);
// Entry 5 is longer than the 33-byte fields, which have no pad byte after
// them: their rows cut it to 32 characters so the field stays terminated.

// ---- byte windows of the far end's identification ---------------------------

// The 8-byte G.994.1 vendor ID: country code, provider code, vendor info.
constexpr DslRemoteMgmtConvData ATUCCountryConvData = {.offset = 0, .length = 2};
constexpr DslRemoteMgmtConvData ATUCVendorConvData = {.offset = 2, .length = 4};
constexpr DslRemoteMgmtConvData ATUCRevisionConvData = {.offset = 6, .length = 2};
constexpr DslRemoteMgmtConvData ATUCVersionConvData = {.offset = 0, .length = 16};
constexpr DslRemoteMgmtConvData ATUCSerialConvData = {.offset = 0, .length = 32};

// Seamless rate adaptation exists from ADSL_G.dmt.bis on.
constexpr DslRemoteMgmtTrainedModeCheck sCheckTrainmodeForSRA = {
    .minTrainedMode = DSL_TRAINED_MODE_G_DMT_BIS, .converter = dsl_remote_mgmt_utils_NumberToBoolean, .arg = {.number = 0}};

// ---- the map ----------------------------------------------------------------

// The line configuration's own converters by the names that its table gives
// them (the generic ones come from map_rows.h).
constexpr DslRemoteMgmtConverter getStandardUsed = dsl_renmote_mgmt_tr69_config_getStandardUsed;
constexpr DslRemoteMgmtConverter standardsSupported = dsl_renmote_mgmt_tr69_config_standardsSupported;
constexpr DslRemoteMgmtConverter getCurrentDayStartTime = dsl_renmote_mgmt_tr69_config_getCurrentDayStartTime;
constexpr DslRemoteMgmtConverter getTotalTime = dsl_renmote_mgmt_tr69_config_getTotalTime;
constexpr DslRemoteMgmtConverter getDslMgrUptime = dsl_remote_mgmt_tr69_config_getDslMgrUptime;
// NumberToStringWithMap for the two retransmission texts (see sRtxToTR98TypeMap).
constexpr DslRemoteMgmtConverter terminatedStringWithMap = dsl_remote_mgmt_config_terminatedStringWithMap;

// A row in the columns of the line configuration table: the port block field
// it reads, the record field it fills, the converter and its argument (a
// table, a number or kNoArg). Offsets and sizes come from the two types.
#define ROW(source, field, converter_, argument) \
    {DSL_SRC(Port, source), DSL_DST(Rec, field), .converter = (converter_), .arg = argument}
// The standard-used row reads the converter's own index cell.
#define CELL_ROW(field, converter_, argument) \
    {DSL_STANDARD_USED_CELL, DSL_DST(Rec, field), .converter = (converter_), .arg = argument}
#define TABLE(t) DSL_ARG_TABLE(t)
#define NUMBER(n) DSL_ARG_NUMBER(n)

// One row per field of the record, in row order: row order is part of what
// the accessor returns, so rows 78 to 80 stand at the end although their
// fields lie early in the record. Sources are fields of the port block;
// rows without a source document reserved fields, which stay zero.
constexpr DslRemoteMgmtMapEntry sDslRemoteMgmtTR69DataMap[] = {
    /*  0 */ ROW(trainedMode,      ModulationType,     NumberToStringWithMap,   TABLE(sTrainedMode2ModulationTypeMap)),
    /*  1 */ CELL_ROW(             StandardUsed,       getStandardUsed,         TABLE(sStandardSupportedMap)),
    /*  2 */ ROW(value16,          Value16,            NumberToUInt,            kNoArg),
    /*  3 */ ROW(value20,          Value20,            NumberToUInt,            kNoArg),
    /*  4 */ ROW(value88,          Value88x10,         NumberToInt,             NUMBER(10)),
    /*  5 */ ROW(value64,          Value64x10,         NumberToInt,             NUMBER(10)),
    /*  6 */ ROW(value76,          Value76x10,         NumberToInt,             NUMBER(10)),
    /*  7 */ ROW(value52,          Value52x10,         NumberToInt,             NUMBER(10)),
    /*  8 */ ROW(value8,           Value8,             NumberToUInt,            kNoArg),
    /*  9 */ ROW(value12,          Value12,            NumberToUInt,            kNoArg),
    /* 10 */ ROW(dataPath,         DataPath,           NumberToStringWithMap,   TABLE(sDataPathMap)),
    /* 11 */ ROW(atucVendorId,     ATUCVendor,         UCharArrayToHex,         TABLE(ATUCVendorConvData)),
    /* 12 */ ROW(atucVendorId,     ATUCCountry,        UCharArrayToHex,         TABLE(ATUCCountryConvData)),
    /* 13 */ ROW(value4940,        Value4940,          NumberToUInt,            kNoArg),
    /* 14 */ ROW(totalStartStamp,  CurrentDayStart,    getCurrentDayStartTime,  kNoArg),
    /* 15 */ ROW(totalStartStamp,  TotalTime,          getTotalTime,            kNoArg),
    /* 16 */ ROW(value176,         Value176Plus500,    NumberToIntAdd,          NUMBER(500)),
    /* 17 */ ROW(value180,         Value180Plus500,    NumberToIntAdd,          NUMBER(500)),
    /* 18 */ DSL_NO_SOURCE_ROW(Rec, reserved128),
    /* 19 */ DSL_NO_SOURCE_ROW(Rec, reserved153),
    /* 20 */ ROW(currentProfile,   CurrentProfile,     NumberToStringWithMap,   TABLE(CurrentProfileMap)),
    /* 21 */ DSL_NO_SOURCE_ROW(Rec, reserved188[0]),
    /* 22 */ DSL_NO_SOURCE_ROW(Rec, reserved188[1]),
    /* 23 */ DSL_NO_SOURCE_ROW(Rec, reserved188[2]),
    /* 24 */ DSL_NO_SOURCE_ROW(Rec, reserved188[3]),
    /* 25 */ DSL_NO_SOURCE_ROW(Rec, reserved188[4]),
    /* 26 */ DSL_NO_SOURCE_ROW(Rec, reserved188[5]),
    /* 27 */ DSL_NO_SOURCE_ROW(Rec, reserved212),
    /* 28 */ DSL_NO_SOURCE_ROW(Rec, reserved237),
    /* 29 */ ROW(sra5044,          Sra5044,            checkTrainedModeGE,      TABLE(sCheckTrainmodeForSRA)),
    /* 30 */ ROW(sra5048,          Sra5048,            checkTrainedModeGE,      TABLE(sCheckTrainmodeForSRA)),
    /* 31 */ ROW(gvectTypeA,       GvectType5472,      NumberToStringWithMap,   TABLE(sGvectTypeMap)),
    /* 32 */ ROW(gvectTypeB,       GvectType5484,      NumberToStringWithMap,   TABLE(sGvectTypeMap)),
    /* 33 */ ROW(rtxType5520,      RtxType5520,        terminatedStringWithMap, TABLE(sRtxToTR98TypeMap)),
    /* 34 */ ROW(rtxType5496,      RtxType5496,        terminatedStringWithMap, TABLE(sRtxToTR98TypeMap)),
    /* 35 */ ROW(atucVendorId,     ATUCRevision,       UCharArrayToHex,         TABLE(ATUCRevisionConvData)),
    /* 36 */ ROW(atucVersion,      ATUCVersion,        UCharArrayToHex,         TABLE(ATUCVersionConvData)),
    /* 37 */ ROW(atucSerial,       ATUCSerial,         UCharArrayToHex,         TABLE(ATUCSerialConvData)),
    /* 38 */ ROW(text5304,         Text5304,           StringToString,          kNoArg),
    /* 39 */ ROW(showtimeStat12,   Value156,           NumberToUInt,            kNoArg),
    /* 40 */ ROW(showtimeStat13,   Value164,           NumberToUInt,            kNoArg),
    /* 41 */ ROW(value172,         Value172,           NumberToUInt,            kNoArg),
    /* 42 */ ROW(value8,           Value8x1000,        NumberToUInt,            NUMBER(1000)),
    /* 43 */ ROW(value12,          Value12x1000,       NumberToUInt,            NUMBER(1000)),
    /* 44 */ ROW(standardsSupportedBits, StandardsSupported, standardsSupported,      kNoArg),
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
    /* 78 */ ROW(value5436,        Value5436,          NumberToUInt,            kNoArg),
    /* 79 */ ROW(dslMgrStartStamp, DslMgrUptime,       getDslMgrUptime,         kNoArg),
    /* 80 */ ROW(value5368,        Value5368,          NumberToUInt,            kNoArg),
};

#undef ROW
#undef CELL_ROW
#undef TABLE
#undef NUMBER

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

// A hex window lies inside the source of the row that fills the field, and
// its digits and terminator fill the field exactly.
consteval bool window_fits(size_t field, const DslRemoteMgmtConvData &w) {
    for (const DslRemoteMgmtMapEntry &r : sDslRemoteMgmtTR69DataMap)
        if (r.dstOffset == field)
            return r.arg.table == &w && w.offset + w.length <= r.srcSize && r.dstSize == 2 * w.length + 1;
    return false;
}
static_assert(window_fits(offsetof(Rec, ATUCVendor), ATUCVendorConvData));
static_assert(window_fits(offsetof(Rec, ATUCCountry), ATUCCountryConvData));
static_assert(window_fits(offsetof(Rec, ATUCRevision), ATUCRevisionConvData));
static_assert(window_fits(offsetof(Rec, ATUCVersion), ATUCVersionConvData));
static_assert(window_fits(offsetof(Rec, ATUCSerial), ATUCSerialConvData));

// The profile text of value 0 fills CurrentProfile without a terminator; the
// pad byte after the field is what ends it.
static_assert(offsetof(Rec, pad187) == offsetof(Rec, CurrentProfile) + sizeof(Rec::CurrentProfile));

}  // namespace

extern "C" const DslRemoteMgmtMapEntry *dsl_remote_mgmt_tr69_config_get_map(uint32_t *count) {
    if (count) *count = kConfigMapRows;
    return sDslRemoteMgmtTR69DataMap;
}
