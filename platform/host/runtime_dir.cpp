// The runtime directory: where the sockets, the store's log and (by name) the
// shared-memory object of one simulated device live.
//
// It is private to its user: created 0700, and an existing one is used only
// when it is a real directory (not a symbolic link) owned by this user with
// no group or other access. Anything else is refused, since a directory that
// others can write would let them plant sockets that the platform talks to.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "host_internal.h"

namespace {

std::mutex g_mu;
char g_override[PATH_MAX];  // from dslhost_set_runtime_dir
char g_resolved[PATH_MAX];  // the checked, canonical directory; "" until checked
int g_error;                // errno of the last failed check

void default_dir(char *out, size_t cap) {
    const char *env = std::getenv("DSLSIM_DIR");
    if (env && *env) {
        std::snprintf(out, cap, "%s", env);
        return;
    }
    const char *xdg = std::getenv("XDG_RUNTIME_DIR");
    if (xdg && *xdg) {
        std::snprintf(out, cap, "%s/dslsim", xdg);
        return;
    }
    std::snprintf(out, cap, "/tmp/dslsim-%u", static_cast<unsigned>(geteuid()));
}

// Creates `dir` 0700 if missing, then checks it through a descriptor opened
// without following links, so the check is about the directory itself.
// Writes its canonical path to `out`. 0 or -1 with errno.
int make_safe(const char *dir, char *out) {
    if (mkdir(dir, 0700) != 0 && errno != EEXIST) return -1;
    int fd = open(dir, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    int rc = fstat(fd, &st);
    close(fd);
    if (rc != 0) return -1;
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
        errno = EPERM;
        return -1;
    }
    if (!realpath(dir, out)) return -1;
    return 0;
}

// Under g_mu.
int resolve_locked() {
    if (g_resolved[0]) return 0;
    char dir[PATH_MAX];
    if (g_override[0])
        std::snprintf(dir, sizeof dir, "%s", g_override);
    else
        default_dir(dir, sizeof dir);
    char canon[PATH_MAX];
    if (make_safe(dir, canon) != 0) {
        g_error = errno;
        return -1;
    }
    std::memcpy(g_resolved, canon, sizeof canon);
    return 0;
}

// FNV-1a, 64 bits: names the object after the directory without putting a
// path (with its slashes and length) into the object's name.
uint64_t fnv1a(const char *s) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (; *s; ++s) {
        h ^= static_cast<unsigned char>(*s);
        h *= 0x100000001b3ull;
    }
    return h;
}

}  // namespace

namespace dslhost {

std::string runtime_dir() {
    std::lock_guard<std::mutex> lock(g_mu);
    if (resolve_locked() != 0) {
        errno = g_error;
        return {};
    }
    return g_resolved;
}

std::string runtime_path(const char *leaf) {
    std::string dir = runtime_dir();
    if (dir.empty()) return {};
    return dir + "/" + leaf;
}

std::string area_name() {
    std::string dir = runtime_dir();
    if (dir.empty()) return {};
    char name[64];
    std::snprintf(name, sizeof name, "/dslsim-%016llx",
                  static_cast<unsigned long long>(fnv1a(dir.c_str())));
    return name;
}

}  // namespace dslhost

extern "C" int dslhost_set_runtime_dir(const char *dir) {
    if ((dir && !*dir) || (dir && std::strlen(dir) >= PATH_MAX)) {
        errno = EINVAL;
        return -1;
    }
    std::lock_guard<std::mutex> lock(g_mu);
    std::snprintf(g_override, sizeof g_override, "%s", dir ? dir : "");
    g_resolved[0] = '\0';
    if (resolve_locked() != 0) {
        errno = g_error;
        return -1;
    }
    return 0;
}

extern "C" const char *dslhost_runtime_dir(void) {
    std::lock_guard<std::mutex> lock(g_mu);
    if (resolve_locked() != 0) {
        errno = g_error;
        return nullptr;
    }
    // Stable until the next dslhost_set_runtime_dir.
    return g_resolved;
}
