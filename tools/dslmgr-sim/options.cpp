// The command line of dslmgr-sim: its options, its commands, their help
// and completion words, and the checks of a serving simulator's options.
#include <CLI/CLI.hpp>
#include <string>

#include "cli.h"
#include "device.h"
#include "profiles.h"
#include "sim.h"

namespace dslmgr_sim {

// Binds each option straight to a field of *options, so parsing fills the caller's struct and a
// field whose option is absent keeps the value it came with. A subcommand then picks the command,
// and none of them means serving. Help returns kHelp with its status in *help_status, while a
// parse error ends the program through fail(). The device options and the periods are checked
// last, for serving alone, because the other commands have returned by then.
Command parse_command_line(int argc, char **argv, Options *options, int *help_status) {
    Options &o = *options;
    CLI::App app{"The DSL manager, simulated: publishes the port blocks and the global configuration, "
                 "answers refresh requests and routes the IPC bus.",
                 kProgram};
    // Options take over these defaults at the moment they are added, so this has to stand before
    // the first add_option. It makes the help show each field's initial value as the default.
    app.option_defaults()->always_capture_default();
    app.add_option("--runtime-dir", o.runtime_dir,
                   "Where the shared memory, the sockets and the files live (default: $DSLSIM_DIR, "
                   "$XDG_RUNTIME_DIR/dslsim or /tmp/dslsim-<uid>)")
        ->type_name("DIR")
        ->check(dsltools::cli::not_empty());
    app.add_option("-p,--profile", o.device.profiles[0], "Line on port 0: " + linemodel::profile_names())
        ->type_name("PROFILE");
    app.add_option("--port1-profile", o.device.profiles[1], "Line on port 1 (its trained mode is the bonding status)")
        ->type_name("PROFILE");
    app.add_option("-l,--loop-length", o.device.loop_m[0], "Loop length of port 0 in metres (0: the profile's own)");
    app.add_option("--port1-loop-length", o.device.loop_m[1], "Loop length of port 1 in metres");
    app.add_option("-t,--time-scale", o.device.time_scale,
                   "Simulated seconds per second: 8640 runs a day in 10 s; 0 freezes the lines")
        ->check(dsltools::cli::finite_number(0, 1e7));
    // The empty default_str replaces the captured initial value in the help, since the description
    // states the default in words.
    app.add_option("--uptime", o.device.uptime_hours,
                   "Hours the manager has been up at the start, the history it has (0 starts empty and fills as "
                   "time runs). Default: up since 04:13 six days back, 140 to 164 hours by the time of day, so that "
                   "its history fills the week's seven day slots")
        ->check(dsltools::cli::finite_number(0, 24 * 365))
        ->default_str("");
    app.add_option("--seed", o.device.seed, "Seed of the lines' events");
    app.add_option("--clock-step", o.device.clock_step,
                   "Step the clock instead of running it: each update moves it on by this many simulated "
                   "seconds, however long it took (0: the time scale runs it)")
        ->check(dsltools::cli::finite_number(0, 24 * 3600));
    app.add_option("--run-for", o.device.run_hours, "Simulated hours after which the clock stands still (0: never)")
        ->check(dsltools::cli::finite_number(0, 1e9));
    // The option's handle is kept because the value alone cannot tell an explicit 10 from the
    // initial 10. With --time-scale 60 and no --update-period, count() is 0 and the period becomes
    // 1; with --update-period 10 as well, count() is 1 and 10 stays.
    auto *update = app.add_option("--update-period", o.update_period,
                                  "Seconds between the manager's own updates (0: only when a reader asks; "
                                  "default 10, or 1 when the time scale is above 1 or the clock steps)")
                      ->check(dsltools::cli::finite_number(0, 1e9));
    app.add_option("--kpi-period", o.kpi_period, "Seconds between KPI_PRE_INFORM_NOTIFY notifications (0: on request only)")
        ->check(dsltools::cli::finite_number(0, 1e9));
    app.add_option("--answer-delay-ms", o.answer_delay_ms, "Delay of each answer to a refresh request");
    app.add_flag("--ata-mode", o.device.ata_mode, "The device works in ATA mode (its DSL line unused)");
    app.add_option("--kpi-log", o.kpi_log, "File that records each message for the receiver KPI (default: in the runtime directory)")
        ->type_name("FILE")
        ->check(dsltools::cli::not_empty());
    app.add_option("--kpi-hourly", o.kpi_hourly,
                   "Send KPI_PRE_INFORM_NOTIFY as each simulated hour begins, hold the lines still until its "
                   "document is back, and record port 0's history as it stood in this file")
        ->type_name("FILE")
        ->check(dsltools::cli::not_empty());
    app.add_option("--store", o.store, "File that keeps the configuration store's calls and the ISP configuration (default: in the runtime directory)")
        ->type_name("FILE")
        ->check(dsltools::cli::not_empty());
    app.add_option("--pid-file", o.pid_file, "Pid file (default: in the runtime directory)")->type_name("FILE")
        ->check(dsltools::cli::not_empty());
    app.add_flag("-d,--daemon", o.daemon, "Serve in the background; returns once serving");
    app.add_option("--log-file", o.log_file, "Output of the background process (default: in the runtime directory)")
        ->type_name("FILE")
        ->check(dsltools::cli::not_empty());
    app.add_flag("-q,--quiet", o.quiet, "Do not print each KPI message");
    app.require_subcommand(0, 1);
    // Lets an option of the main program follow the subcommand, as in "dslmgr-sim stop
    // --runtime-dir DIR". Subcommands inherit the setting when they are created, so it must come
    // before add_subcommand.
    app.fallthrough();
    auto *notify = app.add_subcommand("notify", "Send KPI_PRE_INFORM_NOTIFY through a running simulator");
    auto *stop = app.add_subcommand("stop", "Stop the simulator that serves the runtime directory");
    auto *list = app.add_subcommand("profiles", "List the line profiles");
    dsltools::cli::Words words;
    // The key is the type name that both profile options carry; a new option that takes a profile
    // needs the same type_name.
    for (const linemodel::Profile &p : linemodel::profiles()) words["PROFILE"].push_back(p.name);
    dsltools::cli::setup(app, kProgram, &words);
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success &e) {  // --help
        // exit() prints the help text and returns its status. On 0 the output is flushed too, so
        // help that could not be written ends in a failure instead of a success.
        int status = app.exit(e);
        *help_status = status == 0 ? finish_output() : status;
        return Command::kHelp;
    } catch (const CLI::ParseError &e) {
        // fail() does not return, so nothing below runs on a half-parsed command line, and the
        // status is kExitUsage rather than the library's own code for the error.
        fail(kExitUsage, e.what());
    }

    // These return before the device check, so a profile or loop length that would stop a serving
    // simulator does not stop them.
    if (list->parsed()) return Command::kProfiles;
    if (notify->parsed()) return Command::kNotify;
    if (stop->parsed()) return Command::kStop;

    std::string error;
    if (!linemodel::Device::check(o.device, &error)) fail(kExitUsage, error);
    // Scaled or stepped time: the history should move while one watches it.
    if (update->count() == 0 && (o.device.time_scale > 1 || o.device.clock_step > 0)) o.update_period = 1;
    if (o.update_period < 0 || o.kpi_period < 0) fail(kExitUsage, "periods cannot be negative");
    return Command::kServe;
}

}  // namespace dslmgr_sim
