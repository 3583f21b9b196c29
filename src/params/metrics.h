// The metrics' families and samples: which TR-098 row each sample reads and
// how the row's value becomes the family's base unit. tr098_table.cpp finds
// the rows by name at compile time (metric_rows); metrics.cpp writes the text.
#ifndef DSLPARAMS_METRICS_H
#define DSLPARAMS_METRICS_H

#include <array>
#include <cstddef>
#include <cstdint>

#include "params/param_rows.h"
#include "params/params.h"

namespace dslparams {

// How a family's samples are written.
enum class MetricKind : uint8_t {
    kNumbers,  // a sample per row: its number in the family's unit
    kLabels,   // one sample of 1 whose labels are the rows' texts
    kUp,       // 1 or 0 by the layer's line-up rule, with the state's name
    kIsp,      // the DSL manager's configuration, read with the ISP call
};

struct MetricFamily {
    const char *name;
    const char *type;  // "gauge" or "counter"
    MetricKind kind;
    bool whileUp;  // only for a line that is up: a measurement, or the trained line's settings
    const char *help;
};

// By the order of kMetricFamilies.
enum : uint8_t {
    kInfo, kLineInfo, kUpFamily, kLineAttenuation, kMargin, kPower, kLatency, kRate, kMaxRate,
    kErrorSeconds, kErrors, kShowtimeErrorSeconds, kShowtimeErrors, kCurrentDayErrorSeconds,
    kCurrentDayErrors, kRetrains, kCurrentDayRetrains, kShortInterruptions, kShowtimeShortInterruptions,
    kCurrentDayShortInterruptions, kBlocks, kShowtimeBlocks, kCurrentDayBlocks, kTrainings,
    kManagerUptime, kMarginOffset, kFamilyCount
};

// The families in the order of the text. The first eleven are the names,
// labels and units of the node exporter collectors that OpenWrt users chart.
// clang-format off
inline constexpr MetricFamily kMetricFamilies[kFamilyCount] = {
    {.name = "dsl_info", .type = "gauge", .kind = MetricKind::kLabels, .whileUp = true,
     .help = "The far end of the line as it trained: its vendor"},
    {.name = "dsl_line_info", .type = "gauge", .kind = MetricKind::kLabels, .whileUp = true,
     .help = "The line as it trained: standard, annex, modulation and profile"},
    {.name = "dsl_up", .type = "gauge", .kind = MetricKind::kUp, .whileUp = false,
     .help = "Whether the line is up (in showtime), detail Up or Down"},
    {.name = "dsl_line_attenuation_db", .type = "gauge", .kind = MetricKind::kNumbers, .whileUp = true,
     .help = "Line attenuation in dB"},
    {.name = "dsl_signal_to_noise_margin_db", .type = "gauge", .kind = MetricKind::kNumbers, .whileUp = true,
     .help = "Noise margin in dB"},
    {.name = "dsl_aggregated_transmit_power_db", .type = "gauge", .kind = MetricKind::kNumbers, .whileUp = true,
     .help = "Aggregate transmit power in dBm"},
    {.name = "dsl_latency_seconds", .type = "gauge", .kind = MetricKind::kNumbers, .whileUp = true,
     .help = "Interleaving delay in seconds"},
    {.name = "dsl_datarate", .type = "gauge", .kind = MetricKind::kNumbers, .whileUp = true,
     .help = "Current data rate in bit/s"},
    {.name = "dsl_max_datarate", .type = "gauge", .kind = MetricKind::kNumbers, .whileUp = true,
     .help = "Attainable data rate in bit/s"},
    {.name = "dsl_error_seconds_total", .type = "counter", .kind = MetricKind::kNumbers, .whileUp = false,
     .help = "Errored and severely errored seconds since the totals began, near end and far end"},
    {.name = "dsl_errors_total", .type = "counter", .kind = MetricKind::kNumbers, .whileUp = false,
     .help = "FEC corrections, CRC errors and loss-of-signal failures since the totals began, near end and far end"},
    {.name = "dsl_showtime_error_seconds_total", .type = "counter", .kind = MetricKind::kNumbers, .whileUp = false,
     .help = "Errored and severely errored seconds of the current showtime"},
    {.name = "dsl_showtime_errors_total", .type = "counter", .kind = MetricKind::kNumbers, .whileUp = false,
     .help = "FEC corrections, CRC errors and loss-of-signal failures of the current showtime"},
    {.name = "dsl_current_day_error_seconds_total", .type = "counter", .kind = MetricKind::kNumbers, .whileUp = false,
     .help = "Errored and severely errored seconds of the current day"},
    {.name = "dsl_current_day_errors_total", .type = "counter", .kind = MetricKind::kNumbers, .whileUp = false,
     .help = "FEC corrections, CRC errors and loss-of-signal failures of the current day"},
    {.name = "dsl_retrains_total", .type = "counter", .kind = MetricKind::kNumbers, .whileUp = false,
     .help = "Line retrains since the totals began"},
    {.name = "dsl_current_day_retrains_total", .type = "counter", .kind = MetricKind::kNumbers, .whileUp = false,
     .help = "Line retrains of the current day"},
    {.name = "dsl_short_interruptions_total", .type = "counter", .kind = MetricKind::kNumbers, .whileUp = false,
     .help = "Short interruptions since the totals began"},
    {.name = "dsl_showtime_short_interruptions_total", .type = "counter", .kind = MetricKind::kNumbers, .whileUp = false,
     .help = "Short interruptions of the current showtime"},
    {.name = "dsl_current_day_short_interruptions_total", .type = "counter", .kind = MetricKind::kNumbers, .whileUp = false,
     .help = "Short interruptions of the current day"},
    {.name = "dsl_blocks_total", .type = "counter", .kind = MetricKind::kNumbers, .whileUp = false,
     .help = "Blocks received (down) and sent (up) since the totals began"},
    {.name = "dsl_showtime_blocks_total", .type = "counter", .kind = MetricKind::kNumbers, .whileUp = false,
     .help = "Blocks received (down) and sent (up) in the current showtime"},
    {.name = "dsl_current_day_blocks_total", .type = "counter", .kind = MetricKind::kNumbers, .whileUp = false,
     .help = "Blocks received (down) and sent (up) in the current day"},
    {.name = "dsl_trainings_total", .type = "counter", .kind = MetricKind::kNumbers, .whileUp = false,
     .help = "Trainings since the DSL manager started"},
    {.name = "dsl_manager_uptime_seconds", .type = "gauge", .kind = MetricKind::kNumbers, .whileUp = false,
     .help = "Seconds since the DSL manager started"},
    {.name = "dsl_isp_downstream_margin_offset_db", .type = "gauge", .kind = MetricKind::kIsp, .whileUp = false,
     .help = "The ISP offset on the downstream target noise margin in dB, from the DSL manager's configuration"},
};
// clang-format on

// How a row's value becomes a sample's value or label.
enum class MetricUnit : uint8_t {
    kCount,     // a count, or seconds
    kTenths,    // 0.1dB into dB
    kPowerDbm,  // 0.1dBmV into dBm: 50 less (0 dBm into 100 ohms is 50 dBmV)
    kKbps,      // Kbps into bit/s
    kMillis,    // milliseconds into seconds
    kText,      // a label: the row's text
    kStandard,  // the labels standard and annex: StandardUsed split at "_Annex_"
};

// One sample of a kNumbers family, or one label of a kLabels family:
// labels is what follows the line label (`direction="down"`), or the label's
// name.
struct MetricSample {
    uint8_t family;
    const char *row;  // the TR-098 row's name below WANDSLInterfaceConfig.
    const char *labels;
    MetricUnit unit;
};

// clang-format off
#define DSL_ERROR_SECONDS_SAMPLES_(f, interval) \
    {.family = (f), .row = interval "ErroredSecs",             .labels = R"(err="errored",loc="near")",          .unit = MetricUnit::kCount}, \
    {.family = (f), .row = interval "ATUCErroredSecs",         .labels = R"(err="errored",loc="far")",           .unit = MetricUnit::kCount}, \
    {.family = (f), .row = interval "SeverelyErroredSecs",     .labels = R"(err="severely errored",loc="near")", .unit = MetricUnit::kCount}, \
    {.family = (f), .row = interval "ATUCSeverelyErroredSecs", .labels = R"(err="severely errored",loc="far")",  .unit = MetricUnit::kCount}
#define DSL_ERROR_SAMPLES_(f, interval) \
    {.family = (f), .row = interval "FECErrors",               .labels = R"(err="forward error correction",loc="near")",  .unit = MetricUnit::kCount}, \
    {.family = (f), .row = interval "ATUCFECErrors",           .labels = R"(err="forward error correction",loc="far")",   .unit = MetricUnit::kCount}, \
    {.family = (f), .row = interval "CRCErrors",               .labels = R"(err="non pre-emptive crc error",loc="near")", .unit = MetricUnit::kCount}, \
    {.family = (f), .row = interval "ATUCCRCErrors",           .labels = R"(err="non pre-emptive crc error",loc="far")",  .unit = MetricUnit::kCount}, \
    {.family = (f), .row = interval DSL_X("LossOfSignal"),     .labels = R"(err="loss of signal",loc="near")",            .unit = MetricUnit::kCount}, \
    {.family = (f), .row = interval DSL_X("ATUCLossOfSignal"), .labels = R"(err="loss of signal",loc="far")",             .unit = MetricUnit::kCount}
#define DSL_BLOCK_SAMPLES_(f, interval) \
    {.family = (f), .row = interval "ReceiveBlocks",  .labels = R"(direction="down")", .unit = MetricUnit::kCount}, \
    {.family = (f), .row = interval "TransmitBlocks", .labels = R"(direction="up")",   .unit = MetricUnit::kCount}
#define DSL_COUNT_SAMPLE_(f, row_) {.family = (f), .row = (row_), .labels = "", .unit = MetricUnit::kCount}

// By family, in the families' order (metric_ranges checks it); a family's
// samples are written in the order they stand here.
inline constexpr MetricSample kMetricSamples[] = {
    {.family = kInfo,     .row = "ATUCVendor",     .labels = "atuc_vendor", .unit = MetricUnit::kText},
    {.family = kLineInfo, .row = "StandardUsed",   .labels = "standard",    .unit = MetricUnit::kStandard},
    {.family = kLineInfo, .row = "ModulationType", .labels = "mode",        .unit = MetricUnit::kText},
    {.family = kLineInfo, .row = "CurrentProfile", .labels = "profile",     .unit = MetricUnit::kText},

    {.family = kLineAttenuation, .row = "DownstreamAttenuation", .labels = R"(direction="down")", .unit = MetricUnit::kTenths},
    {.family = kLineAttenuation, .row = "UpstreamAttenuation",   .labels = R"(direction="up")",   .unit = MetricUnit::kTenths},
    {.family = kMargin,          .row = "DownstreamNoiseMargin", .labels = R"(direction="down")", .unit = MetricUnit::kTenths},
    {.family = kMargin,          .row = "UpstreamNoiseMargin",   .labels = R"(direction="up")",   .unit = MetricUnit::kTenths},
    {.family = kPower,           .row = "DownstreamPower",       .labels = R"(direction="down")", .unit = MetricUnit::kPowerDbm},
    {.family = kPower,           .row = "UpstreamPower",         .labels = R"(direction="up")",   .unit = MetricUnit::kPowerDbm},
    // The DSL manager keeps one interleaving delay, the upstream path's.
    {.family = kLatency,         .row = "ActualInterleavingDelay", .labels = R"(direction="up")", .unit = MetricUnit::kMillis},
    {.family = kRate,            .row = "DownstreamCurrRate",    .labels = R"(direction="down")", .unit = MetricUnit::kKbps},
    {.family = kRate,            .row = "UpstreamCurrRate",      .labels = R"(direction="up")",   .unit = MetricUnit::kKbps},
    {.family = kMaxRate,         .row = "DownstreamMaxRate",     .labels = R"(direction="down")", .unit = MetricUnit::kKbps},
    {.family = kMaxRate,         .row = "UpstreamMaxRate",       .labels = R"(direction="up")",   .unit = MetricUnit::kKbps},

    DSL_ERROR_SECONDS_SAMPLES_(kErrorSeconds, "Stats.Total."),
    DSL_ERROR_SAMPLES_(kErrors, "Stats.Total."),
    DSL_ERROR_SECONDS_SAMPLES_(kShowtimeErrorSeconds, "Stats.Showtime."),
    DSL_ERROR_SAMPLES_(kShowtimeErrors, "Stats.Showtime."),
    DSL_ERROR_SECONDS_SAMPLES_(kCurrentDayErrorSeconds, "Stats.CurrentDay."),
    DSL_ERROR_SAMPLES_(kCurrentDayErrors, "Stats.CurrentDay."),

    DSL_COUNT_SAMPLE_(kRetrains, "Stats.Total.LinkRetrain"),
    DSL_COUNT_SAMPLE_(kCurrentDayRetrains, "Stats.CurrentDay.LinkRetrain"),
    DSL_COUNT_SAMPLE_(kShortInterruptions, "Stats.Total." DSL_X("ShortInterruptions")),
    DSL_COUNT_SAMPLE_(kShowtimeShortInterruptions, "Stats.Showtime." DSL_X("ShortInterruptions")),
    DSL_COUNT_SAMPLE_(kCurrentDayShortInterruptions, "Stats.CurrentDay." DSL_X("ShortInterruptions")),
    DSL_BLOCK_SAMPLES_(kBlocks, "Stats.Total."),
    DSL_BLOCK_SAMPLES_(kShowtimeBlocks, "Stats.Showtime."),
    DSL_BLOCK_SAMPLES_(kCurrentDayBlocks, "Stats.CurrentDay."),
    DSL_COUNT_SAMPLE_(kTrainings, DSL_X("Trainings")),
    DSL_COUNT_SAMPLE_(kManagerUptime, DSL_X("DSLManagerUptime")),
};
#undef DSL_ERROR_SECONDS_SAMPLES_
#undef DSL_ERROR_SAMPLES_
#undef DSL_BLOCK_SAMPLES_
#undef DSL_COUNT_SAMPLE_
// clang-format on
inline constexpr std::size_t kMetricSampleCount = sizeof kMetricSamples / sizeof kMetricSamples[0];

// Each family's samples, [first, end) in kMetricSamples.
struct MetricRange {
    uint8_t first;
    uint8_t end;
};
constexpr std::array<MetricRange, kFamilyCount> metric_ranges() {
    std::array<MetricRange, kFamilyCount> out{};
    std::size_t s = 0;
    for (uint8_t f = 0; f < kFamilyCount; ++f) {
        out[f].first = static_cast<uint8_t>(s);
        while (s < kMetricSampleCount && kMetricSamples[s].family == f) ++s;
        out[f].end = static_cast<uint8_t>(s);
    }
    return out;
}
inline constexpr std::array<MetricRange, kFamilyCount> kMetricRanges = metric_ranges();
static_assert(kMetricRanges[kFamilyCount - 1].end == kMetricSampleCount,
              "the samples do not stand by family in the families' order");
static_assert(kMetricSampleCount < 256, "a range's bounds are bytes");

// Each sample's row: its index in the TR-098 table, and where its field
// lies in a port's records (PortRecords), so that a number is one load.
struct MetricRow {
    uint16_t row;
    uint16_t at;
    uint8_t isSigned;
};
using MetricRows = std::array<MetricRow, kMetricSampleCount>;
inline constexpr uint16_t kNoMetricRow = 0xFFFF;

constexpr std::size_t place_in_records(const Row &r) {
    switch (r.record) {
    case DSL_REMOTE_MGMT_PARAMS_RECORD_CONFIG: return offsetof(PortRecords, config) + r.offset;
    case DSL_REMOTE_MGMT_PARAMS_RECORD_STATS:
        return offsetof(PortRecords, stats) + r.interval * sizeof(DslTr69StatsRecord) + r.offset;
    default: return offsetof(PortRecords, testParams) + r.offset;
    }
}

template <std::size_t N>
constexpr MetricRows metric_rows(const std::array<Row, N> &rows) {
    MetricRows out{};
    for (std::size_t s = 0; s < kMetricSampleCount; ++s) {
        out[s].row = kNoMetricRow;
        for (std::size_t i = 0; i < N; ++i) {
            if (!same_name(rows[i].name, kMetricSamples[s].row)) continue;
            out[s].row = static_cast<uint16_t>(i);
            out[s].at = static_cast<uint16_t>(place_in_records(rows[i]));
            out[s].isSigned = rows[i].type == DSL_REMOTE_MGMT_PARAMS_INT;
        }
    }
    return out;
}

// Whether every sample found its row, and each row is what its unit reads:
// a number for a number, a text for a label, the units its conversion takes.
template <std::size_t N>
constexpr bool metric_rows_are_sound(const std::array<Row, N> &rows, const MetricRows &found) {
    for (std::size_t s = 0; s < kMetricSampleCount; ++s) {
        if (found[s].row == kNoMetricRow) return false;
        const Row &r = rows[found[s].row];
        const MetricSample &m = kMetricSamples[s];
        const bool text = m.unit == MetricUnit::kText || m.unit == MetricUnit::kStandard;
        if (text != (r.field == DSL_REMOTE_MGMT_PARAMS_FIELD_TEXT)) return false;
        if (text != (kMetricFamilies[m.family].kind == MetricKind::kLabels)) return false;
        if (text || r.list) {
            if (r.list) return false;
            continue;
        }
        const char *units = r.units ? r.units : "";
        switch (m.unit) {
        case MetricUnit::kTenths: if (!same_name(units, "0.1dB")) return false; break;
        case MetricUnit::kPowerDbm: if (!same_name(units, "0.1dBmV")) return false; break;
        case MetricUnit::kKbps: if (!same_name(units, "Kbps")) return false; break;
        case MetricUnit::kMillis: if (!same_name(units, "milliseconds")) return false; break;
        default: if (!same_name(units, "") && !same_name(units, "seconds")) return false; break;
        }
        // A measurement only where its family is absent on a line that is not up.
        if (measurement(r) && !kMetricFamilies[m.family].whileUp) return false;
    }
    return true;
}

// The rows of kMetricSamples in the TR-098 table (tr098_table.cpp).
const MetricRows &tr098_metric_rows();

}  // namespace dslparams

#endif
