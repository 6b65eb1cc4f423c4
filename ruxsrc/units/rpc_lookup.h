/* The port-mapper lookup shared by remote units and the liveness check. */
#ifndef RUX_RPC_LOOKUP_H
#define RUX_RPC_LOOKUP_H

#include <rpc/rpc.h>

namespace rux {

/* A TCP client of program and version on host (an IPv4 address or name),
 * at the port its port mapper gives; NULL with the RPC library's creation
 * error set when there is none. Made directly at the port: the library's
 * general client creation keeps memory on each of its lookups. */
CLIENT *rpc_tcp_client(const char *host, unsigned long program, unsigned long version);

} // namespace rux

#endif
