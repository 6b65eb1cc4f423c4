/* Fonts: the table of 40 X core fonts, loading and selecting them, fonts by name for windows, and the OpenGL raster font.
 *
 * Entries 0 to 9 hold fixed lists of candidate names; entries 10 to 39 take
 * the names that dialogs ask for. The first candidate the server loads is
 * kept for the life of the process, so every font is loaded once. */
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/kernel_internal.h"
#include "windows_internal.h"

extern "C" {

/* Candidate names by entry, best first; entries from 10 on get one name at
 * run time (an owned copy). */
const char *apcRuxFont[RUX_NFONTS][4] = {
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
const char *apcRuxFontNames[RUX_NFONTS];
XFontStruct *apsRuxXFonts[RUX_NFONTS];
float gafRuxFontDx[RUX_NFONTS], gafRuxFontDy[RUX_NFONTS], gafRuxOffset[RUX_NFONTS];
int gaiRuxFontSize[RUX_NFONTS];
int giRuxWidgetFont = 3;
int giRuxCurrentFontToBeSet = 0;
float gfRuxCurrentFontDx = 0, gfRuxCurrentFontDy = 0, gfRuxCurrentLineDy = 0,
      gfRuxCurrentOffset = 0;
unsigned int giRuxOGLFontBase = 0;

} // extern "C"

namespace rux::win {

constexpr int kNFonts = RUX_NFONTS;
constexpr int kFixedFonts = 10; /* entries with built-in candidate names */

namespace {

unsigned int g_ogl_font_last = 0; /* the highest character code with a display list */

/* Loads an entry from its candidates; false when none loads. */
bool loadfont(int index) {
    if (index < 0 || index >= kNFonts) return false;
    if (apsRuxXFonts[index]) return true;
    if (!apcRuxFont[index][0] || !rux_init_X11()) return false;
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

/* The entry a window font name asks for: a number selects a fixed entry, a
 * name its entry, loaded into a free run-time entry when new; -1 when it
 * cannot be had. */
int entry_for_name(const char *name) {
    const char *p = name;
    while (*p == ' ' || *p == '\t') ++p;
    const char *digits = (*p == '-' || *p == '+') ? p + 1 : p;
    char *end = nullptr;
    errno = 0;
    const long value = *p ? std::strtol(p, &end, 10) : 0;
    if (!*p || (end != p && *digits >= '0' && *digits <= '9')) {
        const char *rest = *p ? end : p;
        while (*rest && std::strchr(" \t\n\r\f\v", *rest)) ++rest;
        if (!*rest) {
            const int index = static_cast<int>(value < 0 ? 0 : value > 9 ? 9 : value);
            return loadfont(index) ? index : -1;
        }
    }
    for (int i = 0; i < kNFonts; ++i)
        if (apcRuxFontNames[i] && std::strcmp(apcRuxFontNames[i], name) == 0) return i;
    for (int i = kFixedFonts; i < kNFonts; ++i) {
        if (apcRuxFontNames[i]) continue;
        char *copy = strdup(name);
        if (!copy) return -1;
        apcRuxFont[i][0] = copy;
        apcRuxFont[i][1] = nullptr;
        if (loadfont(i)) return i;
        apcRuxFont[i][0] = nullptr;
        std::free(copy);
        return -1;
    }
    rux_warning("max nr of fonts [%d] exceeded:\nunable to load font \"%s\"\n", kNFonts, name);
    return -1;
}

} // namespace

void select_window_font(Rux_Wdw_t *w) {
    if (w->font < 0 || w->font >= kNFonts || !loadfont(w->font)) return;
    make_font_current(w->font);
    giRuxCurrentFontToBeSet = 0;
    XSetFont(pDisplay, w->gc, apsRuxXFonts[w->font]->fid);
}

void apply_pending_font() {
    if (!giRuxCurrentFontToBeSet || !pDisplay || !gGC) return;
    const int index = giRuxCurrentFont;
    if (index >= 0 && index < kNFonts && apsRuxXFonts[index])
        XSetFont(pDisplay, gGC, apsRuxXFonts[index]->fid);
    giRuxCurrentFontToBeSet = 0;
}

} // namespace rux::win

using namespace rux::win;

extern "C" {

int rux_setfont(int index) {
    if (index < 0 || index >= kNFonts) return 0;
    if (!loadfont(index)) {
        char text[200];
        snprintf(text, sizeof text, "can't find font #%d (\"%s\")!", index,
                 apcRuxFontNames[index] ? apcRuxFontNames[index] : "");
        rux::error_msg_verbatim(0, "rux_setfont", 0, text);
        return 0;
    }
    make_font_current(index);
    giRuxCurrentFontToBeSet = 0;
    if (gpRuxWdw) gpRuxWdw->font = index;
    if (gGC) XSetFont(pDisplay, gGC, apsRuxXFonts[index]->fid);
    return 1;
}

int rux_loadfont(int index) {
    rux_dbg_printf("rux_loadfont(): obsolete - replace by equivalent rux_setfont()!\n");
    return rux_setfont(index);
}

void rux_font(int index) {
    if (index < 0 || index >= kNFonts || index == giRuxCurrentFont || !loadfont(index)) return;
    make_font_current(index);
    if (gpRuxWdw) gpRuxWdw->font = index;
    giRuxCurrentFontToBeSet = 1;
}

void rux_widget_font(int index) { giRuxWidgetFont = index; }

int rux_set_window_font(int id, const char *name) {
    Rux_Wdw_t *w = find_window(id);
    if (!name || !w) return 0;
    const int index = entry_for_name(name);
    if (index < 0) return 0;
    w->font = index;
    if (w == gpRuxWdw) select_window_font(w);
    return 1;
}

const char *rux_name_of_current_font(void) {
    if (giRuxCurrentFont < 0 || giRuxCurrentFont >= kNFonts) return nullptr;
    return apcRuxFontNames[giRuxCurrentFont];
}

int get_font_size(int *width, int *height, int index) {
    if (index < 0 || index >= kNFonts) return 0;
    if (width) *width = static_cast<int>(gafRuxFontDx[index]);
    if (height) *height = static_cast<int>(gafRuxFontDy[index]);
    return apsRuxXFonts[index] ? 1 : 0;
}

/* glXUseXFont may leave an error flag that a later, unrelated GL check
 * would otherwise report as its own. */
int initOGLRasterFont(int size) {
    if (giRuxOGLFontBase) return 1;
    if (!rux_init_X11()) return 0;
    char name[100];
    snprintf(name, sizeof name, "-adobe-helvetica-medium-r-normal--%d-*-*-*-p-*-iso8859-1", size);
    XFontStruct *f = XLoadQueryFont(pDisplay, name);
    char text[160];
    if (!f) {
        snprintf(text, sizeof text, "font \"%s\" not found\n", name);
        rux::error_msg_verbatim(0, "initOGLRasterFont", 0, text);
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
    while (glGetError() != GL_NO_ERROR) {
    }
    XFreeFont(pDisplay, f); /* the display lists hold the glyphs now */
    giRuxOGLFontBase = base;
    g_ogl_font_last = last;
    return 1;
}

/* Codes above the font's last character have no list of ours: those list
 * names may belong to someone else's display lists, so they are skipped. */
void OGLDrawString(const char *text) {
    if (!text || !giRuxOGLFontBase) return;
    std::string codes;
    for (const char *p = text; *p; ++p)
        if (static_cast<unsigned char>(*p) <= g_ogl_font_last) codes += *p;
    if (codes.empty()) return;
    glPushAttrib(GL_LIST_BIT);
    glListBase(giRuxOGLFontBase);
    glCallLists(static_cast<GLsizei>(codes.size()), GL_UNSIGNED_BYTE, codes.data());
    glPopAttrib();
}

} // extern "C"
