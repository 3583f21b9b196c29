// The exit statuses of both tools: one set, so a script handles them alike.
#ifndef DSLTOOLS_EXIT_STATUS_H
#define DSLTOOLS_EXIT_STATUS_H

#include <cerrno>
#include <iterator>
#include <string>

namespace dsltools {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitUnreachable = 3;
constexpr int kExitEnvironment = 4;

// What each status means, as the help and the man page list it: one row per
// status, in the order of the numbers.
struct ExitStatus {
    int code;
    const char *meaning;
};
inline constexpr ExitStatus kExitStatuses[] = {
    {.code = kExitOk, .meaning = "success"},
    {.code = kExitFailed, .meaning = "an operation failed: a KPI document not delivered, a driver configuration not applied, a simulator not stopped"},
    {.code = kExitUsage, .meaning = "the command line is wrong: an unknown command, option, field or name, or a value out of range"},
    {.code = kExitUnreachable, .meaning = "the simulated device is unreachable or gone: no simulator serves the runtime directory, or it stopped answering"},
    {.code = kExitEnvironment, .meaning = "the environment: the runtime directory (its owner, its mode, a symbolic link), permissions, a file or log that cannot be written, a full disk"},
};
constexpr bool exit_statuses_in_order() {
    int next = 0;
    for (const ExitStatus &s : kExitStatuses)
        if (s.code != next++) return false;
    return true;
}
static_assert(exit_statuses_in_order() && std::size(kExitStatuses) == kExitEnvironment + 1,
              "one row per exit status, numbered from 0");

// A full disk (or a quota reached) is the environment's, whatever step met
// it: kExitEnvironment, with the system's own words.
inline bool disk_full(int e) { return e == ENOSPC || e == EDQUOT; }

// The statuses as the help and the man page list them: "Exit status:",
// then "  N  meaning" a line each.
inline std::string exit_status_help() {
    std::string out = "Exit status:\n";
    for (const ExitStatus &s : kExitStatuses) out += "  " + std::to_string(s.code) + "  " + s.meaning + "\n";
    return out;
}

}  // namespace dsltools

#endif
