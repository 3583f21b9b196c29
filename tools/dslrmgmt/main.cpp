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

#include "cli.h"
#include "clock.h"
#include "device.h"
#include "dslhost.h"
#include "files.h"
#include "dslremotemgmt.h"
#include "isp_fields.h"
#include "json.h"
#include "model.h"
#include "numbers.h"
#include "plot.h"
#include "records.h"
#include "session.h"
#include "words.h"

namespace {

using dslrmgmt::Failure;
using dslrmgmt::Session;
namespace model = dslrmgmt::model;
using dsltools::json::Writer;

constexpr const char *kProgram = "dslrmgmt";

// The options are bound to these members by reference in main and in the command table, so the one
// Args object has to outlive the parse. After that the checks may still fill selected and entries,
// and the commands get it as const.
struct Args {
    unsigned port = 0;
    bool json = false;
    dslrmgmt::SessionOptions session;
    std::vector<std::string> fields;
    // The fields named on the command line (all of them when none are),
    // resolved once before the device is reached: by the record's own names
    // with --raw, else by the model's.
    std::vector<const dslrmgmt::Field *> selected;
    // The counterpart of selected for a run without --raw: select_view_fields fills one of the two
    // and leaves the other empty.
    std::vector<model::Entry> entries;
    std::string model_name = "tr098";
    // Set in main from model_name once the parse has succeeded; until then it holds this default.
    model::Model model = model::Model::Tr098;
    bool raw = false;
    std::vector<std::string> paths;
    bool next_level = false;
    std::string stats_kind;
    bool hours = false;
    bool full = false;
    bool send = false;
    std::vector<std::string> assignments;
    std::string output;
    double interval = 5;
    // 0 means no limit: watch then runs until a signal sets g_stop.
    unsigned count = 0;
    bool interval_deltas = false;
};

void print_json(const Writer &w) {
    // Output ends in a newline whether or not the writer gave one; the test for empty comes first
    // because back() on an empty string is undefined.
    std::string t = w.text();
    if (t.empty() || t.back() != '\n') t += '\n';
    std::cout << t;
}

// The version of the JSON output's shape; every document begins with it so
// that scripts can tell what they read.
constexpr int kJsonVersion = 1;

// A JSON document of the tool: its top-level map begins with the version.
struct Document : Writer {
    // watch passes false and ends each document with its own newline, so that a reader can follow
    // the samples as they come.
    explicit Document(bool pretty = true) : Writer(pretty) { begin_with("json_version", kJsonVersion); }
};

std::string isp_names() {
    std::vector<std::string> names;
    for (const linemodel::IspField &f : linemodel::kIspFields) names.push_back(f.name);
    return dsltools::word_list(names, ", ");
}

// ---- the records ------------------------------------------------------------------------

// One getter call through the session, for any record: the getter, its
// record type and any arguments after the record (the statistics type).
// Records live on the heap: the large ones do not fit a thread's stack well.
template <class Record, class... Extra>
std::unique_ptr<Record> read_record(Session &s, unsigned port, int (*getter)(uint32_t, Record *, Extra...),
                                    Extra... extra) {
    // make_unique value-initialises the record, so the getter does not start from an uninitialised
    // heap block.
    auto r = std::make_unique<Record>();
    int rc = 0;
    // Session::read may run the lambda a second time when the first read found stale data. rc is
    // overwritten by each run, so the check below judges the last one.
    s.read([&] { rc = getter(port, r.get(), extra...); });
    // A failure is thrown rather than returned, so callers can use the pointer without a null
    // check; main closes the session and turns the Failure into the exit status.
    if (rc != 0) throw Failure{dslrmgmt::kExitUnreachable, "the library read nothing for port " + std::to_string(port)};
    return r;
}

std::unique_ptr<DslTr69ConfigRecord> read_config(Session &s, unsigned port) {
    return read_record(s, port, getQelDslRemoteMgmtIfTR69WANDSLConfigPerPort);
}

std::unique_ptr<DslTr69StatsRecord> read_stats(Session &s, unsigned port, uint32_t type) {
    // Extra is deduced both from the getter's signature and from this argument, so the two types
    // must agree exactly; an argument of another integer type would not compile.
    return read_record(s, port, getQelDslRemoteMgmtIfTR69WANDSLStatsPerPort, type);
}

const uint8_t *bytes(const void *p) { return static_cast<const uint8_t *>(p); }

std::vector<const dslrmgmt::Field *> fields_or_fail(std::span<const dslrmgmt::Field> all,
                                                    const std::vector<std::string> &names, const char *record) {
    // With an empty list of names the selection is the whole record. The returned pointers refer
    // to the entries behind the span, so those have to outlive the command, as the record's field
    // tables do.
    std::vector<const dslrmgmt::Field *> out;
    std::string unknown;
    if (!dslrmgmt::select_fields(all, names, &out, &unknown))
        throw Failure{dslrmgmt::kExitUsage, "unknown field '" + unknown + "' in " + record};
    return out;
}

// A record view's fields, chosen before the device is reached: the record's
// own with --raw, else those with a name in the model, looked up by it.
void select_view_fields(Args &a, std::span<const dslrmgmt::Field> fields, uint8_t record, uint32_t statsType,
                        const char *what) {
    // The two name spaces are kept apart: with --raw a model name is refused as unknown, and
    // without it a record name that the model does not use is refused, with a hint to --raw.
    if (a.raw) {
        a.selected = fields_or_fail(fields, a.fields, what);
        return;
    }
    std::string unknown;
    if (!model::select_entries(model::entries(a.model, record, statsType), fields, a.fields, &a.entries, &unknown))
        throw Failure{dslrmgmt::kExitUsage, "unknown field '" + unknown + "' in " + what + " (" +
                                                model::model_name(a.model) + " names; --raw for the record's)"};
}

// What a view is headed with: the model's object for the port (in TR-181
// the line's, and the channel's where it has the object too), or with --raw
// the record's TR-098 object as before.
std::string object_heading(const Args &a, const std::string &raw, const std::string &below, bool channel = true) {
    if (a.raw) return raw;
    // Data-model instances count from 1 and ports from 0. Port 0 with TR-181 and below
    // "Stats.Total" gives "Device.DSL.Line.1.Stats.Total and Device.DSL.Channel.1.Stats.Total"; an
    // empty below adds no trailing dot.
    const std::string n = std::to_string(a.port + 1);
    const std::string tail = below.empty() ? "" : "." + below;
    if (a.model == model::Model::Tr098) return "InternetGatewayDevice.WANDevice." + n + ".WANDSLInterfaceConfig" + tail;
    return "Device.DSL.Line." + n + tail + (channel ? " and Device.DSL.Channel." + n + tail : "");
}

// A record shown whole or by the fields named: its heading, then its fields.
template <class Record>
void show_record(const Args &a, const Record &record, const std::string &heading, bool full_lists) {
    // Exactly one named field is printed as its value alone, so a script can take it without
    // cutting off a label. The flag affects the text output; JSON keeps its names.
    const bool bare = a.fields.size() == 1;
    if (a.json) {
        Document w;
        if (a.raw)
            dslrmgmt::write_json(w, bytes(&record), a.selected);
        else
            model::write_json(w, &record, sizeof record, a.entries);
        print_json(w);
        return;
    }
    // The heading is left out as soon as any field is named, so that the output is nothing but
    // what was asked for.
    if (a.fields.empty()) std::cout << heading << " (port " << a.port << ")\n";
    if (a.raw)
        dslrmgmt::write_text(std::cout, bytes(&record), a.selected, {.full_lists = full_lists, .bare = bare});
    else
        model::write_text(std::cout, &record, sizeof record, a.entries, {.full_lists = full_lists, .bare = bare});
}

dslrmgmt::SlotNames week_names(const Args &a) {
    // The week's slots follow the same choice of names as the other views: the record's own with
    // --raw, otherwise the model's.
    return a.raw ? dslrmgmt::record_slot_names() : model::slot_names(a.model);
}

// ---- the KPI document -------------------------------------------------------------------------

struct KpiOutcome {
    // 0 for sent, positive for a set of error bits, negative for a failed message call, as
    // kpi_reason reads it.
    int32_t code = 0;
    bool send = false;
    // Filled whatever the code is; after a failed build it holds the fallback document, which
    // kpi_is_document tells apart.
    std::string document;
    std::string delivered;  // the message as the receiver got it (in-process device)
};

// Without --send the channel is closed first, so the update builds the
// document and the send finds no channel (code 0x40) instead of sending.
KpiOutcome run_kpi(Session &s, unsigned port, bool send) {
    // The update reads the block as it is; a refresh first makes it current.
    read_config(s, port);
    // out, the mutex and the condition variable are declared before the sink because its callback
    // refers to all three; locals are destroyed in reverse order, so the sink goes first.
    KpiOutcome out;
    out.send = send;
    std::mutex mu;
    std::condition_variable cv;
    linemodel::MessageSink sink;
    // The receiver is opened here just for the in-process device, and before the update, so that
    // it is there when the message is sent. With an outside simulator delivered stays empty.
    if (send && s.embedded()) {
        sink.open("KPI", [&](const std::string &m) {
            // The lock pairs with the wait below: the callback can run while this function is
            // waiting for the message.
            std::lock_guard<std::mutex> lock(mu);
            out.delivered = m;
            cv.notify_all();
        });
    }
    // Closing has to come before the update, since the update both builds and sends. This function
    // does not open the channel again, so its callers do their other reading first.
    if (!send) dsl_remote_mgmt_kpi_unregister_handler();
    out.code = dsl_remote_mgmt_kpi_update(static_cast<int32_t>(port), s.area());
    // The library leaves the text in its global buffer, which the next build reuses, so it is
    // copied at once. strnlen keeps the copy inside the array even if there is no terminator.
    out.document.assign(g_buf, strnlen(g_buf, sizeof g_buf));
    if (send && out.code == 0 && s.embedded()) {
        std::unique_lock<std::mutex> lock(mu);
        // The predicate is tested before sleeping, so a message that arrived already is not waited
        // for. After three seconds without one, delivered stays empty and the code still reads as
        // sent.
        cv.wait_for(lock, std::chrono::seconds(3), [&] { return !out.delivered.empty(); });
    }
    // Closed while the callback's targets still exist, and before the outcome is handed to the
    // caller.
    sink.close();
    return out;
}

// Whether the text is the document itself rather than the fallback, which
// carries nothing but the error in its "kpi" map.
bool kpi_is_document(yajl_val doc) {
    // The caller passes a parsed document, not null. A "kpi" map with a single member is the
    // fallback; a missing "kpi", or one that is not a map, counts as no document as well.
    yajl_val kpi = dsltools::json::member(doc, "kpi");
    return kpi && YAJL_IS_OBJECT(kpi) && kpi->u.object.len > 1;
}

std::string code_text(int32_t code) { return dslrmgmt::kpi_code_text(code); }

// A document shown without --send was built with the channel closed: that
// it was not sent is what was asked, not a failure.
std::string kpi_status(const KpiOutcome &k) {
    std::string code = "code " + code_text(k.code) + ": " + dslrmgmt::kpi_reason(k.code);
    // Without --send the wanted outcome is exactly the no-channel code. If any build bit is set
    // beside it the comparison fails, and the text reports the fallback document with all its
    // reasons.
    if (!k.send) {
        if (k.code == DSL_REMOTE_MGMT_KPI_ERR_NO_CHANNEL)
            return "built; shown here and not sent (kpi --send sends it to the receiver KPI)";
        return "the build failed and this is the fallback document (" + code + ")";
    }
    if (k.code == 0) return "sent to the receiver KPI";
    return "not delivered (" + code + ")";
}

void kpi_json(Writer &w, const KpiOutcome &k) {
    w.open_map();
    std::string why;
    // The parsed tree is used twice below, for "built" and for "document", and stays owned by doc
    // until the function returns.
    auto doc = dsltools::json::parse(k.document, &why);
    w.key("code").integer(k.code);
    w.key("reason").string(dslrmgmt::kpi_reason(k.code));
    // Text that does not parse counts as not built, and so does a fallback that parses but carries
    // nothing but its error.
    w.key("built").boolean(doc && kpi_is_document(doc.get()));
    // Both parts are needed: the code alone does not tell what was asked for, and a send that was
    // asked for may have failed.
    w.key("sent").boolean(k.send && k.code == 0);
    // The key is present in any case, with null when the text is not valid JSON; "text" below then
    // still shows the bytes as they were built.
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
    // When the text does not parse, or has no "kpi" map, the table is skipped and the raw text at
    // the end is still printed.
    auto doc = dsltools::json::parse(k.document, &why);
    yajl_val kpi = doc ? dsltools::json::member(doc.get(), "kpi") : nullptr;
    if (kpi && YAJL_IS_OBJECT(kpi)) {
        size_t width = 0;
        // The longest name sets the column for the values, so it has to be known before the first
        // row is written.
        for (size_t i = 0; i < kpi->u.object.len; ++i) width = std::max(width, std::strlen(kpi->u.object.keys[i]));
        // The two letters of "sv" take the place of the two spaces that follow the longest name
        // below. With a width of 10 the values start after 14 characters in this row and in the
        // others.
        out << "  sv" << std::string(width, ' ') << dsltools::json::to_text(dsltools::json::member(doc.get(), "sv"))
            << "\n";
        for (size_t i = 0; i < kpi->u.object.len; ++i) {
            const char *name = kpi->u.object.keys[i];
            yajl_val v = kpi->u.object.values[i];
            std::string shown;
            // An array's elements are joined on one line with commas; other values are printed as
            // their JSON text.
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
    // device() is used after embedded() has been found true; the other commands keep to the same
    // order, because with an outside simulator the device is not in this process.
    if (!s.embedded()) return "DSL manager simulator in " + s.runtime_dir();
    const linemodel::Line &l = s.device()->line(port);
    return "simulated in-process: " + std::string(l.profile().name) + ", " + std::to_string(l.loop_m()) + " m";
}

void heading(std::ostream &out, const std::string &title) { out << "\n" << title << "\n"; }

int cmd_config(Session &s, const Args &a) {
    auto r = read_config(s, a.port);
    // The last argument asks for whole lists; this record has no option to shorten them.
    show_record(a, *r, object_heading(a, dslrmgmt::kConfigObject, ""), true);
    return 0;
}

int cmd_stats(Session &s, const Args &a) {
    // Dereferenced without a check because the option accepts just the names of kStatsKinds, the
    // table this lookup is for. A new way to set stats_kind would have to keep to that.
    const dslrmgmt::StatsKind &k = *dslrmgmt::find_stats_kind(a.stats_kind);
    auto r = read_stats(s, a.port, k.type);
    // The week has no object of its own in the models, so its plain heading is used with and
    // without --raw; for the others object_heading chooses.
    show_record(a, *r, k.type == DSL_STATS_TYPE_WEEK ? k.heading : object_heading(a, k.heading, k.object), false);
    return 0;
}

int cmd_weekstats(Session &s, const Args &a) {
    auto week = read_record(s, a.port, getQelDslRemoteMgmtIfTR69WANDSLWeekStatsPerPort);
    if (a.json) {
        Document w;
        // --hours shapes the text output alone; the JSON form is the same with and without it.
        dslrmgmt::write_week_json(w, *week, true, week_names(a));
        print_json(w);
        return 0;
    }
    std::cout << "Week statistics (port " << a.port << "), " << (a.hours ? "each hour" : "summed by day slot") << "\n";
    dslrmgmt::write_week_text(std::cout, *week, a.hours, week_names(a));
    return 0;
}

int cmd_testparams(Session &s, const Args &a) {
    auto r = read_record(s, a.port, getQelDslRemoteMgmtIfTR69WANDSLTestParamsPerPort);
    // The channel argument is false because in TR-181 the test parameters are headed with the
    // line's object alone. Lists are cut in text unless --full is given.
    show_record(a, *r, object_heading(a, dslrmgmt::kTestParamsObject, "TestParams", false), a.full);
    return 0;
}

int cmd_kpi(Session &s, const Args &a) {
    KpiOutcome k = run_kpi(s, a.port, a.send);
    if (a.json) {
        Document w;
        kpi_json(w, k);
        print_json(w);
    } else {
        // The status and the document are written before any failure is thrown, so that a send
        // that fails still shows what was built.
        std::cout << "KPI document (port " << a.port << "): " << kpi_status(k) << "\n";
        kpi_text(std::cout, k);
    }
    // The code is judged only with --send. Without it the channel was closed on purpose, so a code
    // other than 0 is the normal outcome and must not fail the command.
    if (a.send && k.code != 0)
        throw Failure{dslrmgmt::kExitFailed, "the KPI document was not delivered (code " + code_text(k.code) + ": " +
                                                 dslrmgmt::kpi_reason(k.code) + ")"};
    return 0;
}

int cmd_isp_get(Session &, const Args &a) {
    // The library fills the struct from its own state and takes no port, so the session goes
    // unused here; main has opened it before the call all the same.
    DslIspParameters p;
    dsl_remote_mgmt_isp_get_parameters(&p);
    if (a.json) {
        Document w;
        dslrmgmt::write_isp_json(w, p);
        print_json(w);
        return 0;
    }
    std::cout << "ISP line parameters\n";
    dslrmgmt::write_isp_text(std::cout, p);
    return 0;
}

// NAME=VALUE words as the ISP write takes them: each name once, each value a
// 32-bit word. The new values are those the library will store: it always
// sets the forced bits of ctl_bits.
struct IspChange {
    // Points to the field's description, whose member pointer lets the same code read and write
    // whichever parameter was named. Two changes to one field are recognised by equal pointers.
    const linemodel::IspField *field;
    uint32_t value;
};

// Runs twice for "isp set": first as the command's check, where the result is dropped and a bad
// word is refused before the device is reached, then in cmd_isp_set for the values.
std::vector<IspChange> parse_isp_assignments(const std::vector<std::string> &words) {
    std::vector<IspChange> changes;
    for (const std::string &arg : words) {
        // The split is at the first '=', and an '=' in first place is refused because it leaves no
        // name. \"A=1=2\" gives the name A and the value \"1=2\", which then has to pass as a
        // number.
        size_t eq = arg.find('=');
        if (eq == std::string::npos || eq == 0)
            throw Failure{dslrmgmt::kExitUsage, "'" + arg + "' is not NAME=VALUE"};
        std::string name = arg.substr(0, eq);
        const linemodel::IspField *f = linemodel::find_isp_field(name);
        if (!f) throw Failure{dslrmgmt::kExitUsage, "unknown field '" + name + "' (known: " + isp_names() + ")"};
        for (const IspChange &c : changes)
            if (c.field == f) throw Failure{dslrmgmt::kExitUsage, name + " is given twice"};
        uint32_t v;
        if (!dsltools::parse_u32(std::string_view(arg).substr(eq + 1), &v))
            throw Failure{dslrmgmt::kExitUsage, "'" + arg.substr(eq + 1) + "' is not a 32-bit number (" + name + ")"};
        // The forced bits are added before the comparison in cmd_isp_set. Otherwise a value given
        // without them would differ from the stored one and cause a write, and a retrain, that
        // changes nothing.
        if (f->member == &DslIspParameters::ctl_bits) v |= DSL_ISP_CTL_BITS_FORCED;
        changes.push_back({f, v});
    }
    return changes;
}

std::string isp_value(const linemodel::IspField &f, uint32_t v) {
    // The second form shows the same word as hex for the bit field and as a signed number for the
    // rest: 4294967295 prints as \"4294967295 (-1)\". The longest result, \"2147483648
    // (-2147483648)\", is 24 characters and its terminator.
    char buf[40];
    if (f.member == &DslIspParameters::ctl_bits)
        std::snprintf(buf, sizeof buf, "%" PRIu32 " (0x%08" PRIX32 ")", v, v);
    else
        std::snprintf(buf, sizeof buf, "%" PRIu32 " (%" PRId32 ")", v, static_cast<int32_t>(v));
    return buf;
}

// Each field named, with its value before and after; a write that would
// change nothing is not made (the library's write applies the driver
// configuration, and the line retrains).
int cmd_isp_set(Session &s, const Args &a) {
    std::vector<IspChange> changes = parse_isp_assignments(a.assignments);
    DslIspParameters before;
    dsl_remote_mgmt_isp_get_parameters(&before);
    bool changed = false;
    // The arrow binds tighter than .*, so this reads the member that the field names. One
    // differing value is enough to make the whole request a write.
    for (const IspChange &c : changes) changed |= before.*c.field->member != c.value;
    int rc = 0;
    // Starts as a copy so that the report below also works when nothing is written: each old and
    // new value is then the same.
    DslIspParameters after = before;
    if (changed) {
        // The write takes the full set of parameters, so it starts from those in force; the
        // parameters that were not named keep their values.
        DslIspParameters p = before;
        for (const IspChange &c : changes) p.*c.field->member = c.value;
        rc = dsl_remote_mgmt_isp_set_parameters(&p);
        // The in-process device applies the configuration in this process, so it is told to do so
        // here, before the result is reported. An outside simulator has no device object to call.
        if (s.embedded()) s.device()->apply_driver_config();
        // Read back instead of assumed, so that the values shown as new are the ones the library
        // now holds.
        dsl_remote_mgmt_isp_get_parameters(&after);
    }
    if (a.json) {
        Document w;
        w.open_map();
        w.key("changed").boolean(changed);
        w.key("result");
        // null keeps a run without a write apart from a write that returned 0.
        if (changed)
            w.integer(rc);
        else
            w.null();
        w.key("fields").open_array();
        for (const IspChange &c : changes)
            w.open_map()
                .key("name")
                .string(c.field->name)
                .key("old")
                .integer(before.*c.field->member)
                .key("new")
                .integer(after.*c.field->member)
                .close_map();
        w.close_array().key("parameters");
        dslrmgmt::write_isp_json(w, after);
        w.close_map();
        print_json(w);
    } else if (!changed) {
        std::cout << "ISP line parameters unchanged: each value given is the one in force, so nothing was written "
                     "and the line does not retrain\n";
    } else {
        std::cout << "ISP line parameters written; the driver configuration was applied (result " << rc
                  << "), so the line retrains\n";
    }
    // The fields are listed in the text output for both outcomes, after the sentence that says
    // whether anything was written.
    if (!a.json) {
        size_t width = 0;
        // The values line up two spaces after the longest name: with names of 5 and 8 letters the
        // shorter one is followed by 5 spaces and the longer by 2.
        for (const IspChange &c : changes) width = std::max(width, std::strlen(c.field->name));
        for (const IspChange &c : changes) {
            uint32_t was = before.*c.field->member, now = after.*c.field->member;
            std::cout << "  " << c.field->name << std::string(width + 2 - std::strlen(c.field->name), ' ')
                      << isp_value(*c.field, was);
            if (was != now)
                std::cout << " -> " << isp_value(*c.field, now);
            else
                std::cout << " (unchanged)";
            std::cout << "\n";
        }
    }
    // Thrown after the report, so the values read back are shown even when the driver
    // configuration was not applied. Without a write rc is still 0.
    if (rc != 0) throw Failure{dslrmgmt::kExitFailed, "the driver configuration was not applied (result " + std::to_string(rc) + ")"};
    return 0;
}

// A record field's name in this run: the model's, or with --raw (and where
// no model names it) the record's own.
std::string view_label(const Args &a, uint8_t record, uint32_t statsType, const dslrmgmt::Field &f) {
    if (a.raw) return f.name;
    // The lookup goes by the field's offset in the record, not by its name. For a statistics
    // record the type is part of the key; the configuration passes 0.
    auto n = model::field_name(a.model, record, statsType, static_cast<uint32_t>(f.offset));
    return n ? n->label : f.name;
}

// The current rates, downstream and upstream, by the model's names.
std::vector<model::Entry> rate_entries(const Args &a) {
    std::vector<model::Entry> out;
    // The list of offsets fixes the order of the result. A field without a name in the model is
    // skipped, so callers must not count on finding two entries.
    for (size_t offset : {offsetof(DslTr69ConfigRecord, Value8), offsetof(DslTr69ConfigRecord, Value12)})
        if (auto n = model::field_name(a.model, DSL_REMOTE_MGMT_PARAMS_RECORD_CONFIG, 0, static_cast<uint32_t>(offset)))
            out.push_back(*n);
    return out;
}

// The current rates in the model's units (with --raw by the record's slots).
std::string rates_text(const Args &a, const std::vector<model::Entry> &rates, const DslTr69ConfigRecord &cfg) {
    // The raw numbers are printed unscaled; the other branch scales the model's value by the units
    // in its table row.
    if (a.raw) return "Value8 " + std::to_string(cfg.Value8) + ", Value12 " + std::to_string(cfg.Value12);
    std::string out;
    // Works for an empty list as well and then returns an empty string.
    for (const model::Entry &e : rates)
        out += (out.empty() ? "" : ", ") + e.label + " " +
               model::for_people(model::value_of(e, &cfg, sizeof cfg), e.row->units);
    return out;
}

int cmd_plot(Session &s, const Args &a) {
    auto cfg = read_config(s, a.port);
    dslrmgmt::PlotInput in;
    // The record is copied out of its heap block into the plot's input, since the pointer that
    // read_record returns lives just until the end of this statement.
    in.params = *read_record(s, a.port, getQelDslRemoteMgmtIfTR69WANDSLTestParamsPerPort);
    in.captured = dsltools::iso8601_now();
    auto text = [&](const char *name) {
        // The lookup is not checked for null, so the names passed to this lambda must be field
        // names of the configuration record.
        return dslrmgmt::field_text(bytes(cfg.get()), *dslrmgmt::find_field(dslrmgmt::config_fields(), name));
    };
    std::string mod = text("ModulationType");
    // An empty modulation type is how the record shows a line that is not trained; the title says
    // so instead of leaving a gap.
    in.title = "Port " + std::to_string(a.port) + ": " + (mod.empty() ? std::string("line not trained") : mod);
    if (!text("StandardUsed").empty()) in.title += ", " + text("StandardUsed");
    if (mod == "VDSL") in.title += ", profile " + text("CurrentProfile");
    in.title += "; " + rates_text(a, rate_entries(a), *cfg);
    // Comes after the record reads because it closes the KPI channel. Nothing is sent: plotting
    // needs the arrays and not the delivery.
    KpiOutcome k = run_kpi(s, a.port, false);
    std::string why;
    // in.kpi points into the tree that doc owns, so doc has to stay alive until plot_svg has run.
    auto doc = dsltools::json::parse(k.document, &why);
    yajl_val kpi = doc ? dsltools::json::member(doc.get(), "kpi") : nullptr;
    // A fallback document has an "err" and no arrays.
    if (doc && kpi_is_document(doc.get()))
        in.kpi = kpi;
    else
        in.kpi_note = "no KPI arrays: " + kpi_status(k);
    // The default name carries the port, so pictures of two ports do not overwrite each other. It
    // is relative, and so lands in the current directory.
    std::string path = a.output.empty() ? "dslrmgmt-port" + std::to_string(a.port) + ".svg" : a.output;
    std::string error;
    // The picture is written in full before its path is printed, so a printed path stands for a
    // file that was written.
    if (!dsltools::write_file(path, dslrmgmt::plot_svg(in), &error)) throw Failure{dslrmgmt::kExitEnvironment, error};
    if (a.json) {
        Document w;
        w.open_map().key("file").string(path).close_map();
        print_json(w);
    } else {
        std::cout << "wrote " << path << "\n";
    }
    return 0;
}

// A data-model path's failure: a path that names nothing is the command
// line's fault, no record the device's.
Failure params_failure(int result, const std::string &why) {
    // E_READ alone is taken as the device's failure; any other nonzero result gets the usage
    // status.
    return Failure{result == DSL_REMOTE_MGMT_PARAMS_E_READ ? dslrmgmt::kExitUnreachable : dslrmgmt::kExitUsage, why};
}

int cmd_get(Session &s, const Args &a) {
    model::Params params;
    std::vector<model::Value> values;
    // All the paths in one request, read as any record is: a second time
    // when the first read found the data stale. A path that names nothing
    // reads no record and is refused at once, before the read's freshness
    // check.
    s.read([&] {
        std::string error;
        // The exception leaves through Session::read and reaches main, so nothing is printed when
        // one of the paths fails.
        if (int r = params.get(a.model, a.port, a.paths, &values, &error); r != 0) throw params_failure(r, error);
    });
    if (a.json) {
        Document w;
        w.open_map().key("parameters").open_array();
        for (const model::Value &v : values) model::write_json(w, v);
        w.close_array().close_map();
        print_json(w);
        return 0;
    }
    // The value goes through printable because it may hold bytes that a terminal would act on; the
    // JSON branch hands the value to its writer as it is.
    for (const model::Value &v : values) std::cout << v.name << " " << dslrmgmt::printable(v.value) << "\n";
    return 0;
}

int cmd_names(Session &, const Args &a) {
    model::Params params;
    std::vector<model::Value> names;
    std::string error;
    // The names come from the model's tables through Params, without a session read. front() is
    // valid because the option is required and takes exactly one path.
    if (int r = params.names(a.model, a.port, a.paths.front(), a.next_level, &names, &error); r != 0)
        throw params_failure(r, error);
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

// The one thing the signal handler touches. sig_atomic_t makes the store whole, and volatile makes
// the loops in cmd_watch read it again on each pass.
volatile sig_atomic_t g_stop = 0;
void on_stop_signal(int) { g_stop = 1; }

// The KPI notifications the library's handler has answered since the last
// look: the handler sends once per notification (the document, or the
// fallback when the build failed), and the platform's journal keeps each
// message call with its result.
struct KpiAnswers {
    // Starts at the current count, so that calls made before this object existed are not reported
    // as new.
    unsigned seen = dslhost_ipc_handler_calls();

    struct Answer {
        // False leaves bytes and result without meaning, so show_answer tests it before it uses
        // either.
        bool known = false;  // the message call was found in the journal
        int64_t bytes = 0;
        int64_t result = 0;
    };

    std::vector<Answer> take() {
        std::vector<Answer> out;
        // Taken once, so that the loop below has a fixed end even if the handler runs again
        // meanwhile; a call counted later is left for the next take().
        unsigned calls = dslhost_ipc_handler_calls();
        std::vector<Answer> sends;
        dslhost_call c;
        // The journal is read by index until the getter reports that no entry is left, and other
        // kinds of calls are passed over. The first argument of a message call is kept as its
        // size.
        for (size_t i = 0; dslhost_journal_get(i, &c) == 0; ++i)
            if (c.kind == DSLHOST_CALL_IPC_MSG) sends.push_back({true, c.args[0], c.result});
        // Cleared after the walk, so that a message call paired now cannot be paired again with a
        // later notification.
        dslhost_journal_clear();
        // Calls and messages are paired oldest first. With seen at 3, five calls and one message
        // call in the journal, the first answer carries that message's size and result, the second
        // has known false, and seen ends at 5.
        for (; seen < calls; ++seen) {
            out.push_back(sends.empty() ? Answer{} : sends.front());
            if (!sends.empty()) sends.erase(sends.begin());
        }
        return out;
    }
};

void show_answer(const Args &a, const KpiAnswers::Answer &ans) {
    std::string when = dsltools::iso8601_now();
    // A negative result is a failed message call. An answer that was not found is not counted as
    // sent, but both outputs give it a form of its own instead of calling it failed.
    bool sent = ans.known && ans.result >= 0;
    if (a.json) {
        Document w(false);
        w.open_map().key("time").string(when).key("event").string("kpi_notification_answered");
        w.key("sent");
        if (ans.known)
            w.boolean(sent).key("bytes").integer(ans.bytes).key("result").integer(ans.result);
        else
            w.null();
        w.close_map();
        // endl flushes, so a program reading through a pipe gets the line when the notification is
        // answered and not when a buffer fills.
        std::cout << w.text() << std::endl;
        return;
    }
    std::cout << when << " answered KPI_PRE_INFORM_NOTIFY: ";
    if (!ans.known)
        std::cout << "the library built and sent its KPI document\n";
    else if (sent)
        std::cout << "sent the KPI document to the receiver KPI (" << ans.bytes << " bytes)\n";
    else
        std::cout << "the KPI document did not reach the receiver KPI (message call result " << ans.result << ")\n";
    std::cout.flush();
}

// The statistics a watch line shows, with their change since the last sample.
constexpr const char *kWatchCounters[] = {"crc_ds", "es_ds", "ses_ds", "resync"};

// The agent's life: attached, answering KPI notifications (the library's
// handler does that on the bus's thread), reading the line now and then.
int cmd_watch(Session &s, const Args &a) {
    // Zeroed, so no flags are set and no further signals are named in the mask. The handlers just
    // ask the loop to end, which lets the command return normally and main close the session.
    struct sigaction sa {};
    sa.sa_handler = on_stop_signal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    const dslrmgmt::Field *mod = dslrmgmt::find_field(dslrmgmt::config_fields(), "ModulationType");
    // Fields, names and entries are looked up once before the loop, since they do not change from
    // one sample to the next.
    std::vector<const dslrmgmt::Field *> stats = dslrmgmt::all_fields(dslrmgmt::stats_fields());
    const std::vector<model::Entry> totals = model::entries(a.model, DSL_REMOTE_MGMT_PARAMS_RECORD_STATS, DSL_STATS_TYPE_TOTAL);
    auto label = [&](const dslrmgmt::Field *f) {
        return view_label(a, DSL_REMOTE_MGMT_PARAMS_RECORD_STATS, DSL_STATS_TYPE_TOTAL, *f);
    };
    const std::string mod_label = view_label(a, DSL_REMOTE_MGMT_PARAMS_RECORD_CONFIG, 0, *mod);
    const std::vector<model::Entry> rates = rate_entries(a);
    // The JSON sample has them in the model's order (their rows' order in its table).
    std::vector<model::Entry> rates_in_model_order = rates;
    // Ordering by the address of the row is the table's order, because the entries' rows are
    // elements of the same model table.
    std::sort(rates_in_model_order.begin(), rates_in_model_order.end(),
              [](const model::Entry &x, const model::Entry &y) { return x.row < y.row; });
    // Null until the first sample is complete; the code that works out a change tests it first.
    std::unique_ptr<DslTr69StatsRecord> last;
    KpiAnswers answers;
    // Drops the messages of the time before the watch, so that they are not paired with the first
    // notification.
    dslhost_journal_clear();
    for (unsigned round = 0; !g_stop; ++round) {
        // Read afresh in each round. If the device can no longer be read, the Failure thrown in
        // there ends the watch with the status for an unreachable device.
        auto cfg = read_config(s, a.port);
        auto total = read_stats(s, a.port, DSL_STATS_TYPE_TOTAL);
        std::string when = dsltools::iso8601_now();
        std::string m = dslrmgmt::field_text(bytes(cfg.get()), *mod);
        auto delta = [&](const dslrmgmt::Field *f) {
            // Must not be called while last is null. The difference is signed 64-bit, so a counter
            // that was reset shows a negative change: 3 after 10 gives -7 and not a huge number.
            return dslrmgmt::field_number(bytes(total.get()), *f) - dslrmgmt::field_number(bytes(last.get()), *f);
        };
        if (a.json) {
            // Each sample is a document of its own, with its own version number, so the stream can
            // be read one document at a time.
            Document w(false);
            w.open_map().key("time").string(when).key("port").integer(a.port);
            w.key(mod_label).string(m);
            if (a.raw) {
                w.key("Value8").integer(cfg->Value8).key("Value12").integer(cfg->Value12);
            } else {
                for (const model::Entry &e : rates_in_model_order)
                    w.key(e.label).integer(std::stoll(model::value_of(e, cfg.get(), sizeof *cfg)));
            }
            w.key("total");
            if (a.raw)
                dslrmgmt::write_json(w, bytes(total.get()), stats);
            else
                model::write_json(w, total.get(), sizeof *total, totals);
            if (a.interval_deltas) {
                // The key is there from the first sample on, with null while there is nothing to
                // compare, so a script finds the same shape in each document.
                w.key("delta");
                if (last) {
                    w.open_map();
                    for (const dslrmgmt::Field *f : stats) {
                        const std::string name = label(f);
                        // view_label falls back to the record's own name where the model has none;
                        // an unchanged name therefore marks a field to leave out of a document
                        // that uses the model's names.
                        if (!a.raw && name == f->name) continue;  // no model name
                        w.key(name).integer(delta(f));
                    }
                    w.close_map();
                } else {
                    w.null();
                }
            }
            w.close_map();
            std::cout << w.text() << std::endl;
        } else {
            std::cout << when << " port " << a.port << " " << (m.empty() ? "(not trained)" : m) << " "
                      << (a.raw ? "Value8 " + std::to_string(cfg->Value8) + " Value12 " + std::to_string(cfg->Value12)
                                : rates_text(a, rates, *cfg));
            for (const char *name : kWatchCounters) {
                // The names of kWatchCounters must exist in the statistics record, since the
                // result is used without a null check.
                const dslrmgmt::Field *f = dslrmgmt::find_field(dslrmgmt::stats_fields(), name);
                std::cout << " " << label(f) << " " << dslrmgmt::field_number(bytes(total.get()), *f);
                if (a.interval_deltas && last) {
                    int64_t d = delta(f);
                    // A plus sign is added for zero and above; a negative number brings its own
                    // sign.
                    std::cout << " (" << (d >= 0 ? "+" : "") << d << ")";
                }
            }
            std::cout << std::endl;
        }
        // Moved after the output is done, because delta still reads both records. total is empty
        // from here on.
        last = std::move(total);
        // round counts from 0, so a count of 1 stops after the first reading and without waiting.
        // With a count of 0 the test never holds.
        if (a.count && round + 1 >= a.count) break;
        // The steady clock keeps the wait right when the system time is set. The interval starts
        // after the sample is printed, so the time taken by the reading comes on top of it.
        auto until = std::chrono::steady_clock::now() + dsltools::seconds(a.interval);
        while (!g_stop && std::chrono::steady_clock::now() < until) {
            // The in-process device gets its chance here to apply a driver configuration between
            // the readings.
            if (s.embedded()) s.device()->apply_driver_config();
            for (const KpiAnswers::Answer &ans : answers.take()) show_answer(a, ans);
            // Short naps instead of one long sleep: a notification is reported, and a stop signal
            // noticed, within about 50 ms even when the interval is hours.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    return 0;
}

// Without a subcommand: every record of the port and a KPI document.
int cmd_all(Session &s, const Args &a) {
    // All the reading is done before the first output, so a record that cannot be read ends the
    // command without half a report.
    auto cfg = read_config(s, a.port);
    std::vector<std::unique_ptr<DslTr69StatsRecord>> stats;
    // Read in the table's order, so stats[i] belongs to kStatsKinds[i]; the loops below rely on
    // this for names, headings and entries.
    for (const dslrmgmt::StatsKind &k : dslrmgmt::kStatsKinds) stats.push_back(read_stats(s, a.port, k.type));
    auto week = read_record(s, a.port, getQelDslRemoteMgmtIfTR69WANDSLWeekStatsPerPort);
    auto tp = read_record(s, a.port, getQelDslRemoteMgmtIfTR69WANDSLTestParamsPerPort);
    // Last of the reads, because it closes the KPI channel for the rest of this run.
    KpiOutcome k = run_kpi(s, a.port, false);

    std::vector<const dslrmgmt::Field *> cf = dslrmgmt::all_fields(dslrmgmt::config_fields());
    std::vector<const dslrmgmt::Field *> sf = dslrmgmt::all_fields(dslrmgmt::stats_fields());
    std::vector<const dslrmgmt::Field *> tf = dslrmgmt::all_fields(dslrmgmt::test_params_fields());
    const std::vector<model::Entry> ce = model::entries(a.model, DSL_REMOTE_MGMT_PARAMS_RECORD_CONFIG, 0);
    const std::vector<model::Entry> te = model::entries(a.model, DSL_REMOTE_MGMT_PARAMS_RECORD_TEST_PARAMS, 0);
    // Each record by the record's names with --raw, else by the model's.
    auto json_of = [&](Writer &w, const auto &record, const std::vector<const dslrmgmt::Field *> &fields,
                       const std::vector<model::Entry> &entries) {
        if (a.raw)
            dslrmgmt::write_json(w, bytes(&record), fields);
        else
            model::write_json(w, &record, sizeof record, entries);
    };
    auto text_of = [&](std::ostream &out, const auto &record, const std::vector<const dslrmgmt::Field *> &fields,
                       const std::vector<model::Entry> &entries, bool full) {
        if (a.raw)
            dslrmgmt::write_text(out, bytes(&record), fields, {.full_lists = full});
        else
            model::write_text(out, &record, sizeof record, entries, {.full_lists = full});
    };
    auto stats_entries = [&](size_t i) {
        // The same field means a different parameter for each statistics type, so the entries are
        // fetched by type and not shared between the four records.
        return model::entries(a.model, DSL_REMOTE_MGMT_PARAMS_RECORD_STATS, dslrmgmt::kStatsKinds[i].type);
    };
    if (a.json) {
        Document w;
        w.open_map();
        w.key("port").integer(a.port);
        // Left out with --raw, because then the names in the document come from no model.
        if (!a.raw) w.key("model").string(model::model_name(a.model));
        w.key("simulator").open_map();
        w.key("embedded").boolean(s.embedded());
        w.key("runtime_dir").string(s.runtime_dir());
        // Profile and loop length are known just for the in-process device. A script has to test
        // \"embedded\" before it looks for them.
        if (s.embedded()) {
            w.key("profile").string(s.device()->line(a.port).profile().name);
            w.key("loop_length_m").integer(s.device()->line(a.port).loop_m());
        }
        w.close_map();
        w.key("config");
        json_of(w, *cfg, cf, ce);
        w.key("stats").open_map();
        for (size_t i = 0; i < stats.size(); ++i) {
            w.key(dslrmgmt::kStatsKinds[i].name);
            json_of(w, *stats[i], sf, stats_entries(i));
        }
        w.close_map();
        w.key("weekstats");
        dslrmgmt::write_week_json(w, *week, false, week_names(a));
        w.key("testparams");
        json_of(w, *tp, tf, te);
        w.key("kpi");
        // Uses the same writer as the kpi command, so the map has the same members in both
        // documents.
        kpi_json(w, k);
        w.close_map();
        print_json(w);
        return 0;
    }
    std::ostream &out = std::cout;
    // One stream is used for the whole report, with heading() putting a blank line before each
    // section.
    out << "DSL port " << a.port << " (" << where(s, a.port) << ")\n";
    heading(out, object_heading(a, dslrmgmt::kConfigObject, ""));
    text_of(out, *cfg, cf, ce, true);
    for (size_t i = 0; i < stats.size(); ++i) {
        const dslrmgmt::StatsKind &kind = dslrmgmt::kStatsKinds[i];
        heading(out, kind.type == DSL_STATS_TYPE_WEEK ? kind.heading : object_heading(a, kind.heading, kind.object));
        text_of(out, *stats[i], sf, stats_entries(i), false);
    }
    heading(out, "Week statistics, summed by day slot (dslrmgmt weekstats --hours: each hour)");
    dslrmgmt::write_week_text(out, *week, false, week_names(a));
    heading(out, object_heading(a, dslrmgmt::kTestParamsObject, "TestParams", false) +
                     " (dslrmgmt testparams --full: whole lists)");
    // Long lists are cut in this report; the heading above names the command that prints them
    // whole.
    text_of(out, *tp, tf, te, false);
    heading(out, "KPI document: " + kpi_status(k));
    kpi_text(out, k);
    return 0;
}

// ---- the command table -------------------------------------------------------------------------------

// One command of the tool: its words ("isp set" under "isp"), its help, its
// own options and arguments, what it checks before the device is reached,
// and what it does. A row without a handler groups the rows under it.
struct Command {
    // The words separated by one space. leaf_name and parent_path split it at the last space, so
    // it also states where the row hangs in the tree.
    const char *path;
    std::string help;
    // Null for a command without options of its own; check may be null as well, and both are
    // tested before they are called.
    void (*options)(CLI::App *cmd, Args &a);
    void (*check)(Args &a);
    // Null makes the row a group: add_commands then demands a subcommand, so that main has a
    // handler to call after a parse that succeeded.
    int (*run)(Session &s, const Args &a);
    // What the command cannot do without, for the message when it is missing.
    std::string needs = "";
};

// A group has to stand before its subcommands, because add_commands looks for the parent among the
// rows already added. The lambdas capture nothing, which is what lets them convert to the plain
// function pointers of Command; they reach the options through their Args argument.
const Command kCommands[] = {
    {"get",
     "Parameters by their data-model path: full, partial (ending in '.': everything below it) or short "
     "(below the port's object, e.g. DownstreamNoiseMargin or Stats.Total.); one 'PATH VALUE' line each",
     [](CLI::App *c, Args &a) {
         c->add_option("paths", a.paths,
                       "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig. (TR-098), Device.DSL.Line.{i}. "
                       "or Device.DSL.Channel.{i}. (TR-181) or below them; a short path takes --model and --port")
             ->required()
             ->type_name("PATH");
     },
     nullptr, cmd_get, "a PATH"},
    {"names", "The parameter and object names below a path, as GetParameterNames gives them",
     [](CLI::App *c, Args &a) {
         c->add_flag("--next-level", a.next_level, "Only what lies one level below the object");
         // expected(1) holds the list to one element although the member is a vector that get
         // shares, and cmd_names relies on that when it takes front().
         c->add_option("path", a.paths, "A partial path (ending in '.') or a parameter; short forms as for get")
             ->required()
             ->expected(1)
             ->type_name("PATH");
     },
     nullptr, cmd_names, "a PATH"},
    {"config", "WANDSLInterfaceConfig: the line configuration record",
     [](CLI::App *c, Args &a) {
         c->add_option("fields", a.fields, "Only these fields (one field: its value alone)")->type_name("FIELD");
     },
     [](Args &a) {
         select_view_fields(a, dslrmgmt::config_fields(), DSL_REMOTE_MGMT_PARAMS_RECORD_CONFIG, 0, "config");
     },
     cmd_config},
    {"stats", "A statistics record: " + dslrmgmt::stats_kind_names(),
     [](CLI::App *c, Args &a) {
         // Built from kStatsKinds, so the words accepted here are those that find_stats_kind
         // knows.
         std::vector<std::string> kinds;
         for (const dslrmgmt::StatsKind &k : dslrmgmt::kStatsKinds) kinds.push_back(k.name);
         // The kind is added before the fields because positional words are handed out in that
         // order: the first word is the kind and the others are field names.
         c->add_option("kind", a.stats_kind, dslrmgmt::stats_kind_names())
             ->required()
             ->check(CLI::IsMember(kinds))
             ->type_name("KIND");
         c->add_option("fields", a.fields, "Only these fields")->type_name("FIELD");
     },
     [](Args &a) {
         // Checks run after a parse that succeeded, so the kind is a valid one here and the lookup
         // cannot give null.
         select_view_fields(a, dslrmgmt::stats_fields(), DSL_REMOTE_MGMT_PARAMS_RECORD_STATS,
                            dslrmgmt::find_stats_kind(a.stats_kind)->type, "the statistics");
     },
     cmd_stats,
     "a kind: " + dslrmgmt::stats_kind_names()},
    {"weekstats", "The week of hourly statistics",
     [](CLI::App *c, Args &a) { c->add_flag("--hours", a.hours, "Each of the 168 hours (text output)"); }, nullptr,
     cmd_weekstats},
    {"testparams", "WANDSLInterfaceConfig.TestParams",
     [](CLI::App *c, Args &a) {
         c->add_flag("--full", a.full, "Whole lists in text output");
         c->add_option("fields", a.fields, "Only these fields")->type_name("FIELD");
     },
     [](Args &a) {
         select_view_fields(a, dslrmgmt::test_params_fields(), DSL_REMOTE_MGMT_PARAMS_RECORD_TEST_PARAMS, 0,
                            "testparams");
     },
     cmd_testparams},
    {"kpi", "Build the KPI document and show it",
     [](CLI::App *c, Args &a) { c->add_flag("--send", a.send, "Send it to the receiver KPI through the channel"); },
     nullptr, cmd_kpi},
    {"isp", "The ISP line parameters", nullptr, nullptr, nullptr},
    {"isp get", "Show them", nullptr, nullptr, cmd_isp_get},
    {"isp set",
     "Change them: NAME=VALUE ..., each NAME once. The library writes the fields that change and applies the "
     "driver configuration, so the line retrains; when no field changes, nothing is written",
     [](CLI::App *c, Args &a) {
         // The words are stored as given; their names and values are examined by the check below,
         // which runs after the parse and before the device is reached.
         c->add_option("assignments", a.assignments,
                       "NAME is one of " + isp_names() +
                           "; VALUE a 32-bit word: decimal (leading zeros are decimal too; a minus sign gives "
                           "the two's complement, down to -2147483648) or 0x hexadecimal")
             ->required()
             ->type_name("NAME=VALUE");
     },
     [](Args &a) { parse_isp_assignments(a.assignments); }, cmd_isp_set},
    {"plot", "Write an SVG picture of the test parameters and the KPI week",
     [](CLI::App *c, Args &a) {
         c->add_option("-o,--output", a.output, "The SVG file (default: dslrmgmt-port<N>.svg)")->type_name("FILE");
     },
     nullptr, cmd_plot},
    {"watch",
     "Stay attached like the agent: answer KPI notifications (a line for each), show the line with the time "
     "of each reading (ISO 8601, with the zone)",
     [](CLI::App *c, Args &a) {
         // The lower limit equals one nap of the waiting loop in cmd_watch, so each interval has
         // room for at least one look at the notifications.
         c->add_option("--interval", a.interval, "Seconds between readings")->check(CLI::Range(0.05, 86400.0));
         c->add_option("--count", a.count, "Stop after this many readings (0: at SIGINT or SIGTERM)");
         c->add_flag("--interval-deltas", a.interval_deltas,
                     "Beside each total, its change since the last reading");
     },
     nullptr, cmd_watch},
};

// The commands' places on the command line, parallel to kCommands.
struct Parsed {
    std::vector<CLI::App *> apps;

    // The deepest command given, or null for none.
    const Command *given() const {
        const Command *found = nullptr;
        // A subcommand's group counts as parsed too, so the longest path wins: for \"isp set\"
        // both rows match, and 7 characters beat 3.
        for (size_t i = 0; i < apps.size(); ++i)
            if (apps[i]->parsed() && (!found || std::strlen(kCommands[i].path) > std::strlen(found->path)))
                found = &kCommands[i];
        return found;
    }
};

std::string leaf_name(const char *path) {
    // \"isp set\" gives \"set\"; a path without a space is returned whole.
    const char *sp = std::strrchr(path, ' ');
    return sp ? sp + 1 : path;
}

std::string parent_path(const char *path) {
    // \"isp set\" gives \"isp\"; a command at the top level gives an empty string, which
    // add_commands reads as the program itself.
    const char *sp = std::strrchr(path, ' ');
    return sp ? std::string(path, static_cast<size_t>(sp - path)) : std::string();
}

Parsed add_commands(CLI::App &app, Args &a) {
    Parsed p;
    for (const Command &c : kCommands) {
        CLI::App *parent = &app;
        std::string up = parent_path(c.path);
        // The loop covers the rows added so far, whose index is the same in kCommands. Without a
        // match the command hangs directly under the program.
        for (size_t i = 0; i < p.apps.size(); ++i)
            if (!up.empty() && up == kCommands[i].path) parent = p.apps[i];
        CLI::App *sub = parent->add_subcommand(leaf_name(c.path), c.help);
        if (!c.run) sub->require_subcommand(1);
        if (c.options) c.options(sub, a);
        // Done for each row, groups included; skipping one would shift the indexes that
        // Parsed::given compares with kCommands.
        p.apps.push_back(sub);
    }
    return p;
}

// What the command given without what it needs is told; empty when it has
// no message of its own.
std::string missing_message(const Command *c) {
    // No command means that there is nothing to name, so the caller falls back to the parser's own
    // message.
    if (!c) return "";
    if (!c->run) {
        std::vector<std::string> subs;
        // The list is taken from the table, so a subcommand added there shows up in this message
        // without further work.
        for (const Command &sub : kCommands)
            if (parent_path(sub.path) == c->path) subs.push_back(leaf_name(sub.path));
        return std::string(c->path) + " needs a subcommand: " + dsltools::word_list(subs);
    }
    // A row that leaves needs empty gets the parser's message as well; \"isp set\" is such a row.
    return c->needs.empty() ? "" : std::string(c->path) + " needs " + c->needs;
}

// What the completion offers for the values and arguments of each type.
dsltools::cli::Words completion_words() {
    auto names = [](std::span<const dslrmgmt::Field> fields) {
        std::vector<std::string> v;
        for (const dslrmgmt::Field &f : fields) v.push_back(f.name);
        return v;
    };
    dsltools::cli::Words w;
    // Three commands take a FIELD, each from a different record, so these keys name the command
    // too. The keys without a command stand for a type name wherever it is used.
    w["config FIELD"] = names(dslrmgmt::config_fields());
    w["stats FIELD"] = names(dslrmgmt::stats_fields());
    w["testparams FIELD"] = names(dslrmgmt::test_params_fields());
    for (const dslrmgmt::StatsKind &k : dslrmgmt::kStatsKinds) w["KIND"].push_back(k.name);
    for (const linemodel::Profile &p : linemodel::profiles()) w["PROFILE"].push_back(p.name);
    // Ends in '=', so that what is left to type is the value.
    for (const linemodel::IspField &f : linemodel::kIspFields) w["NAME=VALUE"].push_back(std::string(f.name) + "=");
    w["PORT"] = {"0", "1"};
    w["MODEL"] = {"tr098", "tr181"};
    // Paths: the roots, and the short forms of both models' object names.
    w["PATH"] = {"InternetGatewayDevice.WANDevice.1.WANDSLInterfaceConfig.", "Device.DSL.Line.1.", "Device.DSL.Channel.1.",
                 "Device.DSL."};
    for (uint32_t m : {DSL_REMOTE_MGMT_PARAMS_TR098, DSL_REMOTE_MGMT_PARAMS_TR181}) {
        uint32_t n = 0;
        const DslRemoteMgmtParamsRow *rows = dsl_remote_mgmt_params_get_table(m, &n);
        // A name that occurs in both models, or more than once in one table, is offered once. The
        // search runs over the whole list each time, which is fine for tables of this size.
        for (uint32_t i = 0; i < n; ++i)
            if (std::find(w["PATH"].begin(), w["PATH"].end(), rows[i].name) == w["PATH"].end())
                w["PATH"].push_back(rows[i].name);
    }
    return w;
}

[[noreturn]] void fail(int status, const std::string &message) {
    // Flushed first, so that output already written comes before the message when both streams go
    // to the same place.
    std::cout.flush();
    std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
    // exit does not run the destructors of main's locals. Once the session may be open, its
    // callers close it before they come here.
    std::exit(status);
}

}  // namespace

int main(int argc, char **argv) {
    Args a;
    // The device options are bound to locals and copied into the session options after the parse.
    // This one starts from the built-in profile, so help can show it as the default.
    std::string profile = a.session.device.profiles[0];
    unsigned loop = 0;
    double time_scale = 1;

    CLI::App app{"What the DSL remote-management library gives the TR-069 agent. Without a subcommand: "
                 "every record of the port and a KPI document.",
                 kProgram};
    // Has to precede the options it is meant for: the defaults are taken over when an option or a
    // subcommand is added.
    app.option_defaults()->always_capture_default();
    // The range is checked by the parser, so the commands can pass the port on without checking it
    // again.
    app.add_option("--port", a.port, "DSL port")->check(CLI::Range(0u, DSL_REMOTE_MGMT_MAX_PORTS - 1))->type_name("PORT");
    app.add_flag("--json", a.json, "JSON output, for scripts");
    app.add_option("--model", a.model_name,
                   "Names by this data model: tr098 (InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.) or "
                   "tr181 (Device.DSL.Line.{i}., Device.DSL.Channel.{i}.); values in its units, scaled for people")
        ->check(CLI::IsMember({"tr098", "tr181"}))
        ->type_name("MODEL");
    app.add_flag("--raw", a.raw, "The records' own field names and numbers, as the library fills them");
    app.add_option("--log", a.session.log_path, "The library's log file (default: dslrmgmt.log in the runtime directory)")
        ->type_name("FILE");
    app.add_option("--runtime-dir", a.session.runtime_dir,
                   "The simulated device's directory (default: $DSLSIM_DIR, $XDG_RUNTIME_DIR/dslsim or /tmp/dslsim-<uid>)")
        ->type_name("DIR");
    app.add_flag("--attach", a.session.attach_only, "Use the running dslmgr-sim only; never start a device in-process");
    app.add_option("--profile", profile, "Line on port 0 of the in-process device: " + linemodel::profile_names())
        ->type_name("PROFILE");
    app.add_option("--loop-length", loop, "Loop length of that line in metres (0: the profile's own)");
    app.add_option("--time-scale", time_scale, "Simulated seconds per second of the in-process device");
    // No subcommand is allowed too and leads to cmd_all; two on one line are refused.
    app.require_subcommand(0, 1);
    // Lets the program's options stand after the subcommand, as in \"dslrmgmt config --json\".
    // Subcommands take this setting over when they are created, so it must be set before
    // add_commands.
    app.fallthrough();
    Parsed parsed = add_commands(app, a);
    dsltools::cli::Words words = completion_words();
    dsltools::cli::setup(app, kProgram, &words);

    try {
        app.parse(argc, argv);
    } catch (const CLI::Success &e) {  // --help
        // Help arrives as an exception as well; exit() prints it and returns the status for
        // success. The clauses go from the derived classes to ParseError, their common base, which
        // would otherwise catch them all.
        return app.exit(e);
    } catch (const CLI::ExtrasError &e) {
        std::vector<std::string> rest = app.remaining();
        // A leftover word is called an unknown subcommand only when no subcommand was recognised
        // and it does not look like an option; otherwise the parser's message fits better.
        if (app.get_subcommands().empty() && !rest.empty() && rest.front()[0] != '-')
            fail(dslrmgmt::kExitUsage, "unknown subcommand '" + rest.front() + "' (see --help)");
        fail(dslrmgmt::kExitUsage, e.what());
    } catch (const CLI::RequiredError &e) {
        // The parse stopped early, but the commands met so far are marked as parsed, so the
        // message can name the command that lacks something.
        std::string missing = missing_message(parsed.given());
        fail(dslrmgmt::kExitUsage, missing.empty() ? e.what() : missing);
    } catch (const CLI::ParseError &e) {
        fail(dslrmgmt::kExitUsage, e.what());
    }

    // Dereferenced without a check because the parser has already limited the name to the two
    // models.
    a.model = *model::parse_model(a.model_name);
    // The options have defaults, so their values do not show whether they were given; count()
    // does. The list is kept in the session options and used for the conflict with --attach below.
    for (const char *name : {"--profile", "--loop-length", "--time-scale"})
        if (app.get_option(name)->count() > 0) a.session.device_options_given.push_back(name);
    if (a.session.attach_only && !a.session.device_options_given.empty())
        fail(dslrmgmt::kExitUsage, dsltools::word_list(a.session.device_options_given, " and ") +
                                       (a.session.device_options_given.size() == 1 ? " shapes" : " shape") +
                                       " the in-process device, which --attach never starts");
    a.session.device.profiles[0] = profile;
    a.session.device.loop_m[0] = loop;
    a.session.device.time_scale = time_scale;
    std::string error;
    // Checks the values put together just above, so a wrong profile or length is reported as a
    // usage error before any session exists.
    if (!linemodel::Device::check(a.session.device, &error)) fail(dslrmgmt::kExitUsage, error);
    // When the reader of the output goes away, a write then fails with an error that flush_output
    // can report, instead of a signal ending the process before the session is closed.
    signal(SIGPIPE, SIG_IGN);

    const Command *command = parsed.given();
    // Declared outside the try block so that the handlers below can still close it.
    Session session;
    try {
        // What can be refused without the device is refused first.
        if (command && command->check) command->check(a);

        session.open(a.session);
        // The status is kept until the output has been flushed and the session closed, because
        // either can still turn a successful command into a failure.
        int status = command ? command->run(session, a) : cmd_all(session, a);
        std::string output_error;
        // Flushed before the session is closed, and its result is judged after that, so that a
        // full disk or a closed pipe does not keep the session from ending in order.
        bool output_ok = dsltools::flush_output(&output_error);
        std::string log_error = session.close();
        // When both went wrong, the output error is the one reported, since fail does not return.
        if (!output_ok) fail(dslrmgmt::kExitEnvironment, output_error);
        if (!log_error.empty()) fail(dslrmgmt::kExitEnvironment, log_error);
        return status;
    } catch (const Failure &f) {
        // Whatever close reports here is dropped: the failure that led here is the one the user
        // needs. The same goes for the handler below.
        session.close();
        fail(f.status, f.message);
    } catch (const std::exception &e) {
        session.close();
        fail(dslrmgmt::kExitFailed, e.what());
    }
}
