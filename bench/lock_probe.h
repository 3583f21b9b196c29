// Reader-lock hold times: this executable defines the DSL shared-memory
// interface's reader lock and unlock, so the library's calls land here;
// they forward to the platform's own and time the hold in between (from
// the moment the lock is held to the moment the unlock is asked for), per
// lock tag.
#ifndef DSLRM_BENCH_LOCK_PROBE_H
#define DSLRM_BENCH_LOCK_PROBE_H

#include <cstdint>

namespace bench {

struct HoldTotals {
    uint64_t holds;
    uint64_t nanoseconds;
};

// Totals for one tag since the start (tags compare as texts).
HoldTotals hold_totals(const char *tag);

}  // namespace bench

#endif
