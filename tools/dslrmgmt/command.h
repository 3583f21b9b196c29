// What the command groups of dslrmgmt share: the global options, the row
// each command has in the command table, the JSON document and the reading
// of a record through the session. Each group (commands/*.cpp) owns its rows,
// their options and help, and the words its arguments complete with; main.cpp
// keeps the global options and the dispatch.
#ifndef DSLRMGMT_COMMAND_H
#define DSLRMGMT_COMMAND_H

#include <CLI/CLI.hpp>
#include <memory>
#include <string>
#include <vector>

#include "cli.h"
#include "json.h"
#include "session.h"
#include "view.h"

namespace dslrmgmt {

// The options before the command, which every command reads.
struct Args {
    unsigned port = 0;
    bool json = false;
    std::string model_name = "tr098";
    Vocabulary vocab;
    SessionOptions session;
};

// One command of the tool: its words ("isp set" under "isp"), its help, its
// own options and arguments, what it checks before the device is reached,
// and what it does. A row without a handler groups the rows under it.
struct Command {
    const char *path;
    std::string help;
    void (*options)(CLI::App *cmd) = nullptr;
    void (*check)(const Args &a) = nullptr;
    int (*run)(Session &s, const Args &a) = nullptr;
    // What the command cannot do without, for the message when it is missing.
    std::string needs = "";
};

// A command group: its rows in the order of the help, and the words for its
// arguments' completion (dsltools::cli::Words).
struct CommandGroup {
    std::vector<Command> rows;
    void (*words)(dsltools::cli::Words &w) = nullptr;
};

CommandGroup params_commands();   // get, names
CommandGroup records_commands();  // config, stats, weekstats, testparams
CommandGroup kpi_commands();      // kpi
CommandGroup isp_commands();      // isp get, isp set
CommandGroup plot_commands();     // plot
CommandGroup watch_commands();    // watch
CommandGroup metrics_commands();  // metrics

// Without a command: every record of the port and a KPI document.
int show_everything(Session &s, const Args &a);

// The version of the JSON output's shape; every document begins with it so
// that scripts can tell what they read.
constexpr int kJsonVersion = 1;

// A JSON document of the tool: its top-level map begins with the version.
struct Document : dsltools::json::Writer {
    explicit Document(bool pretty = true) : Writer(pretty) { begin_with("json_version", kJsonVersion); }
};

// The document on stdout, ending in a newline.
void print_json(const dsltools::json::Writer &w);

// One getter call through the session, for any record: the getter, its
// record type and any arguments after the record (the statistics type).
// Records live on the heap: the large ones do not fit a thread's stack well.
template <class Record, class... Extra>
std::unique_ptr<Record> read_record(Session &s, unsigned port, int (*getter)(uint32_t, Record *, Extra...),
                                    Extra... extra) {
    auto r = std::make_unique<Record>();
    int rc = 0;
    s.read([&] { rc = getter(port, r.get(), extra...); });
    if (rc != 0) throw Failure{kExitUnreachable, "the library read nothing for port " + std::to_string(port)};
    return r;
}

std::unique_ptr<DslTr69ConfigRecord> read_config(Session &s, unsigned port);
std::unique_ptr<DslTr69StatsRecord> read_stats(Session &s, unsigned port, uint32_t type);

// The current rates, downstream then upstream, by the view's labels in its
// units: "DownstreamCurrRate 100000 Kbps, UpstreamCurrRate 40000 Kbps".
std::string rates_text(const RecordView &config_view, const DslTr69ConfigRecord &cfg);
// The config view's cells of the current rates, in the view's order.
std::vector<const Cell *> rate_cells(const RecordView &config_view);

// The vocabulary for the port's record views: the run's, the port's config
// record `line` of the same reading (whose line-up rule every value takes),
// and for TR-181 whether the port's line is a G.fast line, as the layer
// serves it.
Vocabulary port_vocabulary(Session &s, const Args &a, const DslTr69ConfigRecord &line);

// What every JSON view of a port begins with after its version: "port",
// and by a model "model".
void write_envelope(dsltools::json::Writer &w, const Args &a);

// Where the port's data comes from, for the default view's first line.
std::string where(Session &s, unsigned port);

}  // namespace dslrmgmt

#endif
