// Line profiles of the simulated DSL manager: what kind of line a port has,
// its band plan, its far end and how often things go wrong on it.
// loop_model.h turns a profile and a loop length into the trained line.
#ifndef LINEMODEL_PROFILES_H
#define LINEMODEL_PROFILES_H

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "dslremotemgmt.h"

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
    // Trained state as the manager publishes it, in the port block's codes.
    uint8_t trained_mode;   // DSL_TRAINED_MODE_*; kNoTrainedMode for a line that never trains
    uint8_t annex_flags;    // DSL_ANNEX_FLAG_*
    uint8_t data_path;      // DSL_DATA_PATH_*
    uint8_t vdsl_profile;   // DSL_PROFILE_*
    uint8_t gvector;        // DSL_GVECT_TYPE_*, both directions
    uint8_t rtx;            // DSL_RTX_*: the retransmission state, both directions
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

// The trained mode the block holds without showtime (and a profile whose
// line never trains): no mode the library knows.
constexpr uint8_t kNoTrainedMode = 0;

std::span<const Profile> profiles();
// Null when there is no profile of that name.
const Profile *find_profile(std::string_view name);
// "vdsl2-17a, adsl2plus-a, down"
std::string profile_names();

// The sub-carrier spacing of ADSL and VDSL2.
constexpr double kToneSpacingHz = 4312.5;

}  // namespace linemodel

#endif
