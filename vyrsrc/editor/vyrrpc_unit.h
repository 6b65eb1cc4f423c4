/* The editor's own remote-procedure unit: remote units of type 99 on the default unit server, all on one shared connection. */
#ifndef VYR_VYRRPC_UNIT_H
#define VYR_VYRRPC_UNIT_H

#include "rux_all.h"

extern "C" {

/* The default unit server's host name, a setting of the editor
 * ("localhost" at start); the text is copied. */
void VyrSetRpcServerHost(const char *host);
const char *VyrRpcServerHost(void);
/* A remote unit made by the default server from the arguments, labelled
 * "vyrrpc", or null after a report. */
unitptr vyrrpc(int argc, char **argv, unitptr host);
}

#endif
