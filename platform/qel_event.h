/* Event service: asking the DSL manager for fresh data. */
#ifndef QEL_EVENT_H
#define QEL_EVENT_H

#ifdef __cplusplus
extern "C" {
#endif

/* Registers under `name`; the DSL manager then refreshes the shared memory
 * and an event arrives on the handle's descriptor. 1 or more: a handle;
 * 0 or less: failure, with nothing to release. The library registers as
 * "libdslremotemgmt" with 1 and 16, values whose meaning is the service's,
 * and holds one handle at a time, for one refresh only. */
int qel_event_register20(const char *name, int arg1, int arg2);
/* Makes reads of the handle's descriptor return at once (failing with EAGAIN
 * while no event is there). The result is not used. */
int qel_event_set_non_blocking(int handle);
/* A descriptor that polls readable when an event arrives. The library takes
 * each event off it with one read of at most 27896 bytes and discards what
 * it read: only the event's arrival matters, not its contents. */
int qel_event_get_fd(int handle);
/* Ends the registration. Called once for every handle that the registration
 * returned, whatever came of the wait; the result is not used. */
int qel_event_release(int handle);

#ifdef __cplusplus
}
#endif

#endif
