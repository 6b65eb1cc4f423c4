/* Icon forms of the screen folder fed from dialog values: option texts of the plot forms, the draw forms' pins and templates, and long texts in every form. */
#include "icon_forms_fixture.h" /* GoogleTest before Xlib */

#include <cstdlib>
#include <cstring>
#include <string>

#include "dialog_variables/dialog_fields.h"
#include "editor.h"
#include "icon_forms/form_values.h"
#include "icon_forms/icon_forms.h"
#include "icon_forms/icon_info.h"
#include "icon_forms/screen_formats.h"

namespace {

class ScreenForms : public vyrtest::IconForms {
protected:
    void TearDown() override {
        for (unitptr u : units_) remove_unit(u);
        IconForms::TearDown();
    }
    unitptr keep(unitptr u) {
        if (u) units_.push_back(u);
        return u;
    }
    /* The template recorded so far, and a fresh one for the next form. */
    std::string take_template() {
        std::string t = template_;
        template_[0] = '\0';
        return t;
    }
    static float input(unitptr u, int f, int j) {
        const int k = f < 0 ? u->ninp - 1 : f;
        return *static_cast<float *>(u->inp[k]->p[j]->adr);
    }
    std::vector<unitptr> units_;
};

/* The dialog list names every widget: @n counts them in format order. */
constexpr char kAll[] = "@PLEV = 9\n";

TEST_F(ScreenForms, PlotXyOptionsFromCountedRows) {
    /* row 1: colour 2, symbol -1, size 1, xy pnt; row 2: 3/4/2 xycts vec;
     * rows 3 to 6 skipped (blank colour, colour 10, symbol 14, symbol -14);
     * row 7 counts again; update every call, no restart */
    dialog(kPlotXyCreate, std::string(kAll) +
                              "@0 = \"two plots\"\n@1 = 230\n@2 = 200\n@3 = 40\n@4 = 30\n"
                              "@9 = 2\n@10 = -1\n@11 = 1\n@12 = 0\n"
                              "@13 = 3\n@14 = 4\n@15 = 2\n@16 = 3\n"
                              "@17 = \"\"\n@18 = 1\n@19 = 1\n"
                              "@21 = 10\n@22 = 1\n@23 = 1\n"
                              "@25 = 4\n@26 = 14\n@27 = 1\n"
                              "@29 = 4\n@30 = -14\n@31 = 1\n"
                              "@33 = 5\n@34 = 13\n@35 = 3\n@36 = 1\n"
                              "@49 = 0\n@50 = 1\n@51 = 0\n@54 = \"%1:2C\"\n");
    unitptr u = keep(_fun1_plot_xy(0, 0, &ICONDEF_plot_xy, guCircuitRoot));
    ASSERT_NE(u, nullptr) << diag();
    EXPECT_EQ(take_template(),
              "$ = xyplot(0,\"RUX:two~plots $x $y $w $h\","
              "\"%2:-1:1m %v%3:4:2a %5:13:3a  %1:2C \",#4,#5,#6,#7,@);\n");
    EXPECT_EQ(u->host, ROOT); /* the installation moves it into the host */
}

TEST_F(ScreenForms, PlotXyRestartAndUpdatePieces) {
    dialog(kPlotXyCreate, std::string(kAll) + "@0 = \"p\"\n@1 = 200\n@2 = 100\n@3 = 40\n@4 = 30\n"
                                              "@9 = 1\n@10 = 1\n@11 = 1\n"
                                              "@49 = 1\n@50 = 5\n@51 = 3\n@52 = 1\n@53 = 1\n");
    keep(_fun1_plot_xy(0, 0, &ICONDEF_plot_xy, guCircuitRoot));
    const std::string t = take_template();
    /* the special options keep the initial text the dialog shows */
    EXPECT_NE(t.find("\"%1:1:1m %15R%5d %X %Y %20:20:25:10M%4:4t \""), std::string::npos) << t;
}

TEST_F(ScreenForms, VectorPlotsWithoutRowsAndObsoleteXyplot) {
    /* plot_vec without a counted vector passes no option text */
    dialog(kPlotVecCreate, std::string(kAll) + "@0 = \"v\"\n@1 = 300\n@2 = 100\n@3 = 40\n@4 = 30\n"
                                               "@7 = 8\n@8 = \"\"\n");
    unitptr v = keep(_fun1_plot_vec(0, 0, &ICONDEF_plot_vec, guCircuitRoot));
    ASSERT_NE(v, nullptr) << diag();
    EXPECT_EQ(take_template(), "$ = #($6,\"RUX:v $x $y $w $h\",NULL,#4,#5,@);\n");
    /* xyplot without a valid row makes nothing and records nothing */
    dialog(kXyplotCreate, std::string(kAll) + "@0 = \"x\"\n@9 = 8\n@10 = 1\n@11 = 1\n");
    EXPECT_EQ(_fun1_xyplot(0, 0, &ICONDEF_xyplot, guCircuitRoot), nullptr);
    EXPECT_EQ(take_template(), "");
    /* plot_series with one row */
    dialog(kPlotSeriesCreate, std::string(kAll) + "@0 = \"s\"\n@1 = 300\n@2 = 100\n@3 = 40\n"
                                                  "@4 = 30\n@9 = 3\n@10 = -2\n@11 = 1\n@39 = 1\n");
    unitptr s = keep(_fun1_plot_series(0, 0, &ICONDEF_plot_series, guCircuitRoot));
    ASSERT_NE(s, nullptr) << diag();
    EXPECT_EQ(take_template(),
              "$ = #(0,\"RUX:s $x $y $w $h\",\"%3:-2:1m  %Y\",#6,#7,#4,#5,@);\n");
}

TEST_F(ScreenForms, DrawFormsPinsAndTemplates) {
    dialog(kPlotXyCreate, std::string(kAll) + "@0 = \"plot a\"\n@1 = 200\n@2 = 100\n@3 = 40\n@4 = 30\n");
    keep(_fun1_plot_xy(0, 0, &ICONDEF_plot_xy, guCircuitRoot));
    take_template();
    /* draw_sym: line width 0 becomes the thinnest line */
    dialog(kDrawSymCreate, std::string(kAll) + "@0 = \"plot a\"\n@1 = 0\n@2 = 3\n@3 = 5\n@4 = 4\n"
                                               "@5 = 0\n@6 = 0\n@7 = 10\n");
    unitptr sym = keep(_fun1_draw_sym(0, 0, &ICONDEF_draw_sym, guCircuitRoot));
    ASSERT_NE(sym, nullptr) << diag();
    EXPECT_FLOAT_EQ(input(sym, -1, 0), 0.001f);
    EXPECT_EQ(take_template(), "$ = #(@0,$6,\" %3:5:4m %a\",@);\nCTL_in($,0)=$5;\n");
    /* draw_str: the SE hot spot is 3 and ends the template's options */
    dialog(kDrawStrCreate, std::string(kAll) + "@0 = \"plot a\"\n@2 = \"hi \\\"there\\\"\"\n@3 = 4\n"
                                               "@10 = 0\n@12 = 1\n@13 = 1\n");
    unitptr str = keep(_fun1_draw_str(0, 0, &ICONDEF_draw_str, guCircuitRoot));
    ASSERT_NE(str, nullptr) << diag();
    EXPECT_FLOAT_EQ(input(str, 1, 2), 3.0f);
    EXPECT_FLOAT_EQ(input(str, 1, 0), 4.0f);
    EXPECT_STREQ(static_cast<char *>(str->inp[1]->p[1]->adr), "hi \"there\"");
    EXPECT_EQ(take_template(), "$ = #(@0,\"hi \\\"there\\\" %4C%3l\",@);\n"
                               "if ($) RuxInpStrCpy($,1,1,\"hi \\\"there\\\"\");\n");
    /* draw_ellipse: an unknown mode warns and adds no mode piece */
    unitptr d = dialog(kDrawEllipseCreate, std::string(kAll) + "@0 = \"plot a\"\n@1 = 2\n@2 = 1\n");
    *vyr::value_cell(d, 0, 2) = 7; /* beyond what the mode buttons offer */
    unitptr ell = keep(_fun1_draw_ellipse(0, 0, &ICONDEF_draw_ellipse, guCircuitRoot));
    EXPECT_NE(diag().find("draw_ellipse: requesting mode that is not yet implemented!"),
              std::string::npos)
        << diag();
    EXPECT_EQ(take_template(), "$ = draw_ellipse(@0,\"%2c %a \",@);\n");
    (void)ell;
}

TEST_F(ScreenForms, UseBufferModesAndLibraryNames) {
    struct Case {
        const char *values; /* buffer, copy mode, clear */
        const char *templ;
        const char *label;
    } cases[] = {
        {"@1 = 1\n@2 = 1\n@3 = 1\n", "$ = use_backbuffer(@0,2,@);\n", "back_buffer"},
        {"@1 = 1\n@2 = 0\n@3 = 1\n", "$ = use_backbuffer(@0,0,@);\n", "back_buffer"},
        {"@1 = 0\n@2 = -1\n@3 = 0\n", "$ = use_frontbuffer(@0,-1,@);\n", "front_buffer"},
    };
    for (const Case &c : cases) {
        dialog(kUseBufferCreate, std::string(kAll) + "@0 = \"plot a\"\n" + c.values);
        keep(_fun1_use_buffer(0, 0, &ICONDEF_use_buffer, guCircuitRoot));
        EXPECT_EQ(take_template(), c.templ) << c.values;
        EXPECT_EQ(label(), c.label);
    }
}

/* A Further options text of 5000 characters reaches every form whole:
 * nothing is cut or written past a buffer (ASan watches). */
TEST_F(ScreenForms, LongOptionTextsInEveryForm) {
    struct Case {
        const char *name;
        const char *format;
        int text; /* the options' text entry */
        const char *values;
        unitptr (*form)(int, int, RuxIconDef_ *, unitptr);
    } cases[] = {
        {"plot_xy", kPlotXyCreate, 41, "@1 = 200\n@2 = 100\n@3 = 40\n@4 = 30\n@9 = 1\n@10 = 1\n@11 = 1\n", _fun1_plot_xy},
        {"xyplot", kXyplotCreate, 41, "@1 = 200\n@2 = 100\n@3 = 40\n@4 = 30\n@9 = 1\n@10 = 1\n@11 = 1\n", _fun1_xyplot},
        {"plot_vec", kPlotVecCreate, 38, "@1 = 200\n@2 = 100\n@3 = 40\n@4 = 30\n@7 = 3\n@8 = 1\n@9 = 1\n@10 = 1\n", _fun1_plot_vec},
        {"plot_series", kPlotSeriesCreate, 39, "@1 = 200\n@2 = 100\n@3 = 40\n@4 = 30\n@9 = 1\n@10 = 1\n@11 = 1\n", _fun1_plot_series},
        {"plot3d", kPlot3dCreate, 5, "@1 = 200\n@2 = 100\n@3 = 40\n@4 = 30\n", _fun1_plot3d},
        {"mouse_xy", kMouseXyCreate, 8, "@0 = \"plot a\"\n@3 = 2\n", _fun1_mouse_xy},
        {"draw_str", kDrawStrCreate, 3, "@0 = \"plot a\"\n", _fun1_draw_str},
        {"draw_pix", kDrawPixCreate, 4, "@0 = \"plot a\"\n", _fun1_draw_pix},
        {"draw_sym", kDrawSymCreate, 6, "@0 = \"plot a\"\n", _fun1_draw_sym},
        {"draw_area", kDrawAreaCreate, 3, "@0 = \"plot a\"\n", _fun1_draw_area},
        {"draw_ellipse", kDrawEllipseCreate, 2, "@0 = \"plot a\"\n", _fun1_draw_ellipse},
        {"window_to_eps", kWindowToEpsCreate, 4, "@0 = \"plot a\"\n", _fun1_window_to_eps},
        {"iso_contour", kIsoContourCreate, 10, "@1 = \"plot a\"\n", _fun1_iso_contour},
        {"iso_surface", kIsoSurfaceCreate, 4, "", _fun1_iso_surface},
        {"input_window", kInputWindowCreate, 5, "@0 = \"in\"\n@1 = 100\n@2 = 50\n@3 = 40\n@4 = 30\n", _fun1_input_window},
    };
    /* the window that the draw units attach to */
    dialog(kPlotXyCreate, std::string(kAll) + "@0 = \"plot a\"\n@1 = 200\n@2 = 100\n@3 = 40\n@4 = 30\n");
    keep(_fun1_plot_xy(0, 0, &ICONDEF_plot_xy, guCircuitRoot));
    std::string long_text;
    for (int i = 0; i < 1000; ++i) long_text += " x$y@";
    for (const Case &c : cases) {
        unitptr d = dialog(c.format, std::string(kAll) + c.values);
        ASSERT_TRUE(vyr::set_text_of_field(d, c.text + 1, long_text.c_str())) << c.name;
        ASSERT_EQ(std::strlen(TVAL(c.text)), 5000u) << c.name;
        testing::internal::CaptureStderr();
        keep(c.form(0, 0, nullptr, guCircuitRoot));
        testing::internal::GetCapturedStderr();
        const std::string t = take_template();
        /* the options, when recorded in a literal, are there whole and escaped */
        size_t copies = 0;
        for (size_t at = t.find("x\\044y\\100"); at != std::string::npos;
             at = t.find("x\\044y\\100", at + 1))
            ++copies;
        EXPECT_TRUE(copies == 0 || copies == 1000) << c.name << " " << copies;
        EXPECT_EQ(t.find("x$y@"), std::string::npos) << c.name; /* never a bare placeholder */
        clear_diag();
    }
}

std::vector<int> g_modes;
int record_ctrl(int mode, unitptr) {
    g_modes.push_back(mode);
    return 0;
}

/* Configuration forms: the ctrl codes they send, in order, and the pins
 * they write, on a stand-in unit with eight input fields of three pins. */
TEST_F(ScreenForms, ConfigurationFormsSendCodesAndWritePins) {
    struct Case {
        const char *name;
        const char *format;
        const char *values;
        int (*form)(int, int, RuxIconDef_ *, unitptr);
        std::vector<int> modes;
    } cases[] = {
        {"plot_xy", kPlotXyConfig, "@0 = 1\n@2 = 1\n@8 = 1\n@9 = 0\n@10 = 1\n@12 = 0\n", _fun2_plot_xy,
         {-7, -9, -35, -36, -16, -18}},
        {"xyplot", kXyplotConfig, "@0 = 1\n@9 = 1\n", _fun2_xyplot, {-7, -17}},
        {"plot_vec", kPlotVecConfig, "@1 = 1\n@4 = 1\n@6 = 1\n@7 = 1\n", _fun2_plot_vec,
         {-21, -12, -19, -37}},
        {"plot_series", kPlotSeriesConfig, "@5 = 1\n@6 = 0\n@7 = 0\n", _fun2_plot_series,
         {-13, -18, -36}},
        {"mouse_xy", kMouseXyConfig, "@0 = 1\n@1 = 0\n@2 = 0\n@3 = 1\n", _fun2_mouse_xy, {-9}},
        {"draw_ellipse", kDrawEllipseConfig, "@0 = 1\n@1 = 1\n", _fun2_draw_ellipse, {-9, -8}},
        {"plot3d", kPlot3dConfig, "", _fun2_plot3d, {-8, -48}},
        {"input_window", kInputWindowConfig, "@0 = 0\n@2 = 1\n", _fun2_input_window, {}},
    };
    for (Case &c : cases) {
        unitptr u = keep(primitive_unit(RUX_INP, 3, RUX_INP, 7, RUX_INP, 3, RUX_INP, 3, RUX_INP, 3,
                                        RUX_INP, 3, RUX_INP, 3, RUX_INP, 3, RUX_HOST, ROOT));
        ASSERT_NE(u, nullptr);
        u->ctrl = record_ctrl;
        unitptr d = dialog(c.format, std::string(kAll) + c.values);
        if (c.form == _fun2_plot3d)
            for (int i = 0; i < 24; ++i) *vyr::value_cell(d, 0, i) = static_cast<float>(i + 1);
        g_modes.clear();
        EXPECT_EQ(c.form(0, 0, nullptr, u), 1) << c.name;
        EXPECT_EQ(g_modes, c.modes) << c.name;
        if (c.form == _fun2_mouse_xy) {
            EXPECT_FLOAT_EQ(input(u, 2, 0), -1.0f);
        }
        if (c.form == _fun2_input_window) {
            EXPECT_FLOAT_EQ(input(u, 0, 0), 3.0f);
        }
        if (c.form == _fun2_plot3d) {
            EXPECT_FLOAT_EQ(input(u, 0, 2), 3.0f);
            EXPECT_FLOAT_EQ(input(u, 3, 0), 10.0f);
            const float axes[3][3] = {{13, 16, 19}, {14, 17, 20}, {15, 18, 21}};
            for (int a = 0; a < 3; ++a)
                for (int j = 0; j < 3; ++j) EXPECT_FLOAT_EQ(input(u, 4 + a, j), axes[a][j]);
            EXPECT_FLOAT_EQ(input(u, -1, 2), 24.0f);
        }
    }
    /* draw_mesh's ranges and line width, iso_surface's level */
    unitptr u = keep(primitive_unit(RUX_INP, 3, RUX_INP, 7, RUX_INP, 1, RUX_HOST, ROOT));
    take_template();
    dialog(kDrawMeshConfig, std::string(kAll) + "@0 = 1\n@1 = 2\n@2 = 3\n@3 = 4\n@4 = 5\n@5 = 6\n"
                                                 "@6 = 7\n@7 = 8.5\n");
    _fun2_draw_mesh(0, 0, nullptr, u);
    for (int j = 0; j < 7; ++j) EXPECT_FLOAT_EQ(input(u, 1, j), j + 1.0f);
    EXPECT_FLOAT_EQ(input(u, -1, 0), 8.5f);
    dialog(kIsoSurfaceConfig, std::string(kAll) + "@0 = 2.5\n");
    _fun2_iso_surface(0, 0, nullptr, u);
    EXPECT_FLOAT_EQ(input(u, 0, 0), 2.5f);
    EXPECT_EQ(take_template(), "X($,1,0)=#0; X($,1,1)=#1; X($,1,2)=#2;\n"
                               "X($,1,3)=#3; X($,1,4)=#4; X($,1,5)=#5;\n"
                               "X($,1,6)=#6; CTL_in($,0) = ABS(#7);\nX($,0,0) = #0;\n");
}

TEST_F(ScreenForms, DialogUnitsAndMouseUnit) {
    dialog(kInputWindowCreate, std::string(kAll) + "@0 = \"in put\"\n@1 = 200\n@2 = 80\n@3 = 40\n"
                                                   "@4 = 30\n@5 = \" value %5f %n name %10t \"\n");
    unitptr in = keep(_fun1_input_window(0, 0, &ICONDEF_input_window, guCircuitRoot));
    ASSERT_NE(in, nullptr) << diag();
    EXPECT_EQ(in->host, ROOT);
    EXPECT_EQ(take_template(), "{  char *pcFmt = @5;\n   $ = #(0,\"RUX:in~put $x $y $w $h\",pcFmt,@);\n}\n");
    VyrIconRecord(label_icon_)->unit = in;
    VyrInstallInfoForIcon(label_icon_);
    EXPECT_STREQ(VyrGetInfoFor(0, 0, label_icon_), "blocking mode (1-4)");
    EXPECT_STREQ(VyrGetInfoFor(0, 1, label_icon_), "numeric values of entries");
    EXPECT_STREQ(VyrGetInfoFor(1, 1, label_icon_), "string values of entries + cursor pos");

    dialog(kOutputWindowCreate, std::string(kAll) + "@0 = \"out\"\n@1 = 200\n@2 = 80\n@3 = 40\n"
                                                    "@4 = 30\n@5 = \" v %5:2v %n t %10t \"\n");
    unitptr out = keep(_fun1_output_window(0, 0, &ICONDEF_output_window, guCircuitRoot));
    ASSERT_NE(out, nullptr) << diag();
    VyrIconRecord(label_icon_)->unit = out;
    VyrInstallInfoForIcon(label_icon_);
    EXPECT_STREQ(VyrGetInfoFor(0, 0, label_icon_), "numeric input");
    EXPECT_STREQ(VyrGetInfoFor(out->ninp - 1, 0, label_icon_), "enable=1/disable=0");
    EXPECT_STREQ(VyrGetInfoFor(out->ninp - 2, 0, label_icon_), "blocking mode");
    VyrIconRecord(label_icon_)->unit = nullptr;
    take_template();
    /* a Test press read from a circuit file, not from the user, runs no test */
    unitptr d = dialog(kOutputWindowCreate, std::string(kAll) + "@0 = \"out2\"\n@1 = 200\n@2 = 80\n"
                                                               "@3 = 40\n@4 = 30\n@5 = \" v %5:2v \"\n");
    *vyr::value_cell(d, 0, 4) = 1;
    ASSERT_NE(keep(_fun1_output_window(0, 0, &ICONDEF_output_window, guCircuitRoot)), nullptr);
    EXPECT_NE(take_template(), "");

    /* mouse_xy: marker, frame, buffer and switches ahead of the user's options */
    dialog(kPlotXyCreate, std::string(kAll) + "@0 = \"plot a\"\n@1 = 200\n@2 = 100\n@3 = 40\n@4 = 30\n");
    keep(_fun1_plot_xy(0, 0, &ICONDEF_plot_xy, guCircuitRoot));
    take_template();
    dialog(kMouseXyCreate, std::string(kAll) + "@0 = \"plot a\"\n@2 = 3\n@3 = 4\n@4 = 2\n@5 = 1\n"
                                               "@6 = 10\n@7 = 20\n@8 = 50\n@9 = 1\n@10 = 0\n"
                                               "@11 = 1\n@15 = \"%L\"\n");
    unitptr mouse = keep(_fun1_mouse_xy(0, 0, &ICONDEF_mouse_xy, guCircuitRoot));
    ASSERT_NE(mouse, nullptr) << diag();
    EXPECT_EQ(take_template(), "$ = #(@0,\"%3:2:1m  %10:20f%50B  %c %u %L\",@);\n");
    EXPECT_FLOAT_EQ(input(mouse, 1, 0), 4.0f);
}

} // namespace
