/* Text moved between text widgets and other programs through X cut buffer 0. */
#include <X11/Xatom.h>

#include <cstdlib>
#include <cstring>

#include "events_internal.h"

using namespace rux::win;

extern "C" {

int rux_XPaste(textwinstate *state) {
    if (!state) return 0;
    set_mark_at_cursor(state);
    if (!pDisplay) return 0;
    int n = 0;
    char *bytes = XFetchBuffer(pDisplay, &n, 0);
    if (!bytes) return 0;
    int inserted = 0;
    while (inserted < n && insert_ch0(static_cast<unsigned char>(bytes[inserted]), state) > 0)
        ++inserted;
    XFree(bytes);
    return inserted;
}

/* The cut-buffer property is cleared on the current window rather than on
 * a back buffer that may be the current drawable: a pixmap has no
 * properties. */
void rux_XCut(const textwinstate *state) {
    char *text = rux_copy_region_to_str(state, nullptr);
    if (!text) return;
    const size_t n = std::strlen(text);
    if (n > 0 && pDisplay) {
        XErrorTrap trap;
        if (gpRuxWdw && gpRuxWdw->window)
            XChangeProperty(pDisplay, gpRuxWdw->window, XA_CUT_BUFFER0, XA_STRING, 8,
                            PropModeReplace, nullptr, 0);
        XStoreBytes(pDisplay, text, static_cast<int>(n));
        XFlush(pDisplay);
    }
    std::free(text);
}

} // extern "C"
