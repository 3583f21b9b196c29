// The records as the agent gets them: config, stats, weekstats, testparams,
// and without a command all of them with a KPI document. Each record is
// shown through its view, by the vocabulary of the run.
#include <iostream>
#include <optional>

#include "command.h"
#include "kpi.h"
#include "words.h"

namespace dslrmgmt {
namespace {

// Filled by the parser for config, stats and testparams. The number of entries steers the output:
// none shows the whole record under a heading, one prints the bare value, two or more print the
// chosen fields without a heading.
std::vector<std::string> g_fields;  // the FIELDs named
// Limited by the option's IsMember check to the names in kStatsKinds, which is why find_stats_kind
// results are dereferenced below without a null test.
std::string g_stats_kind;           // stats KIND
bool g_hours = false;               // weekstats --hours
bool g_full = false;                // testparams --full
// The command's record and the fields named, checked before the device is
// reached.
struct Selection {
    // record and statsType together pick the view. Only the statistics give a real interval type;
    // config and testparams pass 0.
    uint8_t record;
    uint32_t statsType;
    const char *what;
};
// Set by select_view in a row's check and dereferenced by show_record, so a command that calls
// show_record needs a check that fills this first. weekstats does neither.
std::optional<Selection> g_selection;

// The record's view by a vocabulary, with the fields named.
RecordView selected_view(const Vocabulary &v, const Selection &sel) {
    // Called twice per command: from select_view for its throw alone, and from show_record for the
    // view that does the printing.
    RecordView view(v, sel.record, sel.statsType);
    std::string unknown;
    if (!view.select(g_fields, &unknown)) {
        std::string message = "unknown field '" + unknown + "' in " + sel.what;
        // The message names the vocabulary that was searched, and points to --raw only when the
        // run is not already using the record's own names.
        if (!v.raw)
            message += std::string(" (") + model::model_name(v.model) + (v.fast_line ? " names of a G.fast line" : " names") +
                       "; --raw for the record's)";
        throw Failure{kExitUsage, message};
    }
    return view;
}

void select_view(const Args &a, uint8_t record, uint32_t statsType, const char *what) {
    g_selection = Selection{record, statsType, what};
    // Checked before the port is read, so before its kind of line is known:
    // a TR-181 name of either kind passes here, and the run refuses a name
    // that its port's line does not have.
    if (!a.vocab.raw && a.vocab.model == model::Model::Tr181) {
        // Try the names against the opposite kind of line first. If that view takes them all,
        // nothing more is checked here. If not, the call at the end tries the kind in a.vocab and
        // throws when that fails too. The names are tested as one set, so one name found only on a
        // G.fast line beside one found only on other lines is refused by both.
        Vocabulary other = a.vocab;
        other.fast_line = !a.vocab.fast_line;
        std::string unknown;
        if (RecordView(other, record, statsType).select(g_fields, &unknown)) return;
    }
    // The returned view is dropped: the call matters for its usage failure, raised before a port
    // is read. g_selection is already set at this point, so the early return above leaves it ready
    // for show_record.
    selected_view(a.vocab, *g_selection);
}

// A record shown whole or by the fields named: its heading, then its
// fields, by the vocabulary of the port's line.
template <class Record>
void show_record(const Vocabulary &v, const Args &a, const Record &record, const std::string &heading,
                 bool full_lists) {
    // Built again from the port's own vocabulary, since the earlier check may have passed on the
    // other kind of line. It comes before any output, so a refused name prints nothing but the
    // failure.
    const RecordView view = selected_view(v, *g_selection);
    if (a.json) {
        Document w;
        w.open_map();
        write_envelope(w, a);
        // The members go straight into the map that already holds the envelope. show_everything
        // uses write_json instead, to nest each record under its own key.
        view.write_members(w, record);
        w.close_map();
        print_json(w);
        return;
    }
    // Named fields get no heading, so that a single field leaves just its value on stdout, ready
    // for a script. full_lists affects this text path only.
    if (g_fields.empty()) std::cout << heading << " (port " << a.port << ")\n";
    view.write_text(std::cout, record, {.full_lists = full_lists, .bare = g_fields.size() == 1});
}

std::string stats_heading(const Vocabulary &v, const Args &a, const StatsKind &k) {
    // The week kind uses its fixed heading as it stands; the other kinds have theirs built from
    // the vocabulary and the kind's object.
    return k.type == DSL_STATS_TYPE_WEEK ? k.heading : heading(v, a.port, k.heading, k.object);
}

std::string test_params_heading(const Vocabulary &v, const Args &a) {
    return heading(v, a.port, kTestParamsObject, "TestParams", false);
}

int cmd_config(Session &s, const Args &a) {
    auto r = read_config(s, a.port);
    // The vocabulary depends on the config record just read, because the line's state decides
    // which names apply. The other commands read the config for this reason even when they do not
    // show it.
    const Vocabulary v = port_vocabulary(s, a, *r);
    show_record(v, a, *r, heading(v, a.port, kConfigObject, ""), true);
    return 0;
}

int cmd_stats(Session &s, const Args &a) {
    const StatsKind &k = *find_stats_kind(g_stats_kind);
    // Read for port_vocabulary only; the record shown is the statistics one.
    auto cfg = read_config(s, a.port);
    auto r = read_stats(s, a.port, k.type);
    const Vocabulary v = port_vocabulary(s, a, *cfg);
    show_record(v, a, *r, stats_heading(v, a, k), false);
    return 0;
}

int cmd_weekstats(Session &s, const Args &a) {
    auto cfg = read_config(s, a.port);
    auto week = read_record(s, a.port, getQelDslRemoteMgmtIfTR69WANDSLWeekStatsPerPort);
    const Vocabulary v = port_vocabulary(s, a, *cfg);
    if (a.json) {
        Document w;
        w.open_map();
        write_envelope(w, a);
        // g_hours is not consulted here: --hours changes the text output alone.
        write_week_members(w, v, *week, true, s.today_slot(a.port));
        w.close_map();
        print_json(w);
        return 0;
    }
    std::cout << "Week statistics (port " << a.port << "), " << (g_hours ? "each hour" : "summed by day slot") << "\n";
    write_week_text(std::cout, v, *week, g_hours, s.today_slot(a.port));
    return 0;
}

int cmd_testparams(Session &s, const Args &a) {
    auto cfg = read_config(s, a.port);
    auto r = read_record(s, a.port, getQelDslRemoteMgmtIfTR69WANDSLTestParamsPerPort);
    const Vocabulary v = port_vocabulary(s, a, *cfg);
    // g_full reaches only the text form, as show_record's JSON branch takes no list setting.
    show_record(v, a, *r, test_params_heading(v, a), g_full);
    return 0;
}

// The leading blank line separates the sections of show_everything's text output.
void heading_line(std::ostream &out, const std::string &title) { out << "\n" << title << "\n"; }

// The views of a record kind the completion offers fields of.
struct FieldWords {
    // The completion key as command and placeholder; field_words appends "|--raw" or
    // "|--model=..." to it for each vocabulary.
    const char *key;
    uint8_t record;
};
constexpr FieldWords kFieldWords[] = {
    {"config FIELD", DSL_REMOTE_MGMT_PARAMS_RECORD_CONFIG},
    {"stats FIELD", DSL_REMOTE_MGMT_PARAMS_RECORD_STATS},
    {"testparams FIELD", DSL_REMOTE_MGMT_PARAMS_RECORD_TEST_PARAMS},
};

// A record's fields by each vocabulary: --raw, and each model (the default's
// without a selecting option); a label and, for TR-181, its last name.
void field_words(dsltools::cli::Words &w) {
    for (const FieldWords &f : kFieldWords) {
        const std::vector<Vocabulary> vocabularies = {
            {.raw = true}, {.model = model::Model::Tr098}, {.model = model::Model::Tr181}};
        for (const Vocabulary &v : vocabularies) {
            // One word list per record and vocabulary, for example under "config
            // FIELD|--model=tr098". The reference stays bound to that list while the views below
            // add to it.
            std::vector<std::string> &words =
                w[std::string(f.key) + (v.raw ? "|--raw" : std::string("|--model=") + model::model_name(v.model))];
            // The statistics views of every interval take the same names.
            for (const StatsKind &k : kStatsKinds) {
                const RecordView view(v, f.record, k.type);
                for (const Cell &c : view.cells()) {
                    dsltools::add_word(words, c.label);
                    // The part after the last dot, so "A.B" also offers "B". Without a dot rfind
                    // gives npos, npos + 1 wraps to 0, and the whole label is passed again.
                    dsltools::add_word(words, c.label.substr(c.label.rfind('.') + 1));
                }
                // Only the statistics views vary with the kind, so the other records are done
                // after the first pass.
                if (f.record != DSL_REMOTE_MGMT_PARAMS_RECORD_STATS) break;
            }
        }
        // Must follow the loop over the vocabularies: it copies the finished tr098 list, and would
        // copy an empty one if moved ahead of it.
        w[f.key] = w[std::string(f.key) + "|--model=tr098"];
    }
    for (const StatsKind &k : kStatsKinds) w["KIND"].push_back(k.name);
}

}  // namespace

// Gathers everything before writing anything: config, each statistics kind, week, test parameters,
// then the KPI run. A read that throws therefore leaves no half-written document on stdout. Both
// output forms then draw on the same records and the same day slot.
int show_everything(Session &s, const Args &a) {
    auto cfg = read_config(s, a.port);
    std::vector<std::unique_ptr<DslTr69StatsRecord>> stats;
    // Kept in the order of kStatsKinds. The loops below use one index for both the record and its
    // kind, so the two must stay in step.
    for (const StatsKind &k : kStatsKinds) stats.push_back(read_stats(s, a.port, k.type));
    auto week = read_record(s, a.port, getQelDslRemoteMgmtIfTR69WANDSLWeekStatsPerPort);
    auto tp = read_record(s, a.port, getQelDslRemoteMgmtIfTR69WANDSLTestParamsPerPort);
    KpiOutcome k = run_kpi(s, a.port, false, true);
    const unsigned today = s.today_slot(a.port);
    const Vocabulary v = port_vocabulary(s, a, *cfg);

    const RecordView config_view(v, DSL_REMOTE_MGMT_PARAMS_RECORD_CONFIG);
    const RecordView test_params_view(v, DSL_REMOTE_MGMT_PARAMS_RECORD_TEST_PARAMS);
    // Makes the view for stats[i] on demand, taking the interval type from the kind at the same
    // index.
    auto stats_view = [&](size_t i) { return RecordView(v, DSL_REMOTE_MGMT_PARAMS_RECORD_STATS, kStatsKinds[i].type); };
    if (a.json) {
        Document w;
        w.open_map();
        write_envelope(w, a);
        w.key("line");
        write_line_json(w, line_state(*cfg));
        w.key("simulator").open_map();
        w.key("embedded").boolean(s.embedded());
        w.key("runtime_dir").string(s.runtime_dir());
        // The device is asked only when the session embeds it. Otherwise profile and loop_length_m
        // are left out of the map, not written as null.
        if (s.embedded()) {
            w.key("profile").string(s.device()->line(a.port).profile().name);
            w.key("loop_length_m").integer(s.device()->line(a.port).loop_m());
        }
        w.close_map();
        w.key("config");
        config_view.write_json(w, *cfg);
        w.key("stats").open_map();
        for (size_t i = 0; i < stats.size(); ++i) {
            w.key(kStatsKinds[i].name);
            stats_view(i).write_json(w, *stats[i]);
        }
        w.close_map();
        w.key("weekstats");
        // Passes false where the weekstats command passes true for its JSON, so the two forms of
        // the week are not interchangeable.
        write_week_json(w, v, *week, false, today);
        w.key("testparams");
        test_params_view.write_json(w, *tp);
        w.key("kpi");
        kpi_json(w, k);
        w.close_map();
        print_json(w);
        return 0;
    }
    std::ostream &out = std::cout;
    out << "DSL port " << a.port << " (" << where(s, a.port) << ")\n";
    heading_line(out, heading(v, a.port, kConfigObject, ""));
    // The config's lists are printed in full here, while the test parameters further down keep the
    // default, and their heading names the option that shows them whole.
    config_view.write_text(out, *cfg, {.full_lists = true});
    for (size_t i = 0; i < stats.size(); ++i) {
        heading_line(out, stats_heading(v, a, kStatsKinds[i]));
        stats_view(i).write_text(out, *stats[i], {});
    }
    heading_line(out, "Week statistics, summed by day slot (dslrmgmt weekstats --hours: each hour)");
    write_week_text(out, v, *week, false, today);
    heading_line(out, test_params_heading(v, a) + " (dslrmgmt testparams --full: whole lists)");
    test_params_view.write_text(out, *tp, {});
    // The status stands in the heading, so the outcome of the KPI run is visible even when its
    // document is a fallback.
    heading_line(out, "KPI document: " + kpi_status(k));
    kpi_text(out, k);
    return 0;
}

CommandGroup records_commands() {
    CommandGroup g;
    g.rows = {
        {.path = "config",
         .help = "The line configuration record, by the names of --model: TR-098 " +
                 model::object_template(DSL_REMOTE_MGMT_PARAMS_OBJECT_WANDSL) + ", TR-181 " +
                 model::object_template(DSL_REMOTE_MGMT_PARAMS_OBJECT_LINE) + " and " +
                 model::object_template(DSL_REMOTE_MGMT_PARAMS_OBJECT_CHANNEL) + " (" +
                 model::object_template(DSL_REMOTE_MGMT_PARAMS_OBJECT_FAST_LINE) + " for a port that runs G.fast)",
         .options =
             [](CLI::App *c) {
                 // Not required: with no field given g_fields stays empty and the whole record is
                 // shown.
                 c->add_option("fields", g_fields, "Only these fields (one field: its value alone)")->type_name("FIELD");
             },
         .check = [](const Args &a) { select_view(a, DSL_REMOTE_MGMT_PARAMS_RECORD_CONFIG, 0, "config"); },
         .run = cmd_config},
        {.path = "stats",
         .help = "A statistics record: " + stats_kind_names(),
         .options =
             [](CLI::App *c) {
                 std::vector<std::string> kinds;
                 for (const StatsKind &k : kStatsKinds) kinds.push_back(k.name);
                 // Registered before the fields because positionals are filled in order: the first
                 // word is the kind and the rest are field names.
                 c->add_option("kind", g_stats_kind, stats_kind_names())
                     ->required()
                     ->check(CLI::IsMember(kinds))
                     ->type_name("KIND");
                 c->add_option("fields", g_fields, "Only these fields")->type_name("FIELD");
             },
         .check =
             [](const Args &a) {
                 // Runs after parsing, when the kind has passed IsMember, so the lookup finds an
                 // entry. Its type is needed because the view is built for that interval.
                 select_view(a, DSL_REMOTE_MGMT_PARAMS_RECORD_STATS, find_stats_kind(g_stats_kind)->type,
                             "the statistics");
             },
         .run = cmd_stats,
         .needs = "a kind: " + stats_kind_names()},
        {.path = "weekstats",
         .help = "The week of hourly statistics, each day slot with its days back from today",
         .options = [](CLI::App *c) { c->add_flag("--hours", g_hours, "Each of the 168 hours (text output)"); },
         .run = cmd_weekstats},
        {.path = "testparams",
         .help = "The test parameters, by the names of --model: TR-098 " +
                 model::object_template(DSL_REMOTE_MGMT_PARAMS_OBJECT_WANDSL) + "TestParams., TR-181 " +
                 model::object_template(DSL_REMOTE_MGMT_PARAMS_OBJECT_LINE) + "TestParams. (" +
                 model::object_template(DSL_REMOTE_MGMT_PARAMS_OBJECT_FAST_LINE) + "TestParams. for G.fast)",
         .options =
             [](CLI::App *c) {
                 c->add_flag("--full", g_full, "Whole lists in text output");
                 c->add_option("fields", g_fields, "Only these fields")->type_name("FIELD");
             },
         .check =
             [](const Args &a) { select_view(a, DSL_REMOTE_MGMT_PARAMS_RECORD_TEST_PARAMS, 0, "testparams"); },
         .run = cmd_testparams},
    };
    // Handed over as a function, so the views behind the completion words are built only when it
    // is called.
    g.words = field_words;
    return g;
}

}  // namespace dslrmgmt
