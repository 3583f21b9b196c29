// plot: the picture of a line (plot.h draws it) written to a file.
#include <algorithm>
#include <cstdlib>
#include <cstring>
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

// The test parameters as the layer serves them for the line: each field a
// model names rewritten with its value (a line that is not up has no
// measurement: its lists are empty and its group sizes 0).
DslTr69TestParamsRecord served_test_params(const DslTr69ConfigRecord &cfg, const DslTr69TestParamsRecord &tp) {
    DslTr69TestParamsRecord out = tp;
    auto *bytes = reinterpret_cast<uint8_t *>(&out);
    for (const model::Entry &e : model::entries(model::Model::Tr098, DSL_REMOTE_MGMT_PARAMS_RECORD_TEST_PARAMS, 0)) {
        const Field *f = field_at(test_params_fields(), e.row->offset);
        if (!f) continue;
        const std::string v = model::value_of(&cfg, *e.row, &tp, sizeof tp);
        if (f->kind == Kind::Text) {
            std::memset(bytes + f->offset, 0, f->size);
            std::memcpy(bytes + f->offset, v.data(), std::min(v.size(), f->size - 1));
        } else if (f->size == sizeof(uint32_t)) {
            const uint32_t n = static_cast<uint32_t>(std::strtoul(v.c_str(), nullptr, 10));
            std::memcpy(bytes + f->offset, &n, sizeof n);
        }
    }
    return out;
}

int cmd_plot(Session &s, const Args &a) {
    auto cfg = read_config(s, a.port);
    auto tp = read_record(s, a.port, getQelDslRemoteMgmtIfTR69WANDSLTestParamsPerPort);
    const LineState line = line_state(*cfg);
    PlotInput in;
    in.params = served_test_params(*cfg, *tp);
    in.captured = dsltools::iso8601_now();
    in.tone_spacing_mhz = tone_spacing_mhz(line.standard);
    in.title = "Port " + std::to_string(a.port) + ": " + line_label(line);
    in.title += "; " + rates_text(RecordView(port_vocabulary(s, a, *cfg), DSL_REMOTE_MGMT_PARAMS_RECORD_CONFIG), *cfg);
    KpiOutcome k = run_kpi(s, a.port, false, true);
    std::string why;
    auto doc = dsltools::json::parse(k.document, &why);
    yajl_val kpi = doc ? dsltools::json::member(doc.get(), "kpi") : nullptr;
    // A fallback document has an "err" and no arrays.
    if (doc && kpi_is_document(doc.get()))
        in.kpi = kpi;
    else
        in.kpi_note = "no KPI arrays: " + kpi_status(k);
    std::string path = g_output.empty() ? "dslrmgmt-port" + std::to_string(a.port) + ".svg" : g_output;
    std::string error;
    if (!dsltools::write_file(path, plot_svg(in), &error)) throw Failure{kExitEnvironment, error};
    if (a.json) {
        Document w;
        w.open_map();
        write_envelope(w, a);
        w.key("file").string(path).close_map();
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
