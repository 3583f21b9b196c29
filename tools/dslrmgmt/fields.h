// The records as the library fills them, field by field: the records' own
// names, where each field lies (taken from the record types), its kind and
// the unit of its number, and the week of statistics by day slot.
#ifndef DSLRMGMT_FIELDS_H
#define DSLRMGMT_FIELDS_H

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dslremotemgmt.h"

namespace dslrmgmt {

enum class Kind { Text, U32, S32 };

// One field of a record, by the record's own name.
struct Field {
    const char *name;
    size_t offset;
    size_t size;
    Kind kind;
    const char *unit;  // what one of its numbers counts; "" when not known
};

std::span<const Field> config_fields();
std::span<const Field> stats_fields();
std::span<const Field> test_params_fields();
// The fields of a record kind of the data-model layer
// (DSL_REMOTE_MGMT_PARAMS_RECORD_*); the test parameters' for any other.
std::span<const Field> fields_of(uint8_t record);

// The statistics record's 32-bit slots, one per counter.
inline constexpr unsigned kStatsSlots = sizeof(DslTr69StatsRecord) / sizeof(uint32_t);
static_assert(sizeof(DslTr69StatsRecord) == kStatsSlots * sizeof(uint32_t), "the statistics record is whole slots");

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

// The TR-098 object a record carries, for the headings of --raw.
constexpr const char *kConfigObject = "WANDSLInterfaceConfig";
constexpr const char *kTestParamsObject = "WANDSLInterfaceConfig.TestParams";

const Field *find_field(std::span<const Field> fields, std::string_view name);
// The field that lies at an offset, or null.
const Field *field_at(std::span<const Field> fields, size_t offset);

// A text field up to its terminator or its end (CurrentProfile may fill all
// of its bytes).
std::string field_text(const uint8_t *record, const Field &f);
int64_t field_number(const uint8_t *record, const Field &f);

// The week record by day slot: each slot of the statistics record summed
// over the slot's 24 hours.
struct DaySums {
    uint64_t slot[kStatsSlots] = {};
};
std::vector<DaySums> week_by_day(const DslTr69WeekStatsRecord &week);
// One slot of a statistics record.
uint32_t slot_value(const DslTr69StatsRecord &r, unsigned slot);

// How many days before today a day slot holds, with `today` the current
// day's slot (the port block's day index; the KPI document's day k is k days
// back): 0 for today; "today", "2 back".
unsigned days_back(unsigned slot, unsigned today);
std::string days_back_text(unsigned slot, unsigned today);

// A long comma list cut for reading: its first values and the count.
std::string shorten_list(const std::string &s);
// Bytes outside printable ASCII as '?', for a terminal.
std::string printable(std::string s);

}  // namespace dslrmgmt

#endif
