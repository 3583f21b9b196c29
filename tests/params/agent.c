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
    /* Goes by the given length, so the value need not end in a NUL. */
    put(&a->out, p->value, p->valueLength);
    puts_(&a->out, "\n");
    /* The hook runs once per request, after the first line has been put; the count advances even
       without a hook. */
    if (a->visits++ == 0 && a->hook) a->hook(a->user);
    return a->out.full ? 1 : 0;
}

int agent_get_parameter_values(DslRemoteMgmtParamsWorkspace *ws, const char *const *paths, size_t count,
                               char *out, size_t capacity, size_t *failed, AgentHook hook, void *user) {
    DslRemoteMgmtParamsPath request[16];
    Answer a;
    size_t i;
    /* At most 16 paths fit the request array, and out needs a byte for its NUL. This return leaves
       *failed untouched. */
    if (count > sizeof request / sizeof request[0] || capacity == 0) return DSL_REMOTE_MGMT_PARAMS_E_ARGUMENT;
    for (i = 0; i < count; ++i) {
        /* Only the pointer is kept, so the caller's strings must last through the call. */
        request[i].path = paths[i];
        request[i].length = strlen(paths[i]);
    }
    a.out.at = out;
    a.out.left = capacity;
    a.out.full = 0;
    out[0] = '\0';
    a.hook = hook;
    a.user = user;
    a.visits = 0;
    return dsl_remote_mgmt_params_get_request(ws, request, count, answer, &a, failed);
}
