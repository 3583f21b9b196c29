#include "runtime_dir.h"

#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dslhost.h"

namespace linemodel {

namespace {

std::string user_name(uid_t uid) {
    struct passwd pw {};
    struct passwd *found = nullptr;
    char buf[1024];
    // A lookup that succeeds without an entry returns 0 and leaves found null, so both are tested;
    // uid 1234 without a name reads "uid (uid 1234)".
    std::string who = getpwuid_r(uid, &pw, buf, sizeof buf, &found) == 0 && found ? found->pw_name : "uid";
    return who + " (uid " + std::to_string(uid) + ")";
}

// What is wrong with an existing path as a runtime directory; empty when
// nothing is (as far as its owner and mode go).
std::string problem_of(const std::string &path, const struct stat &st) {
    if (S_ISLNK(st.st_mode)) {
        char target[PATH_MAX] = {};
        // readlink adds no terminator: the zeroed buffer and the byte held back supply it.
        ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
        return "the runtime directory " + path + " is a symbolic link" + (n > 0 ? " (to " + std::string(target) + ")" : "") +
               ": it must be a real directory, owned by you, mode 0700";
    }
    if (!S_ISDIR(st.st_mode)) return "the runtime directory " + path + " is not a directory";
    if (st.st_uid != geteuid())
        return "the runtime directory " + path + " belongs to " + user_name(st.st_uid) + ", not to you, " +
               user_name(geteuid()) + ": use a directory of your own (--runtime-dir DIR or DSLSIM_DIR)";
    // 0750 fails the first test (050 is left), 0500 the second (write is absent); 0700 passes
    // both.
    if ((st.st_mode & 077) != 0 || (st.st_mode & S_IRWXU) != S_IRWXU) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        // Too open lets others in; too closed keeps the sockets, the log and
        // the store out.
        std::string why = (st.st_mode & 077) != 0
                              ? ""
                              : " (its owner cannot read, write or enter it: no log, socket or store can be made there)";
        return "the runtime directory " + path + " has mode " + mode + why +
               ": it must be 0700, owner only (chmod 700 " + path + ")";
    }
    return "";
}

DirProblem try_dir(const std::string &given, bool create, std::string *where, std::string *error) {
    // "DIR/link/" would be looked at through the link.
    std::string path = given;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) {
        // With create set, ENOENT passes both tests and goes on to dslhost_set_runtime_dir.
        if (errno == ENOENT && !create) {
            *error = "no DSL manager simulator runs in " + path + ": the directory does not exist";
            return DirProblem::Missing;
        }
        if (errno != ENOENT) {
            *error = "cannot use the runtime directory " + path + ": " + std::strerror(errno);
            return DirProblem::Unusable;
        }
    } else if (std::string why = problem_of(path, st); !why.empty()) {
        *error = why;
        return DirProblem::Unusable;
    }
    if (dslhost_set_runtime_dir(path.c_str()) != 0) {
        // Saved first, because the lstat below may overwrite errno.
        int e = errno;
        bool made = lstat(path.c_str(), &st) == 0;
        *error = std::string(made ? "cannot use the runtime directory " : "cannot create the runtime directory ") +
                 path + ": " + std::strerror(e);
        return DirProblem::Unusable;
    }
    *where = dslhost_runtime_dir();
    return DirProblem::None;
}

}  // namespace

DirProblem use_runtime_dir(const std::string &dir, bool create, std::string *where, std::string *error) {
    std::string fallback = "/tmp/dslsim-" + std::to_string(geteuid());
    if (!dir.empty()) return try_dir(dir, create, where, error);
    const char *env = std::getenv("DSLSIM_DIR");
    if (env && *env) return try_dir(env, create, where, error);
    const char *xdg = std::getenv("XDG_RUNTIME_DIR");
    // The directory under $XDG_RUNTIME_DIR is this user's: one that cannot be
    // used is refused with its reason, never traded silently for another
    // directory, where another device would be found. Only an
    // $XDG_RUNTIME_DIR that does not exist at all (its session has ended)
    // leaves the default.
    struct stat st {};
    if (xdg && *xdg && (lstat(xdg, &st) == 0 || errno != ENOENT))
        return try_dir(std::string(xdg) + "/dslsim", create, where, error);
    return try_dir(fallback, create, where, error);
}

}  // namespace linemodel
