// The simulation's clocks as the stamps in the port blocks use them.
#include <time.h>

#include "host_internal.h"

// The libc clock, not a raw system call: tests interpose clock_gettime, and
// the stamps written here must agree with what the library computes.
extern "C" uint32_t dslhost_now_ms(void) {
    struct timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint32_t>(ts.tv_sec) * 1000u + static_cast<uint32_t>(ts.tv_nsec / 1000000);
}

extern "C" uint32_t dslhost_now_secs(void) {
    struct timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint32_t>(ts.tv_sec);
}
