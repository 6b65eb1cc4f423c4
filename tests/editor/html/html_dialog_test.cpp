/* The Html command's own dialog on a real server, clicked and typed through XTest by a helper thread: Ok with a typed directory runs the command, Cancel runs nothing. */
#include "dialog_driver.h" /* GoogleTest before Xlib */

#include <unistd.h>

#include <filesystem>
#include <string>

#include "dialog_variables/dialog_fields.h"
#include "html/html_doc.h"
#include "icons/icon_operations.h"
#include "icons/icons.h"
#include "program/main_loop.h"

namespace {

namespace fs = std::filesystem;

class HtmlDialogs : public vyrtest::DialogDriver {
protected:
    void SetUp() override {
        DialogDriver::SetUp();
        /* typed key by key: lower-case letters and digits only */
        dir_ = "/tmp/vyrhtml" + std::to_string(::getpid());
        for (const char *sub : {"auto", "html"}) fs::create_directories(dir_ + "/" + sub);
        empty_ = icon_unit(0, 0, nullptr, nullptr, nullptr, void_unit(0, 0, ROOT), ROOT);
    }
    void TearDown() override {
        RemoveUnit(empty_);
        fs::remove_all(dir_);
        DialogDriver::TearDown();
    }
    static unitptr html_dialog() { return dialog_with("Generate/update HTML documentation"); }
    std::string dir_;
    unitptr empty_ = nullptr;
};

TEST_F(HtmlDialogs, OkRunsWithTheTypedDirectoryAndCancelRunsNothing) {
    auto typist = start([&] {
        unitptr u = html_dialog();
        if (!u) return 1;
        until_viewable(u);
        click(u, widget(u, 't'));
        type(dir_);
        click(u, "Ok");
        return 0;
    });
    /* the circuit is empty: the run ends with the warning */
    EXPECT_EQ(VyrGenerateHtmlDoc(empty_), 1);
    EXPECT_EQ(await(typist, "typist", 60), 0);
    EXPECT_NE(diag().find(" No documentation generated! (circuit is empty) "), std::string::npos);
    EXPECT_FALSE(rux_input_window_is_open(VyrHtmlDocDialog()));

    clear_diag();
    auto canceller = start([&] {
        unitptr u = html_dialog();
        if (!u) return 1;
        until_viewable(u);
        click(u, "Cancel");
        return 0;
    });
    EXPECT_EQ(VyrGenerateHtmlDoc(empty_), 0);
    EXPECT_EQ(await(canceller, "canceller", 60), 0);
    EXPECT_EQ(diag().find("No documentation generated"), std::string::npos);
    /* the directory stays offered for the next run */
    EXPECT_EQ(std::string(vyr::text_of_field(VyrHtmlDocDialog(), 1)).find(dir_), 0u);
}

} // namespace
