// The five ISP-tunable fields of the global configuration block, by name,
// in the order the library writes them (and the KPI report lists them):
// the library's own list, DSL_ISP_FIELDS, with the range of each.
#ifndef LINEMODEL_ISP_FIELDS_H
#define LINEMODEL_ISP_FIELDS_H

#include <cstdint>
#include <iterator>
#include <string_view>

#include "dslremotemgmt.h"

namespace linemodel {

// The values the simulated DSL manager gives a meaning to in a field, as
// the word read signed or unsigned; a field without a row here takes any
// word (a bit map).
//   ds_margin_offset  0.1 dB on the 6 dB downstream target margin: a target
//                     of 0 to 31 dB, what a transceiver trains to
//   ds_inp            impulse-noise protection asked for: 0 to 16 symbols
//   rfi_mode          RFI notching: 0 off, 1 on
struct IspRange {
    const char *name;
    bool is_signed = false;
    int64_t min = 0;
    int64_t max = UINT32_MAX;
    const char *unit = "";  // of min and max
};

inline constexpr IspRange kIspRanges[] = {
    {.name = "ds_margin_offset", .is_signed = true, .min = -60, .max = 250, .unit = " (0.1 dB)"},
    {.name = "ds_inp", .min = 0, .max = 16, .unit = " symbols"},
    {.name = "rfi_mode", .min = 0, .max = 1, .unit = " (0 off, 1 on)"},
};

// A field: its name and member, and its range.
struct IspField {
    const char *name;
    uint32_t DslIspParameters::*member;
    bool is_signed = false;
    int64_t min = 0;
    int64_t max = UINT32_MAX;
    const char *unit = "";  // of min and max
};

consteval IspField isp_field(const char *name, uint32_t DslIspParameters::*member) {
    IspField f{.name = name, .member = member};
    for (const IspRange &r : kIspRanges) {
        if (std::string_view(r.name) != name) continue;
        f.is_signed = r.is_signed;
        f.min = r.min;
        f.max = r.max;
        f.unit = r.unit;
    }
    return f;
}

// The fields as the library lists them (DSL_ISP_FIELDS), in its order.
#define LINEMODEL_ISP_FIELD(f) isp_field(#f, &DslIspParameters::f),
inline constexpr IspField kIspFields[] = {DSL_ISP_FIELDS(LINEMODEL_ISP_FIELD)};
#undef LINEMODEL_ISP_FIELD
static_assert(std::size(kIspFields) == DSL_ISP_FIELD_COUNT, "one row for each ISP field");

// A range names a field: one with a misspelt name would give no field its range.
consteval bool ranges_name_fields() {
    for (const IspRange &r : kIspRanges) {
        bool found = false;
        for (const IspField &f : kIspFields) found = found || std::string_view(r.name) == f.name;
        if (!found) return false;
    }
    return true;
}
static_assert(ranges_name_fields(), "every range names an ISP field");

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
