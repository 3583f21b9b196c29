// The parameters each model defines under the objects the layer serves that
// the layer does not serve: the agent's own (the interfaces' state and
// stacking, traffic counters, tables of its own) and those no record field
// carries. One row per parameter, each with its full path; with the served
// rows, exactly the model's parameters of those objects (the tests hold
// both to the Forum's facts, and docs/data-model.md lists them by reason).
#include "params/unserved.h"

#include <cstring>

#include "params/params.h"

namespace dslparams {
namespace {

// Distinguishes a parameter that a data model defines but this layer does not supply from a name
// that matches nothing in its tables. Two constexpr tables, one per model, tie a full path to an
// owner, the object it sits under and a shared reason text, and both are checked while compiling.
// unserved picks the table for a model. unserved_result scans that table's rows for one object,
// compares their names with the caller's counted text and turns the outcome into an error code.
// Nothing here changes at run time, so calls have no order to keep.
constexpr uint8_t kAgent = DSL_REMOTE_MGMT_PARAMS_OWNER_AGENT;
// Marks rows whose value belongs to the line but cannot be taken from the records. That is wider
// than a missing field: kNeverFilled, kShowtimeResync and kStandardsBits rows carry this owner
// too, although the records hold something related. The owner plays no part in unserved_result,
// where a kAgent row and a kNotCarried row give the same code, so a caller that needs the
// difference has to read the row itself through unserved.
constexpr uint8_t kNotCarried = DSL_REMOTE_MGMT_PARAMS_OWNER_NOT_CARRIED;
// Every row of the TR-098 table carries this object, including those under Stats and TestParams:
// the nested levels have no object value of their own and stay in the name, as in Stats.Total.LOF.
// A TR-098 lookup with one of the other four object values therefore passes over the whole table
// and ends as unknown.
constexpr uint8_t kWanDsl = DSL_REMOTE_MGMT_PARAMS_OBJECT_WANDSL;
// Tags the rows under Device.DSL.Line.{i}, nested Stats, TestParams and DataGathering levels
// included. The object must agree with the path because unserved_result filters on it before it
// compares names. LPATH, for example, is listed under the channel and not under the line, so
// asking for it with this object finds no row, while asking with kChannel does.
constexpr uint8_t kLine = DSL_REMOTE_MGMT_PARAMS_OBJECT_LINE;
// Tags the rows under Device.DSL.Channel.{i}. TR-181 splits between line and channel what the
// TR-098 table keeps under one object: the framing rows and the CRC, FEC and HEC counters sit
// here, the errored-second counters under the line. A row moved between the two needs both its
// path and its object changed.
constexpr uint8_t kChannel = DSL_REMOTE_MGMT_PARAMS_OBJECT_CHANNEL;
// Tags the level above the numbered lines and channels, and one row uses it:
// Device.DSL.BondingGroupNumberOfEntries. Line and channel rows are not repeated under this
// object, so a lookup here for a text such as "Line." matches nothing in the table, even though
// many rows have that word in their full path.
constexpr uint8_t kDsl = DSL_REMOTE_MGMT_PARAMS_OBJECT_DSL;
// Tags the rows under Device.FAST.Line.{i}. It has to differ from kLine because the two objects
// share many names, such as Enable, LinkStatus and Stats.BytesSent, and give different reasons for
// some of them. UPBOKLE, for instance, carries kMasks under the DSL line and kFastConfig here.
constexpr uint8_t kFastLine = DSL_REMOTE_MGMT_PARAMS_OBJECT_FAST_LINE;

// Why the records lack each group, in the words of docs/data-model.md.
constexpr const char kAgentsState[] = "the interface's administrative and operational state: the agent's own";
// Shared by both tables: three TR-098 rows, where a requested encapsulation exists beside the
// supported and used ones, and two TR-181 channel rows, which have no requested form. These rows
// are owned by the agent, so a change of wording has to stay true for both models.
constexpr const char kInterfaceStack[] = "ATM or PTM: the interface stack's";
// Used by four TR-098 rows: LineEncoding, LineNumber, AllowedProfiles and PowerManagementState.
// The wording covers settings and current state together, because the power state is something the
// modem reports and not something configured. The TR-181 counterpart is a separate text, since
// that model adds firmware and data-gathering rows to the same group.
constexpr const char kModemConfig098[] = "no record field: the modem's configuration and power state";
// Used by six TR-098 rows, and the second half of the text is needed: four rows are named ATUR,
// but ATUCANSIStd and ATUCANSIRev concern the far end, so "the modem's own identification" alone
// would not explain them. The TR-181 table divides the group differently and puts its XTUCANSI
// rows under kFarEndSystem.
constexpr const char kModemIdentity098[] = "the modem's own identification, and T1.413 revisions: no record field";
// Covers the start times of periods, not the counters inside them: ShowtimeStart,
// LastShowtimeStart and QuarterHourStart. The same three names recur under the TR-098 interface
// and under the TR-181 DSL line, DSL channel and FAST line, which makes twelve rows. ShowtimeStart
// belongs here even though Showtime counters are carried, because this text speaks of total and
// current-day periods while kIntervals includes Showtime.
constexpr const char kPeriods[] = "the records carry the total and current-day periods only";
// Covers the counters of the two intervals the records lack, LastShowtime and QuarterHour, in both
// tables. The lists come in pairs: 19 names per interval for TR-098, and for TR-181 two per DSL
// line, six per channel and twelve per FAST line. A counter added to one interval normally needs
// its twin in the other. This reason takes precedence over the no-slot ones: HECErrors of
// LastShowtime is listed with this text, not with an ATM one.
constexpr const char kIntervals[] = "the records carry the Total, Showtime and CurrentDay intervals only";
// Explains a single row, Stats.Showtime.LinkRetrain in TR-098. The slot exists and is filled, so
// it looks usable, but its figure belongs to another interval. With 12 resyncs in the totals,
// serving it would claim 12 retrains within the current showtime. The two literals are joined by
// the compiler, so the space before the first closing quote is what separates "current" from
// "showtime".
constexpr const char kShowtimeResync[] =
    "the showtime record's resync slot holds the totals' count, which is not a figure of the current "
    "showtime";
// Used by eight TR-098 rows under Stats.Total: cell delineation, both HEC counters, both
// initialisation counters, LossOfFraming, LInit and LOF. The LastShowtime rows list 19 counter
// names; the other 11, such as CRCErrors and ErroredSecs, do not appear under Total in this table.
// A counter that gains a statistics slot has to leave the three interval groups together if the
// slot exists in each interval.
constexpr const char kTotalNoSlot[] = "ATM cell counters, initialisation and framing failures: no statistics slot";
// The same eight counters as under Total, for the Showtime interval. The text names its interval
// so that the reason can be read alone, without the row's path. Showtime has a ninth unserved
// counter, LinkRetrain, which is kept out of this group because it does have a slot;
// kShowtimeResync says why that slot cannot be used.
constexpr const char kShowtimeNoSlot[] = "the showtime interval's ATM cell counters, initialisation and framing failures: no statistics slot";
// The same eight counters again, for CurrentDay. Total, Showtime and CurrentDay have a text each
// here, whereas TR-181 uses one text for all three intervals of its HEC rows. LinkRetrain appears
// neither here nor under Total, so Showtime alone withholds it among the carried intervals.
constexpr const char kCurrentDayNoSlot[] = "the current day's ATM cell counters, initialisation and framing failures: no statistics slot";
// Used by the same eleven TestParams names in both models: the upstream HLOG, QLN and SNR values
// with their group sizes and measuring times, and SATN in both directions. The reason differs from
// a missing field, since the record could be read without error. A 0 copied from an unfilled SATN
// field would look like a measured attenuation of 0, so the parameter is withheld instead. Once a
// source fills a field, its row no longer belongs here.
constexpr const char kNeverFilled[] =
    "the record has the fields, but no source fills them: always empty or 0, which would read as a "
    "measurement";
// Shared by eight rows under the TR-098 interface and nine under the TR-181 channel. Seven names
// are common to both; TR-098 adds InterleaveDepth, and TR-181 adds ACTNDR and ACTINPREIN. The FAST
// line's NFEC, RFEC and ACTINPREIN rows use kFastUpstream instead, so those names do not lead to
// one reason throughout the TR-181 table, and the object is needed to tell them apart.
constexpr const char kFraming[] = "framing parameters: no record field";
// Used by seven TR-098 rows: the trellis and SNR-mode pairs, ACTUALCE and the two
// last-transmitted-state values. The last two are the initialisation details of the text. TR-181
// has the same seven names but more beside them, including rate adaptation, and so has its own
// wording in kLineCoding181.
constexpr const char kLineCoding098[] = "line-coding and initialisation details: no record field";
// Used by the same six names in both models. SNRMpbds and SNRMpbus are the per-band margins, and
// the four INM names are the impulse-noise monitoring half of the text. The per-band values are
// listed apart from any overall margin because one figure for the whole line cannot be broken down
// into its bands.
constexpr const char kPerBand[] = "per-band margins and impulse-noise monitoring: no record field";
// Used by seven TR-098 rows and ten TR-181 line rows. The difference is the back-off group: TR-098
// lists UPBOKLE alone, while TR-181 also lists UPBOKLER, UPBOKLEPb and UPBOKLERPb. These names are
// prefixes of one another, which is why the lookup compares lengths as well as bytes. The
// virtual-noise rows are grouped here as well, since their values are also spectra.
constexpr const char kMasks[] = "power back-off and spectrum masks: no record field";
// Used by fifteen TR-181 rows owned by the agent: nine under the DSL line and six under the
// channel, which has no Upstream, LinkStatus or SuccessFailureCause row. The channel's two
// LinkEncapsulation rows also concern stacking, but they take kInterfaceStack so that ATM and PTM
// are named. Both groups have the same owner, so the choice affects the explanation and not the
// lookup.
constexpr const char kAgentsObjects[] = "the interface objects' own state and stacking: the agent's";
// Used by nine rows of the DSL line. Four match the TR-098 configuration group; FirmwareVersion,
// EnableDataGathering and the three values under DataGathering are added. Those last three are
// nested, so the group shows both forms the lookup must tell apart: EnableDataGathering is a
// parameter, while DataGathering is an object and needs a final dot when it is asked for as a
// whole.
constexpr const char kModemConfig181[] =
    "the modem's own configuration, power state and data gathering: no record field";
// Used by XTSE and XTSUsed. The records do hold related text, but a bit set built back from it
// would cover just the standards that have a text. A bit left at 0 for lack of a text would read
// as "not supported", which the records do not say, so the two values are withheld rather than
// given in part.
constexpr const char kStandardsBits[] =
    "the records carry the standards as text only (StandardsSupported, StandardUsed), and only the "
    "bits those texts stand for";
// Used by ten XTUR rows: vendor, country and vendor-specific values, the same three for the
// system, then version, serial and the two ANSI values. The ANSI pair of this end is included
// here, unlike in TR-098, where both ends' ANSI values share one text. The far end's remaining
// identification has a reason of its own, because part of that identification is carried.
constexpr const char kModemIdentity181[] = "the modem's own identification: no record field";
// Used by five XTUC rows: three for the system vendor and two for the ANSI values. The final
// "only" matters, because the records do identify the far end through its G.994.1 vendor ID. That
// ID and the system vendor ID are different values, so the first must not be used to fill the
// XTUCSystem parameters, however alike the names look.
constexpr const char kFarEndSystem[] =
    "the far end's system vendor ID and T1.413 revisions: the records carry its G.994.1 vendor ID "
    "only";
// Used by 24 TR-181 rows, the same eight byte, packet, error and discard counters under the DSL
// line, the DSL channel and the FAST line. They are owned by the agent, unlike the other Stats
// rows, so being under Stats does not settle a row's owner. ErrorsReceived, for example, counts
// interface traffic, while the CRC and FEC counters belong to the modem's statistics.
constexpr const char kTraffic[] = "interface traffic counters: the network stack's";
// Used by six channel rows, the HEC counters of both ends under Total, Showtime and CurrentDay.
// The four HEC rows under LastShowtime and QuarterHour carry kIntervals instead, because for them
// the whole interval is absent. Adding a statistics slot for header errors would therefore settle
// these six rows and leave the other four where they are.
constexpr const char kAtmHeader[] = "ATM header errors: no statistics slot";
// Used by fourteen rows of the DSL line, twice as many as the TR-098 group, because TR-181 adds
// ACTRAMODE, ACTINPROC, SNRMROC and RXTHRSHds. The remark in brackets answers an obvious question
// about ACTRAMODEds and ACTRAMODEus: a word that says whether SRA is in use does not determine
// which rate-adaptation mode is active, so the mode cannot be derived from it.
constexpr const char kLineCoding181[] =
    "line-coding, rate-adaptation and initialisation details: no record field (the SRA words say only "
    "whether SRA is in use, served as vendor extensions)";
// Used by one row, BondingGroupNumberOfEntries, which is also the table's single kDsl row. The
// reason concerns scope and not a missing counter: a record about one line cannot tell how many
// groups exist or which lines belong together. Answering 0 would state that there are no groups,
// which is more than a single line's record can show.
constexpr const char kBondingGroups[] = "bonding groups are the agent's: the records describe single lines";
// Used by nine FAST line rows, whose names are the same as the nine DSL line rows under
// kAgentsObjects, from Enable to SuccessFailureCause. Both sets are owned by the agent. If one set
// changes because the agent hands over or takes back a parameter, the other is the natural place
// to check, since the text itself refers to the DSL line.
constexpr const char kFastObjectState[] =
    "the interface object's own state and stacking: the agent's, as for a DSL line";
// Used by eight FAST line rows. It gathers names that the DSL line spreads over several reasons:
// UPBOKLE and UPBOKLER are under kMasks there, and the last transmitted signals correspond to its
// last-state rows under kLineCoding181. A reason can therefore not be looked up by name alone; the
// row of the right object has to be read.
constexpr const char kFastConfig[] =
    "the modem's own configuration, power state and initialisation details: no record field";
// Used by eleven FAST line rows: the margin and bits of the management channel, the FEXT
// cancellation switches, the ETR and ATTETR pairs and MINEFTR. Five of the names come in
// downstream and upstream pairs and MINEFTR stands alone, which gives 5 x 2 + 1 = 11 and helps to
// check that a pair has not lost one half.
constexpr const char kFastManagement[] =
    "G.fast robust management channel, FEXT cancellation and expected throughput: no record field";
// Used by thirty FAST line rows, ten counters in each of Total, Showtime and CurrentDay.
// LastShowtime lists twelve names; the two not repeated here are ErroredSecs and
// SeverelyErroredSecs. The remark in brackets prevents a tempting mapping: one failure may last
// many seconds, so a slot holding 1 failure says nothing about whether LOSS should be 1 or 40.
constexpr const char kFastNoSlot[] =
    "loss-of-signal and unavailable seconds, retransmission and online-reconfiguration counters: no "
    "statistics slot (the loss-of-signal slot counts failures, not seconds)";
// Used by six rows under the FAST line's TestParams: three SNR values for upstream, then NFEC,
// RFEC and ACTINPREIN. The upstream SNR names also occur under the DSL line, where kNeverFilled
// applies, so the same name has a different reason per object. The framing names sit under
// TestParams here but directly under the channel for DSL, which the path given to a lookup has to
// reflect.
constexpr const char kFastUpstream[] = "upstream test parameters and framing: the record has no source for them";

// clang-format off
constexpr DslRemoteMgmtParamsUnserved kTr098Unserved[] = {
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Enable",                                     .owner = kAgent,      .object = kWanDsl,   .reserved = {0, 0}, .why = kAgentsState},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Status",                                     .owner = kAgent,      .object = kWanDsl,   .reserved = {0, 0}, .why = kAgentsState},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.SuccessFailureCause",                        .owner = kAgent,      .object = kWanDsl,   .reserved = {0, 0}, .why = kAgentsState},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.LinkEncapsulationSupported",                 .owner = kAgent,      .object = kWanDsl,   .reserved = {0, 0}, .why = kInterfaceStack},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.LinkEncapsulationRequested",                 .owner = kAgent,      .object = kWanDsl,   .reserved = {0, 0}, .why = kInterfaceStack},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.LinkEncapsulationUsed",                      .owner = kAgent,      .object = kWanDsl,   .reserved = {0, 0}, .why = kInterfaceStack},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.LineEncoding",                               .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kModemConfig098},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.LineNumber",                                 .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kModemConfig098},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.AllowedProfiles",                            .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kModemConfig098},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.PowerManagementState",                       .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kModemConfig098},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.ATURVendor",                                 .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kModemIdentity098},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.ATURCountry",                                .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kModemIdentity098},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.ATURANSIStd",                                .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kModemIdentity098},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.ATURANSIRev",                                .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kModemIdentity098},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.ATUCANSIStd",                                .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kModemIdentity098},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.ATUCANSIRev",                                .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kModemIdentity098},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.ShowtimeStart",                              .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kPeriods},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.LastShowtimeStart",                          .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kPeriods},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.QuarterHourStart",                           .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kPeriods},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.LastShowtime.ATUCCRCErrors",           .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kIntervals},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.LastShowtime.ATUCErroredSecs",         .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kIntervals},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.LastShowtime.ATUCFECErrors",           .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kIntervals},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.LastShowtime.ATUCHECErrors",           .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kIntervals},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.LastShowtime.ATUCSeverelyErroredSecs", .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kIntervals},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.LastShowtime.CRCErrors",               .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kIntervals},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.LastShowtime.CellDelin",               .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kIntervals},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.LastShowtime.ErroredSecs",             .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kIntervals},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.LastShowtime.FECErrors",               .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kIntervals},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.LastShowtime.HECErrors",               .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kIntervals},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.LastShowtime.InitErrors",              .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kIntervals},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.LastShowtime.InitTimeouts",            .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kIntervals},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.LastShowtime.LInit",                   .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kIntervals},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.LastShowtime.LOF",                     .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kIntervals},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.LastShowtime.LinkRetrain",             .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kIntervals},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.LastShowtime.LossOfFraming",           .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kIntervals},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.LastShowtime.ReceiveBlocks",           .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kIntervals},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.LastShowtime.SeverelyErroredSecs",     .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kIntervals},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.LastShowtime.TransmitBlocks",          .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kIntervals},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.QuarterHour.ATUCCRCErrors",            .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kIntervals},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.QuarterHour.ATUCErroredSecs",          .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kIntervals},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.QuarterHour.ATUCFECErrors",            .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kIntervals},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.QuarterHour.ATUCHECErrors",            .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kIntervals},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.QuarterHour.ATUCSeverelyErroredSecs",  .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kIntervals},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.QuarterHour.CRCErrors",                .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kIntervals},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.QuarterHour.CellDelin",                .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kIntervals},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.QuarterHour.ErroredSecs",              .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kIntervals},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.QuarterHour.FECErrors",                .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kIntervals},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.QuarterHour.HECErrors",                .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kIntervals},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.QuarterHour.InitErrors",               .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kIntervals},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.QuarterHour.InitTimeouts",             .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kIntervals},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.QuarterHour.LInit",                    .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kIntervals},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.QuarterHour.LOF",                      .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kIntervals},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.QuarterHour.LinkRetrain",              .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kIntervals},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.QuarterHour.LossOfFraming",            .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kIntervals},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.QuarterHour.ReceiveBlocks",            .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kIntervals},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.QuarterHour.SeverelyErroredSecs",      .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kIntervals},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.QuarterHour.TransmitBlocks",           .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kIntervals},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.Showtime.LinkRetrain",                 .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kShowtimeResync},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.Total.CellDelin",                      .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kTotalNoSlot},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.Total.HECErrors",                      .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kTotalNoSlot},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.Total.ATUCHECErrors",                  .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kTotalNoSlot},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.Total.InitErrors",                     .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kTotalNoSlot},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.Total.InitTimeouts",                   .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kTotalNoSlot},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.Total.LossOfFraming",                  .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kTotalNoSlot},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.Total.LInit",                          .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kTotalNoSlot},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.Total.LOF",                            .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kTotalNoSlot},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.Showtime.CellDelin",                   .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kShowtimeNoSlot},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.Showtime.HECErrors",                   .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kShowtimeNoSlot},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.Showtime.ATUCHECErrors",               .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kShowtimeNoSlot},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.Showtime.InitErrors",                  .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kShowtimeNoSlot},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.Showtime.InitTimeouts",                .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kShowtimeNoSlot},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.Showtime.LossOfFraming",               .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kShowtimeNoSlot},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.Showtime.LInit",                       .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kShowtimeNoSlot},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.Showtime.LOF",                         .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kShowtimeNoSlot},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.CurrentDay.CellDelin",                 .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kCurrentDayNoSlot},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.CurrentDay.HECErrors",                 .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kCurrentDayNoSlot},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.CurrentDay.ATUCHECErrors",             .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kCurrentDayNoSlot},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.CurrentDay.InitErrors",                .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kCurrentDayNoSlot},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.CurrentDay.InitTimeouts",              .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kCurrentDayNoSlot},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.CurrentDay.LossOfFraming",             .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kCurrentDayNoSlot},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.CurrentDay.LInit",                     .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kCurrentDayNoSlot},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.Stats.CurrentDay.LOF",                       .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kCurrentDayNoSlot},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.TestParams.HLOGGus",                         .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kNeverFilled},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.TestParams.HLOGpsus",                        .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kNeverFilled},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.TestParams.HLOGMTus",                        .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kNeverFilled},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.TestParams.QLNGus",                          .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kNeverFilled},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.TestParams.QLNpsus",                         .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kNeverFilled},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.TestParams.QLNMTus",                         .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kNeverFilled},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.TestParams.SNRGus",                          .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kNeverFilled},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.TestParams.SNRpsus",                         .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kNeverFilled},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.TestParams.SNRMTus",                         .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kNeverFilled},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.TestParams.SATNds",                          .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kNeverFilled},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.TestParams.SATNus",                          .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kNeverFilled},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.InterleaveDepth",                            .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kFraming},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.LPATH",                                      .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kFraming},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.INTLVDEPTH",                                 .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kFraming},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.INTLVBLOCK",                                 .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kFraming},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.INPREPORT",                                  .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kFraming},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.NFEC",                                       .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kFraming},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.RFEC",                                       .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kFraming},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.LSYMB",                                      .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kFraming},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.TRELLISds",                                  .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kLineCoding098},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.TRELLISus",                                  .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kLineCoding098},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.ACTSNRMODEds",                               .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kLineCoding098},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.ACTSNRMODEus",                               .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kLineCoding098},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.ACTUALCE",                                   .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kLineCoding098},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.LastStateTransmittedDownstream",             .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kLineCoding098},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.LastStateTransmittedUpstream",               .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kLineCoding098},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.SNRMpbds",                                   .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kPerBand},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.SNRMpbus",                                   .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kPerBand},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.INMIATOds",                                  .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kPerBand},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.INMIATSds",                                  .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kPerBand},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.INMCCds",                                    .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kPerBand},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.INMINPEQMODEds",                             .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kPerBand},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.UPBOKLE",                                    .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kMasks},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.MREFPSDds",                                  .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kMasks},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.MREFPSDus",                                  .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kMasks},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.LIMITMASK",                                  .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kMasks},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.US0MASK",                                    .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kMasks},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.VirtualNoisePSDds",                          .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kMasks},
    {.path = "InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.VirtualNoisePSDus",                          .owner = kNotCarried, .object = kWanDsl,   .reserved = {0, 0}, .why = kMasks},
};
// clang-format on

// clang-format off
constexpr DslRemoteMgmtParamsUnserved kTr181Unserved[] = {
    {.path = "Device.DSL.Line.{i}.Enable",                                  .owner = kAgent,      .object = kLine,     .reserved = {0, 0}, .why = kAgentsObjects},
    {.path = "Device.DSL.Line.{i}.Status",                                  .owner = kAgent,      .object = kLine,     .reserved = {0, 0}, .why = kAgentsObjects},
    {.path = "Device.DSL.Line.{i}.Alias",                                   .owner = kAgent,      .object = kLine,     .reserved = {0, 0}, .why = kAgentsObjects},
    {.path = "Device.DSL.Line.{i}.Name",                                    .owner = kAgent,      .object = kLine,     .reserved = {0, 0}, .why = kAgentsObjects},
    {.path = "Device.DSL.Line.{i}.LastChange",                              .owner = kAgent,      .object = kLine,     .reserved = {0, 0}, .why = kAgentsObjects},
    {.path = "Device.DSL.Line.{i}.LowerLayers",                             .owner = kAgent,      .object = kLine,     .reserved = {0, 0}, .why = kAgentsObjects},
    {.path = "Device.DSL.Line.{i}.Upstream",                                .owner = kAgent,      .object = kLine,     .reserved = {0, 0}, .why = kAgentsObjects},
    {.path = "Device.DSL.Line.{i}.LinkStatus",                              .owner = kAgent,      .object = kLine,     .reserved = {0, 0}, .why = kAgentsObjects},
    {.path = "Device.DSL.Line.{i}.SuccessFailureCause",                     .owner = kAgent,      .object = kLine,     .reserved = {0, 0}, .why = kAgentsObjects},
    {.path = "Device.DSL.Channel.{i}.Enable",                               .owner = kAgent,      .object = kChannel,  .reserved = {0, 0}, .why = kAgentsObjects},
    {.path = "Device.DSL.Channel.{i}.Status",                               .owner = kAgent,      .object = kChannel,  .reserved = {0, 0}, .why = kAgentsObjects},
    {.path = "Device.DSL.Channel.{i}.Alias",                                .owner = kAgent,      .object = kChannel,  .reserved = {0, 0}, .why = kAgentsObjects},
    {.path = "Device.DSL.Channel.{i}.Name",                                 .owner = kAgent,      .object = kChannel,  .reserved = {0, 0}, .why = kAgentsObjects},
    {.path = "Device.DSL.Channel.{i}.LastChange",                           .owner = kAgent,      .object = kChannel,  .reserved = {0, 0}, .why = kAgentsObjects},
    {.path = "Device.DSL.Channel.{i}.LowerLayers",                          .owner = kAgent,      .object = kChannel,  .reserved = {0, 0}, .why = kAgentsObjects},
    {.path = "Device.DSL.Channel.{i}.LinkEncapsulationSupported",           .owner = kAgent,      .object = kChannel,  .reserved = {0, 0}, .why = kInterfaceStack},
    {.path = "Device.DSL.Channel.{i}.LinkEncapsulationUsed",                .owner = kAgent,      .object = kChannel,  .reserved = {0, 0}, .why = kInterfaceStack},
    {.path = "Device.DSL.Line.{i}.FirmwareVersion",                         .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kModemConfig181},
    {.path = "Device.DSL.Line.{i}.LineEncoding",                            .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kModemConfig181},
    {.path = "Device.DSL.Line.{i}.LineNumber",                              .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kModemConfig181},
    {.path = "Device.DSL.Line.{i}.AllowedProfiles",                         .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kModemConfig181},
    {.path = "Device.DSL.Line.{i}.PowerManagementState",                    .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kModemConfig181},
    {.path = "Device.DSL.Line.{i}.EnableDataGathering",                     .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kModemConfig181},
    {.path = "Device.DSL.Line.{i}.DataGathering.ActLoggingDepthReportingR", .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kModemConfig181},
    {.path = "Device.DSL.Line.{i}.DataGathering.EventTraceBufferR",         .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kModemConfig181},
    {.path = "Device.DSL.Line.{i}.DataGathering.LoggingDepthR",             .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kModemConfig181},
    {.path = "Device.DSL.Line.{i}.XTSE",                                    .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kStandardsBits},
    {.path = "Device.DSL.Line.{i}.XTSUsed",                                 .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kStandardsBits},
    {.path = "Device.DSL.Line.{i}.XTURVendor",                              .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kModemIdentity181},
    {.path = "Device.DSL.Line.{i}.XTURCountry",                             .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kModemIdentity181},
    {.path = "Device.DSL.Line.{i}.XTURVendorSpecific",                      .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kModemIdentity181},
    {.path = "Device.DSL.Line.{i}.XTURSystemVendor",                        .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kModemIdentity181},
    {.path = "Device.DSL.Line.{i}.XTURSystemCountry",                       .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kModemIdentity181},
    {.path = "Device.DSL.Line.{i}.XTURSystemVendorSpecific",                .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kModemIdentity181},
    {.path = "Device.DSL.Line.{i}.XTURVersion",                             .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kModemIdentity181},
    {.path = "Device.DSL.Line.{i}.XTURSerial",                              .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kModemIdentity181},
    {.path = "Device.DSL.Line.{i}.XTURANSIStd",                             .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kModemIdentity181},
    {.path = "Device.DSL.Line.{i}.XTURANSIRev",                             .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kModemIdentity181},
    {.path = "Device.DSL.Line.{i}.XTUCSystemVendor",                        .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kFarEndSystem},
    {.path = "Device.DSL.Line.{i}.XTUCSystemCountry",                       .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kFarEndSystem},
    {.path = "Device.DSL.Line.{i}.XTUCSystemVendorSpecific",                .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kFarEndSystem},
    {.path = "Device.DSL.Line.{i}.XTUCANSIStd",                             .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kFarEndSystem},
    {.path = "Device.DSL.Line.{i}.XTUCANSIRev",                             .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kFarEndSystem},
    {.path = "Device.DSL.Line.{i}.Stats.ShowtimeStart",                     .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kPeriods},
    {.path = "Device.DSL.Line.{i}.Stats.LastShowtimeStart",                 .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kPeriods},
    {.path = "Device.DSL.Line.{i}.Stats.QuarterHourStart",                  .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kPeriods},
    {.path = "Device.DSL.Channel.{i}.Stats.ShowtimeStart",                  .owner = kNotCarried, .object = kChannel,  .reserved = {0, 0}, .why = kPeriods},
    {.path = "Device.DSL.Channel.{i}.Stats.LastShowtimeStart",              .owner = kNotCarried, .object = kChannel,  .reserved = {0, 0}, .why = kPeriods},
    {.path = "Device.DSL.Channel.{i}.Stats.QuarterHourStart",               .owner = kNotCarried, .object = kChannel,  .reserved = {0, 0}, .why = kPeriods},
    {.path = "Device.DSL.Line.{i}.Stats.LastShowtime.ErroredSecs",          .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kIntervals},
    {.path = "Device.DSL.Line.{i}.Stats.LastShowtime.SeverelyErroredSecs",  .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kIntervals},
    {.path = "Device.DSL.Line.{i}.Stats.QuarterHour.ErroredSecs",           .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kIntervals},
    {.path = "Device.DSL.Line.{i}.Stats.QuarterHour.SeverelyErroredSecs",   .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kIntervals},
    {.path = "Device.DSL.Channel.{i}.Stats.LastShowtime.XTUCCRCErrors",     .owner = kNotCarried, .object = kChannel,  .reserved = {0, 0}, .why = kIntervals},
    {.path = "Device.DSL.Channel.{i}.Stats.LastShowtime.XTUCFECErrors",     .owner = kNotCarried, .object = kChannel,  .reserved = {0, 0}, .why = kIntervals},
    {.path = "Device.DSL.Channel.{i}.Stats.LastShowtime.XTUCHECErrors",     .owner = kNotCarried, .object = kChannel,  .reserved = {0, 0}, .why = kIntervals},
    {.path = "Device.DSL.Channel.{i}.Stats.LastShowtime.XTURCRCErrors",     .owner = kNotCarried, .object = kChannel,  .reserved = {0, 0}, .why = kIntervals},
    {.path = "Device.DSL.Channel.{i}.Stats.LastShowtime.XTURFECErrors",     .owner = kNotCarried, .object = kChannel,  .reserved = {0, 0}, .why = kIntervals},
    {.path = "Device.DSL.Channel.{i}.Stats.LastShowtime.XTURHECErrors",     .owner = kNotCarried, .object = kChannel,  .reserved = {0, 0}, .why = kIntervals},
    {.path = "Device.DSL.Channel.{i}.Stats.QuarterHour.XTUCCRCErrors",      .owner = kNotCarried, .object = kChannel,  .reserved = {0, 0}, .why = kIntervals},
    {.path = "Device.DSL.Channel.{i}.Stats.QuarterHour.XTUCFECErrors",      .owner = kNotCarried, .object = kChannel,  .reserved = {0, 0}, .why = kIntervals},
    {.path = "Device.DSL.Channel.{i}.Stats.QuarterHour.XTUCHECErrors",      .owner = kNotCarried, .object = kChannel,  .reserved = {0, 0}, .why = kIntervals},
    {.path = "Device.DSL.Channel.{i}.Stats.QuarterHour.XTURCRCErrors",      .owner = kNotCarried, .object = kChannel,  .reserved = {0, 0}, .why = kIntervals},
    {.path = "Device.DSL.Channel.{i}.Stats.QuarterHour.XTURFECErrors",      .owner = kNotCarried, .object = kChannel,  .reserved = {0, 0}, .why = kIntervals},
    {.path = "Device.DSL.Channel.{i}.Stats.QuarterHour.XTURHECErrors",      .owner = kNotCarried, .object = kChannel,  .reserved = {0, 0}, .why = kIntervals},
    {.path = "Device.DSL.Line.{i}.Stats.BytesSent",                         .owner = kAgent,      .object = kLine,     .reserved = {0, 0}, .why = kTraffic},
    {.path = "Device.DSL.Line.{i}.Stats.BytesReceived",                     .owner = kAgent,      .object = kLine,     .reserved = {0, 0}, .why = kTraffic},
    {.path = "Device.DSL.Line.{i}.Stats.PacketsSent",                       .owner = kAgent,      .object = kLine,     .reserved = {0, 0}, .why = kTraffic},
    {.path = "Device.DSL.Line.{i}.Stats.PacketsReceived",                   .owner = kAgent,      .object = kLine,     .reserved = {0, 0}, .why = kTraffic},
    {.path = "Device.DSL.Line.{i}.Stats.ErrorsSent",                        .owner = kAgent,      .object = kLine,     .reserved = {0, 0}, .why = kTraffic},
    {.path = "Device.DSL.Line.{i}.Stats.ErrorsReceived",                    .owner = kAgent,      .object = kLine,     .reserved = {0, 0}, .why = kTraffic},
    {.path = "Device.DSL.Line.{i}.Stats.DiscardPacketsSent",                .owner = kAgent,      .object = kLine,     .reserved = {0, 0}, .why = kTraffic},
    {.path = "Device.DSL.Line.{i}.Stats.DiscardPacketsReceived",            .owner = kAgent,      .object = kLine,     .reserved = {0, 0}, .why = kTraffic},
    {.path = "Device.DSL.Channel.{i}.Stats.BytesSent",                      .owner = kAgent,      .object = kChannel,  .reserved = {0, 0}, .why = kTraffic},
    {.path = "Device.DSL.Channel.{i}.Stats.BytesReceived",                  .owner = kAgent,      .object = kChannel,  .reserved = {0, 0}, .why = kTraffic},
    {.path = "Device.DSL.Channel.{i}.Stats.PacketsSent",                    .owner = kAgent,      .object = kChannel,  .reserved = {0, 0}, .why = kTraffic},
    {.path = "Device.DSL.Channel.{i}.Stats.PacketsReceived",                .owner = kAgent,      .object = kChannel,  .reserved = {0, 0}, .why = kTraffic},
    {.path = "Device.DSL.Channel.{i}.Stats.ErrorsSent",                     .owner = kAgent,      .object = kChannel,  .reserved = {0, 0}, .why = kTraffic},
    {.path = "Device.DSL.Channel.{i}.Stats.ErrorsReceived",                 .owner = kAgent,      .object = kChannel,  .reserved = {0, 0}, .why = kTraffic},
    {.path = "Device.DSL.Channel.{i}.Stats.DiscardPacketsSent",             .owner = kAgent,      .object = kChannel,  .reserved = {0, 0}, .why = kTraffic},
    {.path = "Device.DSL.Channel.{i}.Stats.DiscardPacketsReceived",         .owner = kAgent,      .object = kChannel,  .reserved = {0, 0}, .why = kTraffic},
    {.path = "Device.DSL.Channel.{i}.Stats.Total.XTURHECErrors",            .owner = kNotCarried, .object = kChannel,  .reserved = {0, 0}, .why = kAtmHeader},
    {.path = "Device.DSL.Channel.{i}.Stats.Total.XTUCHECErrors",            .owner = kNotCarried, .object = kChannel,  .reserved = {0, 0}, .why = kAtmHeader},
    {.path = "Device.DSL.Channel.{i}.Stats.Showtime.XTURHECErrors",         .owner = kNotCarried, .object = kChannel,  .reserved = {0, 0}, .why = kAtmHeader},
    {.path = "Device.DSL.Channel.{i}.Stats.Showtime.XTUCHECErrors",         .owner = kNotCarried, .object = kChannel,  .reserved = {0, 0}, .why = kAtmHeader},
    {.path = "Device.DSL.Channel.{i}.Stats.CurrentDay.XTURHECErrors",       .owner = kNotCarried, .object = kChannel,  .reserved = {0, 0}, .why = kAtmHeader},
    {.path = "Device.DSL.Channel.{i}.Stats.CurrentDay.XTUCHECErrors",       .owner = kNotCarried, .object = kChannel,  .reserved = {0, 0}, .why = kAtmHeader},
    {.path = "Device.DSL.Line.{i}.TestParams.HLOGGus",                      .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kNeverFilled},
    {.path = "Device.DSL.Line.{i}.TestParams.HLOGpsus",                     .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kNeverFilled},
    {.path = "Device.DSL.Line.{i}.TestParams.HLOGMTus",                     .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kNeverFilled},
    {.path = "Device.DSL.Line.{i}.TestParams.QLNGus",                       .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kNeverFilled},
    {.path = "Device.DSL.Line.{i}.TestParams.QLNpsus",                      .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kNeverFilled},
    {.path = "Device.DSL.Line.{i}.TestParams.QLNMTus",                      .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kNeverFilled},
    {.path = "Device.DSL.Line.{i}.TestParams.SNRGus",                       .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kNeverFilled},
    {.path = "Device.DSL.Line.{i}.TestParams.SNRpsus",                      .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kNeverFilled},
    {.path = "Device.DSL.Line.{i}.TestParams.SNRMTus",                      .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kNeverFilled},
    {.path = "Device.DSL.Line.{i}.TestParams.SATNds",                       .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kNeverFilled},
    {.path = "Device.DSL.Line.{i}.TestParams.SATNus",                       .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kNeverFilled},
    {.path = "Device.DSL.Channel.{i}.LPATH",                                .owner = kNotCarried, .object = kChannel,  .reserved = {0, 0}, .why = kFraming},
    {.path = "Device.DSL.Channel.{i}.INTLVDEPTH",                           .owner = kNotCarried, .object = kChannel,  .reserved = {0, 0}, .why = kFraming},
    {.path = "Device.DSL.Channel.{i}.INTLVBLOCK",                           .owner = kNotCarried, .object = kChannel,  .reserved = {0, 0}, .why = kFraming},
    {.path = "Device.DSL.Channel.{i}.INPREPORT",                            .owner = kNotCarried, .object = kChannel,  .reserved = {0, 0}, .why = kFraming},
    {.path = "Device.DSL.Channel.{i}.NFEC",                                 .owner = kNotCarried, .object = kChannel,  .reserved = {0, 0}, .why = kFraming},
    {.path = "Device.DSL.Channel.{i}.RFEC",                                 .owner = kNotCarried, .object = kChannel,  .reserved = {0, 0}, .why = kFraming},
    {.path = "Device.DSL.Channel.{i}.LSYMB",                                .owner = kNotCarried, .object = kChannel,  .reserved = {0, 0}, .why = kFraming},
    {.path = "Device.DSL.Channel.{i}.ACTNDR",                               .owner = kNotCarried, .object = kChannel,  .reserved = {0, 0}, .why = kFraming},
    {.path = "Device.DSL.Channel.{i}.ACTINPREIN",                           .owner = kNotCarried, .object = kChannel,  .reserved = {0, 0}, .why = kFraming},
    {.path = "Device.DSL.Line.{i}.TRELLISds",                               .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kLineCoding181},
    {.path = "Device.DSL.Line.{i}.TRELLISus",                               .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kLineCoding181},
    {.path = "Device.DSL.Line.{i}.ACTSNRMODEds",                            .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kLineCoding181},
    {.path = "Device.DSL.Line.{i}.ACTSNRMODEus",                            .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kLineCoding181},
    {.path = "Device.DSL.Line.{i}.ACTUALCE",                                .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kLineCoding181},
    {.path = "Device.DSL.Line.{i}.ACTRAMODEds",                             .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kLineCoding181},
    {.path = "Device.DSL.Line.{i}.ACTRAMODEus",                             .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kLineCoding181},
    {.path = "Device.DSL.Line.{i}.ACTINPROCds",                             .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kLineCoding181},
    {.path = "Device.DSL.Line.{i}.ACTINPROCus",                             .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kLineCoding181},
    {.path = "Device.DSL.Line.{i}.SNRMROCds",                               .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kLineCoding181},
    {.path = "Device.DSL.Line.{i}.SNRMROCus",                               .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kLineCoding181},
    {.path = "Device.DSL.Line.{i}.RXTHRSHds",                               .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kLineCoding181},
    {.path = "Device.DSL.Line.{i}.LastStateTransmittedDownstream",          .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kLineCoding181},
    {.path = "Device.DSL.Line.{i}.LastStateTransmittedUpstream",            .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kLineCoding181},
    {.path = "Device.DSL.Line.{i}.SNRMpbds",                                .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kPerBand},
    {.path = "Device.DSL.Line.{i}.SNRMpbus",                                .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kPerBand},
    {.path = "Device.DSL.Line.{i}.INMIATOds",                               .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kPerBand},
    {.path = "Device.DSL.Line.{i}.INMIATSds",                               .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kPerBand},
    {.path = "Device.DSL.Line.{i}.INMCCds",                                 .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kPerBand},
    {.path = "Device.DSL.Line.{i}.INMINPEQMODEds",                          .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kPerBand},
    {.path = "Device.DSL.Line.{i}.UPBOKLE",                                 .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kMasks},
    {.path = "Device.DSL.Line.{i}.UPBOKLER",                                .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kMasks},
    {.path = "Device.DSL.Line.{i}.UPBOKLEPb",                               .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kMasks},
    {.path = "Device.DSL.Line.{i}.UPBOKLERPb",                              .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kMasks},
    {.path = "Device.DSL.Line.{i}.MREFPSDds",                               .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kMasks},
    {.path = "Device.DSL.Line.{i}.MREFPSDus",                               .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kMasks},
    {.path = "Device.DSL.Line.{i}.LIMITMASK",                               .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kMasks},
    {.path = "Device.DSL.Line.{i}.US0MASK",                                 .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kMasks},
    {.path = "Device.DSL.Line.{i}.VirtualNoisePSDds",                       .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kMasks},
    {.path = "Device.DSL.Line.{i}.VirtualNoisePSDus",                       .owner = kNotCarried, .object = kLine,     .reserved = {0, 0}, .why = kMasks},
    {.path = "Device.DSL.BondingGroupNumberOfEntries",                      .owner = kAgent,      .object = kDsl,      .reserved = {0, 0}, .why = kBondingGroups},
    {.path = "Device.FAST.Line.{i}.Enable",                                 .owner = kAgent,      .object = kFastLine, .reserved = {0, 0}, .why = kFastObjectState},
    {.path = "Device.FAST.Line.{i}.Status",                                 .owner = kAgent,      .object = kFastLine, .reserved = {0, 0}, .why = kFastObjectState},
    {.path = "Device.FAST.Line.{i}.Alias",                                  .owner = kAgent,      .object = kFastLine, .reserved = {0, 0}, .why = kFastObjectState},
    {.path = "Device.FAST.Line.{i}.Name",                                   .owner = kAgent,      .object = kFastLine, .reserved = {0, 0}, .why = kFastObjectState},
    {.path = "Device.FAST.Line.{i}.LastChange",                             .owner = kAgent,      .object = kFastLine, .reserved = {0, 0}, .why = kFastObjectState},
    {.path = "Device.FAST.Line.{i}.LowerLayers",                            .owner = kAgent,      .object = kFastLine, .reserved = {0, 0}, .why = kFastObjectState},
    {.path = "Device.FAST.Line.{i}.Upstream",                               .owner = kAgent,      .object = kFastLine, .reserved = {0, 0}, .why = kFastObjectState},
    {.path = "Device.FAST.Line.{i}.LinkStatus",                             .owner = kAgent,      .object = kFastLine, .reserved = {0, 0}, .why = kFastObjectState},
    {.path = "Device.FAST.Line.{i}.SuccessFailureCause",                    .owner = kAgent,      .object = kFastLine, .reserved = {0, 0}, .why = kFastObjectState},
    {.path = "Device.FAST.Line.{i}.FirmwareVersion",                        .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kFastConfig},
    {.path = "Device.FAST.Line.{i}.AllowedProfiles",                        .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kFastConfig},
    {.path = "Device.FAST.Line.{i}.PowerManagementState",                   .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kFastConfig},
    {.path = "Device.FAST.Line.{i}.LineNumber",                             .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kFastConfig},
    {.path = "Device.FAST.Line.{i}.UPBOKLER",                               .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kFastConfig},
    {.path = "Device.FAST.Line.{i}.UPBOKLE",                                .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kFastConfig},
    {.path = "Device.FAST.Line.{i}.LastTransmittedDownstreamSignal",        .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kFastConfig},
    {.path = "Device.FAST.Line.{i}.LastTransmittedUpstreamSignal",          .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kFastConfig},
    {.path = "Device.FAST.Line.{i}.SNRMRMCds",                              .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kFastManagement},
    {.path = "Device.FAST.Line.{i}.SNRMRMCus",                              .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kFastManagement},
    {.path = "Device.FAST.Line.{i}.BITSRMCpsds",                            .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kFastManagement},
    {.path = "Device.FAST.Line.{i}.BITSRMCpsus",                            .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kFastManagement},
    {.path = "Device.FAST.Line.{i}.FEXTCANCELds",                           .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kFastManagement},
    {.path = "Device.FAST.Line.{i}.FEXTCANCELus",                           .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kFastManagement},
    {.path = "Device.FAST.Line.{i}.ETRds",                                  .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kFastManagement},
    {.path = "Device.FAST.Line.{i}.ETRus",                                  .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kFastManagement},
    {.path = "Device.FAST.Line.{i}.ATTETRds",                               .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kFastManagement},
    {.path = "Device.FAST.Line.{i}.ATTETRus",                               .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kFastManagement},
    {.path = "Device.FAST.Line.{i}.MINEFTR",                                .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kFastManagement},
    {.path = "Device.FAST.Line.{i}.Stats.ShowtimeStart",                    .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kPeriods},
    {.path = "Device.FAST.Line.{i}.Stats.LastShowtimeStart",                .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kPeriods},
    {.path = "Device.FAST.Line.{i}.Stats.QuarterHourStart",                 .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kPeriods},
    {.path = "Device.FAST.Line.{i}.Stats.LastShowtime.ErroredSecs",         .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kIntervals},
    {.path = "Device.FAST.Line.{i}.Stats.LastShowtime.LORS",                .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kIntervals},
    {.path = "Device.FAST.Line.{i}.Stats.LastShowtime.LOSS",                .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kIntervals},
    {.path = "Device.FAST.Line.{i}.Stats.LastShowtime.RTXTX",               .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kIntervals},
    {.path = "Device.FAST.Line.{i}.Stats.LastShowtime.RTXUC",               .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kIntervals},
    {.path = "Device.FAST.Line.{i}.Stats.LastShowtime.SeverelyErroredSecs", .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kIntervals},
    {.path = "Device.FAST.Line.{i}.Stats.LastShowtime.SuccessBSW",          .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kIntervals},
    {.path = "Device.FAST.Line.{i}.Stats.LastShowtime.SuccessFRA",          .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kIntervals},
    {.path = "Device.FAST.Line.{i}.Stats.LastShowtime.SuccessRPA",          .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kIntervals},
    {.path = "Device.FAST.Line.{i}.Stats.LastShowtime.SuccessSRA",          .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kIntervals},
    {.path = "Device.FAST.Line.{i}.Stats.LastShowtime.SuccessTIGA",         .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kIntervals},
    {.path = "Device.FAST.Line.{i}.Stats.LastShowtime.UAS",                 .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kIntervals},
    {.path = "Device.FAST.Line.{i}.Stats.QuarterHour.ErroredSecs",          .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kIntervals},
    {.path = "Device.FAST.Line.{i}.Stats.QuarterHour.LORS",                 .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kIntervals},
    {.path = "Device.FAST.Line.{i}.Stats.QuarterHour.LOSS",                 .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kIntervals},
    {.path = "Device.FAST.Line.{i}.Stats.QuarterHour.RTXTX",                .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kIntervals},
    {.path = "Device.FAST.Line.{i}.Stats.QuarterHour.RTXUC",                .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kIntervals},
    {.path = "Device.FAST.Line.{i}.Stats.QuarterHour.SeverelyErroredSecs",  .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kIntervals},
    {.path = "Device.FAST.Line.{i}.Stats.QuarterHour.SuccessBSW",           .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kIntervals},
    {.path = "Device.FAST.Line.{i}.Stats.QuarterHour.SuccessFRA",           .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kIntervals},
    {.path = "Device.FAST.Line.{i}.Stats.QuarterHour.SuccessRPA",           .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kIntervals},
    {.path = "Device.FAST.Line.{i}.Stats.QuarterHour.SuccessSRA",           .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kIntervals},
    {.path = "Device.FAST.Line.{i}.Stats.QuarterHour.SuccessTIGA",          .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kIntervals},
    {.path = "Device.FAST.Line.{i}.Stats.QuarterHour.UAS",                  .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kIntervals},
    {.path = "Device.FAST.Line.{i}.Stats.BytesSent",                        .owner = kAgent,      .object = kFastLine, .reserved = {0, 0}, .why = kTraffic},
    {.path = "Device.FAST.Line.{i}.Stats.BytesReceived",                    .owner = kAgent,      .object = kFastLine, .reserved = {0, 0}, .why = kTraffic},
    {.path = "Device.FAST.Line.{i}.Stats.PacketsSent",                      .owner = kAgent,      .object = kFastLine, .reserved = {0, 0}, .why = kTraffic},
    {.path = "Device.FAST.Line.{i}.Stats.PacketsReceived",                  .owner = kAgent,      .object = kFastLine, .reserved = {0, 0}, .why = kTraffic},
    {.path = "Device.FAST.Line.{i}.Stats.ErrorsSent",                       .owner = kAgent,      .object = kFastLine, .reserved = {0, 0}, .why = kTraffic},
    {.path = "Device.FAST.Line.{i}.Stats.ErrorsReceived",                   .owner = kAgent,      .object = kFastLine, .reserved = {0, 0}, .why = kTraffic},
    {.path = "Device.FAST.Line.{i}.Stats.DiscardPacketsSent",               .owner = kAgent,      .object = kFastLine, .reserved = {0, 0}, .why = kTraffic},
    {.path = "Device.FAST.Line.{i}.Stats.DiscardPacketsReceived",           .owner = kAgent,      .object = kFastLine, .reserved = {0, 0}, .why = kTraffic},
    {.path = "Device.FAST.Line.{i}.Stats.Total.LOSS",                       .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kFastNoSlot},
    {.path = "Device.FAST.Line.{i}.Stats.Total.LORS",                       .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kFastNoSlot},
    {.path = "Device.FAST.Line.{i}.Stats.Total.UAS",                        .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kFastNoSlot},
    {.path = "Device.FAST.Line.{i}.Stats.Total.RTXUC",                      .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kFastNoSlot},
    {.path = "Device.FAST.Line.{i}.Stats.Total.RTXTX",                      .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kFastNoSlot},
    {.path = "Device.FAST.Line.{i}.Stats.Total.SuccessBSW",                 .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kFastNoSlot},
    {.path = "Device.FAST.Line.{i}.Stats.Total.SuccessSRA",                 .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kFastNoSlot},
    {.path = "Device.FAST.Line.{i}.Stats.Total.SuccessFRA",                 .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kFastNoSlot},
    {.path = "Device.FAST.Line.{i}.Stats.Total.SuccessRPA",                 .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kFastNoSlot},
    {.path = "Device.FAST.Line.{i}.Stats.Total.SuccessTIGA",                .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kFastNoSlot},
    {.path = "Device.FAST.Line.{i}.Stats.Showtime.LOSS",                    .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kFastNoSlot},
    {.path = "Device.FAST.Line.{i}.Stats.Showtime.LORS",                    .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kFastNoSlot},
    {.path = "Device.FAST.Line.{i}.Stats.Showtime.UAS",                     .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kFastNoSlot},
    {.path = "Device.FAST.Line.{i}.Stats.Showtime.RTXUC",                   .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kFastNoSlot},
    {.path = "Device.FAST.Line.{i}.Stats.Showtime.RTXTX",                   .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kFastNoSlot},
    {.path = "Device.FAST.Line.{i}.Stats.Showtime.SuccessBSW",              .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kFastNoSlot},
    {.path = "Device.FAST.Line.{i}.Stats.Showtime.SuccessSRA",              .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kFastNoSlot},
    {.path = "Device.FAST.Line.{i}.Stats.Showtime.SuccessFRA",              .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kFastNoSlot},
    {.path = "Device.FAST.Line.{i}.Stats.Showtime.SuccessRPA",              .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kFastNoSlot},
    {.path = "Device.FAST.Line.{i}.Stats.Showtime.SuccessTIGA",             .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kFastNoSlot},
    {.path = "Device.FAST.Line.{i}.Stats.CurrentDay.LOSS",                  .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kFastNoSlot},
    {.path = "Device.FAST.Line.{i}.Stats.CurrentDay.LORS",                  .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kFastNoSlot},
    {.path = "Device.FAST.Line.{i}.Stats.CurrentDay.UAS",                   .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kFastNoSlot},
    {.path = "Device.FAST.Line.{i}.Stats.CurrentDay.RTXUC",                 .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kFastNoSlot},
    {.path = "Device.FAST.Line.{i}.Stats.CurrentDay.RTXTX",                 .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kFastNoSlot},
    {.path = "Device.FAST.Line.{i}.Stats.CurrentDay.SuccessBSW",            .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kFastNoSlot},
    {.path = "Device.FAST.Line.{i}.Stats.CurrentDay.SuccessSRA",            .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kFastNoSlot},
    {.path = "Device.FAST.Line.{i}.Stats.CurrentDay.SuccessFRA",            .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kFastNoSlot},
    {.path = "Device.FAST.Line.{i}.Stats.CurrentDay.SuccessRPA",            .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kFastNoSlot},
    {.path = "Device.FAST.Line.{i}.Stats.CurrentDay.SuccessTIGA",           .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kFastNoSlot},
    {.path = "Device.FAST.Line.{i}.TestParams.SNRGus",                      .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kFastUpstream},
    {.path = "Device.FAST.Line.{i}.TestParams.SNRpsus",                     .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kFastUpstream},
    {.path = "Device.FAST.Line.{i}.TestParams.SNRMTus",                     .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kFastUpstream},
    {.path = "Device.FAST.Line.{i}.TestParams.NFEC",                        .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kFastUpstream},
    {.path = "Device.FAST.Line.{i}.TestParams.RFEC",                        .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kFastUpstream},
    {.path = "Device.FAST.Line.{i}.TestParams.ACTINPREIN",                  .owner = kNotCarried, .object = kFastLine, .reserved = {0, 0}, .why = kFastUpstream},
};
// clang-format on

static_assert(unserved_are_sound(kTr098Unserved, DSL_REMOTE_MGMT_PARAMS_TR098), "a TR-098 unserved row fails its checks");
// Runs the check on the constexpr table during compilation, so a row it rejects stops the build
// and is not left for a lookup to meet. The model passed here has to be the one the table belongs
// to, as unserved pairs them in the same way. A further table would need its own assertion,
// because each of these two covers just the array it names.
static_assert(unserved_are_sound(kTr181Unserved, DSL_REMOTE_MGMT_PARAMS_TR181), "a TR-181 unserved row fails its checks");

}  // namespace

// Gives callers the rows of one model as a view, which lets them read the owner and reason that
// unserved_result does not return. The arrays have static storage duration, so the span stays
// valid for as long as the program runs and no copy is made. The elements are const, and nobody
// has to release anything.
std::span<const DslRemoteMgmtParamsUnserved> unserved(uint8_t model) {
    // The array converts to a span that takes its length from the array type, so adding or
    // removing a row needs no separate count to be updated. The model is compared with this single
    // value, and the other table serves as the fallback.
    if (model == DSL_REMOTE_MGMT_PARAMS_TR098) return kTr098Unserved;
    // Reached for TR-181 and equally for a model value that is neither constant: there is no empty
    // result or error. A caller with an unchecked model number would get TR-181 rows, so the
    // number has to be validated before this call if that matters. unserved_result inherits the
    // same behaviour.
    return kTr181Unserved;
}

}  // namespace dslparams

namespace dslparams {

// Classifies a name that is relative to an object. rest must have n readable bytes and needs no
// terminating zero, so a slice of a longer path can be passed. The result is one of three error
// codes and never a success: not served for a listed parameter or a dotted prefix of one, syntax
// for an object named without its dot, unknown otherwise. Served parameters are not consulted, so
// unknown means unknown to this table. The search is linear and stops at the first listed match.
int unserved_result(uint8_t model, uint8_t object, const char *rest, std::size_t n) {
    // Has to come before the next line, which reads rest[n - 1]: n is unsigned, so with n = 0 the
    // index would wrap to the largest size_t value. Because of this early return rest is not read
    // at all for an empty name. An empty name is reported as unknown and not as a request for the
    // whole object.
    if (n == 0) return DSL_REMOTE_MGMT_PARAMS_E_UNKNOWN;
    // A final dot asks for everything below an object, the partial path of the CWMP data models,
    // while a name without it asks for one parameter. "Stats." has n = 6 and rest[5] is the dot,
    // so it is partial; "Stats.Total.LOF" ends in F and is not, although it has dots inside. The
    // dot stays part of the compared text, which keeps "Stats." from matching a name that merely
    // begins with Stats.
    const bool partial = rest[n - 1] == '.';
    // Remembers across rows that the text was the name of an object lacking its dot. It is set at
    // most from false to true and not cleared, and it decides the result only when the loop ends
    // without a listed match. Keeping it as a flag lets a later row still supply the stronger
    // answer.
    bool objectWithoutDot = false;
    // The order of the rows does not influence the result: a listed match anywhere returns the
    // same code, and the flag needs one row to set it. Rows can therefore be grouped by reason in
    // the tables. Binding by reference avoids copying a row per step, and the span's array
    // outlives the loop.
    for (const DslRemoteMgmtParamsUnserved &u : unserved(model)) {
        // Names are relative, so the same text can be right under one object and wrong under
        // another. Without this filter, TRELLISds asked for under a channel would match the DSL
        // line's row and be reported as a known parameter of the channel. Under TR-181 it also
        // keeps the FAST line's rows apart from the DSL line's identical names.
        if (u.object != object) continue;
        // The row stores the full path, but rest starts below the object, so the comparison needs
        // the matching tail of the path. For Device.DSL.Line.{i}.Stats.BytesSent under kLine, the
        // text to compare with is Stats.BytesSent. The two must start at the same point, because
        // the bytes are compared from the first one on; the {i} placeholder then plays no part in
        // the match.
        const char *name = unserved_name(u);
        // The length is needed for more than the bounds check below: comparing it with n separates
        // an exact name from a mere prefix. The row's name ends in a zero, as strlen requires,
        // whereas rest is measured by n alone, so strlen must not be applied to rest.
        const std::size_t k = std::strlen(name);
        // The length test must stand first: memcmp reads n bytes from both sides, and a row name
        // shorter than n does not have them. Asking for UPBOKLER (8 bytes) skips the row UPBOKLE
        // (7) without comparing. In the other direction UPBOKLE passes this line against the row
        // UPBOKLER, since its 7 bytes agree, and the lines below have to reject it. Comparison is
        // byte by byte, so letter case counts.
        if (k < n || std::memcmp(name, rest, n) != 0) continue;
        // The first n bytes agree here. With equal lengths the text is the parameter itself and
        // must have no final dot; with a longer row name it must end in a dot, so that it stops at
        // a level boundary. "Stats.LastShowtime." (19 bytes) is accepted against
        // Stats.LastShowtime.LOF (22), while "Stats.Last" is not. One such row is enough, and the
        // answer says nothing about served parameters below the same prefix.
        if (k == n ? !partial : partial) return DSL_REMOTE_MGMT_PARAMS_E_NOT_SERVED;
        // Looks at the character just after the match; k is at least n, so the index reaches the
        // terminating zero at most. DataGathering has 13 bytes, and byte 13 of
        // DataGathering.LoggingDepthR is a dot, so the object was named without its dot. For
        // "Stats.Last" the next character is S, and for UPBOKLE against UPBOKLER it is R, so
        // neither sets the flag. The loop goes on, because an exact row may follow: the FAST line
        // lists UPBOKLER before UPBOKLE.
        if (name[n] == '.') objectWithoutDot = true;
    }
    // Reached when no row matched as a listed parameter or a dotted prefix. "Stats.LastShowtime"
    // without its dot ends as a syntax error, which tells the caller that the name exists and its
    // form is wrong. A misspelt name, or one cut off inside a word such as "Stats.Last", ends as
    // unknown, and so does an object that has no rows in the chosen table.
    return objectWithoutDot ? DSL_REMOTE_MGMT_PARAMS_E_SYNTAX : DSL_REMOTE_MGMT_PARAMS_E_UNKNOWN;
}

}  // namespace dslparams
