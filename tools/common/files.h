// Reading files and descriptors whole, with the system's reason on failure.
#ifndef DSLTOOLS_FILES_H
#define DSLTOOLS_FILES_H

#include <string>

namespace dsltools {

// The whole of a file. False with errno kept and "PATH: reason" in *error.
bool read_file(const std::string &path, std::string *text, std::string *error = nullptr);
// What a descriptor gives from its current offset to its end (or until a
// read fails other than by an interruption).
std::string read_all(int fd);
// Writes a file whole (created 0666 less the umask, or truncated). False with
// "cannot write PATH: reason" in *error.
bool write_file(const std::string &path, const std::string &text, std::string *error);
// Flushes standard output (std::cout and stdout); false with "cannot write
// the output: reason" when any of it could not be written.
bool flush_output(std::string *error);

}  // namespace dsltools

#endif
