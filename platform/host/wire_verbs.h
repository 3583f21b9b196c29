/*
 * The verbs and answers of the host platform's two protocols, spelled once
 * for both sides: the DSL manager side (event_server.cpp, bus.cpp,
 * manager_loop.cpp) and the library's side (event_service.cpp, ipc.cpp,
 * wire.cpp). Plain C: string literals, so that a verb and its argument
 * join as literals or as strings alike. Every message is one SOCK_SEQPACKET
 * packet; a verb that takes an argument ends with its space.
 *
 * Event service (event.sock), one registration per connection:
 *   DSLHOST_EVENT_REGISTER "<arg1> <arg2> <name>"
 *                  -> DSLHOST_REPLY_OK | DSLHOST_EVENT_REFUSED
 * then the manager sends events on that connection: DSLHOST_EVENT_UPDATED
 * after each refresh, or an empty packet (answer DSLHOST_ANSWER_EMPTY).
 *
 * IPC bus (bus.sock); the first packet of a connection names it:
 *   DSLHOST_BUS_CLIENT "<name>"    -> DSLHOST_REPLY_COUNT "<id>"
 *                                     a client's request connection
 *   DSLHOST_BUS_LISTEN "<id>"      -> DSLHOST_REPLY_OK
 *                                     that client's notification connection
 *   DSLHOST_BUS_RECEIVER "<name>"  -> DSLHOST_REPLY_OK
 *                                     an endpoint that messages to <name> reach
 *   DSLHOST_BUS_NOTIFY "<name>"    -> DSLHOST_REPLY_COUNT "<n>"
 *                                     delivered to n subscribed clients
 * then, on a request connection:
 *   DSLHOST_BUS_SUB "<name>"       -> DSLHOST_REPLY_OK | DSLHOST_BUS_ERR_REFUSED
 *                                     | DSLHOST_BUS_ERR_TOOMANY
 *   DSLHOST_BUS_MSG "<rcv>\n<text>" -> DSLHOST_REPLY_COUNT "<n>"
 *                                     | DSLHOST_BUS_ERR_NORECEIVER | DSLHOST_BUS_ERR_BUSY
 *                                     | DSLHOST_BUS_ERR_TOOLONG
 * The bus sends DSLHOST_BUS_NOTE "<name>" to a listener and
 * DSLHOST_BUS_DELIVER "<text>" to a receiver. A packet, text, name or id
 * that the bus cannot take is answered DSLHOST_BUS_ERR_TOOLONG or
 * DSLHOST_BUS_ERR_MALFORMED (a connection's first packet is then its last);
 * an id no client has, or a request the connection cannot make,
 * DSLHOST_BUS_ERR_UNKNOWN. A connection beyond the manager's limit is told
 * DSLHOST_REPLY_FULL before it is closed, on either socket.
 */
#ifndef DSLHOST_WIRE_VERBS_H
#define DSLHOST_WIRE_VERBS_H

#define DSLHOST_REPLY_OK "OK"
#define DSLHOST_REPLY_COUNT "OK "
#define DSLHOST_REPLY_FULL "ERR full"

#define DSLHOST_EVENT_REGISTER "REGISTER "
#define DSLHOST_EVENT_REFUSED "REFUSED"
#define DSLHOST_EVENT_UPDATED "DSL_STATS_UPDATED"

#define DSLHOST_BUS_CLIENT "CLIENT "
#define DSLHOST_BUS_LISTEN "LISTEN "
#define DSLHOST_BUS_RECEIVER "RECEIVER "
#define DSLHOST_BUS_NOTIFY "NOTIFY "
#define DSLHOST_BUS_SUB "SUB "
#define DSLHOST_BUS_MSG "MSG "
#define DSLHOST_BUS_NOTE "N "
#define DSLHOST_BUS_DELIVER "M"

#define DSLHOST_BUS_ERR_REFUSED "ERR refused"
#define DSLHOST_BUS_ERR_TOOMANY "ERR toomany"
#define DSLHOST_BUS_ERR_NORECEIVER "ERR noreceiver"
#define DSLHOST_BUS_ERR_BUSY "ERR busy"
#define DSLHOST_BUS_ERR_TOOLONG "ERR toolong"
#define DSLHOST_BUS_ERR_MALFORMED "ERR malformed"
#define DSLHOST_BUS_ERR_UNKNOWN "ERR unknown"

#endif
