// The WANDSL test parameters map: downstream channel characteristics, quiet
// line noise and signal-to-noise ratio per sub-carrier group with their
// measurement times and group sizes, and the line attenuation per band.
// Values pass through unscaled; the upstream lists other than the line
// attenuation, and the signal attenuation, have no source and stay empty.
#include "frame/map_rows.h"

namespace {

// No row of these maps takes an argument.
constexpr DslRemoteMgmtArg kNoArg = DSL_ARG_NUMBER(0);

// The converter names as the test parameters table writes them.
constexpr DslRemoteMgmtConverter NumberToUInt = dsl_remote_mgmt_utils_NumberToUInt;
constexpr DslRemoteMgmtConverter U16ArrayToString = dsl_remote_mgmt_utils_U16ArrayToString;
constexpr DslRemoteMgmtConverter U8ArrayToString = dsl_remote_mgmt_utils_U8ArrayToString;

// SNRpsus has no row at all; the getter's clear leaves it empty.
constexpr DslRemoteMgmtMapEntry sDslRemoteMgmtTR69TestParamsDataMapArray[] = {
    {.srcOffset = 3366, .srcSize = 1024, DSL_DST(DslTr69TestParamsRecord, HLOGpsds), .converter = U16ArrayToString, .arg = kNoArg},
    {.srcOffset = 0,    .srcSize = 1,    DSL_DST(DslTr69TestParamsRecord, HLOGpsus), .converter = nullptr,          .arg = kNoArg},
    {.srcOffset = 3360, .srcSize = 2,    DSL_DST(DslTr69TestParamsRecord, HLOGMTds), .converter = NumberToUInt,     .arg = kNoArg},
    {.srcOffset = 0,    .srcSize = 0,    DSL_DST(DslTr69TestParamsRecord, HLOGMTus), .converter = nullptr,          .arg = kNoArg},
    {.srcOffset = 4396, .srcSize = 512,  DSL_DST(DslTr69TestParamsRecord, QLNpsds),  .converter = U8ArrayToString,  .arg = kNoArg},
    {.srcOffset = 0,    .srcSize = 0,    DSL_DST(DslTr69TestParamsRecord, QLNpsus),  .converter = nullptr,          .arg = kNoArg},
    {.srcOffset = 4390, .srcSize = 2,    DSL_DST(DslTr69TestParamsRecord, QLNMTds),  .converter = NumberToUInt,     .arg = kNoArg},
    {.srcOffset = 0,    .srcSize = 0,    DSL_DST(DslTr69TestParamsRecord, QLNMTus),  .converter = nullptr,          .arg = kNoArg},
    {.srcOffset = 2848, .srcSize = 512,  DSL_DST(DslTr69TestParamsRecord, SNRpsds),  .converter = U8ArrayToString,  .arg = kNoArg},
    {.srcOffset = 2844, .srcSize = 2,    DSL_DST(DslTr69TestParamsRecord, SNRMTds),  .converter = NumberToUInt,     .arg = kNoArg},
    {.srcOffset = 0,    .srcSize = 0,    DSL_DST(DslTr69TestParamsRecord, SNRMTus),  .converter = nullptr,          .arg = kNoArg},
    {.srcOffset = 54,   .srcSize = 10,   DSL_DST(DslTr69TestParamsRecord, LATNds),   .converter = U16ArrayToString, .arg = kNoArg},
    {.srcOffset = 78,   .srcSize = 10,   DSL_DST(DslTr69TestParamsRecord, LATNus),   .converter = U16ArrayToString, .arg = kNoArg},
    {.srcOffset = 0,    .srcSize = 0,    DSL_DST(DslTr69TestParamsRecord, SATNds),   .converter = nullptr,          .arg = kNoArg},
    {.srcOffset = 0,    .srcSize = 0,    DSL_DST(DslTr69TestParamsRecord, SATNus),   .converter = nullptr,          .arg = kNoArg},
    {.srcOffset = 3362, .srcSize = 1,    DSL_DST(DslTr69TestParamsRecord, HLOGGds),  .converter = NumberToUInt,     .arg = kNoArg},
    {.srcOffset = 0,    .srcSize = 0,    DSL_DST(DslTr69TestParamsRecord, HLOGGus),  .converter = nullptr,          .arg = kNoArg},
    {.srcOffset = 4392, .srcSize = 1,    DSL_DST(DslTr69TestParamsRecord, QLNGds),   .converter = NumberToUInt,     .arg = kNoArg},
    {.srcOffset = 0,    .srcSize = 0,    DSL_DST(DslTr69TestParamsRecord, QLNGus),   .converter = nullptr,          .arg = kNoArg},
    {.srcOffset = 2846, .srcSize = 2,    DSL_DST(DslTr69TestParamsRecord, SNRGds),   .converter = NumberToUInt,     .arg = kNoArg},
    {.srcOffset = 0,    .srcSize = 0,    DSL_DST(DslTr69TestParamsRecord, SNRGus),   .converter = nullptr,          .arg = kNoArg},
};

static_assert(dslrm::row_count(sDslRemoteMgmtTR69TestParamsDataMapArray) == 21);
static_assert(dslrm::map_is_sound(sDslRemoteMgmtTR69TestParamsDataMapArray,
                                  sizeof(DslTr69TestParamsRecord), DSL_SHM_PORT_BLOCK_SIZE));

// Every number field reads a 1- or 2-byte number, or has no source. (Checked
// without comparing converters: function addresses are not constants to
// every compiler configuration.)
consteval bool number_rows_are_scalar() {
    for (const DslRemoteMgmtMapEntry &r : sDslRemoteMgmtTR69TestParamsDataMapArray)
        if (r.dstSize == 4 && r.srcSize > 2) return false;
    return true;
}
static_assert(number_rows_are_scalar());

}  // namespace

extern "C" {

const DslRemoteMgmtMapEntry *dsl_remote_mgmt_tr69_test_params_get_map(uint32_t *count) {
    if (count) *count = dslrm::row_count(sDslRemoteMgmtTR69TestParamsDataMapArray);
    return sDslRemoteMgmtTR69TestParamsDataMapArray;
}

}  // extern "C"
