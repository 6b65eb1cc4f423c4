/* Icon forms of the screen folder's draw, window and iso units: draw_str, draw_pix, draw_sym, draw_area, draw_mesh, clear_window, window_to_eps, use_buffer, draw_ellipse, iso_contour and iso_surface.
 *
 * These units are made directly in the host and attach to a window by
 * name. Option texts are built whole, and user texts recorded inside a
 * template's C literal go through the literal escaper. */
#include <cmath>
#include <string>

#include "icon_forms/form_values.h"
#include "icon_forms/icon_forms.h"
#include "icon_forms/icon_info.h"
#include "icons/icons.h"
#include "icon_forms/screen_forms.h"

namespace {

using vyr::literal;

// Creation forms turn the current dialog into a live unit and into a code template that builds the
// same kind of unit in generated programs. Values (IVAL, FVAL) and texts (TVAL) are numbered
// separately, so value 1 and text 1 are different fields. A typical form joins option codes into
// one string, calls the constructor, presets input pins and describes the pins. Configuration
// forms work on an existing unit, by writing its inputs or sending it control messages, or merely
// return 1. Changing a dialog format means changing the indices in both the calls and the template
// placeholders.
bool filled(int i) { return !isBlankField(TVAL(i)); }

/* The hot spot numbers of draw_str's buttons NW, North, NE, West, Center,
 * East, SW, South, SE. */
constexpr int kHotSpots[9] = {7, 6, 5, 0, 8, 4, 1, 2, 3};

} // namespace

extern "C" {

// The option string starts with the text to draw, and codes follow it. Text "Hi" with colour 3 and
// value 11 at 0 gives "Hi %3C %a". The live unit gets its hot spot through a pin, the template
// through an extra code at the end of the string.
unitptr _fun1_draw_str(int, int, RuxIconDef_ *, unitptr host) {
    std::string options = TVAL(1) ? TVAL(1) : "";
    options += vyr::printf_text(" %%%dC", IVAL(1));
    if (IVAL(11) == 0) options += " %a";
    // Value 11 has three cases: 0 adds " %a", -1 adds " %3D", and other values add nothing. In
    // draw_sym the -1 case adds both codes.
    if (IVAL(11) == -1) options += " %3D";
    if (filled(3)) options += vyr::printf_text(" %s", TVAL(3));
    const std::string name = vyr::window_name(0);
    unitptr unit = draw_str(name.c_str(), options.c_str(), host);
    // Unlike the other forms here, this one records its template only when the constructor has
    // succeeded.
    if (unit) {
        // 8 is the Center code, so it holds when no button is set. Otherwise the last set button
        // wins: North-east alone is value 4, b = 2, and gives 5.
        int hot = 8;
        for (int b = 0; b < 9; ++b)
            if (IVAL(2 + b)) hot = kHotSpots[b];
        vyr::set_input(unit, 1, 0, static_cast<float>(IVAL(1)));
        RuxInpStrCpy(unit, 1, 1, TVAL(1) ? TVAL(1) : "");
        vyr::set_input(unit, 1, 2, static_cast<float>(hot));
        // The options are passed as an argument, so their percent signs are not read as
        // conversions. "%%%dl" then appends the hot spot, turning the example into "Hi %3C %a%8l"
        // for Center.
        SRCLINE("$ = #(@0,\"%s%%%dl\",@);\n", literal(options.c_str()).c_str(), hot);
        SRCLINE("if ($) RuxInpStrCpy($,1,1,\"%s\");\n", literal(TVAL(1)).c_str());
    }
    INFO_FOR_INP(0, "position of text hotspot");
    INFO_FOR_INP(1, "color,value,hotspot of text to draw");
    INFO_FOR_INP(2, "1=enable/0=disable");
    return unit;
}

// One icon covers two constructors, chosen by value 3, which is why the template spells out
// draw_pix8 or draw_pix by name.
unitptr _fun1_draw_pix(int, int, RuxIconDef_ *, unitptr host) {
    std::string options;
    if (IVAL(4) == 1) options += " %C";
    if (IVAL(5) == 0) options += " %a";
    if (filled(4)) options += vyr::printf_text(" %s", TVAL(4));
    const char *window = TVAL(0) ? TVAL(0) : "";
    unitptr unit;
    if (IVAL(3) == 0) {
        unit = draw_pix8(window, IVAL(0), IVAL(1), options.c_str(), host);
        SRCLINE("$ = draw_pix8(@0,$0, $1,\"%s\",@);\n", literal(options.c_str()).c_str());
    } else {
        unit = draw_pix(window, IVAL(0), IVAL(1), options.c_str(), host);
        SRCLINE("$ = draw_pix(@0,$0, $1,\"%s\",@);\n", literal(options.c_str()).c_str());
    }
    // Index -1 addresses the control pin, which the template calls CTL_in; for this unit that is
    // input 2.
    if (unit) vyr::set_input(unit, -1, 0, static_cast<float>(IVAL(2)));
    SRCLINE("CTL_in($,0)=$2;\n");
    INFO_FOR_INP(0, "position of SW corner of pixel array");
    INFO_FOR_INP(1, "pixel array data");
    INFO_FOR_INP(2, "1=enable/0=disable");
    return unit;
}

// With value 0 at 1 and values 1 to 3 at 4, 2 and 10, the options begin "%C  %4:2:10m". "%C" means
// that colour, type and size travel in the tuples, which removes a separate input for them.
unitptr _fun1_draw_sym(int, int, RuxIconDef_ *, unitptr host) {
    std::string options;
    if (IVAL(0) == 1) options += "%C ";
    options += vyr::printf_text(" %%%d:%d:%dm", IVAL(1), IVAL(2), IVAL(3));
    if (IVAL(4) == 0) options += " %a";
    if (IVAL(4) == -1) options += " %a%3D";
    if (filled(6)) options += vyr::printf_text(" %s", TVAL(6));
    const std::string name = vyr::window_name(0);
    unitptr unit = draw_sym(name.c_str(), IVAL(6), options.c_str(), host);
    if (unit) {
        const float width = FVAL(5);
        // Zero on the control pin means disabled, so a width of 0 is replaced by 0.001 and the new
        // unit still draws. Index -1 is needed because the pin's number varies with the tuple
        // choice.
        vyr::set_input(unit, -1, 0, width == 0.0f ? 0.001f : width);
    }
    SRCLINE("$ = #(@0,$6,\"%s\",@);\n", literal(options.c_str()).c_str());
    SRCLINE("CTL_in($,0)=$5;\n");
    if (unit) {
        const bool tuples = IVAL(0) == 0, three_d = IVAL(4) == -1;
        INFO_FOR_INP(0, "%s",
                     three_d ? (tuples ? "xyz tuples for symbol(s)"
                                       : "xyz-color-type-size tuples for symbol(s)")
                             : (tuples ? "xy tuples for symbol(s)"
                                       : "xy-color-type-size tuples for symbol(s)"));
        // Separate attributes occupy input 1 and push the enable pin to 2; with full tuples the
        // enable pin is input 1.
        if (tuples) {
            INFO_FOR_INP(1, "color, type and size for symbol(s)");
            INFO_FOR_INP(2, "1=enable/0=disable");
        } else {
            INFO_FOR_INP(1, "1=enable/0=disable");
        }
    }
    return unit;
}

unitptr _fun1_draw_area(int, int, RuxIconDef_ *, unitptr host) {
    std::string options;
    if (IVAL(2) == 0) options += " %a";
    if (filled(3)) options += vyr::printf_text(" %s", TVAL(3));
    const std::string name = vyr::window_name(0);
    unitptr unit = draw_area(IVAL(0), name.c_str(), options.c_str(), host);
    // No option code carries the fill colour, so it is preset on input 2.
    if (unit) vyr::set_input(unit, 2, 0, static_cast<float>(IVAL(1)));
    SRCLINE("$ = #($0,@0,\"%s\",@);\n", literal(options.c_str()).c_str());
    if (unit) {
        INFO_FOR_INP(0, "xy origin of area");
        INFO_FOR_INP(1, "xy coord of area corners");
        INFO_FOR_INP(2, "fill color");
        INFO_FOR_INP(3, "rotation angle");
        INFO_FOR_INP(4, "size scaling or 0=disable");
    }
    return unit;
}

unitptr _fun1_draw_mesh(int, int, RuxIconDef_ *, unitptr host) {
    // Recorded before the constructor runs, so the template exists even if the call returns null.
    // The dialog's entries go in unchanged, which allows placeholders instead of a built string.
    SRCLINE("$ = #(@0,$1,$2,$3,@4,@);\n");
    const std::string name = vyr::window_name(0);
    unitptr unit = draw_mesh(name.c_str(), IVAL(1), IVAL(2), IVAL(3), TVAL(4) ? TVAL(4) : "", host);
    INFO_FOR_INP(0, "mesh data");
    INFO_FOR_INP(1, "xmin,max,ymin,max,color,symbol,size defaults");
    INFO_FOR_INP(2, "1=enable/0=disable");
    return unit;
}

// Values 0 to 6 fill input 1 in the order xmin, xmax, ymin, ymax, colour, symbol, size, and value
// 7 goes to the control pin. The recorded lines repeat the same mapping, so both must change
// together.
int _fun2_draw_mesh(int, int, RuxIconDef_ *, unitptr unit) {
    for (int j = 0; j < 7; ++j) vyr::set_input(unit, 1, j, FVAL(j));
    // The sign is dropped, so -2 is stored as 2, as ABS does in the template.
    vyr::set_input(unit, -1, 0, std::fabs(FVAL(7)));
    SRCLINE("X($,1,0)=#0; X($,1,1)=#1; X($,1,2)=#2;\n");
    SRCLINE("X($,1,3)=#3; X($,1,4)=#4; X($,1,5)=#5;\n");
    SRCLINE("X($,1,6)=#6; CTL_in($,0) = ABS(#7);\n");
    return 1;
}

unitptr _fun1_clear_window(int, int, RuxIconDef_ *, unitptr host) {
    SRCLINE("$ = #(@0,$1,@);\n");
    const std::string name = vyr::window_name(0);
    unitptr unit = clear_window(name.c_str(), FVAL(1), host);
    INFO_FOR_INP(0, "enable clear if equal to value at next input");
    INFO_FOR_INP(1, "1=enable/0=disable");
    return unit;
}

unitptr _fun1_window_to_eps(int, int, RuxIconDef_ *, unitptr host) {
    // "@1" is text 1, the file name, while "#1" and "#2" are values 1 and 2. Those are read with
    // FVAL below, since IVAL would cut 12.5 to 12.
    SRCLINE("$ = #(@0,@1,#1,#2,@4,@);\n");
    const std::string name = vyr::window_name(0);
    unitptr unit = window_to_eps(name.c_str(), TVAL(1) ? TVAL(1) : "", FVAL(1), FVAL(2),
                                 TVAL(4) ? TVAL(4) : "", host);
    INFO_FOR_INP(0, "name of eps output file");
    INFO_FOR_INP(1, "width and height of\nbounding box in cm");
    INFO_FOR_INP(2, "1=enable/0=disable");
    return unit;
}

/* The template names the constructors as the library exports them, so
 * generated programs link. */
unitptr _fun1_use_buffer(int, int, RuxIconDef_ *, unitptr host) {
    // Value 2 doubles the mode to ask for clearing as well: -1 becomes -2 and 1 becomes 2, while 0
    // stays 0. The product is no dialog entry, so the template records the finished number.
    const int mode = IVAL(1) * (IVAL(2) ? 2 : 1);
    const std::string name = vyr::window_name(0);
    unitptr unit;
    if (IVAL(0) == 0) {
        vyr_set_iconlabel("front_buffer");
        SRCLINE("$ = use_frontbuffer(@0,%d,@);\n", mode);
        unit = use_frontbuffer(name.c_str(), mode, host);
    } else {
        vyr_set_iconlabel("back_buffer");
        SRCLINE("$ = use_backbuffer(@0,%d,@);\n", mode);
        unit = use_backbuffer(name.c_str(), mode, host);
    }
    INFO_FOR_INP(0, "-2=clr bck, -1=cp front>back, 0=just redirect, 1=cp back>front, 2=dto. + clr bck");
    return unit;
}

// Colour 3 with mode 4 gives "%3c %4p "; colour 0 adds no code. A mode outside -1 to 5 brings a
// warning, but the unit is still requested, without a mode code.
unitptr _fun1_draw_ellipse(int, int, RuxIconDef_ *, unitptr host) {
    std::string options;
    if (IVAL(0) != 0) options += vyr::printf_text("%%%dc ", IVAL(0));
    if (IVAL(1) == 1) options += "%a ";
    const int mode = IVAL(2);
    if (mode >= 0 && mode <= 5)
        options += vyr::printf_text("%%%dp ", mode);
    else if (mode == -1)
        options += "%i ";
    else
        rux_warning("draw_ellipse: requesting mode that is not yet implemented!\n");
    if (IVAL(3) == 1) options += "%g ";
    if (filled(2)) options += vyr::printf_text(" %s", TVAL(2));
    SRCLINE("$ = draw_ellipse(@0,\"%s\",@);\n", literal(options.c_str()).c_str());
    unitptr unit = draw_ellipse(TVAL(0) ? TVAL(0) : "", options.c_str(), host);
    if (!unit) return nullptr;
    // Indexed directly by mode, so each use needs the 0 to 5 check made below.
    static const char *const by_mode[6] = {
        "(x1,y1..x3,y3) of center/major axis/3rd pnt on ellipse",
        "3 pnts p1..p3 on ellipse centered at (p1+p2)/2,major axis through farther one of p2/p3",
        "3 pnts p1..p3 on ellipse centered at (p1+p2+p3)/3",
        "(x,y,a11,a12,a21,a22) for ellipse r^T A r = 1 centered at xy",
        "3 points p1..p3 specifying circle",
        "3 points p1..p3 specifying shortest circular arc"};
    if (mode == -1) {
        INFO_FOR_INP(0, "ellipse center");
        INFO_FOR_INP(1, "color (1-7 for WRGBMYC)");
        INFO_FOR_INP(2, "diameters along principal axes");
        INFO_FOR_INP(3, "0: angle of major axes against x-axis,1: angle where arc starts,2: angle "
                        "subtended by arc");
    } else if (mode >= 0 && mode <= 5) {
        INFO_FOR_INP(0, "%s", by_mode[mode]);
    }
    // These pins are counted from the end: with four inputs, colour is 2 and enable is 3. Mode -1
    // is left out because its colour pin is input 1, described above.
    if (mode >= 0 && unit->ninp >= 2) INFO_FOR_INP(unit->ninp - 2, "color (1-7 for WRGBMYC)");
    if (unit->ninp >= 1) INFO_FOR_INP(unit->ninp - 1, "1=enable/0=disable");
    return unit;
}

int _fun2_draw_ellipse(int, int, RuxIconDef_ *, unitptr unit) {
    // Clearing comes first, so that with both buttons set the redraw is not wiped out again. Both
    // act on the live unit and record nothing.
    if (unit && IVAL(0)) ctrl_unit(W_CLEAR, unit);
    if (unit && IVAL(1)) ctrl_unit(W_REDRAW, unit);
    return 1;
}

unitptr _fun1_iso_contour(int, int, RuxIconDef_ *, unitptr host) {
    // Value 4 becomes part of the options, for example "%4c", which is why the template's
    // arguments jump from $3 to #5.
    std::string options = vyr::printf_text("%%%dc %s\n", IVAL(4), TVAL(10) ? TVAL(10) : "");
    std::string window = TVAL(1) ? TVAL(1) : "";
    SRCLINE("$ = iso_contour($0,$1,$2,$3,#5,#6,#7,#8,@1,\"%s\",@);\n", literal(options.c_str()).c_str());
    // The arguments are local copies reached through data(), so the constructor is not handed the
    // dialog's own text.
    unitptr unit = iso_contour(IVAL(0), IVAL(1), IVAL(2), IVAL(3), FVAL(5), FVAL(6), FVAL(7),
                               FVAL(8), window.data(), options.data(), host);
    INFO_FOR_INP(0, "%dx%d array with isodata on rectangle mesh", IVAL(1), IVAL(2));
    INFO_FOR_INP(1, "array with level values");
    INFO_FOR_INP(2, "color (1-7 for WRGBYMC) for each level");
    INFO_FOR_INP(3, "xmin,xmax,ymin,ymax of isodata rectangle mesh");
    INFO_FOR_INP(4, "1=enable/0=disable");
    // The segment outputs are described only when the unit was built with exactly three of them.
    if (unit && unit->nout == 3) {
        INFO_FOR_OUT(0, "xy of start of curr. isodata segment");
        INFO_FOR_OUT(1, "xy of end of curr. isodata segment");
        INFO_FOR_OUT(2, "normal vector to curr. isodata segment");
    }
    return unit;
}

unitptr _fun1_iso_surface(int, int, RuxIconDef_ *, unitptr host) {
    SRCLINE("$ = iso_surface($0,$1,$2,$3,@4,NULL,@);\n");
    std::string options = TVAL(4) ? TVAL(4) : "";
    return iso_surface(IVAL(0), IVAL(1), IVAL(2), IVAL(3), options.data(), nullptr, host);
}

// Value 0 goes to element 0 of input 0, the cell that the template addresses as X($,0,0).
int _fun2_iso_surface(int, int, RuxIconDef_ *, unitptr unit) {
    vyr::set_input(unit, 0, 0, FVAL(0));
    SRCLINE("X($,0,0) = #0;\n");
    return 1;
}

/* Kinds whose configuration dialog only confirms. */
int _fun2_draw_sym(int, int, RuxIconDef_ *, unitptr) { return 1; }
int _fun2_draw_str(int, int, RuxIconDef_ *, unitptr) { return 1; }
int _fun2_draw_area(int, int, RuxIconDef_ *, unitptr) { return 1; }
int _fun2_draw_pix(int, int, RuxIconDef_ *, unitptr) { return 1; }
int _fun2_clear_window(int, int, RuxIconDef_ *, unitptr) { return 1; }
int _fun2_window_to_eps(int, int, RuxIconDef_ *, unitptr) { return 1; }
int _fun2_use_buffer(int, int, RuxIconDef_ *, unitptr) { return 1; }
int _fun2_iso_contour(int, int, RuxIconDef_ *, unitptr) { return 1; }

} // extern "C"
