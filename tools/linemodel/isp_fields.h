// The five ISP-tunable fields of the global configuration block, by name,
// in the order the library writes them (and the KPI report lists them).
#ifndef LINEMODEL_ISP_FIELDS_H
#define LINEMODEL_ISP_FIELDS_H

#include <cstdint>
#include <string_view>

#include "dslremotemgmt.h"

namespace linemodel {

struct IspField {
    const char *name;
    uint32_t DslIspParameters::*member;
};

inline constexpr IspField kIspFields[] = {
    {.name = "ds_margin_offset", .member = &DslIspParameters::ds_margin_offset},
    {.name = "ds_inp", .member = &DslIspParameters::ds_inp},
    {.name = "rfi_mode", .member = &DslIspParameters::rfi_mode},
    {.name = "us_noise_bits", .member = &DslIspParameters::us_noise_bits},
    {.name = "ctl_bits", .member = &DslIspParameters::ctl_bits},
};

inline const IspField *find_isp_field(std::string_view name) {
    for (const IspField &f : kIspFields)
        if (name == f.name) return &f;
    return nullptr;
}

}  // namespace linemodel

#endif
