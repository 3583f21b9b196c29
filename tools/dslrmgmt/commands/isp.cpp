// The ISP line parameters: isp get shows them with what each means, isp set
// changes them where a DSL manager keeps the change.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <thread>

#include "command.h"
#include "dslhost.h"
#include "dslremotemgmt.h"
#include "isp_fields.h"
#include "numbers.h"
#include "words.h"

namespace dslrmgmt {
namespace {

// Filled by the command-line parser, then turned into g_changes by the command's check.
std::vector<std::string> g_assignments;  // isp set NAME=VALUE ...

std::string isp_names() {
    std::vector<std::string> names;
    for (const linemodel::IspField &f : linemodel::kIspFields) names.push_back(f.name);
    return dsltools::word_list(names, ", ");
}

// "-60 to 250 (0.1 dB)"; "any 32-bit word" for a bit map.
std::string isp_range(const linemodel::IspField &f) {
    if (f.min == 0 && f.max == UINT32_MAX) return "any 32-bit word";
    return std::to_string(f.min) + " to " + std::to_string(f.max) + f.unit;
}

// What a value means to the DSL manager, as the simulated one reads it
// (ds_margin_offset is signed tenths of a dB); ctl_bits in hex; empty where
// it reads nothing into the value.
std::string isp_meaning(const linemodel::IspField &f, uint32_t v) {
    char buf[80];
    if (f.member == &DslIspParameters::ctl_bits) {
        std::snprintf(buf, sizeof buf, "0x%08" PRIX32, v);
    } else if (f.member == &DslIspParameters::ds_margin_offset) {
        // The word is read as two's complement: 4294967281 is -15 and shows as "-1.5 dB", while 15
        // shows as "+1.5 dB".
        std::snprintf(buf, sizeof buf, "%+.1f dB on the downstream target noise margin",
                      static_cast<int32_t>(v) / 10.0);
    } else if (f.member == &DslIspParameters::ds_inp) {
        std::snprintf(buf, sizeof buf, "downstream impulse-noise protection of %" PRIu32 " symbols", v);
    } else if (f.member == &DslIspParameters::rfi_mode) {
        std::snprintf(buf, sizeof buf, "RFI notching %s", v ? "on" : "off");
    } else {
        return "";
    }
    return buf;
}

// One line per field in table order, the plain unsigned word first; a field without a meaning gets
// no parentheses.
void write_isp_text(std::ostream &out, const DslIspParameters &p) {
    for (const linemodel::IspField &f : linemodel::kIspFields) {
        const uint32_t v = p.*f.member;
        const std::string meaning = isp_meaning(f, v);
        char buf[64];
        std::snprintf(buf, sizeof buf, "  %-17s %" PRIu32, f.name, v);
        out << buf << (meaning.empty() ? "" : " (" + meaning + ")") << "\n";
    }
}

// Opens a map of its own: for isp get that is the document's top level, which begins with the
// version, and for isp set it is the value under "parameters".
void write_isp_json(dsltools::json::Writer &w, const DslIspParameters &p) {
    w.open_map();
    for (const linemodel::IspField &f : linemodel::kIspFields) w.key(f.name).integer(p.*f.member);
    w.close_map();
}

// The DSL manager's configuration block as the library copies it out. The
// library leaves its output as it was when the device has no block (the
// area lost under the session), which two reads over different fillings
// tell: the command then ends as for a device that is gone, having shown
// and written nothing.
DslIspParameters read_isp(const Session &s) {
    DslIspParameters a, b;
    std::memset(&a, 0, sizeof a);
    std::memset(&b, 0xFF, sizeof b);
    dsl_remote_mgmt_isp_get_parameters(&a);
    dsl_remote_mgmt_isp_get_parameters(&b);
    if (std::memcmp(&a, &b, sizeof a) != 0)
        throw Failure{kExitUnreachable, "the DSL manager in " + s.runtime_dir() +
                                            " has no configuration block: its ISP line parameters are gone"};
    return a;
}

int cmd_isp_get(Session &s, const Args &a) {
    const DslIspParameters p = read_isp(s);
    if (a.json) {
        Document w;
        write_isp_json(w, p);
        print_json(w);
        return 0;
    }
    std::cout << "ISP line parameters\n";
    write_isp_text(std::cout, p);
    return 0;
}

// NAME=VALUE words as the ISP write takes them: each name once, each value a
// 32-bit word. The new values are those the library will store: it always
// sets the forced bits of ctl_bits.
struct IspChange {
    const linemodel::IspField *field;
    uint32_t given;  // as typed
    uint32_t value;  // as the library stores it
};
// Kept at file level because the check and the handler are separate plain functions with no other
// way to pass the result on.
std::vector<IspChange> g_changes;  // the assignments, parsed by the command's check

std::vector<IspChange> parse_isp_assignments(const std::vector<std::string> &words) {
    std::vector<IspChange> changes;
    for (const std::string &arg : words) {
        size_t eq = arg.find('=');
        if (eq == std::string::npos || eq == 0)
            throw Failure{kExitUsage, "'" + arg + "' is not NAME=VALUE"};
        std::string name = arg.substr(0, eq);
        const linemodel::IspField *f = linemodel::find_isp_field(name);
        if (!f) throw Failure{kExitUsage, "unknown field '" + name + "' (known: " + isp_names() + ")"};
        for (const IspChange &c : changes)
            if (c.field == f) throw Failure{kExitUsage, name + " is given twice"};
        uint32_t v;
        if (!dsltools::parse_u32(std::string_view(arg).substr(eq + 1), &v))
            throw Failure{kExitUsage, "'" + arg.substr(eq + 1) + "' is not a 32-bit number (" + name + ")"};
        if (!linemodel::isp_in_range(*f, v))
            throw Failure{kExitUsage, name + "=" + arg.substr(eq + 1) + " is out of its range: " + isp_range(*f) +
                                          " (nothing was written)"};
        changes.push_back({f, v, f->member == &DslIspParameters::ctl_bits ? v | DSL_ISP_CTL_BITS_FORCED : v});
    }
    return changes;
}

// The word in decimal, then a second reading of it: hexadecimal for ctl_bits, signed for the rest,
// e.g. "4294967281 (-15)".
std::string isp_value(const linemodel::IspField &f, uint32_t v) {
    char buf[40];
    if (f.member == &DslIspParameters::ctl_bits)
        std::snprintf(buf, sizeof buf, "%" PRIu32 " (0x%08" PRIX32 ")", v, v);
    else
        std::snprintf(buf, sizeof buf, "%" PRIu32 " (%" PRId32 ")", v, static_cast<int32_t>(v));
    return buf;
}

// How long isp set waits for the DSL manager to say whether its store
// holds the change (it writes the store within a few tenths of a second).
constexpr auto kStoreWait = std::chrono::seconds(5);

// Whether the DSL manager's store holds the configuration of the driver
// apply `applied` (or a later one): "" once it does, else what the user is
// told, with the exit status in *status.
std::string wait_for_store(unsigned applied, int *status) {
    auto until = std::chrono::steady_clock::now() + kStoreWait;
    auto reached = [applied](unsigned count) { return static_cast<int>(count - applied) >= 0; };
    for (;;) {
        dslhost_store_state st{};
        if (dslhost_get_store_state(&st) != 0) {
            *status = kExitUnreachable;
            return "the line has the change, but the DSL manager is gone: its store may not hold it";
        }
        if (reached(st.tried)) {
            if (reached(st.held)) return "";
            if (st.error) {
                *status = kExitEnvironment;
                return std::string("the line has the change, but the DSL manager's store does not: it cannot "
                                   "write the store (") +
                       std::strerror(st.error) +
                       "); it tries again every second, and a restart before it succeeds brings back the old values";
            }
        }
        if (std::chrono::steady_clock::now() >= until) {
            *status = kExitUnreachable;
            return "the line has the change, but the DSL manager did not say within " +
                   std::to_string(kStoreWait.count()) + " s that its store holds it";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Each field named, with its value before and after; a write that would
// change nothing is not made (the library's write applies the driver
// configuration, and the line retrains).
int cmd_isp_set(Session &s, const Args &a) {
    const std::vector<IspChange> &changes = g_changes;
    const DslIspParameters before = read_isp(s);
    bool changed = false;
    bool as_given = true;  // each value stored is the one typed
    for (const IspChange &c : changes) {
        changed |= before.*c.field->member != c.value;
        as_given &= c.given == c.value;
    }
    // The in-process device ends with the command: a change written to it
    // would be gone before the next one reads it.
    if (changed && s.embedded())
        throw Failure{kExitUnreachable,
                      "isp set needs a DSL manager that outlives the command, and none serves " + s.runtime_dir() +
                          ": start one with 'dslmgr-sim --runtime-dir " + s.runtime_dir() +
                          " --daemon', then run isp set again (nothing was written)"};
    int rc = 0;
    DslIspParameters after = before;
    if (changed) {
        DslIspParameters p = before;
        for (const IspChange &c : changes) p.*c.field->member = c.value;
        rc = dsl_remote_mgmt_isp_set_parameters(&p);
        if (s.embedded()) s.device()->apply_driver_config();
        after = read_isp(s);
    }
    // Success only once the store holds the change: the line alone loses it
    // at the manager's next start.
    int store_status = 0;
    std::string store_problem = changed && rc == 0 ? wait_for_store(dslhost_driver_applies(), &store_status) : "";
    if (a.json) {
        Document w;
        w.open_map();
        w.key("changed").boolean(changed);
        w.key("result");
        if (changed)
            w.integer(rc);
        else
            w.null();
        w.key("fields").open_array();
        for (const IspChange &c : changes)
            w.open_map()
                .key("name")
                .string(c.field->name)
                .key("given")
                .integer(c.given)
                .key("old")
                .integer(before.*c.field->member)
                .key("new")
                .integer(after.*c.field->member)
                .close_map();
        w.close_array().key("parameters");
        write_isp_json(w, after);
        w.close_map();
        print_json(w);
    } else if (!changed && as_given) {
        std::cout << "ISP line parameters unchanged: each value given is the one in force, so nothing was written "
                     "and the line does not retrain\n";
    } else if (!changed) {
        char forced[16];
        std::snprintf(forced, sizeof forced, "0x%04" PRIX32, static_cast<uint32_t>(DSL_ISP_CTL_BITS_FORCED));
        std::cout << "ISP line parameters unchanged: the library always sets the bits " << forced
                  << " of ctl_bits, and with them each value given is the one in force, so nothing was written "
                     "and the line does not retrain\n";
    } else {
        std::cout << "ISP line parameters written; the driver configuration was applied (result " << rc
                  << "), so the line retrains\n";
    }
    if (!a.json) {
        size_t width = 0;
        for (const IspChange &c : changes) width = std::max(width, std::strlen(c.field->name));
        for (const IspChange &c : changes) {
            uint32_t was = before.*c.field->member, now = after.*c.field->member;
            std::cout << "  " << c.field->name << std::string(width + 2 - std::strlen(c.field->name), ' ')
                      << isp_value(*c.field, was);
            if (was != now)
                std::cout << " -> " << isp_value(*c.field, now);
            else if (c.given != c.value)
                std::cout << " (unchanged: " << isp_value(*c.field, c.given) << " is stored as this)";
            else
                std::cout << " (unchanged)";
            std::cout << "\n";
        }
    }
    if (rc != 0) throw Failure{kExitFailed, "the driver configuration was not applied (result " + std::to_string(rc) + ")"};
    if (!store_problem.empty()) throw Failure{store_status, store_problem};
    return 0;
}

}  // namespace

CommandGroup isp_commands() {
    CommandGroup g;
    g.rows = {
        {.path = "isp", .help = "The ISP line parameters"},
        {.path = "isp get", .help = "Show them, with what each value means", .run = cmd_isp_get},
        {.path = "isp set",
         .help = "Change them: NAME=VALUE ..., each NAME once. The library writes the fields that change and applies "
                 "the driver configuration, so the line retrains; when no field changes, nothing is written. A change "
                 "needs a running dslmgr-sim (the in-process device ends with the command)",
         .options =
             [](CLI::App *c) {
                 std::string ranges;
                 for (const linemodel::IspField &f : linemodel::kIspFields)
                     ranges += std::string(ranges.empty() ? "" : ", ") + f.name + " " + isp_range(f);
                 c->add_option("assignments", g_assignments,
                               "NAME is one of " + isp_names() +
                                   "; VALUE a 32-bit word: decimal (leading zeros are decimal too; a minus sign gives "
                                   "the two's complement, down to -2147483648) or 0x hexadecimal, within the "
                                   "field's range: " + ranges)
                     ->required()
                     ->type_name("NAME=VALUE");
             },
         .check = [](const Args &) { g_changes = parse_isp_assignments(g_assignments); },
         .run = cmd_isp_set},
    };
    g.words = [](dsltools::cli::Words &w) {
        for (const linemodel::IspField &f : linemodel::kIspFields) w["NAME=VALUE"].push_back(std::string(f.name) + "=");
    };
    return g;
}

}  // namespace dslrmgmt
