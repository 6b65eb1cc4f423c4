/* Fonts: the table of 40 X core fonts, loading and selecting them, and the OpenGL raster font.
 *
 * Entries 0 to 9 hold fixed lists of candidate names; the first candidate the
 * server loads is kept for the life of the process. */
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cstdio>

#include "windows_internal.h"

namespace rux::win {

constexpr int kNFonts = 40;

namespace {

/* Candidate names of the fixed entries, best first. */
const char *const apcRuxFont[10][4] = {
    {"-schumacher-clean-*-*-*-*-8-*-*-*-c-50-*-*", "-schumacher-clean-*-*-*-*-*-*-*-*-c-50-*-*",
     "-*-fixed-*-*-*-*-*-*-*-*-c-50-*-*", nullptr},
    {"-misc-fixed-medium-*-*-*-10-*-*-*-*-60-*-*", "-misc-fixed-*-*-*-*-*-*-*-*-c-60-*-*",
     "-*-fixed-*-*-*-*-*-*-*-*-c-60-*-*", nullptr},
    {"-misc-fixed-*-*-*-*-12-*-*-*-c-60-*-*", "-misc-fixed-*-*-*-*-*-*-*-*-c-60-*-*",
     "-*-fixed-*-*-*-*-*-*-*-*-c-60-*-*", nullptr},
    {"-misc-fixed-*-*-*-*-13-*-*-*-c-70-*-*", "-misc-fixed-*-*-*-*-*-*-*-*-c-70-*-*",
     "-*-fixed-*-*-*-*-*-*-*-*-c-70-*-*", nullptr},
    {"-misc-fixed-*-*-*-*-*-*-*-*-*-80-*-*", "-misc-fixed-*-*-*-*-*-*-*-*-c-70-*-*",
     "-*-fixed-*-*-*-*-*-*-*-*-c-70-*-*", nullptr},
    {"-adobe-helvetica-bold-r-*-*-8-*-*-*-*-50-*-*", "-adobe-helvetica-bold-*-*-*-8-*-*-*-*-50-*-*",
     "-adobe-*-bold-*-*-*-8-*-*-*-*-50-*-*", nullptr},
    {"-adobe-*-bold-r-*-*-10-*-*-*-*-60-*-*", "-adobe-*-bold-*-*-*-10-*-*-*-*-60-*-*",
     "-adobe-*-*-*-*-*-10-*-*-*-*-60-*-*", nullptr},
    {"-schumacher-clean-*-*-*-*-10-*-*-*-*-60-*-*", "-schumacher-clean-*-*-*-*-*-*-*-*-*-60-*-*",
     "-schumacher-*-*-*-*-*-*-*-*-*-*-60-*-*", nullptr},
    {"-b&h-*-*-*-*-*-12-*-*-*-*-79-*-*", "-b&h-*-*-*-*-*-12-*-*-*-*-*-*-*",
     "-adobe-courier-*-*-*-*-12-*-*-*-*-*-*-*", nullptr},
    {"-adobe-helvetica-bold-o-*-*-*-*-*-*-*-82-*-*", "-adobe-helvetica-bold-*-*-*-*-*-*-*-*-82-*-*",
     "-adobe-*-bold-*-*-*-*-*-*-*-*-82-*-*", nullptr},
};

const char *apcRuxFontNames[kNFonts];
XFontStruct *apsRuxXFonts[kNFonts];
float gafRuxFontDx[kNFonts], gafRuxFontDy[kNFonts], gafRuxOffset[kNFonts];
int gaiRuxFontSize[kNFonts];
float gfRuxCurrentFontDx, gfRuxCurrentFontDy, gfRuxCurrentLineDy, gfRuxCurrentOffset;
unsigned int giRuxOGLFontBase = 0;

/* Loads a fixed entry from its candidates; false when none loads. */
bool loadfont(int index) {
    if (apsRuxXFonts[index]) return true;
    if (index >= 10 || !rux_init_X11()) return false;
    for (const char *const *name = apcRuxFont[index]; *name; ++name) {
        XFontStruct *f = XLoadQueryFont(pDisplay, *name);
        if (!f) continue;
        apsRuxXFonts[index] = f;
        apcRuxFontNames[index] = *name;
        const int height = f->max_bounds.ascent + f->max_bounds.descent;
        const int dx =
            f->min_bounds.width == f->max_bounds.width
                ? f->max_bounds.width
                : static_cast<int>((f->min_bounds.width + f->max_bounds.width) * 0.5 + 0.51);
        gafRuxFontDx[index] = static_cast<float>(dx);
        gafRuxFontDy[index] = static_cast<float>(height + 2);
        gafRuxOffset[index] = static_cast<float>(f->max_bounds.descent + 1);
        gaiRuxFontSize[index] = height;
        return true;
    }
    rux_dbg_printf("unable to load font #%d. Was trying:\n", index);
    for (const char *const *name = apcRuxFont[index]; *name; ++name)
        rux_dbg_printf("  %s\n", *name);
    return false;
}

void make_font_current(int index) {
    giRuxCurrentFont = index;
    gfRuxCurrentFontDx = gafRuxFontDx[index];
    gfRuxCurrentFontDy = gafRuxFontDy[index];
    gfRuxCurrentLineDy = gafRuxFontDy[index] + 2;
    gfRuxCurrentOffset = gafRuxOffset[index];
}

} // namespace

void select_window_font(Rux_Wdw_t *w) {
    if (w->font < 0 || w->font >= kNFonts || !loadfont(w->font)) return;
    make_font_current(w->font);
    XSetFont(pDisplay, w->gc, apsRuxXFonts[w->font]->fid);
}

} // namespace rux::win

using namespace rux::win;

extern "C" {

int giRuxWidgetFont = 3;

int rux_setfont(int index) {
    if (index < 0 || index >= kNFonts) return 0;
    if (!loadfont(index)) {
        char text[200];
        snprintf(text, sizeof text, "can't find font #%d (\"%s\")!", index,
                 apcRuxFontNames[index] ? apcRuxFontNames[index] : "");
        error_msg(0, "rux_setfont", 0, text);
        return 0;
    }
    make_font_current(index);
    if (gGC) XSetFont(pDisplay, gGC, apsRuxXFonts[index]->fid);
    return 1;
}

int initOGLRasterFont(int size) {
    if (giRuxOGLFontBase) return 1;
    if (!rux_init_X11()) return 0;
    char name[100];
    snprintf(name, sizeof name, "-adobe-helvetica-medium-r-normal--%d-*-*-*-p-*-iso8859-1", size);
    XFontStruct *f = XLoadQueryFont(pDisplay, name);
    char text[160];
    if (!f) {
        snprintf(text, sizeof text, "font \"%s\" not found\n", name);
        error_msg(0, "initOGLRasterFont", 0, text);
        return 0;
    }
    const unsigned int first = f->min_char_or_byte2, last = f->max_char_or_byte2;
    const GLuint base = glGenLists(static_cast<GLsizei>(last + 1));
    if (base == 0) {
        error_msg(0, "initOGLRasterFont", 0, "OpenGL: out of display lists\n");
        XFreeFont(pDisplay, f);
        return 0;
    }
    glXUseXFont(f->fid, static_cast<int>(first), static_cast<int>(last - first + 1),
                static_cast<int>(base + first));
    XFreeFont(pDisplay, f); /* the display lists hold the glyphs now */
    giRuxOGLFontBase = base;
    return 1;
}

} // extern "C"
