// What both tools' command lines share: --version, the help's list of exit
// statuses, and a bash completion generated from the parser itself, so that
// every command and option a tool has is completed without a second list.
#ifndef DSLTOOLS_CLI_H
#define DSLTOOLS_CLI_H

#include <CLI/CLI.hpp>
#include <map>
#include <string>
#include <vector>

namespace dsltools::cli {

// "PROGRAM (libdslremotemgmt) VERSION": the library's version.
std::string version_text(const char *program);

// --version, the exit statuses at the end of --help, --help-all (every
// command's options, which the man page is made from) and a hidden
// --bash-completion that prints the completion script.
//
// The completion offers the words of `words` for a value by the type name
// of its option or argument ("PROFILE", or "config FIELD" for the command
// config alone); the type names DIR and FILE offer the file system. A word
// that ends in '=' is completed without a space after it. A key with a
// selector after '|' ("config FIELD|--raw", "PATH|--model=tr181") gives the
// words of a positional argument when that option (with that value) is on
// the command line; the last selecting option given counts.
using Words = std::map<std::string, std::vector<std::string>>;
void setup(CLI::App &app, const char *program, const Words *words);

std::string bash_completion(const CLI::App &app, const Words &words);

// A number option's check, on the text as typed: a finite decimal from lo
// to hi (dsltools::parse_finite), so that "nan", "inf" and blanks are
// refused like any other text that is not a number in range.
CLI::Validator finite_number(double lo, double hi);
// A directory or file option's check: an empty text names nothing, and is
// refused rather than taken as "the default".
CLI::Validator not_empty();

}  // namespace dsltools::cli

#endif
