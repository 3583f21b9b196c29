// TR-181: Device.DSL.Line.{i}. (with its Stats and TestParams) and
// Device.DSL.Channel.{i}. (rates, impulse protection, interleaving delay and
// the CRC and FEC counters of its Stats) and, for a G.fast line,
// Device.FAST.Line.{i}., as far as the records carry them, in the model's
// order; vendor extensions after the model's own parameters of each object
// (the FAST line's model has no far-end identity, trainings, CRC or FEC
// counters: its extensions take the DSL line's names and types). Units as
// the model states them.
//
// The line's values are the same record fields as in TR-098; where TR-181
// names a value differently (XTUC for ATUC, MaxBitRate for MaxRate) or types
// it differently (hexBinary for the far end's identification), the row says
// so. docs/data-model.md gives the reasons for each choice.
#include "params/param_rows.h"
#include "params/params.h"

namespace dslparams {
namespace {

// clang-format off
constexpr DslRemoteMgmtParamsObject kTr181Objects[] = {
    {.path = "Device.DSL.",                              .kind = kDsl,      .multiInstance = 0, .parent = kNoParent, .reserved = 0},
    {.path = "Device.DSL.Line.{i}.",                     .kind = kLine,     .multiInstance = 1, .parent = 0,  .reserved = 0},
    {.path = "Device.DSL.Line.{i}.Stats.",               .kind = kLine,     .multiInstance = 0, .parent = 1,  .reserved = 0},
    {.path = "Device.DSL.Line.{i}.Stats.Total.",         .kind = kLine,     .multiInstance = 0, .parent = 2,  .reserved = 0},
    {.path = "Device.DSL.Line.{i}.Stats.Showtime.",      .kind = kLine,     .multiInstance = 0, .parent = 2,  .reserved = 0},
    {.path = "Device.DSL.Line.{i}.Stats.CurrentDay.",    .kind = kLine,     .multiInstance = 0, .parent = 2,  .reserved = 0},
    {.path = "Device.DSL.Line.{i}.TestParams.",          .kind = kLine,     .multiInstance = 0, .parent = 1,  .reserved = 0},
    {.path = "Device.DSL.Channel.{i}.",                  .kind = kChannel,  .multiInstance = 1, .parent = 0,  .reserved = 0},
    {.path = "Device.DSL.Channel.{i}.Stats.",            .kind = kChannel,  .multiInstance = 0, .parent = 7,  .reserved = 0},
    {.path = "Device.DSL.Channel.{i}.Stats.Total.",      .kind = kChannel,  .multiInstance = 0, .parent = 8,  .reserved = 0},
    {.path = "Device.DSL.Channel.{i}.Stats.Showtime.",   .kind = kChannel,  .multiInstance = 0, .parent = 8,  .reserved = 0},
    {.path = "Device.DSL.Channel.{i}.Stats.CurrentDay.", .kind = kChannel,  .multiInstance = 0, .parent = 8,  .reserved = 0},
    {.path = "Device.FAST.",                             .kind = kFast,     .multiInstance = 0, .parent = kNoParent, .reserved = 0},
    {.path = "Device.FAST.Line.{i}.",                    .kind = kFastLine, .multiInstance = 1, .parent = 12, .reserved = 0},
    {.path = "Device.FAST.Line.{i}.Stats.",              .kind = kFastLine, .multiInstance = 0, .parent = 13, .reserved = 0},
    {.path = "Device.FAST.Line.{i}.Stats.Total.",        .kind = kFastLine, .multiInstance = 0, .parent = 14, .reserved = 0},
    {.path = "Device.FAST.Line.{i}.Stats.Showtime.",     .kind = kFastLine, .multiInstance = 0, .parent = 14, .reserved = 0},
    {.path = "Device.FAST.Line.{i}.Stats.CurrentDay.",   .kind = kFastLine, .multiInstance = 0, .parent = 14, .reserved = 0},
    {.path = "Device.FAST.Line.{i}.TestParams.",         .kind = kFastLine, .multiInstance = 0, .parent = 13, .reserved = 0},
};

// Rows of one object have to stay in one unbroken run, because match_rows searches a single range,
// first[id] to end[id]. Names need to be unique only within that run: LineNumberOfEntries stands
// under both kDsl and kFast, and Stats.TotalStart under three objects. For
// "Device.DSL.LineNumberOfEntries" no Line instance matches, so the second loop of parse takes off
// "Device.DSL." and looks up the remaining 19 characters among the kDsl rows. One record field may
// serve several rows with different types: Value4940 is a signed ACTINP under kChannel and an
// unsigned TestParams.ACTINP under kFastLine.
constexpr Row kTr181Rows[] = {
    {.name = "LineNumberOfEntries",    .object = kDsl, DSL_COUNT_OF(kLine),    DSL_UNSIGNED_INT(kNoUnits, NORMAL)},
    {.name = "ChannelNumberOfEntries", .object = kDsl, DSL_COUNT_OF(kChannel), DSL_UNSIGNED_INT(kNoUnits, NORMAL)},

    {.name = "StandardsSupported",              .object = kLine, DSL_CONFIG(StandardsSupported), DSL_LIST_OF_STRING(NORMAL)},
    {.name = "StandardUsed",                    .object = kLine, DSL_CONFIG(StandardUsed),       DSL_STANDARD(NORMAL)},
    {.name = "CurrentProfile",                  .object = kLine, DSL_CONFIG(CurrentProfile),     DSL_PROFILE(NORMAL)},
    {.name = "UpstreamMaxBitRate",              .object = kLine, DSL_CONFIG(Value20),            DSL_UNSIGNED_INT("Kbps", NORMAL)},
    {.name = "DownstreamMaxBitRate",            .object = kLine, DSL_CONFIG(Value16),            DSL_UNSIGNED_INT("Kbps", NORMAL)},
    {.name = "UpstreamNoiseMargin",             .object = kLine, DSL_CONFIG(Value88x10),         DSL_MARGIN(CAN_DENY)},
    {.name = "DownstreamNoiseMargin",           .object = kLine, DSL_CONFIG(Value64x10),         DSL_MARGIN(CAN_DENY)},
    {.name = "UpstreamAttenuation",             .object = kLine, DSL_CONFIG(Value76x10),         DSL_ATTENUATION(CAN_DENY)},
    {.name = "DownstreamAttenuation",           .object = kLine, DSL_CONFIG(Value52x10),         DSL_ATTENUATION(CAN_DENY)},
    {.name = "UpstreamPower",                   .object = kLine, DSL_CONFIG(Value180Plus500),    DSL_POWER(CAN_DENY)},
    {.name = "DownstreamPower",                 .object = kLine, DSL_CONFIG(Value176Plus500),    DSL_POWER(CAN_DENY)},
    {.name = "XTUCVendor",                      .object = kLine, DSL_CONFIG(ATUCVendor),         DSL_HEX_BINARY(NORMAL)},
    {.name = "XTUCCountry",                     .object = kLine, DSL_CONFIG(ATUCCountry),        DSL_HEX_BINARY(NORMAL)},
    {.name = "XTUCVendorSpecific",              .object = kLine, DSL_CONFIG(ATUCRevision),       DSL_HEX_BINARY(NORMAL)},
    {.name = "XTUCVersion",                     .object = kLine, DSL_CONFIG(ATUCVersion),        DSL_HEX_BINARY(NORMAL)},
    {.name = "XTUCSerial",                      .object = kLine, DSL_CONFIG(ATUCSerial),         DSL_STRING_FROM_HEX(NORMAL)},
    {.name = DSL_X("ModulationType"),           .object = kLine, DSL_CONFIG(ModulationType),     DSL_STRING(NORMAL)},
    {.name = DSL_X("XTUCText"),                 .object = kLine, DSL_CONFIG(Text5304),           DSL_STRING(NORMAL)},
    {.name = DSL_X("UpstreamSRA"),              .object = kLine, DSL_CONFIG(Sra5048),            DSL_BOOLEAN_WORD(NORMAL)},
    {.name = DSL_X("DownstreamSRA"),            .object = kLine, DSL_CONFIG(Sra5044),            DSL_BOOLEAN_WORD(NORMAL)},
    {.name = DSL_X("UpstreamVectoring"),        .object = kLine, DSL_CONFIG(GvectType5484),      DSL_STRING(NORMAL)},
    {.name = DSL_X("DownstreamVectoring"),      .object = kLine, DSL_CONFIG(GvectType5472),      DSL_STRING(NORMAL)},
    {.name = DSL_X("UpstreamRetransmission"),   .object = kLine, DSL_CONFIG(RtxType5496),        DSL_STRING(NORMAL)},
    {.name = DSL_X("DownstreamRetransmission"), .object = kLine, DSL_CONFIG(RtxType5520),        DSL_STRING(NORMAL)},
    {.name = DSL_X("DownstreamTonesUsed"),      .object = kLine, DSL_CONFIG(Value5436),          DSL_UNSIGNED_INT(kNoUnits, NORMAL)},
    {.name = DSL_X("Trainings"),                .object = kLine, DSL_CONFIG(Value172),           DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = DSL_X("DSLManagerUptime"),         .object = kLine, DSL_CONFIG(DslMgrUptime),       DSL_UNSIGNED_INT("seconds", CAN_DENY)},

    {.name = "Stats.TotalStart",      .object = kLine, DSL_CONFIG(TotalTime),       DSL_UNSIGNED_INT("seconds", CAN_DENY)},
    {.name = "Stats.CurrentDayStart", .object = kLine, DSL_CONFIG(CurrentDayStart), DSL_UNSIGNED_INT("seconds", CAN_DENY)},

    {.name = "Stats.Total.ErroredSecs",                       .object = kLine, DSL_STATS(TOTAL, es_ds),  DSL_UNSIGNED_INT("seconds", CAN_DENY)},
    {.name = "Stats.Total.SeverelyErroredSecs",               .object = kLine, DSL_STATS(TOTAL, ses_ds), DSL_UNSIGNED_INT("seconds", CAN_DENY)},
    {.name = "Stats.Total." DSL_X("XTUCErroredSecs"),         .object = kLine, DSL_STATS(TOTAL, es_us),  DSL_UNSIGNED_INT("seconds", CAN_DENY)},
    {.name = "Stats.Total." DSL_X("XTUCSeverelyErroredSecs"), .object = kLine, DSL_STATS(TOTAL, ses_us), DSL_UNSIGNED_INT("seconds", CAN_DENY)},
    {.name = "Stats.Total." DSL_X("LinkRetrain"),             .object = kLine, DSL_STATS(TOTAL, resync), DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.Total." DSL_X("LossOfSignal"),            .object = kLine, DSL_STATS(TOTAL, stat6),  DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.Total." DSL_X("XTUCLossOfSignal"),        .object = kLine, DSL_STATS(TOTAL, stat7),  DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.Total." DSL_X("ShortInterruptions"),      .object = kLine, DSL_STATS(TOTAL, stat0),  DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},

    // No LinkRetrain: the showtime record's resync slot holds the totals'
    // count, which is not a figure of the current showtime.
    {.name = "Stats.Showtime.ErroredSecs",                       .object = kLine, DSL_STATS(SHOWTIME, es_ds),  DSL_UNSIGNED_INT("seconds", CAN_DENY)},
    {.name = "Stats.Showtime.SeverelyErroredSecs",               .object = kLine, DSL_STATS(SHOWTIME, ses_ds), DSL_UNSIGNED_INT("seconds", CAN_DENY)},
    {.name = "Stats.Showtime." DSL_X("XTUCErroredSecs"),         .object = kLine, DSL_STATS(SHOWTIME, es_us),  DSL_UNSIGNED_INT("seconds", CAN_DENY)},
    {.name = "Stats.Showtime." DSL_X("XTUCSeverelyErroredSecs"), .object = kLine, DSL_STATS(SHOWTIME, ses_us), DSL_UNSIGNED_INT("seconds", CAN_DENY)},
    {.name = "Stats.Showtime." DSL_X("LossOfSignal"),            .object = kLine, DSL_STATS(SHOWTIME, stat6),  DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.Showtime." DSL_X("XTUCLossOfSignal"),        .object = kLine, DSL_STATS(SHOWTIME, stat7),  DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.Showtime." DSL_X("ShortInterruptions"),      .object = kLine, DSL_STATS(SHOWTIME, stat0),  DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},

    {.name = "Stats.CurrentDay.ErroredSecs",                       .object = kLine, DSL_STATS(CURRENT_DAY, es_ds),  DSL_UNSIGNED_INT("seconds", CAN_DENY)},
    {.name = "Stats.CurrentDay.SeverelyErroredSecs",               .object = kLine, DSL_STATS(CURRENT_DAY, ses_ds), DSL_UNSIGNED_INT("seconds", CAN_DENY)},
    {.name = "Stats.CurrentDay." DSL_X("XTUCErroredSecs"),         .object = kLine, DSL_STATS(CURRENT_DAY, es_us),  DSL_UNSIGNED_INT("seconds", CAN_DENY)},
    {.name = "Stats.CurrentDay." DSL_X("XTUCSeverelyErroredSecs"), .object = kLine, DSL_STATS(CURRENT_DAY, ses_us), DSL_UNSIGNED_INT("seconds", CAN_DENY)},
    {.name = "Stats.CurrentDay." DSL_X("LinkRetrain"),             .object = kLine, DSL_STATS(CURRENT_DAY, resync), DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.CurrentDay." DSL_X("LossOfSignal"),            .object = kLine, DSL_STATS(CURRENT_DAY, stat6),  DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.CurrentDay." DSL_X("XTUCLossOfSignal"),        .object = kLine, DSL_STATS(CURRENT_DAY, stat7),  DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.CurrentDay." DSL_X("ShortInterruptions"),      .object = kLine, DSL_STATS(CURRENT_DAY, stat0),  DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},

    {.name = "TestParams.HLOGGds",  .object = kLine, DSL_TEST(HLOGGds),  DSL_MEASURED_NUMBER(CAN_DENY)},
    {.name = "TestParams.HLOGpsds", .object = kLine, DSL_TEST(HLOGpsds), DSL_MEASURED_LIST_OF_STRING(CAN_DENY)},
    {.name = "TestParams.HLOGMTds", .object = kLine, DSL_TEST(HLOGMTds), DSL_MEASURED_NUMBER(CAN_DENY)},
    {.name = "TestParams.QLNGds",   .object = kLine, DSL_TEST(QLNGds),   DSL_MEASURED_NUMBER(CAN_DENY)},
    {.name = "TestParams.QLNpsds",  .object = kLine, DSL_TEST(QLNpsds),  DSL_MEASURED_LIST_OF_INT(CAN_DENY)},
    {.name = "TestParams.QLNMTds",  .object = kLine, DSL_TEST(QLNMTds),  DSL_MEASURED_NUMBER(CAN_DENY)},
    {.name = "TestParams.SNRGds",   .object = kLine, DSL_TEST(SNRGds),   DSL_MEASURED_NUMBER(CAN_DENY)},
    {.name = "TestParams.SNRpsds",  .object = kLine, DSL_TEST(SNRpsds),  DSL_MEASURED_LIST_OF_INT(CAN_DENY)},
    {.name = "TestParams.SNRMTds",  .object = kLine, DSL_TEST(SNRMTds),  DSL_MEASURED_NUMBER(CAN_DENY)},
    {.name = "TestParams.LATNds",   .object = kLine, DSL_TEST(LATNds),   DSL_ATTENUATION_LIST(CAN_DENY)},
    {.name = "TestParams.LATNus",   .object = kLine, DSL_TEST(LATNus),   DSL_ATTENUATION_LIST(CAN_DENY)},

    {.name = "ActualInterleavingDelay", .object = kChannel, DSL_CONFIG(Value5368), DSL_UNSIGNED_INT("milliseconds", NORMAL)},
    {.name = "ACTINP",                  .object = kChannel, DSL_CONFIG(Value4940), DSL_INT(kNoUnits, NORMAL)},
    {.name = "UpstreamCurrRate",        .object = kChannel, DSL_CONFIG(Value12),   DSL_UNSIGNED_INT("Kbps", CAN_DENY)},
    {.name = "DownstreamCurrRate",      .object = kChannel, DSL_CONFIG(Value8),    DSL_UNSIGNED_INT("Kbps", CAN_DENY)},
    {.name = DSL_X("DataPath"),         .object = kChannel, DSL_CONFIG(DataPath),  DSL_STRING(NORMAL)},

    {.name = "Stats.TotalStart",      .object = kChannel, DSL_CONFIG(TotalTime),       DSL_UNSIGNED_INT("seconds", CAN_DENY)},
    {.name = "Stats.CurrentDayStart", .object = kChannel, DSL_CONFIG(CurrentDayStart), DSL_UNSIGNED_INT("seconds", CAN_DENY)},

    {.name = "Stats.Total.XTURFECErrors",            .object = kChannel, DSL_STATS(TOTAL, stat3),  DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.Total.XTUCFECErrors",            .object = kChannel, DSL_STATS(TOTAL, stat4),  DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.Total.XTURCRCErrors",            .object = kChannel, DSL_STATS(TOTAL, crc_ds), DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.Total.XTUCCRCErrors",            .object = kChannel, DSL_STATS(TOTAL, crc_us), DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.Total." DSL_X("ReceiveBlocks"),  .object = kChannel, DSL_STATS(TOTAL, stat12), DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.Total." DSL_X("TransmitBlocks"), .object = kChannel, DSL_STATS(TOTAL, stat13), DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},

    {.name = "Stats.Showtime.XTURFECErrors",            .object = kChannel, DSL_STATS(SHOWTIME, stat3),  DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.Showtime.XTUCFECErrors",            .object = kChannel, DSL_STATS(SHOWTIME, stat4),  DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.Showtime.XTURCRCErrors",            .object = kChannel, DSL_STATS(SHOWTIME, crc_ds), DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.Showtime.XTUCCRCErrors",            .object = kChannel, DSL_STATS(SHOWTIME, crc_us), DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.Showtime." DSL_X("ReceiveBlocks"),  .object = kChannel, DSL_STATS(SHOWTIME, stat12), DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.Showtime." DSL_X("TransmitBlocks"), .object = kChannel, DSL_STATS(SHOWTIME, stat13), DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},

    {.name = "Stats.CurrentDay.XTURFECErrors",            .object = kChannel, DSL_STATS(CURRENT_DAY, stat3),  DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.CurrentDay.XTUCFECErrors",            .object = kChannel, DSL_STATS(CURRENT_DAY, stat4),  DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.CurrentDay.XTURCRCErrors",            .object = kChannel, DSL_STATS(CURRENT_DAY, crc_ds), DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.CurrentDay.XTUCCRCErrors",            .object = kChannel, DSL_STATS(CURRENT_DAY, crc_us), DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.CurrentDay." DSL_X("ReceiveBlocks"),  .object = kChannel, DSL_STATS(CURRENT_DAY, stat12), DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.CurrentDay." DSL_X("TransmitBlocks"), .object = kChannel, DSL_STATS(CURRENT_DAY, stat13), DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},

    {.name = "LineNumberOfEntries", .object = kFast, DSL_COUNT_OF(kFastLine), DSL_UNSIGNED_INT(kNoUnits, NORMAL)},

    {.name = "CurrentProfile",        .object = kFastLine, DSL_CONFIG(CurrentProfile),  DSL_PROFILE(NORMAL)},
    {.name = "UpstreamMaxBitRate",    .object = kFastLine, DSL_CONFIG(Value20),         DSL_UNSIGNED_INT("Kbps", NORMAL)},
    {.name = "DownstreamMaxBitRate",  .object = kFastLine, DSL_CONFIG(Value16),         DSL_UNSIGNED_INT("Kbps", NORMAL)},
    {.name = "UpstreamNoiseMargin",   .object = kFastLine, DSL_CONFIG(Value88x10),      DSL_MARGIN(CAN_DENY)},
    {.name = "DownstreamNoiseMargin", .object = kFastLine, DSL_CONFIG(Value64x10),      DSL_MARGIN(CAN_DENY)},
    {.name = "UpstreamAttenuation",   .object = kFastLine, DSL_CONFIG(Value76x10),      DSL_ATTENUATION(CAN_DENY)},
    {.name = "DownstreamAttenuation", .object = kFastLine, DSL_CONFIG(Value52x10),      DSL_ATTENUATION(CAN_DENY)},
    {.name = "UpstreamPower",         .object = kFastLine, DSL_CONFIG(Value180Plus500), DSL_POWER(CAN_DENY)},
    {.name = "DownstreamPower",       .object = kFastLine, DSL_CONFIG(Value176Plus500), DSL_POWER(CAN_DENY)},
    {.name = DSL_X("XTUCVendor"),         .object = kFastLine, DSL_CONFIG(ATUCVendor),   DSL_HEX_BINARY(NORMAL)},
    {.name = DSL_X("XTUCCountry"),        .object = kFastLine, DSL_CONFIG(ATUCCountry),  DSL_HEX_BINARY(NORMAL)},
    {.name = DSL_X("XTUCVendorSpecific"), .object = kFastLine, DSL_CONFIG(ATUCRevision), DSL_HEX_BINARY(NORMAL)},
    {.name = DSL_X("XTUCVersion"),        .object = kFastLine, DSL_CONFIG(ATUCVersion),  DSL_HEX_BINARY(NORMAL)},
    {.name = DSL_X("XTUCSerial"),         .object = kFastLine, DSL_CONFIG(ATUCSerial),   DSL_STRING_FROM_HEX(NORMAL)},
    {.name = DSL_X("Trainings"),          .object = kFastLine, DSL_CONFIG(Value172),     DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},

    {.name = "Stats.TotalStart",      .object = kFastLine, DSL_CONFIG(TotalTime),       DSL_UNSIGNED_INT("seconds", CAN_DENY)},
    {.name = "Stats.CurrentDayStart", .object = kFastLine, DSL_CONFIG(CurrentDayStart), DSL_UNSIGNED_INT("seconds", CAN_DENY)},

    {.name = "Stats.Total.ErroredSecs",              .object = kFastLine, DSL_STATS(TOTAL, es_ds),        DSL_UNSIGNED_INT("seconds", CAN_DENY)},
    {.name = "Stats.Total.SeverelyErroredSecs",      .object = kFastLine, DSL_STATS(TOTAL, ses_ds),       DSL_UNSIGNED_INT("seconds", CAN_DENY)},
    {.name = "Stats.Total." DSL_X("XTURFECErrors"), .object = kFastLine, DSL_STATS(TOTAL, stat3),  DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.Total." DSL_X("XTUCFECErrors"), .object = kFastLine, DSL_STATS(TOTAL, stat4),  DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.Total." DSL_X("XTURCRCErrors"), .object = kFastLine, DSL_STATS(TOTAL, crc_ds), DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.Total." DSL_X("XTUCCRCErrors"), .object = kFastLine, DSL_STATS(TOTAL, crc_us), DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.Showtime.ErroredSecs",           .object = kFastLine, DSL_STATS(SHOWTIME, es_ds),     DSL_UNSIGNED_INT("seconds", CAN_DENY)},
    {.name = "Stats.Showtime.SeverelyErroredSecs",   .object = kFastLine, DSL_STATS(SHOWTIME, ses_ds),    DSL_UNSIGNED_INT("seconds", CAN_DENY)},
    {.name = "Stats.Showtime." DSL_X("XTURFECErrors"), .object = kFastLine, DSL_STATS(SHOWTIME, stat3),  DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.Showtime." DSL_X("XTUCFECErrors"), .object = kFastLine, DSL_STATS(SHOWTIME, stat4),  DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.Showtime." DSL_X("XTURCRCErrors"), .object = kFastLine, DSL_STATS(SHOWTIME, crc_ds), DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.Showtime." DSL_X("XTUCCRCErrors"), .object = kFastLine, DSL_STATS(SHOWTIME, crc_us), DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.CurrentDay.ErroredSecs",         .object = kFastLine, DSL_STATS(CURRENT_DAY, es_ds),  DSL_UNSIGNED_INT("seconds", CAN_DENY)},
    {.name = "Stats.CurrentDay.SeverelyErroredSecs", .object = kFastLine, DSL_STATS(CURRENT_DAY, ses_ds), DSL_UNSIGNED_INT("seconds", CAN_DENY)},
    {.name = "Stats.CurrentDay." DSL_X("XTURFECErrors"), .object = kFastLine, DSL_STATS(CURRENT_DAY, stat3),  DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.CurrentDay." DSL_X("XTUCFECErrors"), .object = kFastLine, DSL_STATS(CURRENT_DAY, stat4),  DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.CurrentDay." DSL_X("XTURCRCErrors"), .object = kFastLine, DSL_STATS(CURRENT_DAY, crc_ds), DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.CurrentDay." DSL_X("XTUCCRCErrors"), .object = kFastLine, DSL_STATS(CURRENT_DAY, crc_us), DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},

    {.name = "TestParams.SNRGds",             .object = kFastLine, DSL_TEST(SNRGds),    DSL_MEASURED_NUMBER(CAN_DENY)},
    {.name = "TestParams.SNRpsds",            .object = kFastLine, DSL_TEST(SNRpsds),   DSL_MEASURED_LIST_OF_INT(CAN_DENY)},
    {.name = "TestParams.SNRMTds",            .object = kFastLine, DSL_TEST(SNRMTds),   DSL_MEASURED_NUMBER(CAN_DENY)},
    {.name = "TestParams.ACTINP",             .object = kFastLine, DSL_CONFIG(Value4940), DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "TestParams.UpstreamCurrRate",   .object = kFastLine, DSL_CONFIG(Value12),   DSL_UNSIGNED_INT("Kbps", CAN_DENY)},
    {.name = "TestParams.DownstreamCurrRate", .object = kFastLine, DSL_CONFIG(Value8),    DSL_UNSIGNED_INT("Kbps", CAN_DENY)},
};
// clang-format on

constexpr std::array kTr181 = with_parents(kTr181Rows, kTr181Objects);
// Runs on the array with the parents filled in, over the rows of all five objects, and stops the
// build if one breaks a rule. The model is passed along because the same check serves both tables,
// and the rows here belong under Device. and not InternetGatewayDevice. A row copied from the
// TR-098 list needs its .object changed and often its name and type as well: ATUCVendor is a
// string there, while XTUCVendor is hexBinary here, although both read the same field.
static_assert(table_is_sound(kTr181, DSL_REMOTE_MGMT_PARAMS_TR181), "a TR-181 row fails its checks");
// The list has two roots, Device.DSL. at index 0 and Device.FAST. at index 12, and .parent values
// are indexes into it. Device.FAST.Line.{i}.Stats.Total. at index 15 leads to 14, 13 and 12, where
// kNoParent ends the chain. An entry inserted ahead of Device.DSL.Channel.{i}. moves that object
// from 7 to 8, so the parents written as 7, 8, 12, 13 and 14 each have to grow by one. Objects
// below an instance carry the .kind of that instance, which is the value their rows have in
// .object.
static_assert(objects_are_sound(kTr181Objects, kTr181, DSL_REMOTE_MGMT_PARAMS_TR181), "a TR-181 object fails its checks");

// Lets match_rows decide most rows by length before it compares any bytes. For the path remainder
// "CurrentProfile", 14 characters, only rows of length 14 can be the parameter itself, and longer
// ones matter only if they have a dot at index 14. With a dot added the remainder has 15
// characters, and the row whose length plus one equals 15 and whose bytes agree makes it a syntax
// error, since a parameter has nothing below it. The index has to be the row's own, so the lengths
// are taken from kTr181 itself.
constexpr NameLengths kTr181NameLengths = name_lengths(kTr181);
// The limit is tested for this table separately from TR-098. This is the longer of the two lists,
// with the line's, the channel's and the FAST line's counters each repeated for Total, Showtime
// and CurrentDay, so a new counter usually adds three long names at once. If the text no longer
// fits the offsets the build fails here, before a table with wrong offsets can be used.
static_assert(steps_fit(kTr181), "the names outgrew the walk steps' offsets");
// Takes the whole array, so the steps cover the DSL and the FAST objects together. They depend on
// the rows' order and names: after a row is moved they are worked out afresh by the compiler, and
// no second list has to be kept in step.
constexpr WalkSteps kTr181Steps = walk_steps(kTr181);
// The size is part of the type, so the storage is exactly what names_size gives for these rows,
// and the constant for TR-098 is in general of another type. Both uses of names_size have to be
// given kTr181: a different size in the call would yield a type that does not convert, and the
// line would not compile.
constexpr NameWords<names_size(kTr181)> kTr181Names = name_words_of<names_size(kTr181)>(kTr181);
// Last in order because it needs the constants above it. The rows, lengths, steps, name text and
// objects must all be those of TR-181, as nothing in an index shows which model it came from.
// match_rows takes its row range, its rows and its name lengths from one such table, and the row
// pointer it hands to parse is kept in the Target, so the rows have to stay in place after the
// lookup. As namespace-scope constants they do.
constexpr Table kTr181Table = make_table(kTr181, kTr181NameLengths.n, kTr181Steps.s, kTr181Names.c, kTr181Objects);

}  // namespace

// Gives other sources read access to a constant they cannot name, as it has internal linkage. No
// set-up call is needed and the reference never expires. parse chooses this model when the first
// name of the path is exactly Device, six characters: "DeviceX.DSL." has a first name of seven and
// is refused as having no known root. The two models share record fields but no rows, so a value
// that both should report needs a row in each table.
const Table &tr181_table() { return kTr181Table; }

}  // namespace dslparams
