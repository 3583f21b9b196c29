// Where the simulated DSL manager keeps what it publishes in a port block,
// named for what the simulator stores there.
//
// Each name is an alias of one field of the layout (dsl_port_layout.h),
// defined from it here and nowhere else: offset and type come from the
// layout's member. The layout names many fields for the library's reading
// of them (value64, value172); the model writes physics (a margin, the
// trainings count), and reads as such only with names that say so.
#ifndef LINEMODEL_PORT_FIELDS_H
#define LINEMODEL_PORT_FIELDS_H

#include <cstdint>

#include "dslremotemgmt.h"

namespace linemodel::field {

using Port = DslShmPortData;

// A field of the port block: its offset, and the layout member's type, and
// so its width. It converts to its offset for code that addresses the
// block by byte.
template <class T>
struct Field {
    uint32_t offset;
    constexpr operator uint32_t() const { return offset; }
};

#define LINEMODEL_FIELD(member) Field<decltype(Port::member)>{offsetof(Port, member)}

constexpr auto kTrainedMode = LINEMODEL_FIELD(trainedMode);               // DSL_TRAINED_MODE_*
constexpr auto kAnnexFlags = LINEMODEL_FIELD(annexFlags);                 // DSL_ANNEX_FLAG_*
constexpr auto kDsRate = LINEMODEL_FIELD(value8);                         // kbit/s
constexpr auto kUsRate = LINEMODEL_FIELD(value12);                        // kbit/s
constexpr auto kDsAttainable = LINEMODEL_FIELD(value16);                  // kbit/s
constexpr auto kUsAttainable = LINEMODEL_FIELD(value20);                  // kbit/s
constexpr auto kDataPath = LINEMODEL_FIELD(dataPath);                     // DSL_DATA_PATH_*
constexpr auto kDsAttenuation = LINEMODEL_FIELD(value52);                 // dB
constexpr auto kDsLatn = LINEMODEL_FIELD(latnDs);                         // 0.1 dB per band
constexpr auto kDsMargin = LINEMODEL_FIELD(value64);                      // dB
constexpr auto kUsAttenuation = LINEMODEL_FIELD(value76);                 // dB
constexpr auto kUsLatn = LINEMODEL_FIELD(latnUs);                         // 0.1 dB per band
constexpr auto kUsMargin = LINEMODEL_FIELD(value88);                      // dB
constexpr auto kTrainings = LINEMODEL_FIELD(value172);                    // successful trainings since the manager started
constexpr auto kDsPower = LINEMODEL_FIELD(value176);                      // 0.1 dBm, a signed number in the word
constexpr auto kUsPower = LINEMODEL_FIELD(value180);                      // 0.1 dBm, signed
constexpr auto kSnrMeasTime = LINEMODEL_FIELD(snrMeasTime);               // symbols
constexpr auto kSnrGroup = LINEMODEL_FIELD(snrGroupSize);                 // sub-carriers per group
constexpr auto kSnr = LINEMODEL_FIELD(snrPerGroup);
constexpr auto kHlogMeasTime = LINEMODEL_FIELD(hlogMeasTime);
constexpr auto kHlogGroup = LINEMODEL_FIELD(hlogGroupSize);               // sub-carriers per group
constexpr auto kHlog = LINEMODEL_FIELD(hlogPerGroup);
constexpr auto kQlnMeasTime = LINEMODEL_FIELD(qlnMeasTime);
constexpr auto kQlnGroup = LINEMODEL_FIELD(qlnGroupSize);                 // sub-carriers per group
constexpr auto kQln = LINEMODEL_FIELD(qlnPerGroup);
constexpr auto kDslamVendorId = LINEMODEL_FIELD(dslamVendorId);
constexpr auto kDslamVersion = LINEMODEL_FIELD(dslamVersionInfo);         // text
constexpr auto kDsActualInp = LINEMODEL_FIELD(value4940);                 // 0.1 symbols
constexpr auto kDsSraEnabled = LINEMODEL_FIELD(sra5044);                  // boolean
constexpr auto kUsSraEnabled = LINEMODEL_FIELD(sra5048);                  // boolean
constexpr auto kFarEndId = LINEMODEL_FIELD(atucVendorId);                 // G.994.1 vendor ID
constexpr auto kFarEndVersion = LINEMODEL_FIELD(atucVersion);
constexpr auto kFarEndSerial = LINEMODEL_FIELD(atucSerial);
constexpr auto kFarEndText = LINEMODEL_FIELD(text5304);                   // text
constexpr auto kUsActualDelay = LINEMODEL_FIELD(value5368);               // ms
constexpr auto kDsTonesUsed = LINEMODEL_FIELD(value5436);
constexpr auto kVdslProfile = LINEMODEL_FIELD(currentProfile);            // DSL_PROFILE_*
constexpr auto kGvectorDs = LINEMODEL_FIELD(gvectTypeA);                  // DSL_GVECT_TYPE_*
constexpr auto kGvectorUs = LINEMODEL_FIELD(gvectTypeB);                  // DSL_GVECT_TYPE_*
constexpr auto kRtxUs = LINEMODEL_FIELD(rtxType5496);                     // DSL_RTX_*: retransmission state
constexpr auto kRtxDs = LINEMODEL_FIELD(rtxType5520);                     // DSL_RTX_*
constexpr auto kLastUpdateMs = LINEMODEL_FIELD(lastUpdateMs);
constexpr auto kTotalStartState = LINEMODEL_FIELD(totalStartState);
constexpr auto kTotalStartStamp = LINEMODEL_FIELD(totalStartStamp);       // monotonic seconds
constexpr auto kMgrStartStamp = LINEMODEL_FIELD(dslMgrStartStamp);        // monotonic seconds
constexpr auto kHourIndex = LINEMODEL_FIELD(hourIndex);
constexpr auto kDayIndex = LINEMODEL_FIELD(dayIndex);
constexpr auto kHistory = LINEMODEL_FIELD(history);
constexpr auto kStandardsSupported = LINEMODEL_FIELD(standardsSupportedBits);  // XTSE

constexpr unsigned kGroups = sizeof(Port::snrPerGroup);  // reported sub-carrier groups
constexpr unsigned kBands = sizeof(Port::latnDs) / sizeof(Port::latnDs[0]);  // reported attenuation bands

#undef LINEMODEL_FIELD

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
