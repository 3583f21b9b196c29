// The records as the agent gets them, field by field: names, types and
// units, and their text and JSON forms.
#ifndef DSLRMGMT_RECORDS_H
#define DSLRMGMT_RECORDS_H

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dslremotemgmt.h"
#include "isp_fields.h"
#include "json.h"

namespace dslrmgmt {

enum class Kind { Text, U32, S32 };

// One field of a record. Fields that carry a TR-098 parameter have its name
// (WANDSLInterfaceConfig, its Stats and TestParams objects); the others
// have the record's field name.
struct Field {
    const char *name;
    size_t offset;
    size_t size;
    Kind kind;
    const char *unit;  // "" when not known
    bool tr098;        // the name is a TR-098 parameter name
};

std::span<const Field> config_fields();
std::span<const Field> stats_fields();
std::span<const Field> test_params_fields();

// The statistics records the library fills, one per statistics type.
struct StatsKind {
    const char *name;     // the command's word and the JSON key
    uint32_t type;        // the getter's statistics type
    const char *heading;  // the TR-098 object, or what the record holds
    const char *object;   // the models' object below the line's ("Stats.Total"); "" for the week
};

inline constexpr StatsKind kStatsKinds[] = {
    {"total", DSL_STATS_TYPE_TOTAL, "WANDSLInterfaceConfig.Stats.Total", "Stats.Total"},
    {"showtime", DSL_STATS_TYPE_SHOWTIME, "WANDSLInterfaceConfig.Stats.Showtime", "Stats.Showtime"},
    {"currentday", DSL_STATS_TYPE_CURRENT_DAY, "WANDSLInterfaceConfig.Stats.CurrentDay", "Stats.CurrentDay"},
    {"week", DSL_STATS_TYPE_WEEK, "Statistics over the week's 168 hours", ""},
};

const StatsKind *find_stats_kind(std::string_view name);
// "total, showtime, currentday or week".
std::string stats_kind_names();

// The TR-098 object a record carries, for headings.
constexpr const char *kConfigObject = "WANDSLInterfaceConfig";
constexpr const char *kTestParamsObject = "WANDSLInterfaceConfig.TestParams";

const Field *find_field(std::span<const Field> fields, std::string_view name);
// Every field of a table, in its order.
std::vector<const Field *> all_fields(std::span<const Field> fields);
// The fields named, in the order named; all of them when `names` is empty.
// False with the first unknown name in *unknown.
bool select_fields(std::span<const Field> fields, const std::vector<std::string> &names,
                   std::vector<const Field *> *out, std::string *unknown);

// A text field up to its terminator or its end (CurrentProfile may fill all
// of its bytes).
std::string field_text(const uint8_t *record, const Field &f);
int64_t field_number(const uint8_t *record, const Field &f);

struct TextStyle {
    bool full_lists = false;  // print long comma lists whole
    bool bare = false;        // one field: its value alone, for scripts
};

void write_text(std::ostream &out, const uint8_t *record, const std::vector<const Field *> &fields,
                const TextStyle &style);
void write_json(dsltools::json::Writer &w, const uint8_t *record, const std::vector<const Field *> &fields);

// The week record by day slot: each slot of the statistics record summed
// over the slot's 24 hours.
struct DaySums {
    uint64_t slot[17] = {};
};
std::vector<DaySums> week_by_day(const DslTr69WeekStatsRecord &week);

// The statistics counters shown in the week tables.
extern const char *const kWeekColumns[7];

// What the week views call each of the statistics record's 17 slots: the
// record's own names, or a data model's (model.h); an empty name leaves the
// slot out of the JSON form.
struct SlotNames {
    std::string slot[17];
};
SlotNames record_slot_names();

// How many days before today a day slot holds, with `today` the current
// day's slot (the port block's day index; the KPI document's day k is k days
// back): "today", "2 back".
unsigned days_back(unsigned slot, unsigned today);
std::string days_back_text(unsigned slot, unsigned today);

// Each row with the days back of its slot; JSON: "today_slot", and
// "days_back" beside each "day_slot".
void write_week_text(std::ostream &out, const DslTr69WeekStatsRecord &week, bool hours, const SlotNames &names,
                     unsigned today);
void write_week_json(dsltools::json::Writer &w, const DslTr69WeekStatsRecord &week, bool hours,
                     const SlotNames &names, unsigned today);

// A long comma list cut for reading: its first values and the count.
std::string shorten_list(const std::string &s);
// Bytes outside printable ASCII as '?', for a terminal.
std::string printable(std::string s);

// What a KPI result code means, in words: "sent" for 0, and for anything
// else each of its bits, or the failed message call of a negative code.
std::string kpi_reason(int32_t code);
// The code as eight hex digits, as the library's log shows it.
std::string kpi_code_text(int32_t code);

// What a value means to the DSL manager, as the simulated one reads it
// (ds_margin_offset is signed tenths of a dB); ctl_bits in hex; empty where
// it reads nothing into the value.
std::string isp_meaning(const linemodel::IspField &f, uint32_t v);
// "  NAME  VALUE (MEANING)" for each of the five.
void write_isp_text(std::ostream &out, const DslIspParameters &p);
void write_isp_json(dsltools::json::Writer &w, const DslIspParameters &p);

}  // namespace dslrmgmt

#endif
