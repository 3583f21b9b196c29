/*
 * Turns binary records into text or JSON with the help of tables that give each field its name,
 * offset, size, kind and unit. A caller picks rows with select_fields, and the writers read the
 * bytes through field_text and field_number, so one pair of writers serves several record types.
 * The week statistics treat an hour's record as 17 counters of four bytes, addressed by slot
 * number, and add them up per day. The last parts put KPI result codes and ISP parameters into
 * words.
 */
#include "records.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "isp_fields.h"
#include "words.h"

namespace dslrmgmt {

namespace {

// Where a field lies comes from the record type itself.
#define DSL_FIELD(Record, f, kind, unit, tr098) \
    Field { #f, offsetof(Record, f), sizeof(Record::f), kind, unit, tr098 }

// clang-format off
constexpr Field kConfigFields[] = {
    DSL_FIELD(DslTr69ConfigRecord, ModulationType,     Kind::Text, "", true),
    DSL_FIELD(DslTr69ConfigRecord, StandardUsed,       Kind::Text, "", true),
    DSL_FIELD(DslTr69ConfigRecord, Value16,            Kind::U32,  "", false),
    DSL_FIELD(DslTr69ConfigRecord, Value20,            Kind::U32,  "", false),
    DSL_FIELD(DslTr69ConfigRecord, Value88x10,         Kind::S32,  "", false),
    DSL_FIELD(DslTr69ConfigRecord, Value64x10,         Kind::S32,  "", false),
    DSL_FIELD(DslTr69ConfigRecord, Value76x10,         Kind::S32,  "", false),
    DSL_FIELD(DslTr69ConfigRecord, Value52x10,         Kind::S32,  "", false),
    DSL_FIELD(DslTr69ConfigRecord, Value5436,          Kind::U32,  "", false),
    DSL_FIELD(DslTr69ConfigRecord, Value8,             Kind::U32,  "", false),
    DSL_FIELD(DslTr69ConfigRecord, Value12,            Kind::U32,  "", false),
    DSL_FIELD(DslTr69ConfigRecord, DataPath,           Kind::Text, "", true),
    DSL_FIELD(DslTr69ConfigRecord, ATUCVendor,         Kind::Text, "", true),
    DSL_FIELD(DslTr69ConfigRecord, ATUCCountry,        Kind::Text, "", true),
    DSL_FIELD(DslTr69ConfigRecord, Value4940,          Kind::U32,  "0.1 symbols", false),
    DSL_FIELD(DslTr69ConfigRecord, CurrentDayStart,    Kind::U32,  "s", true),
    DSL_FIELD(DslTr69ConfigRecord, TotalTime,          Kind::U32,  "s", false),
    DSL_FIELD(DslTr69ConfigRecord, DslMgrUptime,       Kind::U32,  "s", false),
    DSL_FIELD(DslTr69ConfigRecord, Value176Plus500,    Kind::S32,  "", false),
    DSL_FIELD(DslTr69ConfigRecord, Value180Plus500,    Kind::S32,  "", false),
    DSL_FIELD(DslTr69ConfigRecord, CurrentProfile,     Kind::Text, "", true),
    DSL_FIELD(DslTr69ConfigRecord, Sra5048,            Kind::U32,  "", false),
    DSL_FIELD(DslTr69ConfigRecord, Sra5044,            Kind::U32,  "", false),
    DSL_FIELD(DslTr69ConfigRecord, GvectType5472,      Kind::Text, "", false),
    DSL_FIELD(DslTr69ConfigRecord, GvectType5484,      Kind::Text, "", false),
    DSL_FIELD(DslTr69ConfigRecord, RtxType5520,        Kind::Text, "", false),
    DSL_FIELD(DslTr69ConfigRecord, RtxType5496,        Kind::Text, "", false),
    DSL_FIELD(DslTr69ConfigRecord, ATUCRevision,       Kind::Text, "", false),
    DSL_FIELD(DslTr69ConfigRecord, ATUCVersion,        Kind::Text, "", false),
    DSL_FIELD(DslTr69ConfigRecord, ATUCSerial,         Kind::Text, "", false),
    DSL_FIELD(DslTr69ConfigRecord, Text5304,           Kind::Text, "", false),
    DSL_FIELD(DslTr69ConfigRecord, Value5368,          Kind::U32,  "", false),
    DSL_FIELD(DslTr69ConfigRecord, Value156,           Kind::U32,  "", false),
    DSL_FIELD(DslTr69ConfigRecord, Value164,           Kind::U32,  "", false),
    DSL_FIELD(DslTr69ConfigRecord, Value172,           Kind::U32,  "", false),
    DSL_FIELD(DslTr69ConfigRecord, Value8x1000,        Kind::U32,  "", false),
    DSL_FIELD(DslTr69ConfigRecord, Value12x1000,       Kind::U32,  "", false),
    DSL_FIELD(DslTr69ConfigRecord, StandardsSupported, Kind::Text, "", true),
};

// The week code takes a field's slot number as its offset divided by four and loops over 17 slots,
// so these fields must stay four bytes wide and the loops must change along with the table. Row
// order is the output order when no names are given.
constexpr Field kStatsFields[] = {
    DSL_FIELD(DslTr69StatsRecord, stat0,  Kind::U32, "", false),
    DSL_FIELD(DslTr69StatsRecord, crc_us, Kind::U32, "", false),
    DSL_FIELD(DslTr69StatsRecord, crc_ds, Kind::U32, "", false),
    DSL_FIELD(DslTr69StatsRecord, stat3,  Kind::U32, "", false),
    DSL_FIELD(DslTr69StatsRecord, stat4,  Kind::U32, "", false),
    DSL_FIELD(DslTr69StatsRecord, stat5,  Kind::U32, "", false),
    DSL_FIELD(DslTr69StatsRecord, stat6,  Kind::U32, "", false),
    DSL_FIELD(DslTr69StatsRecord, stat7,  Kind::U32, "", false),
    DSL_FIELD(DslTr69StatsRecord, es_us,  Kind::U32, "s", false),
    DSL_FIELD(DslTr69StatsRecord, ses_us, Kind::U32, "s", false),
    DSL_FIELD(DslTr69StatsRecord, es_ds,  Kind::U32, "s", false),
    DSL_FIELD(DslTr69StatsRecord, ses_ds, Kind::U32, "s", false),
    DSL_FIELD(DslTr69StatsRecord, stat12, Kind::U32, "", false),
    DSL_FIELD(DslTr69StatsRecord, stat13, Kind::U32, "", false),
    DSL_FIELD(DslTr69StatsRecord, resync, Kind::U32, "", false),
    DSL_FIELD(DslTr69StatsRecord, stat15, Kind::U32, "", false),
    DSL_FIELD(DslTr69StatsRecord, stat16, Kind::U32, "", false),
};

// Units as TR-098 gives them for these parameters.
constexpr Field kTestParamsFields[] = {
    DSL_FIELD(DslTr69TestParamsRecord, HLOGpsds, Kind::Text, "", true),
    DSL_FIELD(DslTr69TestParamsRecord, HLOGpsus, Kind::Text, "", true),
    DSL_FIELD(DslTr69TestParamsRecord, HLOGMTds, Kind::U32,  "symbols", true),
    DSL_FIELD(DslTr69TestParamsRecord, HLOGMTus, Kind::U32,  "symbols", true),
    DSL_FIELD(DslTr69TestParamsRecord, QLNpsds,  Kind::Text, "", true),
    DSL_FIELD(DslTr69TestParamsRecord, QLNpsus,  Kind::Text, "", true),
    DSL_FIELD(DslTr69TestParamsRecord, QLNMTds,  Kind::U32,  "symbols", true),
    DSL_FIELD(DslTr69TestParamsRecord, QLNMTus,  Kind::U32,  "symbols", true),
    DSL_FIELD(DslTr69TestParamsRecord, SNRpsds,  Kind::Text, "", true),
    DSL_FIELD(DslTr69TestParamsRecord, SNRpsus,  Kind::Text, "", true),
    DSL_FIELD(DslTr69TestParamsRecord, SNRMTds,  Kind::U32,  "symbols", true),
    DSL_FIELD(DslTr69TestParamsRecord, SNRMTus,  Kind::U32,  "symbols", true),
    DSL_FIELD(DslTr69TestParamsRecord, LATNds,   Kind::Text, "0.1 dB", true),
    DSL_FIELD(DslTr69TestParamsRecord, LATNus,   Kind::Text, "0.1 dB", true),
    DSL_FIELD(DslTr69TestParamsRecord, SATNds,   Kind::Text, "0.1 dB", true),
    DSL_FIELD(DslTr69TestParamsRecord, SATNus,   Kind::Text, "0.1 dB", true),
    DSL_FIELD(DslTr69TestParamsRecord, HLOGGds,  Kind::U32,  "sub-carriers", true),
    DSL_FIELD(DslTr69TestParamsRecord, HLOGGus,  Kind::U32,  "sub-carriers", true),
    DSL_FIELD(DslTr69TestParamsRecord, QLNGds,   Kind::U32,  "sub-carriers", true),
    DSL_FIELD(DslTr69TestParamsRecord, QLNGus,   Kind::U32,  "sub-carriers", true),
    DSL_FIELD(DslTr69TestParamsRecord, SNRGds,   Kind::U32,  "sub-carriers", true),
    DSL_FIELD(DslTr69TestParamsRecord, SNRGus,   Kind::U32,  "sub-carriers", true),
};
// clang-format on

#undef DSL_FIELD

// The text form of one value, without its unit. Control bytes are replaced here because the result
// goes out as plain text; write_json reads the field directly and passes on the whole, unchanged
// string.
std::string display(const uint8_t *record, const Field &f, bool full_lists) {
    if (f.kind != Kind::Text) return std::to_string(field_number(record, f));
    std::string s = printable(field_text(record, f));
    return full_lists ? s : shorten_list(s);
}

}  // namespace

// Cuts a long comma list after its twelfth value and adds the total, so 512 values end in ",...
// (512 values)". Strings of up to 72 characters come back whole, and so does a longer text with
// fewer than twelve commas, such as a plain sentence.
std::string shorten_list(const std::string &s) {
    constexpr size_t kShown = 12;
    if (s.size() <= 72) return s;
    size_t count = static_cast<size_t>(std::count(s.begin(), s.end(), ',')) + 1;
    size_t pos = 0;
    // Moves pos to the twelfth comma, so that the part before it holds twelve values. The loop
    // must stop at npos: npos + 1 wraps to 0 and the search would start again from the front.
    for (size_t i = 0; i < kShown && pos != std::string::npos; ++i) pos = s.find(',', pos + 1);
    if (pos == std::string::npos) return s;
    return s.substr(0, pos) + ",... (" + std::to_string(count) + " values)";
}

// Works on its own copy and keeps the length. Anything but printable ASCII turns into '?', byte by
// byte, which includes tabs, newlines and UTF-8 sequences.
std::string printable(std::string s) {
    for (char &c : s) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x7f) c = '?';
    }
    return s;
}

// The spans refer to constant tables that live as long as the program, so pointers to their rows
// stay valid after the call.
std::span<const Field> config_fields() { return kConfigFields; }
std::span<const Field> stats_fields() { return kStatsFields; }
std::span<const Field> test_params_fields() { return kTestParamsFields; }

const StatsKind *find_stats_kind(std::string_view name) {
    for (const StatsKind &k : kStatsKinds)
        if (name == k.name) return &k;
    return nullptr;
}

std::string stats_kind_names() {
    std::vector<std::string> names;
    for (const StatsKind &k : kStatsKinds) names.push_back(k.name);
    return dsltools::word_list(names);
}

// The pointers lead into the caller's table, which must outlive the result.
std::vector<const Field *> all_fields(std::span<const Field> fields) {
    std::vector<const Field *> out;
    for (const Field &f : fields) out.push_back(&f);
    return out;
}

// An exact, case-sensitive match; null when no row has the name.
const Field *find_field(std::span<const Field> fields, std::string_view name) {
    for (const Field &f : fields)
        if (name == f.name) return &f;
    return nullptr;
}

// Resolves names to table rows in the order asked for, and a name given twice is selected twice.
// No names at all means the whole table.
bool select_fields(std::span<const Field> fields, const std::vector<std::string> &names,
                   std::vector<const Field *> *out, std::string *unknown) {
    if (names.empty()) {
        *out = all_fields(fields);
        return true;
    }
    out->clear();
    for (const std::string &n : names) {
        const Field *f = find_field(fields, n);
        if (!f) {
            *unknown = n;
            // Stops at the first unknown name. By then the output already holds the rows found
            // before it, so it is a full selection only when the result is true.
            return false;
        }
        out->push_back(f);
    }
    return true;
}

std::string field_text(const uint8_t *record, const Field &f) {
    const char *p = reinterpret_cast<const char *>(record + f.offset);
    // The length is bounded by the field, because text that fills it to the last byte has no
    // terminating zero and a plain string copy would run on into the next field.
    return std::string(p, strnlen(p, f.size));
}

// Reads four bytes in the machine's own byte order, so it suits the U32 and S32 kinds; callers
// check for Text first.
int64_t field_number(const uint8_t *record, const Field &f) {
    uint32_t u;
    // Copying the bytes works at any alignment, which a cast pointer into the record would not.
    std::memcpy(&u, record + f.offset, sizeof u);
    // The signed kind must go through int32_t before widening: the bytes 0xFFFFFFF6 give -10 as
    // S32 and 4294967286 as U32. The 64-bit result has room for both.
    return f.kind == Kind::S32 ? static_cast<int64_t>(static_cast<int32_t>(u)) : static_cast<int64_t>(u);
}

void write_text(std::ostream &out, const uint8_t *record, const std::vector<const Field *> &fields,
                const TextStyle &style) {
    // A single field in bare style is printed as its value alone, without name or unit, and a list
    // comes out in full whatever full_lists says. With several fields the style has no effect and
    // the table below is written.
    if (style.bare && fields.size() == 1) {
        out << display(record, *fields[0], true) << "\n";
        return;
    }
    // The longest selected name sets the column: next to HLOGpsds with 8 letters, LATNds with 6
    // gets four spaces instead of two, so both values start in the same place.
    size_t width = 0;
    for (const Field *f : fields) width = std::max(width, std::strlen(f->name));
    for (const Field *f : fields) {
        std::string v = display(record, *f, style.full_lists);
        out << "  " << f->name;
        // An empty value leaves the name alone on its line, with no trailing spaces and no unit.
        if (!v.empty()) out << std::string(width - std::strlen(f->name) + 2, ' ') << v;
        if (*f->unit && !v.empty()) out << " " << f->unit;
        out << "\n";
    }
}

// Writes one map with the field names as keys. Lists are not shortened, and units are left out.
void write_json(dsltools::json::Writer &w, const uint8_t *record, const std::vector<const Field *> &fields) {
    w.open_map();
    for (const Field *f : fields) {
        w.key(f->name);
        if (f->kind == Kind::Text)
            w.string(field_text(record, *f));
        else
            w.integer(field_number(record, *f));
    }
    w.close_map();
}

// ---- week statistics ----------------------------------------------------------------------

const char *const kWeekColumns[7] = {"crc_us", "crc_ds", "es_us", "es_ds", "ses_us", "ses_ds", "resync"};

namespace {

// Reads a counter by its position instead of its name, which lets the loops below cover the whole
// record. The slot must be below 17, or the read leaves the record.
uint32_t slot_value(const DslTr69StatsRecord &r, unsigned slot) {
    uint32_t v;
    std::memcpy(&v, reinterpret_cast<const uint8_t *>(&r) + 4 * slot, sizeof v);
    return v;
}

unsigned slot_of(const char *name) {
    // The result is used without a null check, so the name must be in the statistics table. The
    // callers pass names from kWeekColumns, and a new column there needs a row in the table.
    const Field *f = find_field(kStatsFields, name);
    return static_cast<unsigned>(f->offset / 4);
}

// A column as wide as its name, and at least 10.
int column_width(const SlotNames &names, const char *column) {
    // Ten digits hold the largest 32-bit counter, 4294967295. A day's sum can be longer; printf
    // then widens the cell instead of cutting the number. The cast is there because a width given
    // by '*' must be an int.
    return static_cast<int>(std::max<size_t>(10, names.slot[slot_of(column)].size()));
}

// Prints one line for a day or an hour. The array is indexed by slot number, not by column, and
// slot_of picks the seven shown. The widths here must match the header line of write_week_text.
void week_row(std::ostream &out, const char *label, unsigned slot, unsigned today, const uint64_t *slots,
              const SlotNames &names) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "  %-8s %9s", label, days_back_text(slot, today).c_str());
    out << buf;
    for (const char *c : kWeekColumns) {
        std::snprintf(buf, sizeof buf, " %*" PRIu64, column_width(names, c), slots[slot_of(c)]);
        out << buf;
    }
    out << "\n";
}

}  // namespace

unsigned days_back(unsigned slot, unsigned today) {
    // The days form a ring, so slots after today's belong to the previous round: with seven slots
    // and today in slot 2, slot 5 is (2 + 7 - 5) % 7 = 4 days back. The length is added before
    // subtracting to keep the unsigned result from wrapping. today may be a running day count, but
    // slot must already be within the ring.
    return (today % DSL_SHM_HISTORY_DAYS + DSL_SHM_HISTORY_DAYS - slot) % DSL_SHM_HISTORY_DAYS;
}

std::string days_back_text(unsigned slot, unsigned today) {
    const unsigned back = days_back(slot, today);
    return back == 0 ? "today" : std::to_string(back) + " back";
}

SlotNames record_slot_names() {
    SlotNames n;
    // Stored by slot number, so the order of the table rows does not matter.
    for (const Field &f : kStatsFields) n.slot[f.offset / 4] = f.name;
    return n;
}

// Adds up the hours of each day slot. The result is in slot order, not by age; days_back gives the
// age of an entry.
std::vector<DaySums> week_by_day(const DslTr69WeekStatsRecord &week) {
    // The vector value-initialises its elements, so the sums start at zero.
    std::vector<DaySums> days(DSL_SHM_HISTORY_DAYS);
    for (unsigned d = 0; d < DSL_SHM_HISTORY_DAYS; ++d)
        for (unsigned h = 0; h < DSL_SHM_HISTORY_HOURS; ++h)
            for (unsigned s = 0; s < 17; ++s) days[d].slot[s] += slot_value(week.hours[d * DSL_SHM_HISTORY_HOURS + h], s);
    return days;
}

// Writes a header and then either a row per hour or a row per day, not both. It shows the seven
// columns of kWeekColumns; write_week_json gives the other named slots as well.
void write_week_text(std::ostream &out, const DslTr69WeekStatsRecord &week, bool hours, const SlotNames &names,
                     unsigned today) {
    char buf[96];
    out << "  " << (hours ? "day/hour" : "day slot") << " days back";
    for (const char *c : kWeekColumns) {
        std::snprintf(buf, sizeof buf, " %*s", column_width(names, c), names.slot[slot_of(c)].c_str());
        out << buf;
    }
    out << "\n";
    if (hours) {
        for (unsigned d = 0; d < DSL_SHM_HISTORY_DAYS; ++d) {
            for (unsigned h = 0; h < DSL_SHM_HISTORY_HOURS; ++h) {
                // Widened to 64 bits so that hours and day sums can share week_row.
                uint64_t slots[17];
                const DslTr69StatsRecord &r = week.hours[d * DSL_SHM_HISTORY_HOURS + h];
                for (unsigned s = 0; s < 17; ++s) slots[s] = slot_value(r, s);
                // Gives labels such as 3/07 for hour slot 7 of day slot 3. The label may sit in
                // buf during the call, since week_row formats into a buffer of its own.
                std::snprintf(buf, sizeof buf, "%u/%02u", d, h);
                week_row(out, buf, d, today, slots, names);
            }
        }
        return;
    }
    std::vector<DaySums> days = week_by_day(week);
    for (unsigned d = 0; d < days.size(); ++d) week_row(out, std::to_string(d).c_str(), d, today, days[d].slot, names);
}

// Writes the day sums in either case and, when hours is set, a second array with the single hours.
// A slot whose name is empty is left out of both.
void write_week_json(dsltools::json::Writer &w, const DslTr69WeekStatsRecord &week, bool hours,
                     const SlotNames &names, unsigned today) {
    w.open_map();
    // Reduced to the ring in the same way as in days_back, so that it can be compared with the
    // day_slot values.
    w.key("today_slot").integer(today % DSL_SHM_HISTORY_DAYS);
    w.key("days").open_array();
    std::vector<DaySums> days = week_by_day(week);
    for (unsigned d = 0; d < days.size(); ++d) {
        w.open_map().key("day_slot").integer(d).key("days_back").integer(days_back(d, today));
        for (unsigned slot = 0; slot < 17; ++slot)
            if (!names.slot[slot].empty()) w.key(names.slot[slot]).integer(static_cast<long long>(days[d].slot[slot]));
        w.close_map();
    }
    w.close_array();
    if (hours) {
        w.key("hours").open_array();
        // One flat list: an hour's entry repeats its day slot and age, so it can be read without
        // the entries around it.
        for (unsigned d = 0; d < DSL_SHM_HISTORY_DAYS; ++d) {
            for (unsigned h = 0; h < DSL_SHM_HISTORY_HOURS; ++h) {
                const DslTr69StatsRecord &r = week.hours[d * DSL_SHM_HISTORY_HOURS + h];
                w.open_map().key("day_slot").integer(d).key("days_back").integer(days_back(d, today));
                w.key("hour_slot").integer(h);
                for (unsigned slot = 0; slot < 17; ++slot)
                    if (!names.slot[slot].empty()) w.key(names.slot[slot]).integer(slot_value(r, slot));
                w.close_map();
            }
        }
        w.close_array();
    }
    w.close_map();
}

// ---- KPI result codes ------------------------------------------------------------------------------

namespace {

// bit is a mask that is tested with '&', not a bit number.
struct KpiBit {
    uint32_t bit;
    const char *meaning;
};

// What went wrong first comes first: the building, then the sending.
constexpr KpiBit kKpiBits[] = {
    {DSL_REMOTE_MGMT_KPI_ERR_STEP, "a block of the document failed (see its err_function and err_line)"},
    {DSL_REMOTE_MGMT_KPI_ERR_NO_GENERATOR, "the JSON generator was not allocated"},
    {DSL_REMOTE_MGMT_KPI_ERR_PRINT_CALLBACK, "the JSON generator refused the print callback"},
    {DSL_REMOTE_MGMT_KPI_ERR_BEAUTIFY, "the JSON generator refused compact output"},
    {DSL_REMOTE_MGMT_KPI_ERR_GEN_KEYS_MUST_BE_STRINGS, "a generator call failed: keys must be strings"},
    {DSL_REMOTE_MGMT_KPI_ERR_GEN_MAX_DEPTH_EXCEEDED, "a generator call failed: maximum depth exceeded"},
    {DSL_REMOTE_MGMT_KPI_ERR_GEN_IN_ERROR_STATE, "a generator call failed: the generator is in its error state"},
    {DSL_REMOTE_MGMT_KPI_ERR_GEN_GENERATION_COMPLETE, "a generator call failed: the document was already complete"},
    {DSL_REMOTE_MGMT_KPI_ERR_GEN_INVALID_NUMBER, "a generator call failed: an invalid number"},
    {DSL_REMOTE_MGMT_KPI_ERR_GEN_NO_BUF, "a generator call failed: no buffer"},
    {DSL_REMOTE_MGMT_KPI_ERR_GEN_INVALID_STRING, "a generator call failed: an invalid string"},
    {DSL_REMOTE_MGMT_KPI_ERR_OVERFLOW, "the document did not fit into the library's 4096-byte buffer"},
    {DSL_REMOTE_MGMT_KPI_ERR_NO_CHANNEL, "no KPI channel is open, so nothing was sent"},
    {DSL_REMOTE_MGMT_KPI_ERR_SEND, "the IPC message call failed"},
};

}  // namespace

// Goes through uint32_t to show the bit pattern of a negative code: -1 prints as 0xFFFFFFFF.
// Leading zeros keep the width at eight digits.
std::string kpi_code_text(int32_t code) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08" PRIX32, static_cast<uint32_t>(code));
    return buf;
}

// The order of the tests matters: whole-code cases come first, and the remaining positive codes
// are read as a set of bits that can name several causes.
std::string kpi_reason(int32_t code) {
    if (code == DSL_REMOTE_MGMT_KPI_OK) return "sent";
    // Applies when this is the sole bit set, which means that the building went well. Together
    // with other bits it is reported from the table.
    if (code == DSL_REMOTE_MGMT_KPI_ERR_NO_CHANNEL) return "no KPI channel is open, so the document was built and not sent";
    // Must come before the loop: a negative number such as -1 has its bits set throughout and
    // would be listed as every error at once.
    if (code < 0) return "the IPC message call failed: the bus or the receiver KPI is not there";
    std::string s;
    uint32_t rest = static_cast<uint32_t>(code);
    for (const KpiBit &b : kKpiBits) {
        if (!(rest & b.bit)) continue;
        s += (s.empty() ? "" : "; ") + std::string(b.meaning);
        // Known bits are removed one by one, so that what is left after the loop is unknown and
        // gets printed as a hex number instead of being lost.
        rest &= ~b.bit;
    }
    if (rest) s += (s.empty() ? "" : "; ") + std::string("bits ") + kpi_code_text(static_cast<int32_t>(rest)) + " unknown";
    return s;
}

// ---- ISP parameters ------------------------------------------------------------------------------

std::string isp_meaning(const linemodel::IspField &f, uint32_t v) {
    // Has room for the longest text with a ten-digit number in it. The field is recognised by its
    // member pointer, so a changed display name does not affect the choice.
    char buf[80];
    if (f.member == &DslIspParameters::ctl_bits) {
        std::snprintf(buf, sizeof buf, "0x%08" PRIX32, v);
    } else if (f.member == &DslIspParameters::ds_margin_offset) {
        // The value is stored unsigned but read as a signed number of tenths: 30 gives +3.0 dB,
        // and 4294967276, which is -20 as int32_t, gives -2.0 dB.
        std::snprintf(buf, sizeof buf, "%+.1f dB on the downstream target noise margin",
                      static_cast<int32_t>(v) / 10.0);
    } else if (f.member == &DslIspParameters::ds_inp) {
        std::snprintf(buf, sizeof buf, "downstream impulse-noise protection of %" PRIu32 " symbols", v);
    } else if (f.member == &DslIspParameters::rfi_mode) {
        std::snprintf(buf, sizeof buf, "RFI notching %s", v ? "on" : "off");
    } else {
        // No explanation for the other fields; write_isp_text then prints the number without
        // brackets.
        return "";
    }
    return buf;
}

void write_isp_text(std::ostream &out, const DslIspParameters &p) {
    for (const linemodel::IspField &f : linemodel::kIspFields) {
        // The table holds pointers to members, so this one loop reads each listed parameter from
        // the struct.
        const uint32_t v = p.*f.member;
        const std::string meaning = isp_meaning(f, v);
        char buf[64];
        // The raw number is printed as unsigned, so a negative margin offset looks huge here and
        // the text in brackets shows its signed meaning.
        std::snprintf(buf, sizeof buf, "  %-17s %" PRIu32, f.name, v);
        out << buf << (meaning.empty() ? "" : " (" + meaning + ")") << "\n";
    }
}

// Gives the stored numbers without the explanations of isp_meaning, so a reader must apply units
// such as tenths of a dB itself.
void write_isp_json(dsltools::json::Writer &w, const DslIspParameters &p) {
    w.open_map();
    for (const linemodel::IspField &f : linemodel::kIspFields) w.key(f.name).integer(p.*f.member);
    w.close_map();
}

}  // namespace dslrmgmt
