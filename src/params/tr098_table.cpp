// TR-098: InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig. and its
// Stats and TestParams objects, as far as the records carry them, in the
// model's order; vendor extensions after the model's own parameters of each
// object. Units as the model states them.
//
// Where the record and the model differ, the row says how: the margins and
// attenuations are already 0.1 dB (the converters' x10), the powers already
// 0.1 dBmV (the converters' +500 on 0.1 dBm), the far end's identification
// already hex digits. docs/data-model.md gives the reasons for each choice.
#include "params/metrics.h"
#include "params/param_rows.h"
#include "params/params.h"

namespace dslparams {
namespace {

// clang-format off
constexpr DslRemoteMgmtParamsObject kTr098Objects[] = {
    {.path = "InternetGatewayDevice.WANDevice.{i}.",                                  .kind = kWanDsl, .multiInstance = 1, .parent = kNoParent, .reserved = 0},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.",            .kind = kWanDsl, .multiInstance = 0, .parent = 0, .reserved = 0},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.",      .kind = kWanDsl, .multiInstance = 0, .parent = 1, .reserved = 0},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.Total.",      .kind = kWanDsl, .multiInstance = 0, .parent = 2, .reserved = 0},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.Showtime.",   .kind = kWanDsl, .multiInstance = 0, .parent = 2, .reserved = 0},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.CurrentDay.", .kind = kWanDsl, .multiInstance = 0, .parent = 2, .reserved = 0},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.TestParams.", .kind = kWanDsl, .multiInstance = 0, .parent = 1, .reserved = 0},
};

// Each name is relative to its object: match_rows strips everything up to and including
// "WANDSLInterfaceConfig." and compares the remainder byte for byte, so case and dots count. The
// partial path "Stats.Total." has 12 characters and succeeds on the first longer row with a dot at
// index 11 and the same 12 bytes, while "Stats.Total" finds that dot just past its end and is a
// syntax error. A name that fits no row goes on to unserved_result, so deleting a row changes the
// answer for its path. In the ErroredSecs, SeverelyErroredSecs and CRCErrors pairs the plain name
// reads the _ds field and the ATUC name the _us field.
constexpr Row kTr098Rows[] = {
    {.name = "ModulationType",                  .object = kWanDsl, DSL_CONFIG(ModulationType),     DSL_STRING(NORMAL)},
    {.name = "StandardsSupported",              .object = kWanDsl, DSL_CONFIG(StandardsSupported), DSL_LIST_OF_STRING(NORMAL)},
    {.name = "StandardUsed",                    .object = kWanDsl, DSL_CONFIG(StandardUsed),       DSL_STANDARD(NORMAL)},
    {.name = "CurrentProfile",                  .object = kWanDsl, DSL_CONFIG(CurrentProfile),     DSL_PROFILE(NORMAL)},
    {.name = "DataPath",                        .object = kWanDsl, DSL_CONFIG(DataPath),           DSL_STRING(NORMAL)},
    {.name = "ActualInterleavingDelay",         .object = kWanDsl, DSL_CONFIG(Value5368),          DSL_UNSIGNED_INT("milliseconds", NORMAL)},
    {.name = "ACTINP",                          .object = kWanDsl, DSL_CONFIG(Value4940),          DSL_INT(kNoUnits, NORMAL)},
    {.name = "UpstreamCurrRate",                .object = kWanDsl, DSL_CONFIG(Value12),            DSL_UNSIGNED_INT("Kbps", CAN_DENY)},
    {.name = "DownstreamCurrRate",              .object = kWanDsl, DSL_CONFIG(Value8),             DSL_UNSIGNED_INT("Kbps", CAN_DENY)},
    {.name = "UpstreamMaxRate",                 .object = kWanDsl, DSL_CONFIG(Value20),            DSL_UNSIGNED_INT("Kbps", CAN_DENY)},
    {.name = "DownstreamMaxRate",               .object = kWanDsl, DSL_CONFIG(Value16),            DSL_UNSIGNED_INT("Kbps", CAN_DENY)},
    {.name = "UpstreamNoiseMargin",             .object = kWanDsl, DSL_CONFIG(Value88x10),         DSL_MARGIN(CAN_DENY)},
    {.name = "DownstreamNoiseMargin",           .object = kWanDsl, DSL_CONFIG(Value64x10),         DSL_MARGIN(CAN_DENY)},
    {.name = "UpstreamAttenuation",             .object = kWanDsl, DSL_CONFIG(Value76x10),         DSL_ATTENUATION(CAN_DENY)},
    {.name = "DownstreamAttenuation",           .object = kWanDsl, DSL_CONFIG(Value52x10),         DSL_ATTENUATION(CAN_DENY)},
    {.name = "UpstreamPower",                   .object = kWanDsl, DSL_CONFIG(Value180Plus500),    DSL_POWER(CAN_DENY)},
    {.name = "DownstreamPower",                 .object = kWanDsl, DSL_CONFIG(Value176Plus500),    DSL_POWER(CAN_DENY)},
    {.name = "ATUCVendor",                      .object = kWanDsl, DSL_CONFIG(ATUCVendor),         DSL_STRING(NORMAL)},
    {.name = "ATUCCountry",                     .object = kWanDsl, DSL_CONFIG(ATUCCountry),        DSL_STRING(NORMAL)},
    {.name = "TotalStart",                      .object = kWanDsl, DSL_CONFIG(TotalTime),          DSL_UNSIGNED_INT("seconds", CAN_DENY)},
    {.name = "CurrentDayStart",                 .object = kWanDsl, DSL_CONFIG(CurrentDayStart),    DSL_UNSIGNED_INT("seconds", CAN_DENY)},
    {.name = DSL_X("ATUCVendorSpecific"),       .object = kWanDsl, DSL_CONFIG(ATUCRevision),       DSL_HEX_BINARY(NORMAL)},
    {.name = DSL_X("ATUCVersion"),              .object = kWanDsl, DSL_CONFIG(ATUCVersion),        DSL_HEX_BINARY(NORMAL)},
    {.name = DSL_X("ATUCSerial"),               .object = kWanDsl, DSL_CONFIG(ATUCSerial),         DSL_STRING_FROM_HEX(NORMAL)},
    {.name = DSL_X("ATUCText"),                 .object = kWanDsl, DSL_CONFIG(Text5304),           DSL_STRING(NORMAL)},
    {.name = DSL_X("UpstreamSRA"),              .object = kWanDsl, DSL_CONFIG(Sra5048),            DSL_BOOLEAN_WORD(NORMAL)},
    {.name = DSL_X("DownstreamSRA"),            .object = kWanDsl, DSL_CONFIG(Sra5044),            DSL_BOOLEAN_WORD(NORMAL)},
    {.name = DSL_X("UpstreamVectoring"),        .object = kWanDsl, DSL_CONFIG(GvectType5484),      DSL_STRING(NORMAL)},
    {.name = DSL_X("DownstreamVectoring"),      .object = kWanDsl, DSL_CONFIG(GvectType5472),      DSL_STRING(NORMAL)},
    {.name = DSL_X("UpstreamRetransmission"),   .object = kWanDsl, DSL_CONFIG(RtxType5496),        DSL_STRING(NORMAL)},
    {.name = DSL_X("DownstreamRetransmission"), .object = kWanDsl, DSL_CONFIG(RtxType5520),        DSL_STRING(NORMAL)},
    {.name = DSL_X("DownstreamTonesUsed"),      .object = kWanDsl, DSL_CONFIG(Value5436),          DSL_UNSIGNED_INT(kNoUnits, NORMAL)},
    {.name = DSL_X("Trainings"),                .object = kWanDsl, DSL_CONFIG(Value172),           DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = DSL_X("DSLManagerUptime"),         .object = kWanDsl, DSL_CONFIG(DslMgrUptime),       DSL_UNSIGNED_INT("seconds", CAN_DENY)},

    {.name = "Stats.Total.ReceiveBlocks",                .object = kWanDsl, DSL_STATS(TOTAL, stat12), DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.Total.TransmitBlocks",               .object = kWanDsl, DSL_STATS(TOTAL, stat13), DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.Total.LinkRetrain",                  .object = kWanDsl, DSL_STATS(TOTAL, resync), DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.Total.ErroredSecs",                  .object = kWanDsl, DSL_STATS(TOTAL, es_ds),  DSL_UNSIGNED_INT("seconds", CAN_DENY)},
    {.name = "Stats.Total.SeverelyErroredSecs",          .object = kWanDsl, DSL_STATS(TOTAL, ses_ds), DSL_UNSIGNED_INT("seconds", CAN_DENY)},
    {.name = "Stats.Total.FECErrors",                    .object = kWanDsl, DSL_STATS(TOTAL, stat3),  DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.Total.ATUCFECErrors",                .object = kWanDsl, DSL_STATS(TOTAL, stat4),  DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.Total.CRCErrors",                    .object = kWanDsl, DSL_STATS(TOTAL, crc_ds), DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.Total.ATUCCRCErrors",                .object = kWanDsl, DSL_STATS(TOTAL, crc_us), DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.Total.ATUCErroredSecs",              .object = kWanDsl, DSL_STATS(TOTAL, es_us),  DSL_UNSIGNED_INT("seconds", CAN_DENY)},
    {.name = "Stats.Total.ATUCSeverelyErroredSecs",      .object = kWanDsl, DSL_STATS(TOTAL, ses_us), DSL_UNSIGNED_INT("seconds", CAN_DENY)},
    {.name = "Stats.Total." DSL_X("LossOfSignal"),       .object = kWanDsl, DSL_STATS(TOTAL, stat6),  DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.Total." DSL_X("ATUCLossOfSignal"),   .object = kWanDsl, DSL_STATS(TOTAL, stat7),  DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.Total." DSL_X("ShortInterruptions"), .object = kWanDsl, DSL_STATS(TOTAL, stat0),  DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},

    // No LinkRetrain: the showtime record's resync slot holds the totals'
    // count, which is not a figure of the current showtime.
    {.name = "Stats.Showtime.ReceiveBlocks",                .object = kWanDsl, DSL_STATS(SHOWTIME, stat12), DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.Showtime.TransmitBlocks",               .object = kWanDsl, DSL_STATS(SHOWTIME, stat13), DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.Showtime.ErroredSecs",                  .object = kWanDsl, DSL_STATS(SHOWTIME, es_ds),  DSL_UNSIGNED_INT("seconds", CAN_DENY)},
    {.name = "Stats.Showtime.SeverelyErroredSecs",          .object = kWanDsl, DSL_STATS(SHOWTIME, ses_ds), DSL_UNSIGNED_INT("seconds", CAN_DENY)},
    {.name = "Stats.Showtime.FECErrors",                    .object = kWanDsl, DSL_STATS(SHOWTIME, stat3),  DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.Showtime.ATUCFECErrors",                .object = kWanDsl, DSL_STATS(SHOWTIME, stat4),  DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.Showtime.CRCErrors",                    .object = kWanDsl, DSL_STATS(SHOWTIME, crc_ds), DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.Showtime.ATUCCRCErrors",                .object = kWanDsl, DSL_STATS(SHOWTIME, crc_us), DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.Showtime.ATUCErroredSecs",              .object = kWanDsl, DSL_STATS(SHOWTIME, es_us),  DSL_UNSIGNED_INT("seconds", CAN_DENY)},
    {.name = "Stats.Showtime.ATUCSeverelyErroredSecs",      .object = kWanDsl, DSL_STATS(SHOWTIME, ses_us), DSL_UNSIGNED_INT("seconds", CAN_DENY)},
    {.name = "Stats.Showtime." DSL_X("LossOfSignal"),       .object = kWanDsl, DSL_STATS(SHOWTIME, stat6),  DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.Showtime." DSL_X("ATUCLossOfSignal"),   .object = kWanDsl, DSL_STATS(SHOWTIME, stat7),  DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.Showtime." DSL_X("ShortInterruptions"), .object = kWanDsl, DSL_STATS(SHOWTIME, stat0),  DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},

    {.name = "Stats.CurrentDay.ReceiveBlocks",                .object = kWanDsl, DSL_STATS(CURRENT_DAY, stat12), DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.CurrentDay.TransmitBlocks",               .object = kWanDsl, DSL_STATS(CURRENT_DAY, stat13), DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.CurrentDay.LinkRetrain",                  .object = kWanDsl, DSL_STATS(CURRENT_DAY, resync), DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.CurrentDay.ErroredSecs",                  .object = kWanDsl, DSL_STATS(CURRENT_DAY, es_ds),  DSL_UNSIGNED_INT("seconds", CAN_DENY)},
    {.name = "Stats.CurrentDay.SeverelyErroredSecs",          .object = kWanDsl, DSL_STATS(CURRENT_DAY, ses_ds), DSL_UNSIGNED_INT("seconds", CAN_DENY)},
    {.name = "Stats.CurrentDay.FECErrors",                    .object = kWanDsl, DSL_STATS(CURRENT_DAY, stat3),  DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.CurrentDay.ATUCFECErrors",                .object = kWanDsl, DSL_STATS(CURRENT_DAY, stat4),  DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.CurrentDay.CRCErrors",                    .object = kWanDsl, DSL_STATS(CURRENT_DAY, crc_ds), DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.CurrentDay.ATUCCRCErrors",                .object = kWanDsl, DSL_STATS(CURRENT_DAY, crc_us), DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.CurrentDay.ATUCErroredSecs",              .object = kWanDsl, DSL_STATS(CURRENT_DAY, es_us),  DSL_UNSIGNED_INT("seconds", CAN_DENY)},
    {.name = "Stats.CurrentDay.ATUCSeverelyErroredSecs",      .object = kWanDsl, DSL_STATS(CURRENT_DAY, ses_us), DSL_UNSIGNED_INT("seconds", CAN_DENY)},
    {.name = "Stats.CurrentDay." DSL_X("LossOfSignal"),       .object = kWanDsl, DSL_STATS(CURRENT_DAY, stat6),  DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.CurrentDay." DSL_X("ATUCLossOfSignal"),   .object = kWanDsl, DSL_STATS(CURRENT_DAY, stat7),  DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},
    {.name = "Stats.CurrentDay." DSL_X("ShortInterruptions"), .object = kWanDsl, DSL_STATS(CURRENT_DAY, stat0),  DSL_UNSIGNED_INT(kNoUnits, CAN_DENY)},

    {.name = "TestParams.HLOGGds",  .object = kWanDsl, DSL_TEST(HLOGGds),  DSL_MEASURED_NUMBER(CAN_DENY)},
    {.name = "TestParams.HLOGpsds", .object = kWanDsl, DSL_TEST(HLOGpsds), DSL_MEASURED_LIST_OF_STRING(CAN_DENY)},
    {.name = "TestParams.HLOGMTds", .object = kWanDsl, DSL_TEST(HLOGMTds), DSL_MEASURED_NUMBER(CAN_DENY)},
    {.name = "TestParams.QLNGds",   .object = kWanDsl, DSL_TEST(QLNGds),   DSL_MEASURED_NUMBER(CAN_DENY)},
    {.name = "TestParams.QLNpsds",  .object = kWanDsl, DSL_TEST(QLNpsds),  DSL_MEASURED_LIST_OF_INT(CAN_DENY)},
    {.name = "TestParams.QLNMTds",  .object = kWanDsl, DSL_TEST(QLNMTds),  DSL_MEASURED_NUMBER(CAN_DENY)},
    {.name = "TestParams.SNRGds",   .object = kWanDsl, DSL_TEST(SNRGds),   DSL_MEASURED_NUMBER(CAN_DENY)},
    {.name = "TestParams.SNRpsds",  .object = kWanDsl, DSL_TEST(SNRpsds),  DSL_MEASURED_LIST_OF_INT(CAN_DENY)},
    {.name = "TestParams.SNRMTds",  .object = kWanDsl, DSL_TEST(SNRMTds),  DSL_MEASURED_NUMBER(CAN_DENY)},
    {.name = "TestParams.LATNds",   .object = kWanDsl, DSL_TEST(LATNds),   DSL_ATTENUATION_LIST(CAN_DENY)},
    {.name = "TestParams.LATNus",   .object = kWanDsl, DSL_TEST(LATNus),   DSL_ATTENUATION_LIST(CAN_DENY)},
};
// clang-format on

constexpr std::array kTr098 = with_parents(kTr098Rows, kTr098Objects);
// The check takes kTr098, the array that with_parents made from the rows and the objects, and not
// the bare kTr098Rows, because the finished array is what lookups use. It is evaluated while
// compiling: a row that breaks a rule stops the build with this message and costs nothing at run
// time. match_rows has no checks of its own on the rows it reads, so an edit to the list has to
// pass here first.
static_assert(table_is_sound(kTr098, DSL_REMOTE_MGMT_PARAMS_TR098), "a TR-098 row fails its checks");
// Objects and rows are checked together, so a change to either list can fail here. Each .parent is
// an index into kTr098Objects itself: Stats.Total. names 2, which is Stats., that names 1,
// WANDSLInterfaceConfig., and that names 0, the WANDevice instance, where kNoParent ends the
// chain. Parents stand before their children. Inserting an object shifts the index of those after
// it, so the .parent values that point past the insertion have to be raised by hand.
static_assert(objects_are_sound(kTr098Objects, kTr098, DSL_REMOTE_MGMT_PARAMS_TR098), "a TR-098 object fails its checks");

// One length for each row, under the row's own index: match_rows reads nameLengths[i] next to
// rows[i] and compares bytes only when the lengths allow a match. They also guard its reads, since
// it looks at r.name[n] only after finding the name longer than n. A length that is too large
// would let it read past a name's end, which is why they are computed from the rows and not typed
// in.
constexpr NameLengths kTr098NameLengths = name_lengths(kTr098);
// Guards the next constant: the walk steps hold offsets of limited range, and the text of the
// names has to stay within it. New rows or longer names add to that text, so this can fail after
// an edit that is correct in every other way. The build then stops here, and no offset is cut
// short unnoticed.
static_assert(steps_fit(kTr098), "the names outgrew the walk steps' offsets");
// Computed from the same finished array as the lengths and the name text, so reordering, adding or
// renaming rows brings the steps up to date with the next build. Nothing in it is to be edited by
// hand.
constexpr WalkSteps kTr098Steps = walk_steps(kTr098);
// names_size(kTr098) is a template argument, so it has to be known while compiling, which works
// because kTr098 is constexpr. It stands twice, once in the type and once in the call, and both
// have to name the same array. The size follows the rows: a longer name needs no change here.
constexpr NameWords<names_size(kTr098)> kTr098Names = name_words_of<names_size(kTr098)>(kTr098);
// Binds the rows to the data derived from them. All the arguments have to come from the TR-098
// constants, because entries are paired by index alone: the seventh row listed here is ACTINP with
// 6 characters, while the seventh listed for TR-181 is DownstreamMaxBitRate with 20. With the
// lengths of the other model, match_rows would reject correct names or read beyond short ones. The
// constants passed in live at namespace scope and so last as long as the program.
constexpr Table kTr098Table = make_table(kTr098, kTr098NameLengths.n, kTr098Steps.s, kTr098Names.c, kTr098Objects);

}  // namespace

// The table has internal linkage, and this function is how other sources reach it. It is a
// compile-time constant, so it is complete before any dynamic initialisation runs, and it can be
// read from several threads without a lock. The reference stays valid for the whole run. Paths
// whose first name is InternetGatewayDevice are the ones parse assigns to this model.
const Table &tr098_table() { return kTr098Table; }

// The rows the metrics read, found by name when the library is built.
const MetricRows &tr098_metric_rows() {
    // Being static constexpr, the result is worked out while compiling: calls do no search by name
    // and need no first-call initialisation. The lookup uses the TR-098 rows alone, and the TR-181
    // source has no counterpart, so a change to names or types in kTr098Rows can affect the
    // metrics as well as the parameter paths.
    static constexpr MetricRows kRows = metric_rows(kTr098);
    // Catches two kinds of edit to the rows above: renaming or removing a row that a metric asks
    // for, and changing such a row to a type the metric cannot use. Either one stops the build.
    // The metric's own name for the row has to be changed in the same step as the row.
    static_assert(metric_rows_are_sound(kTr098, kRows), "a metric names no TR-098 row, or one of another kind");
    // The reference is to a static object, so it outlives the call and is the same one each time.
    // Without static on kRows it would refer to a local that is gone on return.
    return kRows;
}

}  // namespace dslparams
