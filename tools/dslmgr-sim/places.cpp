// Where dslmgr-sim keeps its files: the runtime directory, and each file
// in it unless the user named another.
#include <string>

#include "dslhost.h"
#include "files.h"
#include "runtime_dir.h"
#include "sim.h"

namespace dslmgr_sim {

// The runtime directory, or the end of the program with the reason.
std::string runtime_dir_or_fail(const Options &o, bool create) {
    std::string dir, error;
    switch (linemodel::use_runtime_dir(o.runtime_dir, create, &dir, &error)) {
    case linemodel::DirProblem::None: return dir;
    case linemodel::DirProblem::Missing: fail(kExitUnreachable, error);
    case linemodel::DirProblem::Unusable: fail(kExitEnvironment, error);
    }
    fail(kExitEnvironment, error);
}

// A file of the simulator: the one the user named, else `leaf` in the
// runtime directory, through the descriptor it was checked on.
bool place_file(const std::string &given, const std::string &dir, const char *leaf, dsltools::FilePlace *out,
                std::string *error) {
    if (!given.empty()) return out->open(given, error);
    *out = dsltools::FilePlace(dslhost_runtime_dir_fd(), leaf, dir + "/" + leaf);
    return true;
}

}  // namespace dslmgr_sim
