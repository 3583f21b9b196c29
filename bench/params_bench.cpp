// The data-model layer's whole TR-098 object
// (InternetGatewayDevice.WANDevice.1.WANDSLInterfaceConfig.) as a
// GetParameterValues walk, beside the bare getter calls the walk needs: the
// configuration, the three statistics intervals and the test parameters.
// The walk's cost above them is the layer's: parsing, names and values.
#include <benchmark/benchmark.h>

#include <cstring>

#include "dslremotemgmt.h"
#include "dslremotemgmt_params.h"
#include "line_data.h"

namespace {

constexpr char kObject[] = "InternetGatewayDevice.WANDevice.1.WANDSLInterfaceConfig.";

DslRemoteMgmtParamsWorkspace g_ws;
DslTr69ConfigRecord g_config;
DslTr69StatsRecord g_stats[3];
DslTr69TestParamsRecord g_test_params;

// What an agent does with each value at the least: looks at its name and
// value once.
int visit(void *user, const DslRemoteMgmtParam *p) {
    auto *bytes = static_cast<size_t *>(user);
    *bytes += p->valueLength + static_cast<size_t>(p->name[0]);
    return 0;
}

void BM_Params_Tr098ObjectWalk(benchmark::State &state) {
    bench::Device::get().mark_fresh();
    if (dsl_remote_mgmt_params_init(&g_ws, nullptr) != DSL_REMOTE_MGMT_PARAMS_OK) {
        state.SkipWithError("init failed");
        return;
    }
    size_t bytes = 0;
    for (auto _ : state) {
        const int r = dsl_remote_mgmt_params_get_values(&g_ws, kObject, sizeof kObject - 1, visit, &bytes);
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(bytes);
}

void BM_Params_Tr098BareGetters(benchmark::State &state) {
    bench::Device::get().mark_fresh();
    for (auto _ : state) {
        int r = getQelDslRemoteMgmtIfTR69WANDSLConfigPerPort(0, &g_config);
        r |= getQelDslRemoteMgmtIfTR69WANDSLStatsPerPort(0, &g_stats[0], DSL_STATS_TYPE_TOTAL);
        r |= getQelDslRemoteMgmtIfTR69WANDSLStatsPerPort(0, &g_stats[1], DSL_STATS_TYPE_SHOWTIME);
        r |= getQelDslRemoteMgmtIfTR69WANDSLStatsPerPort(0, &g_stats[2], DSL_STATS_TYPE_CURRENT_DAY);
        r |= getQelDslRemoteMgmtIfTR69WANDSLTestParamsPerPort(0, &g_test_params);
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(BM_Params_Tr098ObjectWalk);
BENCHMARK(BM_Params_Tr098BareGetters);
