// The layer's calls: the workspace, reading the records a call needs, and the
// values and names walks.
#include <cstring>
#include <new>

#include "params/params.h"
#include "params/unserved.h"

namespace dslparams {

// Answers value, name and resolve calls on TR-098 and TR-181 paths from DSL records read afresh
// for each call. A call finds the Workspace in the caller's memory, parses the path into a Target,
// gathers the record bits needed per port, reads them, checks that the instance exists, and only
// then walks the table rows and hands each to a visitor. Presence and values both come from
// w.ports, so no walk may run before read_all. Calls share w.name, w.parent and w.value, so a
// visitor must copy what it keeps and must not start another call on the same workspace.
static_assert(sizeof(Workspace) <= sizeof(DslRemoteMgmtParamsWorkspace),
              "the workspace outgrew DSL_REMOTE_MGMT_PARAMS_WORKSPACE_SIZE");
// init builds the Workspace in place, so the caller's memory must suit its strictest member. A
// pointer or 64-bit member added to Workspace may raise that need and stop the build here.
static_assert(alignof(Workspace) <= alignof(DslRemoteMgmtParamsWorkspace),
              "the workspace needs a stricter alignment than the caller's memory");

Workspace *workspace(DslRemoteMgmtParamsWorkspace *ws) {
    if (!ws) return nullptr;
    // The caller's pointer has the opaque type, while the object there was created by placement
    // new in init, hence launder. The magic is read straight from that memory, so a non-null ws
    // must point to a whole workspace.
    auto *w = std::launder(reinterpret_cast<Workspace *>(ws));
    return w->magic == kMagic ? w : nullptr;
}

const Workspace *workspace(const DslRemoteMgmtParamsWorkspace *ws) {
    if (!ws) return nullptr;
    const auto *w = std::launder(reinterpret_cast<const Workspace *>(ws));
    return w->magic == kMagic ? w : nullptr;
}

// Number 0 marks a port that is not served and this search would match it, so callers must rule
// out 0 first. The object must also be one that has instance numbers.
int port_of(const Workspace &w, uint8_t object, uint32_t number) {
    const uint32_t(&numbers)[DSL_REMOTE_MGMT_MAX_PORTS] = w.instances.*kObjects[object].numbers;
    for (uint32_t p = 0; p < DSL_REMOTE_MGMT_MAX_PORTS; ++p)
        if (numbers[p] == number) return static_cast<int>(p);
    return -1;
}

bool runs_fast(const DslTr69ConfigRecord &config) {
    // The G.fast standard's text and its NUL, as a strncmp over the field
    // finds them, compared as two overlapping words instead of by a call per
    // port and object.
    static constexpr char kFast[] = DSL_STANDARD_TEXT_G9701;
    static_assert(sizeof kFast == 7 && sizeof config.StandardUsed >= sizeof kFast);
    uint32_t head, tail, fastHead, fastTail;
    std::memcpy(&head, config.StandardUsed, 4);
    std::memcpy(&tail, config.StandardUsed + 3, 4);
    std::memcpy(&fastHead, kFast, 4);
    std::memcpy(&fastTail, kFast + 3, 4);
    return head == fastHead && tail == fastTail;
}

// An insertion sort of port indexes by instance number, leaving out ports numbered 0. Entries of
// out past the returned count are not set.
unsigned served_ports(const Workspace &w, uint8_t object, uint32_t out[DSL_REMOTE_MGMT_MAX_PORTS]) {
    const uint32_t(&numbers)[DSL_REMOTE_MGMT_MAX_PORTS] = w.instances.*kObjects[object].numbers;
    unsigned n = 0;
    for (uint32_t p = 0; p < DSL_REMOTE_MGMT_MAX_PORTS; ++p) {
        if (numbers[p] == 0) continue;
        unsigned at = n++;
        // If ports 0, 1 and 2 had the numbers 3, 0 and 1, port 0 goes in first, port 1 is skipped,
        // and port 2 moves port 0 up because 3 > 1, which gives out = {2, 0} and n = 2.
        while (at > 0 && numbers[out[at - 1]] > numbers[p]) {
            out[at] = out[at - 1];
            --at;
        }
        out[at] = p;
    }
    return n;
}

namespace {

// A getter's result as the layer's: no record, a record the manager did not
// refresh (or that could not be read under the lock), or one to serve.
int read_result(int getterResult) {
    if (getterResult != 0) return DSL_REMOTE_MGMT_PARAMS_E_READ;
    return dsl_remote_mgmt_last_read_fresh() ? DSL_REMOTE_MGMT_PARAMS_OK : DSL_REMOTE_MGMT_PARAMS_E_STALE;
}

// Reads the records of `wanted` that this call has not read yet, one getter
// call each.
int read_records(Workspace &w, uint32_t port, uint32_t wanted) {
    PortRecords &r = w.ports[port];
    const uint32_t missing = wanted & ~w.read[port];
    if (missing & kConfigBit)
        if (int rc = read_result(getQelDslRemoteMgmtIfTR69WANDSLConfigPerPort(port, &r.config)); rc != 0)
            return rc;
    for (uint8_t interval : {DSL_STATS_TYPE_TOTAL, DSL_STATS_TYPE_SHOWTIME, DSL_STATS_TYPE_CURRENT_DAY})
        if (missing & stats_bit(interval))
            if (int rc = read_result(getQelDslRemoteMgmtIfTR69WANDSLStatsPerPort(port, &r.stats[interval], interval));
                rc != 0)
                return rc;
    if (missing & kTestParamsBit)
        if (int rc = read_result(getQelDslRemoteMgmtIfTR69WANDSLTestParamsPerPort(port, &r.testParams)); rc != 0)
            return rc;
    w.read[port] |= missing;
    return DSL_REMOTE_MGMT_PARAMS_OK;
}

// The null test must come first, since a null member pointer cannot be applied. An object above
// the instances therefore has no numbered port.
bool numbered(const Workspace &w, uint8_t object, uint32_t port) {
    return kObjects[object].numbers && (w.instances.*kObjects[object].numbers)[port] != 0;
}

// Whether an object's instance of a port exists: a TR-181 port is a DSL
// line (Line and Channel) or, while it runs G.fast, a FAST line. Needs the
// port's config record for TR-181.
bool present(const Workspace &w, uint8_t object, uint32_t port) {
    // A TR-098 instance exists whatever the line runs, so this path needs no record.
    if (kObjects[object].model != DSL_REMOTE_MGMT_PARAMS_TR181) return true;
    // For a port that runs G.fast the left side is true, so the FAST line exists and Line and
    // Channel do not; for another port it is the reverse.
    return runs_fast(w.ports[port].config) == (object == DSL_REMOTE_MGMT_PARAMS_OBJECT_FAST_LINE);
}

// A NumberOfEntries: the instances of an object that exist.
uint32_t instance_count(const Workspace &w, uint8_t object) {
    uint32_t n = 0;
    // Needs the config record of each numbered TR-181 port, which add_wanted asks for. If three
    // ports are numbered as both Line and FAST line and one runs G.fast, the counts are 2 and 1.
    for (uint32_t p = 0; p < DSL_REMOTE_MGMT_MAX_PORTS; ++p)
        if (numbered(w, object, p) && present(w, object, p)) ++n;
    return n;
}

// The records a call needs, a bit per record kind of each port: those it
// reads in any case, and those it reads only for an object instance that
// exists (a TR-181 port is a DSL line or a G.fast line, never both).
struct Wanted {
    uint32_t always[DSL_REMOTE_MGMT_MAX_PORTS];
    uint32_t ifPresent[DSL_REMOTE_MGMT_MAX_PORTS][kObjectCount];
};

// One snapshot: every record the call's targets need, read once per port;
// the config records first where they say which instances exist. Nothing
// counts as read when a read fails.
int read_all(Workspace &w, const Wanted &wanted) {
    std::memset(w.read, 0, sizeof w.read);
    for (uint32_t p = 0; p < DSL_REMOTE_MGMT_MAX_PORTS; ++p) {
        int r = read_records(w, p, wanted.always[p]);
        uint32_t more = 0;
        for (uint8_t id = 0; r == 0 && id < kObjectCount; ++id)
            if (wanted.ifPresent[p][id] && present(w, id, p)) more |= wanted.ifPresent[p][id];
        if (r == 0 && more) r = read_records(w, p, more);
        if (r != 0) {
            std::memset(w.read, 0, sizeof w.read);
            return r;
        }
    }
    return DSL_REMOTE_MGMT_PARAMS_OK;
}

// Adds the records a target needs to each port's bits: with `values` the
// records its parameters read; for TR-181 the config records that say which
// instances exist.
void add_wanted(const Workspace &w, const Target &t, bool values, Wanted &wanted) {
    const Table &table = model_table(t.model);
    const uint32_t presence = t.model == DSL_REMOTE_MGMT_PARAMS_TR181 ? kConfigBit : 0;
    for (uint8_t id = 0; id < kObjectCount; ++id) {
        if (!(t.objects & (1u << id))) continue;
        if (single(id)) {
            // Its counts: every numbered TR-181 port says which line it is.
            if (!values) continue;
            for (uint32_t p = 0; p < DSL_REMOTE_MGMT_MAX_PORTS; ++p)
                for (uint8_t k = 0; k < kObjectCount; ++k)
                    if (kObjects[k].model == t.model && numbered(w, k, p)) wanted.always[p] |= presence;
            continue;
        }
        uint32_t need = 0;
        if (!values)
            ;
        else if (t.row)
            need |= record_bit(*t.row);
        else if (t.restLength == 0)
            need |= table.records[id];
        else
            for (std::size_t i = table.first[id]; i < table.end[id]; ++i)
                if (row_selected(t, table.rows[i])) need |= record_bit(table.rows[i]);
        for (uint32_t p = 0; p < DSL_REMOTE_MGMT_MAX_PORTS; ++p) {
            if (!numbered(w, id, p) || (t.port >= 0 && p != static_cast<uint32_t>(t.port))) continue;
            wanted.always[p] |= presence;
            if (presence)
                wanted.ifPresent[p][id] |= need;
            else
                wanted.always[p] |= need;
        }
    }
}

// A path to one instance that the records say does not exist.
int check_present(const Workspace &w, const Target &t) {
    // A path over all instances cannot fail here; each_instance skips the absent ones instead.
    // With one port given, its config record must have been read before present looks at it.
    if (t.port < 0) return DSL_REMOTE_MGMT_PARAMS_OK;
    for (uint8_t id = 0; id < kObjectCount; ++id)
        if (t.objects & (1u << id) && !present(w, id, static_cast<uint32_t>(t.port)))
            return DSL_REMOTE_MGMT_PARAMS_E_NO_INSTANCE;
    return DSL_REMOTE_MGMT_PARAMS_OK;
}

// For one parsed path: the records it needs read (values: those its visits
// read too; else only those that tell which instances exist), then its
// instance checked against them.
int read_present(Workspace &w, const Target &t, bool values) {
    Wanted wanted{};
    add_wanted(w, t, values, wanted);
    if (int r = read_all(w, wanted); r != 0) return r;
    return check_present(w, t);
}

// Writes an object instance's path into w.name (an object above the
// instances: its own path); returns its length.
std::size_t instance_path(Workspace &w, uint8_t object, uint32_t port) {
    const ObjectDef &o = kObjects[object];
    char *p = w.name;
    const std::size_t tableLength = kObjectPathLengths.table[object];
    std::memcpy(p, o.table, tableLength);
    p += tableLength;
    if (o.numbers) {
        char digits[10];
        const char *first = decimal((w.instances.*o.numbers)[port], digits + sizeof digits);
        const std::size_t n = static_cast<std::size_t>(digits + sizeof digits - first);
        std::memcpy(p, first, n);
        p += n;
        *p++ = '.';
        const std::size_t belowLength = kObjectPathLengths.below[object];
        std::memcpy(p, o.below, belowLength);
        p += belowLength;
    }
    *p = '\0';
    return static_cast<std::size_t>(p - w.name);
}

// Calls fn(object, port) for each object instance a target selects that
// exists, in the model's order: objects in the model's order, instances by
// their numbers; an object above the instances once, with kNoPort. A target
// above a table calls onTable(object) before its instances, if any.
template <class Fn, class OnTable>
int each_instance(const Workspace &w, const Target &t, Fn &&fn, OnTable &&onTable) {
    for (uint8_t id : kWalkOrder) {
        if (!(t.objects & (1u << id))) continue;
        if (single(id)) {
            if (int r = fn(id, DSL_REMOTE_MGMT_PARAMS_NO_PORT); r != 0) return r;
            continue;
        }
        if (t.port < 0)
            if (int r = onTable(id); r != 0) return r;
        uint32_t ports[DSL_REMOTE_MGMT_MAX_PORTS];
        const unsigned n = served_ports(w, id, ports);
        for (unsigned i = 0; i < n; ++i) {
            if (t.port >= 0 && ports[i] != static_cast<uint32_t>(t.port)) continue;
            if (!present(w, id, ports[i])) continue;
            if (int r = fn(id, ports[i]); r != 0) return r;
        }
    }
    return 0;
}
template <class Fn>
int each_instance(const Workspace &w, const Target &t, Fn &&fn) {
    return each_instance(w, t, fn, [](uint8_t) { return 0; });
}

// Writes an object instance's path so that it ends at w.name + kNameAt,
// where a values walk writes its rows' names (an object above the
// instances: its own path); returns where it begins.
char *path_before_names(Workspace &w, uint8_t object, uint32_t port) {
    const ObjectDef &o = kObjects[object];
    char *p = w.name + kNameAt;
    if (o.numbers) {
        p -= kObjectPathLengths.below[object];
        std::memcpy(p, o.below, kObjectPathLengths.below[object]);
        *--p = '.';
        p = decimal((w.instances.*o.numbers)[port], p);
    }
    p -= kObjectPathLengths.table[object];
    std::memcpy(p, o.table, kObjectPathLengths.table[object]);
    return p;
}

// Copies word k of a name; both sides are word-aligned.
[[gnu::always_inline]] inline void copy_word(char *to, const char *from, unsigned k) {
    std::memcpy(static_cast<char *>(__builtin_assume_aligned(to, 4)) + 4 * k,
                static_cast<const char *>(__builtin_assume_aligned(from, 4)) + 4 * k, 4);
}

// Copies n words of a name to where the walk writes names: through a
// switch, so that a name costs a load and a store per word and no loop (the
// longest names, with a long vendor part, by a copy call).
[[gnu::always_inline]] inline void copy_words(char *to, const char *from, unsigned n) {
    switch (n) {
    case 16: copy_word(to, from, 15); [[fallthrough]];
    case 15: copy_word(to, from, 14); [[fallthrough]];
    case 14: copy_word(to, from, 13); [[fallthrough]];
    case 13: copy_word(to, from, 12); [[fallthrough]];
    case 12: copy_word(to, from, 11); [[fallthrough]];
    case 11: copy_word(to, from, 10); [[fallthrough]];
    case 10: copy_word(to, from, 9); [[fallthrough]];
    case 9: copy_word(to, from, 8); [[fallthrough]];
    case 8: copy_word(to, from, 7); [[fallthrough]];
    case 7: copy_word(to, from, 6); [[fallthrough]];
    case 6: copy_word(to, from, 5); [[fallthrough]];
    case 5: copy_word(to, from, 4); [[fallthrough]];
    case 4: copy_word(to, from, 3); [[fallthrough]];
    case 3: copy_word(to, from, 2); [[fallthrough]];
    case 2: copy_word(to, from, 1); [[fallthrough]];
    case 1: copy_word(to, from, 0); [[fallthrough]];
    case 0: break;
    default: std::memcpy(to, from, 4 * n);
    }
}

// Visits a target's parameters of one object instance from the records
// already read (a count from the workspace): each full path is the
// instance's, written once, and the row's name, of which only the words
// that differ from the name before are copied.
int visit_instance(Workspace &w, const Target &t, const Table &table, uint8_t id, uint32_t port,
                   DslRemoteMgmtParamsVisitor visit, void *user) {
    char *const names = w.name + kNameAt;
    DslRemoteMgmtParam p;
    p.name = path_before_names(w, id, port);
    const uint8_t *records = single(id) ? nullptr : reinterpret_cast<const uint8_t *>(&w.ports[port]);
    // Only a measurement's read includes the config record.
    const bool lineUp = records && (w.read[port] & kConfigBit) && line_up(w.ports[port].config);
    // The table in locals: the visitor's calls could, for all the compiler
    // knows, change what a reference points to.
    const Row *const rows = table.rows.data();
    const WalkStep *const steps = table.steps;
    const char *const tableNames = table.names;

    // Row i, whose name's first `same` words are in place.
    auto visit_row = [&](std::size_t i, unsigned same) __attribute__((always_inline)) {
        const Row &row = rows[i];
        const WalkStep &s = steps[i];
        copy_words(names + 4 * same, tableNames + s.name + 4 * same, s.words - same);
        const bool up = lineUp || !s.measurement;
        p.value = nullptr;
        switch (s.serve) {
        case Serve::Unsigned:
        case Serve::Signed:
            // Most values are numbers as the record holds them.
            if (up) {
                uint32_t word;
                std::memcpy(&word, records + s.at, sizeof word);
                p.value = format_number(word, s.serve == Serve::Signed, w.value, &p.valueLength);
            }
            break;
        case Serve::Text: {
            // In place, when its NUL lies in its field.
            const char *text = reinterpret_cast<const char *>(records + s.at);
            const std::size_t n = strnlen(text, row.size);
            if (n < row.size) {
                p.value = text;
                p.valueLength = static_cast<uint32_t>(n);
            }
            break;
        }
        case Serve::Count:
            p.value = format_number(instance_count(w, row.interval), false, w.value, &p.valueLength);
            break;
        case Serve::Field: break;
        }
        // The workspace's records are the core getters' own.
        if (!p.value)
            p.value = format_field(row, records + s.record, up, w.value, &p.valueLength, Texts::GetterFilled);
        p.row = &row;
        p.typeName = s.typeName;
        return visit(user, &p);
    };

    if (t.row) return visit_row(static_cast<std::size_t>(t.row - rows), 0);
    const std::size_t first = table.first[id], end = table.end[id];
    if (t.restLength == 0) {
        // Every row, each after the one before (an object's first row shares
        // no words with the row before it).
        for (std::size_t i = first; i < end; ++i)
            if (int v = visit_row(i, steps[i].same); v != 0) return v;
        return 0;
    }
    std::size_t next = end;  // the row after the last one visited
    for (std::size_t i = first; i < end; ++i) {
        if (!row_selected(t, rows[i])) continue;
        if (int v = visit_row(i, i == next ? steps[i].same : 0); v != 0) return v;
        next = i + 1;
    }
    return 0;
}

// Visits a target's parameters from the records already read.
int visit_values(Workspace &w, const Target &t, DslRemoteMgmtParamsVisitor visit, void *user) {
    const Table &table = model_table(t.model);
    return each_instance(
        w, t, [&](uint8_t id, uint32_t port) { return visit_instance(w, t, table, id, port, visit, user); });
}

// Packs a Target for w.targets. t.rest must point into `path` when restLength is not 0, because
// only its distance from the start is stored.
void keep(const Target &t, const char *path, KeptTarget *out) {
    const Row *rows = model_table(t.model).rows.data();
    out->model = t.model;
    out->objects = t.objects;
    out->port = static_cast<int16_t>(t.port);
    out->instance = t.instance;
    // 0xFFFF is kNoRow, so a table's row indexes must stay below it.
    out->row = t.row ? static_cast<uint16_t>(t.row - rows) : kNoRow;
    // For "Device.DSL.Line.1.Stats." with the rest at "Stats.", the offset is 18 and the length 6.
    out->restOffset = static_cast<uint16_t>(t.restLength ? t.rest - path : 0);
    out->restLength = static_cast<uint16_t>(t.restLength);
}

// The reverse of keep. `path` must be the same text keep was given, as the rest becomes a pointer
// into it again; port -1 survives the trip through int16_t.
Target kept(const KeptTarget &k, const char *path) {
    Target t;
    t.model = k.model;
    t.objects = k.objects;
    t.port = k.port;
    t.instance = k.instance;
    t.row = k.row == kNoRow ? nullptr : &model_table(k.model).rows[k.row];
    t.rest = k.restLength ? path + k.restOffset : "";
    t.restLength = k.restLength;
    return t;
}

// GetParameterValues over a list: every path checked, then every record read
// once, then every instance the paths name checked, then the visits.
int get_request(Workspace &w, const DslRemoteMgmtParamsPath *paths, std::size_t count,
                DslRemoteMgmtParamsVisitor visit, void *user, std::size_t *failed) {
    auto fail = [&](std::size_t at, int r) {
        if (failed) *failed = at;
        return r;
    };
    Wanted wanted{};
    for (std::size_t i = 0; i < count; ++i) {
        Target t;
        if (int r = parse(w, paths[i].path, paths[i].length, &t); r != 0) return fail(i, r);
        add_wanted(w, t, true, wanted);
        if (i < kKeptTargets) keep(t, paths[i].path, &w.targets[i]);
    }
    if (int r = read_all(w, wanted); r != 0) return fail(count, r);
    // The first paths as parsed above, the others parsed again.
    auto target = [&](std::size_t i, Target *spare) -> const Target & {
        if (i < kKeptTargets)
            *spare = kept(w.targets[i], paths[i].path);
        else
            parse(w, paths[i].path, paths[i].length, spare);
        return *spare;
    };
    Target spare;
    for (std::size_t i = 0; i < count; ++i)
        if (int r = check_present(w, target(i, &spare)); r != 0) return fail(i, r);
    for (std::size_t i = 0; i < count; ++i)
        if (int r = visit_values(w, target(i, &spare), visit, user); r != 0) return fail(count, r);
    return DSL_REMOTE_MGMT_PARAMS_OK;
}

// A USP Get: every path checked, the records of those served read once,
// then each served path visited; a path refused keeps its own result.
int get_each(Workspace &w, const DslRemoteMgmtParamsPath *paths, std::size_t count,
             DslRemoteMgmtParamsVisitor visit, void *user, int *results) {
    Wanted wanted{};
    bool any = false;
    for (std::size_t i = 0; i < count; ++i) {
        Target t;
        int r = parse(w, paths[i].path, paths[i].length, &t);
        if (r == DSL_REMOTE_MGMT_PARAMS_OK) {
            add_wanted(w, t, true, wanted);
            any = true;
        } else if (r == DSL_REMOTE_MGMT_PARAMS_E_NOT_SERVED && t.port >= 0) {
            // The agent answers it, as likely as not from the line's state.
            wanted.always[t.port] |= kConfigBit;
            any = true;
        }
        results[i] = r;
        if (i < kKeptTargets) keep(t, paths[i].path, &w.targets[i]);
    }
    if (!any) {
        std::memset(w.read, 0, sizeof w.read);
        return DSL_REMOTE_MGMT_PARAMS_OK;
    }
    if (int r = read_all(w, wanted); r != 0) {
        for (std::size_t i = 0; i < count; ++i)
            if (results[i] == DSL_REMOTE_MGMT_PARAMS_OK) results[i] = r;
        return r;
    }
    Target spare;
    auto target = [&](std::size_t i) -> const Target & {
        if (i < kKeptTargets)
            spare = kept(w.targets[i], paths[i].path);
        else
            parse(w, paths[i].path, paths[i].length, &spare);
        return spare;
    };
    for (std::size_t i = 0; i < count; ++i) {
        const bool served = results[i] == DSL_REMOTE_MGMT_PARAMS_OK;
        if (!served && results[i] != DSL_REMOTE_MGMT_PARAMS_E_NOT_SERVED) continue;
        if (check_present(w, target(i)) != 0) results[i] = DSL_REMOTE_MGMT_PARAMS_E_NO_INSTANCE;
    }
    for (std::size_t i = 0; i < count; ++i)
        if (results[i] == DSL_REMOTE_MGMT_PARAMS_OK)
            if (int r = visit_values(w, target(i), visit, user); r != 0) return r;
    return DSL_REMOTE_MGMT_PARAMS_OK;
}

// GetParameterValues for one path already parsed: as a request of that
// path alone.
int get_values(Workspace &w, const Target &t, DslRemoteMgmtParamsVisitor visit, void *user) {
    if (int r = read_present(w, t, true); r != 0) return r;
    return visit_values(w, t, visit, user);
}

// The names walk's visits: what lies below the path (one level down for
// nextLevel), objects named once, before their contents.
struct NamesWalk {
    Workspace &w;
    const char *path;
    std::size_t length;
    bool nextLevel;
    DslRemoteMgmtParamsVisitor visit;
    void *user;
    std::size_t parentLength = 0;  // of w.parent, the last object path visited or skipped

    bool wanted(const char *name, std::size_t n, bool object) const {
        // Objects above the path are shorter than it and drop out here. The path's own object
        // passes, unless nextLevel is set, when `left` is 0.
        if (n < length || std::memcmp(name, path, length) != 0) return false;
        if (!nextLevel) return true;
        // One level down: a parameter's name, or an object's name and its dot.
        const char *below = name + length;
        const std::size_t left = n - length;
        if (left == 0) return false;
        const char *dot = static_cast<const char *>(std::memchr(below, '.', left));
        // Below "Device.DSL.", the object "Line." has its first dot at its end and is wanted,
        // while "Line.1." has it earlier and is not. A parameter directly below has no dot.
        return object ? dot == below + left - 1 : dot == nullptr;
    }

    // A null row marks an object, which then has a null typeName. The value also stays null, for
    // parameters too, since this walk reads none.
    int visit_node(const char *name, std::size_t n, const Row *row) {
        if (!wanted(name, n, row == nullptr)) return 0;
        DslRemoteMgmtParam p{};
        p.name = name;
        p.row = row;
        p.typeName = row ? type_name(*row) : nullptr;
        return visit(user, &p);
    }

    // Visits the objects of `parent` (a path ending in a dot) that the last
    // one visited does not already contain.
    int objects(const char *parent, std::size_t n) {
        // `common` moves only at dots, so it covers whole path parts. After "Device.DSL.Line.1.",
        // the path "Device.DSL.Line.12." agrees up to the "1" but shares only the 16 characters of
        // "Device.DSL.Line.", and is named as a new object.
        std::size_t common = 0;
        for (std::size_t i = 0; i < n && i < parentLength && parent[i] == w.parent[i]; ++i)
            if (parent[i] == '.') common = i + 1;
        // Each dot past the shared part ends an object not yet named, so an outer object is
        // visited before the ones inside it.
        for (std::size_t i = common; i < n; ++i) {
            if (parent[i] != '.') continue;
            std::memcpy(w.parent, parent, i + 1);
            w.parent[i + 1] = '\0';
            if (int r = visit_node(w.parent, i + 1, nullptr); r != 0) return r;
        }
        // Only the last path is remembered, so rows below the same sub-object must stand together
        // in the table or it would be named again. This copy adds no NUL; parentLength says how
        // much of w.parent counts.
        std::memcpy(w.parent, parent, n);
        parentLength = n;
        return 0;
    }
};

int get_names(Workspace &w, const Target &t, const char *path, std::size_t length, bool nextLevel,
              DslRemoteMgmtParamsVisitor visit, void *user) {
    if (int r = read_present(w, t, false); r != 0) return r;
    NamesWalk walk{w, path, length, nextLevel, visit, user};
    const Table &table = model_table(t.model);
    // A table is named also when it has no instance (a G.fast table while
    // no line runs G.fast), as GetParameterNames names an empty table.
    auto table_object = [&](uint8_t id) {
        const char *tablePath = kObjects[id].table;
        return walk.objects(tablePath, std::strlen(tablePath));
    };
    auto instance = [&](uint8_t id, uint32_t port) {
        const std::size_t prefix = instance_path(w, id, port);
        if (int r = walk.objects(w.name, prefix); r != 0) return r;
        for (std::size_t i = table.first[id]; i < table.end[id]; ++i) {
            const Row &row = table.rows[i];
            if (!row_selected(t, row)) continue;
            const std::size_t k = table.nameLengths[i];
            std::memcpy(w.name + prefix, row.name, k + 1);
            std::size_t parent = prefix + k;
            while (w.name[parent - 1] != '.') --parent;
            if (int r = walk.objects(w.name, parent); r != 0) return r;
            if (int r = walk.visit_node(w.name, prefix + k, &row); r != 0) return r;
        }
        return 0;
    };
    return each_instance(w, t, instance, table_object);
}

// Travels as the visitor's user pointer, so that copy_value can serve the calls that return one
// value. Both buf and needed may be null.
struct CopyOut {
    char *buf;
    std::size_t capacity;
    std::size_t *needed;
};

int copy_value(void *user, const DslRemoteMgmtParam *p) {
    const CopyOut &out = *static_cast<const CopyOut *>(user);
    // Counts the NUL, and is reported before the capacity check, so a call with a null buffer
    // learns the size. The value "123" needs 4; with a capacity of 3 the buffer is left untouched.
    const std::size_t n = p->valueLength + 1u;
    if (out.needed) *out.needed = n;
    if (!out.buf || n > out.capacity) return DSL_REMOTE_MGMT_PARAMS_E_BUFFER;
    std::memcpy(out.buf, p->value, n);
    return 0;
}

// A row's value from a record the caller read, into its buffer.
int format_out(const Row *row, const void *record, std::size_t recordSize, bool up, char *buf,
               std::size_t capacity, std::size_t *needed) {
    // A count has no record to read from. The sum is made in size_t so it cannot wrap in a
    // narrower type, and it keeps the field inside the record the caller passed.
    if (!row || !record || row->record == DSL_REMOTE_MGMT_PARAMS_RECORD_COUNT ||
        std::size_t{row->offset} + row->size > recordSize)
        return DSL_REMOTE_MGMT_PARAMS_E_ARGUMENT;
    // format_field expects a scratch of 72 bytes; taking the size from Workspace::value keeps the
    // two in step.
    char scratch[sizeof(Workspace::value)];
    DslRemoteMgmtParam p{};
    p.value = format_field(*row, static_cast<const uint8_t *>(record), up, scratch, &p.valueLength);
    CopyOut out{buf, capacity, needed};
    return copy_value(&out, &p);
}

}  // namespace

int read_snapshot(Workspace &w, const uint32_t (&wanted)[DSL_REMOTE_MGMT_MAX_PORTS]) {
    Wanted all{};
    std::memcpy(all.always, wanted, sizeof all.always);
    return read_all(w, all);
}

}  // namespace dslparams

using dslparams::Target;
using dslparams::Workspace;

namespace {

// The workspace of a call that reads records: no record counts as read until
// the call reads it, so that a call refused before its read leaves no
// snapshot of an earlier call's.
Workspace *reading_workspace(DslRemoteMgmtParamsWorkspace *ws) {
    Workspace *w = dslparams::workspace(ws);
    if (w) std::memset(w->read, 0, sizeof w->read);
    return w;
}

}  // namespace

extern "C" {

// The model is checked first because model_table takes any number other than TR-098 as TR-181, and
// the cast to uint8_t would drop the upper bits. An unknown model gives null and a count of 0.
const DslRemoteMgmtParamsRow *dsl_remote_mgmt_params_get_table(uint32_t model, uint32_t *count) {
    std::span<const DslRemoteMgmtParamsRow> rows;
    if (model == DSL_REMOTE_MGMT_PARAMS_TR098 || model == DSL_REMOTE_MGMT_PARAMS_TR181)
        rows = dslparams::model_table(static_cast<uint8_t>(model)).rows;
    if (count) *count = static_cast<uint32_t>(rows.size());
    return rows.empty() ? nullptr : rows.data();
}

const DslRemoteMgmtParamsObject *dsl_remote_mgmt_params_get_objects(uint32_t model, uint32_t *count) {
    std::span<const DslRemoteMgmtParamsObject> objects;
    if (model == DSL_REMOTE_MGMT_PARAMS_TR098 || model == DSL_REMOTE_MGMT_PARAMS_TR181)
        objects = dslparams::model_table(static_cast<uint8_t>(model)).objects;
    if (count) *count = static_cast<uint32_t>(objects.size());
    return objects.empty() ? nullptr : objects.data();
}

// Checks everything before it touches the memory, so a refused call leaves an earlier workspace as
// it was.
int dsl_remote_mgmt_params_init(DslRemoteMgmtParamsWorkspace *ws,
                                const DslRemoteMgmtParamsInstances *instances) {
    if (!ws) return DSL_REMOTE_MGMT_PARAMS_E_ARGUMENT;
    DslRemoteMgmtParamsInstances numbers;
    if (instances) {
        numbers = *instances;
    } else {
        // Without a list, each port has its index plus one as its number in all kinds of object:
        // port 0 is instance 1.
        for (uint32_t p = 0; p < DSL_REMOTE_MGMT_MAX_PORTS; ++p)
            numbers.wanDevice[p] = numbers.line[p] = numbers.channel[p] = numbers.fastLine[p] = p + 1;
    }
    for (const dslparams::ObjectDef &o : dslparams::kObjects) {
        if (!o.numbers) continue;
        const uint32_t(&n)[DSL_REMOTE_MGMT_MAX_PORTS] = numbers.*o.numbers;
        // Numbers must be unique within a kind, since port_of returns the first match and would
        // hide a second port. Several zeros are fine: 1, 0, 0 passes and 1, 2, 1 does not.
        for (uint32_t p = 0; p < DSL_REMOTE_MGMT_MAX_PORTS; ++p)
            for (uint32_t q = 0; q < p; ++q)
                if (n[p] != 0 && n[p] == n[q]) return DSL_REMOTE_MGMT_PARAMS_E_ARGUMENT;
    }
    // This form of new does not clear the memory. The records stay unset until a call reads them.
    auto *w = new (ws) Workspace;
    w->instances = numbers;
    std::memset(w->read, 0, sizeof w->read);
    w->magic = dslparams::kMagic;
    return DSL_REMOTE_MGMT_PARAMS_OK;
}

int dsl_remote_mgmt_params_get(DslRemoteMgmtParamsWorkspace *ws, const char *path,
                               size_t pathLength, char *buf, size_t capacity, size_t *needed) {
    Workspace *w = reading_workspace(ws);
    if (!w) return DSL_REMOTE_MGMT_PARAMS_E_ARGUMENT;
    Target t;
    if (int r = dslparams::parse(*w, path, pathLength, &t); r != 0) return r;
    if (!t.row) return DSL_REMOTE_MGMT_PARAMS_E_NOT_PARAMETER;
    dslparams::CopyOut out{buf, capacity, needed};
    return dslparams::get_values(*w, t, dslparams::copy_value, &out);
}

int dsl_remote_mgmt_params_get_values(DslRemoteMgmtParamsWorkspace *ws, const char *path,
                                      size_t pathLength, DslRemoteMgmtParamsVisitor visit,
                                      void *user) {
    Workspace *w = reading_workspace(ws);
    if (!w || !visit) return DSL_REMOTE_MGMT_PARAMS_E_ARGUMENT;
    Target t;
    if (int r = dslparams::parse(*w, path, pathLength, &t); r != 0) return r;
    return dslparams::get_values(*w, t, visit, user);
}

int dsl_remote_mgmt_params_get_request(DslRemoteMgmtParamsWorkspace *ws, const DslRemoteMgmtParamsPath *paths,
                                       size_t count, DslRemoteMgmtParamsVisitor visit, void *user,
                                       size_t *failed) {
    Workspace *w = reading_workspace(ws);
    if (!w || !visit || (!paths && count > 0)) {
        if (failed) *failed = count;
        return DSL_REMOTE_MGMT_PARAMS_E_ARGUMENT;
    }
    return dslparams::get_request(*w, paths, count, visit, user, failed);
}

int dsl_remote_mgmt_params_get_each(DslRemoteMgmtParamsWorkspace *ws, const DslRemoteMgmtParamsPath *paths,
                                    size_t count, DslRemoteMgmtParamsVisitor visit, void *user, int *results) {
    Workspace *w = reading_workspace(ws);
    if (!w || !visit || ((!paths || !results) && count > 0)) return DSL_REMOTE_MGMT_PARAMS_E_ARGUMENT;
    return dslparams::get_each(*w, paths, count, visit, user, results);
}

const DslTr69ConfigRecord *dsl_remote_mgmt_params_snapshot_config(const DslRemoteMgmtParamsWorkspace *ws,
                                                                  uint32_t port) {
    const Workspace *w = dslparams::workspace(ws);
    if (!w || port >= DSL_REMOTE_MGMT_MAX_PORTS || !(w->read[port] & dslparams::kConfigBit)) return nullptr;
    return &w->ports[port].config;
}

const DslRemoteMgmtParamsUnserved *dsl_remote_mgmt_params_get_unserved(uint32_t model, uint32_t *count) {
    std::span<const DslRemoteMgmtParamsUnserved> names;
    if (model == DSL_REMOTE_MGMT_PARAMS_TR098 || model == DSL_REMOTE_MGMT_PARAMS_TR181)
        names = dslparams::unserved(static_cast<uint8_t>(model));
    if (count) *count = static_cast<uint32_t>(names.size());
    return names.empty() ? nullptr : names.data();
}

int dsl_remote_mgmt_params_resolve(DslRemoteMgmtParamsWorkspace *ws, const char *path, size_t pathLength,
                                   DslRemoteMgmtParamsResolved *out) {
    Workspace *w = reading_workspace(ws);
    if (!w || !out) return DSL_REMOTE_MGMT_PARAMS_E_ARGUMENT;
    Target t;
    if (int r = dslparams::parse(*w, path, pathLength, &t); r != 0) return r;
    if (!t.row) return DSL_REMOTE_MGMT_PARAMS_E_NOT_PARAMETER;
    // Which instances exist, as a get learns it: from the port's config record.
    if (int r = dslparams::read_present(*w, t, false); r != 0) return r;
    out->row = t.row;
    out->port = t.port < 0 ? DSL_REMOTE_MGMT_PARAMS_NO_PORT : static_cast<uint32_t>(t.port);
    out->interval = t.row->record == DSL_REMOTE_MGMT_PARAMS_RECORD_STATS ? t.row->interval : 0;
    out->instance = t.instance;
    return DSL_REMOTE_MGMT_PARAMS_OK;
}

int dsl_remote_mgmt_params_get_names(DslRemoteMgmtParamsWorkspace *ws, const char *path,
                                     size_t pathLength, int nextLevel,
                                     DslRemoteMgmtParamsVisitor visit, void *user) {
    Workspace *w = reading_workspace(ws);
    if (!w || !visit) return DSL_REMOTE_MGMT_PARAMS_E_ARGUMENT;
    Target t;
    if (int r = dslparams::parse(*w, path, pathLength, &t); r != 0) return r;
    if (t.row && nextLevel) return DSL_REMOTE_MGMT_PARAMS_E_NOT_OBJECT;
    return dslparams::get_names(*w, t, path, pathLength, nextLevel != 0, visit, user);
}

// Formats as if the line were up, since there is no config record here to tell. For a measurement
// that should depend on the line's state, use the variant that takes the config.
int dsl_remote_mgmt_params_format_value(const DslRemoteMgmtParamsRow *row, const void *record,
                                        size_t recordSize, char *buf, size_t capacity, size_t *needed) {
    return dslparams::format_out(row, record, recordSize, true, buf, capacity, needed);
}

// A null config counts as a line that is down, whereas format_line_value refuses it.
int dsl_remote_mgmt_params_line_up(const DslTr69ConfigRecord *config) {
    return config && dslparams::line_up(*config) ? 1 : 0;
}

// `config` serves only to tell whether the line is up; the value itself comes from `record`, which
// must be the kind of record the row names.
int dsl_remote_mgmt_params_format_line_value(const DslRemoteMgmtParamsRow *row, const void *record,
                                             size_t recordSize, const DslTr69ConfigRecord *config, char *buf,
                                             size_t capacity, size_t *needed) {
    if (!config) return DSL_REMOTE_MGMT_PARAMS_E_ARGUMENT;
    return dslparams::format_out(row, record, recordSize, dslparams::line_up(*config), buf, capacity, needed);
}

const char *dsl_remote_mgmt_params_result_text(int result) {
    switch (result) {
    case DSL_REMOTE_MGMT_PARAMS_OK: return "success";
    case DSL_REMOTE_MGMT_PARAMS_E_ARGUMENT: return "invalid argument";
    case DSL_REMOTE_MGMT_PARAMS_E_EMPTY: return "empty path";
    case DSL_REMOTE_MGMT_PARAMS_E_NO_ROOT: return "path outside the data models";
    case DSL_REMOTE_MGMT_PARAMS_E_SYNTAX: return "malformed path";
    case DSL_REMOTE_MGMT_PARAMS_E_TOO_LONG: return "path too long";
    case DSL_REMOTE_MGMT_PARAMS_E_NO_INSTANCE: return "no such instance";
    case DSL_REMOTE_MGMT_PARAMS_E_UNKNOWN: return "unknown parameter or object";
    case DSL_REMOTE_MGMT_PARAMS_E_NOT_PARAMETER: return "an object, not a parameter";
    case DSL_REMOTE_MGMT_PARAMS_E_NOT_OBJECT: return "a parameter, not an object";
    case DSL_REMOTE_MGMT_PARAMS_E_BUFFER: return "buffer too small";
    case DSL_REMOTE_MGMT_PARAMS_E_READ: return "line data unavailable";
    case DSL_REMOTE_MGMT_PARAMS_E_STALE: return "line data not refreshed by the DSL manager";
    case DSL_REMOTE_MGMT_PARAMS_E_NOT_SERVED: return "a name of the model this layer does not serve";
    default: return result > 0 ? "stopped by the visitor" : "unknown result";
    }
}

}  // extern "C"
