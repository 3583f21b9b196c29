// dslrmgmt: what the library gives the TR-069 agent, on the command line.
//
// A host of the library linked the way the agent links it: Init, the
// getters, the KPI update, the ISP calls and Exit. Without a DSL manager
// simulator in the runtime directory it runs a simulated device of its own
// for the length of the command. The commands are the groups'
// (commands/*.cpp); this file holds the options before them and the dispatch.
#include <signal.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "cli.h"
#include "command.h"
#include "device.h"
#include "files.h"
#include "model.h"
#include "numbers.h"
#include "profiles.h"
#include "session.h"
#include "words.h"

namespace {

using dslrmgmt::Args;
using dslrmgmt::Command;
using dslrmgmt::CommandGroup;
using dslrmgmt::Failure;
using dslrmgmt::Session;
namespace model = dslrmgmt::model;

constexpr const char *kProgram = "dslrmgmt";

// The groups in the order of the help.
std::vector<CommandGroup> command_groups() {
    return {dslrmgmt::params_commands(), dslrmgmt::records_commands(), dslrmgmt::kpi_commands(),
            dslrmgmt::isp_commands(),    dslrmgmt::plot_commands(),    dslrmgmt::watch_commands(),
            dslrmgmt::metrics_commands()};
}

// The commands' places on the command line, parallel to the table's rows.
struct Parsed {
    const std::vector<Command> *commands;
    std::vector<CLI::App *> apps;

    // The deepest command given, or null for none.
    const Command *given() const {
        const Command *found = nullptr;
        for (size_t i = 0; i < apps.size(); ++i)
            if (apps[i]->parsed() && (!found || std::strlen((*commands)[i].path) > std::strlen(found->path)))
                found = &(*commands)[i];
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

Parsed add_commands(CLI::App &app, const std::vector<Command> &commands) {
    Parsed p{&commands, {}};
    for (const Command &c : commands) {
        CLI::App *parent = &app;
        std::string up = parent_path(c.path);
        for (size_t i = 0; i < p.apps.size(); ++i)
            if (!up.empty() && up == commands[i].path) parent = p.apps[i];
        CLI::App *sub = parent->add_subcommand(leaf_name(c.path), c.help);
        if (!c.run) sub->require_subcommand(1);
        if (c.options) c.options(sub);
        p.apps.push_back(sub);
    }
    return p;
}

// What the command given without what it needs is told; empty when it has
// no message of its own.
std::string missing_message(const std::vector<Command> &commands, const Command *c) {
    if (!c) return "";
    if (!c->run) {
        std::vector<std::string> subs;
        for (const Command &sub : commands)
            if (parent_path(sub.path) == c->path) subs.push_back(leaf_name(sub.path));
        return std::string(c->path) + " needs a subcommand: " + dsltools::word_list(subs);
    }
    return c->needs.empty() ? "" : std::string(c->path) + " needs " + c->needs;
}

[[noreturn]] void fail(int status, const std::string &message) {
    std::cout.flush();
    std::fprintf(stderr, "%s: %s\n", kProgram, dsltools::shown(message).c_str());
    std::exit(status);
}

}  // namespace

int main(int argc, char **argv) {
    dsltools::guard_standard_streams();
    Args a;
    std::string profile = a.session.device.profiles[0];
    unsigned loop = 0;
    double time_scale = 1;

    CLI::App app{"What the DSL remote-management library gives the TR-069 agent. Without a subcommand: "
                 "every record of the port and a KPI document.",
                 kProgram};
    app.option_defaults()->always_capture_default();
    const std::string ports = "0 to " + std::to_string(DSL_REMOTE_MGMT_MAX_PORTS - 1);
    app.add_option("--port", a.port, "DSL port: " + ports + " (TR-098 and TR-181 instance numbers are the port + 1)")
        ->check(CLI::Validator(
            [ports](std::string &text) -> std::string {
                uint32_t n = 0;
                if (dsltools::parse_u32(text, &n) && n < DSL_REMOTE_MGMT_MAX_PORTS &&
                    text.find_first_not_of("0123456789") == std::string::npos)
                    return "";
                return "'" + text + "' is not a DSL port of the device: give its number, " + ports +
                       " (instance i of a data-model path is port i - 1)";
            },
            ""))
        ->type_name("PORT");
    app.add_flag("--json", a.json, "JSON output, for scripts");
    app.add_option("--model", a.model_name,
                   "Names by this data model: tr098 (" + model::object_template(DSL_REMOTE_MGMT_PARAMS_OBJECT_WANDSL) +
                       ") or tr181 (" + model::object_template(DSL_REMOTE_MGMT_PARAMS_OBJECT_LINE) + ", " +
                       model::object_template(DSL_REMOTE_MGMT_PARAMS_OBJECT_CHANNEL) + "; " +
                       model::object_template(DSL_REMOTE_MGMT_PARAMS_OBJECT_FAST_LINE) +
                       " for a port that runs G.fast); values in its units, scaled for people")
        ->check(CLI::IsMember({"tr098", "tr181"}))
        ->type_name("MODEL");
    app.add_flag("--raw", a.vocab.raw, "The records' own field names and numbers, as the library fills them");
    app.add_option("--log", a.session.log_path, "The library's log file (default: dslrmgmt.log in the runtime directory)")
        ->type_name("FILE")
        ->check(dsltools::cli::not_empty());
    app.add_option("--runtime-dir", a.session.runtime_dir,
                   "The simulated device's directory (default: $DSLSIM_DIR, $XDG_RUNTIME_DIR/dslsim or /tmp/dslsim-<uid>)")
        ->type_name("DIR")
        ->check(dsltools::cli::not_empty());
    app.add_flag("--attach", a.session.attach_only, "Use the running dslmgr-sim only; never start a device in-process");
    app.add_option("--profile", profile, "Line on port 0 of the in-process device: " + linemodel::profile_names())
        ->type_name("PROFILE");
    app.add_option("--loop-length", loop, "Loop length of that line in metres (0: the profile's own)");
    app.add_option("--time-scale", time_scale, "Simulated seconds per second of the in-process device")
        ->check(dsltools::cli::finite_number(0, 1e7));
    app.require_subcommand(0, 1);
    app.fallthrough();
    std::vector<Command> commands;
    dsltools::cli::Words words;
    for (const CommandGroup &g : command_groups()) {
        commands.insert(commands.end(), g.rows.begin(), g.rows.end());
        if (g.words) g.words(words);
    }
    for (unsigned port = 0; port < DSL_REMOTE_MGMT_MAX_PORTS; ++port) words["PORT"].push_back(std::to_string(port));
    words["MODEL"] = {"tr098", "tr181"};
    for (const linemodel::Profile &p : linemodel::profiles()) words["PROFILE"].push_back(p.name);
    Parsed parsed = add_commands(app, commands);
    dsltools::cli::setup(app, kProgram, &words);

    // "help" and "help COMMAND ...": the help that --help prints.
    std::vector<std::string> given(argv + 1, argv + argc);
    for (size_t i = 0; i < given.size(); ++i) {
        const std::string &w = given[i];
        if (w.starts_with("-")) {
            const CLI::Option *o = w.find('=') == std::string::npos ? app.get_option_no_throw(w) : nullptr;
            if (o && o->get_items_expected_min() > 0) ++i;  // the option's value
            continue;
        }
        if (w == "help") {
            given.erase(given.begin() + static_cast<long>(i));
            if (i < given.size() && !given[i].starts_with("-") && 
                std::none_of(commands.begin(), commands.end(),
                             [&](const Command &c) { return given[i] == c.path; }))
                fail(dslrmgmt::kExitUsage, "help: no command '" + given[i] + "' (see --help)");
            given.push_back("--help");
        }
        break;
    }
    std::reverse(given.begin(), given.end());

    try {
        app.parse(given);
    } catch (const CLI::Success &e) {  // --help
        int status = app.exit(e);
        std::string output_error;
        if (!dsltools::flush_output(&output_error)) fail(dslrmgmt::kExitEnvironment, output_error);
        return status;
    } catch (const CLI::ExtrasError &e) {
        std::vector<std::string> rest = app.remaining();
        if (app.get_subcommands().empty() && !rest.empty() && rest.front()[0] != '-')
            fail(dslrmgmt::kExitUsage, "unknown subcommand '" + rest.front() + "' (see --help)");
        fail(dslrmgmt::kExitUsage, e.what());
    } catch (const CLI::RequiredError &e) {
        std::string missing = missing_message(commands, parsed.given());
        fail(dslrmgmt::kExitUsage, missing.empty() ? e.what() : missing);
    } catch (const CLI::ParseError &e) {
        fail(dslrmgmt::kExitUsage, e.what());
    }

    a.vocab.model = *model::parse_model(a.model_name);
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
    if (!linemodel::Device::check(a.session.device, &error)) fail(dslrmgmt::kExitUsage, error);
    signal(SIGPIPE, SIG_IGN);

    const Command *command = parsed.given();
    Session session;
    try {
        // What can be refused without the device is refused first.
        if (command && command->check) command->check(a);

        session.open(a.session);
        int status = command ? command->run(session, a) : dslrmgmt::show_everything(session, a);
        std::string output_error;
        bool output_ok = dsltools::flush_output(&output_error);
        std::string log_error = session.close();
        if (!output_ok) fail(dslrmgmt::kExitEnvironment, output_error);
        if (!log_error.empty()) fail(dslrmgmt::kExitEnvironment, log_error);
        return status;
    } catch (const Failure &f) {
        session.close();
        fail(f.status, f.message);
    } catch (const std::exception &e) {
        session.close();
        fail(dslrmgmt::kExitFailed, e.what());
    }
}
