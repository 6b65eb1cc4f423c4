/* Icon installation with its dialogs shown, driven through XTest: remembered creation values, retry and Cancel, and a cancelled configuration re-applied through the form. */
#include "dialog_driver.h" /* GoogleTest before Xlib */

#include <atomic>
#include <cstdio>
#include <string>

#include "folders/folders.h"
#include "icon_forms/icon_forms.h"
#include "icon_forms/form_values.h"
#include "icons/icons.h"
#include "icon_install/install_icon.h"
#include "icon_forms/stdr_formats.h"

namespace {

// Counts the calls of probe_create. Like the other globals here it outlives a test, so SetUp sets
// it back to 0.
std::atomic<int> gCreated{0};
bool gRetryFirst = false;
// Holds the toggle value the configuration form last saw, 0 or 1. The starting value -1 can't come
// from the toggle, so it means the form has not run.
float gConfigured = -1;
unitptr gConfiguredFrom = nullptr, gConfiguredUnit = nullptr, gConfiguredIcon = nullptr;

/* A kind whose toggle gives its unit's input one or two scalars. */
unitptr probe_create(int, int, RuxIconDef_ *, unitptr host) {
    // The count is raised before gRetryFirst is looked at, so it is right in tests without a retry
    // too. Only the first call asks for one, and it still goes on to make its unit.
    if (++gCreated == 1 && gRetryFirst) vyr_request_retry();
    // The toggle ends up in the unit's interface: 0 gives "s1" and 1 gives "s2", so a test reads
    // the dialog's value back from inp[0]->np as 1 or 2.
    const char *in[] = {IVAL(0) ? "s2" : "s1"};
    return primitive_unit3(1, in, 0, nullptr, host);
}
// Notes the dialog, unit and icon that are current during the call, so that tests can tell whose
// dialog was used for whose unit.
int probe_configure(int, int, RuxIconDef_ *, unitptr u) {
    gConfigured = FVAL(0);
    gConfiguredFrom = guDialogWindow;
    gConfiguredUnit = u;
    gConfiguredIcon = guIcon;
    SRCLINE("mode %d\n", IVAL(0));
    return 1;
}
RuxIconDef_ gProbe = {nullptr, probe_create, probe_configure, " Flag: %b%lOff|On %n " VYR_OK_CANCEL,
                      " Mode: %b%lA|B %n " VYR_OK_CANCEL, "probe", "probe", nullptr};
VyrIconEntry_ gEntries[] = {{"tests", "probe", &gProbe, 0, nullptr}, {"", "", nullptr, 0, nullptr}};
VyrFolderExport_ gFolder = {0, "tests", gEntries};

// Installs probe icons with real dialogs. The installing call holds up the test body until its
// dialogs are answered, so the answers come from a driver started beforehand and awaited
// afterwards.
class InstallDialogs : public vyrtest::DialogDriver {
protected:
    void SetUp() override {
        DialogDriver::SetUp();
        VyrInitFunctions();
        VyrAddCompiledFolder(&gFolder);
        guIconRoot = void_unit(0, 0, ROOT);
        guCircuitRoot = void_unit(0, 0, ROOT);
        root_icon_ = icon_unit(0, 0, nullptr, nullptr, nullptr, guCircuitRoot, guIconRoot);
        guRootIcon = root_icon_;
        gCreated = 0;
        gRetryFirst = false;
        gConfigured = -1;
    }
    void TearDown() override {
        VyrEnableInstallDialog();
        guRootIcon = nullptr;
        DialogDriver::TearDown();
    }
    /* The shown dialog whose format holds a text. */
    unitptr shown(const char *text) {
        // Polls about 1000 times with 10 ms between, so roughly ten seconds pass before it gives
        // up with nullptr. The format text tells the kind's two dialogs apart: "Flag:" for
        // creation, "Mode:" for configuration.
        for (int i = 0; i < 1000; ++i) {
            for (unitptr u = ROOT->first; u; u = u->succ) {
                const char *f = rux_is_input_window_unit(u) ? input_wdw_fmt(u) : nullptr;
                if (f && std::strstr(f, text) && viewable(u)) {
                    settle();
                    return u;
                }
            }
            sleep_ms(10);
        }
        return nullptr;
    }
    unitptr make() { return icon_unit_fp(nullptr, 0, 0, "probe", nullptr, nullptr, root_icon_); }
    unitptr root_icon_ = nullptr;
};

TEST_F(InstallDialogs, SecondIconStartsWithTheFirstsValuesButAFileNever) {
    auto first = start([&] {
        unitptr u = shown("Flag:");
        flip(u);
        click(u, "Ok");
        click(shown("Mode:"), "Ok");
        return 0;
    });
    unitptr one = make();
    await(first, "first");
    ASSERT_NE(one, nullptr) << diag();
    EXPECT_EQ(VyrUnitOfIcon(one)->inp[0]->np, 2);
    std::atomic<float> seen{-1};
    auto second = start([&] {
        unitptr u = shown("Flag:");
        // Read before Ok is clicked, so this is the value the dialog opened with. The 1 expected
        // below was set by the first icon's flip.
        seen = value(u, 0);
        click(u, "Ok");
        click(shown("Mode:"), "Ok");
        return 0;
    });
    unitptr two = make();
    await(second, "second");
    EXPECT_EQ(seen.load(), 1);
    ASSERT_NE(two, nullptr) << diag();
    EXPECT_EQ(VyrUnitOfIcon(two)->inp[0]->np, 2);
    EXPECT_EQ(VyrIconRecord(two)->serial, 1);

    // The sections are empty, so no value is given for the toggle. One input scalar shows that it
    // was 0, although both earlier icons left it at 1.
    const std::string block = "------\n------\n------\n";
    FILE *fp = fmemopen(const_cast<char *>(block.data()), block.size(), "r");
    unitptr three = icon_unit_fp(fp, 0, 0, "probe", nullptr, nullptr, root_icon_);
    std::fclose(fp);
    ASSERT_NE(three, nullptr) << diag();
    EXPECT_EQ(VyrUnitOfIcon(three)->inp[0]->np, 1);
}

TEST_F(InstallDialogs, RetryShowsTheDialogAgainAndCancelLeavesNothing) {
    gRetryFirst = true;
    auto driver = start([&] {
        unitptr u = shown("Flag:");
        click(u, "Ok");
        // Waits until the first dialog has gone; otherwise the next search could find the same
        // window still on screen and click Cancel in it.
        for (int i = 0; i < 500 && viewable(u); ++i) sleep_ms(10);
        click(shown("Flag:"), "Cancel");
        return 0;
    });
    EXPECT_EQ(make(), nullptr);
    await(driver, "driver");
    // Cancel ends the second round before the form is called again, so the count stays at 1. The
    // unit from the first round must be gone as well.
    EXPECT_EQ(gCreated.load(), 1);
    EXPECT_EQ(guCircuitRoot->first, nullptr);
    EXPECT_EQ(getNumIconsInQueue(root_icon_), 0);
    EXPECT_EQ(VyrInteractiveMode(), 0);
}

TEST_F(InstallDialogs, CancelledConfigurationIsRestoredAndAppliedAgain) {
    VyrDisableInstallDialog();
    unitptr icon = make();
    ASSERT_NE(icon, nullptr) << diag();
    EXPECT_EQ(gConfigured, -1); /* no dialog shown, none applied */
    VyrEnableInstallDialog();
    auto driver = start([&] {
        unitptr c = shown("Mode:");
        // The flip makes the outcomes distinct: 0 means the old value was restored and applied, 1
        // that the cancelled value was kept, -1 that the form never ran.
        flip(c);
        click(c, "Cancel");
        return 0;
    });
    ctrl_unit(0, icon);
    await(driver, "driver");
    VyrIcon_ *r = VyrIconRecord(icon);
    EXPECT_EQ(gConfigured, 0);
    EXPECT_EQ(gConfiguredFrom, r->config_dialog);
    EXPECT_EQ(value(r->config_dialog, 0), 0);
    EXPECT_STREQ(r->src2, "mode 0\n"); /* recorded into the second template buffer */
}

TEST_F(InstallDialogs, AMethodUnitIsConfiguredThroughItsTargetsIcon) {
    VyrDisableInstallDialog();
    unitptr target_icon = make();
    ASSERT_NE(target_icon, nullptr) << diag();
    VyrEnableInstallDialog();
    // Both names must be set before use_method, which finds the target by the path "lib:f": unit
    // "f" inside "lib".
    rux_name_unit("f", VyrUnitOfIcon(target_icon));
    rux_name_unit("lib", guCircuitRoot);
    unitptr method = use_method("lib:f", 0, nullptr, 0, nullptr, "", guCircuitRoot);
    ASSERT_NE(method, nullptr) << diag();
    ASSERT_EQ(rux_ref_of_method(method), VyrUnitOfIcon(target_icon));
    unitptr icon = icon_unit(200, 0, nullptr, nullptr, nullptr, method, root_icon_);
    ASSERT_NE(icon, nullptr);
    VyrIcon_ *r = VyrIconRecord(icon);
    ASSERT_EQ(r->config_dialog, nullptr);

    EXPECT_EQ(IconHasParameters(icon), 1) << "the target's dialog has a toggle";
    EXPECT_EQ(VyrIconStandingFor(target_icon), target_icon);

    auto driver = start([&] {
        unitptr c = shown("Mode:");
        flip(c);
        click(c, "Ok");
        return 0;
    });
    EXPECT_EQ(ctrl_unit(0, icon), 0);
    await(driver, "driver");
    VyrIcon_ *t = VyrIconRecord(target_icon);
    EXPECT_EQ(gConfigured, 1);
    EXPECT_EQ(gConfiguredFrom, t->config_dialog);
    EXPECT_EQ(gConfiguredUnit, method) << "the form applies to the method unit";
    EXPECT_EQ(gConfiguredIcon, icon);
    // The recorded line belongs to the icon that was configured, not to the one that lent its
    // dialog, so the target's buffer stays empty.
    EXPECT_STREQ(r->src2, "mode 1\n");
    EXPECT_STREQ(t->src2, "");

    /* in another circuit the target has no icon: the method icon stands alone */
    guRootIcon = icon_unit(0, 0, nullptr, nullptr, nullptr, void_unit(0, 0, ROOT), guIconRoot);
    EXPECT_EQ(VyrIconStandingFor(icon), icon);
    EXPECT_EQ(IconHasParameters(icon), 0);
    // The earlier run left 1 here; back at -1, a further call of the form would show.
    gConfigured = -1;
    EXPECT_EQ(ctrl_unit(0, icon), 0);
    EXPECT_EQ(gConfigured, -1) << "no dialog of its own, none run";
}

TEST_F(InstallDialogs, AThreadBoxFromTheContainerDialogIsLabelledSo) {
    VyrInitializeCompiledFolders();
    auto driver = start([&] {
        unitptr u = shown("general container unit");
        const widget_t *kind = widget(u, 'b', 100); /* after 25 rows of four buttons */
        // Clicks again only if the toggle is still 0 after about six seconds, since a click on a
        // toggle already on would turn it off.
        for (int attempt = 0; attempt < 5 && kind->value == 0; ++attempt) {
            click(u, kind);
            for (int i = 0; i < 600 && kind->value == 0; ++i) sleep_ms(10);
        }
        click(u, "Ok");
        click(shown(" label : "), "Ok");
        return 0;
    });
    unitptr icon = icon_unit_fp(nullptr, 0, 0, "container", nullptr, nullptr, root_icon_);
    // The click loop alone may take 5 x 600 x 10 ms, about 30 seconds, so this wait gets its own
    // limit.
    await(driver, "driver", 60);
    ASSERT_NE(icon, nullptr) << diag();
    EXPECT_TRUE(rux_is_thread_box(VyrUnitOfIcon(icon)));
    EXPECT_STREQ(VyrIconRecord(icon)->label, "thread|box");
}

} // namespace
