/* What generated programs need of the compiled folder "misc" (arrays, remakes, casts and other utilities) beyond rux_all.h, and its remote-procedure unit. */
#ifndef RUX_MISC_H
#define RUX_MISC_H

#include "rux_all.h"
#include "rux_folder_cells.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The folder's name, as circuits that use it list it. */
extern const char rux_misc_folder[];

/* The default unit server's host name of vyrrpc ("localhost" until set);
 * the text is copied. */
void VyrSetRpcServerHost(const char *host);
const char *VyrRpcServerHost(void);
/* A remote unit of type 99 made by the default server from the arguments,
 * labelled "vyrrpc", or null after a report; all such units share one
 * connection to the server. */
unitptr vyrrpc(int argc, char **argv, unitptr host);

#ifdef __cplusplus
}
#endif

#endif
