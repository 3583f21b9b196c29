// A record's view: built once from the vocabulary of the run (a data model's
// names, units and types, or with --raw the records' own), then written by
// one writer for text and one for JSON. A record in, labels, values and
// units out; every command that shows a record shows it through one.
#ifndef DSLRMGMT_VIEW_H
#define DSLRMGMT_VIEW_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "dslremotemgmt_params.h"
#include "fields.h"
#include "json.h"
#include "model.h"

namespace dslrmgmt {

// The names a run shows the records by.
struct Vocabulary {
    bool raw = false;  // the records' own field names and numbers
    model::Model model = model::Model::Tr098;
    bool fast_line = false;  // TR-181: the port's line runs G.fast (Device.FAST.Line)
    // The port's config record of the same reading, whose line-up rule the
    // layer applies to every value (a config view's own record when null).
    const DslTr69ConfigRecord *line = nullptr;
};

// A port's line as the layer's rule has it: whether it is up (trained), and
// the standard and profile the models serve for it.
struct LineState {
    bool up = false;
    std::string standard;  // "G.993.2_Annex_B"
    std::string profile;   // "17a"; "" for none
};
LineState line_state(const DslTr69ConfigRecord &cfg);
// "G.993.2_Annex_B, profile 17a" for a line that is up, else "not trained".
std::string line_label(const LineState &l);
// {"trained", "standard", "profile"}: the line's state as a JSON map.
void write_line_json(dsltools::json::Writer &w, const LineState &l);

// One value of a view: its label, the record field it shows and, by a
// model, the model's row for it (null with --raw).
struct Cell {
    std::string label;
    const Field *field = nullptr;
    const DslRemoteMgmtParamsRow *row = nullptr;
};

struct TextStyle {
    bool full_lists = false;  // print long comma lists whole
    bool bare = false;        // one field: its value alone, for scripts
};

class RecordView {
public:
    // Every field of a record (DSL_REMOTE_MGMT_PARAMS_RECORD_*; of one
    // statistics interval) that the vocabulary names, in its order. The
    // week's hours take the current day's names, whose counters they sum.
    RecordView(const Vocabulary &v, uint8_t record, uint32_t statsType = 0);

    // Only the fields named, in the order named (all of them for none). A
    // name is a label, for a model also the label's last name
    // ("DownstreamCurrRate" for "Channel.DownstreamCurrRate") or the record
    // field's own name. False with the first unknown name in *unknown.
    bool select(const std::vector<std::string> &names, std::string *unknown);

    const std::vector<Cell> &cells() const { return cells_; }
    // The cell of the record field at an offset, or null when the
    // vocabulary does not name it.
    const Cell *at(size_t offset) const;

    // A cell's value as the vocabulary gives it, unscaled: the record's
    // number or text, or the model's string form as a walk gives it for the
    // line (what `get` prints).
    std::string value(const Cell &c, const void *record, size_t size) const;
    // As a number (a text that is none: 0).
    long long number(const Cell &c, const void *record, size_t size) const;
    // For people: in its units (tenths in the unit itself, the codes of a
    // group list decoded), a long list cut unless `full`; a measurement of a
    // line that is not up "not available".
    std::string shown(const Cell &c, const void *record, size_t size, bool full) const;

    // "  LABEL  VALUE UNITS" a line each; one field with `bare`: its value alone.
    void write_text(std::ostream &out, const void *record, size_t size, const TextStyle &style) const;
    // A map from label to the value: the record's number or text with
    // --raw, else {"value", "type", "units", "values", "writable"}.
    void write_json(dsltools::json::Writer &w, const void *record, size_t size) const;
    // Its members alone, into a map the caller has open.
    void write_members(dsltools::json::Writer &w, const void *record, size_t size) const;
    // One cell's member ("LABEL": ...), into a map the caller has open.
    void write_cell(dsltools::json::Writer &w, const Cell &c, const void *record, size_t size) const;

    template <class Record>
    void write_text(std::ostream &out, const Record &r, const TextStyle &style) const {
        write_text(out, &r, sizeof r, style);
    }
    template <class Record>
    void write_json(dsltools::json::Writer &w, const Record &r) const {
        write_json(w, &r, sizeof r);
    }
    template <class Record>
    void write_members(dsltools::json::Writer &w, const Record &r) const {
        write_members(w, &r, sizeof r);
    }

private:
    // The config record whose line-up rule applies to a record of this view.
    const DslTr69ConfigRecord *line_of(const void *record, size_t size) const;

    Vocabulary vocab_;
    uint8_t record_;
    std::vector<Cell> cells_;
};

// What a record view is headed with for a port: with --raw the record's
// TR-098 object (`raw`); by a model its object for the port, and below it
// `below` ("Stats.Total"): in TR-181 the line's, and the channel's too where
// `channel` and it has the object (a G.fast line has none).
std::string heading(const Vocabulary &v, unsigned port, const std::string &raw, const std::string &below,
                    bool channel = true);

// ---- the week of hourly statistics ----------------------------------------------------------

// The week's columns and JSON members by the vocabulary (the statistics
// slots a model does not name are left out of the JSON); each row with the
// days back of its slot, `today` the current day's slot; JSON:
// "today_slot", and "days_back" beside each "day_slot".
void write_week_text(std::ostream &out, const Vocabulary &v, const DslTr69WeekStatsRecord &week, bool hours,
                     unsigned today);
void write_week_json(dsltools::json::Writer &w, const Vocabulary &v, const DslTr69WeekStatsRecord &week, bool hours,
                     unsigned today);
// Its members alone, into a map the caller has open.
void write_week_members(dsltools::json::Writer &w, const Vocabulary &v, const DslTr69WeekStatsRecord &week,
                        bool hours, unsigned today);

}  // namespace dslrmgmt

#endif
