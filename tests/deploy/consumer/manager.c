/*
 * A DSL manager for the installed-library checks, built against the host
 * simulation's installed headers and library alone: it publishes a trained
 * ADSL2+ line on port 0 in the runtime directory given, answers refresh
 * requests and routes the bus, until the file "stop" appears in that
 * directory (at most two minutes). It creates the file "ready" once it
 * serves. Where the host tools are installed, dslmgr-sim does the same.
 *
 *     manager RUNTIME_DIR
 */
#define _POSIX_C_SOURCE 200809L

#include <stdio.h>
#include <time.h>
#include <unistd.h>

#include "dslremotemgmt.h"
#include "dslhost.h"

static void pause_ms(long ms) {
    struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&ts, NULL);
}

int main(int argc, char **argv) {
    char ready[4096], stop[4096];
    FILE *f;
    int i;

    if (argc != 2) {
        fprintf(stderr, "usage: manager RUNTIME_DIR\n");
        return 2;
    }
    snprintf(ready, sizeof ready, "%s/ready", argv[1]);
    snprintf(stop, sizeof stop, "%s/stop", argv[1]);
    if (dslhost_set_runtime_dir(argv[1]) != 0 || dslhost_area_create(DSL_REMOTE_MGMT_MAX_PORTS) != 0) {
        perror(argv[1]);
        return 4;
    }
    dslhost_port_write_u8(0, DSL_SHM_OFF_TRAINED_MODE, 6); /* ADSL2+ */
    dslhost_port_write_u32(0, 8, 16000);                   /* Value8 */
    dslhost_port_write_u32(0, 12, 1024);                   /* Value12 */
    dslhost_set_last_update_ms(dslhost_now_ms() - 10000u);
    if (dslhost_manager_start() != 0) {
        perror("manager");
        dslhost_area_remove();
        return 3;
    }
    f = fopen(ready, "w");
    if (f) fclose(f);
    for (i = 0; i < 2400 && access(stop, F_OK) != 0; ++i) pause_ms(50);
    dslhost_manager_stop();
    dslhost_area_remove();
    unlink(ready);
    unlink(stop);
    return 0;
}
