// The DSL control library, the configuration store and the system mode
// query. Their state lives in the area's bookkeeping, so the DSL manager side
// in another process sees what the library did (and the reverse).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "dsl_control.h"
#include "host_internal.h"
#include "system_mode.h"
#include "vantor_config_store.h"

extern "C" DslIspParameters *get_dslglobalconfig(void) {
    dslhost::AreaHeader *h = dslhost::platform_header();
    DslIspParameters *cfg = h ? &h->global : nullptr;
    dslhost::journal(DSLHOST_CALL_GLOBAL_CONFIG, nullptr, 0, 0, 0,
                    static_cast<int64_t>(reinterpret_cast<uintptr_t>(cfg)));
    return cfg;
}

extern "C" int SetDSLDriverConfig(int apply, int flags) {
    dslhost::AreaHeader *h = dslhost::platform_header();
    int rc = -1;
    if (h) {
        dslhost::atomic_add(&h->driver_applies, 1);
        rc = 0;
    }
    dslhost::journal(DSLHOST_CALL_DRIVER_CONFIG, nullptr, apply, flags, 0, rc);
    return rc;
}

// Each call becomes one line of "<runtime dir>/config-store.log", written
// with a single append so lines of several processes never interleave.
extern "C" int vantor_SetInt(int key, uint32_t *previous, uint32_t next) {
    char line[96];
    if (previous)
        std::snprintf(line, sizeof line, "SetInt key=%d previous=%" PRIu32 " next=%" PRIu32 "\n", key,
                      *previous, next);
    else
        std::snprintf(line, sizeof line, "SetInt key=%d previous=- next=%" PRIu32 "\n", key, next);
    int rc = -1;
    int dir = dslhost::runtime_dir_fd();
    if (dir >= 0) {
        int fd = openat(dir, "config-store.log", O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK,
                        0600);
        struct stat st {};
        if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            size_t n = std::strlen(line);
            if (write(fd, line, n) == static_cast<ssize_t>(n)) rc = 0;
        }
        if (fd >= 0) close(fd);
    }
    dslhost::journal(DSLHOST_CALL_STORE_SET_INT, nullptr, key, previous ? int64_t{*previous} : -1,
                    next, rc);
    return rc;
}

extern "C" int IsATAMode(void) {
    dslhost::AreaHeader *h = dslhost::platform_header();
    int on = h && dslhost::atomic_load(&h->ata_mode) ? 1 : 0;
    dslhost::journal(DSLHOST_CALL_IS_ATA_MODE, nullptr, 0, 0, 0, on);
    return on;
}
