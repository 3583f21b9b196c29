// The loop model of the simulated DSL manager: the physics that turn a
// profile and a loop length into consistent test parameters, rates, margins
// and attenuations.
#ifndef LINEMODEL_LOOP_MODEL_H
#define LINEMODEL_LOOP_MODEL_H

#include <cstdint>

#include "dslremotemgmt_params.h"
#include "profiles.h"

namespace linemodel {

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
constexpr uint16_t kNoAttenuation = DSL_REMOTE_MGMT_PARAMS_NO_ATTENUATION;
constexpr int32_t kNoPower = DSL_REMOTE_MGMT_PARAMS_NO_POWER;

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

}  // namespace linemodel

#endif
