/*
 * libdslremotemgmt-params: the DSL line by its Broadband Forum data-model
 * names, for a TR-098 agent (InternetGatewayDevice.WANDevice.{i}.
 * WANDSLInterfaceConfig.) and a TR-181 agent, CWMP or USP (Device.DSL.Line.{i}.
 * and Device.DSL.Channel.{i}., or Device.FAST.Line.{i}. for a G.fast line).
 *
 * Plain C (C99 and C++). A layer above libdslremotemgmt that uses only its
 * public interface: every value comes from one of its records, read with its
 * per-port getters, and is formatted in the model's string form. The layer
 * allocates nothing; the caller owns the workspace that holds the records of
 * one call. It serves only read-only parameters and never invents a value:
 * what the records do not carry is not served (docs/data-model.md lists it).
 *
 * Values, as the TR-069 value rules and TR-369 write them:
 *   unsignedInt, int   decimal, a minus sign for negative int values
 *   boolean            "true" or "false"
 *   string, hexBinary  the text the record holds (hexBinary as uppercase
 *                      digits, two per byte)
 *   lists              comma-separated, as the record holds them
 *
 * Threads: the tables are constant; a workspace serves one call at a time.
 * The core's getters may not run twice at once (their refresh keeps one event
 * handle), so the calls that read records belong on the thread that calls
 * the core's getters.
 */
#ifndef DSLREMOTEMGMT_PARAMS_H
#define DSLREMOTEMGMT_PARAMS_H

#include <stddef.h>
#include <stdint.h>

#include "dslremotemgmt.h"

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define DSL_REMOTE_MGMT_PARAMS_API __attribute__((visibility("default")))
#else
#define DSL_REMOTE_MGMT_PARAMS_API
#endif

/* The longest path accepted or produced: TR-069's limit on a parameter name. */
#define DSL_REMOTE_MGMT_PARAMS_PATH_MAX 256u

/* Results. 0 is success; every failure is negative and names its cause. A
 * visitor's own non-zero result ends a walk and is returned unchanged, so a
 * visitor should stop with a positive number. */
enum {
    DSL_REMOTE_MGMT_PARAMS_OK = 0,
    DSL_REMOTE_MGMT_PARAMS_E_ARGUMENT = -1,    /* a null pointer, or instance numbers given twice */
    DSL_REMOTE_MGMT_PARAMS_E_EMPTY = -2,       /* an empty path */
    DSL_REMOTE_MGMT_PARAMS_E_NO_ROOT = -3,     /* neither "InternetGatewayDevice." nor "Device." first */
    DSL_REMOTE_MGMT_PARAMS_E_SYNTAX = -4,      /* empty name (doubled or leading dot), a character
                                                  outside a name, an embedded NUL, letters where an
                                                  instance number stands, an object without its
                                                  closing dot or a parameter with one */
    DSL_REMOTE_MGMT_PARAMS_E_TOO_LONG = -5,    /* longer than DSL_REMOTE_MGMT_PARAMS_PATH_MAX */
    DSL_REMOTE_MGMT_PARAMS_E_NO_INSTANCE = -6, /* instance 0, leading zeros, a number beyond 32 bits,
                                                  or one that numbers no port */
    DSL_REMOTE_MGMT_PARAMS_E_UNKNOWN = -7,     /* well formed, but names nothing the model has under
                                                  the objects the layer serves (a typo, or
                                                  another object) */
    DSL_REMOTE_MGMT_PARAMS_E_NOT_PARAMETER = -8, /* a partial path where a parameter is needed */
    DSL_REMOTE_MGMT_PARAMS_E_NOT_OBJECT = -9,  /* a parameter where an object is needed */
    DSL_REMOTE_MGMT_PARAMS_E_BUFFER = -10,     /* the caller's buffer is too small; see *needed */
    DSL_REMOTE_MGMT_PARAMS_E_READ = -11,       /* a getter gave no record (library not attached) */
    DSL_REMOTE_MGMT_PARAMS_E_STALE = -12,      /* the DSL manager did not refresh the records within
                                                  DSL_REMOTE_MGMT_FRESHNESS_LIMIT_MS, or they could
                                                  not be read under its lock: nothing is served */
    DSL_REMOTE_MGMT_PARAMS_E_NOT_SERVED = -13  /* a name the model defines under a served object
                                                  that the layer does not serve: the agent answers
                                                  it (dsl_remote_mgmt_params_get_unserved) */
};
/* G.997.1's attenuation not measured (a line not up, a band the plan lacks), in 0.1 dB. */
#define DSL_REMOTE_MGMT_PARAMS_NO_ATTENUATION 1271
/* G.997.1's noise margin or power not measured (a line not up). */
#define DSL_REMOTE_MGMT_PARAMS_NO_POWER (-512)

/* The models and their objects. */
enum {
    DSL_REMOTE_MGMT_PARAMS_TR098 = 0, /* InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig. */
    DSL_REMOTE_MGMT_PARAMS_TR181 = 1  /* Device.DSL.Line.{i}. and Device.DSL.Channel.{i}. */
};
/* The kinds of object a row lies in: one instance per port, or (DSL, FAST)
 * one object above the instances. */
enum {
    DSL_REMOTE_MGMT_PARAMS_OBJECT_WANDSL = 0,   /* TR-098 WANDSLInterfaceConfig */
    DSL_REMOTE_MGMT_PARAMS_OBJECT_LINE = 1,     /* TR-181 Device.DSL.Line */
    DSL_REMOTE_MGMT_PARAMS_OBJECT_CHANNEL = 2,  /* TR-181 Device.DSL.Channel */
    DSL_REMOTE_MGMT_PARAMS_OBJECT_DSL = 3,      /* TR-181 Device.DSL. itself */
    DSL_REMOTE_MGMT_PARAMS_OBJECT_FAST = 4,     /* TR-181 Device.FAST. itself */
    DSL_REMOTE_MGMT_PARAMS_OBJECT_FAST_LINE = 5 /* TR-181 Device.FAST.Line: a line running G.fast */
};

/* The model's type of a parameter (of each element, for a list: a list is a
 * string on the wire, so a walk's typeName for it is "string"). */
enum {
    DSL_REMOTE_MGMT_PARAMS_UNSIGNED_INT = 0,
    DSL_REMOTE_MGMT_PARAMS_INT = 1,
    DSL_REMOTE_MGMT_PARAMS_BOOLEAN = 2,
    DSL_REMOTE_MGMT_PARAMS_STRING = 3,
    DSL_REMOTE_MGMT_PARAMS_HEX_BINARY = 4
};

/* The record that carries a parameter, read with its per-port getter. */
enum {
    DSL_REMOTE_MGMT_PARAMS_RECORD_CONFIG = 0,      /* DslTr69ConfigRecord */
    DSL_REMOTE_MGMT_PARAMS_RECORD_STATS = 1,       /* DslTr69StatsRecord of the row's interval */
    DSL_REMOTE_MGMT_PARAMS_RECORD_TEST_PARAMS = 2, /* DslTr69TestParamsRecord */
    DSL_REMOTE_MGMT_PARAMS_RECORD_COUNT = 3        /* no record: a NumberOfEntries, the count of
                                                      the instances served (see interval) */
};

/* The C type of the record field. */
enum {
    DSL_REMOTE_MGMT_PARAMS_FIELD_TEXT = 0, /* char[size]; NUL-terminated unless it fills the field */
    DSL_REMOTE_MGMT_PARAMS_FIELD_U32 = 1,
    DSL_REMOTE_MGMT_PARAMS_FIELD_S32 = 2
};

/* How the record value becomes the model's value. The last four are
 * measurements, which a line that is not up (dsl_remote_mgmt_params_line_up)
 * does not have: it is served G.997.1's code for a value not available. */
enum {
    DSL_REMOTE_MGMT_PARAMS_AS_IS = 0,        /* the number or text unchanged */
    DSL_REMOTE_MGMT_PARAMS_NONZERO_TRUE = 1, /* a 32-bit word: "true" when not 0 */
    DSL_REMOTE_MGMT_PARAMS_HEX_TO_TEXT = 2,  /* hex digits of a text's bytes: the text up to its
                                                first NUL; the digits unchanged when a byte is
                                                not printable ASCII */
    DSL_REMOTE_MGMT_PARAMS_STANDARD = 3,     /* the standard in use as the member of
                                                StandardsSupported it is: G.993.5 (vectoring,
                                                over G.993.2) as G.993.2 */
    DSL_REMOTE_MGMT_PARAMS_PROFILE = 4,      /* the profile, "" for the device's "UNDEFINED" */
    DSL_REMOTE_MGMT_PARAMS_MARGIN = 5,       /* not up: -512 */
    DSL_REMOTE_MGMT_PARAMS_POWER = 6,        /* not up: -512, unshifted (not a dBmV figure) */
    DSL_REMOTE_MGMT_PARAMS_ATTENUATION = 7,  /* not up: 1271, for each band of a list */
    DSL_REMOTE_MGMT_PARAMS_MEASURED = 8      /* per-sub-carrier test parameters; not up: an
                                                empty list, 0 groups, measured in 0 symbols */
};

/* The model's notification attribute of a parameter (activeNotify). */
enum {
    DSL_REMOTE_MGMT_PARAMS_NOTIFY_NORMAL = 0,  /* an ACS may set Active Notification on it */
    DSL_REMOTE_MGMT_PARAMS_NOTIFY_CAN_DENY = 1 /* it changes often: the CPE may refuse Active
                                                  Notification (CWMP fault 9009) */
};

/*
 * One parameter of a model's table, in the order of the model's own list.
 *   name:     the path below the object kind's instance ("Stats.Total.CRCErrors"
 *             below Device.DSL.Line.{i}. or below InternetGatewayDevice.
 *             WANDevice.{i}.WANDSLInterfaceConfig.); vendor extensions are
 *             "X_<VENDOR>_Name", VENDOR a build option. The full path, in
 *             both models: the path of the row's object (objects[parent].path
 *             of dsl_remote_mgmt_params_get_objects) followed by the name's
 *             last part, what follows its last dot (all of it when it has none)
 *   object:   DSL_REMOTE_MGMT_PARAMS_OBJECT_*: the kind of instance it lies in
 *   record:   DSL_REMOTE_MGMT_PARAMS_RECORD_*
 *   interval: for a statistics record, the statsType the getter is given
 *             (DSL_STATS_TYPE_TOTAL, _SHOWTIME, _CURRENT_DAY); for a count,
 *             the DSL_REMOTE_MGMT_PARAMS_OBJECT_* whose instances it counts;
 *             else 0
 *   offset, size: the field in the record (0 and 0 for a count)
 *   field:    DSL_REMOTE_MGMT_PARAMS_FIELD_*
 *   type:     DSL_REMOTE_MGMT_PARAMS_* type, of each element for a list;
 *             list: 1 for a comma-separated list, whose wire type is string
 *   convert:  DSL_REMOTE_MGMT_PARAMS_AS_IS, _NONZERO_TRUE, _HEX_TO_TEXT, ...
 *   parent:   the row's object: its index in the model's object table
 *             (dsl_remote_mgmt_params_get_objects)
 *   activeNotify: DSL_REMOTE_MGMT_PARAMS_NOTIFY_NORMAL or _CAN_DENY, as the
 *             model marks the parameter (a vendor extension: as the model
 *             marks its kind, counters and measurements _CAN_DENY)
 *   units:    as the model states them ("0.1dB", "Kbps", "seconds"), or null
 */
typedef struct DslRemoteMgmtParamsRow {
    const char *name;
    uint8_t object;
    uint8_t record;
    uint8_t interval;
    uint8_t field;
    uint16_t offset;
    uint16_t size;
    uint8_t type;
    uint8_t list;
    uint8_t convert;
    uint8_t parent;
    uint8_t activeNotify;
    const char *units;
} DslRemoteMgmtParamsRow;

/* A model's table (DSL_REMOTE_MGMT_PARAMS_TR098 or _TR181): stores the row
 * count and returns the first row, or null with count 0 for another model.
 * The rows are constant and need no workspace. */
DSL_REMOTE_MGMT_PARAMS_API const DslRemoteMgmtParamsRow *dsl_remote_mgmt_params_get_table(
    uint32_t model, uint32_t *count);

/* No object above (an object's parent), no port (a count's). */
#define DSL_REMOTE_MGMT_PARAMS_NO_PARENT 0xFFu
#define DSL_REMOTE_MGMT_PARAMS_NO_PORT 0xFFFFFFFFu

/*
 * One object of a model, in the model's order, parents before their
 * contents:
 *   path:          the object's path, "{i}" for an instance number
 *                  ("Device.DSL.Line.{i}.Stats.Total.")
 *   kind:          DSL_REMOTE_MGMT_PARAMS_OBJECT_*: whose instance numbers
 *                  stand for its "{i}"; for an object without one, its own kind
 *   multiInstance: 1 for a table (its path ends in "{i}."), else 0
 *   parent:        the index of the object it lies in, or
 *                  DSL_REMOTE_MGMT_PARAMS_NO_PARENT below the model's root
 * InternetGatewayDevice.WANDevice.{i}. is listed as the parent of
 * WANDSLInterfaceConfig.; its own parameters are the agent's.
 */
typedef struct DslRemoteMgmtParamsObject {
    const char *path;
    uint8_t kind;
    uint8_t multiInstance;
    uint8_t parent;
    uint8_t reserved; /* 0 */
} DslRemoteMgmtParamsObject;

/* A model's objects: stores the count and returns the first, or null with
 * count 0 for another model. Constant; needs no workspace. */
DSL_REMOTE_MGMT_PARAMS_API const DslRemoteMgmtParamsObject *dsl_remote_mgmt_params_get_objects(
    uint32_t model, uint32_t *count);

/* The instance number an agent gives each port's object; 0 leaves the port
 * out. Numbers of one object must differ. A port's TR-181 line is served as
 * Device.DSL.Line and Channel, or as Device.FAST.Line while it runs G.fast. */
typedef struct DslRemoteMgmtParamsInstances {
    uint32_t wanDevice[DSL_REMOTE_MGMT_MAX_PORTS]; /* InternetGatewayDevice.WANDevice.{i} */
    uint32_t line[DSL_REMOTE_MGMT_MAX_PORTS];      /* Device.DSL.Line.{i} */
    uint32_t channel[DSL_REMOTE_MGMT_MAX_PORTS];   /* Device.DSL.Channel.{i} */
    uint32_t fastLine[DSL_REMOTE_MGMT_MAX_PORTS];  /* Device.FAST.Line.{i} */
} DslRemoteMgmtParamsInstances;

/* The caller's memory for one call at a time: the instance numbers, the
 * records a call reads (every record kind of every port, so that a walk over
 * several objects reads each record once) and the text of the parameter
 * being visited. Opaque; static or on the heap (32 KiB). */
#define DSL_REMOTE_MGMT_PARAMS_WORKSPACE_SIZE 32768u
typedef struct DslRemoteMgmtParamsWorkspace {
    uint32_t opaque[DSL_REMOTE_MGMT_PARAMS_WORKSPACE_SIZE / 4];
} DslRemoteMgmtParamsWorkspace;

/* Sets a workspace up with the agent's instance numbers; null numbers each
 * port's objects port + 1. DSL_REMOTE_MGMT_PARAMS_E_ARGUMENT for a null
 * workspace or a number given to two ports of one object. */
DSL_REMOTE_MGMT_PARAMS_API int dsl_remote_mgmt_params_init(
    DslRemoteMgmtParamsWorkspace *ws, const DslRemoteMgmtParamsInstances *instances);

/*
 * What a walk hands its visitor, valid only during the call:
 *   name:   the full path; an object's ends in "."
 *   value:  the value's string form, NUL-terminated, valueLength bytes;
 *           null for an object and in a names walk
 *   row:    the parameter's row; null for an object
 *   typeName: the model's type name ("unsignedInt", "int", "boolean",
 *           "string", "hexBinary"); null for an object
 */
typedef struct DslRemoteMgmtParam {
    const char *name;
    const char *value;
    uint32_t valueLength;
    const DslRemoteMgmtParamsRow *row;
    const char *typeName;
} DslRemoteMgmtParam;

/* Called once per parameter (or object) in the model's order; a non-zero
 * result ends the walk, which returns it. */
typedef int (*DslRemoteMgmtParamsVisitor)(void *user, const DslRemoteMgmtParam *param);

/*
 * Every call below that reads records serves them only when each getter's
 * read was fresh (dsl_remote_mgmt_last_read_fresh); else it returns
 * DSL_REMOTE_MGMT_PARAMS_E_STALE having visited nothing and written no value.
 *
 * Paths are given with their length (USP and SOAP strings carry one; an
 * embedded NUL is refused, not taken as the end). The layer serves
 * InternetGatewayDevice.WANDevice.{i}.WANDSLInterfaceConfig.,
 * Device.DSL.Line.{i}., Device.DSL.Channel.{i}., Device.FAST.Line.{i}., the
 * NumberOfEntries of those three tables and the partial paths above them
 * ("Device.DSL.", "InternetGatewayDevice.WANDevice.") for what it serves; the
 * agent merges that with its own objects. A TR-181 path to a line's objects
 * also reads the port's config record, which says whether the line runs
 * G.fast (Device.FAST.Line) or not (Device.DSL.Line and Channel); a path to
 * the instance of the other kind is refused as
 * DSL_REMOTE_MGMT_PARAMS_E_NO_INSTANCE once that record is read.
 */

/* One parameter's value into buf (NUL-terminated). *needed, when not null,
 * receives the bytes the value takes with its NUL, also when buf is too
 * small (DSL_REMOTE_MGMT_PARAMS_E_BUFFER). Reads one record. */
DSL_REMOTE_MGMT_PARAMS_API int dsl_remote_mgmt_params_get(DslRemoteMgmtParamsWorkspace *ws,
                                                          const char *path, size_t pathLength,
                                                          char *buf, size_t capacity,
                                                          size_t *needed);

/* GetParameterValues: a full path visits its parameter, a partial path
 * (ending in ".") every parameter below it. Each record the parameters need
 * is read once per port: one getter call and one reader-lock hold each,
 * before the first visit. */
DSL_REMOTE_MGMT_PARAMS_API int dsl_remote_mgmt_params_get_values(
    DslRemoteMgmtParamsWorkspace *ws, const char *path, size_t pathLength,
    DslRemoteMgmtParamsVisitor visit, void *user);

/* A path and its length, one of a request's. */
typedef struct DslRemoteMgmtParamsPath {
    const char *path;
    size_t length;
} DslRemoteMgmtParamsPath;

/*
 * GetParameterValues over a list of paths (full or partial): one snapshot.
 * Every path is checked first; a refused path fails the whole request before
 * any record is read or any parameter visited, and *failed (when not null)
 * receives its index. Then each record the whole list needs is read once per
 * port (one getter call, one reader-lock hold); then the parameters are
 * visited in the order of the request, each path's in the model's order. A
 * parameter named twice is visited twice. A failure that is no path's own
 * (DSL_REMOTE_MGMT_PARAMS_E_READ, _E_STALE, the visitor's result) sets
 * *failed to count. count 0 visits nothing.
 */
DSL_REMOTE_MGMT_PARAMS_API int dsl_remote_mgmt_params_get_request(
    DslRemoteMgmtParamsWorkspace *ws, const DslRemoteMgmtParamsPath *paths, size_t count,
    DslRemoteMgmtParamsVisitor visit, void *user, size_t *failed);

/*
 * A USP Get: an answer per path, from one snapshot. Every path is checked
 * first and results[i] (count entries, the caller's) receives path i's own
 * result: 0 when it is served, else its refusal, the one get_request would
 * give for it alone (DSL_REMOTE_MGMT_PARAMS_E_NOT_SERVED for a name the agent
 * answers itself, DSL_REMOTE_MGMT_PARAMS_E_NO_INSTANCE for an instance the
 * records say does not exist, ...). Then each record the served paths need
 * is read once per port, and the served paths are visited in the order of
 * the request, each path's parameters in the model's order; refused paths
 * are skipped. Returns 0 when the snapshot was read, also when some or all
 * paths were refused; else the reason no path could be answered
 * (DSL_REMOTE_MGMT_PARAMS_E_READ, _E_STALE: every served path's results[i]
 * receives it too, nothing is visited) or the visitor's non-zero result,
 * which ends the visits (results[] then hold each path's check). A path to
 * a port's instance that the layer refuses as not served still reads that
 * port's config record, so that the agent answers Status and LinkStatus
 * from the same snapshot (dsl_remote_mgmt_params_snapshot_config).
 */
DSL_REMOTE_MGMT_PARAMS_API int dsl_remote_mgmt_params_get_each(
    DslRemoteMgmtParamsWorkspace *ws, const DslRemoteMgmtParamsPath *paths, size_t count,
    DslRemoteMgmtParamsVisitor visit, void *user, int *results);

/*
 * The config record of a port as the workspace's last call that read
 * records read it (get, get_values, get_request, get_each, get_names,
 * resolve), or null when that call did not read it or failed to. The
 * pointer is into the workspace: valid until its next call. With
 * dsl_remote_mgmt_params_line_up it gives the port's line state from the
 * same snapshot as the values just visited: TR-181's Status and LinkStatus
 * are "Up" exactly when the line is up.
 */
DSL_REMOTE_MGMT_PARAMS_API const DslTr69ConfigRecord *dsl_remote_mgmt_params_snapshot_config(
    const DslRemoteMgmtParamsWorkspace *ws, uint32_t port);

/* Whose a name of the model is that the layer does not serve. */
enum {
    DSL_REMOTE_MGMT_PARAMS_OWNER_AGENT = 0,      /* the agent's own: the interface's state and
                                                    stacking, its traffic counters, its tables */
    DSL_REMOTE_MGMT_PARAMS_OWNER_NOT_CARRIED = 1 /* the model's, but no record carries it: the
                                                    agent sources it elsewhere or leaves it out */
};

/*
 * A parameter the model defines under the objects the layer serves that the
 * layer does not serve (it refuses it, and any object holding only such
 * parameters, with DSL_REMOTE_MGMT_PARAMS_E_NOT_SERVED):
 *   path:   the full path, "{i}" for an instance number
 *           ("Device.DSL.Line.{i}.Status")
 *   owner:  DSL_REMOTE_MGMT_PARAMS_OWNER_*
 *   object: DSL_REMOTE_MGMT_PARAMS_OBJECT_*: the kind of object it lies in
 *   why:    what the records lack, and whose the value is, in a few words
 * With the model's table, exactly the model's parameters of those objects.
 */
typedef struct DslRemoteMgmtParamsUnserved {
    const char *path;
    uint8_t owner;
    uint8_t object;
    uint8_t reserved[2]; /* 0 */
    const char *why;
} DslRemoteMgmtParamsUnserved;

/* A model's unserved parameters in the model's order of objects: stores the
 * count and returns the first, or null with count 0 for another model.
 * Constant; needs no workspace. */
DSL_REMOTE_MGMT_PARAMS_API const DslRemoteMgmtParamsUnserved *dsl_remote_mgmt_params_get_unserved(
    uint32_t model, uint32_t *count);

/* Where a parameter's value lies, for an agent that reads the records
 * itself: the row, the port whose getter reads it (DSL_REMOTE_MGMT_PARAMS_NO_PORT
 * for a count), the statistics interval (the row's; 0 for other records)
 * and the instance number the path gave (0 for none). */
typedef struct DslRemoteMgmtParamsResolved {
    const DslRemoteMgmtParamsRow *row;
    uint32_t port;
    uint32_t interval;
    uint32_t instance;
} DslRemoteMgmtParamsResolved;

/* A full path's row and port, refused with the result
 * dsl_remote_mgmt_params_get gives for it; *out is written only on success. */
DSL_REMOTE_MGMT_PARAMS_API int dsl_remote_mgmt_params_resolve(DslRemoteMgmtParamsWorkspace *ws,
                                                              const char *path, size_t pathLength,
                                                              DslRemoteMgmtParamsResolved *out);

/* GetParameterNames: nextLevel 0 visits the path itself and everything below
 * it, objects before their contents; nextLevel 1 visits what lies one level
 * below an object (DSL_REMOTE_MGMT_PARAMS_E_NOT_OBJECT for a parameter). A
 * table is visited also when it has no instance (Device.FAST.Line. while no
 * line runs G.fast). Every parameter served is read-only. For TR-181 it
 * reads the config record of each port the path selects, which says which
 * instances exist; for TR-098 no record. */
DSL_REMOTE_MGMT_PARAMS_API int dsl_remote_mgmt_params_get_names(
    DslRemoteMgmtParamsWorkspace *ws, const char *path, size_t pathLength, int nextLevel,
    DslRemoteMgmtParamsVisitor visit, void *user);

/* One row's value formatted from a record the caller read itself (with the
 * row's getter, for its port and interval): the same string a walk gives
 * FOR A LINE THAT IS UP ONLY. It cannot tell whether the line is up, so on a
 * line that is down a measurement row (convert DSL_REMOTE_MGMT_PARAMS_MARGIN
 * and after) comes out as the record's leftover word, a measured-looking
 * "0" or "-12" where a walk serves G.997.1's "not available" code: never use
 * it for a measurement row unless the same read's config record says the
 * line is up; dsl_remote_mgmt_params_format_line_value takes that record
 * and gives what a walk gives for any line.
 * recordSize is the record's size; a row whose field does not lie inside it,
 * and a count, which has no record, are refused
 * (DSL_REMOTE_MGMT_PARAMS_E_ARGUMENT). buf, capacity and *needed
 * as for dsl_remote_mgmt_params_get. Needs no workspace and reads nothing
 * else. */
DSL_REMOTE_MGMT_PARAMS_API int dsl_remote_mgmt_params_format_value(const DslRemoteMgmtParamsRow *row,
                                                                   const void *record, size_t recordSize,
                                                                   char *buf, size_t capacity,
                                                                   size_t *needed);

/* Whether a port's line is up (in showtime), from its config record: it
 * names the standard it trained in and carries a current rate in both
 * directions. A line that is not up has no measurement. 0 for null. */
DSL_REMOTE_MGMT_PARAMS_API int dsl_remote_mgmt_params_line_up(const DslTr69ConfigRecord *config);

/* As dsl_remote_mgmt_params_format_value, for the line whose config record
 * is `config` (the same port's, from the same read): the string a walk gives
 * for that line, up or not. */
DSL_REMOTE_MGMT_PARAMS_API int dsl_remote_mgmt_params_format_line_value(
    const DslRemoteMgmtParamsRow *row, const void *record, size_t recordSize,
    const DslTr69ConfigRecord *config, char *buf, size_t capacity, size_t *needed);

/*
 * Metrics: the lines for Prometheus.
 *
 * The text exposition format (version 0.0.4) of every port that has an
 * InternetGatewayDevice.WANDevice.{i} number, from one snapshot: each port's
 * config record and its total, showtime and current-day statistics records,
 * read once each (one getter call, one reader-lock hold), refused as any read
 * is (DSL_REMOTE_MGMT_PARAMS_E_READ, _E_STALE) before anything is written.
 * Every sample carries the label line="i", i the port's WANDevice number; its
 * value is the TR-098 row's, as dsl_remote_mgmt_params_get serves it,
 * in the family's base unit (0.1dB as dB, 0.1dBmV as dBm, Kbps as bit/s,
 * milliseconds as seconds). Families, each with # HELP and # TYPE, in this
 * order:
 *   dsl_info{atuc_vendor}, dsl_line_info{annex,standard,mode,profile} (1),
 *   dsl_up{detail} (1 "Up" or 0 "Down", by dsl_remote_mgmt_params_line_up),
 *   dsl_line_attenuation_db, dsl_signal_to_noise_margin_db,
 *   dsl_aggregated_transmit_power_db, dsl_latency_seconds, dsl_datarate,
 *   dsl_max_datarate {direction: "down", "up"},
 *   dsl_error_seconds_total{err: "errored", "severely errored"; loc: "near",
 *   "far"}, dsl_errors_total{err: "forward error correction", "non
 *   pre-emptive crc error", "loss of signal"; loc},
 *   the same two as dsl_showtime_... and dsl_current_day_..., the retrains
 *   (dsl_retrains_total, dsl_current_day_retrains_total), short
 *   interruptions and blocks {direction} of the three intervals,
 *   dsl_trainings_total, dsl_manager_uptime_seconds, and
 *   dsl_isp_downstream_margin_offset_db (the DSL manager's configuration, read
 *   with dsl_remote_mgmt_isp_get_parameters; absent when it has none).
 * A line that is not up has only dsl_up 0 and the counters, uptime and
 * offset: no info, rate or measurement sample (absent, never 0).
 * The text, NUL-terminated, into buf; *needed, when not null, receives its
 * bytes with the NUL, also when buf is too small (DSL_REMOTE_MGMT_PARAMS_E_BUFFER:
 * buf then holds no whole text; null with capacity 0 asks for the size).
 * The whole capacity is the call's to write: up to 15 bytes after the NUL,
 * within capacity, may change.
 */
DSL_REMOTE_MGMT_PARAMS_API int dsl_remote_mgmt_params_get_metrics(DslRemoteMgmtParamsWorkspace *ws, char *buf,
                                                                  size_t capacity, size_t *needed);

/* A result's meaning in a few words ("unknown parameter"); never null. */
DSL_REMOTE_MGMT_PARAMS_API const char *dsl_remote_mgmt_params_result_text(int result);

/* The layouts an agent's own code may rely on. */
DSL_ASSERT_OFFSET(DslRemoteMgmtParamsRow, parent, sizeof(void *) + 11);
/* activeNotify takes the padding before units where a pointer is 8 bytes (the
 * row stays 32 bytes); where it is 4, the row grows from 20 to 24 bytes. */
DSL_ASSERT_OFFSET(DslRemoteMgmtParamsRow, activeNotify, sizeof(void *) + 12);
DSL_ASSERT_SIZE(DslRemoteMgmtParamsRow, sizeof(void *) == 8 ? 32 : 24);
DSL_ASSERT_OFFSET(DslRemoteMgmtParamsObject, parent, sizeof(void *) + 2);
DSL_ASSERT_SIZE(DslRemoteMgmtParamsInstances, 16 * DSL_REMOTE_MGMT_MAX_PORTS);
DSL_ASSERT_OFFSET(DslRemoteMgmtParamsResolved, instance, sizeof(void *) + 8);
DSL_ASSERT_OFFSET(DslRemoteMgmtParamsUnserved, why, sizeof(void *) == 8 ? 16 : 8);

#ifdef __cplusplus
}
#endif

#endif /* DSLREMOTEMGMT_PARAMS_H */
