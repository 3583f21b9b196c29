/*
 * An agent that serves the line by its data-model names: it starts the
 * library, reads port 0's TR-181 margin and walks the TR-098 object with
 * libdslremotemgmt-params, and stops the library. It builds against the
 * installed prefix as the README shows:
 *
 *     cc params_agent.c $(pkg-config --cflags --libs dslremotemgmt-params)
 *
 * The library's log goes to the file named by the first argument. Exit
 * status 0 when every value was served, 3 when no DSL manager answers, 1
 * otherwise.
 */
#include <stdio.h>
#include <string.h>

#include "dslremotemgmt_params.h"

static int count(void *user, const DslRemoteMgmtParam *p) {
    (void)p;
    ++*(unsigned *)user;
    return 0;
}

int main(int argc, char **argv) {
    static DslRemoteMgmtParamsWorkspace ws;
    const char *log = argc > 1 ? argv[1] : "params_agent.log";
    const char *margin = "Device.DSL.Line.1.DownstreamNoiseMargin";
    const char *object = "InternetGatewayDevice.WANDevice.1.WANDSLInterfaceConfig.";
    char value[64];
    size_t needed = 0;
    unsigned parameters = 0;
    int rc;

    g_LoggingFD = fopen(log, "a");
    if (!g_LoggingFD) {
        perror(log);
        return 1;
    }
    if (qelDslRemoteMgmtIf_Init(1) != 0) {
        fprintf(stderr, "params_agent: no DSL manager answers (see %s)\n", log);
        return 3;
    }
    rc = dsl_remote_mgmt_params_init(&ws, NULL);
    if (rc == 0) rc = dsl_remote_mgmt_params_get(&ws, margin, strlen(margin), value, sizeof value, &needed);
    if (rc == 0) rc = dsl_remote_mgmt_params_get_values(&ws, object, strlen(object), count, &parameters);
    qelDslRemoteMgmtIf_Exit();
    if (rc != 0) {
        fprintf(stderr, "params_agent: %s\n", dsl_remote_mgmt_params_result_text(rc));
        return 1;
    }
    printf("%s %s (%u parameters of the TR-098 object)\n", margin, value, parameters);
    return parameters > 0 ? 0 : 1;
}
