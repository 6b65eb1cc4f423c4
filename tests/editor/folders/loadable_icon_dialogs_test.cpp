/* The dialogs of directory-folder icons on a real server, answered through XTest: the version query of a kind, the user dialog of a kind's new icon, and the warning title given to a by-reference icon's configuration dialog. */
#include "folder_dialog_fixture.h" /* GoogleTest before Xlib */

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>


namespace {

namespace fs = std::filesystem;

class LoadableIconDialogs : public vyrtest::FolderDialogTest {
protected:
    void make_folders() override {
        tmp_.write("lib/circuits/k.1.0.RUX", vyrtest::kind_text("k"));
        tmp_.write("lib/circuits/k.1.3.RUX", vyrtest::kind_text("k"));
    }
    /* An icon of the circuit labelled k, with the dialogs asked for. */
    unitptr icon_with(bool user_dialog, bool config_dialog) {
        unitptr icon = icon_labelled("k", user_dialog);
        if (config_dialog) {
            VyrIcon_ *r = VyrIconRecord(icon);
            r->def = &def_;
            r->config_dialog = input_window(0, "Configure: 10 10 300 100", vyrtest::kUserDialog, ROOT);
        }
        return icon;
    }
    /* Presses a button of the dialog with the text; the dialog stays, so
     * the press is done when its window is closed. */
    unitptr press(const char *text, const char *button) {
        unitptr d = dialog_with(text, 3000);
        if (!d) return nullptr;
        until_viewable(d);
        press_until_closed(d, button);
        return d;
    }
    void press_until_closed(unitptr d, const char *button) {
        for (int attempt = 0; attempt < 4 && viewable(d); ++attempt) {
            click(d, button);
            for (int i = 0; i < 500 && viewable(d); ++i) sleep_ms(10);
        }
    }
    RuxIconDef_ def_ = {nullptr, nullptr, nullptr, nullptr, nullptr, "k", "k", nullptr};
};

/* Waits for the version query and presses a button, after an action. */
#define ANSWER_VERSION_QUERY(button, before)                                                   \
    start([&] {                                                                              \
        unitptr d = dialog_with("Specify desired version for loadable icon \"k\"", 3000);    \
        if (!d) return 1;                                                                    \
        until_viewable(d);                                                                   \
        before;                                                                              \
        press_until_gone(d, button, [] { return dialog_with("Specify desired version", 1); }); \
        return 0;                                                                            \
    })

TEST_F(LoadableIconDialogs, TheVersionQueryOffersTheNewest) {
    std::atomic<int> shown{-1};
    auto user = ANSWER_VERSION_QUERY("Ok", shown = static_cast<int>(value(d, 0)) * 10 + static_cast<int>(value(d, 1)));
    char *version = VyrQueryVersion("k");
    EXPECT_EQ(await(user, "user", 90), 0);
    EXPECT_EQ(shown.load(), 13);
    EXPECT_STREQ(version, "1.3");
    std::free(version);
}

TEST_F(LoadableIconDialogs, TheVersionQueryRefusesAVersionThatIsGone) {
    auto user = ANSWER_VERSION_QUERY("Ok", fs::remove(tmp_ / "lib/circuits/k.1.3.RUX"));
    EXPECT_EQ(VyrQueryVersion("k"), nullptr);
    EXPECT_EQ(await(user, "user", 90), 0);
    EXPECT_NE(ruxtest::captured().find(" no such version: k.1.3\n"), std::string::npos) << ruxtest::captured();
}

TEST_F(LoadableIconDialogs, TheVersionQueryCancelled) {
    auto user = ANSWER_VERSION_QUERY("Cancel", (void)0);
    EXPECT_EQ(VyrQueryVersion("k"), nullptr);
    EXPECT_EQ(await(user, "user", 90), 0);
}

TEST_F(LoadableIconDialogs, TheUserDialogOfANewIconTellsWhetherItWasChanged) {
    unitptr box = getIconBoxFromFolderName("lib");
    VyrIconRecord(box->first)->flags |= VYR_ICON_BY_REF;
    unitptr icon = icon_with(true, false);
    auto user = start([&] { return press("gain:", "Ok") ? 0 : 1; });
    EXPECT_EQ(VyrDialogToCreateLoadableIcon(icon), 1);
    EXPECT_EQ(await(user, "user", 90), 0);
    EXPECT_EQ(giLoadableIconNotModified, 1);
    EXPECT_EQ(giLoadableIconIsByReference, 1) << "the folder's icon of the kind is marked";

    auto cancel = start([&] { return press("gain:", "Cancel") ? 0 : 1; });
    EXPECT_EQ(VyrDialogToCreateLoadableIcon(icon), 0);
    EXPECT_EQ(await(cancel, "user", 90), 0);
    /* without a user dialog there is nothing to ask */
    EXPECT_EQ(VyrDialogToCreateLoadableIcon(icon_with(false, false)), 1);
    EXPECT_EQ(VyrDialogToCreateLoadableIcon(nullptr), 0);
}

TEST_F(LoadableIconDialogs, AByReferenceIconsConfigurationDialogWarnsInItsTitle) {
    unitptr icon = icon_with(false, true);
    VyrIconRecord(icon)->flags |= VYR_ICON_BY_REF;
    std::string title;
    auto user = start([&] {
        unitptr d = dialog_with("gain:", 3000);
        if (!d) return 1;
        until_viewable(d);
        title = rux_window_record(d)->name;
        press_until_closed(d, "Ok");
        return 0;
    });
    EXPECT_EQ(ctrl_icon_unit(0, icon), 0);
    EXPECT_EQ(await(user, "user", 90), 0);
    EXPECT_EQ(title, "ALL CHANGES IGNORED! [by-ref unit]");
}

} // namespace
