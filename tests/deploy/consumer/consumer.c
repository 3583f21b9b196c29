/*
 * A C99 program built against an installed libdslremotemgmt, as the
 * remote-management agent would be: it starts the library against the
 * simulated DSL manager, reads one line configuration record and stops it.
 * Exit status 0 when every check holds.
 */
#define _POSIX_C_SOURCE 200809L

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "dslremotemgmt.h"
#include "dslhost.h"

static int failures;

#define CHECK(cond)                                                              \
    do {                                                                         \
        if (!(cond)) {                                                           \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            failures++;                                                          \
        }                                                                        \
    } while (0)

/* The whole of a small text file, NUL-terminated, in buf. */
static void read_file(const char *path, char *buf, size_t cap) {
    size_t n = 0;
    FILE *f = fopen(path, "r");
    if (f) {
        n = fread(buf, 1, cap - 1, f);
        fclose(f);
    }
    buf[n] = '\0';
}

int main(void) {
    char dir[] = "/tmp/dslrm-consumer-XXXXXX";
    char log_path[sizeof dir + 32];
    char log_text[4096];
    static DslTr69ConfigRecord record;
    /* Values the DSL manager publishes for port 0. */
    const uint8_t trained_mode = 6; /* ADSL2+ */
    const uint32_t value16 = 24576;

    if (!mkdtemp(dir)) {
        perror("mkdtemp");
        return 1;
    }
    snprintf(log_path, sizeof log_path, "%s/dsl_libremotemgmt.txt", dir);

    CHECK(dslhost_set_runtime_dir(dir) == 0);
    CHECK(dslhost_area_create(DSL_REMOTE_MGMT_MAX_PORTS) == 0);
    dslhost_port_write_u8(0, DSL_SHM_OFF_TRAINED_MODE, trained_mode);
    dslhost_port_write_u32(0, offsetof(DslShmPortData, value16), value16);
    /* Stale data: the getter's refresh asks the manager over the event service. */
    dslhost_set_last_update_ms(dslhost_now_ms() - 10000u);
    CHECK(dslhost_manager_start() == 0);

    /* The agent owns the log location; Init keeps a stream that is already open. */
    g_LoggingFD = fopen(log_path, "a");
    CHECK(g_LoggingFD != NULL);

    CHECK(qelDslRemoteMgmtIf_Init(1) == 0);

    memset(&record, 0xA5, sizeof record);
    CHECK(getQelDslRemoteMgmtIfTR69WANDSLConfigPerPort(0, &record) == 0);
    CHECK(strcmp(record.ModulationType, "ADSL_2plus") == 0);
    CHECK(record.Value16 == value16);
    CHECK(dslhost_manager_registrations() == 1);

    qelDslRemoteMgmtIf_Exit();
    CHECK(g_LoggingFD == NULL);

    read_file(log_path, log_text, sizeof log_text);
    CHECK(strstr(log_text, "[RMGMT MAIN][FORCE]qelDslRemoteMgmtIf_Init\n") != NULL);
    CHECK(strstr(log_text, "[RMGMT MAIN][FORCE]qelDslRemoteMgmtIf_Exit\n") != NULL);

    dslhost_manager_stop();
    dslhost_area_remove();
    unlink(log_path);
    rmdir(dir);

    if (failures) {
        fprintf(stderr, "consumer: %d check(s) failed\n", failures);
        return 1;
    }
    printf("consumer: ModulationType \"%s\", Value16 %u\n", record.ModulationType,
           (unsigned)record.Value16);
    return 0;
}
