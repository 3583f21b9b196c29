// The baselines that the library's getters are measured against, run on
// the same device and data:
//   - the getters written the obvious way: the same map walk (zero, reader
//     lock, one converter call per row, unlock; the refresh, which the
//     library does not export, is left out), with every text converter
//     replaced by its one-snprintf-call-per-element formulation from
//     tests/support/snprintf_reference.h;
//   - a bare std::to_chars loop over the test parameters' 1536 numbers,
//     and a table-driven loop over them, which stand for the formatting
//     limit;
//   - the KPI document written the obvious way.
#ifndef DSLRM_BENCH_REFERENCE_H
#define DSLRM_BENCH_REFERENCE_H

#include <cstddef>
#include <cstdint>

#include "dslremotemgmt.h"

namespace bench {

// Lock tags of the baseline getters, so that their holds are told apart
// from the library's.
extern const char kRefConfigTag[];
extern const char kRefTestParamsTag[];

// The snprintf formulation of a row's converter, or the converter itself
// when it formats no text.
DslRemoteMgmtConverter snprintf_formulation(const DslRemoteMgmtMapEntry &row);

int reference_config_getter(uint32_t port, DslTr69ConfigRecord *out);
int reference_test_params_getter(uint32_t port, DslTr69TestParamsRecord *out);

// The three 512-value lists of the test parameters (HLOGpsds, QLNpsds,
// SNRpsds) from a port block, each value by std::to_chars and a comma, the
// last comma replaced by the terminator; nothing else. The byte lists' last
// slot may leave up to two bytes after the terminator.
struct ToCharsLists {
    char hlog[2560];
    char qln[2048];
    char snr[2048];
};
void to_chars_lists(const uint8_t *block, ToCharsLists *out);
// The same lists by a table-driven loop: a byte value's text and comma
// copied whole from a table of all 256, a 16-bit value's digits two at a
// time from the "00" to "99" table. The same text as to_chars_lists.
void table_loop_lists(const uint8_t *block, ToCharsLists *out);

// Port 0's KPI document, written the obvious way (kpi_plain.cpp), into out:
// shmData is the area as the update takes it. Nothing is sent. True when
// the document is complete; it is then the library's document, byte for
// byte, with zeros after it.
bool plain_kpi_document(const void *shmData, char *out, size_t size);

}  // namespace bench

#endif
