/* Icon forms of the screen folder's dialog and plot units: input and output windows, plot_xy, the obsolete xyplot, plot_vec, plot_series, plot3d and mouse_xy.
 *
 * The window units take their window from the editor's placement text and
 * are made under ROOT (the installation moves them into the host). Option
 * texts are built whole; every user text that a template records inside a
 * C literal goes through the literal escaper, so generated code reproduces
 * it and template expansion never reads it as a placeholder. */
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "c_literal.h"
#include "form_values.h"
#include "icon_forms.h"
#include "icon_info.h"
#include "install_icon.h"
#include "screen_forms.h"
#include "window_placement.h"

namespace vyr {

std::string window_spec(int title, int x, int y, int w, int h) {
    return placement_text(TVAL(title), IVAL(x), IVAL(y), IVAL(w), IVAL(h));
}

std::string template_spec(const std::string &spec) {
    const size_t start = spec.find_first_not_of(" \t\n");
    const size_t blank = spec.find(' ', start == std::string::npos ? spec.size() : start);
    return literal(spec.substr(0, blank).c_str());
}

std::string literal(const char *text) {
    char *body = VyrCStringLiteral(text ? text : "");
    std::string s = body ? body : "";
    std::free(body);
    return s;
}

std::string piece(const char *format, ...) {
    va_list args, again;
    va_start(args, format);
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string s(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(s.data(), s.size() + 1, format, again);
    va_end(again);
    return s;
}

int text_as_int(int i) {
    const char *text = TVAL(i);
    return text ? static_cast<int>(std::strtol(text, nullptr, 10)) : 0;
}

void hand_over_size_hints() {
    rux_winconstraints();
    rux_winconstraints();
}

void set_input(unitptr unit, int f, int j, float value) {
    if (!unit || unit->ninp <= 0) return;
    const int k = f < 0 ? unit->ninp - 1 : f;
    if (k >= unit->ninp || !unit->inp[k] || j < 0 || j >= unit->inp[k]->np) return;
    pin *p = unit->inp[k]->p[j];
    if (!p || !p->adr || t_of_p(p) != 's') return;
    *static_cast<float *>(p->adr) = value;
}

std::string window_name(int i) {
    char *name = rux_replace_spaces(TVAL(i) ? TVAL(i) : "", '~');
    std::string s = name ? name : "";
    std::free(name);
    return s;
}

} // namespace vyr

namespace {

using vyr::literal;
using vyr::piece;

/* input_window and output_window share their dialog and template. */
unitptr make_dialog_unit(bool input, unitptr) {
    unitptr unit = nullptr;
    std::string spec;
    for (;;) {
        spec = vyr::window_spec(0, 2, 3, 0, 1);
        const vyr::KeepSourcePosition keep;
        unit = input ? E_input_window(__LINE__, __FILE__, 0, spec.c_str(), TVAL(5), ROOT)
                     : E_output_window(__LINE__, __FILE__, 0, spec.c_str(), TVAL(5), ROOT);
        if (unit) vyr::hand_over_size_hints();
        /* A test run shows the window once; only the user at the dialog
         * asks for one, never a circuit file being read. */
        if (!IVAL(4) || !VyrInteractiveMode()) break;
        if (!unit) return nullptr;
        exec_unit(unit);
        remove_unit(unit);
        unit = nullptr;
        if (!IVAL(4)) return nullptr;
    }
    if (!unit) return nullptr;
    SRCLINE("{  char *pcFmt = @5;\n");
    SRCLINE("   $ = #(0,\"%s $x $y $w $h\",pcFmt,@);\n", vyr::template_spec(spec).c_str());
    SRCLINE("}\n");
    if (input) {
        INFO_FOR_INP(0, "blocking mode (1-4)");
        INFO_FOR_INP(1, "1=enable/0=disable");
        for (int i = 0; i < unit->nout; ++i)
            if (unit->out[i]->np > 0)
                INFO_FOR_OUT(i, "%s",
                             t_of_p(unit->out[i]->p[0]) == 's'
                                 ? "numeric values of entries"
                                 : "string values of entries + cursor pos");
    } else {
        for (int i = 0; i < unit->ninp - 2; ++i)
            if (unit->inp[i]->np > 0)
                INFO_FOR_INP(i, "%s",
                             t_of_p(unit->inp[i]->p[0]) == 's' ? "numeric input" : "text input");
        if (unit->ninp >= 2) INFO_FOR_INP(unit->ninp - 2, "blocking mode");
        if (unit->ninp >= 1) INFO_FOR_INP(unit->ninp - 1, "enable=1/disable=0");
    }
    return unit;
}

/* The row counts of the vector plots: colour, symbol and size texts from
 * first on, three per row; symbols must lie strictly within +-limit. */
int marker_rows(std::string &options, int first, int limit) {
    int p = 0;
    for (int k = 0; k < 10; ++k) {
        const int c = vyr::text_as_int(first + 3 * k), s = vyr::text_as_int(first + 3 * k + 1),
                  z = vyr::text_as_int(first + 3 * k + 2);
        if (c < 1 || c > 9 || s <= -limit || s >= limit) continue;
        options += piece("%%%d:%d:%dm ", c, s, z);
        ++p;
    }
    return p;
}

void send(unitptr unit, int mode) {
    if (unit) ctrl_unit(mode, unit);
}

void resize_window_of(unitptr unit) {
    rux_winset(rux_find_window_from_u(unit));
    vyr::hand_over_size_hints();
}

} // namespace

extern "C" {

unitptr _fun1_input_window(int, int, RuxIconDef_ *, unitptr host) {
    return make_dialog_unit(true, host);
}

unitptr _fun1_output_window(int, int, RuxIconDef_ *, unitptr host) {
    return make_dialog_unit(false, host);
}

int _fun2_input_window(int, int, RuxIconDef_ *, unitptr unit) {
    int mode = 4;
    for (int i = 0; i < 4; ++i) /* the last set button wins */
        if (IVAL(i)) mode = i + 1;
    vyr::set_input(unit, 0, 0, static_cast<float>(mode));
    SRCLINE("X($,0,0) = $0 ? 1 : $1 ? 2 : $2 ? 3 : 4;\n");
    return 1;
}

int _fun2_output_window(int, int, RuxIconDef_ *, unitptr) { return 1; }

unitptr _fun1_plot_xy(int, int, RuxIconDef_ *, unitptr) {
    const std::string spec = vyr::window_spec(0, 2, 3, 0, 1);
    std::string options;
    int p = 0;
    for (int k = 0; k < 10; ++k) {
        const char *colour = TVAL(9 + 3 * k);
        const int c = vyr::text_as_int(9 + 3 * k), s = vyr::text_as_int(10 + 3 * k),
                  z = vyr::text_as_int(11 + 3 * k);
        if (c <= 0 || isBlankField(colour) || c >= 10 || s <= -14 || s >= 14) continue;
        const int kind = IVAL(11 + 4 * k);
        options += piece(kind >= 2 ? "%%v%%%d:%d:%d%c " : "%%%d:%d:%d%c ", c, s, z,
                         kind % 2 ? 'a' : 'm');
        ++p;
    }
    if (IVAL(50) > 0) options += piece("%%%d%c", IVAL(49) * IVAL(50), IVAL(48) ? 'R' : 'r');
    if (IVAL(49) > 1) options += piece("%%%dd", IVAL(49));
    if (IVAL(51)) options += " %X";
    if (IVAL(52)) options += " %Y";
    options += piece(" %s ", TVAL(41) ? TVAL(41) : "");
    /* the plot counts its curves in the whole option text, the special
     * options included; the recorded call asks the same, so that the
     * generated program makes the plot the editor made */
    const int curves = 0;
    unitptr unit = xyplot(curves, spec.c_str(), options.c_str(), FVAL(4), FVAL(5), FVAL(6), FVAL(7), ROOT);
    vyr::hand_over_size_hints();
    if (unit) ctrl_unit(RUX_PLOT_BOX, unit);
    SRCLINE("$ = xyplot(%d,\"%s $x $y $w $h\",\"%s\",#4,#5,#6,#7,@);\n", curves,
            vyr::template_spec(spec).c_str(), literal(options.c_str()).c_str());
    if (unit)
        for (int k = 0; k < p && k < unit->ninp; ++k)
            INFO_FOR_INP(k, dim_of(unit->inp[k]) == 2 ? "xy-input for plot #%d"
                                                      : "x,y,color,symbol,size-input for plot #%d",
                         k);
    return unit;
}

int _fun2_plot_xy(int, int, RuxIconDef_ *, unitptr unit) {
    (void)rux_winget();
    if (IVAL(0)) send(unit, INIT);
    if (IVAL(1)) send(unit, RESET);
    if (IVAL(2)) send(unit, W_CLEAR);
    if (IVAL(3)) resize_window_of(unit);
    if (IVAL(4)) send(unit, W_RESCL);
    if (IVAL(5)) send(unit, W_XRESCL);
    if (IVAL(6)) send(unit, W_YRESCL);
    if (IVAL(7)) send(unit, W_RESTORE);
    SRCLINE("ctrl_unit($8 ? RUX_PLOT_XLOG : RUX_PLOT_XLIN,$);\n");
    send(unit, IVAL(8) ? RUX_PLOT_XLOG : RUX_PLOT_XLIN);
    SRCLINE("ctrl_unit($9 ? RUX_PLOT_YLOG : RUX_PLOT_YLIN,$);\n");
    send(unit, IVAL(9) ? RUX_PLOT_YLOG : RUX_PLOT_YLIN);
    if (IVAL(10)) send(unit, W_PENUP);
    if (IVAL(11)) send(unit, W_PENDOWN);
    SRCLINE("ctrl_unit($12 ? RUX_PLOT_BOX : RUX_PLOT_NOBOX,$);\n");
    send(unit, IVAL(12) ? RUX_PLOT_BOX : RUX_PLOT_NOBOX);
    return 1;
}

unitptr _fun1_xyplot(int, int, RuxIconDef_ *, unitptr) {
    std::string options;
    int p = 0;
    for (int k = 0; k < 10; ++k) {
        const int c = IVAL(8 + 3 * k), s = IVAL(9 + 3 * k), z = IVAL(10 + 3 * k);
        if (c < 1 || c > 7 || s <= -12 || s >= 12 || z <= 0) continue;
        options += piece("%%%d:%d:%dm ", c, s, z);
        ++p;
    }
    if (IVAL(40) > 0) options += piece("%%%d%c", IVAL(39) * IVAL(40), IVAL(38) ? 'R' : 'r');
    if (IVAL(39) > 1) options += piece("%%%dd", IVAL(39));
    options += piece(" %s ", TVAL(41) ? TVAL(41) : "");
    if (p == 0) return nullptr;
    const std::string spec = vyr::window_spec(0, 2, 3, 0, 1);
    unitptr unit = xyplot(p, spec.c_str(), options.c_str(), FVAL(4), FVAL(5), FVAL(6), FVAL(7), ROOT);
    vyr::hand_over_size_hints();
    SRCLINE("$ = #(%d,\"%s: $x $y $w $h\",\"%s\",#4,#5,#6,#7,@);\n", p,
            vyr::template_spec(spec).c_str(), literal(options.c_str()).c_str());
    return unit;
}

int _fun2_xyplot(int, int, RuxIconDef_ *, unitptr unit) {
    static const int modes[] = {INIT, RESET, W_CLEAR, 0, W_RESCL, W_XRESCL, W_YRESCL, W_RESTORE,
                                W_PENUP, W_PENDOWN};
    for (int i = 0; i < 10; ++i) {
        if (!IVAL(i)) continue;
        if (i == 3)
            resize_window_of(unit);
        else
            send(unit, modes[i]);
    }
    return 1;
}

unitptr _fun1_plot_vec(int, int, RuxIconDef_ *, unitptr) {
    const std::string spec = vyr::window_spec(0, 2, 3, 0, 1);
    std::string options;
    const int p = marker_rows(options, 8, 14);
    if (IVAL(37)) options += " %Y";
    if (TVAL(38)) options += TVAL(38);
    unitptr unit = plot_vec(IVAL(6), spec.c_str(), p ? options.c_str() : nullptr, FVAL(4), FVAL(5),
                            ROOT);
    vyr::hand_over_size_hints();
    if (p == 0)
        SRCLINE("$ = #($6,\"%s $x $y $w $h\",NULL,#4,#5,@);\n", vyr::template_spec(spec).c_str());
    else
        SRCLINE("$ = #($6,\"%s $x $y $w $h\",\"%s\",#4,#5,@);\n", vyr::template_spec(spec).c_str(),
                literal(options.c_str()).c_str());
    if (unit) {
        for (int i = 0; i < p; ++i) INFO_FOR_INP(i, "input y[%d] for plot %d", i, i);
        INFO_FOR_INP(p, "1=enable/0=disable");
    }
    return unit;
}

unitptr _fun1_plot_series(int, int, RuxIconDef_ *, unitptr) {
    const std::string spec = vyr::window_spec(0, 2, 3, 0, 1);
    std::string options;
    const int p = marker_rows(options, 9, 12);
    if (IVAL(38)) options += " %Y";
    if (TVAL(39)) options += TVAL(39);
    unitptr unit = plot_series(0, spec.c_str(), options.c_str(), FVAL(6), FVAL(7), FVAL(4), FVAL(5),
                               ROOT);
    vyr::hand_over_size_hints();
    if (p > 0)
        SRCLINE("$ = #(0,\"%s $x $y $w $h\",\"%s\",#6,#7,#4,#5,@);\n",
                vyr::template_spec(spec).c_str(), literal(options.c_str()).c_str());
    if (unit) {
        for (int i = 0; i < p; ++i) INFO_FOR_INP(i, "input y[%d] for plot %d", i, i);
        INFO_FOR_INP(p, "1=enable/0=disable");
    }
    return unit;
}

/* plot_vec and plot_series share their configuration. */
int _fun2_plot_vec(int, int, RuxIconDef_ *, unitptr unit) {
    if (IVAL(0)) send(unit, INIT);
    if (IVAL(1)) send(unit, RESET);
    if (IVAL(2)) send(unit, W_CLEAR);
    if (IVAL(3) && unit) {
        rux_winset(rux_find_window_from_u(unit->first));
        vyr::hand_over_size_hints();
    }
    if (IVAL(4)) send(unit, W_YRESCL);
    if (IVAL(5)) send(unit, W_RESTORE);
    SRCLINE("ctrl_unit($6 ? RUX_PLOT_BOX : RUX_PLOT_NOBOX,$);\n");
    send(unit, IVAL(6) ? RUX_PLOT_BOX : RUX_PLOT_NOBOX);
    SRCLINE("ctrl_unit($7 ? RUX_PLOT_YLOG : RUX_PLOT_YLIN,$);\n");
    send(unit, IVAL(7) ? RUX_PLOT_YLOG : RUX_PLOT_YLIN);
    return 1;
}

int _fun2_plot_series(int n, int m, RuxIconDef_ *def, unitptr unit) {
    return _fun2_plot_vec(n, m, def, unit);
}

unitptr _fun1_plot3d(int, int, RuxIconDef_ *, unitptr) {
    std::string options = isBlankField(TVAL(5)) ? "" : TVAL(5);
    if (IVAL(4) == 0) options += " %F";
    const std::string spec = vyr::window_spec(0, 2, 3, 0, 1);
    unitptr unit = plot3d_unit(spec.c_str(), options.c_str(), ROOT);
    SRCLINE("$ = plot3d_unit(\"%s $x $y $w $h\",\"%s\",@);\n", vyr::template_spec(spec).c_str(),
            literal(options.c_str()).c_str());
    static const char *const texts[] = {
        "xyz center of view cube (data coord)", "xyz-size of view cube (data coord)",
        "viewer pos (normalized coord)",        "view cube size in normalized coord",
        "nr,start,separation for x-tick marks", "nr,start,separation for y-tick marks",
        "nr,start,separation for z-tick marks", "frame color (1-7) for WRGBYCM)",
        "camera focus,vertical,horizontal view angles"};
    for (int i = 0; i < 9; ++i) INFO_FOR_INP(i, "%s", texts[i]);
    return unit;
}

int _fun2_plot3d(int, int, RuxIconDef_ *, unitptr unit) {
    for (int f = 0; f < 4; ++f)
        for (int j = 0; j < 3; ++j) vyr::set_input(unit, f, j, FVAL(3 * f + j));
    for (int axis = 0; axis < 3; ++axis) /* subintervals, tick value, subinterval length */
        for (int j = 0; j < 3; ++j) vyr::set_input(unit, 4 + axis, j, FVAL(12 + axis + 3 * j));
    for (int j = 0; j < 3; ++j) vyr::set_input(unit, -1, j, FVAL(21 + j));
    send(unit, W_REDRAW);
    send(unit, -48);
    SRCLINE("X($,0,0)=#0;  X($,0,1)=#1;  X($,0,2)=#2;\nX($,1,0)=#3;  X($,1,1)=#4;  "
            "X($,1,2)=#5;\nX($,2,0)=#6;  X($,2,1)=#7;  X($,2,2)=#8;\nX($,3,0)=#9;  X($,3,1)=#10; "
            "X($,3,2)=#11;\nX($,4,0)=#12; X($,4,1)=#15; X($,4,2)=#18;\nX($,5,0)=#13; "
            "X($,5,1)=#16; X($,5,2)=#19;\nX($,6,0)=#14; X($,6,1)=#17; X($,6,2)=#20;\nCTL_in($,0)=#21; "
            "CTL_in($,1)=#22; CTL_in($,2)=#23;\n");
    return 1;
}

unitptr _fun1_mouse_xy(int, int, RuxIconDef_ *, unitptr host) {
    std::string options;
    if (IVAL(2)) options += piece("%%%d:%d:%dm ", IVAL(1), IVAL(3), IVAL(4));
    if (IVAL(5) * IVAL(6) != 0) options += piece(" %%%d:%df", IVAL(5), IVAL(6));
    if (IVAL(7) > 0) options += piece("%%%dB ", IVAL(7));
    if (IVAL(8) == 0) options += " %a";
    if (IVAL(9) == 0) options += " %c";
    if (IVAL(10) == 1) options += " %u";
    options += piece(" %s", TVAL(8) ? TVAL(8) : "");
    SRCLINE("$ = #(@0,\"%s\",@);\n", literal(options.c_str()).c_str());
    unitptr unit = mouse_xy(TVAL(0), options.c_str(), host);
    if (unit) vyr::set_input(unit, 1, 0, static_cast<float>(IVAL(2)));
    INFO_FOR_INP(0, "marker coord when in mark-only mode");
    INFO_FOR_INP(1, "marker type (1..8)");
    INFO_FOR_INP(2, "mode: 0=wait 1=nowait -1=mark-only");
    INFO_FOR_INP(3, "1=enable/0=disable");
    INFO_FOR_OUT(0, "pointer coord w.r.t. window origin (in pixels or autoscaled)");
    INFO_FOR_OUT(1, "pointer coord w.r.t. screen origin (in pixels)");
    INFO_FOR_OUT(2, "states of buttons 0,1,2 (1=down)");
    return unit;
}

int _fun2_mouse_xy(int, int, RuxIconDef_ *, unitptr unit) {
    const float mode = IVAL(0) ? -1.0f : IVAL(1) ? 1.0f : 0.0f;
    vyr::set_input(unit, 2, 0, mode);
    SRCLINE("X($,2,0) = $0 ? -1 : $1 ? 1 : 0;\n");
    if (IVAL(3)) send(unit, W_CLEAR);
    if (IVAL(4)) send(unit, W_REDRAW);
    return 1;
}

} // extern "C"
