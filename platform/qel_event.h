/* Event service: asking the DSL manager for fresh data. */
#ifndef QEL_EVENT_H
#define QEL_EVENT_H

#ifdef __cplusplus
extern "C" {
#endif

/* Registers under `name`; the DSL manager then refreshes the shared memory
 * and an event arrives on the handle's descriptor. 1 or more: a handle;
 * 0 or less: failure. */
int qel_event_register20(const char *name, int arg1, int arg2);
int qel_event_set_non_blocking(int handle);
/* A descriptor that becomes readable when an event arrives. */
int qel_event_get_fd(int handle);
int qel_event_release(int handle);

#ifdef __cplusplus
}
#endif

#endif
