// plot: the picture of a line (plot.h draws it) written to a file.
#include <iostream>

#include "clock.h"
#include "command.h"
#include "files.h"
#include "kpi.h"
#include "plot.h"

namespace dslrmgmt {
namespace {

// Empty unless -o was given, and cmd_plot then makes up the file name from the port.
std::string g_output;  // plot -o FILE

int cmd_plot(Session &s, const Args &a) {
    auto cfg = read_config(s, a.port);
    PlotInput in;
    // The record is copied into the plot input, so nothing here depends on the object that
    // read_record returned.
    in.params = *read_record(s, a.port, getQelDslRemoteMgmtIfTR69WANDSLTestParamsPerPort);
    in.captured = dsltools::iso8601_now();
    auto text = [&](const char *name) {
        return field_text(reinterpret_cast<const uint8_t *>(cfg.get()), *find_field(config_fields(), name));
    };
    std::string mod = text("ModulationType");
    // An empty ModulationType stands for a line that has not trained. A VDSL line on port 1 starts
    // the title as "Port 1: VDSL", then its standard and profile, then the rates after a
    // semicolon.
    in.title = "Port " + std::to_string(a.port) + ": " + (mod.empty() ? std::string("line not trained") : mod);
    if (!text("StandardUsed").empty()) in.title += ", " + text("StandardUsed");
    if (mod == "VDSL") in.title += ", profile " + text("CurrentProfile");
    in.title += "; " + rates_text(RecordView(port_vocabulary(s, a), DSL_REMOTE_MGMT_PARAMS_RECORD_CONFIG), *cfg);
    KpiOutcome k = run_kpi(s, a.port, false);
    std::string why;
    // kpi points into the tree that doc owns, so doc has to stay alive until plot_svg has run.
    auto doc = dsltools::json::parse(k.document, &why);
    yajl_val kpi = doc ? dsltools::json::member(doc.get(), "kpi") : nullptr;
    // A fallback document has an "err" and no arrays.
    if (doc && kpi_is_document(doc.get()))
        in.kpi = kpi;
    else
        in.kpi_note = "no KPI arrays: " + kpi_status(k);
    std::string path = g_output.empty() ? "dslrmgmt-port" + std::to_string(a.port) + ".svg" : g_output;
    std::string error;
    // Failing here ends the command before the file is reported, so neither output form names a
    // file that was not written.
    if (!dsltools::write_file(path, plot_svg(in), &error)) throw Failure{kExitEnvironment, error};
    if (a.json) {
        Document w;
        w.open_map().key("file").string(path).close_map();
        print_json(w);
    } else {
        std::cout << "wrote " << path << "\n";
    }
    return 0;
}

}  // namespace

CommandGroup plot_commands() {
    return {.rows = {{.path = "plot",
                      .help = "Write an SVG picture of the test parameters and the KPI week",
                      .options =
                          [](CLI::App *c) {
                              c->add_option("-o,--output", g_output, "The SVG file (default: dslrmgmt-port<N>.svg)")
                                  ->type_name("FILE");
                          },
                      .run = cmd_plot}}};
}

}  // namespace dslrmgmt
