/* The object of the compiled folder "misc" that generated programs link: the folder's name and the remote-procedure unit vyrrpc, which the editor shares. */
#include "rux_misc.h"

#include <stdlib.h>
#include <string.h>

const char rux_misc_folder[] = "misc";

enum { kRemoteType = 99 }; /* the unit type the server makes for vyrrpc */

static char *pcServerHost = NULL; /* NULL: the default host */

void VyrSetRpcServerHost(const char *host) {
    const char *text = host ? host : "";
    char *copy = malloc(strlen(text) + 1);
    if (!copy) return; /* the setting stays */
    strcpy(copy, text);
    free(pcServerHost);
    pcServerHost = copy;
}

const char *VyrRpcServerHost(void) { return pcServerHost ? pcServerHost : "localhost"; }

/* The connection follows the remote units' reference rule: opening it by
 * host gives one reference, which the new unit takes over, so it stays
 * open while any of the units lives and closes after the last; the next
 * unit opens it again. A failed open holds nothing and is tried again at
 * the next creation. */
unitptr vyrrpc(int argc, char **argv, unitptr host) {
    rux_rpc_client *server;
    unitptr u;
    if (is_not_unit(host)) {
        error_msg(2, "vyrrpc", 1, NULL);
        return NULL;
    }
    server = rpc_clnt_init(VyrRpcServerHost());
    if (!server) {
        error_msg(1, "vyrrpc", 0, "failed to connect to server!\n");
        return NULL;
    }
    u = rpc_unit(server, kRemoteType, argc, argv, host);
    if (!u) {
        rpc_clnt_detach(server); /* the reference no unit took over */
        error_msg(2, "vyrrpc", 0, "failed to create rpc-unit");
        return NULL;
    }
    label(u, "vyrrpc");
    return u;
}
