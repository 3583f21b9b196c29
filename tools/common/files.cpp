#include "files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace dsltools {

bool read_file(const std::string &path, std::string *text, std::string *error) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        int e = errno;
        if (error) *error = path + ": " + std::strerror(e);
        errno = e;
        return false;
    }
    *text = read_all(fd);
    close(fd);
    return true;
}

bool write_file(const std::string &path, const std::string &text, std::string *error) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    int e = 0;
    if (fd < 0) {
        e = errno;
    } else {
        for (size_t done = 0; done < text.size() && !e;) {
            ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0)
                e = n < 0 ? errno : ENOSPC;
            else
                done += static_cast<size_t>(n);
        }
        if (close(fd) != 0 && !e) e = errno;
    }
    if (e) {
        *error = "cannot write " + path + ": " + std::strerror(e);
        errno = e;
        return false;
    }
    return true;
}

bool flush_output(std::string *error) {
    errno = 0;
    std::cout.flush();
    int e = errno;
    if (std::fflush(stdout) != 0) e = errno;
    if (!std::ferror(stdout) && std::cout) return true;
    *error = std::string("cannot write the output: ") + std::strerror(e ? e : EIO);
    return false;
}

std::string read_all(int fd) {
    std::string text;
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            text.append(buf, static_cast<size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return text;
        }
    }
}

}  // namespace dsltools
