// Line profiles of the simulated DSL manager: what kind of line a port has,
// and the physics that turn a loop length into consistent test parameters,
// rates, margins and attenuations.
#ifndef LINEMODEL_PROFILES_H
#define LINEMODEL_PROFILES_H

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace linemodel {

// A frequency band as an inclusive range of sub-carriers (the profile's
// tone_spacing_hz apart).
struct Band {
    uint16_t first;
    uint16_t last;
};

// Upstream power back-off of one upstream band: the reference PSD at the
// receiver is -a - b*sqrt(f), f in MHz, in dBm/Hz; a of 0 means none.
struct Upbo {
    double a;
    double b;
};

// The far end as the line sees it. All names are made up for the simulator.
struct FarEnd {
    uint8_t g994_vendor_id[8];  // country code (2), provider code (4), vendor data (2)
    // The DSLAM's version text, at most 15 characters: the far end's version
    // (16 bytes, shown as hex by the models) and the KPI's dslam_version.
    const char *system_version;
    const char *serial;         // 32 bytes, shown as hex
    const char *description;    // at most 64 characters
};

// How often things go wrong on the line, per hour at an average time of day.
struct ErrorModel {
    double crc_ds;        // background CRC errors
    double crc_us;
    double fec_ds;        // background FEC corrections
    double fec_us;
    double bursts;        // impulse-noise bursts
    double burst_crc;     // CRC errors per second of a burst
    double resyncs;       // spontaneous retrains
};

struct Profile {
    const char *name;
    const char *summary;
    // Trained state as the manager publishes it.
    uint8_t trained_mode;   // 6 ADSL2+, 7 VDSL2; 0 when not trained
    uint8_t annex_flags;    // 0x01 Annex A, 0x02 Annex B
    uint8_t data_path;      // 0 fast, 1 interleaved, 2 none
    uint8_t vdsl_profile;   // index of the profile texts: 7 is 17a, 0 undefined
    uint8_t gvector;        // 0 legacy, 2 fully vectored, both directions
    uint8_t rtx;            // retransmission state, both directions
    uint8_t xtse[8];        // standards the modem supports, G.997.1 bit map
    // Line physics.
    unsigned default_loop_m;
    unsigned tones;         // sub-carriers of the band plan
    double tone_spacing_hz; // between sub-carriers: 4312.5 (ADSL, VDSL2), 51750 (G.fast)
    double symbol_rate;     // data symbols per second: 4000, or 48000 for G.fast
    Band ds_bands[3];
    unsigned ds_band_count;
    Band us_bands[3];
    unsigned us_band_count;
    double ds_psd;          // transmit PSD, dBm/Hz
    double us_psd;
    double max_power_ds;    // aggregate power limit, dBm
    double max_power_us;
    Upbo upbo[3];           // per upstream band (the first has none in VDSL2)
    double cutback_ds_max;  // power cut-back on short loops, at most this many dB
    double cutback_us_max;
    uint8_t tdd_ds_symbols; // time-division duplex: each direction's symbols of
    uint8_t tdd_us_symbols; // the 36-symbol frame; both 0 for frequency division
    uint8_t max_bits;       // bits per sub-carrier at most; 0 for 15
    unsigned disturbers;    // crosstalkers in the binder
    double vectoring_db;    // crosstalk cancelled by vectoring
    uint32_t ds_cap_kbps;   // the subscriber's plan; 0 means rate-adaptive
    uint32_t us_cap_kbps;
    uint32_t ds_min_kbps;   // the least the line profile accepts: below it the
    uint32_t us_min_kbps;   // modem gives up training (the reach)
    double target_margin_db;
    FarEnd far_end;
    ErrorModel errors;
    // A line that is down now: for how many hours (before that, it ran as
    // described above). 0 for a line that is up.
    unsigned down_for_hours;
};

std::span<const Profile> profiles();
// Null when there is no profile of that name.
const Profile *find_profile(std::string_view name);
// "vdsl2-17a, adsl2plus-a, down"
std::string profile_names();

// Conditions that change how the line trains: the ISP configuration and the
// noise at the moment of training.
struct TrainConditions {
    double noise_offset_db = 0;      // extra background noise
    double ds_margin_offset_db = 0;  // added to the target margin downstream
    unsigned ds_inp = 0;             // impulse noise protection asked for, symbols
    bool rfi_notching = false;       // notch the radio bands out of the line
};

// A trained (or untrained) line: everything the port block publishes about
// the line's physics, already in the encodings the block uses.
struct LineShape {
    bool up = false;
    unsigned group_size = 0;          // sub-carriers per reported group
    uint8_t snr[512] = {};            // SNR = -32 + v/2 dB, 255 invalid
    uint8_t qln[512] = {};            // QLN = -23 - v/2 dBm/Hz, 255 invalid
    uint16_t hlog[512] = {};          // HLOG = 6 - v/10 dB, 1023 invalid
    uint16_t latn_ds[5] = {};         // 0.1 dB per band; kNoAttenuation for bands the plan lacks
    uint16_t latn_us[5] = {};
    uint32_t ds_rate = 0;             // kbit/s
    uint32_t us_rate = 0;
    uint32_t ds_attainable = 0;
    uint32_t us_attainable = 0;
    double ds_margin_db = 0;
    double us_margin_db = 0;
    double ds_power_dbm = 0;
    double us_power_dbm = 0;
    unsigned ds_tones_used = 0;
    double ds_inp = 0;                // actual protection, symbols
};

// What the DSL manager writes for a value it has no measurement of: the
// codes reserved for "no measurement" (SNR, QLN and HLOG per group) and,
// where there is none, for a value out of its range (the attenuation per
// band in 0.1 dB, the actual transmit power in 0.1 dBm).
constexpr uint8_t kNoSnr = 255;
constexpr uint8_t kNoQln = 255;
constexpr uint16_t kNoHlog = 1023;
constexpr uint16_t kNoAttenuation = 1271;
constexpr int32_t kNoPower = -512;

// A line of profile p without showtime: nothing measured. Rates, margins
// and powers 0; every group and every band holds its "no measurement" code,
// over the plan's own grouping. A band the plan lacks holds that code up or
// down, so the band count never changes with the state.
LineShape no_showtime(const Profile &p);

// Trains the line of profile p over a loop of loop_m metres. A profile that
// never trains, and a loop past the reach, give no_showtime(p).
LineShape train_line(const Profile &p, unsigned loop_m, const TrainConditions &c);

// Attenuation of the loop at frequency f, the model behind HLOG and LATN.
double loop_attenuation_db(double f_hz, unsigned loop_m);

// The sub-carrier spacing of ADSL and VDSL2.
constexpr double kToneSpacingHz = 4312.5;

}  // namespace linemodel

#endif
