// The runtime directory as the tools settle it: the one given, else the
// platform's default; a directory that cannot be used is described so that
// the user can act on it (which directory, whose it is, its mode, what is
// required).
#ifndef LINEMODEL_RUNTIME_DIR_H
#define LINEMODEL_RUNTIME_DIR_H

#include <string>

namespace linemodel {

enum class DirProblem {
    None,
    Missing,   // it does not exist, and was not to be created
    Unusable,  // wrong owner or mode, a symbolic link, not a directory, cannot be created
};

// Settles the runtime directory: `dir` when given, else $DSLSIM_DIR, else
// $XDG_RUNTIME_DIR/dslsim (while $XDG_RUNTIME_DIR exists; one that cannot
// be used is a problem, not a reason to go elsewhere), else
// /tmp/dslsim-<uid>. A missing directory is
// created (0700) only when `create` is true. The directory in force goes to
// *where; a problem comes with a one-line message in *error.
DirProblem use_runtime_dir(const std::string &dir, bool create, std::string *where, std::string *error);

}  // namespace linemodel

#endif
