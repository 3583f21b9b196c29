// The baselines that the library's getters are measured against, run on
// the same device and data:
//   - the getters written the obvious way: the same map walk (zero, refresh,
//     reader lock, one converter call per row, unlock), with every text
//     converter replaced by its one-snprintf-call-per-element formulation
//     from tests/support/snprintf_reference.h;
//   - a bare std::to_chars loop over the test parameters' 1536 numbers,
//     which stands for the formatting limit.
#ifndef DSLRM_BENCH_REFERENCE_H
#define DSLRM_BENCH_REFERENCE_H

#include <cstdint>

#include "dslremotemgmt.h"

namespace bench {

// Lock tags of the baseline getters, so that their holds are told apart
// from the library's.
extern const char kRefConfigTag[];
extern const char kRefTestParamsTag[];

// The snprintf formulation of a library converter, or the converter itself
// when it formats no text.
DslRemoteMgmtConverter snprintf_formulation(DslRemoteMgmtConverter converter);

int reference_config_getter(uint32_t port, DslTr69ConfigRecord *out);
int reference_test_params_getter(uint32_t port, DslTr69TestParamsRecord *out);

// The three 512-value lists of the test parameters (HLOGpsds, QLNpsds,
// SNRpsds) from a port block, each value by std::to_chars and a comma, the
// last comma replaced by the terminator; nothing else.
struct ToCharsLists {
    char hlog[2560];
    char qln[2048];
    char snr[2048];
};
void to_chars_lists(const uint8_t *block, ToCharsLists *out);

}  // namespace bench

#endif
