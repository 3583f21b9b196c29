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
//
// Built for the target (DSLRM_BENCH_TARGET_MARKS), the program marks the
// measured calls and, with --holds, each getter's hold for the
// instruction-count plugin instead (bench/target/insn_count.c), after it
// has marked the code of the objects that the counts tell apart.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dslremotemgmt.h"
#include "line_data.h"
#include "params_metrics.h"
#include "params_requests.h"
#include "reference.h"

#ifdef DSLRM_BENCH_TARGET_MARKS
#include "target/marks.h"
#endif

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
char g_plain_document[DSL_REMOTE_MGMT_KPI_BUF_SIZE];

// Set before the first call, so that the calls themselves only read them.
const uint8_t *g_port0;
const DslIntervalStats *g_history;

// The data-model layer's requests and the getter calls they need.
DslRemoteMgmtParamsWorkspace g_ws;
bench::PortRecords g_port_records[2];
size_t g_bytes;
char g_metrics[bench::kMetricsCapacity];

template <size_t N>
void params_request(const DslRemoteMgmtParamsPath (&paths)[N]) {
    dsl_remote_mgmt_params_get_request(&g_ws, paths, N, bench::look_at_value, &g_bytes, nullptr);
}

template <size_t N>
void params_each(const DslRemoteMgmtParamsPath (&paths)[N]) {
    static int results[N];
    dsl_remote_mgmt_params_get_each(&g_ws, paths, N, bench::look_at_value, &g_bytes, results);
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
    {"to_chars_loop", [] { bench::to_chars_lists(g_port0, &g_lists); }},
    {"table_loop", [] { bench::table_loop_lists(g_port0, &g_lists); }},
    {"stats_total", [] { getQelDslRemoteMgmtIfTR69WANDSLStatsPerPort(0, &g_stats, DSL_STATS_TYPE_TOTAL); }},
    {"stats_current_day", [] { getQelDslRemoteMgmtIfTR69WANDSLStatsPerPort(0, &g_stats, DSL_STATS_TYPE_CURRENT_DAY); }},
    {"stats_showtime", [] { getQelDslRemoteMgmtIfTR69WANDSLStatsPerPort(0, &g_stats, DSL_STATS_TYPE_SHOWTIME); }},
    {"stats_week", [] { getQelDslRemoteMgmtIfTR69WANDSLStatsPerPort(0, &g_stats, DSL_STATS_TYPE_WEEK); }},
    {"week_stats", [] { getQelDslRemoteMgmtIfTR69WANDSLWeekStatsPerPort(0, &g_week); }},
    {"aggregate_24", [] { qel_dsl_remote_mgmt_aggregate_stats(g_history, &g_aggregate, 24); }},
    {"aggregate_168", [] { qel_dsl_remote_mgmt_aggregate_stats(g_history, &g_aggregate, 168); }},
    {"kpi_update", [] { dsl_remote_mgmt_kpi_update(0, g_port0); }},
    {"kpi_update_plain", [] { bench::plain_kpi_document(g_port0, g_plain_document, sizeof g_plain_document); }},
    {"params_dsl_request", [] { params_request(bench::kDslRequest); }},
    {"params_dsl_each", [] { params_each(bench::kDslRequest); }},
    {"params_dsl_getters", [] { bench::dsl_request_getters(g_port_records); }},
    {"params_scattered_request", [] { params_request(bench::kScatteredRequest); }},
    {"params_scattered_each", [] { params_each(bench::kScatteredRequest); }},
    {"params_scattered_getters", [] { bench::scattered_request_getters(g_port_records); }},
    {"params_metrics", [] { dsl_remote_mgmt_params_get_metrics(&g_ws, g_metrics, sizeof g_metrics, &g_bytes); }},
    {"params_metrics_getters", [] { bench::metrics_getters(g_port_records); }},
};

// The table-driven loop is a baseline only while it writes to_chars' text.
bool table_loop_is_to_chars() {
    static bench::ToCharsLists expected;
    bench::to_chars_lists(g_port0, &expected);
    bench::table_loop_lists(g_port0, &g_lists);
    return std::strcmp(expected.hlog, g_lists.hlog) == 0 && std::strcmp(expected.qln, g_lists.qln) == 0 &&
           std::strcmp(expected.snr, g_lists.snr) == 0;
}

// The plain KPI document is a baseline only while it is the library's.
bool plain_document_is_the_library_s() {
    if (dsl_remote_mgmt_kpi_update(0, g_port0) != 0) return false;
    return bench::plain_kpi_document(g_port0, g_plain_document, sizeof g_plain_document) &&
           std::memcmp(g_plain_document, g_buf, sizeof g_buf) == 0;
}

}  // namespace

// The measured calls; callgrind collects inside this function only.
extern "C" __attribute__((noinline)) void dslrm_measured_calls(void (*fn)(), long calls) {
#ifdef DSLRM_BENCH_TARGET_MARKS
    bench::target::mark(DSLRM_MARK_BEGIN(DSLRM_WIN_CALLS), static_cast<uintptr_t>(calls), 0);
#endif
    for (long i = 0; i < calls; ++i) fn();
    __asm__ volatile("" ::: "memory");
#ifdef DSLRM_BENCH_TARGET_MARKS
    bench::target::mark(DSLRM_MARK_END(DSLRM_WIN_CALLS), 0, 0);
#endif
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
    g_port0 = device.port0();
    g_history = static_cast<const DslIntervalStats *>(
        static_cast<const void *>(g_port0 + DSL_SHM_OFF_HISTORY));
    if (std::strcmp(call->name, "kpi_update_plain") == 0 && !plain_document_is_the_library_s()) {
        std::fprintf(stderr, "%s: the plain KPI document is not the library's\n", argv[0]);
        return 1;
    }
    if (std::strcmp(call->name, "table_loop") == 0 && !table_loop_is_to_chars()) {
        std::fprintf(stderr, "%s: the table-driven loop's text is not to_chars'\n", argv[0]);
        return 1;
    }
#ifdef DSLRM_BENCH_TARGET_MARKS
    bench::target::mark_objects();
#endif
    if (dsl_remote_mgmt_params_init(&g_ws, nullptr) != DSL_REMOTE_MGMT_PARAMS_OK) return 1;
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
