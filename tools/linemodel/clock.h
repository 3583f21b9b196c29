// The clocks as the simulated device and the tools show and use them.
#ifndef DSLTOOLS_CLOCK_H
#define DSLTOOLS_CLOCK_H

#include <chrono>
#include <cstdint>
#include <string>

namespace dsltools {

// The wall clock in local seconds: seconds since the epoch plus the zone's
// offset, so that day and hour boundaries fall where the local clock has them.
int64_t local_seconds();
// The local time of day, "HH:MM:SS", for the lines of a running program.
std::string clock_time();
// The local time as ISO 8601 with its zone's offset: 2024-05-01T14:03:27+02:00.
std::string iso8601_now();
// A number of seconds, fractions included, as a steady-clock duration.
std::chrono::steady_clock::duration seconds(double s);

}  // namespace dsltools

#endif
