// The data-model layer's internal interface: the objects it serves, their
// tables, the workspace behind the caller's opaque memory, path parsing and
// value formatting.
#ifndef DSLPARAMS_PARAMS_H
#define DSLPARAMS_PARAMS_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "dslremotemgmt.h"
#include "dslremotemgmt_params.h"

namespace dslparams {

using Row = DslRemoteMgmtParamsRow;

// A kind of object the layer serves. One per port: `table` is the path of
// its multi-instance table, `below` what follows the instance number. One
// object above the instances (no `numbers`): `table` is its path.
struct ObjectDef {
    uint8_t model;
    const char *table;  // "Device.DSL.Line."
    const char *below;  // "" or "WANDSLInterfaceConfig."
    uint32_t (DslRemoteMgmtParamsInstances::*numbers)[DSL_REMOTE_MGMT_MAX_PORTS];
};
inline constexpr uint8_t kObjectCount = 6;
// By DSL_REMOTE_MGMT_PARAMS_OBJECT_*.
inline constexpr ObjectDef kObjects[kObjectCount] = {
    {.model = DSL_REMOTE_MGMT_PARAMS_TR098, .table = "InternetGatewayDevice.WANDevice.",
     .below = "WANDSLInterfaceConfig.", .numbers = &DslRemoteMgmtParamsInstances::wanDevice},
    {.model = DSL_REMOTE_MGMT_PARAMS_TR181, .table = "Device.DSL.Line.", .below = "",
     .numbers = &DslRemoteMgmtParamsInstances::line},
    {.model = DSL_REMOTE_MGMT_PARAMS_TR181, .table = "Device.DSL.Channel.", .below = "",
     .numbers = &DslRemoteMgmtParamsInstances::channel},
    {.model = DSL_REMOTE_MGMT_PARAMS_TR181, .table = "Device.DSL.", .below = "", .numbers = nullptr},
    {.model = DSL_REMOTE_MGMT_PARAMS_TR181, .table = "Device.FAST.", .below = "", .numbers = nullptr},
    {.model = DSL_REMOTE_MGMT_PARAMS_TR181, .table = "Device.FAST.Line.", .below = "",
     .numbers = &DslRemoteMgmtParamsInstances::fastLine},
};
// The kinds in the models' order.
inline constexpr uint8_t kWalkOrder[kObjectCount] = {
    DSL_REMOTE_MGMT_PARAMS_OBJECT_WANDSL, DSL_REMOTE_MGMT_PARAMS_OBJECT_DSL,
    DSL_REMOTE_MGMT_PARAMS_OBJECT_LINE,   DSL_REMOTE_MGMT_PARAMS_OBJECT_CHANNEL,
    DSL_REMOTE_MGMT_PARAMS_OBJECT_FAST,   DSL_REMOTE_MGMT_PARAMS_OBJECT_FAST_LINE,
};
// A kind's place in the models' order.
constexpr uint8_t walk_rank(uint8_t kind) {
    uint8_t i = 0;
    while (i < kObjectCount && kWalkOrder[i] != kind) ++i;
    return i;
}
constexpr bool single(uint8_t kind) { return kObjects[kind].numbers == nullptr; }

// The longest path of a model's object instance, with a 10-digit instance
// number and its closing dot.
constexpr std::size_t longest_object_path(uint8_t model) {
    std::size_t longest = 0;
    for (const ObjectDef &o : kObjects) {
        if (o.model != model || !o.numbers) continue;
        std::size_t n = 10 + 1;
        for (const char *c = o.table; *c; ++c) ++n;
        for (const char *c = o.below; *c; ++c) ++n;
        if (n > longest) longest = n;
    }
    return longest;
}

// The lengths of each kind's table path and of what follows its instance
// number, for the walks' paths.
struct ObjectPathLengths {
    uint8_t table[kObjectCount];
    uint8_t below[kObjectCount];
};
constexpr ObjectPathLengths object_path_lengths() {
    ObjectPathLengths l{};
    for (uint8_t id = 0; id < kObjectCount; ++id) {
        for (const char *c = kObjects[id].table; *c; ++c) ++l.table[id];
        for (const char *c = kObjects[id].below; *c; ++c) ++l.below[id];
    }
    return l;
}
inline constexpr ObjectPathLengths kObjectPathLengths = object_path_lengths();

// Where a values walk writes a row's name in Workspace::name: after the
// longest instance path, at a word boundary, so that names are copied in
// whole words; the instance's path ends there.
inline constexpr std::size_t kNameAt =
    (std::max(longest_object_path(DSL_REMOTE_MGMT_PARAMS_TR098), longest_object_path(DSL_REMOTE_MGMT_PARAMS_TR181)) +
     3) / 4 * 4;

// A bit per record kind, for the records a call reads.
inline constexpr uint32_t kConfigBit = 1u << 0;
inline constexpr uint32_t kTestParamsBit = 1u << 1;
constexpr uint32_t stats_bit(uint8_t interval) { return 1u << (2 + interval); }
// A measurement: its value depends on whether the line is up, which the
// config record says.
constexpr bool measurement(const Row &r) { return r.convert >= DSL_REMOTE_MGMT_PARAMS_MARGIN; }
constexpr uint32_t record_bit(const Row &r) {
    if (measurement(r) && r.record != DSL_REMOTE_MGMT_PARAMS_RECORD_CONFIG)
        return kConfigBit | (r.record == DSL_REMOTE_MGMT_PARAMS_RECORD_STATS ? stats_bit(r.interval) : kTestParamsBit);
    switch (r.record) {
    case DSL_REMOTE_MGMT_PARAMS_RECORD_CONFIG: return kConfigBit;
    case DSL_REMOTE_MGMT_PARAMS_RECORD_STATS: return stats_bit(r.interval);
    case DSL_REMOTE_MGMT_PARAMS_RECORD_TEST_PARAMS: return kTestParamsBit;
    default: return 0;
    }
}

// How a values walk serves a row, worked out from the row at compile time
// (param_rows.h, walk_steps), so that the walk does per value only what
// the value needs.
enum class Serve : uint8_t {
    Unsigned,  // a 32-bit word's decimal form
    Signed,    // the same, signed
    Text,      // a text as its record holds it
    Field,     // format_field: other texts, lists, booleans
    Count,     // a NumberOfEntries
};
struct WalkStep {
    const char *typeName;  // type_name(row)
    uint16_t name;         // the name's offset in Table::names, at a word boundary
    uint8_t words;         // the name's words there, its NUL and padding included
    uint8_t same;          // its first words that are the previous row's too (same object)
    uint16_t record;       // the row's record in PortRecords
    uint16_t at;           // the row's field in PortRecords
    Serve serve;
    bool measurement;      // measurement(row): its value needs the line up
};

// A model's table with what the walks would otherwise work out per call:
// each row's name length, walk step and name in whole words, and the
// records each object's rows read; and the model's objects.
struct Table {
    std::span<const Row> rows;
    const uint8_t *nameLengths;
    const WalkStep *steps;
    const char *names;  // each row's name, NUL-padded to whole words; word-aligned
    uint32_t records[kObjectCount];
    std::span<const DslRemoteMgmtParamsObject> objects;
    // Each object's rows, which stand together: [first, end).
    uint16_t first[kObjectCount];
    uint16_t end[kObjectCount];
};
const Table &tr098_table();
const Table &tr181_table();
inline const Table &model_table(uint8_t model) {
    return model == DSL_REMOTE_MGMT_PARAMS_TR098 ? tr098_table() : tr181_table();
}

// The records of one port, read at most once per call.
struct PortRecords {
    DslTr69ConfigRecord config;
    DslTr69StatsRecord stats[3];  // by statsType: total, current day, showtime
    DslTr69TestParamsRecord testParams;
};

// What a valid path selects.
struct Target {
    uint8_t model = 0;
    uint8_t objects = 0;   // a bit per object id
    int port = -1;         // -1: every port served; else that port's instance only
    uint32_t instance = 0; // the instance number the path gives, else 0
    const Row *row = nullptr;  // a full path's parameter
    const char *rest = "";     // a partial path below the object ("Stats."), else ""
    std::size_t restLength = 0;
};

// The requests' first paths, parsed once for all the passes over them: a
// Target without its pointers (the row by its index, the rest by its place
// in the path), as the caller's memory holds no more than 4-byte alignment.
inline constexpr std::size_t kKeptTargets = 16;
struct KeptTarget {
    uint8_t model;
    uint8_t objects;
    int16_t port;
    uint32_t instance;
    uint16_t row;  // the row's index in the model's table, or kNoRow
    uint16_t restOffset;
    uint16_t restLength;
};
inline constexpr uint16_t kNoRow = 0xFFFF;

// What DslRemoteMgmtParamsWorkspace holds.
struct Workspace {
    uint32_t magic;  // kMagic once initialized
    DslRemoteMgmtParamsInstances instances;
    uint32_t read[DSL_REMOTE_MGMT_MAX_PORTS];  // records read in this call, a bit per kind
    PortRecords ports[DSL_REMOTE_MGMT_MAX_PORTS];
    // A walk's path; a values walk's instance path ends at kNameAt, where
    // whole words of a name may run 3 bytes past its NUL.
    alignas(4) char name[kNameAt + DSL_REMOTE_MGMT_PARAMS_PATH_MAX + 4];
    char parent[DSL_REMOTE_MGMT_PARAMS_PATH_MAX + 1];  // names walk: the last object named
    char value[72];  // a number, a boolean, a decoded text or a text that fills its field
    KeptTarget targets[kKeptTargets];
};
inline constexpr uint32_t kMagic = 0x44534c50;  // "DSLP"

// The workspace behind the caller's memory; null when it is not initialized.
Workspace *workspace(DslRemoteMgmtParamsWorkspace *ws);
const Workspace *workspace(const DslRemoteMgmtParamsWorkspace *ws);

// The port an object's instance number stands for, or -1.
int port_of(const Workspace &w, uint8_t object, uint32_t number);
// Whether a port's line runs G.fast, from its config record.
bool runs_fast(const DslTr69ConfigRecord &config);
// Whether a port's line is up, from its config record.
bool line_up(const DslTr69ConfigRecord &config);
// One snapshot for a call of its own: the records of `wanted` (a bit per
// kind, per port) read once each, refused as a getter's read is
// (DSL_REMOTE_MGMT_PARAMS_E_READ, _E_STALE).
int read_snapshot(Workspace &w, const uint32_t (&wanted)[DSL_REMOTE_MGMT_MAX_PORTS]);
// The ports an object is served for, in the order of their instance numbers;
// returns how many.
unsigned served_ports(const Workspace &w, uint8_t object, uint32_t out[DSL_REMOTE_MGMT_MAX_PORTS]);

// A character of a name in a path: letters, digits, '_' and '-'.
constexpr bool name_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// The decimal digits of v written backwards, ending right before `end`;
// returns the first digit (at most 10 digits).
inline char *decimal(uint32_t v, char *end) {
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    char *p = end;
    while (v >= 100) {
        const uint32_t pair = (v % 100) * 2;
        v /= 100;
        *--p = kPairs[pair + 1];
        *--p = kPairs[pair];
    }
    if (v >= 10) {
        *--p = kPairs[v * 2 + 1];
        *--p = kPairs[v * 2];
    } else {
        *--p = static_cast<char>('0' + v);
    }
    return p;
}


// Validates a path and finds what it names: DSL_REMOTE_MGMT_PARAMS_OK or the
// result that says why not. A name not served below an instance
// (DSL_REMOTE_MGMT_PARAMS_E_NOT_SERVED) still gives that instance's objects
// and port.
int parse(const Workspace &w, const char *path, std::size_t length, Target *t);

// Whether a row lies below a partial path's part below the object.
inline bool row_selected(const Target &t, const Row &r) {
    if (t.row) return &r == t.row;
    for (std::size_t i = 0; i < t.restLength; ++i)
        if (r.name[i] != t.rest[i]) return false;
    return true;
}

// A 32-bit word's decimal form, signed or not, written backwards from the end
// of scratch (72 bytes) without a copy: the value starts where its first
// digit landed.
inline const char *format_number(uint32_t word, bool isSigned, char *scratch, uint32_t *length) {
    char *end = scratch + 71;
    *end = '\0';
    const bool negative = isSigned && static_cast<int32_t>(word) < 0;
    char *first = decimal(negative ? 0u - word : word, end);
    if (negative) *--first = '-';
    *length = static_cast<uint32_t>(end - first);
    return first;
}

// How a text field's length is found: by a scan for its NUL, or, in a record
// a core getter filled (which zeroes the record before it writes a list),
// by a binary search for a list's end, as only NULs follow a list's text.
enum class Texts { Scanned, GetterFilled };

// The value's string form, NUL-terminated: in the record itself where the
// record's text is the value, else in `scratch` (72 bytes). `record` is the
// row's record; `up` whether the line is (a measurement's value needs it).
const char *format_field(const Row &r, const uint8_t *record, bool up, char *scratch, uint32_t *length,
                         Texts texts = Texts::Scanned);
// The same, from a port's records as the core's getters filled them (a
// values walk serves its rows by their walk steps instead).
[[gnu::always_inline]] inline const char *format_value(const Row &r, const PortRecords &records, char *scratch,
                                                       uint32_t *length) {
    const void *record;
    switch (r.record) {
    case DSL_REMOTE_MGMT_PARAMS_RECORD_CONFIG: record = &records.config; break;
    case DSL_REMOTE_MGMT_PARAMS_RECORD_STATS: record = &records.stats[r.interval]; break;
    default: record = &records.testParams; break;
    }
    // Only a measurement's read includes the config record.
    const bool up = !measurement(r) || line_up(records.config);
    // Most values are numbers as the record holds them.
    if (up && r.field != DSL_REMOTE_MGMT_PARAMS_FIELD_TEXT && r.type != DSL_REMOTE_MGMT_PARAMS_BOOLEAN) {
        uint32_t word;
        std::memcpy(&word, static_cast<const uint8_t *>(record) + r.offset, sizeof word);
        return format_number(word, r.type == DSL_REMOTE_MGMT_PARAMS_INT, scratch, length);
    }
    // The workspace's records are the core getters' own.
    return format_field(r, static_cast<const uint8_t *>(record), up, scratch, length, Texts::GetterFilled);
}

// The model's name of a row's wire type: a list's is string, whatever its
// elements' type.
// By DSL_REMOTE_MGMT_PARAMS_UNSIGNED_INT, _INT, _BOOLEAN, _STRING, _HEX_BINARY.
inline constexpr const char *kTypeNames[] = {"unsignedInt", "int", "boolean", "string", "hexBinary"};
constexpr const char *type_name(const Row &r) {
    return !r.list && r.type < sizeof kTypeNames / sizeof kTypeNames[0] ? kTypeNames[r.type] : "string";
}

}  // namespace dslparams

#endif
