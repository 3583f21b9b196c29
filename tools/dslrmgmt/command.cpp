/*
 * Shared steps of the commands that show a port: they fetch its config and stats records through a
 * Session, pick out the current rates, choose the vocabulary and write the JSON head. The rate
 * helpers find their cells by field offset in DslTr69ConfigRecord, so they do not depend on the
 * labels a view uses.
 */
#include "command.h"

#include <algorithm>
#include <cstddef>
#include <iostream>
#include <iterator>

namespace dslrmgmt {

void print_json(const dsltools::json::Writer &w) {
    std::string t = w.text();
    // Ends the text with a newline without doubling one already there; empty text prints as a
    // single newline.
    if (t.empty() || t.back() != '\n') t += '\n';
    std::cout << t;
}

std::unique_ptr<DslTr69ConfigRecord> read_config(Session &s, unsigned port) {
    return read_record(s, port, getQelDslRemoteMgmtIfTR69WANDSLConfigPerPort);
}

std::unique_ptr<DslTr69StatsRecord> read_stats(Session &s, unsigned port, uint32_t type) {
    return read_record(s, port, getQelDslRemoteMgmtIfTR69WANDSLStatsPerPort, type);
}

namespace {

// The current rates' fields, downstream first.
constexpr size_t kRateOffsets[] = {offsetof(DslTr69ConfigRecord, Value8), offsetof(DslTr69ConfigRecord, Value12)};

}  // namespace

// A rate the view has no cell for is skipped, and the separator goes in only after earlier text,
// so one rate alone has no stray comma.
std::string rates_text(const RecordView &config_view, const DslTr69ConfigRecord &cfg) {
    std::string out;
    for (size_t offset : kRateOffsets)
        if (const Cell *c = config_view.at(offset))
            out += (out.empty() ? "" : ", ") + c->label + " " + config_view.shown(*c, &cfg, sizeof cfg, false);
    return out;
}

// The result follows the view's cell order, not that of kRateOffsets. Its pointers lead into the
// view's cells, so the view must outlive them.
std::vector<const Cell *> rate_cells(const RecordView &config_view) {
    std::vector<const Cell *> out;
    for (const Cell &c : config_view.cells())
        if (c.field && std::find(std::begin(kRateOffsets), std::end(kRateOffsets), c.field->offset) !=
                           std::end(kRateOffsets))
            out.push_back(&c);
    return out;
}

// The returned vocabulary keeps the address of `line`, so the record must live as long as it is
// used.
Vocabulary port_vocabulary(Session &s, const Args &a, const DslTr69ConfigRecord &line) {
    Vocabulary v = a.vocab;
    v.line = &line;
    if (v.raw || v.model != model::Model::Tr181) return v;
    model::Params params;
    // The layer reads the port's config record to tell.
    s.read([&] { v.fast_line = params.fast_line(a.port); });
    return v;
}

void write_envelope(dsltools::json::Writer &w, const Args &a) {
    w.key("port").integer(a.port);
    if (!a.vocab.raw) w.key("model").string(model::model_name(a.vocab.model));
}

std::string where(Session &s, unsigned port) {
    if (!s.embedded()) return "DSL manager simulator in " + s.runtime_dir();
    const linemodel::Line &l = s.device()->line(port);
    return "simulated in-process: " + std::string(l.profile().name) + ", " + std::to_string(l.loop_m()) + " m";
}

}  // namespace dslrmgmt
