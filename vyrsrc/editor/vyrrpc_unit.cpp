/* The editor's own remote-procedure unit: remote units of type 99 on the default unit server, all on one shared connection.
 *
 * The connection follows the remote units' reference rule: opening it by
 * host gives one reference, which the new unit takes over, so it stays
 * open while any of the units lives and closes after the last; the next
 * unit opens it again. A failed open holds nothing and is tried again at
 * the next creation. */
#include "vyrrpc_unit.h"

#include <string>

namespace {

constexpr int kRemoteType = 99; /* the unit type the server makes for vyrrpc */

std::string &server_host() {
    static std::string host = "localhost";
    return host;
}

} // namespace

extern "C" {

void VyrSetRpcServerHost(const char *host) { server_host() = host ? host : ""; }

const char *VyrRpcServerHost(void) { return server_host().c_str(); }

unitptr vyrrpc(int argc, char **argv, unitptr host) {
    if (is_not_unit(host)) {
        error_msg(2, "vyrrpc", 1, nullptr);
        return nullptr;
    }
    rux_rpc_client *server = rpc_clnt_init(server_host().c_str());
    if (!server) {
        error_msg(1, "vyrrpc", 0, "failed to connect to server!\n");
        return nullptr;
    }
    unitptr u = rpc_unit(server, kRemoteType, argc, argv, host);
    if (!u) {
        rpc_clnt_detach(server); /* the reference no unit took over */
        error_msg(2, "vyrrpc", 0, "failed to create rpc-unit");
        return nullptr;
    }
    label(u, "vyrrpc");
    return u;
}

} // extern "C"
