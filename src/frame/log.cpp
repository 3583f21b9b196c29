// The diagnostics log stream and its one writer.
#include <cstdarg>
#include <cstdio>

#include "frame/frame.h"

FILE *g_LoggingFD = nullptr;

namespace dslrm {

void log_line(const char *fmt, ...) {
    FILE *log = g_LoggingFD;
    if (!log) return;
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(log, fmt, ap);
    va_end(ap);
    std::fflush(log);
}

}  // namespace dslrm
