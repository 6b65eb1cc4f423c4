/* Held points: single-pixel marks a stepping plot draws are kept and sent as one point request per colour, at most a frame's time late.
 *
 * A window drawn with backing store costs the server far more per drawing
 * request than per point, so a plot that draws a few points of different
 * colours each step is better served by a few long requests than by many
 * short ones. A point is held only where sending it later gives the same
 * pixels: a plain copy into the window itself, all planes, no clipping.
 * Held points of different colours never share a pixel (a clash sends what
 * is held first), so the order they go out in does not matter. They go out
 * before anything else is drawn, copied, read or flushed, when a window is
 * destroyed (dropped then), at the end of a step that came kHoldNs or more
 * after the step before (slow steps show each step as it is drawn), and at
 * the latest kHoldNs after the first of them was held, at the end of the
 * step that notices it. */
#include <X11/Xlib.h>

#include <cstdint>
#include <ctime>
#include <unordered_map>
#include <vector>

#include "drawing_internal.h"

namespace rux::win {

namespace {

constexpr int64_t kHoldNs = 20'000'000; /* the longest a point waits to be sent */
constexpr size_t kMostHeld = 16384;     /* points held at most before they go out */

/* The points of one colour. */
struct Group {
    unsigned long pixel;
    std::vector<XPoint> points;
};

struct Held {
    Display *display = nullptr;
    Window window = 0;
    GC pen = nullptr; /* a context of our own: only its colour ever changes */
    int pen_depth = 0;
    std::vector<Group> groups;
    std::unordered_map<uint32_t, size_t> at; /* pixel position -> its group */
    size_t count = 0;
    int64_t since = 0;      /* when the oldest held point came */
    int64_t last_check = 0; /* the end of the step before */
    std::vector<GC> clipped; /* window contexts given a clip rectangle */
};

Held &held() {
    static Held h;
    return h;
}

int64_t now_ns() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

uint32_t key(XPoint p) {
    return static_cast<uint32_t>(static_cast<uint16_t>(p.x)) << 16 | static_cast<uint16_t>(p.y);
}

void forget(Held &h) {
    for (Group &g : h.groups) g.points.clear();
    h.groups.clear();
    h.at.clear();
    h.count = 0;
    h.window = 0;
}

bool is_clipped(const Held &h, GC gc) {
    for (GC c : h.clipped)
        if (c == gc) return true;
    return false;
}

} // namespace

bool gHoldPoints = true;

bool hold_point(float x, float y) {
    Held &h = held();
    if (!gHoldPoints) return false;
    /* not can_draw(): that sends what is held */
    if (fpPostscript || !pDisplay || !gpRuxWdw || !gGC || !gCurrentDrawable ||
        gCurrentDrawable != gpRuxWdw->window)
        return false;
    if (is_clipped(h, gGC)) return false;
    XGCValues v{};
    if (!XGetGCValues(pDisplay, gGC, GCFunction | GCPlaneMask | GCForeground, &v)) return false;
    if (v.function != GXcopy || v.plane_mask != AllPlanes) return false;
    if (h.count && (h.display != pDisplay || h.window != gCurrentDrawable)) send_held_points();
    if (!h.pen || h.display != pDisplay || h.pen_depth != gpRuxWdw->depth) {
        /* a context serves drawables of its own depth only */
        if (h.pen && h.display == pDisplay) XFreeGC(pDisplay, h.pen);
        XGCValues pen{};
        pen.graphics_exposures = False;
        h.pen = XCreateGC(pDisplay, gCurrentDrawable, GCGraphicsExposures, &pen);
        h.display = pDisplay;
        h.pen_depth = gpRuxWdw->depth;
        if (!h.pen) return false;
    }
    const XPoint p = world_point(x, y);
    const uint32_t k = key(p);
    auto found = h.at.find(k);
    if (found != h.at.end()) {
        if (h.groups[found->second].pixel == v.foreground) return true; /* lit already */
        send_held_points();
    }
    if (h.count == 0) {
        h.window = gCurrentDrawable;
        h.since = now_ns();
    }
    size_t g = 0;
    while (g < h.groups.size() && h.groups[g].pixel != v.foreground) ++g;
    if (g == h.groups.size()) h.groups.push_back({v.foreground, {}});
    h.groups[g].points.push_back(p);
    h.at.emplace(k, g);
    if (++h.count >= kMostHeld) send_held_points();
    return true;
}

bool points_held() { return held().count != 0; }

void send_held_points() {
    Held &h = held();
    if (!h.count) return;
    for (Group &g : h.groups) {
        XSetForeground(h.display, h.pen, g.pixel);
        XDrawPoints(h.display, h.window, h.pen, g.points.data(), static_cast<int>(g.points.size()),
                    CoordModeOrigin);
    }
    forget(h);
}

bool send_held_points_when_due() {
    Held &h = held();
    const int64_t now = now_ns(), before = h.last_check;
    h.last_check = now;
    if (!h.count) return true;
    if (now - h.since < kHoldNs && now - before < kHoldNs) return false;
    send_held_points();
    return true;
}

void drop_held_points_of(unsigned long window) {
    Held &h = held();
    if (h.count && h.window == window) forget(h);
}

void note_clipping(GC gc, bool clipped) {
    Held &h = held();
    std::erase(h.clipped, gc);
    if (clipped) h.clipped.push_back(gc);
}

} // namespace rux::win
