// The lines as Prometheus metrics: the text exposition of every port that
// has a WANDevice number, from one snapshot of its records, each sample a
// TR-098 row's value in the family's base unit.
#include <cstring>

#include "params/metrics.h"
#include "params/params.h"

namespace dslparams {
namespace {

// The constant parts of the text, laid out once when the library is built,
// each at a 4-byte boundary so that it is copied in whole words: each
// family's opening (its # HELP and # TYPE lines followed by its first
// sample's start, so that the first sample is one copy) and its start
// without them; each number sample's start with its own labels first
// ("name{direction=\"up\",line=\""), so that the port's number, the value
// and the line's end follow it; each label sample's start (",mode=\""). A
// family of labels starts "name{line=\"".
struct Piece {
    uint16_t at;
    uint16_t length;
};
// A copy may read this far beyond a piece's end (copy_piece).
inline constexpr std::size_t kCopySlack = 16;
constexpr void append(char *text, std::size_t &n, const char *s) {
    for (; *s; ++s) {
        if (text) text[n] = *s;
        ++n;
    }
}
constexpr void append_sample_start(char *text, std::size_t &n, const MetricSample &m) {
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
}
// A family's first sample starts with its own labels where it has a number;
// the other kinds' samples start with the line label.
constexpr bool numbers(uint8_t f) { return kMetricFamilies[f].kind == MetricKind::kNumbers; }
constexpr void append_family_start(char *text, std::size_t &n, uint8_t f) {
    if (numbers(f)) {
        append_sample_start(text, n, kMetricSamples[kMetricRanges[f].first]);
        return;
    }
    append(text, n, kMetricFamilies[f].name);
    append(text, n, "{line=\"");
}
// Writes the pieces into text (when not null) and returns their size.
constexpr std::size_t lay_out(char *text, Piece *opening, uint16_t *headerLength, Piece *start, Piece *sample) {
    std::size_t n = 0;
    auto piece = [&](Piece *p, auto &&fill) {
        n = (n + 3) & ~std::size_t{3};
        const std::size_t at = n;
        fill();
        if (p) *p = {static_cast<uint16_t>(at), static_cast<uint16_t>(n - at)};
    };
    for (uint8_t f = 0; f < kFamilyCount; ++f) {
        const MetricFamily &m = kMetricFamilies[f];
        piece(opening ? &opening[f] : nullptr, [&] {
            const std::size_t at = n;
            for (const char *s : {"# HELP ", m.name, " ", m.help, "\n# TYPE ", m.name, " ", m.type, "\n"})
                append(text, n, s);
            if (headerLength) headerLength[f] = static_cast<uint16_t>(n - at);
            append_family_start(text, n, f);
        });
        if (!numbers(f)) piece(start ? &start[f] : nullptr, [&] { append_family_start(text, n, f); });
    }
    for (std::size_t s = 0; s < kMetricSampleCount; ++s)
        piece(sample ? &sample[s] : nullptr, [&] { append_sample_start(text, n, kMetricSamples[s]); });
    for (uint8_t f = 0; f < kFamilyCount; ++f)
        if (numbers(f) && start && sample) start[f] = sample[kMetricRanges[f].first];
    return n + kCopySlack;
}
inline constexpr std::size_t kPiecesSize = lay_out(nullptr, nullptr, nullptr, nullptr, nullptr);
static_assert(kPiecesSize < 65536, "a piece's place is 16 bits");
struct Pieces {
    alignas(4) char text[kPiecesSize];
    Piece opening[kFamilyCount];
    uint16_t headerLength[kFamilyCount];
    Piece start[kFamilyCount];
    Piece sample[kMetricSampleCount];
};
constexpr Pieces make_pieces() {
    Pieces p{};
    lay_out(p.text, p.opening, p.headerLength, p.start, p.sample);
    return p;
}
constexpr Pieces kPieces = make_pieces();

// The longest piece.
constexpr std::size_t longest_piece() {
    std::size_t n = 0;
    for (const Piece &p : kPieces.opening) n = p.length > n ? p.length : n;
    for (const Piece &p : kPieces.sample) n = p.length > n ? p.length : n;
    return n;
}

// A word of the pieces' text (aligned), and one of the caller's buffer (at
// any byte): the compiler writes the unaligned store as one (swl and swr on
// the target).
struct [[gnu::may_alias]] AlignedWord {
    uint32_t v;
};
struct [[gnu::packed, gnu::may_alias]] UnalignedWord {
    uint32_t v;
};

// Copies a piece in whole words, 16 bytes at a time, and returns the end of
// its copy in dst: it writes up to kCopySlack - 1 bytes beyond that end,
// which the caller's room holds and its next bytes overwrite. On the target
// a word is one load and one unaligned store, without the C library's fixed
// cost of a call, which for pieces of this size is as much as the copy.
inline char *copy_words(char *dst, const char *aligned, std::size_t n) {
    const auto *src = reinterpret_cast<const AlignedWord *>(__builtin_assume_aligned(aligned, 4));
    auto *out = reinterpret_cast<UnalignedWord *>(dst);
    for (std::size_t i = 0; i < (n + 15) / 16; ++i, src += 4, out += 4) {
        out[0].v = src[0].v;
        out[1].v = src[1].v;
        out[2].v = src[2].v;
        out[3].v = src[3].v;
    }
    return dst + n;
}
inline char *copy_piece(char *dst, const Piece &p) { return copy_words(dst, kPieces.text + p.at, p.length); }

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

// A port's line label's end: its WANDevice number and `"} `, copied as one
// piece (16 bytes, the number at most 10 digits).
struct LineEnd {
    alignas(4) char text[16];
    std::size_t length;
};
static_assert(sizeof LineEnd::text == kCopySlack, "a line's end is copied as one piece");

// A number sample's run: its start, the line's end, the value and the line
// feed.
inline constexpr std::size_t kNumberLength = 24;
inline constexpr std::size_t kRunLength = longest_piece() + sizeof LineEnd::text + kNumberLength + 1;

// The caller's buffer, filled while the text fits and counted to the end.
// Number samples are written in place where the room left holds their
// longest form and the copies' slack, else in scratch and then put.
struct Text {
    char *buf;
    char *at;
    char *limit;  // where the NUL goes when the text fills the buffer
    std::size_t beyond = 0;  // bytes counted once the text no longer fits
    bool fits;
    char scratch[kRunLength + kCopySlack];

    Text(char *b, std::size_t capacity)
        : buf(b), at(b), limit(b && capacity ? b + capacity - 1 : b), fits(b && capacity) {}

    std::size_t length() const { return static_cast<std::size_t>(at - buf) + beyond; }
    std::size_t room() const { return static_cast<std::size_t>(limit - at); }

    void put(const char *s, std::size_t n) {
        if (fits && n <= room()) {
            std::memcpy(at, s, n);
            at += n;
        } else {
            fits = false;
            beyond += n;
        }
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
    // Whether n bytes and the copies' slack can be written in place.
    bool room_for(std::size_t n) const { return fits && room() >= n + kCopySlack; }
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

// A number sample's run from p: its start, the line's end, the row's value
// in the sample's unit and the line feed; returns the run's end. The rows
// are read only where their value is the record's number: a measurement
// only on a line that is up.
[[gnu::always_inline]] inline char *number_run(char *p, const Piece &start, const LineEnd &line, const MetricRow &m,
                                              const PortRecords &records, MetricUnit unit) {
    p = copy_piece(p, start);
    // The line's end is one 16-byte step: 4 words, no loop.
    copy_words(p, line.text, 16);
    p += line.length;
    uint32_t word;
    std::memcpy(&word, reinterpret_cast<const uint8_t *>(&records) + m.at, sizeof word);
    // Most samples are counters: their number as it is.
    if (unit == MetricUnit::kCount && !m.isSigned) {
        p += digit_count(word);
        decimal(word, p);
        *p = '\n';
        return p + 1;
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
    p += length_of(d);
    write_backwards(d, p);
    *p = '\n';
    return p + 1;
}

// Samples [from, end) of a number family for one port, from p, the first
// starting with `first` (with the family's header or without); returns their
// end. Room for kRunLength bytes a sample and the copies' slack is the
// caller's to find.
[[gnu::noinline]] char *number_runs(char *p, std::size_t from, std::size_t end, const Piece &first,
                                    const LineEnd &line, const MetricRows &rows, const PortRecords &records) {
    p = number_run(p, first, line, rows[from], records, kMetricSamples[from].unit);
    for (std::size_t s = from + 1; s < end; ++s)
        p = number_run(p, kPieces.sample[s], line, rows[s], records, kMetricSamples[s].unit);
    return p;
}

// Where "_Annex_" stands in a text, or null.
const char *find_annex(const char *v, std::size_t n) {
    static constexpr char kAnnex[] = "_Annex_";
    constexpr std::size_t k = sizeof kAnnex - 1;
    for (std::size_t i = 0; i + k <= n; ++i)
        if (v[i] == '_' && std::memcmp(v + i, kAnnex, k) == 0) return v + i;
    return nullptr;
}

// A text row's value as the layer serves it, as one label or (StandardUsed)
// two: the standard and its annex ("G.993.2_Annex_B": G.993.2 and B).
void put_text_labels(Text &t, const Row &r, const PortRecords &records, const MetricSample &m, const Piece &start,
                     char *scratch) {
    uint32_t n = 0;
    const char *v = format_value(r, records, scratch, &n);
    std::size_t standard = n;
    if (m.unit == MetricUnit::kStandard) {
        constexpr std::size_t k = sizeof "_Annex_" - 1;
        const char *at = find_annex(v, n);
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
// DSL manager reads it; false when the device has no configuration block.
// The read then leaves its output as it was: a field that comes back other
// than what it was filled with was read, and one that comes back as it was
// is read again over another filling, which tells the two apart.
bool margin_offset(int32_t *tenths) {
    DslIspParameters p;
    for (const uint32_t filling : {0x80000000u, 0u}) {
        p.ds_margin_offset = filling;
        dsl_remote_mgmt_isp_get_parameters(&p);
        if (p.ds_margin_offset != filling) break;
        if (filling == 0u) return false;
    }
    *tenths = static_cast<int32_t>(p.ds_margin_offset);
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
    LineEnd lines[DSL_REMOTE_MGMT_MAX_PORTS] = {};
    for (unsigned i = 0; i < count; ++i) {
        up[i] = line_up(w.ports[ports[i]].config);
        char digits[10];
        char *end = digits + sizeof digits;
        const char *first = decimal(w.instances.wanDevice[ports[i]], end);
        const std::size_t n = static_cast<std::size_t>(end - first);
        std::memcpy(lines[i].text, first, n);
        std::memcpy(lines[i].text + n, "\"} ", 3);
        lines[i].length = n + 3;
    }
    int32_t offset = 0;
    const bool haveOffset = count > 0 && margin_offset(&offset);

    Text t{buf, capacity};
    for (uint8_t id = 0; id < kFamilyCount; ++id) {
        const MetricFamily &f = kMetricFamilies[id];
        const MetricRange range = kMetricRanges[id];
        // The family's # HELP and # TYPE lines go with its first sample.
        bool opened = false;
        for (unsigned i = 0; i < count; ++i) {
            if (f.whileUp && !up[i]) continue;
            if (f.kind == MetricKind::kIsp && !haveOffset) continue;
            const Piece &first = opened ? kPieces.start[id] : kPieces.opening[id];
            opened = true;
            const PortRecords &pr = w.ports[ports[i]];
            const LineEnd &line = lines[i];
            // The line's number without its `"} `.
            const std::size_t number = line.length - 3;
            switch (f.kind) {
            case MetricKind::kUp:
                t.put(first);
                t.put(line.text, number);
                if (up[i])
                    t.put_literal("\",detail=\"Up\"} 1\n");
                else
                    t.put_literal("\",detail=\"Down\"} 0\n");
                break;
            case MetricKind::kIsp:
                t.put(first);
                t.put(line.text, line.length);
                t.put_fixed(offset, 1);
                t.put('\n');
                break;
            case MetricKind::kLabels:
                t.put(first);
                t.put(line.text, number);
                t.put('"');
                for (std::size_t s = range.first; s < range.end; ++s)
                    put_text_labels(t, table.rows[rows[s].row], pr, kMetricSamples[s], kPieces.sample[s], w.value);
                t.put_literal("} 1\n");
                break;
            case MetricKind::kNumbers:
                // In place where the room holds the family's longest runs,
                // else a sample at a time through scratch.
                if (t.room_for((range.end - range.first) * kRunLength)) {
                    t.at = number_runs(t.at, range.first, range.end, first, line, rows, pr);
                    break;
                }
                for (std::size_t s = range.first; s < range.end; ++s) {
                    const Piece &start = s == range.first ? first : kPieces.sample[s];
                    const char *end = number_runs(t.scratch, s, s + 1, start, line, rows, pr);
                    t.put(t.scratch, static_cast<std::size_t>(end - t.scratch));
                }
                break;
            }
        }
        if (!opened) t.put(kPieces.text + kPieces.opening[id].at, kPieces.headerLength[id]);
    }
    if (needed) *needed = t.length() + 1;
    if (!t.fits) return DSL_REMOTE_MGMT_PARAMS_E_BUFFER;
    *t.at = '\0';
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
