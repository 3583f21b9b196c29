// The call driver's side of the target's instruction counts: the marks
// that insn_count.c reads (insn_marks.h).
#ifndef DSLRM_BENCH_TARGET_MARKS_H
#define DSLRM_BENCH_TARGET_MARKS_H

#include <cstdint>

#include "target/insn_marks.h"

namespace bench::target {

// One mark: op with its two arguments.
void mark(unsigned op, uintptr_t x, uintptr_t y);

// Marks the code of every loaded object that the counts tell apart: this
// program, the library, yajl, the platform and the baselines.
void mark_objects();

}  // namespace bench::target

#endif
