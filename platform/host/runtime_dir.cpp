// The runtime directory: where the sockets, the store's log and (by name) the
// shared-memory object of one simulated device live.
//
// It is private to its user: created 0700, and an existing one is used only
// when it is a real directory (not a symbolic link) owned by this user, with
// full access for the owner and none for group or other. Anything else is
// refused, since a directory that others can write would let them plant
// sockets that the platform talks to.
//
// It is opened once, at the check, and the check is made on that handle.
// Files inside it are opened relative to the handle, never following a link,
// so a directory renamed away and replaced after the check is not the one
// written to.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "host_internal.h"

namespace {

std::mutex g_mu;
char g_override[PATH_MAX];  // from dslhost_set_runtime_dir
char g_resolved[PATH_MAX];  // the checked, canonical directory; "" until checked
int g_dirfd = -1;           // the checked directory, open while g_resolved is set
int g_error;                // errno of the last failed check
int g_claim_fd = -1;        // the claim's lock file, while this process holds it

void default_dir(char *out, size_t cap) {
    const char *env = std::getenv("DSLSIM_DIR");
    if (env && *env) {
        std::snprintf(out, cap, "%s", env);
        return;
    }
    const char *xdg = std::getenv("XDG_RUNTIME_DIR");
    // As the tools settle it: only an $XDG_RUNTIME_DIR that does not exist
    // leaves the default.
    struct stat st {};
    if (xdg && *xdg && (lstat(xdg, &st) == 0 || errno != ENOENT)) {
        std::snprintf(out, cap, "%s/dslsim", xdg);
        return;
    }
    std::snprintf(out, cap, "/tmp/dslsim-%u", static_cast<unsigned>(geteuid()));
}

// `dir` without trailing slashes: "link/" would make the opens below
// follow the link.
std::string without_trailing_slashes(const char *dir) {
    std::string d(dir);
    while (d.size() > 1 && d.back() == '/') d.pop_back();
    return d;
}

// Creates `dir` 0700 if missing, then opens it without following links and
// checks the open directory itself. Writes its canonical path to `out`. The
// descriptor, or -1 with errno.
int make_safe(const char *given, char *out) {
    std::string dir = without_trailing_slashes(given);
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return -1;
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    int e = 0;
    if (fstat(fd, &st) != 0)
        e = errno;
    else if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0 ||
             (st.st_mode & S_IRWXU) != S_IRWXU)
        e = EPERM;
    // The canonical name of the open directory itself, for the socket paths
    // and messages.
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    if (!e && !realpath(self, out) && !realpath(dir.c_str(), out)) e = errno;
    if (e) {
        close(fd);
        errno = e;
        return -1;
    }
    return fd;
}

// Under g_mu.
void forget_locked() {
    g_resolved[0] = '\0';
    if (g_dirfd >= 0) close(g_dirfd);
    g_dirfd = -1;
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
    int fd = make_safe(dir, canon);
    if (fd < 0) {
        g_error = errno;
        return -1;
    }
    std::memcpy(g_resolved, canon, sizeof canon);
    g_dirfd = fd;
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

int runtime_dir_fd() {
    std::lock_guard<std::mutex> lock(g_mu);
    if (resolve_locked() != 0) {
        errno = g_error;
        return -1;
    }
    return g_dirfd;
}

// A socket's address is a path, looked up again at each bind and connect.
// Through the descriptor's name in /proc the lookup starts at the directory
// that was opened and checked: one renamed away and replaced since (by a user
// who can write its parent) is not the one bound or reached. fchdir would do
// the same for the whole process, not for one call of one thread.
std::string runtime_fd_path(const char *leaf) {
    int dir = runtime_dir_fd();
    if (dir < 0) return {};
    return "/proc/self/fd/" + std::to_string(dir) + "/" + leaf;
}

// The object's name is in the directory's file kAreaNameFile, one line; the
// name has a random part, so that nobody can take it before the manager.
std::string area_name() {
    int dir = runtime_dir_fd();
    if (dir < 0) return {};
    int fd = openat(dir, kAreaNameFile, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    char buf[80] = {};
    struct stat st {};
    ssize_t n = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? read(fd, buf, sizeof buf - 1) : -1;
    close(fd);
    std::string name(buf, n > 0 ? static_cast<size_t>(n) : 0);
    if (!name.empty() && name.back() == '\n') name.pop_back();
    // Only a name of the forms the area makes: a sealed memory file of the
    // manager's process ("/proc/PID/fd/N"), or "/dslsim-" and hex digits.
    bool sound = (name.rfind("/dslsim-", 0) == 0 && name.size() > 8 && name.size() < 64 &&
                  name.find_first_not_of("0123456789abcdef-", 8) == std::string::npos) ||
                 is_memory_file_name(name);
    if (!sound) {
        errno = ENOENT;
        return {};
    }
    return name;
}

bool is_memory_file_name(const std::string &name) {
    unsigned long pid = 0, fd = 0;
    int used = 0;
    return name.size() < 48 && std::sscanf(name.c_str(), "/proc/%lu/fd/%lu%n", &pid, &fd, &used) == 2 &&
           static_cast<size_t>(used) == name.size() && pid > 0 &&
           name == "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
}

std::string new_area_name() {
    std::string dir = runtime_dir();
    if (dir.empty()) return {};
    uint64_t r = 0;
    if (getrandom(&r, sizeof r, 0) != static_cast<ssize_t>(sizeof r)) r ^= timer_ms() * 0x9e3779b97f4a7c15ull ^ getpid();
    char name[64];
    std::snprintf(name, sizeof name, "/dslsim-%016llx-%016llx", static_cast<unsigned long long>(fnv1a(dir.c_str())),
                  static_cast<unsigned long long>(r));
    return name;
}

int publish_area_name(const std::string &name) {
    int dir = runtime_dir_fd();
    if (dir < 0) return -1;
    return replace_in_dir(dir, kAreaNameFile, name + "\n");
}

void unpublish_area_name(const std::string &name) {
    if (area_name() != name) return;
    int dir = runtime_dir_fd();
    if (dir >= 0) unlinkat(dir, kAreaNameFile, 0);
}

int replace_in_dir(int dir, const char *leaf, const std::string &text) {
    std::string tmp = std::string(leaf) + ".tmp";
    int fd = -1;
    for (int attempt = 0; attempt < 2 && fd < 0; ++attempt) {
        fd = openat(dir, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST && attempt == 0) unlinkat(dir, tmp.c_str(), 0);  // left by a crash
    }
    if (fd < 0) return -1;
    bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    int e = errno;
    if (close(fd) != 0 && written) {
        written = false;
        e = errno;
    }
    if (!written || renameat(dir, tmp.c_str(), dir, leaf) != 0) {
        if (written) e = errno;
        unlinkat(dir, tmp.c_str(), 0);
        errno = e ? e : EIO;
        return -1;
    }
    return 0;
}

}  // namespace dslhost

extern "C" int dslhost_set_runtime_dir(const char *dir) {
    if ((dir && !*dir) || (dir && std::strlen(dir) >= PATH_MAX)) {
        errno = EINVAL;
        return -1;
    }
    std::lock_guard<std::mutex> lock(g_mu);
    std::snprintf(g_override, sizeof g_override, "%s", dir ? dir : "");
    forget_locked();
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

namespace {

// The pid that a claim's lock file names, or 0.
long claim_holder(int fd) {
    char buf[32] = {};
    ssize_t n = pread(fd, buf, sizeof buf - 1, 0);
    if (n <= 0) return 0;
    char *end = nullptr;
    long pid = std::strtol(buf, &end, 10);
    return pid > 0 && pid <= INT32_MAX && (*end == '\n' || *end == '\0') ? pid : 0;
}

// Under g_mu. Opens the claim's lock file, refusing anything but a regular
// file of this user; -1 with errno.
int open_claim_locked() {
    int fd = openat(g_dirfd, dslhost::kClaimFile, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        close(fd);
        errno = EPERM;
        return -1;
    }
    return fd;
}

// Whether fd is still the file the directory holds as the lock file: the
// holder removes it as it releases, and a lock taken on a removed file
// claims nothing.
bool still_the_claim_file(int fd) {
    struct stat held {}, named {};
    return fstat(fd, &held) == 0 && fstatat(g_dirfd, dslhost::kClaimFile, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

}  // namespace

extern "C" int dslhost_claim_runtime_dir(int timeout_ms, long *holder) {
    if (holder) *holder = 0;
    std::lock_guard<std::mutex> lock(g_mu);
    if (g_claim_fd >= 0) return 0;
    if (resolve_locked() != 0) {
        errno = g_error;
        return -1;
    }
    uint64_t deadline = dslhost::timer_ms() + static_cast<uint64_t>(timeout_ms < 0 ? 0 : timeout_ms);
    for (;;) {
        int fd = open_claim_locked();
        if (fd < 0) return -1;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (still_the_claim_file(fd)) {
                g_claim_fd = fd;
                break;
            }
            close(fd);  // released and removed meanwhile: the next one is fresh
            continue;
        }
        int e = errno;
        if (e != EWOULDBLOCK && e != EINTR) {
            close(fd);
            errno = e;
            return -1;
        }
        if (dslhost::timer_ms() >= deadline) {
            if (holder) *holder = claim_holder(fd);
            close(fd);
            errno = EWOULDBLOCK;
            return -1;
        }
        close(fd);
        struct timespec t = {0, 10 * 1000 * 1000};
        nanosleep(&t, nullptr);
    }
    char text[32];
    int n = std::snprintf(text, sizeof text, "%ld\n", static_cast<long>(getpid()));
    if (ftruncate(g_claim_fd, 0) != 0 || pwrite(g_claim_fd, text, static_cast<size_t>(n), 0) != n) {
        // The pid is for messages only; the lock is what counts.
    }
    return 0;
}

extern "C" void dslhost_release_runtime_dir(void) {
    std::lock_guard<std::mutex> lock(g_mu);
    if (g_claim_fd < 0) return;
    // Removed while still locked, so that nobody takes a lock on it after.
    if (g_dirfd >= 0 && still_the_claim_file(g_claim_fd)) unlinkat(g_dirfd, dslhost::kClaimFile, 0);
    close(g_claim_fd);
    g_claim_fd = -1;
}

extern "C" int dslhost_runtime_dir_fd(void) { return dslhost::runtime_dir_fd(); }

extern "C" int dslhost_remove_leftovers(void) {
    {
        std::lock_guard<std::mutex> lock(g_mu);
        if (g_claim_fd < 0) {
            errno = EPERM;
            return -1;
        }
    }
    int dir = dslhost::runtime_dir_fd();
    if (dir < 0) return -1;
    // Only a socket that refuses connections is stale: nobody listens on it.
    // One that takes them, or fails them for another reason (a listener of
    // another type, of another user), is somebody's; and a manager that still
    // listens (its claim's lock file removed under it) keeps its area too.
    const char *stale[2] = {};
    unsigned n_stale = 0;
    bool live = false;
    for (const char *leaf : {dslhost::kEventSocket, dslhost::kBusSocket}) {
        struct stat st {};
        if (fstatat(dir, leaf, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISSOCK(st.st_mode) || st.st_uid != geteuid()) continue;
        int probe = dslhost::connect_seqpacket(leaf);
        if (probe >= 0) close(probe);
        if (probe < 0 && errno == ECONNREFUSED)
            stale[n_stale++] = leaf;
        else if (probe >= 0 || errno != ENOENT)
            live = true;
    }
    if (live) return 0;
    int removed = 0;
    for (unsigned i = 0; i < n_stale; ++i)
        if (unlinkat(dir, stale[i], 0) == 0) ++removed;
    std::string name = dslhost::area_name();
    if (!name.empty() && dslhost::is_memory_file_name(name)) {
        // A memory file ends with the last process that holds it: only its
        // name is left, unless that process still holds it.
        int held = open(name.c_str(), O_RDONLY | O_CLOEXEC);
        if (held >= 0) {
            close(held);
            return removed;
        }
        dslhost::unpublish_area_name(name);
        ++removed;
    } else if (!name.empty()) {
        int fd = shm_open(name.c_str(), O_RDONLY | O_CLOEXEC, 0);
        struct stat st {};
        if (fd >= 0 && fstat(fd, &st) == 0 && st.st_uid == geteuid() && shm_unlink(name.c_str()) == 0) ++removed;
        if (fd >= 0) close(fd);
        dslhost::unpublish_area_name(name);
    }
    return removed;
}

extern "C" long dslhost_runtime_dir_holder(void) {
    int dir = dslhost::runtime_dir_fd();
    if (dir < 0) return 0;
    int fd = openat(dir, dslhost::kClaimFile, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return 0;
    long holder = 0;
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        if (flock(fd, LOCK_SH | LOCK_NB) == 0)
            flock(fd, LOCK_UN);
        else if (errno == EWOULDBLOCK) {
            holder = claim_holder(fd);
            if (holder == 0) holder = -1;  // claimed, its pid not yet written
        }
    }
    close(fd);
    return holder;
}
