// Where the simulated DSL manager keeps what it publishes in a port block,
// named for what the simulator stores there. The library reads these bytes
// through its maps; the names here are the simulator's own reading of them.
#ifndef LINEMODEL_PORT_FIELDS_H
#define LINEMODEL_PORT_FIELDS_H

#include <cstdint>

#include "dslremotemgmt.h"

namespace linemodel::field {

// Offsets from the port block's layout, by the layout's field names.
using Port = DslShmPortData;

constexpr uint32_t kTrainedMode = offsetof(Port, trainedMode);                // u8
constexpr uint32_t kAnnexFlags = offsetof(Port, annexFlags);                  // u8
constexpr uint32_t kDsRate = offsetof(Port, value8);                          // u32, kbit/s
constexpr uint32_t kUsRate = offsetof(Port, value12);                         // u32, kbit/s
constexpr uint32_t kDsAttainable = offsetof(Port, value16);                   // u32, kbit/s
constexpr uint32_t kUsAttainable = offsetof(Port, value20);                   // u32, kbit/s
constexpr uint32_t kDataPath = offsetof(Port, dataPath);                      // u8: 0 fast, 1 interleaved, 2 none
constexpr uint32_t kDsAttenuation = offsetof(Port, value52);                  // u16, dB
constexpr uint32_t kDsLatn = offsetof(Port, latnDs);                          // 5 x u16, 0.1 dB per band
constexpr uint32_t kDsMargin = offsetof(Port, value64);                       // u16, dB
constexpr uint32_t kUsAttenuation = offsetof(Port, value76);                  // u16, dB
constexpr uint32_t kUsLatn = offsetof(Port, latnUs);                          // 5 x u16, 0.1 dB per band
constexpr uint32_t kUsMargin = offsetof(Port, value88);                       // u16, dB
constexpr uint32_t kOtherCounter = offsetof(Port, value172);                  // u32
constexpr uint32_t kDsPower = offsetof(Port, value176);                       // s32, 0.1 dBm
constexpr uint32_t kUsPower = offsetof(Port, value180);                       // s32, 0.1 dBm
constexpr uint32_t kSnrMeasTime = offsetof(Port, snrMeasTime);                // u16, symbols
constexpr uint32_t kSnrGroup = offsetof(Port, snrGroupSize);                  // u16, sub-carriers per group
constexpr uint32_t kSnr = offsetof(Port, snrPerGroup);                        // 512 x u8
constexpr uint32_t kHlogMeasTime = offsetof(Port, hlogMeasTime);              // u16
constexpr uint32_t kHlogGroup = offsetof(Port, hlogGroupSize);                // u8
constexpr uint32_t kHlog = offsetof(Port, hlogPerGroup);                      // 512 x u16
constexpr uint32_t kQlnMeasTime = offsetof(Port, qlnMeasTime);                // u16
constexpr uint32_t kQlnGroup = offsetof(Port, qlnGroupSize);                  // u8
constexpr uint32_t kQln = offsetof(Port, qlnPerGroup);                        // 512 x u8
constexpr uint32_t kDslamVendorId = offsetof(Port, dslamVendorId);            // u32
constexpr uint32_t kDslamVersion = offsetof(Port, dslamVersionInfo);          // 16 bytes of text
constexpr uint32_t kDsActualInp = offsetof(Port, value4940);                  // u32, 0.1 symbols
constexpr uint32_t kDsSraEnabled = offsetof(Port, sra5044);                   // u32, boolean
constexpr uint32_t kUsSraEnabled = offsetof(Port, sra5048);                   // u32, boolean
constexpr uint32_t kFarEndId = offsetof(Port, atucVendorId);                  // 8 bytes, G.994.1 vendor ID
constexpr uint32_t kFarEndVersion = offsetof(Port, atucVersion);              // 16 bytes
constexpr uint32_t kFarEndSerial = offsetof(Port, atucSerial);                // 32 bytes
constexpr uint32_t kFarEndText = offsetof(Port, text5304);                    // 64 bytes of text
constexpr uint32_t kUsActualDelay = offsetof(Port, value5368);                // u32, ms
constexpr uint32_t kDsTonesUsed = offsetof(Port, value5436);                  // u16
constexpr uint32_t kVdslProfile = offsetof(Port, currentProfile);             // u8: index of the profile texts
constexpr uint32_t kGvectorDs = offsetof(Port, gvectTypeA);                   // u8: 2 fully vectored
constexpr uint32_t kGvectorUs = offsetof(Port, gvectTypeB);                   // u8
constexpr uint32_t kRtxUs = offsetof(Port, rtxType5496);                      // u8: retransmission state
constexpr uint32_t kRtxDs = offsetof(Port, rtxType5520);                      // u8
constexpr uint32_t kLastUpdateMs = offsetof(Port, lastUpdateMs);
constexpr uint32_t kTotalStartState = offsetof(Port, totalStartState);
constexpr uint32_t kTotalStartStamp = offsetof(Port, totalStartStamp);
constexpr uint32_t kMgrStartStamp = offsetof(Port, dslMgrStartStamp);
constexpr uint32_t kHourIndex = offsetof(Port, hourIndex);                    // u16
constexpr uint32_t kDayIndex = offsetof(Port, dayIndex);                      // u16
constexpr uint32_t kHistory = offsetof(Port, history);
constexpr uint32_t kStandardsSupported = offsetof(Port, standardsSupportedBits);  // 8 bytes, XTSE

constexpr unsigned kGroups = sizeof(Port::snrPerGroup);  // reported sub-carrier groups
constexpr unsigned kBands = sizeof(Port::latnDs) / 2;    // reported attenuation bands

}  // namespace linemodel::field

namespace linemodel {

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

// A counter's totals and showtime fields, by name.
#define LINEMODEL_COUNTER(totalField, showtimeField)                                    \
    {.total = offsetof(field::Port, totalField), .total_size = sizeof(field::Port::totalField), \
     .showtime = offsetof(field::Port, showtimeField)}

inline constexpr CounterPlace kCounterPlaces[kSlotCount] = {
    LINEMODEL_COUNTER(totalStat0, showtimeStat0),
    LINEMODEL_COUNTER(totalCrcUs, showtimeCrcUs),
    LINEMODEL_COUNTER(totalCrcDs, showtimeCrcDs),
    LINEMODEL_COUNTER(totalStat3, showtimeStat3),
    LINEMODEL_COUNTER(totalStat4, showtimeStat4),
    {.total = 0, .total_size = 0, .showtime = 0},
    LINEMODEL_COUNTER(totalStat6, showtimeStat6),
    LINEMODEL_COUNTER(totalStat7, showtimeStat7),
    LINEMODEL_COUNTER(totalEsUs, showtimeEsUs),
    LINEMODEL_COUNTER(totalSesUs, showtimeSesUs),
    LINEMODEL_COUNTER(totalEsDs, showtimeEsDs),
    LINEMODEL_COUNTER(totalSesDs, showtimeSesDs),
    LINEMODEL_COUNTER(totalStat12, showtimeStat12),
    LINEMODEL_COUNTER(totalStat13, showtimeStat13),
    // One counter for totals and showtime: no showtime field of its own.
    {.total = offsetof(field::Port, resync), .total_size = sizeof(field::Port::resync), .showtime = 0},
};

#undef LINEMODEL_COUNTER

}  // namespace linemodel

#endif
