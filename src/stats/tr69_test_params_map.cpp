// The WANDSL test parameters map: downstream channel characteristics, quiet
// line noise and signal-to-noise ratio per sub-carrier group with their
// measurement times and group sizes, and the line attenuation per band.
// Values pass through unscaled; the upstream lists other than the line
// attenuation, and the signal attenuation, have no source and stay empty.
#include "frame/frame.h"
#include "frame/map_rows.h"

namespace {

using namespace dslrm::map_names;
using Rec = DslTr69TestParamsRecord;

// SNRpsus has no row at all; the getter's clear leaves it empty. The HLOGpsus
// row has no source but a source size of 1, as the table gives it.
constexpr DslRemoteMgmtMapEntry sDslRemoteMgmtTR69TestParamsDataMapArray[] = {
    {DSL_SRC(Port, hlogPerGroup),  DSL_DST(Rec, HLOGpsds), .converter = U16ArrayToString, .arg = kNoArg},
    {.srcOffset = 0, .srcSize = 1, DSL_DST(Rec, HLOGpsus), .converter = nullptr,          .arg = kNoArg},
    {DSL_SRC(Port, hlogMeasTime),  DSL_DST(Rec, HLOGMTds), .converter = NumberToUInt,     .arg = kNoArg},
    DSL_NO_SOURCE_ROW(Rec, HLOGMTus),
    {DSL_SRC(Port, qlnPerGroup),   DSL_DST(Rec, QLNpsds),  .converter = U8ArrayToString,  .arg = kNoArg},
    DSL_NO_SOURCE_ROW(Rec, QLNpsus),
    {DSL_SRC(Port, qlnMeasTime),   DSL_DST(Rec, QLNMTds),  .converter = NumberToUInt,     .arg = kNoArg},
    DSL_NO_SOURCE_ROW(Rec, QLNMTus),
    {DSL_SRC(Port, snrPerGroup),   DSL_DST(Rec, SNRpsds),  .converter = U8ArrayToString,  .arg = kNoArg},
    {DSL_SRC(Port, snrMeasTime),   DSL_DST(Rec, SNRMTds),  .converter = NumberToUInt,     .arg = kNoArg},
    DSL_NO_SOURCE_ROW(Rec, SNRMTus),
    {DSL_SRC(Port, latnDs),        DSL_DST(Rec, LATNds),   .converter = U16ArrayToString, .arg = kNoArg},
    {DSL_SRC(Port, latnUs),        DSL_DST(Rec, LATNus),   .converter = U16ArrayToString, .arg = kNoArg},
    DSL_NO_SOURCE_ROW(Rec, SATNds),
    DSL_NO_SOURCE_ROW(Rec, SATNus),
    {DSL_SRC(Port, hlogGroupSize), DSL_DST(Rec, HLOGGds),  .converter = NumberToUInt,     .arg = kNoArg},
    DSL_NO_SOURCE_ROW(Rec, HLOGGus),
    {DSL_SRC(Port, qlnGroupSize),  DSL_DST(Rec, QLNGds),   .converter = NumberToUInt,     .arg = kNoArg},
    DSL_NO_SOURCE_ROW(Rec, QLNGus),
    {DSL_SRC(Port, snrGroupSize),  DSL_DST(Rec, SNRGds),   .converter = NumberToUInt,     .arg = kNoArg},
    DSL_NO_SOURCE_ROW(Rec, SNRGus),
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

// The getter walks the map once (run_map_once): rows in destination order,
// and no more lists (the fields with a source that are not numbers) than
// the walk keeps.
consteval bool fits_the_write_once_walk() {
    uint32_t end = 0, lists = 0;
    for (const DslRemoteMgmtMapEntry &r : sDslRemoteMgmtTR69TestParamsDataMapArray) {
        if (r.dstOffset < end) return false;
        end = r.dstOffset + r.dstSize;
        if (r.srcSize != 0 && r.dstSize != 4) ++lists;
    }
    return lists <= dslrm::kWriteOnceLists;
}
static_assert(fits_the_write_once_walk());

}  // namespace

extern "C" {

const DslRemoteMgmtMapEntry *dsl_remote_mgmt_tr69_test_params_get_map(uint32_t *count) {
    if (count) *count = dslrm::row_count(sDslRemoteMgmtTR69TestParamsDataMapArray);
    return sDslRemoteMgmtTR69TestParamsDataMapArray;
}

}  // extern "C"
