/*
 * Reads and writes files through POSIX descriptors and reports failures as a message, in many
 * cases with errno set as well. A path goes through open_parent, which splits it into an opened
 * directory and a leaf; FilePlace holds that pair, and the functions that take a directory
 * descriptor work on the leaf relative to it. Existing files are examined through the descriptor
 * that is then read or written, so check and use concern the same file. The rest looks after the
 * standard streams: guard_standard_streams belongs before the program opens other files, and
 * flush_output after the last output.
 */
#include "files.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace dsltools {

bool read_file(const std::string &path, std::string *text, std::string *error) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Saved because building the message may change errno, which the caller may read after the
        // return.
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
    // Owns the directory's descriptor and closes it on every return below.
    FilePlace place;
    std::string why;
    if (!place.open(path, &why)) {
        if (error) *error = "cannot write " + path + ": " + why;
        return false;
    }
    int fd = open_write_in(place.dir(), place.leaf(), path, true, &why);
    if (fd < 0) {
        int e = errno;
        // Swaps one prefix for another: "cannot open out.txt: Permission denied" becomes "cannot
        // write out.txt: Permission denied". This relies on open_write_in starting each of its
        // messages with "cannot open SHOWN: ", where shown is path here; a change of that wording
        // has to be made in both places.
        if (error) *error = "cannot write " + path + ": " + why.substr(std::string("cannot open " + path + ": ").size());
        errno = e;
        return false;
    }
    int e = 0;
    for (size_t done = 0; done < text.size() && !e;) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write that takes nothing is treated as a full disk, so the loop ends instead of
        // spinning. A short write only moves done forward.
        if (n <= 0)
            e = n < 0 ? errno : ENOSPC;
        else
            done += static_cast<size_t>(n);
    }
    // Some file systems report a failed write only at close, so its result counts too, but an
    // earlier error is kept.
    if (close(fd) != 0 && !e) e = errno;
    if (e) {
        if (error) *error = "cannot write " + path + ": " + std::strerror(e);
        errno = e;
        return false;
    }
    return true;
}

namespace {

std::string reason(int e) { return std::strerror(e); }

// Device and inode together identify a file, whatever its name, for as long as it exists.
FileId id_of(const struct stat &st) {
    return {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
}

// Writes all of text; 0 or an errno.
int write_all(int fd, const std::string &text) {
    // done counts the bytes already accepted: if a write takes 4096 of 10000, the next one starts
    // at 4096 with 5904 left.
    for (size_t done = 0; done < text.size();) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : ENOSPC;
        done += static_cast<size_t>(n);
    }
    return 0;
}

}  // namespace

int open_parent(const std::string &path, std::string *leaf, std::string *error) {
    size_t slash = path.rfind('/');
    *leaf = slash == std::string::npos ? path : path.substr(slash + 1);
    // "a/b" gives the directory "a", "/b" gives "/", and a bare "b" gives ".". The case of slash 0
    // is needed because the text before it is empty.
    std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    // "a/" leaves an empty leaf. "." and ".." would lead out of the scheme of one plain name
    // inside the opened directory.
    if (leaf->empty() || *leaf == "." || *leaf == "..") {
        *error = path + " names a directory, not a file";
        errno = EISDIR;
        return -1;
    }
    int fd = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) *error = "cannot open the directory of " + path + ": " + reason(errno);
    return fd;
}

bool read_file_in(int dir, const std::string &leaf, const std::string &shown, size_t limit, std::string *text,
                  std::string *error) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    int fd = openat(dir, leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        int e = errno;
        *error = e == ELOOP ? shown + " is a symbolic link: not followed" : shown + ": " + reason(e);
        errno = e;
        return false;
    }
    struct stat st {};
    int e = 0;
    // The checks ask the open descriptor, not the name, so a file swapped in under that name after
    // the open makes no difference.
    if (fstat(fd, &st) != 0) {
        e = errno;
        *error = shown + ": " + reason(e);
    } else if (!S_ISREG(st.st_mode)) {
        e = EINVAL;
        *error = shown + " is not a regular file";
    } else if (st.st_uid != geteuid()) {
        // What this tool wrote, or will replace: another user's is not ours
        // to believe.
        e = EACCES;
        *error = shown + " is a file of another user (uid " + std::to_string(st.st_uid) + "), not read";
    } else if (static_cast<unsigned long long>(st.st_size) > limit) {
        // limit itself is allowed: with a limit of 10, a file of 10 bytes is read and one of 11 is
        // refused.
        e = EFBIG;
        *error = shown + " is larger than " + std::to_string(limit) + " bytes";
    }
    if (!e) {
        // *text stays untouched until the file has passed the checks. A read that fails later can
        // leave a part in it, so it counts only when the result is true.
        text->clear();
        char buf[4096];
        for (;;) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                e = errno;
                *error = shown + ": " + reason(e);
                break;
            }
            if (n == 0) break;
            text->append(buf, static_cast<size_t>(n));
            if (text->size() > limit) {  // it grew while read
                e = EFBIG;
                *error = shown + " is larger than " + std::to_string(limit) + " bytes";
                break;
            }
        }
    }
    close(fd);
    // Set after close, which may change errno; on success it becomes 0.
    errno = e;
    return e == 0;
}

bool replace_file_in(int dir, const std::string &leaf, const std::string &shown, const std::string &text,
                     std::string *error, FileId *written) {
    // The temporary lies in the same directory, because a rename cannot cross file systems.
    std::string tmp = leaf + ".tmp";
    struct stat old {};
    // If fstatat fails, as it does when there is no such file, there is no owner to compare and
    // the write goes on.
    if (fstatat(dir, leaf.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && old.st_uid != geteuid()) {
        *error = "cannot write " + shown + ": a file of another user (uid " + std::to_string(old.st_uid) + "), not replaced";
        errno = EACCES;
        return false;
    }
    int fd = -1;
    // The second attempt is for a leftover removed by the first. If it could not be removed, the
    // second open fails with EEXIST again and that is reported.
    for (int attempt = 0; attempt < 2 && fd < 0; ++attempt) {
        fd = openat(dir, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST && attempt == 0) {
            // Left by a crash; another user's is not ours to remove.
            struct stat left {};
            if (fstatat(dir, tmp.c_str(), &left, AT_SYMLINK_NOFOLLOW) == 0 && left.st_uid == geteuid())
                unlinkat(dir, tmp.c_str(), 0);
        }
    }
    int e = fd < 0 ? errno : write_all(fd, text);
    // Taken before the rename, which keeps the inode, so the identity also holds under the final
    // name.
    struct stat st {};
    if (fd >= 0 && !e && fstat(fd, &st) != 0) e = errno;
    if (fd >= 0 && close(fd) != 0 && !e) e = errno;
    // Reached only when writing and closing succeeded; until then the old file keeps its name and
    // content.
    if (!e && renameat(dir, tmp.c_str(), dir, leaf.c_str()) != 0) e = errno;
    if (e) {
        // With no descriptor the temporary was not created by this call, so it is left alone.
        if (fd >= 0) unlinkat(dir, tmp.c_str(), 0);
        *error = "cannot write " + shown + ": " + reason(e);
        errno = e;
        return false;
    }
    if (written) *written = id_of(st);
    return true;
}

int open_write_in(int dir, const std::string &leaf, const std::string &shown, bool truncate, std::string *error,
                  FileId *opened, bool *created) {
    // O_TRUNC is left out on purpose: it would empty an existing file before the checks below.
    // F_SETFL sets the status flags anew, which is why the fcntl at the end repeats O_APPEND.
    const int flags = O_WRONLY | O_NOFOLLOW | O_CLOEXEC | (truncate ? 0 : O_APPEND);
    int fd = -1;
    bool made = false;
    // Created, or opened as it exists; one removed between the two is tried
    // again. O_NONBLOCK: opening a FIFO must not wait for a reader.
    for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
        fd = openat(dir, leaf.c_str(), flags | O_CREAT | O_EXCL, 0600);
        if (fd >= 0) {
            made = true;
            break;
        }
        if (errno != EEXIST) break;
        fd = openat(dir, leaf.c_str(), flags | O_NONBLOCK);
        // ENOENT means that the file seen by the exclusive create has vanished since, so the loop
        // starts over, three rounds at most. Other errors are final.
        if (fd < 0 && errno != ENOENT) break;
    }
    struct stat st {};
    int e = fd < 0 ? errno : fstat(fd, &st) != 0 ? errno : 0;
    std::string why;
    // A file created here needs no checks, since O_EXCL guarantees that it is new.
    if (!e && !made) {
        // A FIFO without a reader already fails at the open with ENXIO; one with a reader gets
        // this far and is refused by its type. Character devices pass without the owner and link
        // checks.
        if (!S_ISREG(st.st_mode) && !S_ISCHR(st.st_mode)) {
            e = EINVAL;
            why = "not a regular file or a device";
        } else if (S_ISREG(st.st_mode) && st.st_uid != geteuid()) {
            e = EPERM;
            why = "a file of another user (uid " + std::to_string(st.st_uid) + "), not written";
        } else if (S_ISREG(st.st_mode) && st.st_nlink != 1) {
            e = EPERM;
            why = "a file with other names (hard links), not written";
        }
    }
    // Only now, after the checks, is the old content dropped. Devices are left out, as they have
    // no length to cut.
    if (!e && truncate && S_ISREG(st.st_mode) && ftruncate(fd, 0) != 0) e = errno;
    if (e) {
        if (fd >= 0) close(fd);
        if (why.empty()) why = e == ELOOP ? "a symbolic link, not followed" : reason(e);
        *error = "cannot open " + shown + ": " + why;
        errno = e;
        return -1;
    }
    // Blocking again for the writes; O_NONBLOCK only kept the open from
    // waiting.
    fcntl(fd, F_SETFL, truncate ? 0 : O_APPEND);
    if (opened) *opened = id_of(st);
    if (created) *created = made;
    return fd;
}

int open_append_in(int dir, const std::string &leaf, const std::string &shown, std::string *error, FileId *opened) {
    return open_write_in(dir, leaf, shown, false, error, opened);
}

bool remove_if_same(int dir, const std::string &leaf, const FileId &id) {
    struct stat st {};
    // An inode of 0 is the default FileId, so an identity that was never filled in removes
    // nothing.
    if (!id.ino || fstatat(dir, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    FileId now = id_of(st);
    if (now.dev != id.dev || now.ino != id.ino || st.st_uid != geteuid()) return false;
    return unlinkat(dir, leaf.c_str(), 0) == 0;
}

// owned_ stays false, so the destructor does not close a borrowed descriptor.
FilePlace::FilePlace(int dir, std::string leaf, std::string shown)
    : dir_(dir), leaf_(std::move(leaf)), shown_(std::move(shown)) {}

bool FilePlace::open(const std::string &path, std::string *error) {
    std::string leaf;
    int fd = open_parent(path, &leaf, error);
    if (fd < 0) return false;
    *this = FilePlace(fd, leaf, path);
    // Set only after the assignment: the temporary was not an owner, so its destructor left fd
    // open. The assignment also closed a directory owned before, whereas a failed open leaves the
    // old place as it was.
    owned_ = true;
    return true;
}

FilePlace::~FilePlace() {
    if (owned_ && dir_ >= 0) close(dir_);
}

FilePlace::FilePlace(FilePlace &&o) noexcept
    : dir_(std::exchange(o.dir_, -1)), owned_(std::exchange(o.owned_, false)), leaf_(std::move(o.leaf_)),
      shown_(std::move(o.shown_)) {}

FilePlace &FilePlace::operator=(FilePlace &&o) noexcept {
    if (this != &o) {
        // The directory held so far would leak if it were overwritten. On self-assignment this
        // would close the descriptor being kept, hence the test above.
        if (owned_ && dir_ >= 0) close(dir_);
        dir_ = std::exchange(o.dir_, -1);
        owned_ = std::exchange(o.owned_, false);
        leaf_ = std::move(o.leaf_);
        shown_ = std::move(o.shown_);
    }
    return *this;
}

namespace {

// Whether fd is a pipe or socket whose reader has gone.
bool reader_gone(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !(S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) return false;
    struct pollfd p {};
    p.fd = fd;
    // The timeout of 0 makes this a look without waiting, and events can stay empty because poll
    // reports POLLERR and POLLHUP regardless.
    return poll(&p, 1, 0) == 1 && (p.revents & (POLLERR | POLLHUP));
}

// Why writes to fd failed, when the stream that failed did not keep the
// reason (it fails once, and a later flush has nothing left to write):
// asked of the descriptor again. A write of nothing gets a device's own
// refusal (/dev/full); a file whose file system has no room left is on a
// full disk. Else EIO.
int write_failure(int fd) {
    if (::write(fd, "", 0) < 0) return errno;
    struct stat st {};
    struct statvfs vfs {};
    // f_bavail leaves out the blocks reserved for root and f_bfree includes them, so the figure
    // that counts depends on who runs the program.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && fstatvfs(fd, &vfs) == 0 &&
        (geteuid() == 0 ? vfs.f_bfree : vfs.f_bavail) == 0)
        return ENOSPC;
    return EIO;
}

}  // namespace

// Both are asked because output can go through either, and each keeps its own error state.
bool output_open() { return std::cout && !std::ferror(stdout); }

void guard_standard_streams() {
    // Upwards from 0, because open returns the lowest free number: with 0 open and 1 closed,
    // /dev/null lands on 1 itself and needs no dup2.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        int null = open("/dev/null", O_RDONLY);
        if (null >= 0 && null != fd) {
            dup2(null, fd);
            close(null);
        }
    }
}

bool flush_output(std::string *error) {
    // Cleared so that a value found after the flush comes from the flush. If it is still 0, the
    // failure happened earlier and write_failure looks for the reason.
    errno = 0;
    // std::cout goes first, since by default it hands its text to stdout, whose buffer is emptied
    // after it.
    std::cout.flush();
    int e = errno;
    if (std::fflush(stdout) != 0) e = errno;
    if (!std::ferror(stdout) && std::cout) return true;
    if (reader_gone(STDOUT_FILENO)) return true;
    *error = std::string("cannot write the output: ") + std::strerror(e ? e : write_failure(STDOUT_FILENO));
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
            // The end of the input and a failed read both arrive here, and the result does not
            // tell them apart.
            return text;
        }
    }
}

}  // namespace dsltools
