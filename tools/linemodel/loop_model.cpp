// The loop model.
//
// The model is the textbook one, good enough to give curves and numbers that
// belong together: attenuation of a 0.4 mm copper pair (its resistance and
// skin effect), far-end crosstalk from the other pairs of the binder (partly
// cancelled on a vectored line), a background noise floor and some radio
// ingress. The transmit PSD is the band plan's mask, cut back on short
// ADSL2+ loops, shaped by upstream power back-off on VDSL2 and held to the
// aggregate power limit; SNR is what is left of it at the far end, the bits
// per sub-carrier follow from the SNR gap and the margin, and the rate from
// the bits. Past the reach (a rate below the least the line profile
// accepts) the line does not train. Everything the port block publishes
// about the line (HLOG, QLN, SNR, LATN, rates, margins, power) comes out of
// the same numbers; docs/line-model.md has the figures.
#include "loop_model.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "port_fields.h"

namespace linemodel {

namespace {

// Radio ingress: medium-wave broadcasters (the ADSL band) and the amateur
// bands (the VDSL2 bands), in Hz, with their level in dBm/Hz.
// RFI notching protects the amateur bands only.
struct Ingress {
    double from_hz;
    double to_hz;
    double level;
    bool amateur;
};
constexpr Ingress kIngress[] = {
    {531e3, 540e3, -108, false}, {693e3, 702e3, -104, false}, {909e3, 918e3, -110, false},
    {1089e3, 1098e3, -106, false}, {1215e3, 1224e3, -112, false}, {1458e3, 1467e3, -113, false},
    {1.81e6, 2.0e6, -122, true}, {3.5e6, 3.8e6, -118, true}, {7.0e6, 7.2e6, -116, true},
    {10.1e6, 10.15e6, -124, true}, {14.0e6, 14.35e6, -121, true},
};

constexpr double kNoiseFloor = -140.0;     // dBm/Hz, receiver and background
constexpr double kSnrCeiling = 58.0;       // dB, what the transceivers resolve
constexpr double kSnrGap = 9.75;           // dB, uncoded QAM at 1e-7
constexpr double kCodingGain = 5.0;        // dB, trellis and Reed-Solomon
constexpr unsigned kMaxBits = 15;
constexpr double kTddFrame = 36.0;         // symbols of a time-division duplex frame
constexpr double kFramingOverhead = 0.06;  // share of the bits that carry no data
constexpr double kConductorLoss = 12.62;   // dB/km, the pair's loss at its DC resistance
constexpr double kSkinMhz = 0.47;          // MHz, where the skin effect takes over
constexpr double kDielectricLoss = 0.19;   // dB/km per MHz
constexpr double kMaxMargin = 31.0;        // dB, the most margin a receiver is asked to keep
constexpr double kCutbackKnee = 24.0;      // dB of loss below which power is cut back

double db_sum(double a, double b) { return 10.0 * std::log10(std::pow(10.0, a / 10) + std::pow(10.0, b / 10)); }

// The band of `bands` the tone lies in, -1 for none.
int band_of(unsigned tone, const Band *bands, unsigned count) {
    for (unsigned i = 0; i < count; ++i)
        if (tone >= bands[i].first && tone <= bands[i].last) return static_cast<int>(i);
    return -1;
}

// The ingress a sub-carrier `spacing` wide at f picks up.
double ingress_at(double f, double spacing) {
    double level = -200;
    for (const Ingress &i : kIngress)
        if (f >= i.from_hz - spacing && f <= i.to_hz + spacing) level = std::max(level, i.level);
    return level;
}

bool in_amateur_band(double f) {
    for (const Ingress &i : kIngress)
        if (i.amateur && f >= i.from_hz && f <= i.to_hz) return true;
    return false;
}

// One direction of the line: per-tone SNR and the rates it supports.
struct Direction {
    const Band *bands;
    unsigned band_count;
    double psd;        // the PSD mask's level, dBm/Hz
    double max_power;  // aggregate limit, dBm
    const Upbo *upbo;  // per band; null for none
    double cutback;    // power cut-back, dB
    uint32_t cap;
    uint32_t min_rate;
    double margin;      // target margin, dB
    double overhead;    // framing and protection overhead
    double time_share;  // of the symbols, 1 unless time-division duplex
    unsigned max_bits;
    double spacing;      // Hz between sub-carriers
    double symbol_rate;  // data symbols per second
};

struct Tones {
    std::vector<double> att;    // dB
    std::vector<double> noise;  // dBm/Hz
    std::vector<double> psd;    // dBm/Hz, transmitted
    std::vector<double> snr;    // dB, at the transmit PSD in force
    std::vector<bool> used;     // in one of the direction's bands
    double power = 0;           // dBm, the aggregate transmit power
};

// FEXT of `disturbers` pairs over the loop: the usual model's dependence on
// frequency, length and count, at the coupling of a typical pair of the
// binder, 10 dB below the 1% worst case that planning rules assume.
double fext(double psd, double f, double att, unsigned loop_m, unsigned disturbers, double cancelled) {
    if (disturbers == 0 || loop_m == 0) return -200;
    double coupling = 10 * std::log10(8e-21 * std::pow(disturbers / 49.0, 0.6));
    double feet = loop_m * 3.2808;
    return psd + coupling + 10 * std::log10(feet) + 20 * std::log10(f) - att - cancelled;
}

// The electrical length kl0 (dB at 1 MHz) as the modem estimates it from
// the loss it sees in the bands that are backed off: loss over sqrt(f).
double electrical_length(const Direction &d, unsigned loop_m) {
    double sum = 0;
    unsigned n = 0;
    for (unsigned b = 0; b < d.band_count; ++b) {
        if (!d.upbo || d.upbo[b].a == 0) continue;
        for (unsigned k = d.bands[b].first; k <= d.bands[b].last; ++k) {
            double f = k * d.spacing;
            sum += loop_attenuation_db(f, loop_m) / std::sqrt(f / 1e6);
            ++n;
        }
    }
    return n ? sum / n : 0;
}

// The PSD each tone is sent at: the mask less the cut-back, on a backed-off
// band no more than what gives the reference PSD at the far end, and all of
// it lowered where the aggregate would pass the power limit.
void transmit_psd(Tones &t, const Direction &d, unsigned loop_m) {
    double kl0 = electrical_length(d, loop_m);
    double mw = 0;
    for (size_t k = 0; k < t.psd.size(); ++k) {
        int b = band_of(static_cast<unsigned>(k), d.bands, d.band_count);
        double psd = d.psd - d.cutback;
        if (b >= 0 && d.upbo && d.upbo[b].a != 0) {
            double root = std::sqrt(k * d.spacing / 1e6);
            psd = std::min(psd, -d.upbo[b].a - d.upbo[b].b * root + kl0 * root);
        }
        t.psd[k] = psd;
        if (t.used[k]) mw += std::pow(10.0, psd / 10) * d.spacing;
    }
    double power = mw > 0 ? 10 * std::log10(mw) : 0;
    double excess = power - d.max_power;
    if (excess > 0) {
        for (double &psd : t.psd) psd -= excess;
        power = d.max_power;
    }
    t.power = power;
}

Tones measure(const Profile &p, const Direction &d, unsigned loop_m, const TrainConditions &c) {
    Tones t;
    t.att.resize(p.tones);
    t.noise.resize(p.tones);
    t.psd.resize(p.tones);
    t.snr.resize(p.tones);
    t.used.resize(p.tones);
    for (unsigned k = 0; k < p.tones; ++k) t.used[k] = band_of(k, d.bands, d.band_count) >= 0;
    transmit_psd(t, d, loop_m);
    for (unsigned k = 0; k < p.tones; ++k) {
        double f = k * d.spacing;
        double att = k == 0 ? 0 : loop_attenuation_db(f, loop_m);
        double noise = kNoiseFloor + c.noise_offset_db;
        // The binder's other pairs send at the same PSD (they are backed off
        // alike), so their crosstalk follows this pair's own.
        if (k > 0) {
            noise = db_sum(noise, fext(t.psd[k], f, att, loop_m, p.disturbers, p.vectoring_db));
            noise = db_sum(noise, ingress_at(f, d.spacing));
        }
        double psd = t.psd[k];
        if (c.rfi_notching && in_amateur_band(f)) psd -= 30;
        double raw = psd - att - noise;
        // The transceivers' own noise caps the SNR smoothly.
        double snr = -10 * std::log10(std::pow(10.0, -raw / 10) + std::pow(10.0, -kSnrCeiling / 10));
        t.att[k] = att;
        t.noise[k] = noise;
        t.snr[k] = std::max(0.0, snr);
    }
    return t;
}

unsigned bits_at(double snr, double margin, unsigned max_bits) {
    double b = std::floor((snr - kSnrGap - margin + kCodingGain) / 3.0103);
    if (b < 1) return 0;
    return b > max_bits ? max_bits : static_cast<unsigned>(b);
}

uint32_t rate_at(const Tones &t, const Direction &d, double margin, unsigned *tones_used = nullptr) {
    double bits = 0;
    unsigned n = 0;
    for (size_t k = 0; k < t.snr.size(); ++k) {
        if (!t.used[k]) continue;
        unsigned b = bits_at(t.snr[k], margin, d.max_bits);
        bits += b;
        if (b) ++n;
    }
    if (tones_used) *tones_used = n;
    return static_cast<uint32_t>(bits * d.symbol_rate * d.time_share * (1 - d.overhead) / 1000.0);
}

struct Trained {
    uint32_t rate;
    uint32_t attainable;
    double margin;
    double power;
    unsigned tones_used;
};

Trained train(const Tones &t, const Direction &d) {
    Trained r{};
    r.attainable = rate_at(t, d, d.margin);
    r.rate = d.cap && r.attainable > d.cap ? d.cap : r.attainable;
    r.margin = d.margin;
    if (r.rate < r.attainable) {
        // A capped line keeps the margin that the spare bits give: the
        // largest margin at which the plan's rate still fits.
        double lo = d.margin;
        double hi = 40.0;
        for (int i = 0; i < 40; ++i) {
            double mid = (lo + hi) / 2;
            if (rate_at(t, d, mid) >= r.rate)
                lo = mid;
            else
                hi = mid;
        }
        r.margin = lo;
    }
    rate_at(t, d, r.margin, &r.tones_used);
    r.power = t.power;
    return r;
}

// Trains one direction. A line held back by its plan with more margin than
// a receiver keeps at most sends less, until its margin is down to that.
Trained train_direction(const Profile &p, Direction d, unsigned loop_m, const TrainConditions &c, Tones *t) {
    *t = measure(p, d, loop_m, c);
    Trained r = train(*t, d);
    if (r.margin <= kMaxMargin) return r;
    // The least cut-back that brings the margin down to the most allowed.
    const double base = d.cutback;
    double lo = 0, hi = 40;
    for (int i = 0; i < 12; ++i) {
        double mid = (lo + hi) / 2;
        d.cutback = base + mid;
        Tones tm = measure(p, d, loop_m, c);
        (train(tm, d).margin > kMaxMargin ? lo : hi) = mid;
    }
    d.cutback = base + hi;
    *t = measure(p, d, loop_m, c);
    Trained held = train(*t, d);
    held.attainable = r.attainable;  // what the line could carry at full power
    return held;
}

// Power cut-back on a short loop: one dB less for every two dB of loss the
// handshake saw below kCutbackKnee, up to the profile's limit.
double cutback(double max_db, double loss_db) {
    return std::clamp((kCutbackKnee - loss_db) / 2, 0.0, max_db);
}

uint16_t band_latn(const Tones &t, const Band &b) {
    double sum = 0;
    unsigned n = 0;
    for (unsigned k = b.first; k <= b.last && k < t.att.size(); ++k) {
        sum += t.att[k];
        ++n;
    }
    if (n == 0) return 0;
    return static_cast<uint16_t>(std::lround(std::min(102.2, sum / n) * 10));
}

}  // namespace

LineShape no_showtime(const Profile &p) {
    LineShape s;
    s.group_size = p.tones / field::kGroups;
    std::memset(s.snr, kNoSnr, sizeof s.snr);
    std::memset(s.qln, kNoQln, sizeof s.qln);
    std::fill(std::begin(s.hlog), std::end(s.hlog), kNoHlog);
    std::fill(std::begin(s.latn_ds), std::end(s.latn_ds), kNoAttenuation);
    std::fill(std::begin(s.latn_us), std::end(s.latn_us), kNoAttenuation);
    return s;
}

double loop_attenuation_db(double f_hz, unsigned loop_m) {
    if (loop_m == 0) return 0;
    double mhz = f_hz / 1e6;
    // 0.4 mm PE-insulated pair. The conductor loss follows the resistance,
    // which grows as the square root of frequency only once the skin effect
    // sets in (about 0.5 MHz for this wire), plus a small dielectric loss
    // growing with frequency: about 14 dB/km at 138 kHz, 16 at 300 kHz, 22.5
    // at 1 MHz, 40 at 4 MHz and 82 at 17.6 MHz. 0.4 dB for the connections.
    return loop_m / 1000.0 * (kConductorLoss * std::sqrt(1 + mhz / kSkinMhz) + kDielectricLoss * mhz) + 0.4;
}

LineShape train_line(const Profile &p, unsigned loop_m, const TrainConditions &c) {
    if (p.trained_mode == kNoTrainedMode) return no_showtime(p);
    double overhead = kFramingOverhead + 0.01 * c.ds_inp;
    // What the handshake saw of the loop: the mean loss of the downstream band.
    double loss = 0;
    for (unsigned k = p.ds_bands[0].first; k <= p.ds_bands[0].last; ++k)
        loss += loop_attenuation_db(k * p.tone_spacing_hz, loop_m);
    loss /= p.ds_bands[0].last - p.ds_bands[0].first + 1;
    const bool tdd = p.tdd_ds_symbols || p.tdd_us_symbols;
    const unsigned max_bits = p.max_bits ? p.max_bits : kMaxBits;
    Direction ds{.bands = p.ds_bands, .band_count = p.ds_band_count, .psd = p.ds_psd, .max_power = p.max_power_ds,
                 .upbo = nullptr, .cutback = cutback(p.cutback_ds_max, loss), .cap = p.ds_cap_kbps,
                 .min_rate = p.ds_min_kbps, .margin = p.target_margin_db + c.ds_margin_offset_db,
                 .overhead = overhead, .time_share = tdd ? p.tdd_ds_symbols / kTddFrame : 1.0, .max_bits = max_bits,
                 .spacing = p.tone_spacing_hz, .symbol_rate = p.symbol_rate};
    Direction us{.bands = p.us_bands, .band_count = p.us_band_count, .psd = p.us_psd, .max_power = p.max_power_us,
                 .upbo = p.upbo, .cutback = cutback(p.cutback_us_max, loss), .cap = p.us_cap_kbps,
                 .min_rate = p.us_min_kbps, .margin = p.target_margin_db, .overhead = kFramingOverhead,
                 .time_share = tdd ? p.tdd_us_symbols / kTddFrame : 1.0, .max_bits = max_bits,
                 .spacing = p.tone_spacing_hz, .symbol_rate = p.symbol_rate};
    Tones tds, tus;
    Trained rds = train_direction(p, ds, loop_m, c, &tds);
    Trained rus = train_direction(p, us, loop_m, c, &tus);
    // Past the reach: a direction that cannot carry the least rate the line
    // profile accepts, and the modem gives up.
    if (rds.attainable < ds.min_rate || rus.attainable < us.min_rate) return no_showtime(p);

    // Groups of unused tones keep the codes for no measurement.
    LineShape s = no_showtime(p);
    s.up = true;
    for (unsigned g = 0; g < field::kGroups; ++g) {
        unsigned k = g * s.group_size;
        if (!tds.used[k]) continue;
        // Measured codes stop short of the code for no measurement.
        s.snr[g] = static_cast<uint8_t>(std::clamp(std::lround((tds.snr[k] + 32) * 2), 0L, long{kNoSnr} - 1));
        s.qln[g] = static_cast<uint8_t>(std::clamp(std::lround((-23 - tds.noise[k]) * 2), 0L, long{kNoQln} - 1));
        s.hlog[g] = static_cast<uint16_t>(std::clamp(std::lround((6 + tds.att[k]) * 10), 0L, long{kNoHlog} - 1));
    }
    for (unsigned b = 0; b < p.ds_band_count; ++b) s.latn_ds[b] = band_latn(tds, p.ds_bands[b]);
    for (unsigned b = 0; b < p.us_band_count; ++b) s.latn_us[b] = band_latn(tus, p.us_bands[b]);
    s.ds_rate = rds.rate;
    s.us_rate = rus.rate;
    s.ds_attainable = rds.attainable;
    s.us_attainable = rus.attainable;
    s.ds_margin_db = rds.margin;
    s.us_margin_db = rus.margin;
    s.ds_power_dbm = rds.power;
    s.us_power_dbm = rus.power;
    s.ds_tones_used = rds.tones_used;
    // The protection in force is what was asked for; an interleaved line
    // without retransmission gives at least two symbols.
    s.ds_inp = std::max(p.rtx == DSL_RTX_IN_USE ? 0.0 : 2.0, static_cast<double>(c.ds_inp));
    return s;
}

}  // namespace linemodel
