// The line profiles: one row for each kind of line the simulator has.
#include "profiles.h"

#include <string>
#include <string_view>

namespace linemodel {

namespace {

// clang-format off
constexpr Profile kAdsl2plusA = {
    .name = "adsl2plus-a",
    .summary = "ADSL2+ Annex A, interleaved, 2800 m",
    .trained_mode = DSL_TRAINED_MODE_ADSL2PLUS, .annex_flags = DSL_ANNEX_FLAG_A,
    .data_path = DSL_DATA_PATH_INTERLEAVED, .vdsl_profile = DSL_PROFILE_UNDEFINED,
    .gvector = DSL_GVECT_TYPE_LEGACY, .rtx = DSL_RTX_NOT_SUPPORTED_XTUC,
    .xtse = {0x04, 0x00, 0x04, 0x00, 0x44, 0x01, 0x04, 0x00},
    .default_loop_m = 2800, .tones = 512, .tone_spacing_hz = kToneSpacingHz, .symbol_rate = 4000,
    .ds_bands = {{32, 511}}, .ds_band_count = 1,
    .us_bands = {{6, 31}}, .us_band_count = 1,
    .ds_psd = -40.0, .us_psd = -38.0, .max_power_ds = 20.4, .max_power_us = 12.5,
    .upbo = {}, .cutback_ds_max = 12.0, .cutback_us_max = 6.0,
    .tdd_ds_symbols = 0, .tdd_us_symbols = 0, .max_bits = 0,
    .disturbers = 10, .vectoring_db = 0.0,
    .ds_cap_kbps = 24000, .us_cap_kbps = 1024, .ds_min_kbps = 1024, .us_min_kbps = 64,
    .target_margin_db = 6.0,
    .far_end = {
        .g994_vendor_id = {0xB5, 0x00, 'Y', 'S', 'I', 'M', 0x00, 0x9C},
        .system_version = "YS-IPD 9.4.0",
        .serial = "YS2281-SH2-SL5-P33",
        .description = "YSIM lab exchange DSLAM, shelf 2, slot 5, port 33",
    },
    .errors = {.crc_ds = 3.0, .crc_us = 0.8, .fec_ds = 4000, .fec_us = 300,
               .bursts = 0.35, .burst_crc = 25, .resyncs = 0.012},
    .down_for_hours = 0,
};

// adsl2plus-a on a longer loop in a fuller binder, on another port of the
// same DSLAM, that lost sync and has stayed down since.
constexpr Profile kDown = [] {
    // The copy carries over whatever is not assigned below: the bands, PSDs, rate caps, target
    // margin and xtse stay those of kAdsl2plusA, so an edit to that row changes this one too. The
    // lambda initialises a constexpr object, so it runs at compile time and may hold only constant
    // expressions.
    Profile p = kAdsl2plusA;
    // A row needs a name of its own: find_profile stops at the first match, and kAdsl2plusA stands
    // earlier in the table.
    p.name = "down";
    p.summary = "ADSL2+ Annex A on a 4200 m loop that lost sync 5 hours ago";
    // At 1 MHz the model gives 22.5 dB/km, so about 95 dB here against 63 dB at 2800 m. The loss
    // is above kCutbackKnee at every frequency, so cutback() returns 0 whatever limits the row
    // inherits.
    p.default_loop_m = 4200;
    // In fext() the count enters as 6 * log10(n / 49), so 24 pairs instead of 10 add about 2.3 dB
    // of crosstalk at equal length and PSD. The inherited vectoring_db of 0 cancels none of it.
    p.disturbers = 24;
    // Serial and description spell out the same shelf, slot and port, so change them together. The
    // vendor ID and system version stay the base row's.
    p.far_end.serial = "YS2281-SH1-SL2-P07";
    p.far_end.description = "YSIM lab exchange DSLAM, shelf 1, slot 2, port 7";
    // This replaces the whole struct: a member left out of the list would get its default, not the
    // value from kAdsl2plusA.
    p.errors = {.crc_ds = 14.0, .crc_us = 3.0, .fec_ds = 9000, .fec_us = 700,
                .bursts = 1.2, .burst_crc = 40, .resyncs = 0.05};
    // Keep this in step with the hours named in the summary. train_line does not read it; there
    // the loop, noise and rates alone decide whether a line trains.
    p.down_for_hours = 5;
    return p;
}();

// Rules train_line relies on: bands end below tones, tones is a multiple of field::kGroups, upbo
// entries run parallel to us_bands (a = 0 means no back-off), and a cap of 0 means uncapped.
// Non-zero tdd symbols are shares of a 36-symbol frame: 28 and 7 give 0.78 and 0.19.
constexpr Profile kProfiles[] = {
    {
        .name = "vdsl2-17a",
        .summary = "vectored VDSL2 17a, Annex B (band plan 998ADE17), 420 m",
        .trained_mode = DSL_TRAINED_MODE_VDSL, .annex_flags = DSL_ANNEX_FLAG_B,
        .data_path = DSL_DATA_PATH_INTERLEAVED, .vdsl_profile = DSL_PROFILE_17A,
        .gvector = DSL_GVECT_TYPE_FULL, .rtx = DSL_RTX_IN_USE,
        .xtse = {0x10, 0x00, 0x10, 0x00, 0x00, 0x04, 0x00, 0x02},
        .default_loop_m = 420, .tones = 4096, .tone_spacing_hz = kToneSpacingHz, .symbol_rate = 4000,
        .ds_bands = {{33, 859}, {1206, 1971}, {2783, 4095}}, .ds_band_count = 3,
        .us_bands = {{6, 32}, {870, 1205}, {1972, 2782}}, .us_band_count = 3,
        .ds_psd = -60.0, .us_psd = -60.0, .max_power_ds = 14.5, .max_power_us = 14.5,
        .upbo = {{}, {.a = 53.0, .b = 16.2}, {.a = 54.0, .b = 10.2}},
        .cutback_ds_max = 0, .cutback_us_max = 0, .tdd_ds_symbols = 0, .tdd_us_symbols = 0, .max_bits = 0,
        .disturbers = 20, .vectoring_db = 15.0,
        .ds_cap_kbps = 100000, .us_cap_kbps = 40000, .ds_min_kbps = 2000, .us_min_kbps = 256,
        .target_margin_db = 6.0,
        .far_end = {
            .g994_vendor_id = {0x3D, 0x00, 'X', 'S', 'I', 'M', 0x05, 0x21},
            .system_version = "XS-CAB 17.3.2",
            .serial = "XS0417-CAB3-LT7-P12",
            .description = "XSIM lab cabinet 3, vectoring group 1, port 12",
        },
        .errors = {.crc_ds = 0.4, .crc_us = 0.2, .fec_ds = 900, .fec_us = 160,
                   .bursts = 0.08, .burst_crc = 3, .resyncs = 0.003},
        .down_for_hours = 0,
    },
    kAdsl2plusA,
    kDown,
    {
        .name = "gfast-106a",
        .summary = "G.fast 106a, vectored, from a distribution point, 100 m",
        .trained_mode = DSL_TRAINED_MODE_G9701, .annex_flags = DSL_ANNEX_FLAG_B,
        .data_path = DSL_DATA_PATH_FAST, .vdsl_profile = DSL_PROFILE_106A,
        .gvector = DSL_GVECT_TYPE_FULL, .rtx = DSL_RTX_IN_USE,
        .xtse = {0x10, 0x00, 0x10, 0x00, 0x00, 0x04, 0x00, 0x02},
        // 2048 sub-carriers 51.75 kHz apart, 48000 symbols a second.
        // Time-division duplex: both directions use the whole band, 2.2 to
        // 106 MHz, each in its share of the frame's symbols.
        .default_loop_m = 100, .tones = 2048, .tone_spacing_hz = 51750, .symbol_rate = 48000,
        .ds_bands = {{43, 2047}}, .ds_band_count = 1,
        .us_bands = {{43, 2047}}, .us_band_count = 1,
        .ds_psd = -72.0, .us_psd = -72.0, .max_power_ds = 4.0, .max_power_us = 4.0,
        .upbo = {}, .cutback_ds_max = 0, .cutback_us_max = 0, .tdd_ds_symbols = 28, .tdd_us_symbols = 7,
        .max_bits = 12,
        .disturbers = 8, .vectoring_db = 30.0,
        .ds_cap_kbps = 0, .us_cap_kbps = 100000, .ds_min_kbps = 10000, .us_min_kbps = 2500,
        .target_margin_db = 6.0,
        .far_end = {
            .g994_vendor_id = {0x3D, 0x00, 'Z', 'S', 'I', 'M', 0x01, 0x06},
            .system_version = "ZS-DPU16 4.1.0",
            .serial = "ZS1060-DPU16-P04",
            .description = "ZSIM lab distribution point unit 16, port 4",
        },
        .errors = {.crc_ds = 0.2, .crc_us = 0.1, .fec_ds = 300, .fec_us = 80,
                   .bursts = 0.05, .burst_crc = 2, .resyncs = 0.002},
        .down_for_hours = 0,
    },
};
// clang-format on

}  // namespace

// The span views the static table without copying it, so it stays valid for the whole run.
std::span<const Profile> profiles() { return kProfiles; }

// The match is exact and case-sensitive. The pointer refers into kProfiles, so the caller must not
// free it.
const Profile *find_profile(std::string_view name) {
    // Iterating by reference matters: with a copy, &p would point at a loop variable that is gone
    // after the return.
    for (const Profile &p : kProfiles)
        if (name == p.name) return &p;
    return nullptr;
}

// Names come in table order: "vdsl2-17a, adsl2plus-a, down, gfast-106a".
std::string profile_names() {
    std::string s;
    for (const Profile &p : kProfiles) {
        // The separator goes before each name but the first, so none trails at the end.
        if (!s.empty()) s += ", ";
        s += p.name;
    }
    return s;
}

}  // namespace linemodel
