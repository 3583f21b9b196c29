// Test seams: the test executables interpose a few C library functions, and
// the device platform's reader lock, so a test can control what the library
// and the host platform see. Unarmed, each seam passes straight through to
// the real function.
#ifndef DSLRM_TEST_SEAMS_H
#define DSLRM_TEST_SEAMS_H

#include <cstdint>
#include <cstdio>
#include <ctime>

namespace seams {

// Monotonic clock: from now on CLOCK_MONOTONIC reads `ms` milliseconds
// (advancing with real time when `ticking`). Affects the library and the
// host platform alike, so lastUpdateMs stamps and the refresh agree.
void set_monotonic_ms(uint64_t ms, bool ticking = false);
void clear_monotonic();

// Wall clock: time() returns `t` until cleared.
void set_wall_clock(time_t t);
void clear_wall_clock();

// The next `n` reads of descriptor `fd` fail with EAGAIN without consuming
// anything (as a spurious wake-up would). fd -1: any descriptor that the
// event service handed out through qel_event_get_fd.
void fail_reads_with_eagain(int fd, unsigned n);
unsigned eagain_reads_left();

// Files: fopen of `path` opens `instead`, with the caller's mode, until
// cleared. For the library's fixed log path, so that a test sees how Init
// opens the log without writing outside its own directory.
void redirect_fopen(const char *path, const char *instead);
void clear_fopen();
// The opens redirected since redirect_fopen.
unsigned redirected_fopens();

// The reader lock (dsl_shm_interface.h): the next `n` locks with tag `tag`
// (null: any tag) fail at once with ETIMEDOUT, as after a writer that kept
// the lock through the whole wait; nothing is held and nothing journaled.
void fail_reader_locks(const char *tag, unsigned n);
unsigned reader_lock_failures_left();
// Once the next unlock with tag `tag` has released the lock, fn(user) runs
// in the unlocking thread, once: what a writer would do the moment the
// reader leaves.
void after_reader_unlock(const char *tag, void (*fn)(void *), void *user);

}  // namespace seams

#endif
