// The exit statuses of both tools: one set, so a script handles them alike.
#ifndef DSLTOOLS_EXIT_STATUS_H
#define DSLTOOLS_EXIT_STATUS_H

#include <cerrno>

namespace dsltools {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;       // an operation failed: a document not delivered, a simulator not stopped
constexpr int kExitUsage = 2;        // the command line is wrong
constexpr int kExitUnreachable = 3;  // the simulated device is unreachable or gone
constexpr int kExitEnvironment = 4;  // the runtime directory, permissions, a file or log that cannot be written

// A full disk (or a quota reached) is the environment's, whatever step met
// it: kExitEnvironment, with the system's own words.
inline bool disk_full(int e) { return e == ENOSPC || e == EDQUOT; }

// The statuses as the help and the man page list them.
inline constexpr const char kExitStatusHelp[] =
    "Exit status:\n"
    "  0  success\n"
    "  1  an operation failed: a KPI document not delivered, a driver configuration not applied, a simulator "
    "not stopped\n"
    "  2  the command line is wrong: an unknown command, option, field or name, or a value out of range\n"
    "  3  the simulated device is unreachable or gone: no simulator serves the runtime directory, or it stopped "
    "answering\n"
    "  4  the environment: the runtime directory (its owner, its mode, a symbolic link), permissions, a file or "
    "log that cannot be written, a full disk\n";

}  // namespace dsltools

#endif
