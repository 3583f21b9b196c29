// The KPI report's shared pieces: error-code bits, the generator status
// check, the failure detail record, the key numbering and the entry record
// through which the week and misc blocks look up what they write.
#ifndef DSLRM_KPI_CODES_H
#define DSLRM_KPI_CODES_H

#include <cstddef>
#include <cstdint>

#include <yajl/yajl_gen.h>

#include "dslremotemgmt.h"

namespace dslrm::kpi {

// Bits of the KPI error code; 0 is success. The bits a caller sees are the
// public header's; kErrWeekGenerator and kErrNoHistory are the library's own.
inline constexpr uint32_t kErrSendFailed = DSL_REMOTE_MGMT_KPI_ERR_SEND;     // OR-ed into a failed send's result
inline constexpr uint32_t kErrWeekGenerator = 0x4;                           // week block: a generator call failed
inline constexpr uint32_t kErrNoHistory = 20;                                // week block: no history for the port
inline constexpr uint32_t kErrOverflow = DSL_REMOTE_MGMT_KPI_ERR_OVERFLOW;   // output did not fit into g_buf
inline constexpr uint32_t kErrNoChannel = DSL_REMOTE_MGMT_KPI_ERR_NO_CHANNEL;  // send: no KPI channel open
inline constexpr uint32_t kErrStep = DSL_REMOTE_MGMT_KPI_ERR_STEP;           // unknown status, or a failed block
inline constexpr uint32_t kErrNoGenerator = DSL_REMOTE_MGMT_KPI_ERR_NO_GENERATOR;
inline constexpr uint32_t kErrPrintCallback = DSL_REMOTE_MGMT_KPI_ERR_PRINT_CALLBACK;
inline constexpr uint32_t kErrBeautify = DSL_REMOTE_MGMT_KPI_ERR_BEAUTIFY;

// The error bit of a generator status or block result: 0 for 0, the status
// table's bit for yajl's statuses 1 to 7, kErrStep for anything else
// (compared unsigned, so negative block results are "anything else").
uint32_t status_code(uint32_t result);

// Replaces the detail record in g_dbg_buf with the failing function and line.
void set_detail(const char *function, int line);

// The check every generator call and block result goes through: 0 goes on;
// otherwise the detail record is written and the error bit returned.
inline uint32_t check(uint32_t result, const char *function, int line) {
    if (result == 0) return 0;  // the common case stays inline
    uint32_t code = status_code(result);
    if (code != 0) set_detail(function, line);
    return code;
}

// Member keys of the "kpi" map, in document order: the week keys, then misc.
enum DslRemoteMgmtKpiKey : uint32_t {
    DSL_KPI_KEY_CRC_US = 0,
    DSL_KPI_KEY_CRC_DS = 1,
    DSL_KPI_KEY_SES_US = 2,
    DSL_KPI_KEY_SES_DS = 3,
    DSL_KPI_KEY_ES_US = 4,
    DSL_KPI_KEY_ES_DS = 5,
    DSL_KPI_KEY_RESYNC = 6,
    DSL_KPI_KEY_DATARATE_DS_MIN = 7,
    DSL_KPI_KEY_DATARATE_US_MIN = 8,
    DSL_KPI_KEY_BONDING_STATUS = 9,
    DSL_KPI_KEY_DSL_OFF = 10,
    DSL_KPI_KEY_DSLAM_VENDOR = 11,
    DSL_KPI_KEY_DSLAM_VERSION = 12,
    DSL_KPI_KEY_DS_MARGIN_OFFSET = 13,
    DSL_KPI_KEY_DS_INP = 14,
    DSL_KPI_KEY_RFI_MODE = 15,
    DSL_KPI_KEY_US_NOISE_BITS = 16,
    DSL_KPI_KEY_CTL_BITS = 17,
    DSL_KPI_WEEK_KEY_COUNT = 9,
    DSL_KPI_KEY_COUNT = 18
};

enum DslRemoteMgmtKpiType : uint32_t {
    DSL_KPI_TYPE_INTEGER = 0,
    DSL_KPI_TYPE_TEXT = 1
};

inline constexpr size_t kEntryTextSize = 64;

// What one key looks up to: its member name and its value.
struct DslRemoteMgmtKpiEntry {
    const char *name;
    uint32_t value;               // integer keys
    char text[kEntryTextSize];    // text keys; always NUL-terminated
    uint32_t type;                // DslRemoteMgmtKpiType
};

// Empty name, value 0, all of text zero, integer type.
void clear_entry(DslRemoteMgmtKpiEntry *entry);

}  // namespace dslrm::kpi

extern "C" {

// Writes a NUL-terminated text as one JSON string or member name.
yajl_gen_status dsl_remote_mgmt_yajl_gen_string(yajl_gen gen, const char *text);

}  // extern "C"

#endif
