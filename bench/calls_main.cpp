// The callgrind driver: makes one kind of call a given number of times in
// dslrm_measured_calls(), after a few unmeasured warm-up calls, on the same
// simulated device as the benchmarks.
//
//   dslrm_bench_calls NAME [CALLS] [--holds]
//   dslrm_bench_calls list
//
// Under valgrind --tool=callgrind --toggle-collect=dslrm_measured_calls the
// collected instructions are those of the measured calls alone. With
// --holds (and --collect-atstart=no) collection is switched on only while a
// getter holds the reader lock, so the total is the instructions under the
// lock.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dslremotemgmt.h"
#include "line_data.h"
#include "reference.h"

namespace bench {
extern bool g_collect_holds;
}

namespace {

DslTr69ConfigRecord g_config;
DslTr69StatsRecord g_stats;
DslTr69TestParamsRecord g_test_params;
DslTr69WeekStatsRecord g_week;
bench::ToCharsLists g_lists;
DslIntervalStats g_aggregate;

const DslIntervalStats *history() {
    return static_cast<const DslIntervalStats *>(
        static_cast<const void *>(bench::Device::get().port0() + DSL_SHM_OFF_HISTORY));
}

struct Call {
    const char *name;
    void (*fn)();
};

const Call kCalls[] = {
    {"config", [] { getQelDslRemoteMgmtIfTR69WANDSLConfigPerPort(0, &g_config); }},
    {"config_snprintf", [] { bench::reference_config_getter(0, &g_config); }},
    {"test_params", [] { getQelDslRemoteMgmtIfTR69WANDSLTestParamsPerPort(0, &g_test_params); }},
    {"test_params_snprintf", [] { bench::reference_test_params_getter(0, &g_test_params); }},
    {"to_chars_loop", [] { bench::to_chars_lists(bench::Device::get().port0(), &g_lists); }},
    {"stats_total", [] { getQelDslRemoteMgmtIfTR69WANDSLStatsPerPort(0, &g_stats, DSL_STATS_TYPE_TOTAL); }},
    {"stats_current_day", [] { getQelDslRemoteMgmtIfTR69WANDSLStatsPerPort(0, &g_stats, DSL_STATS_TYPE_CURRENT_DAY); }},
    {"stats_showtime", [] { getQelDslRemoteMgmtIfTR69WANDSLStatsPerPort(0, &g_stats, DSL_STATS_TYPE_SHOWTIME); }},
    {"stats_week", [] { getQelDslRemoteMgmtIfTR69WANDSLStatsPerPort(0, &g_stats, DSL_STATS_TYPE_WEEK); }},
    {"week_stats", [] { getQelDslRemoteMgmtIfTR69WANDSLWeekStatsPerPort(0, &g_week); }},
    {"aggregate_24", [] { qel_dsl_remote_mgmt_aggregate_stats(history(), &g_aggregate, 24); }},
    {"aggregate_168", [] { qel_dsl_remote_mgmt_aggregate_stats(history(), &g_aggregate, 168); }},
    {"kpi_update", [] { dsl_remote_mgmt_kpi_update(0, bench::Device::get().port0()); }},
};

}  // namespace

// The measured calls; callgrind collects inside this function only.
extern "C" __attribute__((noinline)) void dslrm_measured_calls(void (*fn)(), long calls) {
    for (long i = 0; i < calls; ++i) fn();
    __asm__ volatile("" ::: "memory");
}

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s NAME [CALLS] [--holds] | list\n", argv[0]);
        return 2;
    }
    if (std::strcmp(argv[1], "list") == 0) {
        for (const Call &c : kCalls) std::printf("%s\n", c.name);
        return 0;
    }
    const Call *call = nullptr;
    for (const Call &c : kCalls)
        if (std::strcmp(c.name, argv[1]) == 0) call = &c;
    if (!call) {
        std::fprintf(stderr, "%s: no call named %s\n", argv[0], argv[1]);
        return 2;
    }
    long calls = 100;
    bool holds = false;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--holds") == 0)
            holds = true;
        else
            calls = std::strtol(argv[i], nullptr, 10);
    }

    bench::Device &device = bench::Device::get();
    device.mark_fresh();
    const unsigned registrations = device.registrations();
    for (int i = 0; i < 3; ++i) call->fn();  // lazy binding, first-use paths
    bench::g_collect_holds = holds;
    dslrm_measured_calls(call->fn, calls);
    bench::g_collect_holds = false;
    if (device.registrations() != registrations) {
        std::fprintf(stderr, "%s: a refresh asked the DSL manager for fresh data\n", argv[0]);
        return 1;
    }
    return 0;
}
