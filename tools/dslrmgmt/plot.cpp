/*
 * Draws one line's test parameters and KPI arrays as a standalone SVG document, returned as a
 * string. plot_svg stacks three curves over frequency or group index and puts a grid of up to nine
 * small bar charts below them. Each measurement list goes through parse_list and points, which
 * mark groups without a value, and then to curve, which breaks its line at those groups. Curves
 * and bars share frame for the border, grid and labels, so both must map values to the box with
 * the same axis that frame was given. Everything is appended to one stream, so later elements
 * paint over earlier ones.
 */
#include "plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "model.h"

namespace dslrmgmt {

namespace {

// Horizontal layout in SVG user units; the 80 left of the plots holds the tick labels and the
// rotated axis label.
constexpr double kWidth = 1000;
constexpr double kLeft = 80;
constexpr double kRight = 970;

std::string esc(const std::string &s) {
    std::string o;
    for (char c : s) {
        switch (c) {
        case '&': o += "&amp;"; break;
        case '<': o += "&lt;"; break;
        case '>': o += "&gt;"; break;
        case '"': o += "&quot;"; break;
        default: o += static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f ? '?' : c;
        }
    }
    return o;
}

// Coordinates carry one decimal, which keeps the long point lists short.
std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// Shortens tick and tooltip values: 25000 becomes "25k" and 1500000 "1.5M". Below 10000 the value
// is rounded to three decimals first, so a sum such as 0.30000000000000004 prints as "0.3".
std::string label(double v) {
    char buf[32];
    if (std::fabs(v) >= 1e6)
        std::snprintf(buf, sizeof buf, "%.3gM", v / 1e6);
    else if (std::fabs(v) >= 1e4)
        std::snprintf(buf, sizeof buf, "%.3gk", v / 1e3);
    else
        std::snprintf(buf, sizeof buf, "%g", std::round(v * 1000) / 1000);
    return buf;
}

// Tick spacing of 1, 2 or 5 times a power of ten, about `n` ticks.
double nice_step(double range, int n) {
    // A range of zero would reach log10, so it gets a step of 1. For a range of 46 and 5 ticks,
    // raw is 9.2, p is 1 and m is 9.2, which gives a step of 10.
    if (range <= 0) return 1;
    double raw = range / n;
    double p = std::pow(10.0, std::floor(std::log10(raw)));
    double m = raw / p;
    return (m < 1.5 ? 1 : m < 3.5 ? 2 : m < 7.5 ? 5 : 10) * p;
}

struct Axis {
    double lo, hi, step;
};

// Widens a range outwards to whole steps: 3 to 49 with 5 ticks becomes 0 to 50 in steps of 10. A
// range without extent is first opened by 1 each way, so 7 to 7 becomes 6 to 8 and the mappings
// that divide by hi - lo stay defined.
Axis nice_axis(double lo, double hi, int ticks) {
    if (!(hi > lo)) {
        lo -= 1;
        hi += 1;
    }
    double step = nice_step(hi - lo, ticks);
    return {std::floor(lo / step) * step, std::ceil(hi / step) * step, step};
}

struct Point {
    double x, y;
    bool valid;
};

struct Box {
    double x0, y0, x1, y1;
};

void frame(std::ostringstream &svg, const Box &b, const Axis &ax, const Axis &ay, const std::string &xlabel,
           const std::string &ylabel, const std::string &title) {
    auto px = [&](double x) { return b.x0 + (x - ax.lo) / (ax.hi - ax.lo) * (b.x1 - b.x0); };
    // SVG's y grows downwards, so the lowest value maps to the box's bottom edge y1.
    auto py = [&](double y) { return b.y1 - (y - ay.lo) / (ay.hi - ay.lo) * (b.y1 - b.y0); };
    svg << "<rect x=\"" << num(b.x0) << "\" y=\"" << num(b.y0) << "\" width=\"" << num(b.x1 - b.x0)
        << "\" height=\"" << num(b.y1 - b.y0) << "\" fill=\"#fbfbfd\" stroke=\"#888\"/>\n";
    // The half step added to the bound keeps the last tick when repeated addition overshoots ay.hi
    // by a rounding error.
    for (double y = ay.lo; y <= ay.hi + ay.step / 2; y += ay.step) {
        svg << "<line x1=\"" << num(b.x0) << "\" y1=\"" << num(py(y)) << "\" x2=\"" << num(b.x1) << "\" y2=\""
            << num(py(y)) << "\" stroke=\"#e2e2e8\"/>\n";
        svg << "<text x=\"" << num(b.x0 - 6) << "\" y=\"" << num(py(y) + 4) << "\" text-anchor=\"end\">" << label(y)
            << "</text>\n";
    }
    // A step of 0 means no vertical grid or x labels; bars passes it because it writes a day
    // number under each bar itself.
    if (ax.step > 0) {
        for (double x = ax.lo; x <= ax.hi + ax.step / 2; x += ax.step) {
            svg << "<line x1=\"" << num(px(x)) << "\" y1=\"" << num(b.y0) << "\" x2=\"" << num(px(x)) << "\" y2=\""
                << num(b.y1) << "\" stroke=\"#e2e2e8\"/>\n";
            svg << "<text x=\"" << num(px(x)) << "\" y=\"" << num(b.y1 + 15) << "\" text-anchor=\"middle\">"
                << label(x) << "</text>\n";
        }
    }
    svg << "<text x=\"" << num((b.x0 + b.x1) / 2) << "\" y=\"" << num(b.y1 + 31)
        << "\" text-anchor=\"middle\" class=\"axis\">" << esc(xlabel) << "</text>\n";
    // The distance from the box shrinks with its width: 52 for a curve 890 wide, about 41.7 for a
    // bar chart 250 wide, whose neighbour is near.
    svg << "<text transform=\"translate(" << num(b.x0 - std::min(52.0, (b.x1 - b.x0) / 6)) << "," << num((b.y0 + b.y1) / 2)
        << ") rotate(-90)\" text-anchor=\"middle\" class=\"axis\">" << esc(ylabel) << "</text>\n";
    svg << "<text x=\"" << num(b.x0) << "\" y=\"" << num(b.y0 - 7) << "\" class=\"title\">" << esc(title)
        << "</text>\n";
}

// One series of a curve: its points (invalid ones break the line), how it
// is drawn and what the legend calls it.
struct Series {
    std::vector<Point> pts;
    const char *colour;
    const char *dash;  // stroke-dasharray, or "" for a solid line
    const char *name;
};

// Entries share the title's baseline and are placed from the right edge inwards, 110 apart.
// Walking the series backwards makes them read in their own order: with two and an edge of 970,
// the first starts at 750 and the second at 860.
void legend(std::ostringstream &svg, const Box &b, const std::vector<Series> &series, const std::string &note) {
    double x = b.x1;
    for (auto it = series.rbegin(); it != series.rend(); ++it) {
        x -= 110;
        svg << "<line x1=\"" << num(x) << "\" y1=\"" << num(b.y0 - 11) << "\" x2=\"" << num(x + 22) << "\" y2=\""
            << num(b.y0 - 11) << "\" stroke=\"" << it->colour << "\" stroke-width=\"2\""
            << (*it->dash ? std::string(" stroke-dasharray=\"") + it->dash + "\"" : "") << "/>\n";
        svg << "<text x=\"" << num(x + 27) << "\" y=\"" << num(b.y0 - 7) << "\">" << esc(it->name) << "</text>\n";
    }
    if (!note.empty())
        svg << "<text x=\"" << num(b.x0) << "\" y=\"" << num(b.y1 + 46) << "\" class=\"small\">" << esc(note)
            << "</text>\n";
}

// A curve over the groups: one frame, a series per direction.
void curve(std::ostringstream &svg, const Box &b, const std::vector<Series> &series, const std::string &title,
           const std::string &xlabel, const std::string &ylabel, const std::string &note) {
    // The x axis starts at 0, and the y limits start inverted so that the first valid point sets
    // both.
    double xlo = 0, xhi = 0, ylo = 1e300, yhi = -1e300;
    bool any = false;
    for (const Series &s : series) {
        for (const Point &p : s.pts) {
            // Taken before the validity test, so groups without a value at the end of a list still
            // count towards the width of the axis.
            xhi = std::max(xhi, p.x);
            if (!p.valid) continue;
            any = true;
            ylo = std::min(ylo, p.y);
            yhi = std::max(yhi, p.y);
        }
    }
    // Without a valid point the limits are still the inverted start values; 0 to 1 gives the empty
    // frame a usable axis.
    if (!any) {
        ylo = 0;
        yhi = 1;
    }
    Axis ax = nice_axis(xlo, xhi, 10);
    Axis ay = nice_axis(ylo, yhi, 5);
    frame(svg, b, ax, ay, xlabel, ylabel, title);
    legend(svg, b, series, note);
    if (!any) {
        svg << "<text x=\"" << num((b.x0 + b.x1) / 2) << "\" y=\"" << num((b.y0 + b.y1) / 2)
            << "\" text-anchor=\"middle\" class=\"note\">no valid values: the line is not trained</text>\n";
        return;
    }
    auto px = [&](double x) { return b.x0 + (x - ax.lo) / (ax.hi - ax.lo) * (b.x1 - b.x0); };
    auto py = [&](double y) { return b.y1 - (y - ay.lo) / (ay.hi - ay.lo) * (b.y1 - b.y0); };
    for (const Series &s : series) {
        // Points of the current unbroken stretch, as "x,y" pairs; each stretch becomes a polyline
        // of its own, so no line is drawn across a gap.
        std::string run;
        auto flush = [&] {
            if (!run.empty())
                svg << "<polyline fill=\"none\" stroke=\"" << s.colour << "\" stroke-width=\"1.4\""
                    << (*s.dash ? std::string(" stroke-dasharray=\"") + s.dash + "\"" : "") << " points=\"" << run
                    << "\"/>\n";
            run.clear();
        };
        for (const Point &p : s.pts) {
            if (!p.valid) {
                flush();
                continue;
            }
            if (!run.empty()) run += ' ';
            run += num(px(p.x)) + "," + num(py(p.y));
        }
        // Writes the stretch still open when the list ends on a valid point.
        flush();
    }
}

// What the KPI arrays hold, and in what unit: a day's sum, or the day's
// lowest rate.
struct KpiArray {
    const char *name;
    const char *what;
    const char *unit;
    // Adds "/day" to the unit in the chart's title; false for the rates, which are not sums over a
    // day.
    bool per_day;
};

constexpr KpiArray kKpiArrays[] = {
    {"crc_us", "CRC errors up", "count", true},
    {"crc_ds", "CRC errors down", "count", true},
    {"ses_us", "severely errored up", "s", true},
    {"ses_ds", "severely errored down", "s", true},
    {"es_us", "errored seconds up", "s", true},
    {"es_ds", "errored seconds down", "s", true},
    {"resync", "retrains", "count", true},
    {"datarate_ds_min", "lowest rate down", "kbit/s", false},
    {"datarate_us_min", "lowest rate up", "kbit/s", false},
};

// Matches the whole name. For an unlisted array it returns null, and bars then draws it under its
// bare name without a unit.
const KpiArray *kpi_array(const std::string &name) {
    for (const KpiArray &k : kKpiArrays)
        if (name == k.name) return &k;
    return nullptr;
}

// Day k of a KPI array is the day k days back: 0 is today.
std::string day_name(size_t k) {
    if (k == 0) return "day 0 (today)";
    return "day " + std::to_string(k) + " (" + std::to_string(k) + (k == 1 ? " day back)" : " days back)");
}

void bars(std::ostringstream &svg, const Box &b, const std::string &name, const std::vector<double> &values) {
    const KpiArray *k = kpi_array(name);
    std::string unit = k ? k->unit : "";
    double hi = 0;
    for (double v : values) hi = std::max(hi, v);
    // The axis starts at 0 so that bar heights compare directly. A peak of 7 gives steps of 2 up
    // to 8; an array of zeros gets a peak of 1 to keep the range above zero.
    Axis ay = nice_axis(0, hi > 0 ? hi : 1, 4);
    // A peak of 1 would otherwise give steps of 0.2; this turns it into 0 to 1 in one step.
    if (ay.step < 1) ay = {0, std::ceil(ay.hi), 1};  // counts: whole ticks
    // With step 0, frame maps no x value, so an empty array's range of 0 to 0 is never divided by.
    Axis ax{0, static_cast<double>(values.size()), 0};
    std::string title = name + (k ? std::string(": ") + k->what + " (" + unit + (k->per_day ? "/day" : "") + ")" : "");
    frame(svg, b, ax, ay, "days back (KPI index; 0: today)", unit, title);
    double slot = (b.x1 - b.x0) / static_cast<double>(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        double h = values[i] / (ay.hi - ay.lo) * (b.y1 - b.y0);
        // A bar fills the middle 70% of its slot, so x plus 0.35 of a slot is the slot's centre,
        // where the day number goes. Seven days in 250 units give slots of about 35.7 and bars of
        // 25.
        double x = b.x0 + slot * static_cast<double>(i) + slot * 0.15;
        // The nested title element is what browsers show as a tooltip for the bar.
        svg << "<rect x=\"" << num(x) << "\" y=\"" << num(b.y1 - h) << "\" width=\"" << num(slot * 0.7)
            << "\" height=\"" << num(h) << "\" fill=\"#7f5fbf\"><title>" << esc(name) << ", " << day_name(i) << ": "
            << label(values[i]) << (unit.empty() ? "" : " " + unit) << "</title></rect>\n";
        svg << "<text x=\"" << num(x + slot * 0.35) << "\" y=\"" << num(b.y1 + 15)
            << "\" text-anchor=\"middle\" class=\"day\">" << i << "</text>\n";
    }
}

// The groups of a list as points: x in MHz (or the group's index when the
// group size is unknown), y decoded; a group without a value is invalid.
std::vector<Point> points(const char *list, unsigned group_size, double spacing, const model::GroupCodes &codes,
                          bool (*has_value)(double) = nullptr) {
    std::vector<long> v = parse_list(list);
    std::vector<Point> pts;
    for (size_t g = 0; g < v.size(); ++g) {
        // Position of the group's first sub-carrier: group 100 of size 8 at 0.0043125 MHz lies at
        // 3.45 MHz.
        double x = group_size ? static_cast<double>(g) * group_size * spacing : static_cast<double>(g);
        bool valid = v[g] >= 0 && v[g] != codes.invalid;
        double y = valid ? codes.decode(v[g]) : 0;
        // Runs after decoding because the test judges the decoded quantity, not the code.
        if (valid && has_value && !has_value(y)) valid = false;
        // Invalid groups are kept as points, since curve needs them to find the gaps and the full
        // width.
        pts.push_back({x, y, valid});
    }
    return pts;
}

}  // namespace

// A prefix test, so text following the G.fast name does not matter. G.fast tones are 51.75 kHz
// apart; any other text gets 4.3125 kHz.
double tone_spacing_mhz(const std::string &standard) {
    return standard.rfind(DSL_STANDARD_TEXT_G9701, 0) == 0 ? 0.05175 : 0.0043125;
}

// Reads numbers up to the first place where none can be parsed and keeps those before it: "12,,5"
// yields only 12. Empty text gives an empty list; null is not accepted.
std::vector<long> parse_list(const char *text) {
    std::vector<long> out;
    const char *p = text;
    while (*p) {
        char *end = nullptr;
        long v = std::strtol(p, &end, 10);
        if (end == p) break;
        out.push_back(v);
        p = end;
        if (*p == ',') ++p;
    }
    return out;
}

std::string plot_svg(const PlotInput &in) {
    const DslTr69TestParamsRecord &tp = in.params;
    std::ostringstream svg;
    const double curve_h = 170;
    const double curve_gap = 85;
    const double top = 70;
    // Three curves of 170 with gaps of 85 put this at 865, and three rows of bar charts then make
    // the height 1460. A further curve or row must change these factors too.
    const double bars_top = top + 3 * (curve_h + curve_gap) + 30;
    const double bar_w = 250, bar_h = 120, bar_gap_x = 70, bar_gap_y = 75;
    const double height = bars_top + 3 * (bar_h + bar_gap_y) + 10;

    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kWidth << "\" height=\"" << num(height)
        << "\" viewBox=\"0 0 " << kWidth << " " << num(height) << "\" font-family=\"sans-serif\" font-size=\"11\">\n"
        << "<style>.title{font-size:13px;font-weight:bold}.axis{font-size:12px}.note{fill:#a33;font-size:13px}"
        << ".heading{font-size:16px;font-weight:bold}.small{font-size:10px;fill:#555}</style>\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
        << "<text x=\"" << kLeft << "\" y=\"30\" class=\"heading\">" << esc(in.title) << "</text>\n";
    if (!in.captured.empty())
        svg << "<text x=\"" << kLeft << "\" y=\"48\" class=\"small\">captured " << esc(in.captured) << "</text>\n";

    const char *xlabel = tp.SNRGds ? "frequency (MHz)" : "sub-carrier group (index)";
    // One curve per measurement: the downstream list and, where the record
    // has it, the upstream one. A group's SNR of 0 dB or less carries no
    // signal (notched, or unused): a gap like a group without a value.
    struct Measurement {
        const char *title;
        const char *ylabel;
        const char *ds_list;
        unsigned ds_group;
        const char *us_list;
        unsigned us_group;
        // A reference into what group_codes returns, dereferenced below without a null check, so
        // the names passed there must be ones it knows.
        const model::GroupCodes &codes;
        bool (*has_value)(double);
        const char *colour;
    };
    const Measurement measurements[] = {
        {"SNRpsds/SNRpsus: signal-to-noise ratio per group (dB)", "SNR (dB)", tp.SNRpsds, tp.SNRGds, tp.SNRpsus,
         tp.SNRGus, *model::group_codes("SNRpsds"), [](double snr) { return snr > 0; }, "#1f77b4"},
        {"QLNpsds/QLNpsus: quiet line noise per group (dBm/Hz)", "QLN (dBm/Hz)", tp.QLNpsds, tp.QLNGds, tp.QLNpsus,
         tp.QLNGus, *model::group_codes("QLNpsds"), nullptr, "#d62728"},
        {"HLOGpsds/HLOGpsus: channel characteristics per group (dB)", "HLOG (dB)", tp.HLOGpsds, tp.HLOGGds,
         tp.HLOGpsus, tp.HLOGGus, *model::group_codes("HLOGpsds"), nullptr, "#2ca02c"},
    };
    double y = top;
    for (const Measurement &m : measurements) {
        std::vector<Series> series = {
            {points(m.ds_list, m.ds_group, in.tone_spacing_mhz, m.codes, m.has_value), m.colour, "", "downstream"}};
        std::string note = "gaps: groups without a value (outside the bands, notched or without signal)";
        // An empty upstream list adds no series, only a remark in the note. A list with an
        // upstream group size of 0 uses the downstream size, so both directions stay on one scale.
        if (*m.us_list)
            series.push_back({points(m.us_list, m.us_group ? m.us_group : m.ds_group, in.tone_spacing_mhz, m.codes,
                                     m.has_value),
                              "#555", "5,3", "upstream"});
        else
            note += "; upstream: not in the record";
        curve(svg, {kLeft, y, kRight, y + curve_h}, series, m.title, xlabel, m.ylabel, note);
        y += curve_h + curve_gap;
    }

    svg << "<text x=\"" << kLeft << "\" y=\"" << num(bars_top - 8)
        << "\" class=\"heading\">KPI report: seven days, as the KPI document counts them (day 0 is today)</text>\n";
    if (!in.kpi) {
        svg << "<text x=\"" << kLeft << "\" y=\"" << num(bars_top + 30) << "\" class=\"note\">" << esc(in.kpi_note)
            << "</text>\n";
    } else {
        unsigned i = 0;
        // A non-null kpi has to be a JSON object, as its members are read directly. The limit of 9
        // matches the three rows of three that the height allows for.
        for (size_t k = 0; k < in.kpi->u.object.len && i < 9; ++k) {
            yajl_val arr = in.kpi->u.object.values[k];
            if (!YAJL_IS_ARRAY(arr)) continue;
            std::vector<double> values;
            for (size_t j = 0; j < arr->u.array.len; ++j) {
                yajl_val e = arr->u.array.values[j];
                // An entry that is not a number becomes 0 instead of being dropped, because the
                // position in the array is the day.
                values.push_back(YAJL_IS_NUMBER(e) ? YAJL_GET_DOUBLE(e) : 0);
            }
            // Fills the grid row by row: i = 4 is column 1, row 1, at x 400 and y 1085. The third
            // column ends at 970, in line with the curves.
            double bx = kLeft + (i % 3) * (bar_w + bar_gap_x);
            double by = bars_top + 25 + (i / 3) * (bar_h + bar_gap_y);
            bars(svg, {bx, by, bx + bar_w, by + bar_h}, in.kpi->u.object.keys[k], values);
            // Counts only the arrays drawn, so skipped members leave no hole in the grid.
            ++i;
        }
    }
    svg << "</svg>\n";
    return svg.str();
}

}  // namespace dslrmgmt
