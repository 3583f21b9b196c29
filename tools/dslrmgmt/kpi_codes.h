// The KPI update's result codes in words, for the KPI views.
#ifndef DSLRMGMT_KPI_CODES_H
#define DSLRMGMT_KPI_CODES_H

#include <cstdint>
#include <string>

namespace dslrmgmt {

// What a KPI result code means, in words: "sent" for 0, and for anything
// else each of its bits, or the failed message call of a negative code.
std::string kpi_reason(int32_t code);
// The code as eight hex digits, as the library's log shows it.
std::string kpi_code_text(int32_t code);

}  // namespace dslrmgmt

#endif
