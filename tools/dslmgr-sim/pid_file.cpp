/*
 * Writes and reads a small text file that names a process and its runtime directory, and answers
 * from /proc whether a process runs, what it is called and whether it holds a given socket. The
 * /proc checks keep no state: each call reads afresh, so an answer can be out of date as soon as
 * it is returned. The socket check goes in two steps, from the path to an inode in /proc/net/unix,
 * then from that inode to a link in the process's fd directory.
 */
#include "pid_file.h"

#include <dirent.h>
#include <limits.h>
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

// The inode of the listening UNIX socket bound at path, or 0.
unsigned long socket_inode(const std::string &path) {
    std::string table;
    if (!dsltools::read_file("/proc/net/unix", &table)) return 0;
    std::istringstream in(table);
    std::string line;
    std::getline(in, line);  // the heading
    while (std::getline(in, line)) {
        // Num RefCount Protocol Flags Type St Inode Path
        std::istringstream fields(line);
        std::string num, refs, protocol, flags, type, state, bound;
        unsigned long inode = 0;
        if (!(fields >> num >> refs >> protocol >> flags >> type >> state >> inode)) continue;
        // An unbound socket has no path column, which leaves bound empty.
        std::getline(fields >> std::ws, bound);
        if (bound == path && flags == "00010000") return inode;  // __SO_ACCEPTCON: listening
    }
    return 0;
}

}  // namespace

bool holds_socket(pid_t pid, const std::string &socket_path) {
    unsigned long inode = socket_inode(socket_path);
    if (!inode) return false;
    std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    DIR *d = opendir(fds.c_str());
    if (!d) return false;
    std::string want = "socket:[" + std::to_string(inode) + "]";
    bool found = false;
    while (struct dirent *e = readdir(d)) {
        // readlink adds no terminator; the zeroed buffer and the byte held back supply it.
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

}  // namespace dslmgr_sim
