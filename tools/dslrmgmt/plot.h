// A picture of a line: the per-group SNR, QLN and HLOG curves of the test
// parameters and the seven days of the KPI arrays, as one self-contained
// SVG document.
#ifndef DSLRMGMT_PLOT_H
#define DSLRMGMT_PLOT_H

#include <string>
#include <vector>

#include "dslremotemgmt.h"
#include "json.h"

namespace dslrmgmt {

struct PlotInput {
    std::string title;
    DslTr69TestParamsRecord params;
    // The KPI document's "kpi" map, or null when the document carries none
    // (a fallback document); `kpi_note` says why.
    yajl_val kpi = nullptr;
    std::string kpi_note;
};

std::string plot_svg(const PlotInput &in);

// The numbers of a comma list as the record holds it.
std::vector<long> parse_list(const char *text);

}  // namespace dslrmgmt

#endif
