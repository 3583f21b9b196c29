// What the parts of dslmgr-sim share: its name and the notification it
// sends, the options of its command line, its output and how it fails, and
// the places of its files.
#ifndef DSLMGR_SIM_SIM_H
#define DSLMGR_SIM_SIM_H

#include <functional>
#include <string>

#include "device.h"
#include "dslremotemgmt.h"
#include "exit_status.h"
#include "files.h"

namespace dslmgr_sim {

constexpr const char *kProgram = "dslmgr-sim";
constexpr const char *kNotification = DSL_REMOTE_MGMT_KPI_NOTIFICATION;

using dsltools::kExitEnvironment;
using dsltools::kExitFailed;
using dsltools::kExitUnreachable;
using dsltools::kExitUsage;

struct Options {
    std::string runtime_dir;
    linemodel::DeviceOptions device;
    double update_period = 10;
    double kpi_period = 0;
    unsigned answer_delay_ms = 0;
    std::string kpi_log;
    std::string kpi_hourly;
    std::string store;
    std::string pid_file;
    std::string log_file;
    bool daemon = false;
    bool quiet = false;
    // What the output goes to, for messages about it.
    std::string output_name = "the output";
};

// ---- options.cpp: the command line --------------------------------------

// What the command line asks for; kHelp once the help or the version is
// printed.
enum class Command { kServe, kNotify, kStop, kProfiles, kHelp };

// Reads the command line into *o; after the help or the version, the status
// to end with goes to *help_status. A wrong command line, or options that no
// line can have, end the program with kExitUsage.
Command parse_command_line(int argc, char **argv, Options *o, int *help_status);

// ---- output.cpp: what the simulator says, and how it ends on a failure ----

// One line on stdout, stamped with the time, safe from any thread.
void say(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
std::string output_problem(const Options &o);
void note_problem(const std::string &what);
[[noreturn]] void fail(int status, const std::string &message);
int finish_output();

// ---- places.cpp: the runtime directory and the simulator's files ----------

std::string runtime_dir_or_fail(const Options &o, bool create);
bool place_file(const std::string &given, const std::string &dir, const char *leaf, dsltools::FilePlace *out,
                std::string *error);

// ---- daemon.cpp: the simulator serving ------------------------------------

int serve(Options &o, const std::function<void(const std::string &)> &ready);

// ---- background.cpp: the background start and the stop ------------------

int serve_in_background(Options &o);
int stop_command(Options &o);

// ---- commands.cpp: notify and profiles -----------------------------------

int notify_command(const Options &o);
int profiles_command();

}  // namespace dslmgr_sim

#endif
