/* IPC messaging service: named clients, notifications and text messages. */
#ifndef QELIPC_H
#define QELIPC_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct qelipc_client qelipc_client;
/* Called on the service's own listener thread for each notification. */
typedef void (*qelipc_notifier)(qelipc_client *client, const char *notification, void *user);

/* Null when the bus cannot be reached. */
qelipc_client *qelipc_create(const char *clientName);
/* 0: registered; fn runs for each `notification` until the client is destroyed. */
int qelipc_event_register_notifier(qelipc_client *client, const char *notification,
                                   qelipc_notifier fn, void *user);
/* Formats like printf and sends the text to `receiver`; negative on failure. */
int qelipc_msg_printf(qelipc_client *client, const char *receiver, const char *fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;
/* Closes the client; no notifier runs after it returns. */
int qelipc_destroy(qelipc_client *client);

#ifdef __cplusplus
}
#endif

#endif
