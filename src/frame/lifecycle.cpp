// Start and stop of the library: the diagnostics log, the shared-memory
// registration and the KPI channel, set up and torn down in a fixed order.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dsl_shm_interface.h"
#include "frame/frame.h"

namespace {

constexpr const char *kLogPath = "/var/log/dsl_libremotemgmt.txt";
constexpr int kLibraryLevel = 1;
// Exit status when the log cannot be opened: the agent's supervisor knows it.
constexpr int kLogOpenFailedStatus = 5;

void close_log() {
    if (g_LoggingFD) std::fclose(g_LoggingFD);
    g_LoggingFD = nullptr;
}

}  // namespace

extern "C" {

int qelDslRemoteMgmtIf_Init(int level) {
    static const char *const self = "qelDslRemoteMgmtIf_Init";
    if (!g_LoggingFD) {
        g_LoggingFD = std::fopen(kLogPath, "a");
        if (!g_LoggingFD) {
            // The one word the process leaves: it ends without a log.
            std::fprintf(stderr, "libdslremotemgmt: cannot open the log %s: %s\n", kLogPath,
                         std::strerror(errno));
            std::exit(kLogOpenFailedStatus);
        }
    }
    dslrm::log_line("[RMGMT MAIN][FORCE]%s\n", self);

    // A second Init while attached would register twice and leak the first
    // registration and KPI client; refuse it, whatever its level, and keep
    // the attached state and its log stream.
    if (gpDslShmData) {
        dslrm::log_line("[RMGMT MAIN][ERR]%s: already attached\n", self);
        return -1;
    }
    if (level != kLibraryLevel) {
        dslrm::log_line("[RMGMT MAIN][ERR]%s: lib level %d doesn t match\n", self, level);
        close_log();
        return -1;
    }

    gpDslShmData = nullptr;
    if (dsl_shared_memory_interface_register(&gpDslShmData) < 0) {
        gpDslShmData = nullptr;
        dslrm::log_line("[RMGMT MAIN][ERR]%s: dsl shm register failed\n", self);
        close_log();
        return -1;
    }

    int rc = dsl_remote_mgmt_kpi_register_handler(gpDslShmData);
    if (rc == 0) return 0;

    dsl_shared_memory_interface_unregister();
    gpDslShmData = nullptr;
    dslrm::log_line("[RMGMT MAIN][ERR]%s: Could not register kpi handler (rc: %d)\n", self, rc);
    close_log();
    return -1;
}

void qelDslRemoteMgmtIf_Exit(void) {
    // The KPI channel goes first: closing it waits for a running handler, so
    // no update reads the area or writes the log after they are released.
    dsl_remote_mgmt_kpi_unregister_handler();
    dsl_shared_memory_interface_unregister();
    gpDslShmData = nullptr;
    if (g_LoggingFD) {
        dslrm::log_line("[RMGMT MAIN][FORCE]%s\n", "qelDslRemoteMgmtIf_Exit");
        close_log();
    }
}

}  // extern "C"
