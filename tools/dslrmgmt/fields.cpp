/*
 * Describes the config, statistics and test parameter records as constant tables of fields and
 * reads values out of a record's bytes by them. A caller takes a table, finds a Field in it by
 * name or by offset, and hands that Field with the start of the record to field_text or
 * field_number, which apply the offset. The statistics record can also be read as a plain row of
 * numbered slots, and the weekly sums are built that way. Nothing here changes after start, so the
 * spans and the Field pointers stay valid for the whole run.
 */
#include "fields.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "dslremotemgmt_params.h"
#include "words.h"

namespace dslrmgmt {

namespace {

// Where a field lies comes from the record type itself.
#define DSL_FIELD(Record, f, kind, unit) \
    Field { #f, offsetof(Record, f), sizeof(Record::f), kind, unit }

// clang-format off
constexpr Field kConfigFields[] = {
    DSL_FIELD(DslTr69ConfigRecord, ModulationType,     Kind::Text, ""),
    DSL_FIELD(DslTr69ConfigRecord, StandardUsed,       Kind::Text, ""),
    DSL_FIELD(DslTr69ConfigRecord, Value16,            Kind::U32,  ""),
    DSL_FIELD(DslTr69ConfigRecord, Value20,            Kind::U32,  ""),
    DSL_FIELD(DslTr69ConfigRecord, Value88x10,         Kind::S32,  ""),
    DSL_FIELD(DslTr69ConfigRecord, Value64x10,         Kind::S32,  ""),
    DSL_FIELD(DslTr69ConfigRecord, Value76x10,         Kind::S32,  ""),
    DSL_FIELD(DslTr69ConfigRecord, Value52x10,         Kind::S32,  ""),
    DSL_FIELD(DslTr69ConfigRecord, Value5436,          Kind::U32,  ""),
    DSL_FIELD(DslTr69ConfigRecord, Value8,             Kind::U32,  ""),
    DSL_FIELD(DslTr69ConfigRecord, Value12,            Kind::U32,  ""),
    DSL_FIELD(DslTr69ConfigRecord, DataPath,           Kind::Text, ""),
    DSL_FIELD(DslTr69ConfigRecord, ATUCVendor,         Kind::Text, ""),
    DSL_FIELD(DslTr69ConfigRecord, ATUCCountry,        Kind::Text, ""),
    DSL_FIELD(DslTr69ConfigRecord, Value4940,          Kind::U32,  "0.1 symbols"),
    DSL_FIELD(DslTr69ConfigRecord, CurrentDayStart,    Kind::U32,  "s"),
    DSL_FIELD(DslTr69ConfigRecord, TotalTime,          Kind::U32,  "s"),
    DSL_FIELD(DslTr69ConfigRecord, DslMgrUptime,       Kind::U32,  "s"),
    DSL_FIELD(DslTr69ConfigRecord, Value176Plus500,    Kind::S32,  ""),
    DSL_FIELD(DslTr69ConfigRecord, Value180Plus500,    Kind::S32,  ""),
    DSL_FIELD(DslTr69ConfigRecord, CurrentProfile,     Kind::Text, ""),
    DSL_FIELD(DslTr69ConfigRecord, Sra5048,            Kind::U32,  ""),
    DSL_FIELD(DslTr69ConfigRecord, Sra5044,            Kind::U32,  ""),
    DSL_FIELD(DslTr69ConfigRecord, GvectType5472,      Kind::Text, ""),
    DSL_FIELD(DslTr69ConfigRecord, GvectType5484,      Kind::Text, ""),
    DSL_FIELD(DslTr69ConfigRecord, RtxType5520,        Kind::Text, ""),
    DSL_FIELD(DslTr69ConfigRecord, RtxType5496,        Kind::Text, ""),
    DSL_FIELD(DslTr69ConfigRecord, ATUCRevision,       Kind::Text, ""),
    DSL_FIELD(DslTr69ConfigRecord, ATUCVersion,        Kind::Text, ""),
    DSL_FIELD(DslTr69ConfigRecord, ATUCSerial,         Kind::Text, ""),
    DSL_FIELD(DslTr69ConfigRecord, Text5304,           Kind::Text, ""),
    DSL_FIELD(DslTr69ConfigRecord, Value5368,          Kind::U32,  ""),
    DSL_FIELD(DslTr69ConfigRecord, Value156,           Kind::U32,  ""),
    DSL_FIELD(DslTr69ConfigRecord, Value164,           Kind::U32,  ""),
    DSL_FIELD(DslTr69ConfigRecord, Value172,           Kind::U32,  ""),
    DSL_FIELD(DslTr69ConfigRecord, Value8x1000,        Kind::U32,  ""),
    DSL_FIELD(DslTr69ConfigRecord, Value12x1000,       Kind::U32,  ""),
    DSL_FIELD(DslTr69ConfigRecord, StandardsSupported, Kind::Text, ""),
};

// Listed in slot order: stat3 is entry 3, resync is entry 14. Reading through a Field uses the
// member's real offset, while slot_value goes by the number alone.
constexpr Field kStatsFields[] = {
    DSL_FIELD(DslTr69StatsRecord, stat0,  Kind::U32, ""),
    DSL_FIELD(DslTr69StatsRecord, crc_us, Kind::U32, ""),
    DSL_FIELD(DslTr69StatsRecord, crc_ds, Kind::U32, ""),
    DSL_FIELD(DslTr69StatsRecord, stat3,  Kind::U32, ""),
    DSL_FIELD(DslTr69StatsRecord, stat4,  Kind::U32, ""),
    DSL_FIELD(DslTr69StatsRecord, stat5,  Kind::U32, ""),
    DSL_FIELD(DslTr69StatsRecord, stat6,  Kind::U32, ""),
    DSL_FIELD(DslTr69StatsRecord, stat7,  Kind::U32, ""),
    DSL_FIELD(DslTr69StatsRecord, es_us,  Kind::U32, "s"),
    DSL_FIELD(DslTr69StatsRecord, ses_us, Kind::U32, "s"),
    DSL_FIELD(DslTr69StatsRecord, es_ds,  Kind::U32, "s"),
    DSL_FIELD(DslTr69StatsRecord, ses_ds, Kind::U32, "s"),
    DSL_FIELD(DslTr69StatsRecord, stat12, Kind::U32, ""),
    DSL_FIELD(DslTr69StatsRecord, stat13, Kind::U32, ""),
    DSL_FIELD(DslTr69StatsRecord, resync, Kind::U32, ""),
    DSL_FIELD(DslTr69StatsRecord, stat15, Kind::U32, ""),
    DSL_FIELD(DslTr69StatsRecord, stat16, Kind::U32, ""),
};

// Units as TR-098 gives them for these parameters.
constexpr Field kTestParamsFields[] = {
    DSL_FIELD(DslTr69TestParamsRecord, HLOGpsds, Kind::Text, ""),
    DSL_FIELD(DslTr69TestParamsRecord, HLOGpsus, Kind::Text, ""),
    DSL_FIELD(DslTr69TestParamsRecord, HLOGMTds, Kind::U32,  "symbols"),
    DSL_FIELD(DslTr69TestParamsRecord, HLOGMTus, Kind::U32,  "symbols"),
    DSL_FIELD(DslTr69TestParamsRecord, QLNpsds,  Kind::Text, ""),
    DSL_FIELD(DslTr69TestParamsRecord, QLNpsus,  Kind::Text, ""),
    DSL_FIELD(DslTr69TestParamsRecord, QLNMTds,  Kind::U32,  "symbols"),
    DSL_FIELD(DslTr69TestParamsRecord, QLNMTus,  Kind::U32,  "symbols"),
    DSL_FIELD(DslTr69TestParamsRecord, SNRpsds,  Kind::Text, ""),
    DSL_FIELD(DslTr69TestParamsRecord, SNRpsus,  Kind::Text, ""),
    DSL_FIELD(DslTr69TestParamsRecord, SNRMTds,  Kind::U32,  "symbols"),
    DSL_FIELD(DslTr69TestParamsRecord, SNRMTus,  Kind::U32,  "symbols"),
    DSL_FIELD(DslTr69TestParamsRecord, LATNds,   Kind::Text, "0.1 dB"),
    DSL_FIELD(DslTr69TestParamsRecord, LATNus,   Kind::Text, "0.1 dB"),
    DSL_FIELD(DslTr69TestParamsRecord, SATNds,   Kind::Text, "0.1 dB"),
    DSL_FIELD(DslTr69TestParamsRecord, SATNus,   Kind::Text, "0.1 dB"),
    DSL_FIELD(DslTr69TestParamsRecord, HLOGGds,  Kind::U32,  "sub-carriers"),
    DSL_FIELD(DslTr69TestParamsRecord, HLOGGus,  Kind::U32,  "sub-carriers"),
    DSL_FIELD(DslTr69TestParamsRecord, QLNGds,   Kind::U32,  "sub-carriers"),
    DSL_FIELD(DslTr69TestParamsRecord, QLNGus,   Kind::U32,  "sub-carriers"),
    DSL_FIELD(DslTr69TestParamsRecord, SNRGds,   Kind::U32,  "sub-carriers"),
    DSL_FIELD(DslTr69TestParamsRecord, SNRGus,   Kind::U32,  "sub-carriers"),
};
// clang-format on

#undef DSL_FIELD

// Stops the build when a slot is added to the record without a name here. It compares the counts,
// 17 entries at present, and not their order.
static_assert(std::size(kStatsFields) == kStatsSlots, "one name for each slot of the statistics record");

}  // namespace

// Cuts a long comma-separated list after its twelfth value and adds the total. A hundred values of
// "1" make 199 characters; the twelfth comma is at index 23, so the first 23 characters stay,
// followed by ",... (100 values)". Texts of up to 72 characters come back unchanged.
std::string shorten_list(const std::string &s) {
    constexpr size_t kShown = 12;
    if (s.size() <= 72) return s;
    size_t count = static_cast<size_t>(std::count(s.begin(), s.end(), ',')) + 1;
    size_t pos = 0;
    // Each search starts just behind the comma found before. The test for npos ends the loop in
    // time, since npos + 1 would wrap to 0 and start over.
    for (size_t i = 0; i < kShown && pos != std::string::npos; ++i) pos = s.find(',', pos + 1);
    // Fewer than twelve commas: the text is long because of its values, not their number, and is
    // kept whole.
    if (pos == std::string::npos) return s;
    return s.substr(0, pos) + ",... (" + std::to_string(count) + " values)";
}

std::string printable(std::string s) {
    for (char &c : s) {
        // Where char is signed, bytes from 0x80 up would be negative and compare wrongly without
        // this cast.
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x7f) c = '?';
    }
    return s;
}

std::span<const Field> config_fields() { return kConfigFields; }
std::span<const Field> stats_fields() { return kStatsFields; }
std::span<const Field> test_params_fields() { return kTestParamsFields; }

// Record types other than config and statistics get the test parameter table, so the result is
// never empty.
std::span<const Field> fields_of(uint8_t record) {
    switch (record) {
    case DSL_REMOTE_MGMT_PARAMS_RECORD_CONFIG: return config_fields();
    case DSL_REMOTE_MGMT_PARAMS_RECORD_STATS: return stats_fields();
    default: return test_params_fields();
    }
}

// Matches the exact spelling, case included, and returns null for an unknown name. The result
// points into kStatsKinds and is not to be freed.
const StatsKind *find_stats_kind(std::string_view name) {
    for (const StatsKind &k : kStatsKinds)
        if (name == k.name) return &k;
    return nullptr;
}

// Used in the help of the stats command, so its text follows kStatsKinds by itself.
std::string stats_kind_names() {
    std::vector<std::string> names;
    for (const StatsKind &k : kStatsKinds) names.push_back(k.name);
    return dsltools::word_list(names);
}

// Names are the record's member names, as DSL_FIELD turns the member into the string. Commands
// look up literals such as "ModulationType" or "crc_ds" and dereference the result directly, so
// renaming such a member compiles here and fails there at run time.
const Field *find_field(std::span<const Field> fields, std::string_view name) {
    for (const Field &f : fields)
        if (name == f.name) return &f;
    return nullptr;
}

// The length is bounded by the field's size because a text that fills its array has no terminating
// zero: "VDSL" in four bytes still gives four characters. A field that begins with a zero byte
// gives an empty string.
std::string field_text(const uint8_t *record, const Field &f) {
    const char *p = reinterpret_cast<const char *>(record + f.offset);
    return std::string(p, strnlen(p, f.size));
}

// Reads four bytes whatever f.size says, so it is meant for U32 and S32 fields and not for Text.
// The kind decides how the bits are widened: 0xFFFFFFF6 is -10 as S32 and 4294967286 as U32.
int64_t field_number(const uint8_t *record, const Field &f) {
    uint32_t u;
    // Copied because the record comes as plain bytes; reading through a cast pointer would break
    // the aliasing rules.
    std::memcpy(&u, record + f.offset, sizeof u);
    return f.kind == Kind::S32 ? static_cast<int64_t>(static_cast<int32_t>(u)) : static_cast<int64_t>(u);
}

// Matches the first byte of a field exactly; an offset inside a field finds nothing and gives
// null.
const Field *field_at(std::span<const Field> fields, size_t offset) {
    for (const Field &f : fields)
        if (f.offset == offset) return &f;
    return nullptr;
}

// Slots are four bytes wide, so slot 3 starts at byte 12. The slot has to be below kStatsSlots, a
// bound that the caller keeps.
uint32_t slot_value(const DslTr69StatsRecord &r, unsigned slot) {
    uint32_t v;
    std::memcpy(&v, reinterpret_cast<const uint8_t *>(&r) + sizeof v * slot, sizeof v);
    return v;
}

// The hours lie in one row, day after day: with 24 hours to a day, hour 5 of day slot 2 is entry
// 53. The result is indexed by day slot and not by age; days_back turns a slot into an age.
std::vector<DaySums> week_by_day(const DslTr69WeekStatsRecord &week) {
    // The vector value-initialises its elements, so the sums start from zero.
    std::vector<DaySums> days(DSL_SHM_HISTORY_DAYS);
    for (unsigned d = 0; d < DSL_SHM_HISTORY_DAYS; ++d)
        for (unsigned h = 0; h < DSL_SHM_HISTORY_HOURS; ++h)
            for (unsigned s = 0; s < kStatsSlots; ++s)
                days[d].slot[s] += slot_value(week.hours[d * DSL_SHM_HISTORY_HOURS + h], s);
    return days;
}

// Treats the day slots as a ring. With 7 days, today in slot 2 and slot 5 asked for, (2 + 7 - 5) %
// 7 makes it 4 days back. Adding the number of days first keeps the unsigned subtraction from
// going below zero, and today may be a running count, as it is reduced first: 9 counts as 2.
unsigned days_back(unsigned slot, unsigned today) {
    return (today % DSL_SHM_HISTORY_DAYS + DSL_SHM_HISTORY_DAYS - slot) % DSL_SHM_HISTORY_DAYS;
}

// Today's own slot gives "today", and the slot of the example above gives "4 back".
std::string days_back_text(unsigned slot, unsigned today) {
    const unsigned back = days_back(slot, today);
    return back == 0 ? "today" : std::to_string(back) + " back";
}

}  // namespace dslrmgmt
