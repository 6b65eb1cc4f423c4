/* The editor's remote-procedure unit against the fixture unit server on 127.0.0.1: one shared connection closed after the last unit, a failed connection tried again, and its forms. */
#include "icon_forms_fixture.h" /* GoogleTest before Xlib */

#include <memory>
#include <string>

#include "file_fixtures.h"
#include "icon_forms/icon_forms.h"
#include "icon_forms/misc_formats.h"
#include "units/rpc_fixture.h"
#include "remote_icons/vyrrpc_unit.h"

namespace {

using ruxtest::FixtureServer;

class VyrrpcUnit : public vyrtest::IconForms {
protected:
    void SetUp() override {
        IconForms::SetUp();
        if (HasFatalFailure()) return;
        if (!ruxtest::ensure_rpcbind()) GTEST_SKIP() << "no port mapper on 127.0.0.1";
        program_ = ruxtest::own_program_number();
        old_program_ = rpc_portnum(static_cast<long>(program_));
        rux_set_pulse_daemon(nullptr);
        old_host_ = VyrRpcServerHost();
        VyrSetRpcServerHost("127.0.0.1");
    }
    void TearDown() override {
        if (server_) server_->stop();
        if (program_) {
            pmap_unset(program_, 1);
            rpc_portnum(old_program_);
            VyrSetRpcServerHost(old_host_.c_str());
        }
        IconForms::TearDown();
    }
    void start_server() {
        log_ = dir_.path() + "/server.log";
        server_ = std::make_unique<FixtureServer>(
            RUX_UNIT_SERVER, std::vector<std::string>{std::to_string(program_), log_}, log_);
        ASSERT_TRUE(server_->ready());
    }
    /* A unit from the creation form with two arguments. */
    unitptr made() {
        dialog(kVyrrpcCreate, "@0 = \"alpha\"\n@1 = \"beta\"\n");
        return _fun1_vyrrpc(0, 0, &ICONDEF_vyrrpc, guCircuitRoot);
    }
    /* Users of the open connection to the fixture server, 0 when closed. */
    static int users() {
        rux_rpc_client *c = rpc_clnt_init("127.0.0.1");
        if (!c) return 0;
        const int n = rpc_clnt_attach(c); /* counts the init's reference */
        rpc_clnt_detach(c);
        rpc_clnt_detach(c);
        return n - 1;
    }
    ruxtest::TempDir dir_;
    std::string log_, old_host_;
    std::unique_ptr<FixtureServer> server_;
    unsigned long program_ = 0;
    long old_program_ = 0;
};

TEST_F(VyrrpcUnit, UnitsShareOneConnectionThatClosesAfterTheLast) {
    start_server();
    unitptr a = made();
    ASSERT_NE(a, nullptr) << diag();
    unitptr b = made();
    ASSERT_NE(b, nullptr) << diag();
    EXPECT_EQ(users(), 2);
    EXPECT_EQ(std::string(a->name).rfind("vyrrpc", 0), 0u) << a->name;
    EXPECT_TRUE(rux_is_rpc_unit(b));
    EXPECT_EQ(a->host, ROOT);
    /* the template makes the unit from the arguments cut as the form cuts them */
    const std::string block = "{  char acArg0_$[33], acArg1_$[33], *apcArg_$[2];\n"
                              "   snprintf(acArg0_$,sizeof acArg0_$,\"%s\",@0); apcArg_$[0] = acArg0_$;\n"
                              "   snprintf(acArg1_$,sizeof acArg1_$,\"%s\",@1); apcArg_$[1] = acArg1_$;\n"
                              "   $ = vyrrpc(2,apcArg_$,@);\n}\n";
    EXPECT_EQ(template_, block + block);

    /* configuration: value 0 into pin 0, and the line that writes it; the
     * server's unit has no pin 1 */
    template_[0] = '\0';
    dialog(kVyrrpcConfig, "@0 = 4.5\n@1 = 7\n");
    EXPECT_EQ(_fun2_vyrrpc(0, 0, &ICONDEF_vyrrpc, a), 1);
    EXPECT_EQ(*static_cast<float *>(a->inp[0]->p[0]->adr), 4.5f);
    EXPECT_STREQ(template_, "X($,0,0) = #0;\n");

    remove_unit(a);
    EXPECT_EQ(users(), 1);
    remove_unit(b);
    EXPECT_EQ(users(), 0);  /* closed */
    unitptr again = made(); /* opened again by host */
    ASSERT_NE(again, nullptr) << diag();
    EXPECT_EQ(users(), 1);
    remove_unit(again);
}

TEST_F(VyrrpcUnit, AFailedConnectionIsTriedAgainAtTheNextCreation) {
    EXPECT_EQ(made(), nullptr);
    EXPECT_NE(diag().find("failed to connect to server!"), std::string::npos) << diag();
    start_server();
    clear_diag();
    unitptr u = made();
    ASSERT_NE(u, nullptr) << diag();
    EXPECT_EQ(users(), 1);
    remove_unit(u);

    char arg[] = "x";
    char *argv[] = {arg};
    clear_diag();
    EXPECT_EQ(vyrrpc(1, argv, nullptr), nullptr);
    EXPECT_NE(diag().find("vyrrpc"), std::string::npos) << diag();
    EXPECT_EQ(users(), 0); /* the refused call opened nothing */
}

TEST_F(VyrrpcUnit, LongArgumentsAreCutAt32Characters) {
    start_server();
    dialog(kVyrrpcCreate, "@0 = \"" + std::string(40, 'a') + "\"\n@1 = \"b\"\n");
    unitptr u = _fun1_vyrrpc(0, 0, &ICONDEF_vyrrpc, guCircuitRoot);
    ASSERT_NE(u, nullptr) << diag();
    remove_unit(u);
    server_->stop();
    EXPECT_NE(server_->log().find(std::string(32, 'a')), std::string::npos) << server_->log();
    EXPECT_EQ(server_->log().find(std::string(33, 'a')), std::string::npos);
}

} // namespace
