/*
 * Supplies the parameter-table tests with the Forum models' facts read from JSON, the tables of
 * docs/data-model.md, and a simulated device with a workspace to query. Models and docs are read
 * on first use into function-local statics and handed out by const reference. A parameter's key is
 * its path with "{i}" for the instance: template_path builds it from a table row, template_of from
 * a concrete path, and misfit judges a value by the facts under that key. On the device side SetUp
 * must come first, as it attaches the shared memory, freezes the clocks and creates the workspace
 * that the query helpers use.
 */
#include "params/params_fixture.h"

#include <yajl/yajl_tree.h>

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "dslhost.h"
#include "line.h"
#include "port_fields.h"
#include "profiles.h"
#include "support/seams.h"

namespace paramstest {
namespace {

// An unreadable file fails the test without stopping it, and the caller goes on with an empty
// string.
std::string read_file(const std::string &path) {
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << "cannot read " << path;
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Scans the keys in order, so the first of two equal keys wins. A null or non-object value gives
// null, which lets callers chain lookups through absent members. The result belongs to the parsed
// tree and dies with it.
yajl_val member(yajl_val obj, const char *key) {
    if (!YAJL_IS_OBJECT(obj)) return nullptr;
    for (size_t i = 0; i < obj->u.object.len; ++i)
        if (std::strcmp(obj->u.object.keys[i], key) == 0) return obj->u.object.values[i];
    return nullptr;
}

// Absent, non-numeric and fractional values all become nullopt, so a missing limit stays distinct
// from a limit of 0.
std::optional<int64_t> integer(yajl_val v) {
    if (v && YAJL_IS_INTEGER(v)) return YAJL_GET_INTEGER(v);
    return std::nullopt;
}

// Adds the parameters of one JSON file, an object keyed by template path, to the given model.
// Passing the result of one load into the next merges files; if the text does not parse, the model
// comes back as it was passed in.
Model load(const char *file, Model model = {}) {
    const std::string text = read_file(std::string(PARAMS_DATA_DIR) + "/" + file);
    char error[256] = "";
    yajl_val root = yajl_tree_parse(text.c_str(), error, sizeof error);
    EXPECT_NE(root, nullptr) << file << ": " << error;
    if (!root) return model;
    for (size_t i = 0; i < root->u.object.len; ++i) {
        yajl_val v = root->u.object.values[i];
        Facts f;
        if (yajl_val t = member(v, "type"); t && YAJL_IS_STRING(t)) f.type = YAJL_GET_STRING(t);
        f.list = YAJL_IS_TRUE(member(v, "list"));
        if (auto n = integer(member(v, "maxLength"))) f.maxLength = static_cast<uint64_t>(*n);
        if (auto n = integer(member(v, "listMaxLength"))) f.listMaxLength = static_cast<uint64_t>(*n);
        if (yajl_val e = member(v, "enum"); e && YAJL_IS_ARRAY(e))
            for (size_t k = 0; k < e->u.array.len; ++k) f.enums.push_back(YAJL_GET_STRING(e->u.array.values[k]));
        if (yajl_val r = member(v, "ranges"); r && YAJL_IS_ARRAY(r))
            for (size_t k = 0; k < r->u.array.len; ++k)
                f.ranges.push_back({integer(member(r->u.array.values[k], "minInclusive")),
                                    integer(member(r->u.array.values[k], "maxInclusive"))});
        if (yajl_val u = member(v, "units"); u && YAJL_IS_STRING(u)) f.units = YAJL_GET_STRING(u);
        if (yajl_val a = member(v, "access"); a && YAJL_IS_STRING(a)) f.access = YAJL_GET_STRING(a);
        if (yajl_val a = member(v, "activeNotify"); a && YAJL_IS_STRING(a)) f.activeNotify = YAJL_GET_STRING(a);
        // emplace leaves an existing key alone, so when files overlap the facts loaded first are
        // the ones kept.
        model.emplace(root->u.object.keys[i], std::move(f));
    }
    // The facts hold their own copies of the strings by now, so the tree can go.
    yajl_tree_free(root);
    return model;
}

// Keeps empty pieces: "a,,b" gives three, a trailing separator adds an empty last one, and ""
// gives one empty piece rather than none. The docs readers count on this, since a row's outer bars
// yield an empty first and last cell.
std::vector<std::string> split(const std::string &s, char sep) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

// Accepts plain decimal text only: no plus sign, spaces or leading zeros, so "0" passes and "007"
// does not. *out is written only on success.
bool parse_integer(const std::string &s, bool allowSign, int64_t *out) {
    // Eleven characters are enough for "-2147483648", and eleven digits still fit an int64_t, so
    // strtoll below cannot overflow; the 32-bit limits are left to the caller.
    if (s.empty() || s.size() > 11) return false;
    size_t i = 0;
    if (allowSign && s[0] == '-') i = 1;
    if (i == s.size()) return false;
    for (size_t k = i; k < s.size(); ++k)
        if (s[k] < '0' || s[k] > '9') return false;
    if (s.size() - i > 1 && s[i] == '0') return false;
    *out = std::strtoll(s.c_str(), nullptr, 10);
    return true;
}

// Why one scalar value does not fit a type and its ranges, or "".
std::string scalar_misfit(const Facts &f, const std::string &v) {
    int64_t n = 0;
    if (f.type == "unsignedInt") {
        if (!parse_integer(v, false, &n) || n > UINT32_MAX) return "not an unsignedInt: \"" + v + "\"";
    } else if (f.type == "int") {
        if (!parse_integer(v, true, &n) || n < INT32_MIN || n > INT32_MAX) return "not an int: \"" + v + "\"";
    } else if (f.type == "boolean") {
        if (v != "true" && v != "false") return "not a boolean: \"" + v + "\"";
        return "";
    } else if (f.type == "hexBinary") {
        if (v.size() % 2 != 0) return "odd number of hex digits";
        for (char c : v)
            if (!std::isxdigit(static_cast<unsigned char>(c))) return "not hexBinary: \"" + v + "\"";
        // For hexBinary the limit counts bytes, two digits each: with a maxLength of 8, 16 digits
        // fit and 18 do not.
        if (f.maxLength && v.size() / 2 > *f.maxLength) return "longer than " + std::to_string(*f.maxLength) + " bytes";
        return "";
    } else {
        if (f.maxLength && v.size() > *f.maxLength) return "longer than " + std::to_string(*f.maxLength);
        return "";
    }
    // Only the two integer types get here, with n parsed. The ranges are alternatives: lying
    // within one of them is enough.
    if (f.ranges.empty()) return "";
    for (const Facts::Range &r : f.ranges)
        if ((!r.min || n >= *r.min) && (!r.max || n <= *r.max)) return "";
    return v + " outside the model's ranges";
}

}  // namespace

const Model &tr098() {
    static const Model m = load("tr098_dsl.json");
    return m;
}
const Model &tr181() {
    // The innermost call runs first, so on a shared key tr181_dsl.json wins over
    // tr181_dsl_root.json, and that over tr181_fast.json.
    static const Model m = load("tr181_fast.json", load("tr181_dsl_root.json", load("tr181_dsl.json")));
    return m;
}
// Everything other than TR098 falls to the TR-181 facts, so an unknown model number is not
// reported here.
const Model &facts_of(uint32_t model) { return model == DSL_REMOTE_MGMT_PARAMS_TR098 ? tr098() : tr181(); }

// Joins the path of the row's parent object, which ends in a dot, with the last segment of the
// row's name. The earlier segments of the name are dropped because the object's path already
// covers them. A parent index out of range fails the test and yields the bare name.
std::string template_path(uint32_t model, const DslRemoteMgmtParamsRow &r) {
    uint32_t n = 0;
    const DslRemoteMgmtParamsObject *objects = dsl_remote_mgmt_params_get_objects(model, &n);
    EXPECT_LT(r.parent, n) << r.name;
    if (!objects || r.parent >= n) return r.name;
    const std::string name = r.name;
    return objects[r.parent].path + name.substr(name.rfind('.') + 1);
}

// Turns the first all-digit segment into "{i}" and leaves later ones as they are:
// "Device.DSL.Line.1.Stats.Total." becomes "Device.DSL.Line.{i}.Stats.Total.". The final dot
// survives because split returns an empty last segment.
std::string template_of(const std::string &path) {
    std::string out;
    bool replaced = false;
    for (const std::string &seg : split(path, '.')) {
        const bool number = !seg.empty() && seg.find_first_not_of("0123456789") == std::string::npos;
        if (!out.empty()) out += '.';
        if (number && !replaced) {
            out += "{i}";
            replaced = true;
        } else {
            out += seg;
        }
    }
    return out;
}

// Looks at every segment of the row's name, so a parameter with a plain last name below an "X_"
// object counts as a vendor's too. The parent object's path is not consulted.
bool is_vendor(const DslRemoteMgmtParamsRow &r) {
    for (const std::string &seg : split(r.name, '.'))
        if (seg.rfind("X_", 0) == 0) return true;
    return false;
}

// Says why a value does not fit the facts stored under a template path, or returns "" if it fits.
// Enumerated values are checked first, then the type, length and ranges through scalar_misfit.
std::string misfit(const Model &model, const std::string &key, const std::string &value) {
    auto it = model.find(key);
    if (it == model.end()) return "not in the model";
    const Facts &f = it->second;
    std::vector<std::string> allowed = f.enums;
    const std::string object = key.substr(0, key.rfind('.') + 1);
    // The values for StandardUsed are taken from its sibling StandardsSupported in the same
    // object. at() throws if the model lacks the sibling, so a gap in the data cannot pass
    // unnoticed.
    if (key.ends_with(".StandardUsed")) allowed = model.at(object + "StandardsSupported").enums;
    // A line without a profile (ADSL, or not trained) has the empty one.
    if (key.ends_with(".CurrentProfile")) {
        if (value.empty()) return "";
        allowed = model.at(object + "AllowedProfiles").enums;
    }

    if (f.list) {
        // listMaxLength bounds the whole text, commas included, and not the number of elements.
        if (f.listMaxLength && value.size() > *f.listMaxLength)
            return "list longer than " + std::to_string(*f.listMaxLength);
        // An empty list must be accepted before the split, which would otherwise return one empty
        // element and have it refused as a value.
        if (value.empty()) return "";
        for (const std::string &e : split(value, ',')) {
            if (!allowed.empty() && std::find(allowed.begin(), allowed.end(), e) == allowed.end())
                return "\"" + e + "\" is not one of the model's values";
            Facts element = f;
            // Elements are checked for type and ranges, but the parameter's maxLength is not
            // applied to them.
            element.maxLength.reset();
            if (std::string why = scalar_misfit(element, e); !why.empty()) return why;
        }
        return "";
    }
    if (!allowed.empty() && std::find(allowed.begin(), allowed.end(), value) == allowed.end())
        return "\"" + value + "\" is not one of the model's values";
    return scalar_misfit(f, value);
}

// Two documented values are patterns rather than literal text: "(empty)" stands for the empty
// string, and "(hex digits)" for a non-empty, even-length run of digits in upper case. The rest
// must match exactly.
bool Difference::matches(const std::string &v) const {
    if (value == "(empty)") return v.empty();
    if (value == "(hex digits)")
        return !v.empty() && v.size() % 2 == 0 &&
               v.find_first_not_of("0123456789ABCDEF") == std::string::npos;
    return v == value;
}

namespace {

// The text of a docs section: from its heading line to the next heading of
// the same or a higher level.
std::string section(const std::string &doc, const std::string &heading) {
    // The newlines on both sides make the heading match as a whole line, so neither a mention in
    // running text nor a longer heading with the same start is taken for it.
    size_t at = doc.find("\n" + heading + "\n");
    EXPECT_NE(at, std::string::npos) << "docs/data-model.md has no \"" << heading << "\"";
    if (at == std::string::npos) return "";
    // The index of the first space equals the number of leading hashes: 2 for "## Values", 3 for
    // "### Not served".
    const size_t level = heading.find(' ');
    size_t end = at + heading.size() + 2;
    for (;;) {
        end = doc.find("\n#", end);
        if (end == std::string::npos) break;
        const size_t hashes = doc.find(' ', end + 1) - (end + 1);
        if (hashes <= level) break;
        // A deeper heading belongs to the section, so the search moves past its newline; without
        // this step find would return the same position forever.
        ++end;
    }
    return doc.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The `code spans` of a text, in order.
std::vector<std::string> code_spans(const std::string &text) {
    std::vector<std::string> out;
    for (size_t at = text.find('`'); at != std::string::npos; at = text.find('`', at + 1)) {
        size_t end = text.find('`', at + 1);
        if (end == std::string::npos) break;
        out.push_back(text.substr(at + 1, end - at - 1));
        // Resuming after the closing backtick keeps it from being read as the opening of another
        // span. An unpaired backtick ends the scan.
        at = end;
    }
    return out;
}

const std::string &docs() {
    static const std::string d = read_file(PARAMS_DOCS);
    return d;
}

}  // namespace

// Parsed once, on the first call. A malformed row fails the test that happened to make that call
// and is left out of the list.
const std::vector<Difference> &documented_differences() {
    static const std::vector<Difference> list = [] {
        std::vector<Difference> out;
        std::stringstream rows(section(docs(), "## Values the models do not list"));
        // | TR-181 | `Device.DSL.Line.{i}.StandardUsed` | `G.993.5_Annex_B` | reason |
        for (std::string line; std::getline(rows, line);) {
            // Picks the data rows by their first cell, which passes over the table's header, its
            // separator line and the prose around it.
            if (line.rfind("| TR-", 0) != 0) continue;
            const std::vector<std::string> cells = split(line, '|');
            // Spans are gathered from the whole line, so the path and the value must be the first
            // two; code in the reason column comes later and is ignored.
            const std::vector<std::string> spans = code_spans(line);
            EXPECT_GE(spans.size(), 2u) << line;
            if (cells.size() < 4 || spans.size() < 2) continue;
            std::string model = cells[1];
            model.erase(0, model.find_first_not_of(' '));
            model.erase(model.find_last_not_of(' ') + 1);
            out.push_back({model, spans[0], spans[1]});
        }
        EXPECT_FALSE(out.empty()) << "no differences read from docs/data-model.md";
        return out;
    }();
    return list;
}

// Reads the "Not served" table of one model. The first column may name several paths, each in its
// own code span; the other two columns are kept as trimmed text.
const std::vector<DocumentedUnserved> &documented_unserved(uint32_t model) {
    auto rows = [](const char *heading) {
        std::vector<DocumentedUnserved> out;
        std::stringstream lines(section(docs(), heading));
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("| `", 0) != 0) continue;
            std::vector<std::string> cells = split(line, '|');
            // Three columns between outer bars split into five cells, the first and last empty. A
            // bar inside a cell's text would make six, and the row is then reported and skipped.
            EXPECT_EQ(cells.size(), 5u) << line;
            if (cells.size() != 5) continue;
            for (std::string &c : cells) {
                c.erase(0, c.find_first_not_of(' '));
                c.erase(c.find_last_not_of(' ') + 1);
            }
            out.push_back({code_spans(cells[1]), cells[2], cells[3]});
        }
        EXPECT_FALSE(out.empty()) << heading;
        return out;
    };
    // Both sections are parsed on the first call, whichever model was asked for, so a fault in
    // either table shows up in that test.
    static const std::vector<DocumentedUnserved> lists[2] = {rows("### Not served: TR-098"),
                                                             rows("### Not served: TR-181")};
    return lists[model == DSL_REMOTE_MGMT_PARAMS_TR098 ? 0 : 1];
}

// Copies the entries into a vector so that tests can loop over them; a null table is reported as a
// failure.
std::vector<DslRemoteMgmtParamsUnserved> unserved_of(uint32_t model) {
    uint32_t n = 0;
    const DslRemoteMgmtParamsUnserved *u = dsl_remote_mgmt_params_get_unserved(model, &n);
    EXPECT_NE(u, nullptr);
    return std::vector<DslRemoteMgmtParamsUnserved>(u, u + n);
}

// ---- the device ---------------------------------------------------------------

namespace {

// A fixed moment: a weekday morning, the manager up for a week.
constexpr int64_t kDay = 86400;
// 10:25 UTC, that is 37500 seconds into the day and 10 minutes into a quarter of an hour, so day
// and quarter-hour intervals are both partly elapsed.
constexpr int64_t kNow = 20000 * kDay + 10 * 3600 + 25 * 60;
// 6 days and 5 hours earlier, at 05:25 UTC, so the uptime is not a whole number of days.
constexpr int64_t kManagerStart = kNow - 6 * kDay - 5 * 3600;

}  // namespace

std::vector<DslRemoteMgmtParamsRow> rows_of(uint32_t model) {
    uint32_t n = 0;
    const DslRemoteMgmtParamsRow *r = dsl_remote_mgmt_params_get_table(model, &n);
    EXPECT_NE(r, nullptr);
    return std::vector<DslRemoteMgmtParamsRow>(r, r + n);
}

// Toggling the lowest bit changes the stored byte whatever it held, and a second call restores it.
// The write lock keeps the change from landing while a reader holds the data.
void flip_port0_downstream_rate() {
    dslhost_write_lock();
    dslhost_port(0)[linemodel::field::kDsRate] ^= 0x01;
    dslhost_write_unlock();
}

// Visitor behind the query helpers; user must point to a std::vector<Visit>. Name, value and type
// name are copied into the visit, and hasValue tells a null value from an empty one.
int collect(void *user, const DslRemoteMgmtParam *p) {
    auto *out = static_cast<std::vector<Visit> *>(user);
    Visit v;
    v.name = p->name;
    if (p->value) {
        v.hasValue = true;
        v.value.assign(p->value, p->valueLength);
        // Both lengths agree only if the text is terminated right at its end and has no NUL
        // inside.
        EXPECT_EQ(std::strlen(p->value), p->valueLength) << p->name;
    }
    v.row = p->row;
    if (p->typeName) v.typeName = p->typeName;
    out->push_back(std::move(v));
    return 0;
}

void ParamsTest::SetUp() {
    SimTest::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so it has to be checked
    // here before the rest builds on it.
    if (HasFatalFailure()) return;
    // Frozen clocks: the elapsed times read the same in every call, and the
    // data stays fresh, so no getter waits for the manager.
    seams::set_monotonic_ms(uint64_t{5000} * 1000, false);
    // load_line dates its line from the same kNow, so the ages computed from this clock agree with
    // the loaded data.
    seams::set_wall_clock(static_cast<time_t>(kNow));
    attach_shm();
    mark_fresh();
    ws_ = new DslRemoteMgmtParamsWorkspace;
    ASSERT_EQ(dsl_remote_mgmt_params_init(ws_, nullptr), DSL_REMOTE_MGMT_PARAMS_OK);
}

// Undoes SetUp in reverse: the workspace goes before the base fixture is taken down.
void ParamsTest::TearDown() {
    delete ws_;
    SimTest::TearDown();
}

// Writes a simulated line into the port's shared block and returns the figures a test should find
// there. With retrainedAgo at 3600, the line is started and retrained at kNow - 3600 and then
// advanced to kNow; with 0 it is just started at kNow. An unknown profile fails the test and
// leaves the block untouched.
LineState ParamsTest::load_line(unsigned port, const char *profile, unsigned loop_m, uint64_t seed,
                                uint32_t retrainedAgo) {
    LineState state;
    state.profile = linemodel::find_profile(profile);
    EXPECT_NE(state.profile, nullptr) << profile;
    if (!state.profile) return state;
    linemodel::Line line(*state.profile, loop_m, seed);
    // Held across start, retrain and advance, so that a reader taking the lock never meets a
    // half-built line.
    dslhost_write_lock();
    uint8_t *block = dslhost_port(port);
    line.start(block, kManagerStart, kNow - retrainedAgo, dslhost_now_secs());
    if (retrainedAgo) {
        line.retrain(block, line.conditions(), kNow - retrainedAgo, dslhost_now_secs());
        line.advance(block, kNow, dslhost_now_secs());
    }
    dslhost_write_unlock();
    mark_fresh();
    // The line object ends with this call, so its figures are handed over in the returned state.
    state.shape = line.shape();
    state.totals = line.totals();
    state.showtime = line.showtime();
    return state;
}

// Clears the list first, so after a failing call it holds nothing from an earlier one.
int ParamsTest::get_values(const std::string &path, std::vector<Visit> *out) {
    out->clear();
    return dsl_remote_mgmt_params_get_values(ws_, path.data(), path.size(), collect, out);
}

int ParamsTest::get_names(const std::string &path, bool nextLevel, std::vector<Visit> *out) {
    out->clear();
    return dsl_remote_mgmt_params_get_names(ws_, path.data(), path.size(), nextLevel ? 1 : 0, collect, out);
}

int ParamsTest::get_request(const std::vector<std::string> &paths, std::vector<Visit> *out, size_t *failed) {
    out->clear();
    std::vector<DslRemoteMgmtParamsPath> list;
    // The entries point into the caller's strings, which have to stay unchanged until the request
    // returns.
    for (const std::string &p : paths) list.push_back({p.data(), p.size()});
    return dsl_remote_mgmt_params_get_request(ws_, list.data(), list.size(), collect, out, failed);
}

// Picks the reader-lock calls in the journal whose tag starts with the getter prefix. A multiset
// keeps repeats, so a getter that took the lock twice is counted twice.
std::multiset<std::string> ParamsTest::getter_holds() const {
    std::multiset<std::string> tags;
    for (const dslhost_call &c : journal_of(DSLHOST_CALL_READER_LOCK))
        if (std::string(c.text).rfind("getQelDslRemoteMgmtIfTR69", 0) == 0) tags.insert(c.text);
    return tags;
}

// *value is assigned only on success; with an error code it keeps its former content.
int ParamsTest::get(const std::string &path, std::string *value) {
    char buf[4096];
    size_t needed = 0;
    const int r = dsl_remote_mgmt_params_get(ws_, path.data(), path.size(), buf, sizeof buf, &needed);
    if (r == DSL_REMOTE_MGMT_PARAMS_OK) {
        // The reported size includes the terminating NUL: "abc" needs 4.
        EXPECT_EQ(needed, std::strlen(buf) + 1) << path;
        value->assign(buf);
    }
    return r;
}

}  // namespace paramstest
