// A picture of a line: the per-group SNR, QLN and HLOG curves of the test
// parameters (downstream, and upstream where the record has the lists) and
// the seven days of the KPI arrays, as one self-contained SVG document.
// Every axis and heading carries its unit; a group without a value (outside
// the bands, notched, or without signal) is a gap in its curve.
#ifndef DSLRMGMT_PLOT_H
#define DSLRMGMT_PLOT_H

#include <string>
#include <vector>

#include "dslremotemgmt.h"
#include "json.h"

namespace dslrmgmt {

struct PlotInput {
    std::string title;
    std::string captured;  // when the records were read (ISO 8601)
    DslTr69TestParamsRecord params;
    double tone_spacing_mhz = 0.0043125;  // the sub-carrier spacing of the line's standard
    // The KPI document's "kpi" map, or null when the document carries none
    // (a fallback document); `kpi_note` says why.
    yajl_val kpi = nullptr;
    std::string kpi_note;
};

std::string plot_svg(const PlotInput &in);

// The sub-carrier spacing of a standard as the models name it: 51.75 kHz
// for G.fast (G.9701), 4.3125 kHz for the others.
double tone_spacing_mhz(const std::string &standard);

// The numbers of a comma list as the record holds it.
std::vector<long> parse_list(const char *text);

}  // namespace dslrmgmt

#endif
