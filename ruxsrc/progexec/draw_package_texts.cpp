/* Texts and images of the package "draw": draw_str objects write formatted, plain or tokenised texts at data points, draw_pix objects show float images; both through their draw unit's pins.
 *
 * A formatted text goes through the executor's printf of script arguments
 * into a buffer of PROG_SPRINTF_MAX characters; a longer text is cut there. */
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "progexec/draw_package_internal.h"

namespace {

using drawpkg::float_arg;
using drawpkg::int_arg;
using drawpkg::pin_value;
using drawpkg::unit_of;

const char *const kNeeds3Args = "draw_str: 3 coord args required for plot into 3d window!";
const char *const kOnly2Args = "draw_str: only 2 coord args allowed for plot into 2d window!";
const char *const kNeeds3Arrays = "draw_str: 3 coord arrays required for plot into 3d window!";
const char *const kOnly2Arrays = "draw_str: only 2 coord arrays allowed for plot into 2d window!";

/* Writes the position pins the unit has from d coordinates. */
void set_position(unitptr u, const float *coords, int d) {
    const int n = std::min(d, u->inp[0]->np);
    for (int k = 0; k < n; ++k) pin_value(u, 0, k) = coords[k];
}

/* The text into the text pin, then one execution. */
void write(unitptr u, const char *text) {
    RuxInpStrCpy(u, 1, 1, text);
    exec_unit(u);
}

/* Sets the position from d scalar arguments; false (after the exception)
 * when the unit draws in the other dimension. */
bool position_from_args(unitptr u, void **args, int d) {
    const float coords[3] = {float_arg(args, 0), float_arg(args, 1),
                             d == 3 ? float_arg(args, 2) : 0};
    set_position(u, coords, d);
    if (drawpkg::is_3d(u) != (d == 3)) {
        prog_throw("badarg", d == 3 ? kOnly2Args : kNeeds3Args);
        return false;
    }
    return true;
}

/* The format and what follows it, formatted like the script's printf. */
void print(int n, int *dims, void **args, unitptr u, int d) {
    if (!position_from_args(u, args, d)) return;
    std::string text(PROG_SPRINTF_MAX, '\0');
    if (n > d) prog_sprintf(text.data(), n - d, dims ? dims + d : nullptr, args + d);
    write(u, text.c_str());
}

void plain(void **args, unitptr u, int d) {
    if (!position_from_args(u, args, d)) return;
    const char *text = static_cast<const char *>(args[d]);
    write(u, text ? text : "");
}

bool is_blank(char c) { return c == ' ' || c == '\n' || c == '\t'; }

int count(const int *dims, void *const *args, int i) {
    return args && args[i] && dims && dims[i] > 0 ? dims[i] : 0;
}

/* Draws token i of text at point i of points (d floats apart in one array,
 * or one array per coordinate), until the tokens or the points run out. */
void draw_tokens(unitptr u, const char *text, int maxlen, int n, const float *const *coords,
                 int stride, int d) {
    if (!text) return;
    std::string token;
    const char *p = text;
    for (int i = 0; i < n; ++i) {
        while (*p && is_blank(*p)) ++p;
        if (!*p) return;
        const char *end = p;
        while (*end && !is_blank(*end)) ++end;
        size_t length = static_cast<size_t>(end - p);
        if (maxlen > 0) length = std::min(length, static_cast<size_t>(maxlen));
        token.assign(p, length);
        p = end;
        float point[3] = {0, 0, 0};
        for (int k = 0; k < d; ++k)
            point[k] =
                stride > 0 ? coords[0][static_cast<std::ptrdiff_t>(i) * stride + k] : coords[k][i];
        set_position(u, point, d);
        write(u, token.c_str());
    }
}

/* The image pin's element count of a draw_pix unit. */
int image_size(unitptr u) { return dim_of_p(u->inp[1]->p[0]); }

/* Copies a given image and zoom into the pins; false (after the
 * exception) for an image of the wrong length. */
bool take_image(unitptr u, const int *dims, void **args, int at) {
    const int given = count(dims, args, at), expected = image_size(u);
    if (given != 0 && given != expected) {
        prog_throw("badarg:dim",
                   at == 0 ? "arg0: illegal dimension (%d) (expected %d)\n"
                           : "arg2: illegal dimension (%d) (expected %d)\n",
                   given, expected);
        return false;
    }
    const auto *image = static_cast<const float *>(args[at]);
    if (!image) return true;
    std::copy_n(image, given, static_cast<float *>(get_adr(u->inp[1]->p[0])));
    pin_value(u, 2, 0) = static_cast<float>(int_arg(args, at + 1));
    return true;
}

/* The data extents of one character cell of the current font: the
 * differences of the data points of pixel (0, 0) and pixel (font width,
 * font height), x and y; 0 when drawing cannot begin. */
void font_extents(unitptr u, float *dx, float *dy) {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    struct winfo *info = drawpkg::winfo_of(u);
    rux_get_graphics();
    if (info && rux_begin_draw2(info, u)) {
        rux_pix_to_dat2f(0, 0, &x0, &y0);
        rux_pix_to_dat2f(static_cast<int>(gfRuxCurrentFontDx), static_cast<int>(gfRuxCurrentFontDy),
                         &x1, &y1);
        rux_end_draw(info);
    }
    rux_release_graphics();
    *dx = x1 - x0;
    *dy = y1 - y0;
}

} // namespace

extern "C" {

/* ---- draw_str ---- */

void __hotspot(int *, void **args, void *object) {
    if (unitptr u = unit_of(object)) pin_value(u, 1, 2) = static_cast<float>(int_arg(args, 0));
}

/* A font cell's width and height in data units of the object's window. */
float __fontwidth(int *, void **, void *object) {
    float dx = 0, dy = 0;
    if (unitptr u = unit_of(object)) font_extents(u, &dx, &dy);
    return dx;
}

float __fontheight(int *, void **, void *object) {
    float dx = 0, dy = 0;
    if (unitptr u = unit_of(object)) font_extents(u, &dx, &dy);
    return dy;
}

void str1_printf(int n, int *dims, void **args, void *object) {
    if (unitptr u = unit_of(object)) print(n, dims, args, u, 2);
}

void str2_printf(int n, int *dims, void **args, void *object) {
    if (unitptr u = unit_of(object)) print(n, dims, args, u, 3);
}

void str1_draw(int *, void **args, void *object) {
    if (unitptr u = unit_of(object)) plain(args, u, 2);
}

void str2_draw(int *, void **args, void *object) {
    if (unitptr u = unit_of(object)) plain(args, u, 3);
}

void str3_draw(int *dims, void **args, void *object) {
    unitptr u = unit_of(object);
    if (!u) return;
    if (drawpkg::is_3d(u)) return prog_throw("badarg", kNeeds3Arrays);
    const float *coords[2] = {static_cast<const float *>(args[0]),
                              static_cast<const float *>(args[1])};
    const int n = std::min(count(dims, args, 0), count(dims, args, 1));
    draw_tokens(u, static_cast<const char *>(args[2]), int_arg(args, 3), n, coords, 0, 2);
}

void str4_draw(int *dims, void **args, void *object) {
    unitptr u = unit_of(object);
    if (!u) return;
    if (!drawpkg::is_3d(u)) return prog_throw("badarg", kOnly2Arrays);
    const float *coords[3] = {static_cast<const float *>(args[0]),
                              static_cast<const float *>(args[1]),
                              static_cast<const float *>(args[2])};
    const int n = std::min({count(dims, args, 0), count(dims, args, 1), count(dims, args, 2)});
    draw_tokens(u, static_cast<const char *>(args[3]), int_arg(args, 4), n, coords, 0, 3);
}

void str5_draw(int *dims, void **args, void *object) {
    unitptr u = unit_of(object);
    if (!u) return;
    const int d = drawpkg::is_3d(u) ? 3 : 2;
    const float *coords[1] = {static_cast<const float *>(args[0])};
    draw_tokens(u, static_cast<const char *>(args[1]), int_arg(args, 2), count(dims, args, 0) / d,
                coords, d, d);
}

/* ---- draw_pix ---- */

void __pix_draw(int *dims, void **args, void *object) {
    unitptr u = unit_of(object);
    if (!u || !take_image(u, dims, args, 0)) return;
    if (args[0]) exec_unit(u);
}

void __pix_1_draw(int *dims, void **args, void *object) {
    unitptr u = unit_of(object);
    if (!u) return;
    pin_value(u, 0, 0) = float_arg(args, 0);
    pin_value(u, 0, 1) = float_arg(args, 1);
    if (!take_image(u, dims, args, 2)) return;
    exec_unit(u);
}

} // extern "C"
