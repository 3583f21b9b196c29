#include "pid_file.h"

#include <dirent.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "files.h"

namespace dslmgr_sim {

bool write_pid_file(const std::string &path, const PidFile &p, std::string *error) {
    std::string tmp = path + ".tmp";
    std::string text = std::to_string(p.pid) + "\nruntime_dir " + p.runtime_dir + "\n";
    if (!dsltools::write_file(tmp, text, error)) return false;
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        *error = "cannot write the pid file " + path + ": " + std::strerror(errno);
        unlink(tmp.c_str());
        return false;
    }
    return true;
}

bool read_pid_file(const std::string &path, PidFile *p) {
    std::string text;
    if (!dsltools::read_file(path, &text)) return false;
    std::istringstream in(text);
    std::string first, word;
    long pid = 0;
    char *end = nullptr;
    if (!std::getline(in, first) || (pid = std::strtol(first.c_str(), &end, 10)) <= 0 || *end) {
        errno = EINVAL;
        return false;
    }
    p->pid = static_cast<pid_t>(pid);
    p->runtime_dir.clear();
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
