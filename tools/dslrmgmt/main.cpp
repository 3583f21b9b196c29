// dslrmgmt: what the library gives the TR-069 agent, on the command line.
//
// A host of the library linked the way the agent links it: Init, the
// getters, the KPI update, the ISP calls and Exit. Without a DSL manager
// simulator in the runtime directory it runs a simulated device of its own
// for the length of the command.
#include <signal.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "clock.h"
#include "device.h"
#include "dslremotemgmt.h"
#include "isp_fields.h"
#include "json.h"
#include "numbers.h"
#include "plot.h"
#include "records.h"
#include "session.h"

namespace {

using dslrmgmt::Failure;
using dslrmgmt::Session;
using dsltools::json::Writer;

constexpr const char *kProgram = "dslrmgmt";

struct Args {
    unsigned port = 0;
    bool json = false;
    dslrmgmt::SessionOptions session;
    std::vector<std::string> fields;
    std::string stats_kind;
    bool hours = false;
    bool full = false;
    bool send = false;
    std::vector<std::string> assignments;
    std::string output;
    double interval = 5;
    unsigned count = 0;
};

void print_json(const Writer &w) {
    std::string t = w.text();
    if (t.empty() || t.back() != '\n') t += '\n';
    std::cout << t;
}

// ---- the records ------------------------------------------------------------------------

struct StatsKind {
    const char *name;
    uint32_t type;
    const char *heading;
};

constexpr StatsKind kStatsKinds[] = {
    {"total", DSL_STATS_TYPE_TOTAL, "WANDSLInterfaceConfig.Stats.Total"},
    {"showtime", DSL_STATS_TYPE_SHOWTIME, "WANDSLInterfaceConfig.Stats.Showtime"},
    {"currentday", DSL_STATS_TYPE_CURRENT_DAY, "WANDSLInterfaceConfig.Stats.CurrentDay"},
    {"week", DSL_STATS_TYPE_WEEK, "Statistics over the week's 168 hours"},
};

const StatsKind &stats_kind(const std::string &name) {
    for (const StatsKind &k : kStatsKinds)
        if (name == k.name) return k;
    throw Failure{dslrmgmt::kExitUsage, "unknown statistics '" + name + "'"};
}

void check_result(int rc, unsigned port) {
    if (rc != 0) throw Failure{dslrmgmt::kExitUnreachable, "the library read nothing for port " + std::to_string(port)};
}

DslTr69ConfigRecord read_config(Session &s, unsigned port) {
    DslTr69ConfigRecord r;
    int rc = 0;
    s.read([&] { rc = getQelDslRemoteMgmtIfTR69WANDSLConfigPerPort(port, &r); });
    check_result(rc, port);
    return r;
}

DslTr69StatsRecord read_stats(Session &s, unsigned port, uint32_t type) {
    DslTr69StatsRecord r;
    int rc = 0;
    s.read([&] { rc = getQelDslRemoteMgmtIfTR69WANDSLStatsPerPort(port, &r, type); });
    check_result(rc, port);
    return r;
}

// Large records live on the heap.
std::unique_ptr<DslTr69TestParamsRecord> read_test_params(Session &s, unsigned port) {
    auto r = std::make_unique<DslTr69TestParamsRecord>();
    int rc = 0;
    s.read([&] { rc = getQelDslRemoteMgmtIfTR69WANDSLTestParamsPerPort(port, r.get()); });
    check_result(rc, port);
    return r;
}

std::unique_ptr<DslTr69WeekStatsRecord> read_week(Session &s, unsigned port) {
    auto r = std::make_unique<DslTr69WeekStatsRecord>();
    int rc = 0;
    s.read([&] { rc = getQelDslRemoteMgmtIfTR69WANDSLWeekStatsPerPort(port, r.get()); });
    check_result(rc, port);
    return r;
}

const uint8_t *bytes(const void *p) { return static_cast<const uint8_t *>(p); }

std::vector<const dslrmgmt::Field *> fields_or_fail(std::span<const dslrmgmt::Field> all,
                                                    const std::vector<std::string> &names, const char *record) {
    std::vector<const dslrmgmt::Field *> out;
    std::string unknown;
    if (!dslrmgmt::select_fields(all, names, &out, &unknown))
        throw Failure{dslrmgmt::kExitUsage, "unknown field '" + unknown + "' in " + record};
    return out;
}

// ---- the KPI document -------------------------------------------------------------------------

struct KpiOutcome {
    int32_t code = 0;
    bool send = false;
    std::string document;
    std::string delivered;  // the message as the receiver got it (in-process device)
};

constexpr int32_t kKpiNoChannel = 0x40;

// Without --send the channel is closed first, so the update builds the
// document and the send finds no channel (code 0x40) instead of sending.
KpiOutcome run_kpi(Session &s, unsigned port, bool send) {
    // The update reads the block as it is; a refresh first makes it current.
    read_config(s, port);
    KpiOutcome out;
    out.send = send;
    std::mutex mu;
    std::condition_variable cv;
    linesim::MessageSink sink;
    if (send && s.embedded()) {
        sink.open("KPI", [&](const std::string &m) {
            std::lock_guard<std::mutex> lock(mu);
            out.delivered = m;
            cv.notify_all();
        });
    }
    if (!send) dsl_remote_mgmt_kpi_unregister_handler();
    out.code = dsl_remote_mgmt_kpi_update(static_cast<int32_t>(port), s.area());
    out.document.assign(g_buf, strnlen(g_buf, sizeof g_buf));
    if (send && out.code == 0 && s.embedded()) {
        std::unique_lock<std::mutex> lock(mu);
        cv.wait_for(lock, std::chrono::seconds(3), [&] { return !out.delivered.empty(); });
    }
    sink.close();
    return out;
}

// Whether the text is the document itself rather than the fallback, which
// carries nothing but the error in its "kpi" map.
bool kpi_is_document(yajl_val doc) {
    yajl_val kpi = dsltools::json::member(doc, "kpi");
    return kpi && YAJL_IS_OBJECT(kpi) && kpi->u.object.len > 1;
}

std::string code_text(int32_t code) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08" PRIX32, static_cast<uint32_t>(code));
    return buf;
}

std::string kpi_status(const KpiOutcome &k) {
    if (!k.send) {
        if (k.code == kKpiNoChannel) return "built, not sent (code " + code_text(k.code) + ": no channel)";
        return "the build failed, this is the fallback document (code " + code_text(k.code) + ")";
    }
    if (k.code == 0) return "sent to the receiver KPI";
    return "not delivered (code " + code_text(k.code) + ")";
}

void kpi_json(Writer &w, const KpiOutcome &k) {
    w.open_map();
    std::string why;
    auto doc = dsltools::json::parse(k.document, &why);
    w.key("code").integer(k.code);
    w.key("built").boolean(doc && kpi_is_document(doc.get()));
    w.key("sent").boolean(k.send && k.code == 0);
    w.key("document");
    if (doc)
        w.value(doc.get());
    else
        w.null();
    w.key("text").string(k.document);
    if (!k.delivered.empty()) w.key("delivered").string(k.delivered);
    w.close_map();
}

// The document's members one per line, then the text as it is sent.
void kpi_text(std::ostream &out, const KpiOutcome &k) {
    std::string why;
    auto doc = dsltools::json::parse(k.document, &why);
    yajl_val kpi = doc ? dsltools::json::member(doc.get(), "kpi") : nullptr;
    if (kpi && YAJL_IS_OBJECT(kpi)) {
        size_t width = 0;
        for (size_t i = 0; i < kpi->u.object.len; ++i) width = std::max(width, std::strlen(kpi->u.object.keys[i]));
        out << "  sv" << std::string(width, ' ') << dsltools::json::to_text(dsltools::json::member(doc.get(), "sv"))
            << "\n";
        for (size_t i = 0; i < kpi->u.object.len; ++i) {
            const char *name = kpi->u.object.keys[i];
            yajl_val v = kpi->u.object.values[i];
            std::string shown;
            if (YAJL_IS_ARRAY(v)) {
                for (size_t j = 0; j < v->u.array.len; ++j)
                    shown += (j ? ", " : "") + dsltools::json::to_text(v->u.array.values[j]);
            } else {
                shown = dsltools::json::to_text(v);
            }
            out << "  " << name << std::string(width - std::strlen(name) + 2, ' ') << shown << "\n";
        }
    }
    out << "  text (" << k.document.size() << " bytes): " << k.document << "\n";
    if (!k.delivered.empty()) out << "  received by KPI: " << k.delivered << "\n";
}

// ---- commands ----------------------------------------------------------------------------------------

std::string where(Session &s, unsigned port) {
    if (!s.embedded()) return "DSL manager simulator in " + s.runtime_dir();
    const linesim::Line &l = s.device()->line(port);
    return "simulated in-process: " + std::string(l.profile().name) + ", " + std::to_string(l.loop_m()) + " m";
}

void heading(std::ostream &out, const std::string &title) { out << "\n" << title << "\n"; }

void cmd_config(Session &s, const Args &a) {
    auto fields = fields_or_fail(dslrmgmt::config_fields(), a.fields, "config");
    DslTr69ConfigRecord r = read_config(s, a.port);
    if (a.json) {
        Writer w(true);
        dslrmgmt::write_json(w, bytes(&r), fields);
        print_json(w);
        return;
    }
    if (a.fields.empty()) std::cout << dslrmgmt::kConfigObject << " (port " << a.port << ")\n";
    dslrmgmt::write_text(std::cout, bytes(&r), fields, {.full_lists = true, .bare = a.fields.size() == 1});
}

void cmd_stats(Session &s, const Args &a) {
    const StatsKind &k = stats_kind(a.stats_kind);
    auto fields = fields_or_fail(dslrmgmt::stats_fields(), a.fields, "the statistics");
    DslTr69StatsRecord r = read_stats(s, a.port, k.type);
    if (a.json) {
        Writer w(true);
        dslrmgmt::write_json(w, bytes(&r), fields);
        print_json(w);
        return;
    }
    if (a.fields.empty()) std::cout << k.heading << " (port " << a.port << ")\n";
    dslrmgmt::write_text(std::cout, bytes(&r), fields, {.bare = a.fields.size() == 1});
}

void cmd_weekstats(Session &s, const Args &a) {
    auto week = read_week(s, a.port);
    if (a.json) {
        Writer w(true);
        dslrmgmt::write_week_json(w, *week, true);
        print_json(w);
        return;
    }
    std::cout << "Week statistics (port " << a.port << "), " << (a.hours ? "each hour" : "summed by day slot") << "\n";
    dslrmgmt::write_week_text(std::cout, *week, a.hours);
}

void cmd_testparams(Session &s, const Args &a) {
    auto fields = fields_or_fail(dslrmgmt::test_params_fields(), a.fields, "testparams");
    auto r = read_test_params(s, a.port);
    if (a.json) {
        Writer w(true);
        dslrmgmt::write_json(w, bytes(r.get()), fields);
        print_json(w);
        return;
    }
    if (a.fields.empty()) std::cout << dslrmgmt::kTestParamsObject << " (port " << a.port << ")\n";
    dslrmgmt::write_text(std::cout, bytes(r.get()), fields, {.full_lists = a.full, .bare = a.fields.size() == 1});
}

int cmd_kpi(Session &s, const Args &a) {
    KpiOutcome k = run_kpi(s, a.port, a.send);
    if (a.json) {
        Writer w(true);
        kpi_json(w, k);
        print_json(w);
    } else {
        std::cout << "KPI document (port " << a.port << "): " << kpi_status(k) << "\n";
        kpi_text(std::cout, k);
    }
    if (a.send && k.code != 0)
        throw Failure{dslrmgmt::kExitFailed, "the KPI document was not delivered (code " + code_text(k.code) + ")"};
    return 0;
}

void cmd_isp_get(const Args &a) {
    DslIspParameters p;
    dsl_remote_mgmt_isp_get_parameters(&p);
    if (a.json) {
        Writer w(true);
        dslrmgmt::write_isp_json(w, p);
        print_json(w);
        return;
    }
    std::cout << "ISP line parameters\n";
    dslrmgmt::write_isp_text(std::cout, p);
}

void cmd_isp_set(Session &s, const Args &a) {
    struct Change {
        const linesim::IspField *field;
        uint32_t value;
    };
    std::vector<Change> changes;
    for (const std::string &arg : a.assignments) {
        size_t eq = arg.find('=');
        if (eq == std::string::npos || eq == 0)
            throw Failure{dslrmgmt::kExitUsage, "'" + arg + "' is not NAME=VALUE"};
        std::string name = arg.substr(0, eq);
        const linesim::IspField *f = linesim::find_isp_field(name);
        if (!f) {
            std::string known;
            for (const linesim::IspField &k : linesim::kIspFields) known += (known.empty() ? "" : ", ") + std::string(k.name);
            throw Failure{dslrmgmt::kExitUsage, "unknown field '" + name + "' (known: " + known + ")"};
        }
        uint32_t v;
        if (!dsltools::parse_u32(std::string_view(arg).substr(eq + 1), &v))
            throw Failure{dslrmgmt::kExitUsage, "'" + arg.substr(eq + 1) + "' is not a 32-bit number (" + name + ")"};
        changes.push_back({f, v});
    }
    DslIspParameters p;
    dsl_remote_mgmt_isp_get_parameters(&p);
    for (const Change &c : changes) p.*c.field->member = c.value;
    int rc = dsl_remote_mgmt_isp_set_parameters(&p);
    if (s.embedded()) s.device()->apply_driver_config();
    DslIspParameters now;
    dsl_remote_mgmt_isp_get_parameters(&now);
    if (a.json) {
        Writer w(true);
        w.open_map().key("result").integer(rc).key("parameters");
        dslrmgmt::write_isp_json(w, now);
        w.close_map();
        print_json(w);
    } else {
        std::cout << "ISP line parameters, after the write (driver configuration result " << rc << ")\n";
        dslrmgmt::write_isp_text(std::cout, now);
    }
    if (rc != 0) throw Failure{dslrmgmt::kExitFailed, "the driver configuration was not applied (result " + std::to_string(rc) + ")"};
}

void cmd_plot(Session &s, const Args &a) {
    DslTr69ConfigRecord cfg = read_config(s, a.port);
    dslrmgmt::PlotInput in;
    in.params = *read_test_params(s, a.port);
    auto text = [&](const char *name) {
        return dslrmgmt::field_text(bytes(&cfg), *dslrmgmt::find_field(dslrmgmt::config_fields(), name));
    };
    std::string mod = text("ModulationType");
    in.title = "Port " + std::to_string(a.port) + ": " + (mod.empty() ? std::string("line not trained") : mod);
    if (!text("StandardUsed").empty()) in.title += ", " + text("StandardUsed");
    if (mod == "VDSL") in.title += ", profile " + text("CurrentProfile");
    in.title += "; Value8 " + std::to_string(cfg.Value8) + ", Value12 " + std::to_string(cfg.Value12);
    KpiOutcome k = run_kpi(s, a.port, false);
    std::string why;
    auto doc = dsltools::json::parse(k.document, &why);
    yajl_val kpi = doc ? dsltools::json::member(doc.get(), "kpi") : nullptr;
    // A fallback document has an "err" and no arrays.
    if (doc && kpi_is_document(doc.get()))
        in.kpi = kpi;
    else
        in.kpi_note = "no KPI arrays: " + kpi_status(k);
    std::string path = a.output.empty() ? "dslrmgmt-port" + std::to_string(a.port) + ".svg" : a.output;
    std::ofstream out(path, std::ios::trunc);
    out << dslrmgmt::plot_svg(in);
    out.close();
    if (!out) throw Failure{dslrmgmt::kExitFailed, "cannot write " + path};
    if (a.json) {
        Writer w(true);
        w.open_map().key("file").string(path).close_map();
        print_json(w);
    } else {
        std::cout << "wrote " << path << "\n";
    }
}

volatile sig_atomic_t g_stop = 0;
void on_stop_signal(int) { g_stop = 1; }

// The agent's life: attached, answering KPI notifications (the library's
// handler does that on the bus's thread), reading the line now and then.
void cmd_watch(Session &s, const Args &a) {
    struct sigaction sa {};
    sa.sa_handler = on_stop_signal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    const dslrmgmt::Field *mod = dslrmgmt::find_field(dslrmgmt::config_fields(), "ModulationType");
    for (unsigned round = 0; !g_stop; ++round) {
        DslTr69ConfigRecord cfg = read_config(s, a.port);
        DslTr69StatsRecord total = read_stats(s, a.port, DSL_STATS_TYPE_TOTAL);
        std::string when = dsltools::clock_time();
        if (a.json) {
            Writer w(false);
            w.open_map().key("time").string(when).key("port").integer(a.port);
            w.key("ModulationType").string(dslrmgmt::field_text(bytes(&cfg), *mod));
            w.key("Value8").integer(cfg.Value8).key("Value12").integer(cfg.Value12);
            w.key("total");
            std::vector<const dslrmgmt::Field *> all = fields_or_fail(dslrmgmt::stats_fields(), {}, "");
            dslrmgmt::write_json(w, bytes(&total), all);
            w.close_map();
            std::cout << w.text() << std::endl;
        } else {
            std::string m = dslrmgmt::field_text(bytes(&cfg), *mod);
            std::cout << when << " port " << a.port << " " << (m.empty() ? "(not trained)" : m) << " Value8 "
                      << cfg.Value8 << " Value12 " << cfg.Value12 << " crc_ds " << total.crc_ds << " es_ds "
                      << total.es_ds << " ses_ds " << total.ses_ds << " resync " << total.resync << std::endl;
        }
        if (a.count && round + 1 >= a.count) break;
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(a.interval);
        while (!g_stop && std::chrono::steady_clock::now() < until) {
            if (s.embedded()) s.device()->apply_driver_config();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
}

void cmd_all(Session &s, const Args &a) {
    DslTr69ConfigRecord cfg = read_config(s, a.port);
    DslTr69StatsRecord stats[4];
    for (unsigned i = 0; i < 4; ++i) stats[i] = read_stats(s, a.port, kStatsKinds[i].type);
    auto week = read_week(s, a.port);
    auto tp = read_test_params(s, a.port);
    KpiOutcome k = run_kpi(s, a.port, false);

    std::vector<const dslrmgmt::Field *> cf = fields_or_fail(dslrmgmt::config_fields(), {}, "");
    std::vector<const dslrmgmt::Field *> sf = fields_or_fail(dslrmgmt::stats_fields(), {}, "");
    std::vector<const dslrmgmt::Field *> tf = fields_or_fail(dslrmgmt::test_params_fields(), {}, "");
    if (a.json) {
        Writer w(true);
        w.open_map();
        w.key("port").integer(a.port);
        w.key("simulator").open_map();
        w.key("embedded").boolean(s.embedded());
        w.key("runtime_dir").string(s.runtime_dir());
        if (s.embedded()) {
            w.key("profile").string(s.device()->line(a.port).profile().name);
            w.key("loop_length_m").integer(s.device()->line(a.port).loop_m());
        }
        w.close_map();
        w.key("config");
        dslrmgmt::write_json(w, bytes(&cfg), cf);
        w.key("stats").open_map();
        for (unsigned i = 0; i < 4; ++i) {
            w.key(kStatsKinds[i].name);
            dslrmgmt::write_json(w, bytes(&stats[i]), sf);
        }
        w.close_map();
        w.key("weekstats");
        dslrmgmt::write_week_json(w, *week, false);
        w.key("testparams");
        dslrmgmt::write_json(w, bytes(tp.get()), tf);
        w.key("kpi");
        kpi_json(w, k);
        w.close_map();
        print_json(w);
        return;
    }
    std::ostream &out = std::cout;
    out << "DSL port " << a.port << " (" << where(s, a.port) << ")\n";
    heading(out, std::string(dslrmgmt::kConfigObject));
    dslrmgmt::write_text(out, bytes(&cfg), cf, {.full_lists = true});
    for (unsigned i = 0; i < 4; ++i) {
        heading(out, kStatsKinds[i].heading);
        dslrmgmt::write_text(out, bytes(&stats[i]), sf, {});
    }
    heading(out, "Week statistics, summed by day slot (dslrmgmt weekstats --hours: each hour)");
    dslrmgmt::write_week_text(out, *week, false);
    heading(out, std::string(dslrmgmt::kTestParamsObject) + " (dslrmgmt testparams --full: whole lists)");
    dslrmgmt::write_text(out, bytes(tp.get()), tf, {});
    heading(out, "KPI document: " + kpi_status(k));
    kpi_text(out, k);
}

[[noreturn]] void fail(int status, const std::string &message) {
    std::cout.flush();
    std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
    std::exit(status);
}

}  // namespace

int main(int argc, char **argv) {
    Args a;
    std::string profile = a.session.device.profiles[0];
    unsigned loop = 0;
    double time_scale = 1;

    CLI::App app{"What the DSL remote-management library gives the TR-069 agent. Without a subcommand: "
                 "every record of the port and a KPI document.",
                 kProgram};
    app.option_defaults()->always_capture_default();
    app.add_option("--port", a.port, "DSL port")->check(CLI::Range(0u, DSL_REMOTE_MGMT_MAX_PORTS - 1));
    app.add_flag("--json", a.json, "JSON output, for scripts");
    app.add_option("--log", a.session.log_path, "The library's log file (default: dslrmgmt.log in the runtime directory)");
    app.add_option("--runtime-dir", a.session.runtime_dir,
                   "The simulated device's directory (default: $DSLSIM_DIR, $XDG_RUNTIME_DIR/dslsim or /tmp/dslsim-<uid>)");
    app.add_flag("--attach", a.session.attach_only, "Use the running dslmgr-sim only; never start a device in-process");
    app.add_option("--profile", profile, "Line on port 0 of the in-process device: " + linesim::profile_names());
    app.add_option("--loop-length", loop, "Loop length of that line in metres (0: the profile's own)");
    app.add_option("--time-scale", time_scale, "Simulated seconds per second of the in-process device");
    app.require_subcommand(0, 1);
    app.fallthrough();

    auto *config = app.add_subcommand("config", "WANDSLInterfaceConfig: the line configuration record");
    config->add_option("fields", a.fields, "Only these fields (one field: its value alone)");
    auto *stats = app.add_subcommand("stats", "A statistics record: total, showtime, currentday or week");
    stats->add_option("kind", a.stats_kind, "total, showtime, currentday or week")
        ->required()
        ->check(CLI::IsMember({"total", "showtime", "currentday", "week"}));
    stats->add_option("fields", a.fields, "Only these fields");
    auto *weekstats = app.add_subcommand("weekstats", "The week of hourly statistics");
    weekstats->add_flag("--hours", a.hours, "Each of the 168 hours (text output)");
    auto *testparams = app.add_subcommand("testparams", "WANDSLInterfaceConfig.TestParams");
    testparams->add_flag("--full", a.full, "Whole lists in text output");
    testparams->add_option("fields", a.fields, "Only these fields");
    auto *kpi = app.add_subcommand("kpi", "Build the KPI document and show it");
    kpi->add_flag("--send", a.send, "Send it to the receiver KPI through the channel");
    auto *isp = app.add_subcommand("isp", "The ISP line parameters");
    isp->require_subcommand(1);
    auto *isp_get = isp->add_subcommand("get", "Show them");
    auto *isp_set = isp->add_subcommand("set", "Change them: NAME=VALUE ...");
    isp_set->add_option("assignments", a.assignments, "NAME=VALUE, VALUE a 32-bit number")->required();
    auto *plot = app.add_subcommand("plot", "Write an SVG picture of the test parameters and the KPI week");
    plot->add_option("-o,--output", a.output, "The SVG file (default: dslrmgmt-port<N>.svg)");
    auto *watch = app.add_subcommand("watch", "Stay attached like the agent: answer KPI notifications, show the line");
    watch->add_option("--interval", a.interval, "Seconds between readings")->check(CLI::Range(0.05, 86400.0));
    watch->add_option("--count", a.count, "Stop after this many readings (0: at SIGINT or SIGTERM)");

    try {
        app.parse(argc, argv);
    } catch (const CLI::Success &e) {  // --help
        return app.exit(e);
    } catch (const CLI::ExtrasError &e) {
        std::vector<std::string> rest = app.remaining();
        if (app.get_subcommands().empty() && !rest.empty() && rest.front()[0] != '-')
            fail(dslrmgmt::kExitUsage, "unknown subcommand '" + rest.front() + "' (see --help)");
        fail(dslrmgmt::kExitUsage, e.what());
    } catch (const CLI::RequiredError &e) {
        if (isp->parsed() && !isp_get->parsed() && !isp_set->parsed())
            fail(dslrmgmt::kExitUsage, "isp needs a subcommand: get or set");
        if (stats->parsed() && a.stats_kind.empty())
            fail(dslrmgmt::kExitUsage, "stats needs a kind: total, showtime, currentday or week");
        fail(dslrmgmt::kExitUsage, e.what());
    } catch (const CLI::ParseError &e) {
        fail(dslrmgmt::kExitUsage, e.what());
    }

    a.session.device.profiles[0] = profile;
    a.session.device.loop_m[0] = loop;
    a.session.device.time_scale = time_scale;
    std::string error;
    if (!linesim::Device::check(a.session.device, &error)) fail(dslrmgmt::kExitUsage, error);
    signal(SIGPIPE, SIG_IGN);

    Session session;
    try {
        // What can be refused without the device is refused first.
        if (config->parsed()) fields_or_fail(dslrmgmt::config_fields(), a.fields, "config");
        if (stats->parsed()) fields_or_fail(dslrmgmt::stats_fields(), a.fields, "the statistics");
        if (testparams->parsed()) fields_or_fail(dslrmgmt::test_params_fields(), a.fields, "testparams");

        session.open(a.session);
        int status = 0;
        if (config->parsed())
            cmd_config(session, a);
        else if (stats->parsed())
            cmd_stats(session, a);
        else if (weekstats->parsed())
            cmd_weekstats(session, a);
        else if (testparams->parsed())
            cmd_testparams(session, a);
        else if (kpi->parsed())
            status = cmd_kpi(session, a);
        else if (isp_get->parsed())
            cmd_isp_get(a);
        else if (isp_set->parsed())
            cmd_isp_set(session, a);
        else if (plot->parsed())
            cmd_plot(session, a);
        else if (watch->parsed())
            cmd_watch(session, a);
        else
            cmd_all(session, a);
        std::cout.flush();
        session.close();
        return status;
    } catch (const Failure &f) {
        session.close();
        fail(f.status, f.message);
    } catch (const std::exception &e) {
        session.close();
        fail(dslrmgmt::kExitFailed, e.what());
    }
}
