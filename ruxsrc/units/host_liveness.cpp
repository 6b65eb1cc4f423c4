/* The host liveness check: the local liveness daemon is asked, and started when it does not answer.
 *
 * The daemon is an outside program whose path is a setting without
 * default. It is started directly (no shell), in a session of its own, and
 * reaped once it ends; the liveness test itself is a signal-0 test on this
 * machine. */
#include <arpa/inet.h>
#include <errno.h>
#include <netdb.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <rpc/pmap_clnt.h>
#include <rpc/rpc.h>

#include <string>

#include "rpc_lookup.h"
#include "units_internal.h"

extern char **environ;

namespace {

constexpr const char *kLocalHost = "127.0.0.1"; /* the daemon runs on this machine */
constexpr unsigned long kPulseVersion = 1;

std::string gDaemonPath;
pid_t gStartedDaemon = 0; /* the daemon this process started, until reaped */

void reap_started_daemon() {
    if (gStartedDaemon > 0 && waitpid(gStartedDaemon, nullptr, WNOHANG) == gStartedDaemon)
        gStartedDaemon = 0;
}

} // namespace

namespace rux {

CLIENT *rpc_tcp_client(const char *host, unsigned long program, unsigned long version) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    if (inet_pton(AF_INET, host, &addr.sin_addr) != 1) {
        addrinfo hints{}, *found = nullptr;
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        if (getaddrinfo(host, nullptr, &hints, &found) != 0 || found == nullptr) {
            rpc_createerr.cf_stat = RPC_UNKNOWNHOST;
            return nullptr;
        }
        addr.sin_addr = reinterpret_cast<sockaddr_in *>(found->ai_addr)->sin_addr;
        freeaddrinfo(found);
    }
    const unsigned short port = pmap_getport(&addr, program, version, IPPROTO_TCP);
    if (port == 0) return nullptr;
    addr.sin_port = htons(port);
    int sock = RPC_ANYSOCK;
    return clnttcp_create(&addr, program, version, &sock, 0, 0);
}

} // namespace rux

extern "C" {

void rux_set_pulse_daemon(const char *path) { gDaemonPath = path != nullptr ? path : ""; }

rux_rpc_client *pulse_init(const char *host) {
    if (host == nullptr || *host == '\0') return nullptr;
    return rux::rpc_tcp_client(host, RUX_PULSE_PROGRAM, kPulseVersion);
}

int notAliveOnHost(int pid, const char *host) {
    CLIENT *client = pulse_init(host);
    if (client == nullptr) return RUX_PULSE_UNREACHABLE;
    clnt_destroy(client);
    return notalive_1(pid);
}

int assurePulsed(void) {
    reap_started_daemon();
    const int alive = notAliveOnHost(1, kLocalHost);
    if (alive != RUX_PULSE_UNREACHABLE) return alive;
    if (gDaemonPath.empty()) {
        rux_warning("assurePulsed(): no liveness daemon configured\n");
        return -1;
    }
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    std::string path = gDaemonPath;
    char *argv[] = {path.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, path.c_str(), nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        rux_error("assurePulsed(): bad return\n");
        return -1;
    }
    gStartedDaemon = pid;
    return static_cast<int>(pid);
}

int notalive_1(int pid) {
    static int result;
    if (pid <= 0) return result = -1; /* not one process: a group or all */
    result = kill(static_cast<pid_t>(pid), 0);
    if (result != 0 && errno == EPERM) result = 0;
    return result;
}

} // extern "C"
