/* IPC messaging service: named clients, notifications and text messages. */
#ifndef QELIPC_H
#define QELIPC_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct qelipc_client qelipc_client;
/* Called on the service's own listener thread for each notification, with
 * the client, the notification's name and the user data of its
 * registration. */
typedef void (*qelipc_notifier)(qelipc_client *client, const char *notification, void *user);

/* A client named clientName; null when the bus cannot be reached. The
 * library creates one, "dsl_remote_mgmt_kpi", per Init. */
qelipc_client *qelipc_create(const char *clientName);
/* 0: registered, and fn runs for each `notification` until the client is
 * destroyed; anything else: failure (the library then destroys the client).
 * The library registers for "KPI_PRE_INFORM_NOTIFY" with null user data; its
 * handler uses none of fn's arguments. */
int qelipc_event_register_notifier(qelipc_client *client, const char *notification,
                                   qelipc_notifier fn, void *user);
/* Formats like printf and sends the text as one message to `receiver`.
 * Negative: failure; 0 or more: sent. The library sends each KPI document as
 * ("KPI", "DSL %d %s", 1, document) and ORs 2 into a negative result. */
int qelipc_msg_printf(qelipc_client *client, const char *receiver, const char *fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;
/* Closes the client; no notifier runs after it returns, so once the library
 * has destroyed its client no KPI update starts. The result is not used. */
int qelipc_destroy(qelipc_client *client);

#ifdef __cplusplus
}
#endif

#endif
