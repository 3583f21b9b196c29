/*
 * Reads the system time once per call, breaks it down in the local zone, and formats it or shifts
 * it by the zone's offset.
 */
#include "clock.h"

#include <cstdio>
#include <ctime>

namespace dsltools {

namespace {

struct tm local_now(time_t *t) {
    *t = std::time(nullptr);
    struct tm tm {};
    localtime_r(t, &tm);
    return tm;
}

}  // namespace

int64_t local_seconds() {
    time_t t;
    struct tm tm = local_now(&t);
    // At +02:00 this adds 7200, so dividing by 86400 counts local days.
    return static_cast<int64_t>(t) + tm.tm_gmtoff;
}

std::string clock_time() {
    time_t t;
    struct tm tm = local_now(&t);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

std::string iso8601_now() {
    time_t t;
    struct tm tm = local_now(&t);
    long off = tm.tm_gmtoff;
    char sign = off < 0 ? '-' : '+';
    // The sign is kept first, so the split works on a positive offset: -12600 becomes -03:30.
    if (off < 0) off = -off;
    // Zones lie within a day of UTC.
    int hours = static_cast<int>(off / 3600 % 24), minutes = static_cast<int>(off / 60 % 60);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, sign, hours, minutes);
    return buf;
}

std::chrono::steady_clock::duration seconds(double s) {
    // The cast drops what is finer than the clock's tick.
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(s));
}

}  // namespace dsltools
