// Error bits, the failure detail record and the JSON string writer shared by
// the KPI document and its week block.
#include "kpi/kpi_codes.h"

#include <cstdio>
#include <cstring>

#include "dslremotemgmt.h"

namespace dslrm::kpi {
namespace {

// Error bit by yajl_gen_status value.
struct StatusRow {
    yajl_gen_status status;
    uint32_t bit;
};

constexpr StatusRow kStatusTable[] = {
    {.status = yajl_gen_status_ok,             .bit = 0},
    {.status = yajl_gen_keys_must_be_strings,  .bit = DSL_REMOTE_MGMT_KPI_ERR_GEN_KEYS_MUST_BE_STRINGS},
    {.status = yajl_max_depth_exceeded,        .bit = DSL_REMOTE_MGMT_KPI_ERR_GEN_MAX_DEPTH_EXCEEDED},
    {.status = yajl_gen_in_error_state,        .bit = DSL_REMOTE_MGMT_KPI_ERR_GEN_IN_ERROR_STATE},
    {.status = yajl_gen_generation_complete,   .bit = DSL_REMOTE_MGMT_KPI_ERR_GEN_GENERATION_COMPLETE},
    {.status = yajl_gen_invalid_number,        .bit = DSL_REMOTE_MGMT_KPI_ERR_GEN_INVALID_NUMBER},
    {.status = yajl_gen_no_buf,                .bit = DSL_REMOTE_MGMT_KPI_ERR_GEN_NO_BUF},
    {.status = yajl_gen_invalid_string,        .bit = DSL_REMOTE_MGMT_KPI_ERR_GEN_INVALID_STRING},
};

constexpr bool rows_in_status_order() {
    for (size_t i = 0; i < sizeof kStatusTable / sizeof kStatusTable[0]; ++i)
        if (static_cast<size_t>(kStatusTable[i].status) != i) return false;
    return true;
}
static_assert(rows_in_status_order(), "the table is indexed by status value");

// Formatted so that it can follow the number in the fallback document.
constexpr const char kDetailFormat[] = ",\"err_function\":\"%s\", \"err_line\":%d";

}  // namespace

uint32_t status_code(uint32_t result) {
    if (result < sizeof kStatusTable / sizeof kStatusTable[0]) return kStatusTable[result].bit;
    return kErrStep;
}

void set_detail(const char *function, int line) {
    std::snprintf(g_dbg_buf, sizeof g_dbg_buf, kDetailFormat, function, line);
}

void clear_entry(DslRemoteMgmtKpiEntry *entry) {
    entry->name = "";
    entry->value = 0;
    std::memset(entry->text, 0, sizeof entry->text);
    entry->type = DSL_KPI_TYPE_INTEGER;
}

}  // namespace dslrm::kpi

extern "C" yajl_gen_status dsl_remote_mgmt_yajl_gen_string(yajl_gen gen, const char *text) {
    return yajl_gen_string(gen, reinterpret_cast<const unsigned char *>(text), std::strlen(text));
}
