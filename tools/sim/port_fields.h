// Where the simulated DSL manager keeps what it publishes in a port block,
// named for what the simulator stores there. The library reads these bytes
// through its maps; the names here are the simulator's own reading of them.
#ifndef LINESIM_PORT_FIELDS_H
#define LINESIM_PORT_FIELDS_H

#include <cstdint>

#include "dslremotemgmt.h"

namespace linesim::field {

constexpr uint32_t kTrainedMode = DSL_SHM_OFF_TRAINED_MODE;  // u8
constexpr uint32_t kAnnexFlags = DSL_SHM_OFF_ANNEX_FLAGS;    // u8
constexpr uint32_t kDsRate = 8;            // u32, kbit/s
constexpr uint32_t kUsRate = 12;           // u32, kbit/s
constexpr uint32_t kDsAttainable = 16;     // u32, kbit/s
constexpr uint32_t kUsAttainable = 20;     // u32, kbit/s
constexpr uint32_t kDataPath = 33;         // u8: 0 fast, 1 interleaved, 2 none
constexpr uint32_t kDsAttenuation = 52;    // u16, dB
constexpr uint32_t kDsLatn = 54;           // 5 x u16, 0.1 dB per band
constexpr uint32_t kDsMargin = 64;         // u16, dB
constexpr uint32_t kUsAttenuation = 76;    // u16, dB
constexpr uint32_t kUsLatn = 78;           // 5 x u16, 0.1 dB per band
constexpr uint32_t kUsMargin = 88;         // u16, dB
constexpr uint32_t kOtherCounter = 172;    // u32
constexpr uint32_t kDsPower = 176;         // s32, 0.1 dBm
constexpr uint32_t kUsPower = 180;         // s32, 0.1 dBm
constexpr uint32_t kSnrMeasTime = 2844;    // u16, symbols
constexpr uint32_t kSnrGroup = 2846;       // u16, sub-carriers per group
constexpr uint32_t kSnr = 2848;            // 512 x u8
constexpr uint32_t kHlogMeasTime = 3360;   // u16
constexpr uint32_t kHlogGroup = 3362;      // u8
constexpr uint32_t kHlog = 3366;           // 512 x u16
constexpr uint32_t kQlnMeasTime = 4390;    // u16
constexpr uint32_t kQlnGroup = 4392;       // u8
constexpr uint32_t kQln = 4396;            // 512 x u8
constexpr uint32_t kDslamVendorId = DSL_SHM_OFF_DSLAM_VENDOR_ID;      // u32
constexpr uint32_t kDslamVersion = DSL_SHM_OFF_DSLAM_VERSION_INFO;    // 16 bytes of text
constexpr uint32_t kDsActualInp = 4940;    // u32, 0.1 symbols
constexpr uint32_t kDsSraEnabled = 5044;   // u32, boolean
constexpr uint32_t kUsSraEnabled = 5048;   // u32, boolean
constexpr uint32_t kFarEndId = DSL_SHM_OFF_ATUC_VENDOR_ID;  // 8 bytes, G.994.1 vendor ID
constexpr uint32_t kFarEndVersion = 5252;  // 16 bytes
constexpr uint32_t kFarEndSerial = 5268;   // 32 bytes
constexpr uint32_t kFarEndText = 5304;     // 64 bytes of text
constexpr uint32_t kUsActualDelay = 5368;  // u32, ms
constexpr uint32_t kDsTonesUsed = 5436;    // u16
constexpr uint32_t kVdslProfile = 5469;    // u8: index of the profile texts
constexpr uint32_t kGvectorDs = DSL_SHM_OFF_GVECT_TYPE_A;  // u8: 2 fully vectored
constexpr uint32_t kGvectorUs = DSL_SHM_OFF_GVECT_TYPE_B;  // u8
constexpr uint32_t kRtxUs = 5496;          // u8: retransmission state
constexpr uint32_t kRtxDs = 5520;          // u8
constexpr uint32_t kLastUpdateMs = DSL_SHM_OFF_LAST_UPDATE_MS;
constexpr uint32_t kTotalStartState = DSL_SHM_OFF_TOTAL_START_STATE;
constexpr uint32_t kTotalStartStamp = DSL_SHM_OFF_TOTAL_START_STAMP;
constexpr uint32_t kMgrStartStamp = DSL_SHM_OFF_DSLMGR_START_STAMP;
constexpr uint32_t kHourIndex = DSL_SHM_OFF_HOUR_INDEX;    // u16
constexpr uint32_t kDayIndex = DSL_SHM_OFF_DAY_INDEX;      // u16
constexpr uint32_t kHistory = DSL_SHM_OFF_HISTORY;
constexpr uint32_t kStandardsSupported = DSL_SHM_OFF_STANDARDS_SUPPORTED;  // 8 bytes, XTSE

constexpr unsigned kGroups = 512;     // reported sub-carrier groups
constexpr unsigned kBands = 5;        // reported attenuation bands

}  // namespace linesim::field

namespace linesim {

// The statistics counters, numbered as the slots of DslTr69StatsRecord: the
// same number names the counter in the totals, the showtime counters and
// each hour of the history. What this simulator counts in each:
//   stat0   short interruptions, stat3/stat4 FEC corrections ds/us,
//   stat6/stat7 loss-of-signal failures ds/us, stat12/stat13 blocks ds/us.
enum Slot : unsigned {
    kStat0 = 0,
    kCrcUs = 1,
    kCrcDs = 2,
    kStat3 = 3,
    kStat4 = 4,
    kStat6 = 6,
    kStat7 = 7,
    kEsUs = 8,
    kSesUs = 9,
    kEsDs = 10,
    kSesDs = 11,
    kStat12 = 12,
    kStat13 = 13,
    kResync = 14,
    kSlotCount = 15
};

// Where each counter lives in a port block. The totals of stat12 and stat13
// are 64-bit; resync is one 16-bit counter shared by totals and showtime.
struct CounterPlace {
    uint32_t total;
    uint8_t total_size;
    uint32_t showtime;  // 0: none
};

inline constexpr CounterPlace kCounterPlaces[kSlotCount] = {
    {.total = 27856, .total_size = 4, .showtime = 104},
    {.total = 27780, .total_size = 4, .showtime = 116},
    {.total = 27776, .total_size = 4, .showtime = 120},
    {.total = 27772, .total_size = 4, .showtime = 124},
    {.total = 27768, .total_size = 4, .showtime = 128},
    {.total = 0, .total_size = 0, .showtime = 0},
    {.total = 27852, .total_size = 4, .showtime = 148},
    {.total = 27848, .total_size = 4, .showtime = 152},
    {.total = 27788, .total_size = 4, .showtime = 5380},
    {.total = 27796, .total_size = 4, .showtime = 5372},
    {.total = 27784, .total_size = 4, .showtime = 5384},
    {.total = 27792, .total_size = 4, .showtime = 5376},
    {.total = 27872, .total_size = 8, .showtime = 156},
    {.total = 27864, .total_size = 8, .showtime = 164},
    {.total = 27760, .total_size = 2, .showtime = 0},
};

}  // namespace linesim

#endif
