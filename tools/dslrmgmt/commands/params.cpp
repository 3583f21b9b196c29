// The parameters by their data-model paths: get and names, through
// libdslremotemgmt-params as the agent calls it.
#include <iostream>

#include "command.h"
#include "model.h"
#include "words.h"

namespace dslrmgmt {
namespace {

std::vector<std::string> g_paths;  // get PATH ..., names PATH
bool g_next_level = false;        // names --next-level

// A data-model path's failure: a path that names nothing is the command
// line's fault, no record the device's, records the manager did not refresh
// the manager's (never shown as data).
Failure params_failure(const Session &s, int result, const std::string &why) {
    if (result == DSL_REMOTE_MGMT_PARAMS_E_STALE) return s.stale();
    return Failure{result == DSL_REMOTE_MGMT_PARAMS_E_READ ? kExitUnreachable : kExitUsage, why};
}

int cmd_get(Session &s, const Args &a) {
    model::Params params;
    std::vector<model::Value> values;
    // One request read as any record is. A path that names nothing reads no
    // record and is refused at once, before the read's freshness check.
    // Records the manager did not refresh are the session's to report (a
    // manager that is slow, or gone), after its second try: the library's
    // word on the last read says so.
    s.read([&] {
        values.clear();
        std::string error;
        const int r = params.get(a.vocab.model, a.port, g_paths, &values, &error);
        if (r != 0 && r != DSL_REMOTE_MGMT_PARAMS_E_STALE) throw params_failure(s, r, error);
    });
    if (a.json) {
        Document w;
        w.open_map();
        write_envelope(w, a);
        w.key("parameters").open_array();
        for (const model::Value &v : values) model::write_json(w, v);
        w.close_array().close_map();
        print_json(w);
        return 0;
    }
    for (const model::Value &v : values) std::cout << v.name << " " << printable(v.value) << "\n";
    return 0;
}

int cmd_names(Session &s, const Args &a) {
    model::Params params;
    std::vector<model::Value> names;
    std::string error;
    if (int r = params.names(a.vocab.model, a.port, g_paths.front(), g_next_level, &names, &error); r != 0)
        throw params_failure(s, r, error);
    if (a.json) {
        Document w;
        w.open_map().key("names").open_array();
        for (const model::Value &v : names) model::write_json(w, v);
        w.close_array().close_map();
        print_json(w);
        return 0;
    }
    for (const model::Value &v : names) std::cout << v.name << "\n";
    return 0;
}

}  // namespace

CommandGroup params_commands() {
    CommandGroup g;
    g.rows = {
        {.path = "get",
         .help = "Parameters by their data-model path: full, partial (ending in '.': everything below it) or short "
                 "(below the port's object, e.g. DownstreamNoiseMargin or Stats.Total.); one 'PATH VALUE' line each, "
                 "all of them from one reading of the records",
         .options =
             [](CLI::App *c) {
                 c->add_option("paths", g_paths,
                               model::object_template(DSL_REMOTE_MGMT_PARAMS_OBJECT_WANDSL) + " (TR-098), " +
                                   model::object_template(DSL_REMOTE_MGMT_PARAMS_OBJECT_LINE) + " or " +
                                   model::object_template(DSL_REMOTE_MGMT_PARAMS_OBJECT_CHANNEL) + " (TR-181), " +
                                   model::object_template(DSL_REMOTE_MGMT_PARAMS_OBJECT_FAST_LINE) +
                                   " (TR-181, for a port that runs G.fast, in place of the other two) or below "
                                   "them; a short path takes --model and --port")
                     ->required()
                     ->type_name("PATH");
             },
         .run = cmd_get,
         .needs = "a PATH"},
        {.path = "names",
         .help = "The parameter and object names below a path, as GetParameterNames gives them",
         .options =
             [](CLI::App *c) {
                 c->add_flag("--next-level", g_next_level, "Only what lies one level below the object");
                 c->add_option("path", g_paths, "A partial path (ending in '.') or a parameter; short forms as for get")
                     ->required()
                     ->expected(1)
                     ->type_name("PATH");
             },
         .run = cmd_names,
         .needs = "a PATH"},
    };
    // Paths: the models' roots and objects, whatever --model says, and the
    // short forms of the chosen model's names.
    g.words = [](dsltools::cli::Words &w) {
        std::vector<std::string> roots = {model::object_path(DSL_REMOTE_MGMT_PARAMS_OBJECT_DSL, 0)};
        for (model::Model m : {model::Model::Tr098, model::Model::Tr181})
            for (uint8_t o : model::objects_of(m)) roots.push_back(model::object_path(o, 0));
        for (model::Model m : {model::Model::Tr098, model::Model::Tr181}) {
            std::vector<std::string> &words = w[std::string("PATH|--model=") + model::model_name(m)];
            words = roots;
            uint32_t n = 0;
            const DslRemoteMgmtParamsRow *rows = dsl_remote_mgmt_params_get_table(
                m == model::Model::Tr098 ? DSL_REMOTE_MGMT_PARAMS_TR098 : DSL_REMOTE_MGMT_PARAMS_TR181, &n);
            for (uint32_t i = 0; i < n; ++i) dsltools::add_word(words, rows[i].name);
        }
        w["PATH"] = w["PATH|--model=tr098"];
    };
    return g;
}

}  // namespace dslrmgmt
