/* Copying an icon into the current directory folder on a real server, its warnings answered through XTest: a name in use with an unchanged dialog, a changed dialog that asks for a new major version, a name of another folder, a typed name that tries to leave "circuits", and the data question. */
#include "folder_dialog_fixture.h" /* GoogleTest before Xlib */

#include <unistd.h>

#include <filesystem>
#include <string>

#include "pointer/icon_moves.h"
#include "icons/icon_operations.h"

namespace {

namespace fs = std::filesystem;

class FolderCopyDialogs : public vyrtest::FolderDialogTest {
protected:
    void make_folders() override {
        fs::create_directories(tmp_ / "other/circuits");
        tmp_.write("other/circuits/mult.RUX", vyrtest::kind_text("mult"));
        ASSERT_EQ(VyrAddLoadableFolder((tmp_ / "other").c_str(), "other"), 1);
    }
    /* A container icon of the circuit, as copies into folders take them. */
    static unitptr icon_labelled(const char *label, bool user_dialog) {
        unitptr icon = FolderDialogTest::icon_labelled(label, user_dialog);
        VyrIconRecord(icon)->def = getIconDefByName("container", nullptr, nullptr);
        return icon;
    }
    /* The kind saved as the folder's circuit file name. */
    void save_as(unitptr icon, const std::string &file) {
        FILE *f = std::fopen((lib_ + "/circuits/" + file).c_str(), "w");
        VyrSaveCircuitForLoadableFolder(f, icon);
        std::fclose(f);
    }
    /* Waits for the dialog with the text, then presses its button. */
    unitptr press(const char *text, const char *button) {
        unitptr d = dialog_with(text, 3000);
        if (!d) return nullptr;
        until_viewable(d);
        press_until_gone(d, button, [text] { return dialog_with(text, 1); });
        return d;
    }
    /* The labels of the labelled buttons of a dialog with the text. */
    std::string buttons_of(const char *text) {
        unitptr d = dialog_with(text, 3000);
        if (!d) return "";
        until_viewable(d);
        std::string out;
        for (const char *label : {"Retry", "Cancel", "Overwrite", "Ignore", "Save"})
            if (get_labelled_button(label, d)) out += std::string(out.empty() ? "" : " ") + label;
        return out;
    }
    /* Replaces the text of the dialog's entry by typed. */
    void retype(unitptr d, const std::string &typed) {
        click(d, widget(d, 't'));
        XTestFakeKeyEvent(probe(), code(XK_End), True, 0);
        XTestFakeKeyEvent(probe(), code(XK_End), False, 0);
        for (int k = 0; k < 40; ++k) {
            XTestFakeKeyEvent(probe(), code(XK_BackSpace), True, 0);
            XTestFakeKeyEvent(probe(), code(XK_BackSpace), False, 0);
        }
        XSync(probe(), False);
        type(typed);
    }
    static std::string proposed(const char *text) {
        unitptr d = dialog_with(text, 3000);
        const char *t = d ? vyr::text_of_field(d, 1) : nullptr;
        return t ? t : "";
    }
    std::string box_labels(const char *folder) {
        std::string out;
        unitptr box = getIconBoxFromFolderName(folder);
        for (unitptr u = box ? box->first : nullptr; u; u = u->succ)
            if (VyrIcon_ *r = VyrIconRecord(u)) out += std::string(out.empty() ? "" : " ") + r->label;
        return out;
    }

};

TEST_F(FolderCopyDialogs, AnUnchangedDialogOffersOverwriteAndNoDataStillReloads) {
    unitptr icon = icon_labelled("adder", true);
    save_as(icon, "adder.1.2.RUX");
    const std::string before = ruxtest::read_file(lib_ + "/circuits/adder.1.2.RUX");
    VyrSetIconXY(icon, 300, 200);
    std::string offered, name;
    auto user = start([&] {
        offered = buttons_of("already in use!");
        name = proposed("already in use!");
        if (!press("already in use!", "Overwrite")) return 1;
        if (!press("Save also data to folder?", "No")) return 2;
        return 0;
    });
    CopyIconIntoLoadableFolder(icon);
    EXPECT_EQ(await(user, "user", 90), 0);
    EXPECT_EQ(offered, "Retry Cancel Overwrite");
    EXPECT_EQ(name, "adder.1.2");
    const std::string after = ruxtest::read_file(lib_ + "/circuits/adder.1.2.RUX");
    EXPECT_NE(after, before) << "saved again";
    EXPECT_NE(after.find("BEGIN container { %300,200"), std::string::npos) << after;
    EXPECT_FALSE(fs::exists(lib_ + "/circuits/adder.1.2.rux")) << "no data";
    EXPECT_STREQ(VyrIconRecord(icon)->label, "adder");
    EXPECT_EQ(box_labels("lib"), "adder") << "the folder was read again";
}

TEST_F(FolderCopyDialogs, AChangedDialogAsksForTheNextMajorVersion) {
    save_as(icon_labelled("adder", false), "adder.1.2.RUX");
    unitptr icon = icon_labelled("adder", true);
    std::string offered, again;
    auto user = start([&] {
        offered = buttons_of("SPECIFY NEW MAJOR VERSION 2.0");
        /* Save with the unchanged name warns again */
        if (!press("SPECIFY NEW MAJOR VERSION 2.0", "Save")) return 1;
        unitptr d = dialog_with("SPECIFY NEW MAJOR VERSION 2.0", 3000);
        if (!d) return 2;
        until_viewable(d);
        retype(d, "adder.2.0");
        again = vyr::text_of_field(d, 1);
        press_until_gone(d, "Save", [] { return dialog_with("SPECIFY NEW MAJOR VERSION", 1); });
        if (!press("Save also data to folder?", "Yes")) return 3;
        return 0;
    });
    CopyIconIntoLoadableFolder(icon);
    EXPECT_EQ(await(user, "user", 90), 0);
    EXPECT_EQ(offered, "Cancel Save");
    EXPECT_TRUE(fs::exists(lib_ + "/circuits/adder.2.0.RUX"));
    EXPECT_TRUE(fs::exists(lib_ + "/circuits/adder.2.0.rux")) << "the data were saved";
    EXPECT_EQ(box_labels("lib"), "adder");
}

TEST_F(FolderCopyDialogs, ANameOfAnotherFolderIsSavedOnIgnore) {
    unitptr icon = icon_labelled("mult", false);
    std::string offered;
    auto user = start([&] {
        offered = buttons_of("already in use in different folder \"other\"");
        if (!press("already in use in different folder", "Ignore")) return 1;
        if (!press("Save also data to folder?", "No")) return 2;
        return 0;
    });
    CopyIconIntoLoadableFolder(icon);
    EXPECT_EQ(await(user, "user", 90), 0);
    EXPECT_EQ(offered, "Retry Cancel Ignore");
    EXPECT_TRUE(fs::exists(lib_ + "/circuits/mult.RUX"));
    EXPECT_EQ(box_labels("lib"), "mult");
}

TEST_F(FolderCopyDialogs, ATypedNameStaysInsideCircuitsAndTheLabelComesBack) {
    unitptr icon = icon_labelled("mult", false);
    std::string typed;
    auto user = start([&] {
        unitptr d = dialog_with("already in use in different folder", 3000);
        if (!d) return 1;
        until_viewable(d);
        retype(d, "../x");
        press_until_gone(d, "Retry", [] { return dialog_with("already in use in different folder", 1); });
        if (!press("Save also data to folder?", "No")) return 2;
        return 0;
    });
    CopyIconIntoLoadableFolder(icon);
    EXPECT_EQ(await(user, "user", 90), 0);
    /* the "/" is dropped: the name "..x" is a file of "circuits" (its
     * last part taken for a suffix, as file names of circuits are) */
    std::string listing;
    for (const auto &e : fs::directory_iterator(lib_ + "/circuits")) listing += e.path().filename().string() + " ";
    EXPECT_EQ(listing, "..X ");
    EXPECT_FALSE(fs::exists(lib_ + "/x.RUX"));
    EXPECT_FALSE(fs::exists(tmp_ / "x.RUX"));
    EXPECT_STREQ(VyrIconRecord(icon)->label, "mult") << "relabelled only for the save";
    const std::string saved = ruxtest::read_file(lib_ + "/circuits/..X");
    EXPECT_NE(saved.find("LABEL:       ..x"), std::string::npos) << saved;
}

TEST_F(FolderCopyDialogs, CancelSavesNothing) {
    save_as(icon_labelled("adder", false), "adder.1.2.RUX");
    unitptr icon = icon_labelled("adder", true);
    auto user = start([&] { return press("SPECIFY NEW MAJOR VERSION", "Cancel") ? 0 : 1; });
    CopyIconIntoLoadableFolder(icon);
    EXPECT_EQ(await(user, "user", 90), 0);
    EXPECT_EQ(std::distance(fs::directory_iterator(lib_ + "/circuits"), fs::directory_iterator{}), 1);
}

} // namespace
