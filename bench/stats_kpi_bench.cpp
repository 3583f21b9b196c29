// The aggregation of a day and of a week of hourly records, and the KPI
// update with a receiver attached to the KPI channel.
#include <benchmark/benchmark.h>

#include <cstring>

#include "dsl_control.h"
#include "dsl_utils.h"
#include "dslremotemgmt.h"
#include "line_data.h"
#include "system_mode.h"
#include "yajl_isolation.h"

namespace {

using bench::Device;
namespace iso = bench::yajl_isolation;

const DslIntervalStats *history() {
    return static_cast<const DslIntervalStats *>(
        static_cast<const void *>(Device::get().port0() + DSL_SHM_OFF_HISTORY));
}

void BM_Aggregate(benchmark::State &state) {
    const auto count = static_cast<int32_t>(state.range(0));
    const DslIntervalStats *first = history();
    DslIntervalStats out;
    for (auto _ : state) {
        qel_dsl_remote_mgmt_aggregate_stats(first, &out, count);
        benchmark::DoNotOptimize(out);
    }
}

// The whole update: the document built into g_buf and sent as one message
// to the receiver "KPI" (a thread of the benchmark drains it).
void BM_KpiUpdate(benchmark::State &state) {
    Device &device = Device::get();
    for (auto _ : state) {
        if (dsl_remote_mgmt_kpi_update(0, device.port0()) != 0) {
            state.SkipWithError("the KPI update failed");
            return;
        }
    }
    state.counters["document_bytes"] = static_cast<double>(std::strlen(g_buf));
}

// The update without the IPC send (the platform's part): the library's
// work and yajl's, with yajl's work done (Forward) or left out (Replay,
// the library's callback fed the recorded pieces). Both runs check that
// the document is the recorded one.
void kpi_update_without_send(benchmark::State &state, iso::Mode mode) {
    Device &device = Device::get();
    iso::set_mode(iso::Mode::Record);
    iso::stub_send(true);
    int32_t rc = dsl_remote_mgmt_kpi_update(0, device.port0());
    iso::set_mode(mode);
    for (auto _ : state) rc |= dsl_remote_mgmt_kpi_update(0, device.port0());
    const bool same = iso::recorded_document() == g_buf;
    const bool matched = mode != iso::Mode::Replay || iso::replay_matched();
    iso::set_mode(iso::Mode::Forward);
    iso::stub_send(false);
    if (rc != 0) state.SkipWithError("the KPI update failed");
    else if (!same || !matched) state.SkipWithError("the replayed document differs from yajl's");
}

void BM_KpiUpdate_NoSend(benchmark::State &state) { kpi_update_without_send(state, iso::Mode::Forward); }
void BM_KpiUpdate_NoSend_YajlLeftOut(benchmark::State &state) {
    kpi_update_without_send(state, iso::Mode::Replay);
}

// The platform's calls that one update makes for its misc members (the two
// decodes, five reads of the global configuration, the system mode), alone:
// neither the library's work nor yajl's, so the share leaves them out.
void BM_KpiUpdate_PlatformCalls(benchmark::State &state) {
    const uint8_t *block = Device::get().port0();
    const uint8_t mode = block[DSL_SHM_OFF_TRAINED_MODE];
    uint32_t id;
    std::memcpy(&id, block + DSL_SHM_OFF_DSLAM_VENDOR_ID, sizeof id);
    for (auto _ : state) {
        char text[64] = {};
        int len = sizeof text;
        dsl_utils_decode_vendor_id(text, &len, mode, id);
        char version[64] = {};
        int vlen = sizeof version;
        dsl_utils_decode_vendor_version(version, &vlen, mode, id, block + DSL_SHM_OFF_DSLAM_VERSION_INFO);
        uint32_t sum = static_cast<uint32_t>(IsATAMode());
        for (int i = 0; i < 5; ++i) sum += get_dslglobalconfig()->ctl_bits;
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(text);
        benchmark::DoNotOptimize(version);
    }
}

}  // namespace

BENCHMARK(BM_Aggregate)
    ->ArgName("records")
    ->Arg(DSL_SHM_HISTORY_HOURS)
    ->Arg(DSL_SHM_HISTORY_DAYS * DSL_SHM_HISTORY_HOURS);
BENCHMARK(BM_KpiUpdate);
BENCHMARK(BM_KpiUpdate_NoSend);
BENCHMARK(BM_KpiUpdate_NoSend_YajlLeftOut);
BENCHMARK(BM_KpiUpdate_PlatformCalls);
