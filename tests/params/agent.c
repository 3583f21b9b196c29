/* The plug-in of tests/params/agent.h: no path string of its own, no
 * allocation; every name it registers comes from the layer's tables. */
#include "params/agent.h"

#include <string.h>

/* A bounded text writer: the pieces put into it follow one another, and the text stays
   NUL-terminated after each one. */
typedef struct Out {
    char *at;
    /* Bytes left from at onwards, including the one for the NUL. */
    size_t left;
    /* Once set it stays set, so a short piece cannot slip in after a longer one was refused. */
    int full;
} Out;

static void put(Out *o, const char *s, size_t n) {
    /* Equality is refused too, to keep room for the NUL: with 4 bytes left, 3 characters fit and 4
       do not. A piece goes in whole or not at all. */
    if (o->full || n >= o->left) {
        o->full = 1;
        return;
    }
    memcpy(o->at, s, n);
    o->at += n;
    o->left -= n;
    *o->at = '\0';
}

static void puts_(Out *o, const char *s) { put(o, s, strlen(s)); }

static const char *type_of(const DslRemoteMgmtParamsRow *r) {
    if (r->list) return "string"; /* a list is a string on the wire */
    switch (r->type) {
    case DSL_REMOTE_MGMT_PARAMS_UNSIGNED_INT: return "unsignedInt";
    case DSL_REMOTE_MGMT_PARAMS_INT: return "int";
    case DSL_REMOTE_MGMT_PARAMS_BOOLEAN: return "boolean";
    case DSL_REMOTE_MGMT_PARAMS_HEX_BINARY: return "hexBinary";
    default: return "string";
    }
}

size_t agent_supported_dm(uint32_t model, char *out, size_t capacity) {
    uint32_t objectCount = 0, rowCount = 0, i, j;
    const DslRemoteMgmtParamsObject *objects = dsl_remote_mgmt_params_get_objects(model, &objectCount);
    const DslRemoteMgmtParamsRow *rows = dsl_remote_mgmt_params_get_table(model, &rowCount);
    Out o;
    o.at = out;
    o.left = capacity;
    /* With no capacity the writer starts full, so put never touches out. */
    o.full = capacity == 0;
    if (capacity) out[0] = '\0';
    /* A model without tables also gives 0, with out left as an empty string. */
    if (!objects || !rows) return 0;
    /* In the objects' order, parents first: each object, then its own
     * parameters (the row's name below its object is its last part). */
    for (i = 0; i < objectCount; ++i) {
        puts_(&o, "object ");
        puts_(&o, objects[i].path);
        puts_(&o, objects[i].multiInstance ? " multi\n" : " single\n");
        for (j = 0; j < rowCount; ++j) {
            const char *last;
            /* parent is an index into objects, so each object scans all the rows for its own. */
            if (rows[j].parent != i) continue;
            last = strrchr(rows[j].name, '.');
            last = last ? last + 1 : rows[j].name;
            puts_(&o, "parameter ");
            puts_(&o, objects[i].path);
            puts_(&o, last);
            puts_(&o, " ");
            puts_(&o, type_of(&rows[j]));
            puts_(&o, " readOnly\n");
        }
    }
    /* The length leaves out the NUL. On 0 for lack of room, out still holds the pieces that
       fitted. */
    return o.full ? 0 : (size_t)(o.at - out);
}

typedef struct Answer {
    Out out;
    AgentHook hook;
    void *user;
    unsigned visits;
} Answer;

static int answer(void *user, const DslRemoteMgmtParam *p) {
    Answer *a = (Answer *)user;
    puts_(&a->out, p->name);
    puts_(&a->out, " ");
    put(&a->out, p->value, p->valueLength);
    puts_(&a->out, "\n");
    if (a->visits++ == 0 && a->hook) a->hook(a->user);
    return a->out.full ? 1 : 0;
}

/* The most paths one answer takes. */
#define AGENT_MAX_PATHS 16

/* A request of the paths, and an empty answer into out: 0, or
 * E_ARGUMENT for more paths than a request takes or no room for the answer. */
static int begin_answer(const char *const *paths, size_t count, DslRemoteMgmtParamsPath *request, Answer *a,
                        char *out, size_t capacity, AgentHook hook, void *user) {
    size_t i;
    if (count > AGENT_MAX_PATHS || capacity == 0) return DSL_REMOTE_MGMT_PARAMS_E_ARGUMENT;
    for (i = 0; i < count; ++i) {
        request[i].path = paths[i];
        request[i].length = strlen(paths[i]);
    }
    a->out.at = out;
    a->out.left = capacity;
    a->out.full = 0;
    out[0] = '\0';
    a->hook = hook;
    a->user = user;
    a->visits = 0;
    return 0;
}

int agent_get_parameter_values(DslRemoteMgmtParamsWorkspace *ws, const char *const *paths, size_t count,
                               char *out, size_t capacity, size_t *failed, AgentHook hook, void *user) {
    DslRemoteMgmtParamsPath request[AGENT_MAX_PATHS];
    Answer a;
    const int r = begin_answer(paths, count, request, &a, out, capacity, hook, user);
    if (r != 0) return r;
    return dsl_remote_mgmt_params_get_request(ws, request, count, answer, &a, failed);
}

/* The port of a TR-181 line path ("Device.DSL.Line.N." or
 * "Device.FAST.Line.N."), instance N being port N - 1 as the workspace
 * numbers them by default; -1 for another path. */
static long line_port(const char *path) {
    static const char *const tables[] = {"Device.DSL.Line.", "Device.FAST.Line."};
    size_t t;
    for (t = 0; t < 2; ++t) {
        const size_t n = strlen(tables[t]);
        long number = 0;
        const char *c;
        if (strncmp(path, tables[t], n) != 0) continue;
        for (c = path + n; *c >= '0' && *c <= '9'; ++c) number = number * 10 + (*c - '0');
        return *c == '.' && number > 0 ? number - 1 : -1;
    }
    return -1;
}

static void put_number(Out *o, long v) {
    char digits[24];
    size_t n = sizeof digits;
    const int negative = v < 0;
    unsigned long u = negative ? 0ul - (unsigned long)v : (unsigned long)v;
    do {
        digits[--n] = (char)('0' + u % 10);
        u /= 10;
    } while (u);
    if (negative) digits[--n] = '-';
    put(o, digits + n, sizeof digits - n);
}

int agent_usp_get(DslRemoteMgmtParamsWorkspace *ws, const char *const *paths, size_t count, char *out,
                  size_t capacity) {
    DslRemoteMgmtParamsPath request[AGENT_MAX_PATHS] = {{0, 0}};
    int results[AGENT_MAX_PATHS] = {0};
    Answer a;
    size_t i;
    int r = begin_answer(paths, count, request, &a, out, capacity, 0, 0);
    if (r != 0) return r;
    r = dsl_remote_mgmt_params_get_each(ws, request, count, answer, &a, results);
    if (r != DSL_REMOTE_MGMT_PARAMS_OK) return r;
    for (i = 0; i < count; ++i) {
        const char *last = strrchr(paths[i], '.');
        const long port = line_port(paths[i]);
        if (results[i] == DSL_REMOTE_MGMT_PARAMS_E_NOT_SERVED && last && port >= 0 &&
            (strcmp(last, ".Status") == 0 || strcmp(last, ".LinkStatus") == 0)) {
            /* The agent's own, from the snapshot that served the values. */
            const DslTr69ConfigRecord *config = dsl_remote_mgmt_params_snapshot_config(ws, (uint32_t)port);
            if (config) {
                puts_(&a.out, paths[i]);
                puts_(&a.out, dsl_remote_mgmt_params_line_up(config) ? " Up\n" : " Down\n");
                continue;
            }
        }
        if (results[i] == DSL_REMOTE_MGMT_PARAMS_OK) continue;
        puts_(&a.out, paths[i]);
        puts_(&a.out, " error ");
        put_number(&a.out, results[i]);
        puts_(&a.out, "\n");
    }
    return a.out.full ? DSL_REMOTE_MGMT_PARAMS_E_BUFFER : DSL_REMOTE_MGMT_PARAMS_OK;
}
