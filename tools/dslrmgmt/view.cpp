/*
 * Presents DSL records in the words of a chosen vocabulary, the record's own field names or a data
 * model's, as text or JSON. A RecordView turns the vocabulary and a record kind into cells, each
 * pairing a label with a record field, a model row or both; selection narrows the cells and the
 * writers walk them. Record bytes are passed to each call and not kept, so one view can show many
 * records of its kind. The week writers use a view for its labels alone, map these onto the
 * statistics record's slots, and send day sums and single hours through the same helpers.
 */
#include "view.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace dslrmgmt {
namespace {

const uint8_t *bytes(const void *record) { return static_cast<const uint8_t *>(record); }

}  // namespace

// A line that is not up returns at once, with standard and profile left at their defaults. For a
// line that is up, both come from the TR-098 table, whichever vocabulary the caller shows.
LineState line_state(const DslTr69ConfigRecord &cfg) {
    LineState l;
    l.up = dsl_remote_mgmt_params_line_up(&cfg) != 0;
    if (!l.up) return l;
    // The models' standard and profile, as the layer serves them.
    uint32_t n = 0;
    const DslRemoteMgmtParamsRow *rows = dsl_remote_mgmt_params_get_table(DSL_REMOTE_MGMT_PARAMS_TR098, &n);
    for (uint32_t i = 0; i < n; ++i) {
        // The standard's row must match by conversion and by name, while the profile's is known by
        // its conversion alone, so the last such row would win.
        if (rows[i].convert == DSL_REMOTE_MGMT_PARAMS_STANDARD && std::strcmp(rows[i].name, "StandardUsed") == 0)
            l.standard = model::value_of(&cfg, rows[i], &cfg, sizeof cfg);
        if (rows[i].convert == DSL_REMOTE_MGMT_PARAMS_PROFILE)
            l.profile = model::value_of(&cfg, rows[i], &cfg, sizeof cfg);
    }
    return l;
}

std::string line_label(const LineState &l) {
    if (!l.up) return "not trained";
    return printable(l.standard) + (l.profile.empty() ? "" : ", profile " + printable(l.profile));
}

// The strings go out as they are held, without the '?' replacement that line_label applies for a
// terminal.
void write_line_json(dsltools::json::Writer &w, const LineState &l) {
    w.open_map().key("trained").boolean(l.up);
    w.key("standard").string(l.standard).key("profile").string(l.profile);
    w.close_map();
}

// Fills the cells in table order. A raw cell has a field and no row; a model cell has a row, and a
// field only where field_at finds one at the row's offset. The other methods rely on this: without
// a row they use the field unchecked, and with a row they test the field before using it.
RecordView::RecordView(const Vocabulary &v, uint8_t record, uint32_t statsType) : vocab_(v), record_(record) {
    const std::span<const Field> fields = fields_of(record);
    if (v.raw) {
        // The loop variable is a reference, so the cell's pointer leads into the field table
        // itself and not to a copy that ends with the loop.
        for (const Field &f : fields) cells_.push_back({f.name, &f, nullptr});
        return;
    }
    for (const model::Entry &e : model::entries(v.model, record, statsType, v.fast_line))
        cells_.push_back({e.label, field_at(fields, e.row->offset), e.row});
}

// Narrows the view to the names given, in their order; a name given twice yields two cells. The
// new list is built aside, so an unknown name leaves the view as it was. A later call searches
// only what an earlier one kept.
bool RecordView::select(const std::vector<std::string> &names, std::string *unknown) {
    if (names.empty()) return true;
    std::vector<Cell> chosen;
    for (const std::string &n : names) {
        auto named = [&](const Cell &c) {
            if (n == c.label) return true;
            if (vocab_.raw) return false;
            // With a model vocabulary "A.B" is also found as "B", or by the record field's name.
            // In a label without a dot, rfind gives npos, and adding 1 wraps to 0, so the whole
            // label is compared. The first cell that matches in table order is taken.
            return n == c.label.substr(c.label.rfind('.') + 1) || (c.field && n == c.field->name);
        };
        auto it = std::find_if(cells_.begin(), cells_.end(), named);
        if (it == cells_.end()) {
            *unknown = n;
            return false;
        }
        chosen.push_back(*it);
    }
    cells_ = std::move(chosen);
    return true;
}

// The pointer leads into the view's own list, so a later select with names makes it invalid.
const Cell *RecordView::at(size_t offset) const {
    for (const Cell &c : cells_)
        if (c.field && c.field->offset == offset) return &c;
    return nullptr;
}

const DslTr69ConfigRecord *RecordView::line_of(const void *record, size_t size) const {
    if (vocab_.line) return vocab_.line;
    // The size check keeps a shorter buffer from being read as a whole configuration record.
    if (record_ == DSL_REMOTE_MGMT_PARAMS_RECORD_CONFIG && size >= sizeof(DslTr69ConfigRecord))
        return static_cast<const DslTr69ConfigRecord *>(record);
    // A port's views are built with its line (port_vocabulary); only a
    // record shown on its own has none, and is formatted as a line that is up.
    return nullptr;
}

std::string RecordView::value(const Cell &c, const void *record, size_t size) const {
    if (c.row) return model::value_of(line_of(record, size), *c.row, record, size);
    if (c.field->kind == Kind::Text) return field_text(bytes(record), *c.field);
    return std::to_string(field_number(bytes(record), *c.field));
}

long long RecordView::number(const Cell &c, const void *record, size_t size) const {
    if (!c.row) return field_number(bytes(record), *c.field);
    // A model value exists only as text, so its leading number is parsed back: "12,15" gives 12,
    // and text that starts with no number gives 0.
    return std::strtoll(value(c, record, size).c_str(), nullptr, 10);
}

// The form for people: value() gives the plain text, which is then scaled, decoded or cut here.
// JSON and bare output take value() directly and so keep the unscaled figures.
std::string RecordView::shown(const Cell &c, const void *record, size_t size, bool full) const {
    const std::string v = printable(value(c, record, size));
    if (!c.row) {
        // The record's own: a text cut unless full, a number as it is, then its unit.
        const std::string s = c.field->kind == Kind::Text && !full ? shorten_list(v) : v;
        return s.empty() || !*c.field->unit ? s : s + " " + c.field->unit;
    }
    const DslTr69ConfigRecord *line = line_of(record, size);
    // Applies only when the line's state is known; with no line at hand the measurement is
    // formatted like other values.
    if (line && model::is_measurement(*c.row) && !dsl_remote_mgmt_params_line_up(line)) return "not available";
    const char *units = model::units_for_people(*c.row);
    std::string scaled = model::for_people(v, units);
    const model::GroupCodes *g = c.field ? model::group_codes(c.field->name) : nullptr;
    if (!g && c.row->list && c.row->convert == DSL_REMOTE_MGMT_PARAMS_ATTENUATION) g = &model::kBandAttenuation;
    if (g) {
        // Decoding starts again from the unscaled text, since the group codes describe the values
        // as the record holds them. The unit changes with it, as the cut below depends on whether
        // there is one.
        scaled = model::decoded_list(*g, v);
        units = g->units;
    }
    if (!c.row->list || full) return scaled;
    // A long list is cut before its unit, which stays.
    if (!units) return shorten_list(scaled);
    // Splits at the last space, which stays with the unit: "1,2,3 dB" becomes "1,2,3" and " dB",
    // and only the first part is shortened.
    const size_t sp = scaled.rfind(' ');
    return shorten_list(scaled.substr(0, sp)) + scaled.substr(sp);
}

void RecordView::write_text(std::ostream &out, const void *record, size_t size, const TextStyle &style) const {
    // Bare output needs exactly one cell; with more, the style is ignored and labels are printed.
    if (style.bare && cells_.size() == 1) {
        out << printable(value(cells_[0], record, size)) << "\n";
        return;
    }
    size_t width = 0;
    for (const Cell &c : cells_) width = std::max(width, c.label.size());
    for (const Cell &c : cells_) {
        const std::string v = shown(c, record, size, style.full_lists);
        out << "  " << c.label;
        // Values start two columns after the longest label: if that has 10 characters, a label of
        // 4 is followed by 8 spaces. An empty value adds no padding, so the row has no trailing
        // blanks.
        if (!v.empty()) out << std::string(width - c.label.size() + 2, ' ') << v;
        out << "\n";
    }
}

void RecordView::write_json(dsltools::json::Writer &w, const void *record, size_t size) const {
    w.open_map();
    write_members(w, record, size);
    w.close_map();
}

// Writes into a map the caller has opened, so that it can put members of its own beside these.
void RecordView::write_members(dsltools::json::Writer &w, const void *record, size_t size) const {
    for (const Cell &c : cells_) write_cell(w, c, record, size);
}

// A model cell becomes an object with its value as text and its type; a raw cell is a plain string
// or integer. An empty model value still counts as present.
void RecordView::write_cell(dsltools::json::Writer &w, const Cell &c, const void *record, size_t size) const {
    w.key(c.label);
    if (c.row) {
        model::Value v;
        v.name = c.label;
        v.value = value(c, record, size);
        v.hasValue = true;
        v.row = c.row;
        v.type = model::type_name(*c.row);
        w.open_map();
        model::write_members(w, v);
        w.close_map();
    } else if (c.field->kind == Kind::Text) {
        w.string(field_text(bytes(record), *c.field));
    } else {
        w.integer(field_number(bytes(record), *c.field));
    }
}

// The raw heading is used only for the raw vocabulary. TR-098 is tested before the fast line, so
// it has one object for both, and `channel` matters only for a line that is neither.
std::string heading(const Vocabulary &v, unsigned port, const std::string &raw, const std::string &below,
                    bool channel) {
    if (v.raw) return raw;
    const std::string tail = below.empty() ? "" : "." + below;
    auto object = [&](uint8_t kind) {
        std::string path = model::object_path(kind, port);
        // The path's last character gives way to the tail: "A.1." with "Stats.Total" below it
        // gives "A.1.Stats.Total".
        return path.substr(0, path.size() - 1) + tail;
    };
    if (v.model == model::Model::Tr098) return object(DSL_REMOTE_MGMT_PARAMS_OBJECT_WANDSL);
    if (v.fast_line) return object(DSL_REMOTE_MGMT_PARAMS_OBJECT_FAST_LINE);
    return object(DSL_REMOTE_MGMT_PARAMS_OBJECT_LINE) +
           (channel ? " and " + object(DSL_REMOTE_MGMT_PARAMS_OBJECT_CHANNEL) : "");
}

// ---- the week of hourly statistics ----------------------------------------------------------

namespace {

// The counters shown in the week tables, by the statistics record's own names.
constexpr const char *kWeekColumns[] = {"crc_us", "crc_ds", "es_us", "es_ds", "ses_us", "ses_ds", "resync"};

// What the week views call each slot of the statistics record; empty for a
// slot the vocabulary does not name.
using SlotNames = std::array<std::string, kStatsSlots>;

SlotNames slot_names(const Vocabulary &v) {
    SlotNames n;
    const RecordView week(v, DSL_REMOTE_MGMT_PARAMS_RECORD_STATS, DSL_STATS_TYPE_WEEK);
    for (const Cell &c : week.cells())
        if (c.field) n[c.field->offset / sizeof(uint32_t)] = c.label;
    return n;
}

// The lookup result is used unchecked, so the name must be one in the statistics field table, as
// those in kWeekColumns have to be.
unsigned slot_of(const char *name) {
    return static_cast<unsigned>(find_field(stats_fields(), name)->offset / sizeof(uint32_t));
}

// A column as wide as its name, and at least 10.
int column_width(const SlotNames &names, const char *column) {
    // Header and rows both take their width from here, which keeps them aligned.
    return static_cast<int>(std::max<size_t>(10, names[slot_of(column)].size()));
}

void week_row(std::ostream &out, const char *label, unsigned slot, unsigned today, const uint64_t *slots,
              const SlotNames &names) {
    char buf[96];
    // Two spaces, 8, a space and 9 make 20 characters, the same as the header's start up to "days
    // back".
    std::snprintf(buf, sizeof buf, "  %-8s %9s", label, days_back_text(slot, today).c_str());
    out << buf;
    for (const char *c : kWeekColumns) {
        std::snprintf(buf, sizeof buf, " %*" PRIu64, column_width(names, c), slots[slot_of(c)]);
        out << buf;
    }
    out << "\n";
}

void slot_members(dsltools::json::Writer &w, const SlotNames &names, const uint64_t *slots) {
    // Covers every named slot, not just the columns of the text table.
    for (unsigned slot = 0; slot < kStatsSlots; ++slot)
        if (!names[slot].empty()) w.key(names[slot]).integer(static_cast<long long>(slots[slot]));
}

// Widens one hour's counters to the 64-bit layout of a day's sums, so that the same writers take
// either.
void hour_slots(const DslTr69StatsRecord &r, uint64_t *slots) {
    for (unsigned s = 0; s < kStatsSlots; ++s) slots[s] = slot_value(r, s);
}

}  // namespace

void write_week_text(std::ostream &out, const Vocabulary &v, const DslTr69WeekStatsRecord &week, bool hours,
                     unsigned today) {
    const SlotNames names = slot_names(v);
    char buf[96];
    out << "  " << (hours ? "day/hour" : "day slot") << " days back";
    for (const char *c : kWeekColumns) {
        std::snprintf(buf, sizeof buf, " %*s", column_width(names, c), names[slot_of(c)].c_str());
        out << buf;
    }
    out << "\n";
    if (hours) {
        for (unsigned d = 0; d < DSL_SHM_HISTORY_DAYS; ++d) {
            for (unsigned h = 0; h < DSL_SHM_HISTORY_HOURS; ++h) {
                uint64_t slots[kStatsSlots];
                // Hours lie day after day: with 24 to a day, day 2 hour 5 is entry 53, labelled
                // "2/05".
                hour_slots(week.hours[d * DSL_SHM_HISTORY_HOURS + h], slots);
                std::snprintf(buf, sizeof buf, "%u/%02u", d, h);
                week_row(out, buf, d, today, slots, names);
            }
        }
        return;
    }
    std::vector<DaySums> days = week_by_day(week);
    for (unsigned d = 0; d < days.size(); ++d) week_row(out, std::to_string(d).c_str(), d, today, days[d].slot, names);
}

void write_week_json(dsltools::json::Writer &w, const Vocabulary &v, const DslTr69WeekStatsRecord &week, bool hours,
                     unsigned today) {
    w.open_map();
    write_week_members(w, v, week, hours, today);
    w.close_map();
}

void write_week_members(dsltools::json::Writer &w, const Vocabulary &v, const DslTr69WeekStatsRecord &week,
                        bool hours, unsigned today) {
    const SlotNames names = slot_names(v);
    // Reduced to a slot within the history: with seven days, a day index of 8 is written as 1.
    w.key("today_slot").integer(today % DSL_SHM_HISTORY_DAYS);
    w.key("days").open_array();
    std::vector<DaySums> days = week_by_day(week);
    for (unsigned d = 0; d < days.size(); ++d) {
        w.open_map().key("day_slot").integer(d).key("days_back").integer(days_back(d, today));
        slot_members(w, names, days[d].slot);
        w.close_map();
    }
    w.close_array();
    // Hours are added after the day sums here, whereas in the text form they replace them.
    if (hours) {
        w.key("hours").open_array();
        for (unsigned d = 0; d < DSL_SHM_HISTORY_DAYS; ++d) {
            for (unsigned h = 0; h < DSL_SHM_HISTORY_HOURS; ++h) {
                uint64_t slots[kStatsSlots];
                hour_slots(week.hours[d * DSL_SHM_HISTORY_HOURS + h], slots);
                w.open_map().key("day_slot").integer(d).key("days_back").integer(days_back(d, today));
                w.key("hour_slot").integer(h);
                slot_members(w, names, slots);
                w.close_map();
            }
        }
        w.close_array();
    }
}

}  // namespace dslrmgmt
