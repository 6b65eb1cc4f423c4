/* Remote icons against the fixture unit server: their server in the title's place, the revert to a local icon from the definition file, and their removal at exit. */
#include "load_save_fixture.h"
#include "alone_in_process.h"

#include <filesystem>
#include <memory>
#include <string>

#include "dialog_variables/dialog_fields.h"
#include "icons/icons.h"
#include "units/rpc_fixture.h"

namespace {

using ruxtest::FixtureServer;

// Each test gets a unit server process and a client connected to it. The icons under test are
// placed in the shown circuit or in a container within it, and TearDown takes them away again
// before the server stops.
class RemoteIcons : public vyrtest::LoadSaveTest {
protected:
    void SetUp() override {
        LoadSaveTest::SetUp();
        // A skip or fatal failure in the base SetUp does not stop this function by itself.
        // Returning here leaves server_ null, which tells TearDown that only the base has to be
        // undone.
        if (::testing::Test::IsSkipped() || HasFatalFailure()) return;
        if (!ruxtest::ensure_rpcbind()) GTEST_SKIP() << "no port mapper on 127.0.0.1";
        program_ = ruxtest::own_program_number();
        log_ = dir_.path() + "/server.log";
        server_ = std::make_unique<FixtureServer>(
            RUX_UNIT_SERVER, std::vector<std::string>{std::to_string(program_), log_}, log_);
        ASSERT_TRUE(server_->ready());
        // The call returns the program number used before, which TearDown puts back. It comes
        // before the client is made, so that the client is set up with this server's number.
        old_program_ = rpc_portnum(static_cast<long>(program_));
        rux_set_pulse_daemon(nullptr);
        client_ = rpc_clnt_init("127.0.0.1");
        ASSERT_NE(client_, nullptr);
    }
    void TearDown() override {
        if (server_) {
            // The remote icons go while the server still runs, because their removal is also sent
            // to it.
            vyr_rpc_cleanup(guIconRoot);
            server_->stop();
            // The port mapper keeps a registration after its process has ended, so the entry is
            // dropped explicitly.
            pmap_unset(program_, 1);
            rpc_portnum(old_program_);
        }
        LoadSaveTest::TearDown();
    }

    /* A remote adder (inputs 1.5 and 2.5) as an icon in host, its creation
     * dialog naming the server and the definition entry. */
    unitptr remote_icon(unitptr host, const std::string &definition, float x = 200, float y = 100) {
        // A writable array, because argv takes char * and a string literal is const.
        char a[] = "a";
        char *argv[] = {a};
        unitptr unit = rpc_unit(client_, 1, 1, argv, VyrUnitOfIcon(host));
        if (!unit) return nullptr;
        unitptr icon = icon_unit(static_cast<int>(x), static_cast<int>(y), nullptr, nullptr, nullptr, unit, host);
        VyrIcon_ *r = VyrIconRecord(icon);
        if (!r) return nullptr;
        // The remote functions read these two fields: getRemoteHostOf() gives the host from the
        // first, fetch_remote_icon() finds the definition through the second. The fields are set
        // by position, so host has to stay before file.
        r->creation_dialog =
            makeQueryWdw("vyrrpc", " host %20t %n file %20t %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ");
        vyr::set_text_of_field(r->creation_dialog, 1, "127.0.0.1");
        vyr::set_text_of_field(r->creation_dialog, 2, definition.c_str());
        return icon;
    }
    // Looks at direct children only and compares pointers without following icon, so it may be
    // asked about an icon that has already been removed. A null host holds nothing.
    static bool holds(unitptr host, unitptr icon) {
        for (unitptr s = host ? host->first : nullptr; s; s = s->succ)
            if (s == icon) return true;
        return false;
    }

    ruxtest::TempDir dir_;
    std::string log_;
    unsigned long program_ = 0;
    long old_program_ = 0;
    std::unique_ptr<FixtureServer> server_;
    rux_rpc_client *client_ = nullptr;
};

// The {s2} of the interface line gives the icon one input node with two pins, which the revert
// test checks.
const char kLocalAdder[] =
    "BEGIN container { %10,10 #\nINTERFACE:   {s2}{s1}\n------\nENDOF container }\n";

TEST_F(RemoteIcons, ARemoteIconIsToldByItsUnitAndNamesItsServer) {
    unitptr icon = remote_icon(shown(), dir_ / "x.rmt");
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(isRemoteIcon(icon));
    EXPECT_STREQ(getRemoteHostOf(icon), "127.0.0.1");
    EXPECT_FALSE(isRemoteIcon(shown()));
    EXPECT_FALSE(isRemoteIcon(nullptr));
}

TEST_F(RemoteIcons, RevertReadsTheDefinitionAndLeavesItsFilesAlone) {
    RUX_ALONE_IN_PROCESS(); /* the unit server and the definitions of a process that loaded no other circuit */
    const std::string definition = dir_.write("x.RUX", kLocalAdder);
    const std::string data = dir_.write("x.rux", "kept as it was\n");
    unitptr icon = remote_icon(shown(), dir_ / "x.rmt", 300, 200);
    ASSERT_NE(icon, nullptr);
    // Read before the revert, since a successful one removes the remote icon.
    float x0 = 0, y0 = 0;
    VyrGetIconPos(&x0, &y0, icon);
    // The result tells the outcome: a different unit is the new local icon, while the argument
    // itself comes back when nothing was replaced. The entry names x.rmt, but the definition is
    // read from x.RUX beside it.
    unitptr local = fetch_remote_icon(icon);
    ASSERT_NE(local, nullptr) << err();
    ASSERT_NE(local, icon) << err();
    EXPECT_FALSE(isRemoteIcon(local));
    EXPECT_TRUE(holds(shown(), local));
    EXPECT_FALSE(holds(shown(), icon)) << "the remote icon is gone";
    EXPECT_FALSE(isSelected(local));
    float x = 0, y = 0;
    VyrGetIconPos(&x, &y, local);
    EXPECT_EQ(x, x0);
    EXPECT_EQ(y, y0);
    unitptr unit = VyrUnitOfIcon(local);
    ASSERT_EQ(unit->ninp, 1);
    EXPECT_EQ(unit->inp[0]->np, 2);
    EXPECT_EQ(ruxtest::read_file(definition), kLocalAdder);
    EXPECT_EQ(ruxtest::read_file(data), "kept as it was\n");
    /* a local icon is no remote one: nothing to bring back */
    EXPECT_EQ(fetch_remote_icon(local), local);
}

TEST_F(RemoteIcons, AMissingDefinitionKeepsTheRemoteIcon) {
    unitptr icon = remote_icon(shown(), dir_ / "none.rmt");
    ASSERT_NE(icon, nullptr);
    std::string printed;
    // The printer is passed as a plain function, so its lambda cannot capture. It reaches the
    // local string through this static pointer instead.
    static std::string *sink = nullptr;
    sink = &printed;
    const RuxErrorPrinter printer = RUX_ERROR_PRINTER;
    const RuxErrorHandler handler = RUX_ERROR_HANDLER;
    set_rux_errorhandler([](const char *text) { *sink += text; }, handler);
    EXPECT_EQ(fetch_remote_icon(icon), icon);
    // Put back before printed goes out of scope, because the lambda writes through sink into that
    // string.
    set_rux_errorhandler(printer, handler);
    EXPECT_TRUE(holds(shown(), icon));
    EXPECT_TRUE(isRemoteIcon(icon));
    EXPECT_NE(printed.find("(in \"RestoreIcon\"): failure: cannot find tmpfile \"" + dir_ / "none.RUX" + "\"!"),
              std::string::npos)
        << printed;
}

TEST_F(RemoteIcons, CleanupRemovesNestedRemoteIconsAndKeepsLocalOnes) {
    RUX_ALONE_IN_PROCESS(); /* the unit server and the definitions of a process that loaded no other circuit */
    ASSERT_EQ(load(std::string(RUX_TEST_DATA) + "/circuits/loops.RUX"), 1) << err();
    unitptr root = shown();
    unitptr container = root->first->succ;
    ASSERT_TRUE(isIconUnit(container));
    unitptr top = remote_icon(root, dir_ / "a.rmt", 400, 100);
    // Placed one level further down than top, so the cleanup has to descend into a local container
    // to find it.
    unitptr inner = remote_icon(container, dir_ / "b.rmt", 400, 100);
    ASSERT_NE(top, nullptr);
    ASSERT_NE(inner, nullptr);
    unitptr local_loop = root->first;
    // TearDown runs the same cleanup again from guIconRoot, so it also has to cope with finding no
    // remote icon left.
    vyr_rpc_cleanup(root);
    EXPECT_FALSE(holds(root, top));
    // Asked of the container and not of root, since holds() does not descend.
    EXPECT_FALSE(holds(container, inner));
    EXPECT_TRUE(holds(root, local_loop));
    EXPECT_TRUE(holds(root, container));
    // Children that are not icons are skipped. With the nested remote icon still there the count
    // would be 3.
    int icons = 0;
    for (unitptr s = container->first; s; s = s->succ) icons += isIconUnit(s);
    EXPECT_EQ(icons, 2) << "the container's own two icons stay";
    // The log shows that the removal reached the server and was not only done in the editor.
    EXPECT_NE(server_->log().find("remove"), std::string::npos) << server_->log();
}

} // namespace
