/*
 * Explains why a data-model parameter is absent from the records: a constant table pairs an object
 * and a name below it with a reason text. A lookup first splits the full path into its object and
 * the rest of the name, dropping any instance number, then scans the rows of that object for the
 * same name or for a ".*" row covering a whole subtree. The table can also be had whole, as a
 * view. Everything is constant and has static storage, so calls need no order and the results
 * outlive the call. The answer comes from the path's text alone; no record is read.
 */
#include "not_carried.h"

#include <cctype>
#include <cstring>

namespace dslrmgmt::model {
namespace {

// The TR-098 interface object. Its names carry no Line or Channel split, so one object holds what
// TR-181 spreads over two, such as "LPATH" and "TRELLISds". These five constants share the type
// uint8_t, which the braced list in below_object needs: a loop over such a list compiles only when
// its elements have one type.
constexpr uint8_t kWanDsl = DSL_REMOTE_MGMT_PARAMS_OBJECT_WANDSL;
// The TR-181 line. Many of its names also exist on the channel and on the G.fast line, so a name
// alone does not identify a row; the object is half of the key.
constexpr uint8_t kLine = DSL_REMOTE_MGMT_PARAMS_OBJECT_LINE;
// The TR-181 channel, which takes the framing names and the ATM header errors; the line takes the
// line-coding, margin and mask names. A row put under the wrong one of the two is not found, since
// the lookup compares the object first.
constexpr uint8_t kChannel = DSL_REMOTE_MGMT_PARAMS_OBJECT_CHANNEL;
// The object above the single lines, with one row of its own, the number of bonding groups. It is
// the last one below_object tries.
constexpr uint8_t kDsl = DSL_REMOTE_MGMT_PARAMS_OBJECT_DSL;
// The G.fast line has its own object and mostly its own reasons; it shares only those for periods,
// intervals and traffic. A new object constant also has to join the list in below_object, or its
// rows are never reached.
constexpr uint8_t kFastLine = DSL_REMOTE_MGMT_PARAMS_OBJECT_FAST_LINE;

// Why the records lack each group, in the words of docs/data-model.md.
constexpr const char kAgentsState[] = "the interface's administrative and operational state: the agent's own";
// Shared by both models: the TR-098 interface and the TR-181 channel. The TR-181 line has no such
// rows, because encapsulation belongs to the channel there.
constexpr const char kInterfaceStack[] = "ATM or PTM: the interface stack's";
// The number at the end of a constant tells which model's rows use the text: 098 for the WANDSL
// object, 181 for line and channel. The texts differ where the two models group their parameters
// differently.
constexpr const char kModemConfig098[] = "no record field: the modem's configuration and power state";
// Covers the T1.413 revisions of both ends, ATUR and ATUC alike. The TR-181 rows split them: the
// near end falls under kModemIdentity181, the far end under kFarEndSystem.
constexpr const char kModemIdentity098[] = "the modem's own identification, and T1.413 revisions: no record field";
// For the start times of periods, not for their counters. TR-098 names them directly below the
// object ("QuarterHourStart"), TR-181 below Stats ("Stats.QuarterHourStart"), so the rows differ
// by that prefix.
constexpr const char kPeriods[] = "the records carry the total and current-day periods only";
// For whole intervals, so its rows end in ".*" and one row answers for each counter below.
// "Stats.QuarterHour.LOF" and "Stats.QuarterHour.CellDelin" both get this text without rows of
// their own.
constexpr const char kIntervals[] = "the records carry the Total, Showtime and CurrentDay intervals only";
// Kept apart from the missing-slot reasons because a slot does exist here; its number has another
// meaning than the parameter. It serves the single row "Stats.Showtime.LinkRetrain", and serving
// the slot instead would report resyncs from before the current showtime.
constexpr const char kShowtimeResync[] =
    "the showtime record's resync slot holds the totals' count, which is not a figure of the current "
    "showtime";
// The first of three texts for the same eight counter names, one text for each interval carried. A
// counter that gains a slot has to leave the Total, Showtime and CurrentDay rows alike.
constexpr const char kTotalNoSlot[] = "ATM cell counters, initialisation and framing failures: no statistics slot";
// "The same" refers to kTotalNoSlot, whose rows stand directly before these in the table. Keep the
// three groups in this order, or a reader of the list loses what the words point to.
constexpr const char kShowtimeNoSlot[] = "the same, for the showtime interval";
// Also leans on kTotalNoSlot's wording, so it has to follow that group as the showtime rows do.
constexpr const char kCurrentDayNoSlot[] = "the same, for the current day";
// These differ from parameters without a record field: the field is there, but a 0 in it would
// pass for a measured attenuation or noise level. The same eleven TestParams names are listed for
// the TR-098 interface and for the TR-181 line.
constexpr const char kNeverFilled[] =
    "the record has the fields, but no source fills them: always empty or 0, which would read as a "
    "measurement";
// Used for the WANDSL object and for the TR-181 channel, not for the line. The G.fast line has its
// framing names below TestParams ("TestParams.NFEC") and gives kFastUpstream as the reason.
constexpr const char kFraming[] = "framing parameters: no record field";
// Shorter than its TR-181 counterpart, since the TR-098 rows list no rate-adaptation parameters
// and so need no remark about SRA.
constexpr const char kLineCoding098[] = "line-coding and initialisation details: no record field";
// One text serves both models, as the same six names appear directly below the WANDSL object and
// below the TR-181 line.
constexpr const char kPerBand[] = "per-band margins and impulse-noise monitoring: no record field";
// The TR-181 line lists three back-off names more than TR-098: UPBOKLER, UPBOKLEPb and UPBOKLERPb.
// For a G.fast line, UPBOKLE and UPBOKLER come under kFastConfig instead.
constexpr const char kMasks[] = "power back-off and spectrum masks: no record field";
// For line and channel, each of which is an interface object with its own state. The line lists
// three names more than the channel: Upstream, LinkStatus and SuccessFailureCause.
constexpr const char kAgentsObjects[] = "the interface objects' own state and stacking: the agent's";
// Data gathering needs two rows: "DataGathering.*" covers the object and what lies below it, but
// "EnableDataGathering" does not begin with that prefix and has to be named by itself.
constexpr const char kModemConfig181[] =
    "the modem's own configuration, power state and data gathering: no record field";
// For XTSE and XTSUsed, which the model gives as bits. The text names the two parameters that do
// carry the standards, so that a user refused the bits knows what to ask for.
constexpr const char kStandardsBits[] =
    "the records carry the standards as text only (StandardsSupported, StandardUsed), and only the bits "
    "those texts stand for";
// The near end (XTUR) only, its T1.413 revisions included. Rows for the far end (XTUC) belong
// under kFarEndSystem, because part of that end's identity is carried.
constexpr const char kModemIdentity181[] = "the modem's own identification: no record field";
// Says what is carried as well as what is not: the far end's G.994.1 vendor ID is in the records,
// so the rows name only its System and ANSI parameters.
constexpr const char kFarEndSystem[] =
    "the far end's system vendor ID and T1.413 revisions: the records carry its G.994.1 vendor ID only";
// The same eight counters for line, channel and G.fast line. They lie directly below Stats,
// without an interval, so no ".*" row of an interval covers them.
constexpr const char kTraffic[] = "interface traffic counters: the network stack's";
// One text for the three intervals and both ends, six channel rows in all. TR-098 puts its HEC
// errors in with the other counters that have no slot.
constexpr const char kAtmHeader[] = "ATM header errors: no statistics slot";
// Longer than the TR-098 text because the TR-181 rows include the rate-adaptation modes,
// ACTRAMODEds and ACTRAMODEus. The bracket tells the user that some SRA information is still to be
// had, under another name.
constexpr const char kLineCoding181[] =
    "line-coding, rate-adaptation and initialisation details: no record field (the SRA words say only "
    "whether SRA is in use, served as vendor extensions)";
// The only reason given for kDsl, the one object here that stands for no single line.
constexpr const char kBondingGroups[] = "bonding groups are the agent's: the records describe single lines";
// The same nine names as for the DSL line, with a text that points to the likeness; a change to
// the line's list of state names probably concerns this one too.
constexpr const char kFastObjectState[] =
    "the interface object's own state and stacking: the agent's, as for a DSL line";
// Takes in the upstream back-off names and the last transmitted signals, for which the DSL line
// has separate reasons. The signal names differ as well: "LastTransmittedDownstreamSignal" here,
// "LastStateTransmittedDownstream" there.
constexpr const char kFastConfig[] =
    "the modem's own configuration, power state and initialisation details: no record field";
// For parameters listed under the G.fast line alone; no DSL line or channel row has these names.
constexpr const char kFastManagement[] =
    "G.fast robust management channel, FEXT cancellation and expected throughput: no record field";
// The bracket heads off a tempting mistake: a loss-of-signal slot exists, but serving it as LOSS
// would show a number of failures as a number of seconds. The ten names are repeated for each of
// the three intervals, so an edit to one belongs in all three.
constexpr const char kFastNoSlot[] =
    "loss-of-signal and unavailable seconds, retransmission and online-reconfiguration counters: no "
    "statistics slot (the loss-of-signal slot counts failures, not seconds)";
// The upstream SNR names have another reason here than on a DSL line, where it is kNeverFilled.
// Only the upstream SNR names are listed, not the downstream ones.
constexpr const char kFastUpstream[] = "upstream test parameters and framing: the record has no source for them";

// clang-format off
constexpr NotCarried kNotCarried[] = {
    {.object = kWanDsl,   .name = "Enable",                          .why = kAgentsState},
    {.object = kWanDsl,   .name = "Status",                          .why = kAgentsState},
    {.object = kWanDsl,   .name = "SuccessFailureCause",             .why = kAgentsState},
    {.object = kWanDsl,   .name = "LinkEncapsulationSupported",      .why = kInterfaceStack},
    {.object = kWanDsl,   .name = "LinkEncapsulationRequested",      .why = kInterfaceStack},
    {.object = kWanDsl,   .name = "LinkEncapsulationUsed",           .why = kInterfaceStack},
    {.object = kWanDsl,   .name = "LineEncoding",                    .why = kModemConfig098},
    {.object = kWanDsl,   .name = "LineNumber",                      .why = kModemConfig098},
    {.object = kWanDsl,   .name = "AllowedProfiles",                 .why = kModemConfig098},
    {.object = kWanDsl,   .name = "PowerManagementState",            .why = kModemConfig098},
    {.object = kWanDsl,   .name = "ATURVendor",                      .why = kModemIdentity098},
    {.object = kWanDsl,   .name = "ATURCountry",                     .why = kModemIdentity098},
    {.object = kWanDsl,   .name = "ATURANSIStd",                     .why = kModemIdentity098},
    {.object = kWanDsl,   .name = "ATURANSIRev",                     .why = kModemIdentity098},
    {.object = kWanDsl,   .name = "ATUCANSIStd",                     .why = kModemIdentity098},
    {.object = kWanDsl,   .name = "ATUCANSIRev",                     .why = kModemIdentity098},
    {.object = kWanDsl,   .name = "ShowtimeStart",                   .why = kPeriods},
    {.object = kWanDsl,   .name = "LastShowtimeStart",               .why = kPeriods},
    {.object = kWanDsl,   .name = "QuarterHourStart",                .why = kPeriods},
    {.object = kWanDsl,   .name = "Stats.LastShowtime.*",            .why = kIntervals},
    {.object = kWanDsl,   .name = "Stats.QuarterHour.*",             .why = kIntervals},
    {.object = kWanDsl,   .name = "Stats.Showtime.LinkRetrain",      .why = kShowtimeResync},
    {.object = kWanDsl,   .name = "Stats.Total.CellDelin",           .why = kTotalNoSlot},
    {.object = kWanDsl,   .name = "Stats.Total.HECErrors",           .why = kTotalNoSlot},
    {.object = kWanDsl,   .name = "Stats.Total.ATUCHECErrors",       .why = kTotalNoSlot},
    {.object = kWanDsl,   .name = "Stats.Total.InitErrors",          .why = kTotalNoSlot},
    {.object = kWanDsl,   .name = "Stats.Total.InitTimeouts",        .why = kTotalNoSlot},
    {.object = kWanDsl,   .name = "Stats.Total.LossOfFraming",       .why = kTotalNoSlot},
    {.object = kWanDsl,   .name = "Stats.Total.LInit",               .why = kTotalNoSlot},
    {.object = kWanDsl,   .name = "Stats.Total.LOF",                 .why = kTotalNoSlot},
    {.object = kWanDsl,   .name = "Stats.Showtime.CellDelin",        .why = kShowtimeNoSlot},
    {.object = kWanDsl,   .name = "Stats.Showtime.HECErrors",        .why = kShowtimeNoSlot},
    {.object = kWanDsl,   .name = "Stats.Showtime.ATUCHECErrors",    .why = kShowtimeNoSlot},
    {.object = kWanDsl,   .name = "Stats.Showtime.InitErrors",       .why = kShowtimeNoSlot},
    {.object = kWanDsl,   .name = "Stats.Showtime.InitTimeouts",     .why = kShowtimeNoSlot},
    {.object = kWanDsl,   .name = "Stats.Showtime.LossOfFraming",    .why = kShowtimeNoSlot},
    {.object = kWanDsl,   .name = "Stats.Showtime.LInit",            .why = kShowtimeNoSlot},
    {.object = kWanDsl,   .name = "Stats.Showtime.LOF",              .why = kShowtimeNoSlot},
    {.object = kWanDsl,   .name = "Stats.CurrentDay.CellDelin",      .why = kCurrentDayNoSlot},
    {.object = kWanDsl,   .name = "Stats.CurrentDay.HECErrors",      .why = kCurrentDayNoSlot},
    {.object = kWanDsl,   .name = "Stats.CurrentDay.ATUCHECErrors",  .why = kCurrentDayNoSlot},
    {.object = kWanDsl,   .name = "Stats.CurrentDay.InitErrors",     .why = kCurrentDayNoSlot},
    {.object = kWanDsl,   .name = "Stats.CurrentDay.InitTimeouts",   .why = kCurrentDayNoSlot},
    {.object = kWanDsl,   .name = "Stats.CurrentDay.LossOfFraming",  .why = kCurrentDayNoSlot},
    {.object = kWanDsl,   .name = "Stats.CurrentDay.LInit",          .why = kCurrentDayNoSlot},
    {.object = kWanDsl,   .name = "Stats.CurrentDay.LOF",            .why = kCurrentDayNoSlot},
    {.object = kWanDsl,   .name = "TestParams.HLOGGus",              .why = kNeverFilled},
    {.object = kWanDsl,   .name = "TestParams.HLOGpsus",             .why = kNeverFilled},
    {.object = kWanDsl,   .name = "TestParams.HLOGMTus",             .why = kNeverFilled},
    {.object = kWanDsl,   .name = "TestParams.QLNGus",               .why = kNeverFilled},
    {.object = kWanDsl,   .name = "TestParams.QLNpsus",              .why = kNeverFilled},
    {.object = kWanDsl,   .name = "TestParams.QLNMTus",              .why = kNeverFilled},
    {.object = kWanDsl,   .name = "TestParams.SNRGus",               .why = kNeverFilled},
    {.object = kWanDsl,   .name = "TestParams.SNRpsus",              .why = kNeverFilled},
    {.object = kWanDsl,   .name = "TestParams.SNRMTus",              .why = kNeverFilled},
    {.object = kWanDsl,   .name = "TestParams.SATNds",               .why = kNeverFilled},
    {.object = kWanDsl,   .name = "TestParams.SATNus",               .why = kNeverFilled},
    {.object = kWanDsl,   .name = "InterleaveDepth",                 .why = kFraming},
    {.object = kWanDsl,   .name = "LPATH",                           .why = kFraming},
    {.object = kWanDsl,   .name = "INTLVDEPTH",                      .why = kFraming},
    {.object = kWanDsl,   .name = "INTLVBLOCK",                      .why = kFraming},
    {.object = kWanDsl,   .name = "INPREPORT",                       .why = kFraming},
    {.object = kWanDsl,   .name = "NFEC",                            .why = kFraming},
    {.object = kWanDsl,   .name = "RFEC",                            .why = kFraming},
    {.object = kWanDsl,   .name = "LSYMB",                           .why = kFraming},
    {.object = kWanDsl,   .name = "TRELLISds",                       .why = kLineCoding098},
    {.object = kWanDsl,   .name = "TRELLISus",                       .why = kLineCoding098},
    {.object = kWanDsl,   .name = "ACTSNRMODEds",                    .why = kLineCoding098},
    {.object = kWanDsl,   .name = "ACTSNRMODEus",                    .why = kLineCoding098},
    {.object = kWanDsl,   .name = "ACTUALCE",                        .why = kLineCoding098},
    {.object = kWanDsl,   .name = "LastStateTransmittedDownstream",  .why = kLineCoding098},
    {.object = kWanDsl,   .name = "LastStateTransmittedUpstream",    .why = kLineCoding098},
    {.object = kWanDsl,   .name = "SNRMpbds",                        .why = kPerBand},
    {.object = kWanDsl,   .name = "SNRMpbus",                        .why = kPerBand},
    {.object = kWanDsl,   .name = "INMIATOds",                       .why = kPerBand},
    {.object = kWanDsl,   .name = "INMIATSds",                       .why = kPerBand},
    {.object = kWanDsl,   .name = "INMCCds",                         .why = kPerBand},
    {.object = kWanDsl,   .name = "INMINPEQMODEds",                  .why = kPerBand},
    {.object = kWanDsl,   .name = "UPBOKLE",                         .why = kMasks},
    {.object = kWanDsl,   .name = "MREFPSDds",                       .why = kMasks},
    {.object = kWanDsl,   .name = "MREFPSDus",                       .why = kMasks},
    {.object = kWanDsl,   .name = "LIMITMASK",                       .why = kMasks},
    {.object = kWanDsl,   .name = "US0MASK",                         .why = kMasks},
    {.object = kWanDsl,   .name = "VirtualNoisePSDds",               .why = kMasks},
    {.object = kWanDsl,   .name = "VirtualNoisePSDus",               .why = kMasks},
    {.object = kLine,     .name = "Enable",                          .why = kAgentsObjects},
    {.object = kLine,     .name = "Status",                          .why = kAgentsObjects},
    {.object = kLine,     .name = "Alias",                           .why = kAgentsObjects},
    {.object = kLine,     .name = "Name",                            .why = kAgentsObjects},
    {.object = kLine,     .name = "LastChange",                      .why = kAgentsObjects},
    {.object = kLine,     .name = "LowerLayers",                     .why = kAgentsObjects},
    {.object = kLine,     .name = "Upstream",                        .why = kAgentsObjects},
    {.object = kLine,     .name = "LinkStatus",                      .why = kAgentsObjects},
    {.object = kLine,     .name = "SuccessFailureCause",             .why = kAgentsObjects},
    {.object = kChannel,  .name = "Enable",                          .why = kAgentsObjects},
    {.object = kChannel,  .name = "Status",                          .why = kAgentsObjects},
    {.object = kChannel,  .name = "Alias",                           .why = kAgentsObjects},
    {.object = kChannel,  .name = "Name",                            .why = kAgentsObjects},
    {.object = kChannel,  .name = "LastChange",                      .why = kAgentsObjects},
    {.object = kChannel,  .name = "LowerLayers",                     .why = kAgentsObjects},
    {.object = kChannel,  .name = "LinkEncapsulationSupported",      .why = kInterfaceStack},
    {.object = kChannel,  .name = "LinkEncapsulationUsed",           .why = kInterfaceStack},
    {.object = kLine,     .name = "FirmwareVersion",                 .why = kModemConfig181},
    {.object = kLine,     .name = "LineEncoding",                    .why = kModemConfig181},
    {.object = kLine,     .name = "LineNumber",                      .why = kModemConfig181},
    {.object = kLine,     .name = "AllowedProfiles",                 .why = kModemConfig181},
    {.object = kLine,     .name = "PowerManagementState",            .why = kModemConfig181},
    {.object = kLine,     .name = "EnableDataGathering",             .why = kModemConfig181},
    {.object = kLine,     .name = "DataGathering.*",                 .why = kModemConfig181},
    {.object = kLine,     .name = "XTSE",                            .why = kStandardsBits},
    {.object = kLine,     .name = "XTSUsed",                         .why = kStandardsBits},
    {.object = kLine,     .name = "XTURVendor",                      .why = kModemIdentity181},
    {.object = kLine,     .name = "XTURCountry",                     .why = kModemIdentity181},
    {.object = kLine,     .name = "XTURVendorSpecific",              .why = kModemIdentity181},
    {.object = kLine,     .name = "XTURSystemVendor",                .why = kModemIdentity181},
    {.object = kLine,     .name = "XTURSystemCountry",               .why = kModemIdentity181},
    {.object = kLine,     .name = "XTURSystemVendorSpecific",        .why = kModemIdentity181},
    {.object = kLine,     .name = "XTURVersion",                     .why = kModemIdentity181},
    {.object = kLine,     .name = "XTURSerial",                      .why = kModemIdentity181},
    {.object = kLine,     .name = "XTURANSIStd",                     .why = kModemIdentity181},
    {.object = kLine,     .name = "XTURANSIRev",                     .why = kModemIdentity181},
    {.object = kLine,     .name = "XTUCSystemVendor",                .why = kFarEndSystem},
    {.object = kLine,     .name = "XTUCSystemCountry",               .why = kFarEndSystem},
    {.object = kLine,     .name = "XTUCSystemVendorSpecific",        .why = kFarEndSystem},
    {.object = kLine,     .name = "XTUCANSIStd",                     .why = kFarEndSystem},
    {.object = kLine,     .name = "XTUCANSIRev",                     .why = kFarEndSystem},
    {.object = kLine,     .name = "Stats.ShowtimeStart",             .why = kPeriods},
    {.object = kLine,     .name = "Stats.LastShowtimeStart",         .why = kPeriods},
    {.object = kLine,     .name = "Stats.QuarterHourStart",          .why = kPeriods},
    {.object = kChannel,  .name = "Stats.ShowtimeStart",             .why = kPeriods},
    {.object = kChannel,  .name = "Stats.LastShowtimeStart",         .why = kPeriods},
    {.object = kChannel,  .name = "Stats.QuarterHourStart",          .why = kPeriods},
    {.object = kLine,     .name = "Stats.LastShowtime.*",            .why = kIntervals},
    {.object = kLine,     .name = "Stats.QuarterHour.*",             .why = kIntervals},
    {.object = kChannel,  .name = "Stats.LastShowtime.*",            .why = kIntervals},
    {.object = kChannel,  .name = "Stats.QuarterHour.*",             .why = kIntervals},
    {.object = kLine,     .name = "Stats.BytesSent",                 .why = kTraffic},
    {.object = kLine,     .name = "Stats.BytesReceived",             .why = kTraffic},
    {.object = kLine,     .name = "Stats.PacketsSent",               .why = kTraffic},
    {.object = kLine,     .name = "Stats.PacketsReceived",           .why = kTraffic},
    {.object = kLine,     .name = "Stats.ErrorsSent",                .why = kTraffic},
    {.object = kLine,     .name = "Stats.ErrorsReceived",            .why = kTraffic},
    {.object = kLine,     .name = "Stats.DiscardPacketsSent",        .why = kTraffic},
    {.object = kLine,     .name = "Stats.DiscardPacketsReceived",    .why = kTraffic},
    {.object = kChannel,  .name = "Stats.BytesSent",                 .why = kTraffic},
    {.object = kChannel,  .name = "Stats.BytesReceived",             .why = kTraffic},
    {.object = kChannel,  .name = "Stats.PacketsSent",               .why = kTraffic},
    {.object = kChannel,  .name = "Stats.PacketsReceived",           .why = kTraffic},
    {.object = kChannel,  .name = "Stats.ErrorsSent",                .why = kTraffic},
    {.object = kChannel,  .name = "Stats.ErrorsReceived",            .why = kTraffic},
    {.object = kChannel,  .name = "Stats.DiscardPacketsSent",        .why = kTraffic},
    {.object = kChannel,  .name = "Stats.DiscardPacketsReceived",    .why = kTraffic},
    {.object = kChannel,  .name = "Stats.Total.XTURHECErrors",       .why = kAtmHeader},
    {.object = kChannel,  .name = "Stats.Total.XTUCHECErrors",       .why = kAtmHeader},
    {.object = kChannel,  .name = "Stats.Showtime.XTURHECErrors",    .why = kAtmHeader},
    {.object = kChannel,  .name = "Stats.Showtime.XTUCHECErrors",    .why = kAtmHeader},
    {.object = kChannel,  .name = "Stats.CurrentDay.XTURHECErrors",  .why = kAtmHeader},
    {.object = kChannel,  .name = "Stats.CurrentDay.XTUCHECErrors",  .why = kAtmHeader},
    {.object = kLine,     .name = "TestParams.HLOGGus",              .why = kNeverFilled},
    {.object = kLine,     .name = "TestParams.HLOGpsus",             .why = kNeverFilled},
    {.object = kLine,     .name = "TestParams.HLOGMTus",             .why = kNeverFilled},
    {.object = kLine,     .name = "TestParams.QLNGus",               .why = kNeverFilled},
    {.object = kLine,     .name = "TestParams.QLNpsus",              .why = kNeverFilled},
    {.object = kLine,     .name = "TestParams.QLNMTus",              .why = kNeverFilled},
    {.object = kLine,     .name = "TestParams.SNRGus",               .why = kNeverFilled},
    {.object = kLine,     .name = "TestParams.SNRpsus",              .why = kNeverFilled},
    {.object = kLine,     .name = "TestParams.SNRMTus",              .why = kNeverFilled},
    {.object = kLine,     .name = "TestParams.SATNds",               .why = kNeverFilled},
    {.object = kLine,     .name = "TestParams.SATNus",               .why = kNeverFilled},
    {.object = kChannel,  .name = "LPATH",                           .why = kFraming},
    {.object = kChannel,  .name = "INTLVDEPTH",                      .why = kFraming},
    {.object = kChannel,  .name = "INTLVBLOCK",                      .why = kFraming},
    {.object = kChannel,  .name = "INPREPORT",                       .why = kFraming},
    {.object = kChannel,  .name = "NFEC",                            .why = kFraming},
    {.object = kChannel,  .name = "RFEC",                            .why = kFraming},
    {.object = kChannel,  .name = "LSYMB",                           .why = kFraming},
    {.object = kChannel,  .name = "ACTNDR",                          .why = kFraming},
    {.object = kChannel,  .name = "ACTINPREIN",                      .why = kFraming},
    {.object = kLine,     .name = "TRELLISds",                       .why = kLineCoding181},
    {.object = kLine,     .name = "TRELLISus",                       .why = kLineCoding181},
    {.object = kLine,     .name = "ACTSNRMODEds",                    .why = kLineCoding181},
    {.object = kLine,     .name = "ACTSNRMODEus",                    .why = kLineCoding181},
    {.object = kLine,     .name = "ACTUALCE",                        .why = kLineCoding181},
    {.object = kLine,     .name = "ACTRAMODEds",                     .why = kLineCoding181},
    {.object = kLine,     .name = "ACTRAMODEus",                     .why = kLineCoding181},
    {.object = kLine,     .name = "ACTINPROCds",                     .why = kLineCoding181},
    {.object = kLine,     .name = "ACTINPROCus",                     .why = kLineCoding181},
    {.object = kLine,     .name = "SNRMROCds",                       .why = kLineCoding181},
    {.object = kLine,     .name = "SNRMROCus",                       .why = kLineCoding181},
    {.object = kLine,     .name = "RXTHRSHds",                       .why = kLineCoding181},
    {.object = kLine,     .name = "LastStateTransmittedDownstream",  .why = kLineCoding181},
    {.object = kLine,     .name = "LastStateTransmittedUpstream",    .why = kLineCoding181},
    {.object = kLine,     .name = "SNRMpbds",                        .why = kPerBand},
    {.object = kLine,     .name = "SNRMpbus",                        .why = kPerBand},
    {.object = kLine,     .name = "INMIATOds",                       .why = kPerBand},
    {.object = kLine,     .name = "INMIATSds",                       .why = kPerBand},
    {.object = kLine,     .name = "INMCCds",                         .why = kPerBand},
    {.object = kLine,     .name = "INMINPEQMODEds",                  .why = kPerBand},
    {.object = kLine,     .name = "UPBOKLE",                         .why = kMasks},
    {.object = kLine,     .name = "UPBOKLER",                        .why = kMasks},
    {.object = kLine,     .name = "UPBOKLEPb",                       .why = kMasks},
    {.object = kLine,     .name = "UPBOKLERPb",                      .why = kMasks},
    {.object = kLine,     .name = "MREFPSDds",                       .why = kMasks},
    {.object = kLine,     .name = "MREFPSDus",                       .why = kMasks},
    {.object = kLine,     .name = "LIMITMASK",                       .why = kMasks},
    {.object = kLine,     .name = "US0MASK",                         .why = kMasks},
    {.object = kLine,     .name = "VirtualNoisePSDds",               .why = kMasks},
    {.object = kLine,     .name = "VirtualNoisePSDus",               .why = kMasks},
    {.object = kDsl,      .name = "BondingGroupNumberOfEntries",     .why = kBondingGroups},
    {.object = kFastLine, .name = "Enable",                          .why = kFastObjectState},
    {.object = kFastLine, .name = "Status",                          .why = kFastObjectState},
    {.object = kFastLine, .name = "Alias",                           .why = kFastObjectState},
    {.object = kFastLine, .name = "Name",                            .why = kFastObjectState},
    {.object = kFastLine, .name = "LastChange",                      .why = kFastObjectState},
    {.object = kFastLine, .name = "LowerLayers",                     .why = kFastObjectState},
    {.object = kFastLine, .name = "Upstream",                        .why = kFastObjectState},
    {.object = kFastLine, .name = "LinkStatus",                      .why = kFastObjectState},
    {.object = kFastLine, .name = "SuccessFailureCause",             .why = kFastObjectState},
    {.object = kFastLine, .name = "FirmwareVersion",                 .why = kFastConfig},
    {.object = kFastLine, .name = "AllowedProfiles",                 .why = kFastConfig},
    {.object = kFastLine, .name = "PowerManagementState",            .why = kFastConfig},
    {.object = kFastLine, .name = "LineNumber",                      .why = kFastConfig},
    {.object = kFastLine, .name = "UPBOKLER",                        .why = kFastConfig},
    {.object = kFastLine, .name = "UPBOKLE",                         .why = kFastConfig},
    {.object = kFastLine, .name = "LastTransmittedDownstreamSignal", .why = kFastConfig},
    {.object = kFastLine, .name = "LastTransmittedUpstreamSignal",   .why = kFastConfig},
    {.object = kFastLine, .name = "SNRMRMCds",                       .why = kFastManagement},
    {.object = kFastLine, .name = "SNRMRMCus",                       .why = kFastManagement},
    {.object = kFastLine, .name = "BITSRMCpsds",                     .why = kFastManagement},
    {.object = kFastLine, .name = "BITSRMCpsus",                     .why = kFastManagement},
    {.object = kFastLine, .name = "FEXTCANCELds",                    .why = kFastManagement},
    {.object = kFastLine, .name = "FEXTCANCELus",                    .why = kFastManagement},
    {.object = kFastLine, .name = "ETRds",                           .why = kFastManagement},
    {.object = kFastLine, .name = "ETRus",                           .why = kFastManagement},
    {.object = kFastLine, .name = "ATTETRds",                        .why = kFastManagement},
    {.object = kFastLine, .name = "ATTETRus",                        .why = kFastManagement},
    {.object = kFastLine, .name = "MINEFTR",                         .why = kFastManagement},
    {.object = kFastLine, .name = "Stats.ShowtimeStart",             .why = kPeriods},
    {.object = kFastLine, .name = "Stats.LastShowtimeStart",         .why = kPeriods},
    {.object = kFastLine, .name = "Stats.QuarterHourStart",          .why = kPeriods},
    {.object = kFastLine, .name = "Stats.LastShowtime.*",            .why = kIntervals},
    {.object = kFastLine, .name = "Stats.QuarterHour.*",             .why = kIntervals},
    {.object = kFastLine, .name = "Stats.BytesSent",                 .why = kTraffic},
    {.object = kFastLine, .name = "Stats.BytesReceived",             .why = kTraffic},
    {.object = kFastLine, .name = "Stats.PacketsSent",               .why = kTraffic},
    {.object = kFastLine, .name = "Stats.PacketsReceived",           .why = kTraffic},
    {.object = kFastLine, .name = "Stats.ErrorsSent",                .why = kTraffic},
    {.object = kFastLine, .name = "Stats.ErrorsReceived",            .why = kTraffic},
    {.object = kFastLine, .name = "Stats.DiscardPacketsSent",        .why = kTraffic},
    {.object = kFastLine, .name = "Stats.DiscardPacketsReceived",    .why = kTraffic},
    {.object = kFastLine, .name = "Stats.Total.LOSS",                .why = kFastNoSlot},
    {.object = kFastLine, .name = "Stats.Total.LORS",                .why = kFastNoSlot},
    {.object = kFastLine, .name = "Stats.Total.UAS",                 .why = kFastNoSlot},
    {.object = kFastLine, .name = "Stats.Total.RTXUC",               .why = kFastNoSlot},
    {.object = kFastLine, .name = "Stats.Total.RTXTX",               .why = kFastNoSlot},
    {.object = kFastLine, .name = "Stats.Total.SuccessBSW",          .why = kFastNoSlot},
    {.object = kFastLine, .name = "Stats.Total.SuccessSRA",          .why = kFastNoSlot},
    {.object = kFastLine, .name = "Stats.Total.SuccessFRA",          .why = kFastNoSlot},
    {.object = kFastLine, .name = "Stats.Total.SuccessRPA",          .why = kFastNoSlot},
    {.object = kFastLine, .name = "Stats.Total.SuccessTIGA",         .why = kFastNoSlot},
    {.object = kFastLine, .name = "Stats.Showtime.LOSS",             .why = kFastNoSlot},
    {.object = kFastLine, .name = "Stats.Showtime.LORS",             .why = kFastNoSlot},
    {.object = kFastLine, .name = "Stats.Showtime.UAS",              .why = kFastNoSlot},
    {.object = kFastLine, .name = "Stats.Showtime.RTXUC",            .why = kFastNoSlot},
    {.object = kFastLine, .name = "Stats.Showtime.RTXTX",            .why = kFastNoSlot},
    {.object = kFastLine, .name = "Stats.Showtime.SuccessBSW",       .why = kFastNoSlot},
    {.object = kFastLine, .name = "Stats.Showtime.SuccessSRA",       .why = kFastNoSlot},
    {.object = kFastLine, .name = "Stats.Showtime.SuccessFRA",       .why = kFastNoSlot},
    {.object = kFastLine, .name = "Stats.Showtime.SuccessRPA",       .why = kFastNoSlot},
    {.object = kFastLine, .name = "Stats.Showtime.SuccessTIGA",      .why = kFastNoSlot},
    {.object = kFastLine, .name = "Stats.CurrentDay.LOSS",           .why = kFastNoSlot},
    {.object = kFastLine, .name = "Stats.CurrentDay.LORS",           .why = kFastNoSlot},
    {.object = kFastLine, .name = "Stats.CurrentDay.UAS",            .why = kFastNoSlot},
    {.object = kFastLine, .name = "Stats.CurrentDay.RTXUC",          .why = kFastNoSlot},
    {.object = kFastLine, .name = "Stats.CurrentDay.RTXTX",          .why = kFastNoSlot},
    {.object = kFastLine, .name = "Stats.CurrentDay.SuccessBSW",     .why = kFastNoSlot},
    {.object = kFastLine, .name = "Stats.CurrentDay.SuccessSRA",     .why = kFastNoSlot},
    {.object = kFastLine, .name = "Stats.CurrentDay.SuccessFRA",     .why = kFastNoSlot},
    {.object = kFastLine, .name = "Stats.CurrentDay.SuccessRPA",     .why = kFastNoSlot},
    {.object = kFastLine, .name = "Stats.CurrentDay.SuccessTIGA",    .why = kFastNoSlot},
    {.object = kFastLine, .name = "TestParams.SNRGus",               .why = kFastUpstream},
    {.object = kFastLine, .name = "TestParams.SNRpsus",              .why = kFastUpstream},
    {.object = kFastLine, .name = "TestParams.SNRMTus",              .why = kFastUpstream},
    {.object = kFastLine, .name = "TestParams.NFEC",                 .why = kFastUpstream},
    {.object = kFastLine, .name = "TestParams.RFEC",                 .why = kFastUpstream},
    {.object = kFastLine, .name = "TestParams.ACTINPREIN",           .why = kFastUpstream},
};
// clang-format on

// The name below the object of a full path ("Stats.Total.LOF" of
// "InternetGatewayDevice.WANDevice.1.WANDSLInterfaceConfig.Stats.Total.LOF"),
// with the object; false for a path below no object.
bool below_object(const std::string &path, uint8_t *object, std::string *below) {
    // The first object that fits wins, so the order counts: an object whose path is the beginning
    // of another's has to come after it, or it would claim the longer paths and leave a remainder
    // that no row names. That is why kDsl, the parent in the TR-181 tree, stands last.
    for (uint8_t o : {kWanDsl, kLine, kChannel, kFastLine, kDsl}) {
        // The fixed text of an object's path comes in two pieces, since an instance number may
        // stand between them: `table` before the number, `below` after it. An object without a
        // number uses `table` alone.
        const ObjectPathParts parts = object_path_parts(o);
        // An empty table has to be skipped first, because an empty prefix fits any path and the
        // object would claim them all. rfind with position 0 tries only the start of the path, so
        // it is a prefix test that does not search further on; it is case-sensitive.
        if (parts.table.empty() || path.rfind(parts.table, 0) != 0) continue;
        // From here on `at` is the index of the first character not yet matched; it never passes
        // the end of the path.
        size_t at = parts.table.size();
        // With table "InternetGatewayDevice.WANDevice." and below ".WANDSLInterfaceConfig.", the
        // path "InternetGatewayDevice.WANDevice.1.WANDSLInterfaceConfig.Stats.Total.LOF" matches
        // the table, then the digit "1", then the rest of the object's path, and leaves
        // "Stats.Total.LOF".
        if (parts.numbered) {
            // Remembers where the number should begin, so that finding no digit can be told from
            // finding some. The number may have several digits and its value is not kept: the
            // reason is the same for each instance. The cast in the loop is needed because isdigit
            // is undefined for negative char values.
            const size_t digits = at;
            while (at < path.size() && std::isdigit(static_cast<unsigned char>(path[at]))) ++at;
            // Without a digit the path is not one of an instance. `at` may equal the path's length
            // here, which compare allows: it then compares an empty piece and reports a difference
            // unless `below` is empty too. A failure moves on to the next object, as another may
            // share the same table.
            if (at == digits || path.compare(at, parts.below.size(), parts.below) != 0) continue;
            // Steps over the object's own text, so that the remainder starts with the parameter's
            // name and not with a dot or an object name.
            at += parts.below.size();
        }
        *object = o;
        *below = path.substr(at);
        // The remainder is empty when the path is the object itself, and that still counts as a
        // match. The caller then finds no row, as no name in the table is empty.
        return true;
    }
    // The two outputs are written only on a match, so after false they hold whatever the caller
    // put there.
    return false;
}

}  // namespace

// A view of the table itself, without a copy. It stays valid for the whole run, and its rows come
// in the table's order, grouped by object and reason, which the "the same" texts depend on.
std::span<const NotCarried> not_carried() { return kNotCarried; }

// Takes a full path with its instance number, not a short one. The path
// "InternetGatewayDevice.WANDevice.1.WANDSLInterfaceConfig.Stats.Total.LOF" splits into kWanDsl
// and "Stats.Total.LOF", whose row gives kTotalNoSlot. The pointer leads into the static table:
// the caller does not free it, and it stays valid.
const NotCarried *find_not_carried(const std::string &path) {
    // The 0 is only a starting value; it is not compared with a row, because a failed split
    // returns before the loop.
    uint8_t object = 0;
    std::string below;
    // A path outside the five objects gives the same nullptr as a parameter without a row, so a
    // caller cannot tell the two apart from the result.
    if (!below_object(path, &object, &below)) return nullptr;
    // A plain scan in table order. No path fits two rows of one object, so the order of the rows
    // does not change the answer; a new ".*" row that overlaps existing names would change that,
    // and the earlier row would win.
    for (const NotCarried &n : kNotCarried) {
        // Needed because names repeat across objects with different reasons: "FirmwareVersion"
        // gives kModemConfig181 for a line but kFastConfig for a G.fast line.
        if (n.object != object) continue;
        // A string, so that the comparison below goes by the characters and ends_with and substr
        // are at hand.
        const std::string name = n.name;
        // The whole name has to agree, case included. A partial path such as "Stats.Total."
        // therefore finds nothing, even though parameters below it are listed.
        if (name == below) return &n;
        // "Stats.QuarterHour.*": the object itself and everything below it.
        if (name.ends_with(".*")) {
            // Drops only the star and keeps the dot: "Stats.QuarterHour.*" has 19 characters, and
            // the first 18 are "Stats.QuarterHour.". Without the dot the prefix would also fit
            // "Stats.QuarterHourStart", which has its own row with another reason.
            const std::string object_name = name.substr(0, name.size() - 1);
            // The first test takes "Stats.QuarterHour." and what lies below, such as
            // "Stats.QuarterHour.LOF". The second takes the object typed without its final dot:
            // "Stats.QuarterHour" is shorter than the prefix, so it fits only once the dot is
            // added.
            if (below.rfind(object_name, 0) == 0 || below + "." == object_name) return &n;
        }
    }
    // The path lies below a known object but has no row. That says only that no reason is
    // recorded; it does not show that the parameter is served or even exists.
    return nullptr;
}

}  // namespace dslrmgmt::model
