/*
 * Turns a KPI result code into words and into fixed-width hex. A positive code is a set of bits
 * that may be combined, so the text is gathered by walking a table in order and taking each known
 * bit out; what is left over is printed as hex. Zero and negative codes are handled before the
 * table is reached.
 */
#include "kpi_codes.h"

#include <cinttypes>
#include <cstdio>

#include "dslremotemgmt.h"

namespace dslrmgmt {

namespace {

struct KpiBit {
    // One error bit, tested with a mask, so several rows can match the same code.
    uint32_t bit;
    const char *meaning;
};

// What went wrong first comes first: the building, then the sending.
constexpr KpiBit kKpiBits[] = {
    {DSL_REMOTE_MGMT_KPI_ERR_STEP, "a block of the document failed (see its err_function and err_line)"},
    {DSL_REMOTE_MGMT_KPI_ERR_NO_GENERATOR, "the JSON generator was not allocated"},
    {DSL_REMOTE_MGMT_KPI_ERR_PRINT_CALLBACK, "the JSON generator refused the print callback"},
    {DSL_REMOTE_MGMT_KPI_ERR_BEAUTIFY, "the JSON generator refused compact output"},
    {DSL_REMOTE_MGMT_KPI_ERR_GEN_KEYS_MUST_BE_STRINGS, "a generator call failed: keys must be strings"},
    {DSL_REMOTE_MGMT_KPI_ERR_GEN_MAX_DEPTH_EXCEEDED, "a generator call failed: maximum depth exceeded"},
    {DSL_REMOTE_MGMT_KPI_ERR_GEN_IN_ERROR_STATE, "a generator call failed: the generator is in its error state"},
    {DSL_REMOTE_MGMT_KPI_ERR_GEN_GENERATION_COMPLETE, "a generator call failed: the document was already complete"},
    {DSL_REMOTE_MGMT_KPI_ERR_GEN_INVALID_NUMBER, "a generator call failed: an invalid number"},
    {DSL_REMOTE_MGMT_KPI_ERR_GEN_NO_BUF, "a generator call failed: no buffer"},
    {DSL_REMOTE_MGMT_KPI_ERR_GEN_INVALID_STRING, "a generator call failed: an invalid string"},
    {DSL_REMOTE_MGMT_KPI_ERR_OVERFLOW, "the document did not fit into the library's 4096-byte buffer"},
    {DSL_REMOTE_MGMT_KPI_ERR_NO_CHANNEL, "no KPI channel is open, so nothing was sent"},
    {DSL_REMOTE_MGMT_KPI_ERR_SEND, "the IPC message call failed"},
};

}  // namespace

std::string kpi_code_text(int32_t code) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08" PRIX32, static_cast<uint32_t>(code));
    return buf;
}

std::string kpi_reason(int32_t code) {
    if (code == DSL_REMOTE_MGMT_KPI_OK) return "sent";
    if (code == DSL_REMOTE_MGMT_KPI_ERR_NO_CHANNEL) return "no KPI channel is open, so the document was built and not sent";
    // A negative code must leave here: as an unsigned word its high bits would match table rows
    // that do not apply.
    if (code < 0) return "the IPC message call failed: the bus or the receiver KPI is not there";
    std::string s;
    uint32_t rest = static_cast<uint32_t>(code);
    for (const KpiBit &b : kKpiBits) {
        if (!(rest & b.bit)) continue;
        s += (s.empty() ? "" : "; ") + std::string(b.meaning);
        // Removing the bit leaves in rest just what no table row explained, for the "unknown" part
        // below.
        rest &= ~b.bit;
    }
    if (rest) s += (s.empty() ? "" : "; ") + std::string("bits ") + kpi_code_text(static_cast<int32_t>(rest)) + " unknown";
    return s;
}

}  // namespace dslrmgmt
