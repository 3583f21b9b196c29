// The ISP-tunable line parameters in the DSL manager's live global
// configuration block: a copy out, and a write of the five known fields.
#include <cstdint>
#include <cstring>

#include "dsl_control.h"
#include "dslremotemgmt.h"
#include "vantor_config_store.h"

namespace {

// The fields a write takes from the caller, in the order they are written;
// ctl_bits comes last, after the forced bits are set in the caller's copy.
constexpr uint32_t DslIspParameters::*kWriteOrder[] = {
    &DslIspParameters::ds_margin_offset,
    &DslIspParameters::ds_inp,
    &DslIspParameters::rfi_mode,
    &DslIspParameters::us_noise_bits,
};

// Stores a changed value into the live block, then tells the store.
void write_field(DslIspParameters *live, uint32_t DslIspParameters::*field, uint32_t wanted) {
    uint32_t previous = live->*field;
    if (wanted == previous) return;
    live->*field = wanted;
    vantor_SetInt(0, &previous, previous + 1u);
}

}  // namespace

extern "C" {

void dsl_remote_mgmt_isp_get_parameters(DslIspParameters *out) {
    const DslIspParameters *live = get_dslglobalconfig();
    if (live == nullptr || out == nullptr) return;
    std::memcpy(out, live, sizeof *out);
}

int dsl_remote_mgmt_isp_set_parameters(DslIspParameters *in) {
    DslIspParameters *live = get_dslglobalconfig();
    if (live == nullptr || in == nullptr) return -1;
    for (uint32_t DslIspParameters::*field : kWriteOrder) write_field(live, field, in->*field);
    in->ctl_bits |= DSL_ISP_CTL_BITS_FORCED;
    write_field(live, &DslIspParameters::ctl_bits, in->ctl_bits);
    return SetDSLDriverConfig(1, 0);
}

}  // extern "C"
