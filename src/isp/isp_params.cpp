// The ISP-tunable line parameters in the DSL manager's live global
// configuration block: a copy out, and a write of the five known fields.
#include <cstdint>
#include <cstring>
#include <iterator>

#include "dsl_control.h"
#include "dslremotemgmt.h"
#include "vantor_config_store.h"

namespace {

// The fields a write takes from the caller, in the order they are written.
constexpr uint32_t DslIspParameters::*kWriteOrder[] = {
#define DSL_ISP_MEMBER(field) &DslIspParameters::field,
    DSL_ISP_FIELDS(DSL_ISP_MEMBER)
#undef DSL_ISP_MEMBER
};
static_assert(std::size(kWriteOrder) == DSL_ISP_FIELD_COUNT &&
                  kWriteOrder[DSL_ISP_FIELD_COUNT - 1] == &DslIspParameters::ctl_bits,
              "ctl_bits is written last, after the forced bits are set in the caller's copy");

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
    for (uint32_t DslIspParameters::*field : kWriteOrder) {
        if (field == &DslIspParameters::ctl_bits) in->ctl_bits |= DSL_ISP_CTL_BITS_FORCED;
        write_field(live, field, in->*field);
    }
    return SetDSLDriverConfig(1, 0);
}

}  // extern "C"
