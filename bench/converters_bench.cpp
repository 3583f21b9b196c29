// The list, hex and standards converters on their own, each beside its
// one-snprintf-call-per-element formulation, over the rows that the maps
// give them and the trained line's port block.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "config/line_converters.h"
#include "dslremotemgmt.h"
#include "line_data.h"
#include "reference.h"

namespace {

using bench::Device;

// A record-sized destination for any row.
alignas(8) uint8_t g_record[sizeof(DslTr69TestParamsRecord)];

// The standards of the G.992.3 to G.993.2 family, for printMap (which no
// map uses).
constexpr const char *kStandardTexts[] = {
    "G.992.1_Annex_A", "G.992.1_Annex_B", "T1.413",          "G.992.3_Annex_A",
    "G.992.3_Annex_B", "G.992.3_Annex_J", "G.992.3_Annex_L", "G.992.3_Annex_M",
    "G.992.5_Annex_A", "G.992.5_Annex_B", "G.992.5_Annex_J", "G.992.5_Annex_M",
    "G.993.2_Annex_B", "G.993.5_Annex_B", "G.9701",
};
// The count is written by hand and has to match the 15 texts above; print_map_rows() repeats the
// same 15 as its srcSize, so the three change together.
constexpr DslRemoteMgmtStringMap kStandardMap = {.texts = kStandardTexts, .count = 15};

// Rows taken from the library's own maps, by the record field they fill.
std::vector<DslRemoteMgmtMapEntry> rows_of(const DslRemoteMgmtMapEntry *map, uint32_t count,
                                           std::initializer_list<uint32_t> dstOffsets) {
    // The result follows the order of dstOffsets, not that of the map, and holds one copied row
    // for each offset asked for.
    std::vector<DslRemoteMgmtMapEntry> rows;
    for (uint32_t dst : dstOffsets) {
        bool found = false;
        for (uint32_t i = 0; i < count; ++i) {
            // Rows without a converter are passed over because convert() calls the pointer
            // unchecked; of several rows that fill the same offset, the first one wins.
            if (map[i].dstOffset == dst && map[i].converter) {
                rows.push_back(map[i]);
                found = true;
                break;
            }
        }
        // A missing offset ends the program with status 2. A shorter list would still run and
        // report a time for less work than the benchmark's name says.
        if (!found) {
            std::fprintf(stderr, "bench: no map row fills offset %u\n", dst);
            std::exit(2);
        }
    }
    return rows;
}

// The map getter returns the table and puts its length in count, so count is valid only after that
// call.
std::vector<DslRemoteMgmtMapEntry> test_params_rows(std::initializer_list<uint32_t> dst) {
    uint32_t count = 0;
    const DslRemoteMgmtMapEntry *map = dsl_remote_mgmt_tr69_test_params_get_map(&count);
    return rows_of(map, count, dst);
}

std::vector<DslRemoteMgmtMapEntry> config_rows(std::initializer_list<uint32_t> dst) {
    uint32_t count = 0;
    const DslRemoteMgmtMapEntry *map = dsl_remote_mgmt_tr69_config_get_map(&count);
    return rows_of(map, count, dst);
}

// The rows once per iteration with the library's converters, or with their
// snprintf formulations.
void convert(benchmark::State &state, const std::vector<DslRemoteMgmtMapEntry> &rows,
             bool formulation) {
    // The first Device::get() builds the whole simulated device, so it has to come before the
    // timed loop.
    const uint8_t *block = Device::get().port0();
    std::vector<DslRemoteMgmtConverter> fns;
    // The functions are looked up once, outside the timing. Both variants then run through the
    // same indirect call, which leaves the conversion itself as the difference between them.
    for (const auto &row : rows)
        fns.push_back(formulation ? bench::snprintf_formulation(row) : row.converter);
    for (auto _ : state) {
        // Each converter gets the start of the block and the start of g_record, not the addresses
        // of its field, so it has to apply the row's offsets itself. ClobberMemory() then makes
        // the compiler treat g_record as read, so the stores are not dropped.
        for (size_t i = 0; i < rows.size(); ++i) fns[i](&rows[i], block, g_record);
        benchmark::ClobberMemory();
    }
}

// The static local is built on the first call and lives until exit, so the returned reference
// stays valid. As an argument of convert() it is evaluated before the timed loop starts.
const std::vector<DslRemoteMgmtMapEntry> &hlog_rows() {
    static const auto rows = test_params_rows({offsetof(DslTr69TestParamsRecord, HLOGpsds)});
    return rows;
}
const std::vector<DslRemoteMgmtMapEntry> &qln_rows() {
    static const auto rows = test_params_rows({offsetof(DslTr69TestParamsRecord, QLNpsds)});
    return rows;
}
// Two rows, so one iteration's time covers the downstream and the upstream list together.
const std::vector<DslRemoteMgmtMapEntry> &latn_rows() {
    static const auto rows = test_params_rows(
        {offsetof(DslTr69TestParamsRecord, LATNds), offsetof(DslTr69TestParamsRecord, LATNus)});
    return rows;
}
// The far end's identification: country, vendor, revision, version, serial.
const std::vector<DslRemoteMgmtMapEntry> &hex_rows() {
    static const auto rows = config_rows(
        {offsetof(DslTr69ConfigRecord, ATUCCountry), offsetof(DslTr69ConfigRecord, ATUCVendor),
         offsetof(DslTr69ConfigRecord, ATUCRevision), offsetof(DslTr69ConfigRecord, ATUCVersion),
         offsetof(DslTr69ConfigRecord, ATUCSerial)});
    return rows;
}
const std::vector<DslRemoteMgmtMapEntry> &standards_rows() {
    static const auto rows = config_rows({offsetof(DslTr69ConfigRecord, StandardsSupported)});
    return rows;
}
// No map names these two; rows of the same shape as the maps' ones.
const std::vector<DslRemoteMgmtMapEntry> &u32_hex_rows() {
    // Four source bytes give eight hex digits, and the terminator makes dstSize 9. Offset 0 just
    // uses the start of g_record as scratch space.
    static const std::vector<DslRemoteMgmtMapEntry> rows = {
        {.srcOffset = DSL_SHM_OFF_DSLAM_VENDOR_ID, .srcSize = 4, .dstOffset = 0, .dstSize = 9,
         .converter = dsl_remote_mgmt_utils_U32ToHex, .arg = {.number = 0}}};
    return rows;
}
const std::vector<DslRemoteMgmtMapEntry> &print_map_rows() {
    // The row keeps a pointer to kStandardMap, which works because that table has static storage.
    // The source is simply the first 15 bytes of the port block.
    static const std::vector<DslRemoteMgmtMapEntry> rows = {
        {.srcOffset = 0, .srcSize = 15, .dstOffset = 0, .dstSize = 257,
         .converter = dsl_remote_mgmt_utils_printMap, .arg = {.table = &kStandardMap}}};
    return rows;
}

// Both members of a pair take the same rows and differ only in the flag, so their times can be
// compared directly. Times of different pairs cannot, as the number and size of the rows differ.
void BM_Convert_HlogList(benchmark::State &s) { convert(s, hlog_rows(), false); }
void BM_Convert_HlogList_Snprintf(benchmark::State &s) { convert(s, hlog_rows(), true); }
void BM_Convert_QlnList(benchmark::State &s) { convert(s, qln_rows(), false); }
void BM_Convert_QlnList_Snprintf(benchmark::State &s) { convert(s, qln_rows(), true); }
void BM_Convert_LatnLists(benchmark::State &s) { convert(s, latn_rows(), false); }
void BM_Convert_LatnLists_Snprintf(benchmark::State &s) { convert(s, latn_rows(), true); }
void BM_Convert_FarEndHex(benchmark::State &s) { convert(s, hex_rows(), false); }
void BM_Convert_FarEndHex_Snprintf(benchmark::State &s) { convert(s, hex_rows(), true); }
void BM_Convert_U32Hex(benchmark::State &s) { convert(s, u32_hex_rows(), false); }
void BM_Convert_U32Hex_Snprintf(benchmark::State &s) { convert(s, u32_hex_rows(), true); }
void BM_Convert_PrintMap(benchmark::State &s) { convert(s, print_map_rows(), false); }
void BM_Convert_PrintMap_Snprintf(benchmark::State &s) { convert(s, print_map_rows(), true); }
void BM_Convert_StandardsSupported(benchmark::State &s) { convert(s, standards_rows(), false); }
void BM_Convert_StandardsSupported_Snprintf(benchmark::State &s) { convert(s, standards_rows(), true); }

}  // namespace

// Benchmarks are reported in the order of registration, which puts each converter right above its
// baseline.
BENCHMARK(BM_Convert_HlogList);
BENCHMARK(BM_Convert_HlogList_Snprintf);
BENCHMARK(BM_Convert_QlnList);
BENCHMARK(BM_Convert_QlnList_Snprintf);
BENCHMARK(BM_Convert_LatnLists);
BENCHMARK(BM_Convert_LatnLists_Snprintf);
BENCHMARK(BM_Convert_FarEndHex);
BENCHMARK(BM_Convert_FarEndHex_Snprintf);
BENCHMARK(BM_Convert_U32Hex);
BENCHMARK(BM_Convert_U32Hex_Snprintf);
BENCHMARK(BM_Convert_PrintMap);
BENCHMARK(BM_Convert_PrintMap_Snprintf);
BENCHMARK(BM_Convert_StandardsSupported);
BENCHMARK(BM_Convert_StandardsSupported_Snprintf);
