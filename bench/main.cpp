// The benchmark program: Google Benchmark's console output, then the ratios
// of each library function to its baseline from the same run (medians over
// the repetitions), with the speed targets marked met or missed. The exit
// status is 1 when a target is missed.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "line_data.h"

namespace {

struct Measure {
    std::vector<double> ns;       // real time per call, per repetition
    std::vector<double> hold_ns;  // reader-lock hold per call, per repetition
};

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        // Repetitions arrive one by one, and with their aggregates; with
        // --benchmark_report_aggregates_only only the aggregates come, and
        // then the median aggregate stands for them.
        for (const Run &run : runs) {
            if (run.error_occurred) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type != Run::RT_Iteration && !median) continue;
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
            Measure &m = (median ? medians_ : measures_)[name];
            m.ns.push_back(run.GetAdjustedRealTime() *
                           (1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit)));
            auto hold = run.counters.find("hold_ns");
            if (hold != run.counters.end()) m.hold_ns.push_back(hold->second.value);
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (auto &[name, m] : medians_)
            if (measures_[name].ns.empty()) measures_[name] = m;
        std::printf("\nMedians of this run, by name\n%-44s %12s %12s\n", "benchmark", "ns per call",
                    "hold ns");
        for (const auto &[name, m] : measures_) {
            if (m.ns.empty()) continue;
            if (m.hold_ns.empty())
                std::printf("%-44s %12.1f %12s\n", name.c_str(), median(m.ns), "-");
            else
                std::printf("%-44s %12.1f %12.1f\n", name.c_str(), median(m.ns), median(m.hold_ns));
        }
        std::printf("\nRatios (baseline time / library time, medians of this run)\n");
        std::printf("%-44s %12s %12s %9s  %s\n", "pair", "library ns", "baseline ns", "ratio",
                    "target");
        std::printf("(for the KPI lines: part ns, whole ns, part / whole)\n");
        target("test-parameter getter vs snprintf", "BM_Getter_TestParams",
               "BM_Getter_TestParams_Snprintf", false, 10);
        target("test-parameter getter vs to_chars loop", "BM_Getter_TestParams",
               "BM_TestParams_ToCharsLoop", false, 1);
        target("configuration getter vs snprintf", "BM_Getter_Config",
               "BM_Getter_Config_Snprintf", false, 5);
        target("  test-parameter hold vs snprintf hold", "BM_Getter_TestParams",
               "BM_Getter_TestParams_Snprintf", true, 0);
        target("  test-parameter hold vs to_chars loop", "BM_Getter_TestParams",
               "BM_TestParams_ToCharsLoop", true, 0, false);
        target("  configuration hold vs snprintf hold", "BM_Getter_Config",
               "BM_Getter_Config_Snprintf", true, 0);
        // The library's share: the update with yajl's work left out over
        // the same update with it, both without the IPC send and the
        // platform's lookups (neither the library's nor yajl's); and, for
        // comparison, with the lookups and over the whole update as it runs
        // with the send. The replay that leaves yajl out costs time of its
        // own, counted here as the library's, so these are upper bounds;
        // the target is judged on the instruction counts (run.sh), which
        // separate the library's functions from yajl's exactly.
        target_at_most("KPI update: library share of library + yajl", "BM_KpiUpdate_NoSend_YajlLeftOut",
                       "BM_KpiUpdate_NoSend", 0, "BM_KpiUpdate_PlatformCalls");
        target_at_most("  with the platform's lookups as library time", "BM_KpiUpdate_NoSend_YajlLeftOut",
                       "BM_KpiUpdate_NoSend", 0);
        target_at_most("  library share of the whole update", "BM_KpiUpdate_NoSend_YajlLeftOut",
                       "BM_KpiUpdate", 0);
        // The data-model layer: its whole TR-098 object over the getter
        // calls the walk needs, both with their reader-lock holds.
        target_at_most("data-model TR-098 object walk / bare getters", "BM_Params_Tr098ObjectWalk",
                       "BM_Params_Tr098BareGetters", 1.5);
        target_at_most("data-model request Device.DSL. / bare getters", "BM_Params_DslRequest",
                       "BM_Params_DslBareGetters", 1.3);
        target_at_most("data-model request of 10 names / bare getters", "BM_Params_ScatteredRequest",
                       "BM_Params_ScatteredBareGetters", 1.3);
        // A USP Get's answer per path against the same paths as one request.
        target_at_most("data-model each Device.DSL. / request", "BM_Params_DslEach", "BM_Params_DslRequest", 1.1);
        target_at_most("data-model each of 10 names / request", "BM_Params_ScatteredEach",
                       "BM_Params_ScatteredRequest", 1.1);
        for (const char *c : {"HlogList", "QlnList", "LatnLists", "FarEndHex", "U32Hex",
                              "PrintMap", "StandardsSupported"}) {
            std::string lib = std::string("BM_Convert_") + c;
            target(("converter " + std::string(c) + " vs snprintf").c_str(), lib.c_str(),
                   (lib + "_Snprintf").c_str(), false, 0);
        }
        if (missed_)
            std::printf("A speed target was missed.\n");
        else if (checked_ < goals_)
            std::printf("The targets in this run were met (%d of %d targets ran).\n", checked_, goals_);
        else
            std::printf("Every speed target was met.\n");
    }

    bool missed() const { return missed_; }

private:
    // Prints one pair; with a target above 0, marks it met or missed.
    // baselineHold: the baseline's hold_ns (else its whole call) is compared.
    void target(const char *label, const char *library, const char *baseline, bool hold,
                double goal, bool baselineHold = true) {
        if (goal > 0) ++goals_;
        auto lib = measures_.find(library);
        auto base = measures_.find(baseline);
        if (lib == measures_.end() || base == measures_.end()) return;  // filtered out
        double l = median(hold ? lib->second.hold_ns : lib->second.ns);
        double b = median(hold && baselineHold ? base->second.hold_ns : base->second.ns);
        if (l <= 0 || b <= 0) return;
        double ratio = b / l;
        char verdict[32] = "";
        if (goal > 0) {
            ++checked_;
            bool met = ratio >= goal;
            missed_ |= !met;
            std::snprintf(verdict, sizeof verdict, ">= %g %s", goal, met ? "met" : "MISSED");
        }
        std::printf("%-44s %12.1f %12.1f %9.2f  %s\n", label, l, b, ratio, verdict);
    }

    // A part's time over the whole's; with `other` (a time that both
    // contain, such as the platform's calls), that time is taken out of
    // both first. With a goal above 0, met when at most the goal.
    void target_at_most(const char *label, const char *part, const char *whole, double goal,
                        const char *other = nullptr) {
        if (goal > 0) ++goals_;
        auto p = measures_.find(part);
        auto w = measures_.find(whole);
        auto o = other ? measures_.find(other) : measures_.end();
        if (p == measures_.end() || w == measures_.end() || (other && o == measures_.end())) return;
        const double x = other ? median(o->second.ns) : 0;
        double a = median(p->second.ns) - x;
        double b = median(w->second.ns) - x;
        if (a <= 0 || b <= 0) return;
        double share = a / b;
        char verdict[32] = "";
        if (goal > 0) {
            ++checked_;
            bool met = share <= goal;
            missed_ |= !met;
            std::snprintf(verdict, sizeof verdict, "<= %g %s", goal, met ? "met" : "MISSED");
        }
        std::printf("%-44s %12.1f %12.1f %9.2f  %s\n", label, a, b, share, verdict);
    }

    std::map<std::string, Measure> measures_;
    std::map<std::string, Measure> medians_;
    bool missed_ = false;
    int goals_ = 0;    // targets named
    int checked_ = 0;  // targets whose benchmarks ran
};

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bench::Device::get();  // the simulated device, before the first benchmark
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.missed() ? 1 : 0;
}
