#include "plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace dslrmgmt {

namespace {

constexpr double kToneSpacingMHz = 0.0043125;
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

std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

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
    if (range <= 0) return 1;
    double raw = range / n;
    double p = std::pow(10.0, std::floor(std::log10(raw)));
    double m = raw / p;
    return (m < 1.5 ? 1 : m < 3.5 ? 2 : m < 7.5 ? 5 : 10) * p;
}

struct Axis {
    double lo, hi, step;
};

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
    auto py = [&](double y) { return b.y1 - (y - ay.lo) / (ay.hi - ay.lo) * (b.y1 - b.y0); };
    svg << "<rect x=\"" << num(b.x0) << "\" y=\"" << num(b.y0) << "\" width=\"" << num(b.x1 - b.x0)
        << "\" height=\"" << num(b.y1 - b.y0) << "\" fill=\"#fbfbfd\" stroke=\"#888\"/>\n";
    for (double y = ay.lo; y <= ay.hi + ay.step / 2; y += ay.step) {
        svg << "<line x1=\"" << num(b.x0) << "\" y1=\"" << num(py(y)) << "\" x2=\"" << num(b.x1) << "\" y2=\""
            << num(py(y)) << "\" stroke=\"#e2e2e8\"/>\n";
        svg << "<text x=\"" << num(b.x0 - 6) << "\" y=\"" << num(py(y) + 4) << "\" text-anchor=\"end\">" << label(y)
            << "</text>\n";
    }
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
    svg << "<text transform=\"translate(" << num(b.x0 - 52) << "," << num((b.y0 + b.y1) / 2)
        << ") rotate(-90)\" text-anchor=\"middle\" class=\"axis\">" << esc(ylabel) << "</text>\n";
    svg << "<text x=\"" << num(b.x0) << "\" y=\"" << num(b.y0 - 7) << "\" class=\"title\">" << esc(title)
        << "</text>\n";
}

// One curve over the groups; invalid groups break the line.
void curve(std::ostringstream &svg, const Box &b, const std::vector<Point> &pts, const std::string &title,
           const std::string &xlabel, const std::string &ylabel, const char *colour) {
    double xlo = 0, xhi = 0, ylo = 1e300, yhi = -1e300;
    bool any = false;
    for (const Point &p : pts) {
        xhi = std::max(xhi, p.x);
        if (!p.valid) continue;
        any = true;
        ylo = std::min(ylo, p.y);
        yhi = std::max(yhi, p.y);
    }
    if (!any) {
        ylo = 0;
        yhi = 1;
    }
    Axis ax = nice_axis(xlo, xhi, 10);
    Axis ay = nice_axis(ylo, yhi, 5);
    frame(svg, b, ax, ay, xlabel, ylabel, title);
    if (!any) {
        svg << "<text x=\"" << num((b.x0 + b.x1) / 2) << "\" y=\"" << num((b.y0 + b.y1) / 2)
            << "\" text-anchor=\"middle\" class=\"note\">no valid values: the line is not trained</text>\n";
        return;
    }
    auto px = [&](double x) { return b.x0 + (x - ax.lo) / (ax.hi - ax.lo) * (b.x1 - b.x0); };
    auto py = [&](double y) { return b.y1 - (y - ay.lo) / (ay.hi - ay.lo) * (b.y1 - b.y0); };
    std::string run;
    auto flush = [&] {
        if (!run.empty())
            svg << "<polyline fill=\"none\" stroke=\"" << colour << "\" stroke-width=\"1.4\" points=\"" << run
                << "\"/>\n";
        run.clear();
    };
    for (const Point &p : pts) {
        if (!p.valid) {
            flush();
            continue;
        }
        if (!run.empty()) run += ' ';
        run += num(px(p.x)) + "," + num(py(p.y));
    }
    flush();
}

void bars(std::ostringstream &svg, const Box &b, const std::string &name, const std::vector<double> &values) {
    double hi = 0;
    for (double v : values) hi = std::max(hi, v);
    Axis ay = nice_axis(0, hi > 0 ? hi : 1, 4);
    if (ay.step < 1) ay = {0, std::ceil(ay.hi), 1};  // counts: whole ticks
    Axis ax{0, static_cast<double>(values.size()), 0};
    frame(svg, b, ax, ay, "days back (0: today)", "", name);
    double slot = (b.x1 - b.x0) / static_cast<double>(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        double h = values[i] / (ay.hi - ay.lo) * (b.y1 - b.y0);
        double x = b.x0 + slot * static_cast<double>(i) + slot * 0.15;
        svg << "<rect x=\"" << num(x) << "\" y=\"" << num(b.y1 - h) << "\" width=\"" << num(slot * 0.7)
            << "\" height=\"" << num(h) << "\" fill=\"#7f5fbf\"><title>" << esc(name) << ", day -" << i << ": "
            << label(values[i]) << "</title></rect>\n";
        svg << "<text x=\"" << num(x + slot * 0.35) << "\" y=\"" << num(b.y1 + 15) << "\" text-anchor=\"middle\">"
            << (i == 0 ? std::string("0") : "-" + std::to_string(i)) << "</text>\n";
    }
}

std::vector<Point> points(const char *list, unsigned group_size, unsigned invalid, double (*decode)(long)) {
    std::vector<long> v = parse_list(list);
    std::vector<Point> pts;
    for (size_t g = 0; g < v.size(); ++g) {
        double x = group_size ? static_cast<double>(g) * group_size * kToneSpacingMHz : static_cast<double>(g);
        bool valid = v[g] >= 0 && static_cast<unsigned long>(v[g]) != invalid;
        pts.push_back({x, valid ? decode(v[g]) : 0, valid});
    }
    return pts;
}

}  // namespace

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
    const double curve_gap = 75;
    const double top = 70;
    const double bars_top = top + 3 * (curve_h + curve_gap) + 30;
    const double bar_w = 270, bar_h = 120, bar_gap_x = 40, bar_gap_y = 75;
    const double height = bars_top + 3 * (bar_h + bar_gap_y) + 10;

    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kWidth << "\" height=\"" << num(height)
        << "\" viewBox=\"0 0 " << kWidth << " " << num(height) << "\" font-family=\"sans-serif\" font-size=\"11\">\n"
        << "<style>.title{font-size:13px;font-weight:bold}.axis{font-size:12px}.note{fill:#a33;font-size:13px}"
        << ".heading{font-size:16px;font-weight:bold}</style>\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
        << "<text x=\"" << kLeft << "\" y=\"30\" class=\"heading\">" << esc(in.title) << "</text>\n";

    const char *xlabel = tp.SNRGds ? "frequency (MHz)" : "sub-carrier group";
    double y = top;
    curve(svg, {kLeft, y, kRight, y + curve_h},
          points(tp.SNRpsds, tp.SNRGds, 255, [](long v) { return -32 + v / 2.0; }),
          "SNRpsds: signal-to-noise ratio per group, downstream", xlabel, "SNR (dB)", "#1f77b4");
    y += curve_h + curve_gap;
    curve(svg, {kLeft, y, kRight, y + curve_h},
          points(tp.QLNpsds, tp.QLNGds, 255, [](long v) { return -23 - v / 2.0; }),
          "QLNpsds: quiet line noise per group, downstream", xlabel, "QLN (dBm/Hz)", "#d62728");
    y += curve_h + curve_gap;
    curve(svg, {kLeft, y, kRight, y + curve_h},
          points(tp.HLOGpsds, tp.HLOGGds, 1023, [](long v) { return 6 - v / 10.0; }),
          "HLOGpsds: channel characteristics per group, downstream", xlabel, "HLOG (dB)", "#2ca02c");

    svg << "<text x=\"" << kLeft << "\" y=\"" << num(bars_top - 8)
        << "\" class=\"heading\">KPI report: seven days, today first</text>\n";
    if (!in.kpi) {
        svg << "<text x=\"" << kLeft << "\" y=\"" << num(bars_top + 30) << "\" class=\"note\">" << esc(in.kpi_note)
            << "</text>\n";
    } else {
        unsigned i = 0;
        for (size_t k = 0; k < in.kpi->u.object.len && i < 9; ++k) {
            yajl_val arr = in.kpi->u.object.values[k];
            if (!YAJL_IS_ARRAY(arr)) continue;
            std::vector<double> values;
            for (size_t j = 0; j < arr->u.array.len; ++j) {
                yajl_val e = arr->u.array.values[j];
                values.push_back(YAJL_IS_NUMBER(e) ? YAJL_GET_DOUBLE(e) : 0);
            }
            double bx = kLeft + (i % 3) * (bar_w + bar_gap_x);
            double by = bars_top + 25 + (i / 3) * (bar_h + bar_gap_y);
            bars(svg, {bx, by, bx + bar_w, by + bar_h}, in.kpi->u.object.keys[k], values);
            ++i;
        }
    }
    svg << "</svg>\n";
    return svg.str();
}

}  // namespace dslrmgmt
