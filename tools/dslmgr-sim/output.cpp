// What dslmgr-sim says: its lines on stdout, stamped with the time and
// written whole from any thread, the first problem with its output or its
// files, and the end of the program on a failure.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "clock.h"
#include "files.h"
#include "sim.h"
#include "words.h"

namespace dslmgr_sim {

namespace {

std::mutex g_out_mu;
int g_out_errno = 0;     // the first failed write of the output, under g_out_mu
std::string g_problem;   // the first file that could not be written while serving

}  // namespace

void say(const char *fmt, ...) {
    char text[1024];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    std::string when = dsltools::clock_time();
    std::lock_guard<std::mutex> lock(g_out_mu);
    errno = 0;
    if ((std::printf("%s %s\n", when.c_str(), dsltools::shown(text).c_str()) < 0 || std::fflush(stdout) != 0) && !g_out_errno)
        g_out_errno = errno ? errno : EIO;
}

// What has gone wrong with the output or a file since the start; "" for nothing.
std::string output_problem(const Options &o) {
    std::lock_guard<std::mutex> lock(g_out_mu);
    if (g_out_errno) return "cannot write " + o.output_name + ": " + std::strerror(g_out_errno);
    return g_problem;
}

void note_problem(const std::string &what) {
    {
        std::lock_guard<std::mutex> lock(g_out_mu);
        if (g_problem.empty()) g_problem = what;
    }
    say("%s", what.c_str());
}

[[noreturn]] void fail(int status, const std::string &message) {
    std::fprintf(stderr, "%s: %s\n", kProgram, dsltools::shown(message).c_str());
    std::exit(status);
}

// The status of a command whose output is written: 0, or the end of the
// program when it could not be (a reader that closed the pipe ends it
// quietly with 0).
int finish_output() {
    std::string error;
    if (!dsltools::flush_output(&error)) fail(kExitEnvironment, error);
    return 0;
}

}  // namespace dslmgr_sim
