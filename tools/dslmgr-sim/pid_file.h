// The simulator's pid file and the checks that `dslmgr-sim stop` makes
// before it signals anything: the process it names must be a dslmgr-sim
// that holds the bus socket of the runtime directory in question (found by
// the directory itself, not by its name).
//
// The file, dslmgr-sim.pid in the runtime directory:
//   PID
//   runtime_dir DIR
#ifndef DSLMGR_SIM_PID_FILE_H
#define DSLMGR_SIM_PID_FILE_H

#include <sys/types.h>

#include <string>

#include "files.h"

namespace dslmgr_sim {

struct PidFile {
    pid_t pid = -1;
    std::string runtime_dir;  // as the simulator that wrote it had it
};

// Written whole to a temporary file and renamed; the file written goes to
// *written. False with a reason.
bool write_pid_file(const dsltools::FilePlace &place, const PidFile &p, std::string *error,
                    dsltools::FileId *written);
// False with errno kept (ENOENT for none) or, for a file that is not a pid
// file (not a regular file, too long, a pid that is not one of 1 to
// 2^31 - 1), EINVAL.
bool read_pid_file(const dsltools::FilePlace &place, PidFile *p);
// Whether the process runs: it exists and is not a zombie waiting to be reaped.
bool process_runs(pid_t pid);
// The process's name as the kernel keeps it; "" when it is gone.
std::string process_name(pid_t pid);
// Whether the process listens on the socket `leaf` of the directory open
// at `dir` (the one it was bound in, by whatever name the directory has now).
bool holds_socket(pid_t pid, int dir, const char *leaf);

}  // namespace dslmgr_sim

#endif
