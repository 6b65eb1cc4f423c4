/* The fixture of icon-form tests: an X server, the editor's roots, an icon whose label forms set, a template buffer, and dialogs whose values come from a variable list. */
#ifndef VYR_TEST_ICON_FORMS_FIXTURE_H
#define VYR_TEST_ICON_FORMS_FIXTURE_H

#include "xvfb_server.h" /* GoogleTest before Xlib */

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor.h"
#include "icon_forms/form_values.h"
#include "icons/icons.h"
#include "icon_install/install_icon.h"

namespace vyrtest {

class IconForms : public ruxtest::XServerTest {
protected:
    void SetUp() override {
        XServerTest::SetUp();
        ASSERT_EQ(rux_init_X11(), 1);
        VyrInitFunctions();
        guIconRoot = void_unit(0, 0, ROOT);
        guCircuitRoot = void_unit(0, 0, ROOT);
        root_icon_ = icon_unit(0, 0, nullptr, nullptr, nullptr, guCircuitRoot, guIconRoot);
        ASSERT_NE(root_icon_, nullptr);
        /* the icon whose label the forms set */
        label_icon_ = icon_unit(0, 0, nullptr, nullptr, nullptr, void_unit(0, 0, ROOT), guIconRoot);
        VyrSetIcon(label_icon_);
        gppcSrcLine = &template_;
        template_ = static_cast<char *>(std::calloc(1, 1));
    }
    void TearDown() override {
        gppcSrcLine = nullptr;
        std::free(template_);
        for (unitptr d : dialogs_) remove_unit(d);
        VyrEnableInstallDialog();
        XServerTest::TearDown();
    }
    /* A dialog of the format whose values come from a variable list. */
    unitptr dialog(const char *format, const std::string &values) {
        unitptr d = input_window(0, "Q 10 10 300 120", format, ROOT);
        EXPECT_NE(d, nullptr);
        dialogs_.push_back(d);
        const std::string list = values + "------\n";
        FILE *fp = fmemopen(const_cast<char *>(list.data()), list.size(), "r");
        rux_fscanf_input_window(fp, nullptr, d);
        std::fclose(fp);
        VyrSetDialogWindow(d);
        return d;
    }
    /* An icon of a compiled folder placed into host (the root icon by
     * default) from creation values ("@k = v" lines), as a circuit file
     * gives them. */
    unitptr place(const char *name, const std::string &values, unitptr host = nullptr) {
        const std::string block = "FORMATINFO: D\n------\n" + values + "------\n------\n";
        FILE *fp = fmemopen(const_cast<char *>(block.data()), block.size(), "r");
        int cancel = 0;
        unitptr icon = icon_unit_fp(fp, 0, 0, name, &cancel, nullptr, host ? host : root_icon_);
        std::fclose(fp);
        return icon;
    }
    std::string label() const { return VyrIconRecord(label_icon_)->label; }
    static std::string format_of(field *f) {
        char *text = fmt_of_f(f);
        std::string s = text ? text : "";
        std::free(text);
        return s;
    }
    unitptr root_icon_ = nullptr, label_icon_ = nullptr;
    char *template_ = nullptr;
    std::vector<unitptr> dialogs_;
};

} // namespace vyrtest

#endif
