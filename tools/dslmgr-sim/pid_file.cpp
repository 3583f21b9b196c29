#include "pid_file.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "files.h"
#include "numbers.h"

namespace dslmgr_sim {

bool write_pid_file(const dsltools::FilePlace &place, const PidFile &p, std::string *error,
                    dsltools::FileId *written) {
    std::string text = std::to_string(p.pid) + "\nruntime_dir " + p.runtime_dir + "\n";
    return dsltools::replace_file_in(place.dir(), place.leaf(), "the pid file " + place.shown(), text, error, written);
}

bool read_pid_file(const dsltools::FilePlace &place, PidFile *p) {
    std::string text, error;
    if (!dsltools::read_file_in(place.dir(), place.leaf(), place.shown(), 4096, &text, &error)) {
        // Relies on errno as the failed read left it, so no other call may come between the two.
        if (errno != ENOENT && errno != EACCES) errno = EINVAL;
        return false;
    }
    std::istringstream in(text);
    std::string first, word;
    uint32_t pid = 0;
    // Digits alone pass: "0x10" and "-5", which isp set takes through the same parser, are refused
    // here. The upper bound keeps the cast to pid_t positive, and 0 would mean the caller's own
    // process group to kill().
    if (!std::getline(in, first) || !dsltools::parse_u32(first, &pid) || pid == 0 || pid > INT32_MAX ||
        first.find_first_not_of("0123456789") != std::string::npos) {
        errno = EINVAL;
        return false;
    }
    p->pid = static_cast<pid_t>(pid);
    p->runtime_dir.clear();
    // The second line is optional: without it the read still succeeds and runtime_dir stays empty.
    // The rest of the line is taken whole, so a directory with spaces survives.
    if (in >> word && word == "runtime_dir") {
        std::getline(in >> std::ws, p->runtime_dir);
    }
    return true;
}

bool process_runs(pid_t pid) {
    std::string stat;
    if (!dsltools::read_file("/proc/" + std::to_string(pid) + "/stat", &stat)) return false;
    // "pid (comm) S ...": the state follows the name, which may hold anything.
    size_t close = stat.rfind(')');
    // In "12 (a) b) S 1" the last ')' is the one before " S", so the state is two characters on.
    if (close == std::string::npos || close + 2 >= stat.size()) return false;
    char state = stat[close + 2];
    return state != 'Z' && state != 'X';
}

std::string process_name(pid_t pid) {
    std::string name;
    if (!dsltools::read_file("/proc/" + std::to_string(pid) + "/comm", &name)) return "";
    while (!name.empty() && name.back() == '\n') name.pop_back();
    return name;
}

namespace {

// Whether the process's descriptor `fd` is the directory `dir` is: the same
// file, whatever names it has now.
bool same_directory(pid_t pid, unsigned long fd, const struct stat &dir) {
    struct stat st {};
    std::string path = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_dev == dir.st_dev && st.st_ino == dir.st_ino;
}

// Whether the process holds the socket of that inode.
bool holds_inode(pid_t pid, unsigned long inode) {
    std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    DIR *d = opendir(fds.c_str());
    if (!d) return false;
    std::string want = "socket:[" + std::to_string(inode) + "]";
    bool found = false;
    while (struct dirent *e = readdir(d)) {
        char target[64] = {};
        ssize_t n = readlink((fds + "/" + e->d_name).c_str(), target, sizeof target - 1);
        if (n > 0 && want == target) {
            found = true;
            break;
        }
    }
    closedir(d);
    return found;
}

}  // namespace

// A manager binds its sockets through its runtime directory's descriptor
// ("/proc/self/fd/N/bus.sock"), and the kernel lists a socket by the name it
// was bound to: so the process serves `dir` when it listens on a socket bound
// through a descriptor N of its own that is this very directory. That holds
// after the directory is renamed, and fails for one that serves another.
bool holds_socket(pid_t pid, int dir, const char *leaf) {
    struct stat st {};
    if (fstat(dir, &st) != 0) return false;
    std::string table;
    if (!dsltools::read_file("/proc/net/unix", &table)) return false;
    std::istringstream in(table);
    std::string line;
    std::getline(in, line);  // the heading
    const std::string tail = std::string("/") + leaf;
    while (std::getline(in, line)) {
        // Num RefCount Protocol Flags Type St Inode Path
        std::istringstream fields(line);
        std::string num, refs, protocol, flags, type, state, bound;
        unsigned long inode = 0;
        if (!(fields >> num >> refs >> protocol >> flags >> type >> state >> inode)) continue;
        std::getline(fields >> std::ws, bound);
        if (flags != "00010000") continue;  // __SO_ACCEPTCON: listening
        unsigned long fd = 0;
        int used = 0;
        if (bound.size() <= tail.size() || bound.compare(bound.size() - tail.size(), tail.size(), tail) != 0) continue;
        bound.resize(bound.size() - tail.size());
        if (std::sscanf(bound.c_str(), "/proc/self/fd/%lu%n", &fd, &used) != 1 ||
            static_cast<size_t>(used) != bound.size())
            continue;
        if (same_directory(pid, fd, st) && holds_inode(pid, inode)) return true;
    }
    return false;
}

}  // namespace dslmgr_sim
