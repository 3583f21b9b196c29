// The KPI document as the tool builds it and shows it: by the kpi command,
// in the default view and in the picture.
#ifndef DSLRMGMT_COMMANDS_KPI_H
#define DSLRMGMT_COMMANDS_KPI_H

#include <cstdint>
#include <ostream>
#include <string>

#include "command.h"

namespace dslrmgmt {

struct KpiOutcome {
    int32_t code = 0;
    bool send = false;
    std::string document;
    std::string delivered;  // the message as the receiver got it (in-process device)
    unsigned today = 0;     // the day slot of the current day
};

// Without `send` the channel is closed first, so the update builds the
// document and the send finds no channel (code 0x40) instead of sending.
// `refreshed`: the caller has just read a record of the port through the
// session, which made the block current; else a config read does.
KpiOutcome run_kpi(Session &s, unsigned port, bool send, bool refreshed = false);
// Whether the text is the document itself rather than the fallback, which
// carries nothing but the error in its "kpi" map.
bool kpi_is_document(yajl_val doc);
// What became of the document, in words.
std::string kpi_status(const KpiOutcome &k);
void kpi_json(dsltools::json::Writer &w, const KpiOutcome &k);
// Its members alone, into a map the caller has open.
void kpi_members(dsltools::json::Writer &w, const KpiOutcome &k);
// The document's members one per line, then the text as it is sent.
void kpi_text(std::ostream &out, const KpiOutcome &k);

}  // namespace dslrmgmt

#endif
