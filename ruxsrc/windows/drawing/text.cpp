/* Text in windows: the character position, text width and drawing text in the current font, in PostScript or through the OpenGL raster font.
 *
 * The character position is in world units; each text moves it on by its
 * own width, so that consecutive texts continue each other. */
#include <X11/Xlib.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "drawing_internal.h"

namespace rux::win {
namespace {

XFontStruct *current_font() {
    if (giRuxCurrentFont < 0 || giRuxCurrentFont >= RUX_NFONTS) return nullptr;
    return apsRuxXFonts[giRuxCurrentFont];
}

int text_length(const char *text) {
    return static_cast<int>(std::min<size_t>(std::strlen(text), INT_MAX));
}

/* Sets the character position, or hands it to PostScript (the window's
 * own position then stays). */
template <typename T>
void char_move(T x, T y, void (*ps)(FILE *, T, T)) {
    if (fpPostscript) {
        ps(fpPostscript, x, y);
        return;
    }
    if (!gpRuxWdw) return;
    gpRuxWdw->xchar = static_cast<float>(x);
    gpRuxWdw->ychar = static_cast<float>(y);
}

} // namespace
} // namespace rux::win

using namespace rux::win;

extern "C" {

int rux_strwidth(const char *text) {
    XFontStruct *f = current_font();
    if (!text || !f) return 0;
    apply_pending_font();
    return XTextWidth(f, text, text_length(text));
}

void rux_cmov2i(int x, int y) { char_move<int>(x, y, rux_ps_cmov2i); }
void rux_cmov(int x, int y) { char_move<int>(x, y, rux_ps_cmov); }
void rux_cmov2(float x, float y) { char_move<float>(x, y, rux_ps_cmov2); }

void rux_charstr(const char *text) {
    if (!text) return;
    if (fpPostscript) {
        rux_ps_charstr(fpPostscript, text);
        return;
    }
    apply_pending_font();
    if (!gpRuxWdw) return;
    if (gpRuxWdw->rgb_3d) {
        OGLDrawString(text);
        return;
    }
    if (!can_draw()) return;
    Rux_Wdw_t *w = gpRuxWdw;
    const int length = text_length(text);
    XDrawString(pDisplay, gCurrentDrawable, gGC, to_xcoord(pixel_x(w, w->xchar)),
                to_xcoord(pixel_y(w, w->ychar)), text, length);
    if (XFontStruct *f = current_font())
        w->xchar += static_cast<float>(XTextWidth(f, text, length)) / w->xscale;
}

} // extern "C"
