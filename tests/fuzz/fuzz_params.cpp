// Fuzz target: the data-model layer's path parsing and walks, over any path
// bytes, any instance numbers and any area contents. The path sits right
// before a guard page, so a read past its length faults. Every result must
// be the one a plain reading of the path allows; every visit must lie
// below the path, be terminated and no longer than TR-069's limit; a value
// walk over a full path must give what a single get gives, resolve must
// refuse what get refuses, and a request naming the path twice must visit
// twice what the walk visits, or fail naming it.
#include <cstring>
#include <string>

#include "dslremotemgmt_params.h"
#include "fuzz/fuzz_controls.h"

namespace {

constexpr size_t kPathMax = DSL_REMOTE_MGMT_PARAMS_PATH_MAX;

bool name_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// What the path's characters alone decide; 0 when the rest of the path does.
int reference_result(const std::string &p) {
    if (p.empty()) return DSL_REMOTE_MGMT_PARAMS_E_EMPTY;
    if (p.size() > kPathMax) return DSL_REMOTE_MGMT_PARAMS_E_TOO_LONG;
    for (size_t i = 0; i < p.size(); ++i) {
        if (p[i] == '.') {
            if (i == 0 || p[i - 1] == '.') return DSL_REMOTE_MGMT_PARAMS_E_SYNTAX;
        } else if (!name_char(p[i])) {
            return DSL_REMOTE_MGMT_PARAMS_E_SYNTAX;
        }
    }
    const std::string root = p.substr(0, p.find('.'));
    if (root != "InternetGatewayDevice" && root != "Device") return DSL_REMOTE_MGMT_PARAMS_E_NO_ROOT;
    return 0;
}

struct Walk {
    explicit Walk(const std::string *p) : path(p) {}
    const std::string *path;
    bool names = false;
    bool nextLevel = false;
    unsigned visits = 0;
    std::string firstValue;
};

int check_visit(void *user, const DslRemoteMgmtParam *p) {
    Walk &w = *static_cast<Walk *>(user);
    const std::string &path = *w.path;
    FUZZ_EXPECT(p->name != nullptr, "a visit without a name");
    const size_t n = strnlen(p->name, kPathMax + 1);
    FUZZ_EXPECT(n <= kPathMax, "a name longer than %zu", kPathMax);
    const std::string name(p->name, n);
    const bool partial = path.back() == '.';
    if (partial)
        FUZZ_EXPECT(name.compare(0, path.size(), path) == 0, "%s is not below %s", name.c_str(), path.c_str());
    else
        FUZZ_EXPECT(name == path, "%s visited for the parameter %s", name.c_str(), path.c_str());
    const bool object = p->row == nullptr;
    FUZZ_EXPECT(object == (name.back() == '.'), "%s: object and dot disagree", name.c_str());
    if (w.names) {
        FUZZ_EXPECT(p->value == nullptr, "a names walk gave a value");
        if (w.nextLevel) {
            const std::string below = name.substr(path.size());
            const size_t dot = below.find('.');
            FUZZ_EXPECT(!below.empty() && (object ? dot == below.size() - 1 : dot == std::string::npos),
                        "%s is not one level below %s", name.c_str(), path.c_str());
        }
    } else {
        FUZZ_EXPECT(!object && p->value != nullptr, "a value walk visited %s without a value", name.c_str());
        FUZZ_EXPECT(std::strlen(p->value) == p->valueLength, "%s: value length", name.c_str());
        if (w.visits == 0) w.firstValue = p->value;
    }
    FUZZ_EXPECT(object || p->typeName != nullptr, "%s without a type", name.c_str());
    ++w.visits;
    return 0;
}

bool is_failure(int r) { return r >= DSL_REMOTE_MGMT_PARAMS_E_NOT_SERVED && r < 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static DslRemoteMgmtParamsWorkspace ws;
    fuzz::Input in(data, size);
    const fuzz::Run run = fuzz::begin_run(in);
    fuzz::ParamsControls c = fuzz::ParamsControls::read(in);
    fuzz::finish_area(in, run);
    // Long enough to cross every limit, short enough for the guarded page.
    if (c.path.size() > kPathMax * 8) c.path.resize(kPathMax * 8);

    DslRemoteMgmtParamsInstances numbers;
    std::memcpy(numbers.wanDevice, c.numbers[0], sizeof numbers.wanDevice);
    std::memcpy(numbers.line, c.numbers[1], sizeof numbers.line);
    std::memcpy(numbers.channel, c.numbers[2], sizeof numbers.channel);
    // A G.fast line numbered as the agent numbers its DSL lines.
    std::memcpy(numbers.fastLine, c.numbers[1], sizeof numbers.fastLine);
    const int init = dsl_remote_mgmt_params_init(&ws, c.numbered ? &numbers : nullptr);
    FUZZ_EXPECT(init == DSL_REMOTE_MGMT_PARAMS_OK || (c.numbered && init == DSL_REMOTE_MGMT_PARAMS_E_ARGUMENT),
                "init result %d", init);
    if (init != DSL_REMOTE_MGMT_PARAMS_OK) {
        fuzz::end_run();
        return 0;
    }

    // The path ends at a guard page.
    static fuzz::GuardedRegion pathPage(kPathMax * 8);
    char *path = reinterpret_cast<char *>(pathPage.place(false)) + kPathMax * 8 - c.path.size();
    std::memcpy(path, c.path.data(), c.path.size());
    const int expected = reference_result(c.path);

    Walk walk(&c.path);
    int r;
    if (c.call == 0) {
        static fuzz::GuardedRecord<char[4096]> out;
        char *buf = *out.get();
        const size_t capacity = c.capacity % (sizeof(char[4096]) + 1);
        size_t needed = 0;
        r = dsl_remote_mgmt_params_get(&ws, path, c.path.size(), buf, capacity, &needed);
        if (r == DSL_REMOTE_MGMT_PARAMS_OK)
            FUZZ_EXPECT(needed <= capacity && std::strlen(buf) + 1 == needed, "get: value and needed disagree");
        if (r == DSL_REMOTE_MGMT_PARAMS_E_BUFFER) FUZZ_EXPECT(needed > capacity, "buffer refused with room to spare");
        DslRemoteMgmtParamsResolved where{};
        const int resolved = dsl_remote_mgmt_params_resolve(&ws, path, c.path.size(), &where);
        // resolve reads what get reads only to learn which instances exist:
        // a value that did not fit, or records refused as stale, still resolve.
        const bool readRefused = r == DSL_REMOTE_MGMT_PARAMS_E_BUFFER || r == DSL_REMOTE_MGMT_PARAMS_E_STALE;
        FUZZ_EXPECT(resolved == r || (readRefused && resolved == DSL_REMOTE_MGMT_PARAMS_OK),
                    "%s: resolve %d, get %d", c.path.c_str(), resolved, r);
        if (resolved == DSL_REMOTE_MGMT_PARAMS_OK)
            FUZZ_EXPECT(where.row != nullptr && (where.port < DSL_REMOTE_MGMT_MAX_PORTS ||
                                                 where.port == DSL_REMOTE_MGMT_PARAMS_NO_PORT),
                        "%s resolved to no row or port", c.path.c_str());
        if (r == DSL_REMOTE_MGMT_PARAMS_OK) {
            // The same parameter by a value walk.
            const std::string value(buf);
            Walk again(&c.path);
            FUZZ_EXPECT(dsl_remote_mgmt_params_get_values(&ws, path, c.path.size(), check_visit, &again) == 0 &&
                            again.visits == 1 && again.firstValue == value,
                        "get and the value walk disagree on %s", c.path.c_str());
        }
    } else if (c.call == 1) {
        r = dsl_remote_mgmt_params_get_values(&ws, path, c.path.size(), check_visit, &walk);
        if (r == DSL_REMOTE_MGMT_PARAMS_OK && c.path.back() != '.')
            FUZZ_EXPECT(walk.visits == 1, "a full path visited %u parameters", walk.visits);
        // The path twice in one request.
        const DslRemoteMgmtParamsPath twice[] = {{path, c.path.size()}, {path, c.path.size()}};
        Walk both(&c.path);
        size_t failed = 99;
        const int rr = dsl_remote_mgmt_params_get_request(&ws, twice, 2, check_visit, &both, &failed);
        FUZZ_EXPECT(rr == r, "%s: request %d, walk %d", c.path.c_str(), rr, r);
        if (rr == DSL_REMOTE_MGMT_PARAMS_OK)
            FUZZ_EXPECT(both.visits == 2 * walk.visits && failed == 99, "%s twice: %u visits, the walk %u",
                        c.path.c_str(), both.visits, walk.visits);
        else
            FUZZ_EXPECT(both.visits == 0 && failed == (rr == DSL_REMOTE_MGMT_PARAMS_E_READ ||
                                                               rr == DSL_REMOTE_MGMT_PARAMS_E_STALE
                                                           ? 2u
                                                           : 0u),
                        "%s twice: failed %zu after %u visits", c.path.c_str(), failed, both.visits);
        // Beside a typo, answered on its own: the walk's result and visits.
        static constexpr char kTypo[] = "Device.DSL.Statuss";
        const DslRemoteMgmtParamsPath mixed[] = {{path, c.path.size()}, {kTypo, sizeof kTypo - 1}};
        int results[2] = {99, 99};
        Walk each(&c.path);
        const int re = dsl_remote_mgmt_params_get_each(&ws, mixed, 2, check_visit, &each, results);
        FUZZ_EXPECT(results[1] == DSL_REMOTE_MGMT_PARAMS_E_UNKNOWN, "%s: the typo's result %d", c.path.c_str(),
                    results[1]);
        FUZZ_EXPECT(results[0] == r || (r == DSL_REMOTE_MGMT_PARAMS_E_NOT_SERVED &&
                                        results[0] == DSL_REMOTE_MGMT_PARAMS_E_NO_INSTANCE),
                    "%s: each %d, walk %d", c.path.c_str(), results[0], r);
        FUZZ_EXPECT(each.visits == (r == DSL_REMOTE_MGMT_PARAMS_OK ? walk.visits : 0u), "%s: each visited %u, the walk %u",
                    c.path.c_str(), each.visits, walk.visits);
        FUZZ_EXPECT(re == DSL_REMOTE_MGMT_PARAMS_OK || re == DSL_REMOTE_MGMT_PARAMS_E_READ ||
                        re == DSL_REMOTE_MGMT_PARAMS_E_STALE,
                    "%s: each returned %d", c.path.c_str(), re);
    } else {
        walk.names = true;
        walk.nextLevel = c.call == 3;
        r = dsl_remote_mgmt_params_get_names(&ws, path, c.path.size(), walk.nextLevel, check_visit, &walk);
        if (r == DSL_REMOTE_MGMT_PARAMS_OK && !walk.nextLevel) FUZZ_EXPECT(walk.visits >= 1, "no names for %s", c.path.c_str());
    }

    FUZZ_EXPECT(r == DSL_REMOTE_MGMT_PARAMS_OK || is_failure(r), "result %d", r);
    if (expected != 0) {
        FUZZ_EXPECT(r == expected, "%s: result %d, the characters say %d", c.path.c_str(), r, expected);
    } else {
        FUZZ_EXPECT(r != DSL_REMOTE_MGMT_PARAMS_E_EMPTY && r != DSL_REMOTE_MGMT_PARAMS_E_TOO_LONG &&
                        r != DSL_REMOTE_MGMT_PARAMS_E_NO_ROOT && r != DSL_REMOTE_MGMT_PARAMS_E_ARGUMENT,
                    "%s: result %d for a well-formed path", c.path.c_str(), r);
    }
    if (r == DSL_REMOTE_MGMT_PARAMS_E_READ) FUZZ_EXPECT(!run.attached, "no record while attached");
    // Records are read before the first visit: a failure visits nothing.
    if (r != DSL_REMOTE_MGMT_PARAMS_OK) FUZZ_EXPECT(walk.visits == 0, "a refused walk visited %u", walk.visits);

    fuzz::end_run();
    return 0;
}
