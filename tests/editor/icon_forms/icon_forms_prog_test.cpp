/* The scripted unit's icon forms: the program text in the template (checked by compiling it with gcc), compile errors asking for a retry, the configuration and the pins' information texts. */
#include "icon_forms_fixture.h" /* GoogleTest before Xlib */

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dialog_variables/dialog_fields.h"
#include "editor.h"
#include "icon_forms/form_values.h"
#include "icon_forms/icon_forms.h"
#include "icon_forms/icon_info.h"
#include "icon_install/install_icon.h"
#include "icon_forms/screen_formats.h"

namespace {

class ProgForms : public vyrtest::IconForms {
protected:
    void TearDown() override {
        for (unitptr u : units_) remove_unit(u);
        giVyrRequestRetry = 0;
        IconForms::TearDown();
    }
    /* The creation dialog holding program text and the X, Y, Z, T rows
     * "internal" (the default). */
    unitptr prog_dialog(const std::string &text) {
        unitptr d = dialog(kProgUnitCreate, "@PLEV = 9\n");
        EXPECT_TRUE(vyr::set_text_of_field(d, 1, text.c_str()));
        return d;
    }
    unitptr make() {
        unitptr u = _fun1_prog_unit(0, 0, &ICONDEF_prog_unit, guCircuitRoot);
        if (u) units_.push_back(u);
        return u;
    }
    std::vector<unitptr> units_;
};

/* Runs argv without a shell; its exit status, -1 when it did not run. */
int run(const std::vector<std::string> &argv, const std::string &out_file = "") {
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (!out_file.empty() && !std::freopen(out_file.c_str(), "w", stdout)) _exit(127);
        std::vector<char *> args;
        for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string read_all(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(ProgForms, ProgramTextSurvivesTheTemplateByteForByte) {
    const std::string text = "// cost: $5 @home #(x) 100%d \"quoted\" back\\slash @0 $1 #2\n"
                             "x = 1;\n";
    prog_dialog(text);
    ASSERT_NE(make(), nullptr) << diag();
    const std::string t = template_;
    const std::string head = "{ char *pcProgText = \n";
    ASSERT_EQ(t.rfind(head, 0), 0u) << t;
    const size_t call = t.find("   $ = #($1,$4,$7,$10,\"....\",pcProgText,@);\n}\n");
    ASSERT_NE(call, std::string::npos) << t;
    const std::string literal = t.substr(head.size(), call - head.size());
    /* a text ending in a line break closes the declaration with an empty line */
    EXPECT_EQ(literal.substr(literal.size() - 7), "   \"\";\n") << literal;
    /* no placeholder of template expansion is left in the literal */
    EXPECT_EQ(literal.find_first_of("$@#"), std::string::npos) << literal;

    char dir_template[] = "/tmp/vyr_prog_XXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    const std::string dir = dir_template;
    {
        std::ofstream c(dir + "/p.c");
        c << "#include <stdio.h>\nint main(void) {\n  const char *pcProgText = \n"
          << literal << "  fputs(pcProgText, stdout);\n  return 0;\n}\n";
    }
    ASSERT_EQ(run({"gcc", "-std=c99", "-Wall", "-Werror", "-o", dir + "/p", dir + "/p.c"}), 0)
        << read_all(dir + "/p.c");
    ASSERT_EQ(run({dir + "/p"}, dir + "/out"), 0);
    EXPECT_EQ(read_all(dir + "/out"), text);
    run({"rm", "-rf", dir});
}

TEST_F(ProgForms, CompileErrorAsksForARetry) {
    prog_dialog("x = 1;\ny = ;\n");
    make();
    EXPECT_NE(rux_prog_errors(), 0);
    EXPECT_GT(prog_error_position(), 0);
    EXPECT_EQ(giVyrRequestRetry, 1);
    /* a program that translates asks for none */
    giVyrRequestRetry = 0;
    prog_dialog("x = 1;");
    ASSERT_NE(make(), nullptr) << diag();
    EXPECT_EQ(giVyrRequestRetry, 0);
}

TEST_F(ProgForms, InterfaceRowsGiveTheCodeText) {
    /* X input of 2 floats, Y output of 1, Z a string input, T internal */
    unitptr d = prog_dialog("x = 1;");
    const float values[] = {0, 2, 0, 1, 1, 0, 0, 1, 1, 2, 1, 0};
    for (int i = 0; i < 12; ++i) *vyr::value_cell(d, 0, i) = values[i];
    unitptr u = make();
    ASSERT_NE(u, nullptr) << diag();
    EXPECT_NE(std::string(template_).find("\"io[.\",pcProgText"), std::string::npos) << template_;
}

int g_modes[4], g_n_modes = 0;
int record_ctrl(int mode, unitptr) {
    if (g_n_modes < 4) g_modes[g_n_modes++] = mode;
    return 0;
}

TEST_F(ProgForms, ConfigurationNamesAndSendsInitAndReset) {
    unitptr u = void_unit(0, 0, ROOT);
    units_.push_back(u);
    u->ctrl = record_ctrl;
    dialog(kProgUnitConfig, "@0 = \"counter\"\n@1 = 1\n@2 = 1\n");
    g_n_modes = 0;
    EXPECT_EQ(_fun2_prog_unit(0, 0, &ICONDEF_prog_unit, u), 1);
    ASSERT_EQ(g_n_modes, 2);
    EXPECT_EQ(g_modes[0], -7);
    EXPECT_EQ(g_modes[1], -21);
    EXPECT_EQ(label(), "counter");
    dialog(kProgUnitConfig, "@0 = \"  \"\n@1 = 0\n@2 = 0\n");
    g_n_modes = 0;
    _fun2_prog_unit(0, 0, &ICONDEF_prog_unit, u);
    EXPECT_EQ(g_n_modes, 0);
    EXPECT_EQ(label(), "prog_unit");
}

TEST_F(ProgForms, PinCommentsBecomeInformationTexts) {
    prog_dialog("INP float x; // where it starts\nOUT float y; // what it gives\n"
                "public scale() {\n  INP float a; // scale input\n  OUT float b; // scaled\n"
                "  b = 2 * a;\n}\nEXEC: y = x;\n");
    unitptr u = make();
    ASSERT_NE(u, nullptr) << diag();
    VyrInstallInfoForIcon(label_icon_);
    unitptr before = VyrIconRecord(label_icon_)->unit;
    VyrIconRecord(label_icon_)->unit = u; /* texts are looked up for the icon's unit */
    EXPECT_STREQ(VyrGetInfoFor(0, 0, label_icon_), " where it starts");
    EXPECT_STREQ(VyrGetInfoFor(0, 1, label_icon_), " what it gives");
    VyrIconRecord(label_icon_)->unit = before;
    /* the method's pins are kept under its name */
    const VyrIconInfo *info = VyrIconRecord(label_icon_)->info;
    ASSERT_EQ(info->n_methods, 1);
    EXPECT_STREQ(info->methods[0], "scale");
    std::vector<std::string> method_texts(2);
    for (int e = 0; e < info->n_entries; ++e)
        for (int side = 0; side < 2; ++side)
            if (info->keys[e] == ((0 + 1) * 251 + 0) * 2 + side) method_texts[side] = info->texts[e];
    EXPECT_EQ(method_texts[0], " scale input");
    EXPECT_EQ(method_texts[1], " scaled");
}

} // namespace
