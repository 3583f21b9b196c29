// Reading files and descriptors whole, with the system's reason on failure.
#ifndef DSLTOOLS_FILES_H
#define DSLTOOLS_FILES_H

#include <string>
#include <utility>

namespace dsltools {

// The whole of a file. False with errno kept and "PATH: reason" in *error.
bool read_file(const std::string &path, std::string *text, std::string *error = nullptr);
// What a descriptor gives from its current offset to its end (or until a
// read fails other than by an interruption).
std::string read_all(int fd);
// Writes a file whole, opened as open_write_in does (truncated). False with
// "cannot write PATH: reason" in *error.
bool write_file(const std::string &path, const std::string &text, std::string *error);
// ---- files relative to a directory opened once ----------------------------
//
// A directory that was checked once (the runtime directory) is used through
// its descriptor: a directory renamed away and replaced after the check is
// not the one read or written. Nothing here follows a link in the file's
// own name, and `shown` is the name messages give.

// Opens the directory part of `path` (the user's path: links in it are
// followed) and puts the file's own name in *leaf. The descriptor, or -1
// with the reason; a path that ends in "/" names no file and is refused.
int open_parent(const std::string &path, std::string *leaf, std::string *error);
// The whole of a regular file of this user, at most `limit` bytes. False
// with the reason ("SHOWN: reason", "SHOWN is not a regular file", "SHOWN is
// a file of another user", "SHOWN is larger than N bytes"); errno is ENOENT
// when there is no such file, EACCES for another user's. A FIFO or a device
// is refused without being read, a link without being followed.
bool read_file_in(int dir, const std::string &leaf, const std::string &shown, size_t limit, std::string *text,
                  std::string *error);
// Replaces the file by one holding `text` (mode 0600): written to
// "LEAF.tmp", created exclusively (one left by a crash is removed first),
// then renamed in place. The new file's identity goes to *written when
// given. False with "cannot write SHOWN: reason". The rename replaces a
// link by name and writes nothing through it; a file of another user under
// that name is refused, not replaced, and a temporary left over is removed
// only when it is this user's.
struct FileId {
    unsigned long long dev = 0;
    unsigned long long ino = 0;
};
bool replace_file_in(int dir, const std::string &leaf, const std::string &shown, const std::string &text,
                     std::string *error, FileId *written = nullptr);
// Opens a file that a user named (or the runtime directory holds) to write
// to, never through a link. A new file is created exclusively, owner only
// (0600). An existing one is written only when it is a regular file of this
// user with no other name, or a device (/dev/null, a terminal: a write does
// not replace what a device holds): a file of another user, or a hard link
// to one of ours, planted in a shared directory under the name we were given
// is not ours to overwrite. A FIFO is refused without waiting. `truncate`
// empties an existing file once it has passed; otherwise the writes append.
// The descriptor, or -1 with "cannot open SHOWN: reason"; the file's
// identity goes to *opened, and whether it was created here to *created.
int open_write_in(int dir, const std::string &leaf, const std::string &shown, bool truncate, std::string *error,
                  FileId *opened = nullptr, bool *created = nullptr);
// open_write_in, appending.
int open_append_in(int dir, const std::string &leaf, const std::string &shown, std::string *error,
                   FileId *opened = nullptr);
// Removes the file while it is still the one identified; whether it did.
bool remove_if_same(int dir, const std::string &leaf, const FileId &id);

// Where a file lives: a directory's descriptor (borrowed, or opened here
// and owned), the file's own name in it, and the name messages give.
class FilePlace {
public:
    FilePlace() = default;
    // In a directory whose descriptor stays open elsewhere.
    FilePlace(int dir, std::string leaf, std::string shown);
    // Where a path given by the user points, its directory opened now.
    bool open(const std::string &path, std::string *error);
    ~FilePlace();
    FilePlace(FilePlace &&other) noexcept;
    FilePlace &operator=(FilePlace &&other) noexcept;
    FilePlace(const FilePlace &) = delete;
    FilePlace &operator=(const FilePlace &) = delete;

    int dir() const { return dir_; }
    const std::string &leaf() const { return leaf_; }
    const std::string &shown() const { return shown_; }
    bool empty() const { return dir_ < 0; }

private:
    int dir_ = -1;
    bool owned_ = false;
    std::string leaf_;
    std::string shown_;
};

// Flushes standard output (std::cout and stdout); false with "cannot write
// the output: reason" when any of it could not be written. A reader that
// closed the pipe (or socket) is not an error: that is the reader's choice,
// as with `| head -1`, and the flush counts as done.
bool flush_output(std::string *error);
// Whether standard output still takes what is written: false once a write
// has failed, the reader's end of a pipe included. A loop that writes until
// stopped ends when it is false.
bool output_open();
// Gives each of the standard descriptors that is closed /dev/null, opened
// for reading: a file that the program opens later can then never become
// its output by chance, and writes to a closed output fail as they should.
void guard_standard_streams();

}  // namespace dsltools

#endif
