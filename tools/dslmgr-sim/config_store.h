// The configuration store as the simulated DSL manager keeps it: the ISP
// configuration and every store call, in a JSON file of the runtime
// directory (config-store.json), restored at the next start; and the log
// that the platform's store call appends to (config-store.log), from which
// the manager takes the calls made since it last looked.
//
// config-store.json:
//   {"isp": {"ds_margin_offset": N, "ds_inp": N, "rfi_mode": N,
//            "us_noise_bits": N, "ctl_bits": N},
//    "calls": [{"key": N, "previous": N or null, "next": N}, ...]}
// config-store.log, one line per call:
//   SetInt key=K previous=P next=N     (P is "-" when no previous value was given)
#ifndef DSLMGR_SIM_CONFIG_STORE_H
#define DSLMGR_SIM_CONFIG_STORE_H

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "files.h"
#include <vector>

#include "dslremotemgmt.h"

namespace dslmgr_sim {

struct StoreCall {
    long long key;
    long long previous;  // -1: none given
    uint32_t next;
};

// The largest store file read: a store grows by one call per store write,
// and no simulated device makes a million of them.
constexpr size_t kMaxStoreBytes = 4u << 20;

struct Store {
    dsltools::FilePlace place;
    bool have_isp = false;
    DslIspParameters isp{};
    std::vector<StoreCall> calls;

    // A missing file is a first run; false with a reason when the file is
    // there and cannot be used.
    bool load(std::string *error);
    // Written whole to a temporary file and renamed, so a crash never
    // leaves half a store.
    bool save(std::string *error) const;
};

struct StoreLog {
    dsltools::FilePlace place;
    off_t offset = 0;

    // What is in the log already was seen by an earlier run.
    void skip_existing();
    // The complete lines appended since the last call.
    std::vector<StoreCall> take_new();
};

}  // namespace dslmgr_sim

#endif
