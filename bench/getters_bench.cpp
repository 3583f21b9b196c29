// The getters on the fresh-data path (the refresh finds the data recent and
// makes no event call), each with its reader-lock hold, and the baselines
// of the two text-heavy getters.
#include <benchmark/benchmark.h>

#include <cstring>

#include "dsl_shm_interface.h"
#include "dslremotemgmt.h"
#include "line_data.h"
#include "lock_probe.h"
#include "reference.h"

namespace {

using bench::Device;

constexpr char kConfigTag[] = "getQelDslRemoteMgmtIfTR69WANDSLConfigPerPort";
constexpr char kStatsTag[] = "getQelDslRemoteMgmtIfTR69WANDSLStatsPerPort";
constexpr char kTestParamsTag[] = "getQelDslRemoteMgmtIfTR69WANDSLTestParamsPerPort";
constexpr char kWeekStatsTag[] = "getQelDslRemoteMgmtIfTR69WANDSLWeekStatsPerPort";
constexpr char kEmptyTag[] = "bench:empty hold";

DslTr69ConfigRecord g_config;
DslTr69StatsRecord g_stats;
DslTr69TestParamsRecord g_test_params;
DslTr69WeekStatsRecord g_week;
bench::ToCharsLists g_lists;

// Runs `call` once per iteration and reports the reader-lock hold of `tag`
// per call as the counter hold_ns. The run fails if any refresh left the
// fresh-data path.
template <class Call>
void measure(benchmark::State &state, const char *tag, Call call) {
    Device &device = Device::get();
    device.mark_fresh();
    const unsigned registrations = device.registrations();
    const bench::HoldTotals none = {0, 0};
    const bench::HoldTotals before = tag ? bench::hold_totals(tag) : none;
    for (auto _ : state) {
        benchmark::DoNotOptimize(call());
        benchmark::ClobberMemory();
    }
    const bench::HoldTotals after = tag ? bench::hold_totals(tag) : none;
    if (device.registrations() != registrations) {
        state.SkipWithError("a refresh asked the DSL manager for fresh data");
        return;
    }
    const uint64_t holds = after.holds - before.holds;
    if (tag != nullptr && holds != static_cast<uint64_t>(state.iterations())) {
        state.SkipWithError("not one reader-lock hold per call");
        return;
    }
    if (holds > 0)
        state.counters["hold_ns"] =
            static_cast<double>(after.nanoseconds - before.nanoseconds) / static_cast<double>(holds);
}

void BM_Getter_Config(benchmark::State &state) {
    measure(state, kConfigTag, [] { return getQelDslRemoteMgmtIfTR69WANDSLConfigPerPort(0, &g_config); });
}
void BM_Getter_Config_Snprintf(benchmark::State &state) {
    measure(state, bench::kRefConfigTag, [] { return bench::reference_config_getter(0, &g_config); });
}

void BM_Getter_TestParams(benchmark::State &state) {
    measure(state, kTestParamsTag,
            [] { return getQelDslRemoteMgmtIfTR69WANDSLTestParamsPerPort(0, &g_test_params); });
}
void BM_Getter_TestParams_Snprintf(benchmark::State &state) {
    measure(state, bench::kRefTestParamsTag,
            [] { return bench::reference_test_params_getter(0, &g_test_params); });
}
void BM_TestParams_ToCharsLoop(benchmark::State &state) {
    const uint8_t *block = Device::get().port0();
    measure(state, nullptr, [block] {
        bench::to_chars_lists(block, &g_lists);
        return 0;
    });
}

void BM_Getter_Stats(benchmark::State &state) {
    const auto type = static_cast<uint32_t>(state.range(0));
    measure(state, kStatsTag,
            [type] { return getQelDslRemoteMgmtIfTR69WANDSLStatsPerPort(0, &g_stats, type); });
}

void BM_Getter_WeekStats(benchmark::State &state) {
    measure(state, kWeekStatsTag,
            [] { return getQelDslRemoteMgmtIfTR69WANDSLWeekStatsPerPort(0, &g_week); });
}

// The floor of every hold_ns: a lock and an unlock with nothing between.
void BM_ReaderLock_EmptyHold(benchmark::State &state) {
    measure(state, kEmptyTag, [] {
        dsl_shared_memory_interface_reader_lock(kEmptyTag);
        return dsl_shared_memory_interface_reader_unlock(kEmptyTag);
    });
}

}  // namespace

BENCHMARK(BM_Getter_Config);
BENCHMARK(BM_Getter_Config_Snprintf);
BENCHMARK(BM_Getter_TestParams);
BENCHMARK(BM_Getter_TestParams_Snprintf);
BENCHMARK(BM_TestParams_ToCharsLoop);
BENCHMARK(BM_Getter_Stats)
    ->ArgName("type")
    ->Arg(DSL_STATS_TYPE_TOTAL)
    ->Arg(DSL_STATS_TYPE_CURRENT_DAY)
    ->Arg(DSL_STATS_TYPE_SHOWTIME)
    ->Arg(DSL_STATS_TYPE_WEEK)
    ->Arg(3);  // no map: an empty record
BENCHMARK(BM_Getter_WeekStats);
BENCHMARK(BM_ReaderLock_EmptyHold);
