/* Tests of remote units: the wire bytes, proxies against a fixture server, shared connections, failures. */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "diag_capture.h"
#include "remote_protocol.h"
#include "units/remote_protocol_print.h"
#include "rpc_fixture.h"
#include "rux_all.h"

namespace {

using ruxtest::FixtureServer;

/* ---- XDR golden bytes ---------------------------------------------------- */

std::vector<unsigned char> words(std::initializer_list<uint32_t> ws) {
    std::vector<unsigned char> out;
    for (uint32_t w : ws)
        for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<unsigned char>(w >> s));
    return out;
}

template <typename T>
std::vector<unsigned char> encode(bool_t (*fn)(XDR *, T *), T *value) {
    std::vector<unsigned char> buf(4096);
    XDR x;
    xdrmem_create(&x, reinterpret_cast<char *>(buf.data()), buf.size(), XDR_ENCODE);
    EXPECT_TRUE(fn(&x, value));
    buf.resize(xdr_getpos(&x));
    xdr_destroy(&x);
    return buf;
}

template <typename T>
bool decode(bool_t (*fn)(XDR *, T *), std::vector<unsigned char> bytes, T *value) {
    memset(value, 0, sizeof *value);
    XDR x;
    xdrmem_create(&x, reinterpret_cast<char *>(bytes.data()), bytes.size(), XDR_DECODE);
    const bool ok = fn(&x, value);
    xdr_destroy(&x);
    return ok;
}

TEST(RemoteProtocol, TransportRecordBytesBothWays) {
    char com[] = "ab", body[] = "x", texts[] = "t";
    int ops[] = {5}, in[] = {1, 0}, out[] = {0};
    unsigned char bytes[] = {0xff};
    short ints[] = {-1};
    float floats[] = {1.0f};
    rpcTranspStruc q{};
    q.req = RUX_REQ_CTRL;
    q.flag = -2;
    q.id = 7;
    q.com = com;
    q.opFlag = 1;
    q.opIds = {1, ops};
    q.body = {2, body};
    q.inPins = {2, in};
    q.outPins = {1, out};
    q.bytes = {1, bytes};
    q.ints = {1, ints};
    q.floats = {1, floats};
    q.texts = {2, texts};
    const auto golden =
        words({4, 0xfffffffe, 7, 2, 0x61620000, 1, 1,          5, 2,          0x78, 0,    2, 1,
               0, 1,          0, 1, 0xff,       1, 0xffffffff, 1, 0x3f800000, 2,    0x74, 0});
    EXPECT_EQ(encode(xdr_rpcTranspStruc, &q), golden);

    rpcTranspStruc back;
    ASSERT_TRUE(decode(xdr_rpcTranspStruc, golden, &back));
    EXPECT_EQ(back.req, RUX_REQ_CTRL);
    EXPECT_EQ(back.flag, -2);
    EXPECT_STREQ(back.com, "ab");
    ASSERT_EQ(back.opIds.opIds_len, 1u);
    EXPECT_EQ(back.opIds.opIds_val[0], 5);
    EXPECT_STREQ(back.body.body_val, "x");
    EXPECT_EQ(back.bytes.bytes_val[0], 0xff);
    EXPECT_EQ(back.ints.ints_val[0], -1);
    EXPECT_EQ(back.floats.floats_val[0], 1.0f);
    xdr_free(reinterpret_cast<xdrproc_t>(xdr_rpcTranspStruc), reinterpret_cast<char *>(&back));
}

TEST(RemoteProtocol, CreateRecordsBytesBothWays) {
    char arg[] = "ab", name[] = "h";
    argstr args[] = {{3, arg}};
    int zero = 0;
    rpcCreateReqStruc q{};
    q.type = static_cast<UNIT_TYPES>(3);
    q.args = {1, args};
    q.clntId = 0;
    q.Pid = 42;
    q.ints = {1, &zero};
    q.Name = name;
    const auto req_golden = words({3, 1, 3, 0x61, 0x62, 0, 0, 42, 1, 0, 1, 0x68000000});
    EXPECT_EQ(encode(xdr_rpcCreateReqStruc, &q), req_golden);
    rpcCreateReqStruc qb;
    ASSERT_TRUE(decode(xdr_rpcCreateReqStruc, req_golden, &qb));
    EXPECT_EQ(qb.Pid, 42);
    EXPECT_STREQ(qb.args.listSU_val[0].argstr_val, "ab");
    xdr_free(reinterpret_cast<xdrproc_t>(xdr_rpcCreateReqStruc), reinterpret_cast<char *>(&qb));

    char comment[] = "c", fmt[] = "s1";
    argstr formats[] = {{3, fmt}};
    float two = 2.0f;
    rpcCreateResStruc r{};
    r.comment = comment;
    r.id = 9;
    r.fiN = 1;
    r.operands = -2;
    r.inFormats = {1, formats};
    r.floats = {1, &two};
    const auto res_golden = words({1, 0x63000000, 0,    0, 9, 0, 1, 0, 0xfffffffe, 1,
                                   3, 0x73,       0x31, 0, 0, 0, 0, 1, 0x40000000, 0});
    EXPECT_EQ(encode(xdr_rpcCreateResStruc, &r), res_golden);
    rpcCreateResStruc rb;
    ASSERT_TRUE(decode(xdr_rpcCreateResStruc, res_golden, &rb));
    EXPECT_EQ(rb.operands, -2);
    EXPECT_STREQ(rb.inFormats.listSU_val[0].argstr_val, "s1");
    xdr_free(reinterpret_cast<xdrproc_t>(xdr_rpcCreateResStruc), reinterpret_cast<char *>(&rb));
}

TEST(RemoteProtocol, DecoderRefusesCountsBeyondItsCaps) {
    /* A reply claiming 2^30 floats is refused before anything is reserved. */
    auto bytes = words({1, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0x40000000});
    rpcTranspStruc back;
    EXPECT_FALSE(decode(xdr_rpcTranspStruc, bytes, &back));
    xdr_free(reinterpret_cast<xdrproc_t>(xdr_rpcTranspStruc), reinterpret_cast<char *>(&back));
}

std::string gPrinted;
int capture_printf(const char *format, va_list ap) {
    char buf[512];
    const int n = vsnprintf(buf, sizeof buf, format, ap);
    gPrinted += buf;
    return n;
}

TEST(RemoteProtocol, PrintoutsStopAtEachTextsCount) {
    char unterminated[] = {'a', 'r', 'g', 'X'}; /* a server's text without its zero */
    argstr args[] = {{3, unterminated}};
    char name[] = "host", comment[] = "made", com[] = "execCall";
    rpcCreateReqStruc q{};
    q.type = static_cast<UNIT_TYPES>(2);
    q.args = {1, args};
    q.clntId = 4;
    q.Pid = 77;
    q.Name = name;
    rpcCreateResStruc r{};
    r.comment = comment;
    r.id = 9;
    r.fiN = 1;
    r.inFormats = {1, args};
    float f[3] = {};
    rpcTranspStruc t{};
    t.req = RUX_REQ_EXEC;
    t.id = 9;
    t.com = com;
    t.floats = {3, f};
    gPrinted.clear();
    RuxVPrintfFn old = rux_set_vprintf(capture_printf);
    rux::print_rpcCreateReqStruc(&q, "L");
    rux::print_rpcCreateResStruc(&r, "L");
    rux::print_rpcTranspStruc(&t, "L");
    rux_set_vprintf(old);
    EXPECT_EQ(gPrinted,
              "L rpcCreateReqStruc: type=2 clntId=4 -Pid=77 -Name=host\n { arg }\n"
              "L rpcCreateResStruc: req=0 flag=0 id=9 fiN=1 foN=0\n'made'"
              "    inputfields: arg }\n"
              "L rpcTranspStruc: req=1 flag=0 id=9 com='execCall' & 3 floats\n");
}

/* ---- against the fixture server ----------------------------------------- */

class RemoteUnitTest : public ruxtest::RuxTest {
protected:
    void SetUp() override {
        RuxTest::SetUp();
        if (!ruxtest::ensure_rpcbind()) GTEST_SKIP() << "no port mapper on 127.0.0.1";
        program_ = ruxtest::own_program_number();
        char path[] = "/tmp/rux_unit_server_XXXXXX";
        const int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        close(fd);
        log_path_ = path;
        server_ = std::make_unique<FixtureServer>(
            RUX_UNIT_SERVER, std::vector<std::string>{std::to_string(program_), log_path_},
            log_path_);
        ASSERT_TRUE(server_->ready());
        old_program_ = rpc_portnum(static_cast<long>(program_));
        rux_set_pulse_daemon(nullptr);
    }
    void TearDown() override {
        remove_all_proxies();
        while (client_ != nullptr && rpc_clnt_attach(client_) > 0) {
            rpc_clnt_detach(client_);
            rpc_clnt_detach(client_);
        }
        if (server_) server_->stop();
        pmap_unset(program_, 1);
        if (!log_path_.empty()) unlink(log_path_.c_str());
        rpc_portnum(old_program_);
        RuxTest::TearDown();
    }

    rux_rpc_client *open() {
        client_ = rpc_clnt_init("127.0.0.1");
        return client_;
    }
    unitptr proxy(int type, unitptr host = ROOT) {
        char a[] = "a", b[] = "b";
        char *argv[] = {a, b};
        return rpc_unit(client_, type, 2, argv, host);
    }
    void remove_all_proxies() {
        for (unitptr u = ROOT->first; u != nullptr;) {
            unitptr next = u->succ;
            if (rux_is_rpc_unit(u)) remove_unit(u);
            u = next;
        }
    }
    /* The log's lines from the one that contains `from` on. */
    std::vector<std::string> log_lines() const {
        std::vector<std::string> lines;
        std::stringstream s(server_->log());
        for (std::string line; std::getline(s, line);) lines.push_back(line);
        return lines;
    }
    std::string last_line_with(const std::string &text) const {
        std::string found;
        for (auto &l : log_lines())
            if (l.find(text) != std::string::npos) found = l;
        return found;
    }
    /* Connections are closed when a fresh attach finds no users. */
    static bool open_connection(rux_rpc_client *c) {
        if (rpc_clnt_attach(c) == 0) return false;
        rpc_clnt_detach(c);
        return true;
    }
    static float value(unitptr u, bool out, int field, int pin) {
        return *static_cast<float *>(get_adr((out ? u->out : u->inp)[field]->p[pin]));
    }

    unsigned long program_ = 0;
    long old_program_ = 0;
    std::string log_path_;
    std::unique_ptr<FixtureServer> server_;
    rux_rpc_client *client_ = nullptr;
};

TEST_F(RemoteUnitTest, ProxyTakesTheServersInterfaceAndRunsIt) {
    ASSERT_NE(open(), nullptr);
    unitptr u = proxy(1);
    ASSERT_NE(u, nullptr);
    auto lines = log_lines();
    ASSERT_GE(lines.size(), 4u);
    /* the client identifies itself with its Unix credentials */
    EXPECT_EQ(lines[1], "init 1 uid=" + std::to_string(getuid()));
    EXPECT_EQ(lines[2], "ctrl 3");
    char host[100] = "";
    gethostname(host, sizeof host - 1);
    const std::string create = lines[3];
    EXPECT_NE(create.find("create type=1 args=[a,b] clntId="), std::string::npos) << create;
    EXPECT_NE(create.find(" pid=" + std::to_string(getpid()) + " ints=[0] name=" + host),
              std::string::npos);
    const int clnt_id = std::stoi(create.substr(create.find("clntId=") + 7));
    EXPECT_EQ(std::string(u->name).rfind("rpc_unit." + std::to_string(clnt_id + 1), 0), 0u)
        << u->name;
    EXPECT_TRUE(rux_is_rpc_unit(u));
    EXPECT_EQ(remote_id_of(u), 100);
    ASSERT_EQ(u->ninp, 1);
    ASSERT_EQ(u->nout, 1);
    ASSERT_EQ(u->inp[0]->np, 2);
    EXPECT_EQ(value(u, false, 0, 0), 1.5f);
    EXPECT_EQ(value(u, false, 0, 1), 2.5f);

    EXPECT_EQ(exec_unit(u), 0);
    EXPECT_EQ(value(u, true, 0, 0), 4.0f);
    const std::string exec = last_line_with("com=execCall");
    EXPECT_NE(exec.find("req=1 flag=0 id=100 com=execCall opflag=0 ops=[] body=[] in=[2,0,1] "
                        "out=[1,0] bytes=[] ints=[] floats=[1.5,2.5] texts=[]"),
              std::string::npos)
        << exec;
}

TEST_F(RemoteUnitTest, TypedPinsOfAllFourKindsRoundTrip) {
    ASSERT_NE(open(), nullptr);
    unitptr u = proxy(2);
    ASSERT_NE(u, nullptr);
    ASSERT_EQ(u->ninp, 4);
    const int32_t *ints = static_cast<int32_t *>(get_adr(u->inp[1]->p[0]));
    EXPECT_EQ(ints[0], 100000);
    EXPECT_EQ(ints[1], -7);
    EXPECT_STREQ(static_cast<char *>(get_adr(u->inp[3]->p[0])), "hello");
    RuxInpStrCpy(u, 3, 0, "a text longer than twenty characters");

    EXPECT_EQ(ctrl_unit(-80, u), 0); /* transport codes: no request */
    EXPECT_EQ(ctrl_unit(-81, u), 0);
    EXPECT_EQ(last_line_with("req=4"), "");
    EXPECT_EQ(exec_unit(u), 0);
    const std::string exec = last_line_with("com=execCall");
    EXPECT_NE(exec.find("in=[7,0,-1,0,-1,0,-1,0] out=[7,0,-1,0,-1,0,-1,0] bytes=[1,2,3] "
                        "ints=[1,-31072,-1,-7] floats=[0.5,-0.25] "
                        "texts=[a text longer than twenty characters|]"),
              std::string::npos)
        << exec;
    const unsigned char *c = static_cast<unsigned char *>(get_adr(u->out[0]->p[0]));
    EXPECT_EQ(std::vector<int>(c, c + 3), (std::vector<int>{2, 3, 4}));
    const int32_t *oi = static_cast<int32_t *>(get_adr(u->out[1]->p[0]));
    EXPECT_EQ(oi[0], 200000);
    EXPECT_EQ(oi[1], -14);
    const float *of = static_cast<float *>(get_adr(u->out[2]->p[0]));
    EXPECT_EQ(of[0], -0.5f);
    EXPECT_EQ(of[1], 0.25f);
    EXPECT_STREQ(static_cast<char *>(get_adr(u->out[3]->p[0])),
                 "a text longer than twenty characters!");
}

TEST_F(RemoteUnitTest, ConnectedOnlyCodeSendsOnlyJoinedInputs) {
    ASSERT_NE(open(), nullptr);
    unitptr writer = proxy(1);
    unitptr u = proxy(1);
    ASSERT_NE(u, nullptr);
    const size_t before = log_lines().size();
    EXPECT_EQ(ctrl_unit(-82, u), 0);
    EXPECT_EQ(log_lines().size(), before);
    ASSERT_EQ(join(writer, u, fielddesc{0, 1}, fielddesc{0, 0}, 0, 1), 1);
    *static_cast<float *>(get_adr(writer->out[0]->p[0])) = 9.0f;
    EXPECT_EQ(exec_unit(u), 0);
    const std::string exec = last_line_with("id=101 com=execCall");
    EXPECT_NE(exec.find("in=[1,1] out=[1,0] bytes=[] ints=[] floats=[9]"), std::string::npos)
        << exec;
    EXPECT_EQ(value(u, true, 0, 0), 10.5f); /* 1.5 kept by the server, 9 sent */
}

TEST_F(RemoteUnitTest, OperatorAndVirtualProxiesSendOperandIds) {
    ASSERT_NE(open(), nullptr);
    unitptr op = proxy(3);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->nops, 2);
    EXPECT_TRUE(isRpcOperator(op));
    proxy(1);
    proxy(1);
    proxy(1); /* ids 101, 102, 103 */
    EXPECT_EQ(exec_unit(op), 0);
    EXPECT_NE(last_line_with("id=100 com=execCall").find("opflag=1 ops=[101,102]"),
              std::string::npos);
    EXPECT_EQ(exec_unit(op), 0);
    EXPECT_NE(last_line_with("id=100 com=execCall").find("opflag=0 ops=[]"), std::string::npos);
    unitptr other = primitive_unit(0, 0, ROOT); /* a queue changed */
    EXPECT_EQ(exec_unit(op), 0);
    EXPECT_NE(last_line_with("id=100 com=execCall").find("opflag=1 ops=[101,102]"),
              std::string::npos);
    remove_unit(other);

    /* A virtual proxy inside a container stands for the container's
     * second successor. */
    unitptr box = void_unit(RUX_HOST, ROOT);
    unitptr v = proxy(4, box);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->nops, 0);
    EXPECT_EQ(iOpndOfVirtualRpcUnit(v), 2);
    proxy(1); /* 105 */
    proxy(1); /* 106 */
    EXPECT_EQ(exec_unit(v), 0);
    EXPECT_NE(last_line_with("id=104 com=execCall").find("opflag=1 ops=[106]"), std::string::npos);
    remove_unit(v);
    remove_unit(box);
}

TEST_F(RemoteUnitTest, SaveWritesMarksAroundTheServersTextAndLoadSendsItBack) {
    ASSERT_NE(open(), nullptr);
    unitptr u = proxy(6);
    ASSERT_NE(u, nullptr);
    FILE *fp = tmpfile();
    ASSERT_NE(fp, nullptr);
    EXPECT_GE(u->save(fp, u), 0);
    rewind(fp);
    std::string saved;
    for (int c; (c = getc(fp)) != EOF;) saved += static_cast<char>(c);
    const std::string name = u->name;
    EXPECT_NE(saved.find("\n\n****DATA-OF-REMOTE-" + name + "****\nstate=42\nline two\n\n" +
                         "****END-OF-REMOTE-" + name + "****\n"),
              std::string::npos)
        << saved;
    rewind(fp);
    EXPECT_EQ(u->load(fp, u), 1);
    EXPECT_NE(last_line_with("com=loadCall").find("body=[state=42"), std::string::npos);
    fclose(fp);

    remove_unit(u);
    EXPECT_NE(last_line_with("com=removeCall").find("req=3 flag=0 id=100"), std::string::npos);
}

TEST_F(RemoteUnitTest, DataSectionsWithoutTheirMarksAreRefused) {
    struct Case {
        const char *text;
        const char *report;
    } cases[] = {
        {"****DATA-OF-REMOTE-rpc_unit.1****\nbody without its end\n",
         "missing end mark in data section!"},
        {"NOT-A-MARK\n", "illegal file format!"},
        {"", "illegal file format!"},
    };
    for (const Case &k : cases) {
        clear_diag();
        FILE *fp = tmpfile();
        fputs(k.text, fp);
        rewind(fp);
        EXPECT_EQ(read_data_body(fp), nullptr) << k.text;
        EXPECT_NE(diag().find(k.report), std::string::npos) << diag();
        fclose(fp);
    }
    FILE *fp = tmpfile();
    fputs("junk ****DATA-OF-REMOTE-rpc_unit.3****\nrest", fp);
    rewind(fp);
    EXPECT_TRUE(datasection_of_rpcunit(fp));
    EXPECT_EQ(getc(fp), '\n');
    fclose(fp);
}

TEST_F(RemoteUnitTest, ProxiesShareTheirConnectionUntilTheLastGoes) {
    /* One open for two proxies, and one open per proxy. */
    for (bool open_per_proxy : {false, true}) {
        ASSERT_NE(open(), nullptr);
        unitptr a = proxy(1);
        if (open_per_proxy) {
            ASSERT_EQ(open(), client_);
        }
        unitptr b = proxy(1);
        ASSERT_NE(b, nullptr);
        remove_unit(a);
        EXPECT_TRUE(open_connection(client_)) << open_per_proxy;
        remove_unit(b);
        EXPECT_FALSE(open_connection(client_)) << open_per_proxy;
    }
    /* An open without a proxy closes at its detach. */
    rux_rpc_client *c = open();
    ASSERT_NE(c, nullptr);
    rpc_clnt_detach(c);
    EXPECT_FALSE(open_connection(c));
    EXPECT_EQ(proxy(1), nullptr); /* a closed handle makes no proxies */
}

TEST_F(RemoteUnitTest, FailuresReturnNoneOrTheFailureCode) {
    EXPECT_EQ(rpc_clnt_init(""), nullptr);
    EXPECT_EQ(rpc_clnt_init_byNum("127.0.0.1", static_cast<long>(program_) + 0x80), nullptr);
    EXPECT_NE(diag().find("127.0.0.1"), std::string::npos);

    ASSERT_NE(open(), nullptr);
    unitptr u = proxy(5);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(exec_unit(u), -7); /* the remote behaviour's own result */
    clear_diag();
    server_->stop();
    EXPECT_EQ(exec_unit(u), RUX_RPC_REQUEST_FAILED);
    EXPECT_NE(diag().find("do_rpcunit: server rruxc_1() returned NULL"), std::string::npos);
}

TEST_F(RemoteUnitTest, BadRepliesFailTheRequestAndLeaveThePins) {
    ASSERT_NE(open(), nullptr);
    unitptr u = proxy(7);
    ASSERT_NE(u, nullptr);
    ASSERT_EQ(u->nout, 2);
    const char *defects[] = {"count beyond entries", "index beyond field", "move beyond fields",
                             "floats short",         "text without zero",  "negative count"};
    for (int k = 1; k <= 6; ++k) {
        ctrl_unit(-1000 - k, u); /* a good reply that selects the defect */
        clear_diag();
        *static_cast<float *>(get_adr(u->out[0]->p[0])) = 123.0f;
        RuxOutStrCpy(u, 1, 0, "kept");
        EXPECT_EQ(exec_unit(u), RUX_RPC_REQUEST_FAILED) << defects[k - 1];
        EXPECT_NE(diag().find("bad reply"), std::string::npos) << defects[k - 1];
        EXPECT_EQ(value(u, true, 0, 0), 123.0f) << defects[k - 1];
        EXPECT_STREQ(static_cast<char *>(get_adr(u->out[1]->p[0])), "kept") << defects[k - 1];
    }
}

TEST_F(RemoteUnitTest, BadCreateRepliesMakeNoUnit) {
    ASSERT_NE(open(), nullptr);
    for (int kind : {9, 10}) {
        clear_diag();
        const unitptr last = ROOT->last;
        EXPECT_EQ(proxy(kind), nullptr) << kind;
        EXPECT_EQ(ROOT->last, last) << kind;
        EXPECT_NE(diag().find("bad reply from the server to a create request"), std::string::npos)
            << diag();
    }
    EXPECT_NE(proxy(1), nullptr); /* the connection serves on */
}

class RemoteMergerTest : public ruxtest::RuxTest {};

TEST_F(RemoteMergerTest, PackedFirstFieldAndTheCallersValueKept) {
    int dims[] = {2, 3, 4};
    unitptr m = merger2(dims, ROOT);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(dims[0], 2);
    EXPECT_EQ(m->out[0]->dim, -7);
    unitptr s = splitter2(dims, ROOT);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->inp[0]->dim, -7);
    EXPECT_EQ(dims[0], 2);
    remove_unit(m);
    remove_unit(s);
}

} // namespace
