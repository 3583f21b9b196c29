// watch: the agent's life on the command line. Attached, answering KPI
// notifications (the library's handler does that on the bus's thread), and
// reading the line now and then.
#include <signal.h>

#include <chrono>
#include <iostream>
#include <thread>

#include "clock.h"
#include "command.h"
#include "dslhost.h"
#include "files.h"
#include "numbers.h"

namespace dslrmgmt {
namespace {

// Seconds, counted from the end of one reading to the start of the next.
double g_interval = 5;          // watch --interval
// 0 means no limit: the watch then runs until a signal comes or the output closes.
unsigned g_count = 0;           // watch --count
bool g_interval_deltas = false;  // watch --interval-deltas

// The type the language lets a signal handler write. The handler does nothing but set it, and both
// loops in cmd_watch test it.
volatile sig_atomic_t g_stop = 0;
void on_stop_signal(int) { g_stop = 1; }

// The KPI notifications the library's handler has answered since the last
// look: the handler sends once per notification (the document, or the
// fallback when the build failed), and the platform's journal keeps each
// message call with its result.
struct KpiAnswers {
    // Starts at the present count, so notifications answered before the watch began are not
    // reported.
    unsigned seen = dslhost_ipc_handler_calls();

    struct Answer {
        // While this is false, bytes and result are just their zero defaults and say nothing about
        // the message.
        bool known = false;  // the message call was found in the journal
        int64_t bytes = 0;
        int64_t result = 0;
    };

    // Gives one Answer for each handler call since the last look, pairing the calls with the
    // journal's message entries in order. With seen at 3, a count of 5 and one entry in the
    // journal, two answers come back: the first with bytes and result, the second with known
    // false.
    std::vector<Answer> take() {
        std::vector<Answer> out;
        unsigned calls = dslhost_ipc_handler_calls();
        std::vector<Answer> sends;
        dslhost_call c;
        for (size_t i = 0; dslhost_journal_get(i, &c) == 0; ++i)
            if (c.kind == DSLHOST_CALL_IPC_MSG) sends.push_back({true, c.args[0], c.result});
        // Without this the next look would find the same entries again and pair them with later
        // notifications.
        dslhost_journal_clear();
        for (; seen < calls; ++seen) {
            out.push_back(sends.empty() ? Answer{} : sends.front());
            if (!sends.empty()) sends.erase(sends.begin());
        }
        return out;
    }
};

void show_answer(const Args &a, const KpiAnswers::Answer &ans) {
    std::string when = dsltools::iso8601_now();
    // Testing known is necessary: an answer that was not found has result 0, which alone would
    // pass as sent.
    bool sent = ans.known && ans.result >= 0;
    if (a.json) {
        Document w(false);
        w.open_map().key("time").string(when).key("event").string("kpi_notification_answered");
        // Three outcomes: true, false, or null when the message call was not found. With null the
        // bytes and result keys are left out instead of showing zeros. The line is flushed at
        // once, so a reader on a pipe sees the event as it happens.
        w.key("sent");
        if (ans.known)
            w.boolean(sent).key("bytes").integer(ans.bytes).key("result").integer(ans.result);
        else
            w.null();
        w.close_map();
        std::cout << w.text() << std::endl;
        return;
    }
    std::cout << when << " answered KPI_PRE_INFORM_NOTIFY: ";
    if (!ans.known)
        std::cout << "its message call is not in the call record (" << dslhost_journal_dropped()
                  << " calls dropped at its bound so far): whether the KPI document was sent is not known\n";
    else if (sent)
        std::cout << "sent the KPI document to the receiver KPI (" << ans.bytes << " bytes)\n";
    else
        std::cout << "the KPI document did not reach the receiver KPI (message call result " << ans.result << ")\n";
    std::cout.flush();
}

// The statistics a watch line shows, with their change since the last sample.
constexpr const char *kWatchCounters[] = {"crc_ds", "es_ds", "ses_ds", "resync"};

// The config view's cells a watch line shows: the current rates, then the
// noise margins, the value an engineer most wants to watch.
std::vector<const Cell *> watched_cells(const RecordView &config_view) {
    std::vector<const Cell *> out = rate_cells(config_view);
    for (const Cell &c : config_view.cells())
        if (c.row && c.row->convert == DSL_REMOTE_MGMT_PARAMS_MARGIN) out.push_back(&c);
    return out;
}

int cmd_watch(Session &s, const Args &a) {
    struct sigaction sa {};
    sa.sa_handler = on_stop_signal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    s.serve_others();
    auto bytes = [](const void *r) { return static_cast<const uint8_t *>(r); };
    std::unique_ptr<DslTr69StatsRecord> last;
    KpiAnswers answers;
    dslhost_journal_clear();
    for (unsigned round = 0; !g_stop && dsltools::output_open(); ++round) {
        auto cfg = read_config(s, a.port);
        auto total = read_stats(s, a.port, DSL_STATS_TYPE_TOTAL);
        // The line may train or drop between readings: each reading is
        // shown by its own line's rule and names.
        const Vocabulary v = port_vocabulary(s, a, *cfg);
        const RecordView config_view(v, DSL_REMOTE_MGMT_PARAMS_RECORD_CONFIG);
        const RecordView total_view(v, DSL_REMOTE_MGMT_PARAMS_RECORD_STATS, DSL_STATS_TYPE_TOTAL);
        const std::vector<const Cell *> watched = watched_cells(config_view);
        const LineState line = line_state(*cfg);
        std::string when = dsltools::iso8601_now();
        auto delta = [&](const Field &f) {
            return field_number(bytes(total.get()), f) - field_number(bytes(last.get()), f);
        };
        if (a.json) {
            Document w(false);
            w.open_map();
            write_envelope(w, a);
            w.key("time").string(when);
            w.key("line");
            write_line_json(w, line);
            w.key("config").open_map();
            for (const Cell *c : watched) config_view.write_cell(w, *c, cfg.get(), sizeof *cfg);
            w.close_map();
            w.key("total");
            total_view.write_json(w, *total);
            if (g_interval_deltas) {
                w.key("delta");
                if (last) {
                    w.open_map();
                    for (const Cell &c : total_view.cells())
                        if (c.field) w.key(c.label).integer(delta(*c.field));
                    w.close_map();
                } else {
                    w.null();
                }
            }
            w.close_map();
            std::cout << w.text() << std::endl;
        } else {
            std::cout << when << " port " << a.port << " " << line_label(line);
            for (const Cell *c : watched)
                std::cout << " " << c->label << " " << config_view.shown(*c, cfg.get(), sizeof *cfg, false);
            for (const char *name : kWatchCounters) {
                const Field &f = *find_field(stats_fields(), name);
                // A counter the model does not serve for this line is not
                // shown by another name.
                const Cell *c = total_view.at(f.offset);
                if (!c) continue;
                std::cout << " " << c->label << " " << total_view.shown(*c, total.get(), sizeof *total, false);
                if (g_interval_deltas && last) {
                    int64_t d = delta(f);
                    std::cout << " (" << (d >= 0 ? "+" : "") << d << ")";
                }
            }
            std::cout << std::endl;
        }
        last = std::move(total);
        if (g_count && round + 1 >= g_count) break;
        auto until = std::chrono::steady_clock::now() + dsltools::seconds(g_interval);
        while (!g_stop && std::chrono::steady_clock::now() < until) {
            if (s.embedded()) s.device()->apply_driver_config();
            for (const KpiAnswers::Answer &ans : answers.take()) show_answer(a, ans);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    return 0;
}

}  // namespace

CommandGroup watch_commands() {
    return {.rows = {{.path = "watch",
                      .help = "Stay attached like the agent: answer KPI notifications (a line for each), show the "
                              "line (trained or not, its standard and profile, current rates, noise margins and "
                              "error counters) with the time of each reading (ISO 8601, with the zone)",
                      .options =
                          [](CLI::App *c) {
                              c->add_option("--interval", g_interval, "Seconds between readings")
                                  ->check(dsltools::cli::finite_number(0.05, 86400.0));
                              c->add_option("--count", g_count,
                                            "Stop after this many readings (0: at SIGINT or SIGTERM)");
                              c->add_flag("--interval-deltas", g_interval_deltas,
                                          "Beside each total, its change since the last reading");
                          },
                      .run = cmd_watch}}};
}

}  // namespace dslrmgmt
