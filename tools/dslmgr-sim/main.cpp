// dslmgr-sim: the DSL manager, simulated.
//
// Publishes the port blocks and the global configuration in the runtime
// directory's shared memory, answers the library's refresh requests, routes
// the IPC bus, sends "KPI_PRE_INFORM_NOTIFY" on a period or on request,
// records what arrives for the receiver "KPI", keeps the configuration
// store's calls and the ISP configuration in a file, and retrains its lines
// when the driver configuration is applied.
//
// This file dispatches: the command line is options.cpp's, serving
// daemon.cpp's, the background start and the stop background.cpp's, the
// other commands commands.cpp's.
#include <signal.h>

#include <cstdio>
#include <string>

#include "files.h"
#include "sim.h"

int main(int argc, char **argv) {
    using namespace dslmgr_sim;
    dsltools::guard_standard_streams();
    Options o;
    int help_status = 0;
    switch (parse_command_line(argc, argv, &o, &help_status)) {
    case Command::kHelp: return help_status;
    case Command::kProfiles: return profiles_command();
    case Command::kNotify: return notify_command(o);
    case Command::kStop: return stop_command(o);
    case Command::kServe: break;
    }

    // Signals are taken by the main loop; no thread may receive them.
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGTERM, SIGINT, SIGHUP, SIGUSR1}) sigaddset(&set, s);
    signal(SIGPIPE, SIG_IGN);

    if (o.daemon) {
        pthread_sigmask(SIG_BLOCK, &set, nullptr);
        return serve_in_background(o);
    }
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    return serve(o, [](const std::string &e) {
        if (!e.empty()) std::fprintf(stderr, "%s: %s\n", kProgram, e.c_str());
    });
}
