// The KPI report's internal seams between its files: the document's output
// descriptor and print callback, the blocks of the document, and the send.
#ifndef DSLRM_KPI_INTERNAL_H
#define DSLRM_KPI_INTERNAL_H

#include <cstddef>
#include <cstdint>

#include <yajl/yajl_gen.h>

extern "C" {

// Where the print callback stores the document.
struct DslRemoteMgmtYajlBuf {
    char *buf;          // g_buf during an update
    uint32_t len;       // document bytes stored so far
    uint32_t overflow;  // 1 once a piece was dropped for want of room
};

// The generator's print callback. Keeps len + 1 + n below the buffer size
// so that the terminating zero always fits; a piece that does not fit is
// dropped whole and marks the overflow.
void dsl_remote_yajl_out_cb(void *context, const char *piece, size_t n);

// The seven-day arrays of the "kpi" map: 0, 20 (no history for the port),
// or 4 OR-ed with the failing generator status's bit.
int32_t dsl_remote_mgmt_kpi_add_week_stats(int32_t port, const void *shmData, yajl_gen *gen);

// The line and configuration members after the week arrays; 0 or the
// failing check's code.
int32_t dsl_remote_mgmt_kpi_add_misc(int32_t port, const void *shmData, yajl_gen *gen);
// The closing "err":0 member; 0 or the failing check's code.
int32_t dsl_remote_mgmt_kpi_add_err_indicator(yajl_gen *gen);

// Sends a document to the KPI receiver: 0, 64 without a channel, or the
// failed message call's negative result with 2 OR-ed in.
int dsl_remote_mgmt_kpi_send(const char *document);

}  // extern "C"

#endif
