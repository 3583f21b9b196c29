// The five ISP-tunable fields of the global configuration block, by name,
// in the order the library writes them (and the KPI report lists them).
#ifndef LINEMODEL_ISP_FIELDS_H
#define LINEMODEL_ISP_FIELDS_H

#include <cstdint>
#include <string_view>

#include "dslremotemgmt.h"

namespace linemodel {

// Each field with the values the simulated DSL manager gives a meaning to,
// as the word read signed or unsigned; a bit map takes any word.
//   ds_margin_offset  0.1 dB on the 6 dB downstream target margin: a target
//                     of 0 to 31 dB, what a transceiver trains to
//   ds_inp            impulse-noise protection asked for: 0 to 16 symbols
//   rfi_mode          RFI notching: 0 off, 1 on
struct IspField {
    const char *name;
    uint32_t DslIspParameters::*member;
    bool is_signed = false;
    int64_t min = 0;
    int64_t max = UINT32_MAX;
    const char *unit = "";  // of min and max
};

inline constexpr IspField kIspFields[] = {
    {.name = "ds_margin_offset", .member = &DslIspParameters::ds_margin_offset, .is_signed = true, .min = -60,
     .max = 250, .unit = " (0.1 dB)"},
    {.name = "ds_inp", .member = &DslIspParameters::ds_inp, .min = 0, .max = 16, .unit = " symbols"},
    {.name = "rfi_mode", .member = &DslIspParameters::rfi_mode, .min = 0, .max = 1, .unit = " (0 off, 1 on)"},
    {.name = "us_noise_bits", .member = &DslIspParameters::us_noise_bits},
    {.name = "ctl_bits", .member = &DslIspParameters::ctl_bits},
};

// A field's word as the manager reads it (signed where the field is).
inline int64_t isp_read(const IspField &f, uint32_t word) {
    return f.is_signed ? int64_t{static_cast<int32_t>(word)} : int64_t{word};
}
inline bool isp_in_range(const IspField &f, uint32_t word) {
    const int64_t v = isp_read(f, word);
    return v >= f.min && v <= f.max;
}

inline const IspField *find_isp_field(std::string_view name) {
    for (const IspField &f : kIspFields)
        if (name == f.name) return &f;
    return nullptr;
}

}  // namespace linemodel

#endif
