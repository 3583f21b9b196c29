// The data-model layer's whole TR-098 object
// (InternetGatewayDevice.WANDevice.1.WANDSLInterfaceConfig.) as a
// GetParameterValues walk, and an agent's requests of many paths, each as
// one request (get_request) and as an answer per path (get_each), beside
// the bare getter calls it needs. The cost above them is the
// layer's: parsing, names and values.
#include <benchmark/benchmark.h>

#include <cstring>

#include "dslremotemgmt.h"
#include "dslremotemgmt_params.h"
#include "line_data.h"
#include "params_metrics.h"
#include "params_requests.h"

namespace {

// Path instance 1 is port 0 in the getter calls, so the object walk and its bare getters read the
// same port.
constexpr char kObject[] = "InternetGatewayDevice.WANDevice.1.WANDSLInterfaceConfig.";

DslRemoteMgmtParamsWorkspace g_ws;
DslTr69ConfigRecord g_config;
// One slot per statistics type, in the order total, showtime, current day.
DslTr69StatsRecord g_stats[3];
DslTr69TestParamsRecord g_test_params;

void BM_Params_Tr098BareGetters(benchmark::State &state) {
    bench::Device::get().mark_fresh();
    for (auto _ : state) {
        int r = getQelDslRemoteMgmtIfTR69WANDSLConfigPerPort(0, &g_config);
        r |= getQelDslRemoteMgmtIfTR69WANDSLStatsPerPort(0, &g_stats[0], DSL_STATS_TYPE_TOTAL);
        r |= getQelDslRemoteMgmtIfTR69WANDSLStatsPerPort(0, &g_stats[1], DSL_STATS_TYPE_SHOWTIME);
        r |= getQelDslRemoteMgmtIfTR69WANDSLStatsPerPort(0, &g_stats[2], DSL_STATS_TYPE_CURRENT_DAY);
        r |= getQelDslRemoteMgmtIfTR69WANDSLTestParamsPerPort(0, &g_test_params);
        // The records are never read here, so these two calls make the compiler treat the result
        // and the written memory as used.
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
}

bench::PortRecords g_records[2];

// One call of the layer per iteration, on a workspace with the default
// numbering.
template <class Call>
void layer_calls(benchmark::State &state, Call call) {
    bench::Device::get().mark_fresh();
    // Done once before the loop so that setup is not timed. After SkipWithError the function must
    // return without entering the loop.
    if (dsl_remote_mgmt_params_init(&g_ws, nullptr) != DSL_REMOTE_MGMT_PARAMS_OK) {
        state.SkipWithError("init failed");
        return;
    }
    // look_at_value adds to this across all iterations and nothing resets it, so it is a sink that
    // keeps the values in use, not the size of one answer.
    size_t bytes = 0;
    for (auto _ : state) {
        const int r = call(&bytes);
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(bytes);
}

void BM_Params_Tr098ObjectWalk(benchmark::State &state) {
    layer_calls(state, [](size_t *bytes) {
        // sizeof counts the terminator, so 57 - 1 passes the 56 characters of the path.
        return dsl_remote_mgmt_params_get_values(&g_ws, kObject, sizeof kObject - 1, bench::look_at_value, bytes);
    });
}

// N is deduced from the table, 1 path for kDslRequest and 10 for kScatteredRequest, so a table can
// grow without a change here.
template <size_t N>
void request(benchmark::State &state, const DslRemoteMgmtParamsPath (&paths)[N]) {
    layer_calls(state, [&](size_t *bytes) {
        return dsl_remote_mgmt_params_get_request(&g_ws, paths, N, bench::look_at_value, bytes, nullptr);
    });
}

// The same paths as a USP Get: an answer per path.
template <size_t N>
void each(benchmark::State &state, const DslRemoteMgmtParamsPath (&paths)[N]) {
    // One status slot per path, reused by every iteration. Being static, the array exists once per
    // instantiation.
    static int results[N];
    layer_calls(state, [&](size_t *bytes) {
        return dsl_remote_mgmt_params_get_each(&g_ws, paths, N, bench::look_at_value, bytes, results);
    });
}

// The getter set is a template argument, not a run-time pointer, so the compiler can call it
// directly and the baseline carries no indirect call.
template <int (*Getters)(bench::PortRecords (&)[2])>
void getters(benchmark::State &state) {
    bench::Device::get().mark_fresh();
    for (auto _ : state) {
        const int r = Getters(g_records);
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
}

void BM_Params_DslRequest(benchmark::State &state) { request(state, bench::kDslRequest); }
void BM_Params_DslEach(benchmark::State &state) { each(state, bench::kDslRequest); }
void BM_Params_DslBareGetters(benchmark::State &state) { getters<bench::dsl_request_getters>(state); }
void BM_Params_ScatteredRequest(benchmark::State &state) { request(state, bench::kScatteredRequest); }
void BM_Params_ScatteredEach(benchmark::State &state) { each(state, bench::kScatteredRequest); }
void BM_Params_ScatteredBareGetters(benchmark::State &state) { getters<bench::scattered_request_getters>(state); }

char g_metrics[bench::kMetricsCapacity];

void BM_Params_Metrics(benchmark::State &state) {
    layer_calls(state, [](size_t *bytes) {
        // sizeof gives the full capacity only while g_metrics is an array; a pointer would pass
        // its own size.
        return dsl_remote_mgmt_params_get_metrics(&g_ws, g_metrics, sizeof g_metrics, bytes);
    });
}
void BM_Params_MetricsBareGetters(benchmark::State &state) { getters<bench::metrics_getters>(state); }

}  // namespace

// Benchmarks run in registration order, so each group's bare getters are reported right after the
// layer calls they are compared with.
BENCHMARK(BM_Params_Tr098ObjectWalk);
BENCHMARK(BM_Params_Tr098BareGetters);
BENCHMARK(BM_Params_DslRequest);
BENCHMARK(BM_Params_DslEach);
BENCHMARK(BM_Params_DslBareGetters);
BENCHMARK(BM_Params_ScatteredRequest);
BENCHMARK(BM_Params_ScatteredEach);
BENCHMARK(BM_Params_ScatteredBareGetters);
BENCHMARK(BM_Params_Metrics);
BENCHMARK(BM_Params_MetricsBareGetters);
