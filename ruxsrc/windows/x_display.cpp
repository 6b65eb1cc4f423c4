/* The X display: opening it once, choosing visuals, the OpenGL context, cursors and the window-manager frame.
 *
 * Everything here is process-wide state written while the display opens (and
 * the frame once, on the first mapped window); windows and drawing only read
 * it. All calls run under the graphics lock. */
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "windows_internal.h"
#include "x_display.h"

extern "C" {
int giRuxScreenDy = 1024;
int giRuxScreenDepth = 0;
int giRuxWdwBorderwidth = 5;
int giRuxWdwTitlebarwidth = 16;
GLXContext gsOGLContext = nullptr;
int (*rux_nonlocal_entry)(void) = nullptr;
}

namespace rux::win {

Display *pDisplay = nullptr;
Window gRootWindow = 0;
int giRootDepth = 0;
unsigned long gBlackPixel = 0, gWhitePixel = 0;
XVisualInfo gRux_DefaultVisualInfo{};
XVisualInfo gRux_XCMapInfo{};
Visual *gpCMapVisual = nullptr;
Colormap gColormap = 0;
XVisualInfo *gpRux_XRGBInfo = nullptr;
Visual *gpRGBVisual = nullptr;
Colormap gRGBColormap = 0;
Visual *gpVisual = nullptr;
XSetWindowAttributes gCMapAttributes{}, gRGBAttributes{};
XSizeHints *gpSizeHints = nullptr;
Window gaWindowList[2] = {0, 0};
Cursor rux_XC_normal = 0, rux_XC_watch = 0, rux_XC_xterm = 0, rux_XC_circle = 0,
       rux_XC_X_cursor = 0;
int giXOffsetForOuterCorner = 0, giYOffsetForOuterCorner = 0;
int giWindowManager = 1;

namespace {

bool g_initialised = false;
bool g_frame_measured = false;
XVisualInfo g_rgb_info{}; /* storage behind gpRux_XRGBInfo */
XVisualInfo g_gl_info{};  /* the visual the OpenGL context was made for */
bool g_have_gl_info = false;

// The values 0, 1 and 2 index best[] in rux_XFindVisuals, which unpacks that array by position, so
// the order here and there must agree.
enum class Group { grey, cmap, rgb };

Group group_of(int c_class) {
    switch (c_class) {
        case StaticGray:
        case GrayScale:
            return Group::grey;
        case StaticColor:
        case PseudoColor:
            return Group::cmap;
        // TrueColor and DirectColor arrive here.
        default:
            return Group::rgb;
    }
}

bool is_default(const XVisualInfo *v) { return v->visualid == gRux_DefaultVisualInfo.visualid; }

/* Picks the colour-map, RGB and grey visuals and allocates the colours. */
void rux_XFindVisuals() {
    const int screen = DefaultScreen(pDisplay);
    XVisualInfo templ{};
    templ.screen = screen;
    int n = 0;
    // The best[] entries point into this list, so it is freed only at the very end, and whatever
    // must outlive the function is copied out of it.
    XVisualInfo *list = XGetVisualInfo(pDisplay, VisualScreenMask, &templ, &n);
    const VisualID default_id = XVisualIDFromVisual(DefaultVisual(pDisplay, screen));
    const XVisualInfo *best[3] = {nullptr, nullptr, nullptr};
    // The default visual's record has to be known before use_as_cmap runs, since is_default
    // compares against it.
    for (int i = 0; i < n; ++i)
        if (list[i].visualid == default_id) gRux_DefaultVisualInfo = list[i];
    for (int i = 0; i < n; ++i) {
        // b refers to the array slot itself, so the assignment below replaces the group's best
        // visual so far.
        const XVisualInfo *&b = best[static_cast<int>(group_of(list[i].c_class))];
        b = better_visual(b, &list[i], giRootDepth, default_id);
    }
    const XVisualInfo *grey = best[0], *cmap = best[1], *rgb = best[2];

    if (rgb) {
        g_rgb_info = *rgb;
        gpRux_XRGBInfo = &g_rgb_info;
        gpRGBVisual = rgb->visual;
        giRuxScreenDepth = rgb->depth;
        rux_XInitRGB(gpRGBVisual);
        gRGBColormap = XCreateColormap(pDisplay, gRootWindow, gpRGBVisual, AllocNone);
        // With a 24-bit TrueColor visual, for example, a PseudoColor visual is ignored and the
        // colour-map globals are set from the RGB visual below. An RGB visual of 8 planes or fewer
        // leaves the colour-map visual in use.
        if (rgb->depth > 8) cmap = nullptr; /* the RGB visual serves colour-map windows too */
    }
    auto use_as_cmap = [&](const XVisualInfo *v) {
        gRux_XCMapInfo = *v;
        gpCMapVisual = v->visual;
        giRuxScreenDepth = std::max(giRuxScreenDepth, v->depth);
        // A window's colormap must belong to the same visual as the window, so only the default
        // visual can share the screen's default colormap.
        gColormap = is_default(v) ? DefaultColormap(pDisplay, screen)
                                  : XCreateColormap(pDisplay, gRootWindow, v->visual, AllocNone);
    };
    if (cmap) {
        verbose(cmap->c_class == StaticColor ? "\nColormap mode: using static color\n"
                                             : "\nColormap mode: using pseudo color\n");
        use_as_cmap(cmap);
        // A colormap with fewer cells than there are slots limits how many named colours are
        // requested.
        set_color_table(0, std::min(cmap->colormap_size, kNColors), gColormap);
    } else if (rgb) {
        gRux_XCMapInfo = *rgb;
        gpCMapVisual = gpRGBVisual;
        gColormap = gRGBColormap;
        // Only slots 0 to 57 are filled here; the step shared by all branches below continues at
        // 58 and runs to the end.
        set_color_table(0, 58, gColormap);
        copy_named_colors_to_table();
    } else if (grey) {
        // The last resort is a grey visual: slots 0 and 1 get the server's own black and white
        // pixels with components 0 and 255, and no named colours are requested for the slots
        // before 58.
        use_as_cmap(grey);
        gaiRux_XColor[0] = gBlackPixel;
        gaiRux_XColorRed[0] = gaiRux_XColorGreen[0] = gaiRux_XColorBlue[0] = 0;
        gaiRux_XColor[1] = gWhitePixel;
        gaiRux_XColorRed[1] = gaiRux_XColorGreen[1] = gaiRux_XColorBlue[1] = 255;
    }
    if (gpCMapVisual) {
        set_color_table(58, kNColors, gColormap);
        copy_named_colors_to_table();
    } else {
        rux_dbg_printf("rux_XFindVisuals: couldn't find color map visual!");
    }
    XFree(list);
}

/* Makes RGB-3D windows possible: a visual with a depth buffer and the
 * shared OpenGL context. Returns 1 on success. */
int rux_XUseRGB3DVisual() {
    XVisualInfo *chosen = nullptr;
    // An RGB visual deeper than 8 planes is taken over without asking GLX to choose; otherwise GLX
    // looks for a double-buffered visual first and a single-buffered one second.
    if (gpRux_XRGBInfo && gpRux_XRGBInfo->depth >= 9) {
        g_gl_info = *gpRux_XRGBInfo;
    } else {
        int double_buffered[] = {GLX_RGBA, GLX_DEPTH_SIZE, 16, GLX_DOUBLEBUFFER, None};
        int single_buffered[] = {GLX_RGBA, GLX_DEPTH_SIZE, 16, None};
        const int screen = DefaultScreen(pDisplay);
        int error_base = 0, event_base = 0;
        if (glXQueryExtension(pDisplay, &error_base, &event_base)) {
            chosen = glXChooseVisual(pDisplay, screen, double_buffered);
            if (!chosen) chosen = glXChooseVisual(pDisplay, screen, single_buffered);
        }
        if (!chosen) {
            rux_dbg_printf("\aNo RGB visual with depth buffer\n");
            return 0;
        }
        g_gl_info = *chosen;
        XFree(chosen);
    }
    const XVisualInfo &vi = g_gl_info;
    // Three zero masks mean that pixels do not split into red, green and blue parts. Such a visual
    // is accepted only when it is the screen's default.
    if (vi.red_mask == 0 && vi.green_mask == 0 && vi.blue_mask == 0 && !is_default(&vi)) return 0;
    XVisualInfo copy = vi;
    {
        // X errors arrive asynchronously, so a non-null context may still have been refused by the
        // server. caught() synchronises to find out, and the inner block restores the previous
        // handler before the result is judged.
        XErrorTrap trap;
        gsOGLContext = glXCreateContext(pDisplay, &copy, nullptr, True);
        if (trap.caught() && gsOGLContext) {
            glXDestroyContext(pDisplay, gsOGLContext);
            gsOGLContext = nullptr;
        }
    }
    if (!gsOGLContext) {
        rux_dbg_printf("\aNo RGB visual with depth buffer\n");
        return 0;
    }
    g_have_gl_info = true;
    // This must be worked out before gpRGBVisual is overwritten. If the visual is unchanged and
    // not the default, the colormap made in rux_XFindVisuals stays in use and no second one is
    // created.
    const bool same_visual = gpRGBVisual == vi.visual && gRGBColormap;
    g_rgb_info = vi;
    gpRux_XRGBInfo = &g_rgb_info;
    gpRGBVisual = vi.visual;
    if (!gRootWindow) gRootWindow = RootWindow(pDisplay, vi.screen);
    if (is_default(&vi))
        gRGBColormap = DefaultColormap(pDisplay, vi.screen);
    else if (!same_visual)
        gRGBColormap = XCreateColormap(pDisplay, gRootWindow, gpRGBVisual, AllocNone);
    if (vi.c_class == PseudoColor) init_rgb2pixel_table(gRGBColormap, vi.colormap_size);
    set_color_table(0, kNColors, gRGBColormap);
    return 1;
}

} // namespace

// The first candidate is taken whatever its depth. After that, with a root depth of 24, a 24-bit
// visual replaces a 16-bit one, while a 32-bit one does not replace the 24-bit one.
const XVisualInfo *better_visual(const XVisualInfo *best, const XVisualInfo *candidate,
                                 int root_depth, VisualID default_visual) {
    if (!best) return candidate;
    if (candidate->depth > best->depth && candidate->depth <= root_depth) return candidate;
    const bool best_is_default = best->visualid == default_visual;
    auto static_beats_dynamic = [&](int static_class, int dynamic_class) {
        return candidate->c_class == static_class && best->c_class == dynamic_class &&
               !best_is_default;
    };
    if (static_beats_dynamic(StaticColor, PseudoColor) ||
        static_beats_dynamic(TrueColor, DirectColor) || static_beats_dynamic(StaticGray, GrayScale))
        return candidate;
    return best;
}

void verbose(const char *format, ...) {
    if (!rux_verbose() || rux_nonlocal_entry) return;
    char text[512];
    va_list ap;
    va_start(ap, format);
    // Longer messages are cut to 511 characters. The finished text is printed through "%s" so that
    // percent signs in it are not interpreted again.
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    rux_fprintf(stderr, "%s", text);
}

int window_manager_kind(const char *value) {
    if (!value) return 1;
    // Only the part after the last slash counts, and case matters: "/usr/bin/mwm" gives 9, "kde"
    // gives 2, and "MWM" or a path ending in a slash gives 1.
    const char *slash = strrchr(value, '/');
    const char *last = slash ? slash + 1 : value;
    if (strcmp(last, "mwm") == 0) return 9;
    if (strcmp(last, "kde") == 0) return 2;
    return 1;
}

bool has_opengl_visual() { return g_have_gl_info; }

// The record is static storage of this module, so callers must not free it; it is null until an
// OpenGL context has been created.
const XVisualInfo *opengl_visual_info() { return g_have_gl_info ? &g_gl_info : nullptr; }

void find_border_and_titlebar_width(Window w0) {
    if (g_frame_measured || !pDisplay) return;
    // The flag is set before measuring, so even a failed measurement is not repeated for later
    // windows.
    g_frame_measured = true;
    /* The chain W0, W1 ... Wn up to the child of the root. */
    std::vector<Window> chain{w0};
    for (;;) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        // A failed query ends the climb, and the chain collected so far is used.
        if (!XQueryTree(pDisplay, chain.back(), &root, &parent, &children, &count)) break;
        if (children) XFree(children);
        if (parent == 0 || parent == root) break;
        chain.push_back(parent);
    }
    auto position = [](Window w, int *x, int *y) {
        Window root = 0;
        unsigned int width = 0, height = 0, border = 0, depth = 0;
        *x = *y = 0;
        // The coordinates are relative to the window's parent, so each call yields one level of
        // the nesting.
        XGetGeometry(pDisplay, w, &root, x, y, &width, &height, &border, &depth);
    };
    int x0 = 0, y0 = 0;
    position(w0, &x0, &y0);
    giXOffsetForOuterCorner = giYOffsetForOuterCorner = 0;
    const size_t n = chain.size() - 1;
    if (n == 0) {
        /* No window manager: the window sits on the root, there is no frame. */
        giRuxWdwBorderwidth = 0;
        giRuxWdwTitlebarwidth = 0;
    } else {
        int x = 0, y = 0;
        // Steps 0 and 1 both read W0 and add nothing; step k reads W(k-1), so the loop ends with
        // the position of the window directly inside the outermost frame. With W0 at (0,0) in W1
        // and W1 at (5,21) in W2, n is 2: the offsets become 5 and 21, the border 5 and the title
        // bar 21 - 5 = 16.
        for (size_t step = 0; step <= n; ++step) {
            position(chain[step < 2 ? 0 : step - 1], &x, &y);
            giXOffsetForOuterCorner += x - x0;
            giYOffsetForOuterCorner += y - y0;
        }
        giRuxWdwBorderwidth = x;
        giRuxWdwTitlebarwidth = y - x;
    }
    giWindowManager = window_manager_kind(getenv("WINDOWMANAGER"));
}

bool wait_for_window_event(Window w, int type, int timeout_ms, XEvent *event) {
    XEvent ev;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    // The awaited event may be the answer to requests still held or buffered here, so they are
    // sent before waiting.
    send_held_points();
    XFlush(pDisplay);
    for (;;) {
        // Only a matching event is removed; others stay queued in their order for the normal event
        // handling.
        if (XCheckTypedWindowEvent(pDisplay, w, type, &ev)) {
            if (event) *event = ev;
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        // The deadline is tested after the queue, so a timeout of 0 still looks once.
        if (left <= 0) return false;
        if (XPending(pDisplay)) {
            /* Other events are queued: look again after a short pause so
             * the server can deliver the one awaited. */
            pollfd pfd{ConnectionNumber(pDisplay), POLLIN, 0};
            poll(&pfd, 1, static_cast<int>(std::min<long long>(left, 5)));
            continue;
        }
        pollfd pfd{ConnectionNumber(pDisplay), POLLIN, 0};
        // Nothing is queued, so the wait may be longer, but the loop still looks again after at
        // most 50 ms.
        poll(&pfd, 1, static_cast<int>(std::min<long long>(left, 50)));
    }
}

} // namespace rux::win

using namespace rux::win;

extern "C" {

// Returns 1 at once when already initialised. After a failure to open the display g_initialised
// stays false, so a later call tries again.
int rux_init_X11(void) {
    if (g_initialised) return 1;
    rux_XFlush = rux_XFlush0;
    // Slots marked in aiColorSet keep the name already stored. The defaults must be in place
    // before rux_XFindVisuals allocates colours.
    for (int slot = 0; slot < kNColors; ++slot)
        if (!aiColorSet[slot])
            snprintf(apcColor[slot], RUX_COLOR_NAME_LEN, "%s", apcDefaultColor[slot]);
    // XInitThreads has to precede other Xlib calls; the static flag keeps it from being repeated
    // when an earlier attempt could not open the display.
    static bool threads_initialised = false;
    if (!threads_initialised) {
        if (!XInitThreads()) rux_dbg_printf("warning: no thread support for Xlib!\n");
        threads_initialised = true;
    }
    // A display set beforehand through rux_set_XDisplay is used as it is, and likewise a root
    // window set through rux_SetXRootWindow.
    if (!pDisplay) pDisplay = XOpenDisplay(nullptr);
    if (!pDisplay) {
        rux_dbg_printf("rux_init_X11: can't open display!\n");
        return 0;
    }
    const int screen = DefaultScreen(pDisplay);
    if (!gRootWindow) gRootWindow = RootWindow(pDisplay, screen);
    gBlackPixel = BlackPixel(pDisplay, screen);
    gWhitePixel = WhitePixel(pDisplay, screen);
    gaWindowList[1] = gRootWindow;
    {
        Window root = 0;
        int x = 0, y = 0;
        unsigned int width = 0, height = 0, border = 0, depth = 0;
        // The root window's real size replaces the preset screen size, and its depth must be known
        // before rux_XFindVisuals because it limits the choice in better_visual.
        XGetGeometry(pDisplay, gRootWindow, &root, &x, &y, &width, &height, &border, &depth);
        giRuxScreenDx = static_cast<int>(width);
        giRuxScreenDy = static_cast<int>(height);
        giRootDepth = static_cast<int>(depth);
    }
    rux_XFindVisuals();
    // The OpenGL step may have replaced gpRGBVisual, so the shifts and widths computed earlier are
    // renewed.
    if (rux_XUseRGB3DVisual()) rux_XInitRGB(gpRGBVisual);
    verbose("using visual 0x%lx for color map\n      visual 0x%lx for RGB \n",
            gpCMapVisual ? XVisualIDFromVisual(gpCMapVisual) : 0ul,
            gpRGBVisual ? XVisualIDFromVisual(gpRGBVisual) : 0ul);
    // The ramp is built in gColormap, so it has to wait until the visuals are chosen.
    if (gpCMapVisual) set_up_grayramp();
    gpSizeHints = XAllocSizeHints();
    for (XSetWindowAttributes *a : {&gCMapAttributes, &gRGBAttributes}) {
        a->backing_store = Always;
        // On a resize the server keeps the old contents attached to the lower left corner.
        a->win_gravity = SouthWestGravity;
        a->override_redirect = False;
    }
    rux_XC_normal = XCreateFontCursor(pDisplay, XC_top_left_arrow);
    rux_XC_watch = XCreateFontCursor(pDisplay, XC_watch);
    rux_XC_xterm = XCreateFontCursor(pDisplay, XC_xterm);
    rux_XC_circle = XCreateFontCursor(pDisplay, XC_circle);
    rux_XC_X_cursor = XCreateFontCursor(pDisplay, XC_X_cursor);
    // With PointerRoot the keyboard follows the pointer: keys go to whichever top-level window it
    // is in.
    XSetInputFocus(pDisplay, PointerRoot, RevertToPointerRoot, CurrentTime);
    g_initialised = true;
    verbose("Screen is %d x %d, %d bit deep\n", giRuxScreenDx, giRuxScreenDy, giRuxScreenDepth);
    rux_read_syntaxfile("~/.ruxsyntaxcolors");
    return 1;
}

int rux_XWindow_border_width(int n) {
    const int old = giRuxWdwBorderwidth;
    giRuxWdwBorderwidth = n;
    return old;
}

int rux_XWindow_titlebar_width(int n) {
    const int old = giRuxWdwTitlebarwidth;
    giRuxWdwTitlebarwidth = n;
    return old;
}

/* The text is rewritten only when the new one fits in the old one's place:
 * the caller's buffer may hold no more than the text it passed. */
void rux_shift_by_corner_distance(char *geometry) {
    // With a border of 5 and a title bar of 16, "300x200+100+80" becomes "300x200+95+59".
    // "300x200+0+0" would become "300x200+-5+-21", which is longer than the original, so it stays
    // unchanged.
    if (!geometry) return;
    long v[4];
    const char *p = geometry;
    // The final '\0' makes the text end right after the fourth number; anything trailing leaves
    // the geometry untouched.
    const char separators[4] = {'x', '+', '+', '\0'};
    for (int i = 0; i < 4; ++i) {
        char *end = nullptr;
        // strtol sets errno only on failure, so an old ERANGE must be cleared first.
        errno = 0;
        v[i] = strtol(p, &end, 10);
        if (end == p || errno == ERANGE || v[i] < INT_MIN || v[i] > INT_MAX) return;
        if (*end != separators[i]) return;
        p = end + (i < 3 ? 1 : 0);
    }
    // The subtraction is done in long long so that values near INT_MIN cannot overflow before the
    // range check.
    const long long x = static_cast<long long>(v[2]) - giRuxWdwBorderwidth;
    const long long y = static_cast<long long>(v[3]) - giRuxWdwBorderwidth - giRuxWdwTitlebarwidth;
    if (x < INT_MIN || x > INT_MAX || y < INT_MIN || y > INT_MAX) return;
    char text[64];
    const int len = snprintf(text, sizeof text, "%ldx%ld+%lld+%lld", v[0], v[1], x, y);
    if (len < 0 || static_cast<size_t>(len) > strlen(geometry)) return;
    memcpy(geometry, text, static_cast<size_t>(len) + 1);
}

Display *rux_XDisplay(void) { return pDisplay; }
// Only the pointer changes; the root window, visuals and colormaps are not derived anew, so this
// has its full effect only before rux_init_X11.
void rux_set_XDisplay(Display *display) { pDisplay = display; }
unsigned long rux_Rootwindow(void) { return gRootWindow; }
void rux_SetXRootWindow(unsigned long window) { gRootWindow = window; }
unsigned long rux_XBlackpixel(void) { return gBlackPixel; }
unsigned long rux_XWhitepixel(void) { return gWhitePixel; }
Visual *rux_XCMapVisual(void) { return gpCMapVisual; }
Visual *rux_XRGBVisual(void) { return gpRGBVisual; }
// Callers get the address of the variable, so they also see later changes of the current context.
GC *rux_XGC(void) { return &gGC; }
int rux_XRGB_depth(void) { return gpRux_XRGBInfo ? gpRux_XRGBInfo->depth : 0; }
unsigned long rux_XRGB_colormap(void) { return gRGBColormap; }
int rux_XCMap_depth(void) { return gRux_XCMapInfo.depth; }
unsigned long rux_XCMap_colormap(void) { return gColormap; }

// Held points go first so that the flush carries them too.
void rux_XFlush0(void) {
    send_held_points();
    if (pDisplay) XFlush(pDisplay);
}

void rux_XSync0(void) {
    // As an X round trip, this waits until the server has processed everything sent; events
    // already queued are kept.
    send_held_points();
    if (pDisplay) XSync(pDisplay, False);
}

void rux_XSync(void) {
    send_held_points();
    // Unlike rux_XSync0, this discards every event in the queue.
    if (pDisplay) XSync(pDisplay, True);
}

/* Entries kept for programs written against the older graphics interface. */
void rux_singlebuffer(void) {}
void rux_doublebuffer(void) {}
void rux_swapbuffers(void) {}
void rux_frontbuffer(void) {}
void rux_backbuffer(void) {}
void rux_gconfig(void) {}
void set_colormap(void) {}
void rux_readsource(void) {}

} // extern "C"

namespace rux::win {

namespace {
// The count only grows and is never reset; each trap compares it with the value saved at its
// start. An error caught by an inner trap therefore also counts for the trap around it.
int g_trapped_errors = 0;

int record_error(Display *, XErrorEvent *) {
    ++g_trapped_errors;
    return 0;
}
} // namespace

XErrorTrap::XErrorTrap()
    : previous_(XSetErrorHandler(record_error)), saved_count_(g_trapped_errors) {}

XErrorTrap::~XErrorTrap() {
    // Errors of requests made under the trap may still be on their way; they must reach
    // record_error before the previous handler returns.
    if (pDisplay) XSync(pDisplay, False);
    XSetErrorHandler(previous_);
}

// The count is not reset, so once an error has come, further calls on the same trap keep returning
// true.
bool XErrorTrap::caught() {
    if (pDisplay) XSync(pDisplay, False);
    return g_trapped_errors != saved_count_;
}

} // namespace rux::win
