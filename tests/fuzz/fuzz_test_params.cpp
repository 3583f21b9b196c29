// Fuzz target: the test-parameter getters over any area contents and port.
// Every list must be what one snprintf per element leaves (cut where it no
// longer fits), every number its source, every field without a source empty.
#include <cstring>
#include <string>

#include "fuzz/fuzz_controls.h"
#include "fuzz/fuzz_oracle.h"

namespace {

using fuzz::load;
using Port = DslShmPortData;
using Rec = DslTr69TestParamsRecord;

// One text field of the record paired with its source array: dstOffset and dstSize locate the text
// in the record, srcOffset the array in the port block, whose count elements are width bytes each.
struct ListField {
    const char *name;
    size_t dstOffset;
    size_t dstSize;
    uint32_t srcOffset;
    unsigned count;
    unsigned width;
};
// Taking offsets and sizes from the declarations keeps the table in step with the headers; only
// count and width are given by hand and must match the array's element type.
#define LIST(field, src, count, width) \
    ListField{#field, offsetof(Rec, field), sizeof(Rec::field), offsetof(Port, src), count, width}

constexpr ListField kLists[] = {
    LIST(HLOGpsds, hlogPerGroup, 512, 2),
    LIST(QLNpsds, qlnPerGroup, 512, 1),
    LIST(SNRpsds, snrPerGroup, 512, 1),
    LIST(LATNds, latnDs, 5, 2),
    LIST(LATNus, latnUs, 5, 2),
};

void check(const Rec &r, const uint8_t *block) {
    const auto *bytes = reinterpret_cast<const uint8_t *>(&r);
    for (const ListField &f : kLists) {
        // The comparison reads dstSize bytes of the reference string, so that string has to cover
        // the whole field. Bytes after the text's end are therefore compared too, not only the
        // characters.
        const std::string want = fuzz::reference_list(block + f.srcOffset, f.count, f.width, f.dstSize);
        FUZZ_EXPECT(std::memcmp(bytes + f.dstOffset, want.data(), f.dstSize) == 0,
                    "%s differs from the reference list", f.name);
    }
    FUZZ_EXPECT(r.HLOGMTds == load<uint16_t>(block + offsetof(Port, hlogMeasTime)), "HLOGMTds");
    FUZZ_EXPECT(r.QLNMTds == load<uint16_t>(block + offsetof(Port, qlnMeasTime)), "QLNMTds");
    FUZZ_EXPECT(r.SNRMTds == load<uint16_t>(block + offsetof(Port, snrMeasTime)), "SNRMTds");
    // The HLOG and QLN group sizes are single bytes and are indexed directly, while SNR's is two
    // bytes wide and needs load.
    FUZZ_EXPECT(r.HLOGGds == block[offsetof(Port, hlogGroupSize)], "HLOGGds");
    FUZZ_EXPECT(r.QLNGds == block[offsetof(Port, qlnGroupSize)], "QLNGds");
    FUZZ_EXPECT(r.SNRGds == load<uint16_t>(block + offsetof(Port, snrGroupSize)), "SNRGds");

    // Each field is checked over its full size, so a stray byte behind a leading NUL still shows.
    FUZZ_EXPECT(fuzz::all_zero(r.HLOGpsus, sizeof r.HLOGpsus) && fuzz::all_zero(r.QLNpsus, sizeof r.QLNpsus) &&
                    fuzz::all_zero(r.SNRpsus, sizeof r.SNRpsus) && fuzz::all_zero(r.SATNds, sizeof r.SATNds) &&
                    fuzz::all_zero(r.SATNus, sizeof r.SATNus),
                "a text without a source was written");
    FUZZ_EXPECT(r.HLOGMTus == 0 && r.QLNMTus == 0 && r.SNRMTus == 0 && r.HLOGGus == 0 && r.QLNGus == 0 &&
                    r.SNRGus == 0,
                "a number without a source was written");
}

}  // namespace

// The first callback calls the getter that takes a port, the second the one without; both results
// go through the same check against the block handed to it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    return fuzz::run_record_getters<Rec>(
        data, size,
        [](const fuzz::GetterControls &c, Rec *out) { return getQelDslRemoteMgmtIfTR69WANDSLTestParamsPerPort(c.port, out); },
        [](const fuzz::GetterControls &, Rec *out) { return getQelDslRemoteMgmtIfTR69WANDSLTestParams(out); },
        [](const Rec &r, const uint8_t *block, const fuzz::GetterControls &) { check(r, block); });
}
