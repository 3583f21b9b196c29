/* Every installed platform header, in C99: what an integrator's platform
 * library includes to implement the calls the library makes. */
#include "dsl_control.h"
#include "dsl_shm_interface.h"
#include "dsl_utils.h"
#include "qel_event.h"
#include "qelipc.h"
#include "system_mode.h"
#include "vantor_config_store.h"

/* One reference per header, so that a prototype that no longer matches its
 * use here stops the build. */
typedef DslIspParameters *(*global_config_fn)(void);
typedef int (*register_fn)(unsigned char **);
typedef int (*decode_fn)(char *, int *, uint8_t, uint32_t);
typedef int (*event_fn)(const char *, int, int);
typedef qelipc_client *(*create_fn)(const char *);
typedef int (*mode_fn)(void);
typedef int (*set_int_fn)(int, uint32_t *, uint32_t);

const global_config_fn consumer_global_config = get_dslglobalconfig;
const register_fn consumer_register = dsl_shared_memory_interface_register;
const decode_fn consumer_decode = dsl_utils_decode_vendor_id;
const event_fn consumer_event = qel_event_register20;
const create_fn consumer_create = qelipc_create;
const mode_fn consumer_mode = IsATAMode;
const set_int_fn consumer_set_int = vantor_SetInt;
