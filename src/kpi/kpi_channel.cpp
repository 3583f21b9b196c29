// The KPI channel: the IPC client that hears the KPI notification and
// carries each KPI document to the KPI receiver (the bus names are the
// public header's).
#include <cstdint>

#include "dslremotemgmt.h"
#include "kpi/kpi_codes.h"
#include "kpi/kpi_internal.h"
#include "qelipc.h"

namespace {

// Written only by register and unregister, on the host's thread; read by
// the handler on the IPC service's listener thread, so every access is one
// atomic word. Destroying the client waits for a handler in progress, and
// the handle is cleared only after that, so a running handler always sends
// through a live client.
struct KpiState {
    qelipc_client *ipcHandle;
    void *shmData;
};

KpiState kpi_state;

template <class T>
T *get(T *const &field) {
    return __atomic_load_n(&field, __ATOMIC_ACQUIRE);
}
template <class T>
void set(T *&field, T *value) {
    __atomic_store_n(&field, value, __ATOMIC_RELEASE);
}

void close_client() {
    qelipc_client *client = get(kpi_state.ipcHandle);
    if (client != nullptr) {
        qelipc_destroy(client);
        set(kpi_state.ipcHandle, static_cast<qelipc_client *>(nullptr));
    }
}

}  // namespace

extern "C" {

void dsl_remote_mgmt_kpi_event_handler(qelipc_client *, const char *, void *) {
    const void *shmData = get(kpi_state.shmData);
    if (get(kpi_state.ipcHandle) == nullptr || shmData == nullptr) return;
    // The document is always port 0's.
    dsl_remote_mgmt_kpi_update(0, shmData);
}

int dsl_remote_mgmt_kpi_send(const char *document) {
    qelipc_client *client = get(kpi_state.ipcHandle);
    if (client == nullptr) return static_cast<int>(dslrm::kpi::kErrNoChannel);
    // The receiver parses "DSL 1 <document>": the word, the number 1 and the
    // document, one blank apart.
    const int32_t rc = qelipc_msg_printf(client, DSL_REMOTE_MGMT_KPI_RECEIVER, "DSL %d %s", 1, document);
    if (rc < 0) return rc | static_cast<int32_t>(dslrm::kpi::kErrSendFailed);
    return 0;
}

int dsl_remote_mgmt_kpi_register_handler(void *shmData) {
    // A client left from an earlier register is closed, not leaked.
    close_client();
    qelipc_client *client = qelipc_create(DSL_REMOTE_MGMT_KPI_CLIENT_NAME);
    set(kpi_state.ipcHandle, client);
    if (client == nullptr) return DSL_REMOTE_MGMT_KPI_CHANNEL_NO_CLIENT;
    if (qelipc_event_register_notifier(client, DSL_REMOTE_MGMT_KPI_NOTIFICATION,
                                       dsl_remote_mgmt_kpi_event_handler, nullptr) != 0) {
        close_client();
        return DSL_REMOTE_MGMT_KPI_CHANNEL_NOTIFIER_REFUSED;
    }
    set(kpi_state.shmData, shmData);
    return 0;
}

void dsl_remote_mgmt_kpi_unregister_handler(void) {
    close_client();
    set(kpi_state.shmData, static_cast<void *>(nullptr));
}

}  // extern "C"
