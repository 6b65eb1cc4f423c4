/* Cost of a remote-unit exec against a bare RPC call of the same payload
 * on the same connection, as users run proxies: a proxy of a unit with one
 * float-vector input and output of n values (10, 1e3, 1e5) in the fixture
 * unit server on 127.0.0.1, exec'd with all its pins sent and wanted back.
 * The bare side sends the same transport record, built once, with
 * clnt_call and frees the reply. Both sides run interleaved in one loop;
 * the proxy's and the bare call's microseconds per call and proxy / bare
 * are printed (target: at most 1.2 at 1e5).
 *
 * Needs the port mapper on 127.0.0.1 (started when run as root). */
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "../tests/units/rpc_fixture.h"
#include "remote_protocol.h"
#include "rux_all.h"

namespace {

using Clock = std::chrono::steady_clock;

class Server {
public:
    Server() {
        init_rux();
        setRpcDbx(0);
        if (!ruxtest::ensure_rpcbind()) return;
        program_ = ruxtest::own_program_number();
        log_ = "/tmp/rux_bench_server_" + std::to_string(getpid());
        server_ = std::make_unique<ruxtest::FixtureServer>(
            RUX_UNIT_SERVER, std::vector<std::string>{std::to_string(program_), log_}, log_);
        if (!server_->ready()) return;
        rpc_portnum(static_cast<long>(program_));
        client_ = rpc_clnt_init("127.0.0.1");
        /* One more reference keeps the connection over the proxies of all sizes. */
        if (client_ != nullptr) rpc_clnt_attach(client_);
    }
    ~Server() {
        if (server_) server_->stop();
        pmap_unset(program_, 1);
        unlink(log_.c_str());
    }
    rux_rpc_client *client() const { return client_; }

private:
    unsigned long program_ = 0;
    std::string log_;
    std::unique_ptr<ruxtest::FixtureServer> server_;
    rux_rpc_client *client_ = nullptr;
};

Server &server() {
    static Server s;
    return s;
}

void BM_ProxyExecVsBareCall(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    rux_rpc_client *client = server().client();
    if (client == nullptr) {
        state.SkipWithError("no unit server on 127.0.0.1");
        return;
    }
    std::string size = std::to_string(n);
    char *argv[] = {size.data()};
    unitptr u = rpc_unit(client, 8, 1, argv, ROOT);
    if (u == nullptr) {
        state.SkipWithError("no proxy");
        return;
    }
    ctrl_unit(-80, u);
    ctrl_unit(-81, u);
    float *in = static_cast<float *>(get_adr(u->inp[0]->p[0]));
    for (int k = 0; k < n; ++k) in[k] = static_cast<float>(k);

    /* The same request, made by hand. */
    std::vector<float> values(in, in + n);
    int sel[] = {1, 0};
    char com[] = "execCall";
    rpcTranspStruc q{};
    q.req = RUX_REQ_EXEC;
    q.id = remote_id_of(u);
    q.com = com;
    q.inPins = {2, sel};
    q.outPins = {2, sel};
    q.floats = {static_cast<u_int>(n), values.data()};
    const timeval timeout{25, 0};

    double proxy_s = 0, bare_s = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(exec_unit(u));
        auto t1 = Clock::now();
        rpcTranspStruc reply{};
        const auto rc = clnt_call(
            static_cast<CLIENT *>(client), RRUXC, reinterpret_cast<xdrproc_t>(xdr_rpcTranspStruc),
            reinterpret_cast<char *>(&q), reinterpret_cast<xdrproc_t>(xdr_rpcTranspStruc),
            reinterpret_cast<char *>(&reply), timeout);
        benchmark::DoNotOptimize(rc);
        xdr_free(reinterpret_cast<xdrproc_t>(xdr_rpcTranspStruc), reinterpret_cast<char *>(&reply));
        auto t2 = Clock::now();
        proxy_s += std::chrono::duration<double>(t1 - t0).count();
        bare_s += std::chrono::duration<double>(t2 - t1).count();
    }
    const double calls = static_cast<double>(state.iterations());
    state.counters["proxy_us"] = 1e6 * proxy_s / calls;
    state.counters["bare_us"] = 1e6 * bare_s / calls;
    state.counters["proxy/bare"] = bare_s > 0 ? proxy_s / bare_s : 0;
    remove_unit(u);
}
BENCHMARK(BM_ProxyExecVsBareCall)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace
