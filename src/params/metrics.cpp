// The lines as Prometheus metrics: the text exposition of every port that
// has a WANDevice number, from one snapshot of its records, each sample a
// TR-098 row's value in the family's base unit.
#include <cstring>

#include "params/metrics.h"
#include "params/params.h"

namespace dslparams {
namespace {

// The constant parts of the text, laid out once when the library is built:
// each family's # HELP and # TYPE lines and the start of its samples
// ("name{line=\""); each number sample's start with its own labels first
// ("name{direction=\"up\",line=\""), so that the port's number, the value and
// the line's end follow as one run; each label sample's start (",mode=\"").
struct Piece {
    uint16_t at;
    uint16_t length;
};
constexpr void append(char *text, std::size_t &n, const char *s) {
    for (; *s; ++s) {
        if (text) text[n] = *s;
        ++n;
    }
}
// Writes the pieces into text (when not null) and returns their size.
constexpr std::size_t lay_out(char *text, Piece *header, Piece *head, Piece *sample) {
    std::size_t n = 0;
    auto piece = [&](Piece *p, auto &&fill) {
        const std::size_t at = n;
        fill();
        if (p) *p = {static_cast<uint16_t>(at), static_cast<uint16_t>(n - at)};
    };
    for (uint8_t f = 0; f < kFamilyCount; ++f) {
        const MetricFamily &m = kMetricFamilies[f];
        piece(header ? &header[f] : nullptr, [&] {
            for (const char *s : {"# HELP ", m.name, " ", m.help, "\n# TYPE ", m.name, " ", m.type, "\n"})
                append(text, n, s);
        });
        piece(head ? &head[f] : nullptr, [&] {
            append(text, n, m.name);
            append(text, n, "{line=\"");
        });
    }
    for (std::size_t s = 0; s < kMetricSampleCount; ++s) {
        const MetricSample &m = kMetricSamples[s];
        piece(sample ? &sample[s] : nullptr, [&] {
            if (kMetricFamilies[m.family].kind == MetricKind::kLabels) {
                for (const char *t : {",", m.labels, "=\""}) append(text, n, t);
                return;
            }
            append(text, n, kMetricFamilies[m.family].name);
            append(text, n, "{");
            if (m.labels[0] != '\0') {
                append(text, n, m.labels);
                append(text, n, ",");
            }
            append(text, n, "line=\"");
        });
    }
    return n;
}
inline constexpr std::size_t kPiecesSize = lay_out(nullptr, nullptr, nullptr, nullptr);
static_assert(kPiecesSize < 65536, "a piece's place is 16 bits");
struct Pieces {
    char text[kPiecesSize];
    Piece header[kFamilyCount];
    Piece head[kFamilyCount];
    Piece sample[kMetricSampleCount];
};
constexpr Pieces make_pieces() {
    Pieces p{};
    lay_out(p.text, p.header, p.head, p.sample);
    return p;
}
constexpr Pieces kPieces = make_pieces();

// A number as the text writes it: sign, whole part, and the digits after
// the point without trailing zeros (for a value in tenths or thousandths);
// for bit/s, the Kbps figure and three zeros.
struct Decimal {
    bool negative = false;
    uint32_t whole = 0;
    uint32_t fraction = 0;
    unsigned fractionDigits = 0;
    bool thousands = false;
};

// v / 10^places, exactly; |v| / 10^places fits 32 bits.
Decimal fixed(int64_t v, unsigned places) {
    Decimal d;
    d.negative = v < 0;
    const uint32_t magnitude = static_cast<uint32_t>(v < 0 ? -v : v);
    const uint32_t scale = places == 3 ? 1000u : places == 1 ? 10u : 1u;
    d.whole = magnitude / scale;
    d.fraction = magnitude % scale;
    d.fractionDigits = d.fraction ? places : 0;
    while (d.fractionDigits > 0 && d.fraction % 10 == 0) {
        d.fraction /= 10;
        --d.fractionDigits;
    }
    return d;
}

constexpr std::size_t digit_count(uint32_t v) {
    if (v < 10) return 1;
    if (v < 100) return 2;
    if (v < 1000) return 3;
    if (v < 10000) return 4;
    if (v < 100000) return 5;
    if (v < 1000000) return 6;
    if (v < 10000000) return 7;
    if (v < 100000000) return 8;
    return v < 1000000000 ? 9 : 10;
}

std::size_t length_of(const Decimal &d) {
    return d.negative + digit_count(d.whole) + (d.fractionDigits ? 1 + d.fractionDigits : 0) +
           (d.thousands && d.whole ? 3 : 0);
}

// Writes the number so that it ends right before `end`; returns its first
// character.
char *write_backwards(const Decimal &d, char *end) {
    char *p = end;
    if (d.thousands && d.whole) {
        p -= 3;
        p[0] = p[1] = p[2] = '0';
    }
    if (d.fractionDigits) {
        uint32_t f = d.fraction;
        for (unsigned i = 0; i < d.fractionDigits; ++i) {
            *--p = static_cast<char>('0' + f % 10);
            f /= 10;
        }
        *--p = '.';
    }
    p = decimal(d.whole, p);
    if (d.negative) *--p = '-';
    return p;
}

// The caller's buffer, filled while the text fits and counted to the end.
struct Text {
    char *buf;
    std::size_t capacity;
    std::size_t length = 0;
    bool fits = true;

    void put(const char *s, std::size_t n) {
        // Room for the text and its NUL.
        if (fits && length + n < capacity)
            std::memcpy(buf + length, s, n);
        else
            fits = false;
        length += n;
    }
    void put(const char *s) { put(s, std::strlen(s)); }
    void put(const Piece &p) { put(kPieces.text + p.at, p.length); }
    template <std::size_t N>
    void put_literal(const char (&s)[N]) {
        put(s, N - 1);
    }
    void put(char c) { put(&c, 1); }
    void put_fixed(int64_t v, unsigned places) {
        char digits[24];
        char *end = digits + sizeof digits;
        const char *first = write_backwards(fixed(v, places), end);
        put(first, static_cast<std::size_t>(end - first));
    }
    // Room for n more bytes and the NUL, to be written there; null when the
    // text no longer fits (n is counted all the same).
    char *reserve(std::size_t n) {
        char *at = fits && length + n < capacity ? buf + length : nullptr;
        if (!at) fits = false;
        length += n;
        return at;
    }
    // A label value: backslash, double quote and line feed escaped.
    void put_label_value(const char *s, std::size_t n) {
        std::size_t from = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const char c = s[i];
            if (c != '\\' && c != '"' && c != '\n') continue;
            put(s + from, i - from);
            put(c == '\n' ? "\\n" : c == '"' ? "\\\"" : "\\\\", 2);
            from = i + 1;
        }
        put(s + from, n - from);
    }
};

// A number sample's end: the port's number, the end of the labels, the
// row's value in the sample's unit and the line's end, written in place.
// The rows are read only where their value is the record's number: a
// measurement only on a line that is up.
void put_number_run(Text &t, const MetricRow &m, const PortRecords &records, MetricUnit unit, const char *line,
                    std::size_t lineLength) {
    uint32_t word;
    std::memcpy(&word, reinterpret_cast<const uint8_t *>(&records) + m.at, sizeof word);
    // Most samples are counters: their number as it is.
    if (unit == MetricUnit::kCount && !m.isSigned) {
        const std::size_t n = lineLength + 3 + digit_count(word) + 1;
        char *at = t.reserve(n);
        if (!at) return;
        char *end = at + n;
        *--end = '\n';
        char *p = decimal(word, end);
        *--p = ' ';
        *--p = '}';
        *--p = '"';
        for (std::size_t i = lineLength; i > 0; --i) *--p = line[i - 1];
        return;
    }
    const int64_t v = m.isSigned ? int64_t{static_cast<int32_t>(word)} : int64_t{word};
    Decimal d;
    switch (unit) {
    case MetricUnit::kTenths: d = fixed(v, 1); break;
    case MetricUnit::kPowerDbm: d = fixed(v - 500, 1); break;
    case MetricUnit::kMillis: d = fixed(v, 3); break;
    case MetricUnit::kKbps:
        d.whole = word;
        d.thousands = true;
        break;
    default:
        if (v < 0) {
            d = fixed(v, 0);
        } else {
            d.whole = word;
        }
        break;
    }
    const std::size_t n = lineLength + 3 + length_of(d) + 1;
    char *at = t.reserve(n);
    if (!at) return;
    char *end = at + n;
    *--end = '\n';
    char *p = write_backwards(d, end);
    *--p = ' ';
    *--p = '}';
    *--p = '"';
    for (std::size_t i = lineLength; i > 0; --i) *--p = line[i - 1];
}

// A text row's value as the layer serves it, as one label or (StandardUsed)
// two: the standard and its annex ("G.993.2_Annex_B": G.993.2 and B).
void put_text_labels(Text &t, const Row &r, const PortRecords &records, const MetricSample &m, const Piece &start,
                     char *scratch) {
    uint32_t n = 0;
    const char *v = format_value(r, records, scratch, &n);
    std::size_t standard = n;
    if (m.unit == MetricUnit::kStandard) {
        static constexpr char kAnnex[] = "_Annex_";
        const std::size_t k = sizeof kAnnex - 1;
        const char *at = n >= k ? static_cast<const char *>(memmem(v, n, kAnnex, k)) : nullptr;
        standard = at ? static_cast<std::size_t>(at - v) : n;
        t.put(",annex=\"");
        if (at) t.put_label_value(at + k, n - standard - k);
        t.put('"');
    }
    t.put(start);
    t.put_label_value(v, standard);
    t.put('"');
}

// The ISP offset on the downstream target margin in tenths of a dB, as the
// DSL manager reads it; false when the device has no configuration block
// (the read then leaves its output as it was, which two reads over
// different fillings tell).
bool margin_offset(int32_t *tenths) {
    DslIspParameters a, b;
    std::memset(&a, 0, sizeof a);
    std::memset(&b, 0xFF, sizeof b);
    dsl_remote_mgmt_isp_get_parameters(&a);
    dsl_remote_mgmt_isp_get_parameters(&b);
    if (std::memcmp(&a, &b, sizeof a) != 0) return false;
    *tenths = static_cast<int32_t>(a.ds_margin_offset);
    return true;
}

int get_metrics(Workspace &w, char *buf, std::size_t capacity, std::size_t *needed) {
    const Table &table = tr098_table();
    const MetricRows &rows = tr098_metric_rows();
    uint32_t ports[DSL_REMOTE_MGMT_MAX_PORTS];
    const unsigned count = served_ports(w, DSL_REMOTE_MGMT_PARAMS_OBJECT_WANDSL, ports);

    uint32_t wanted[DSL_REMOTE_MGMT_MAX_PORTS] = {};
    const uint32_t records = kConfigBit | stats_bit(DSL_STATS_TYPE_TOTAL) | stats_bit(DSL_STATS_TYPE_SHOWTIME) |
                             stats_bit(DSL_STATS_TYPE_CURRENT_DAY);
    for (unsigned i = 0; i < count; ++i) wanted[ports[i]] = records;
    if (int r = read_snapshot(w, wanted); r != 0) return r;

    bool up[DSL_REMOTE_MGMT_MAX_PORTS];
    char lines[DSL_REMOTE_MGMT_MAX_PORTS][10];
    std::size_t lineLengths[DSL_REMOTE_MGMT_MAX_PORTS];
    const char *lineText[DSL_REMOTE_MGMT_MAX_PORTS];
    for (unsigned i = 0; i < count; ++i) {
        up[i] = line_up(w.ports[ports[i]].config);
        char *end = lines[i] + sizeof lines[i];
        lineText[i] = decimal(w.instances.wanDevice[ports[i]], end);
        lineLengths[i] = static_cast<std::size_t>(end - lineText[i]);
    }
    int32_t offset = 0;
    const bool haveOffset = count > 0 && margin_offset(&offset);

    Text t{buf, buf ? capacity : 0};
    for (uint8_t id = 0; id < kFamilyCount; ++id) {
        const MetricFamily &f = kMetricFamilies[id];
        const Piece &head = kPieces.head[id];
        const MetricRange range = kMetricRanges[id];
        t.put(kPieces.header[id]);
        for (unsigned i = 0; i < count; ++i) {
            if (f.whileUp && !up[i]) continue;
            const PortRecords &pr = w.ports[ports[i]];
            switch (f.kind) {
            case MetricKind::kUp:
                t.put(head);
                t.put(lineText[i], lineLengths[i]);
                if (up[i])
                    t.put_literal("\",detail=\"Up\"} 1\n");
                else
                    t.put_literal("\",detail=\"Down\"} 0\n");
                break;
            case MetricKind::kIsp:
                if (!haveOffset) break;
                t.put(head);
                t.put(lineText[i], lineLengths[i]);
                t.put_literal("\"} ");
                t.put_fixed(offset, 1);
                t.put('\n');
                break;
            case MetricKind::kLabels:
                t.put(head);
                t.put(lineText[i], lineLengths[i]);
                t.put('"');
                for (std::size_t s = range.first; s < range.end; ++s)
                    put_text_labels(t, table.rows[rows[s].row], pr, kMetricSamples[s], kPieces.sample[s], w.value);
                t.put_literal("} 1\n");
                break;
            case MetricKind::kNumbers:
                for (std::size_t s = range.first; s < range.end; ++s) {
                    t.put(kPieces.sample[s]);
                    put_number_run(t, rows[s], pr, kMetricSamples[s].unit, lineText[i], lineLengths[i]);
                }
                break;
            }
        }
    }
    if (needed) *needed = t.length + 1;
    if (!t.fits) return DSL_REMOTE_MGMT_PARAMS_E_BUFFER;
    buf[t.length] = '\0';
    return DSL_REMOTE_MGMT_PARAMS_OK;
}

}  // namespace
}  // namespace dslparams

extern "C" int dsl_remote_mgmt_params_get_metrics(DslRemoteMgmtParamsWorkspace *ws, char *buf, size_t capacity,
                                                  size_t *needed) {
    dslparams::Workspace *w = dslparams::workspace(ws);
    if (!w) return DSL_REMOTE_MGMT_PARAMS_E_ARGUMENT;
    return dslparams::get_metrics(*w, buf, capacity, needed);
}
