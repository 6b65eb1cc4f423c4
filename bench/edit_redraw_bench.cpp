/* Moving one icon in a large circuit and redrawing what the move touched,
 * under a private Xvfb, beside a plain Xlib loop that draws the same.
 *
 * The circuit: 1,000 icons on a grid and 2,000 wires, two out of each
 * icon (to its right neighbour and to the icon below it, wrapping round).
 * One editor run moves an icon 40 units (right, then back left on the
 * next run), places it (VyrRepositionIcons) and redraws the touched area
 * (VyrRedrawAfterIconMove), then waits for the server (XSync). The loop,
 * on a connection and window of its own, clears the same area, draws the
 * icon boxes the editor redraws there and every wire as one polyline of 11
 * segments, with the window layer's line width of one pixel, and waits
 * for the server. editor_ms and xlib_ms are the times
 * per run; ratio is the editor's over the loop's. */
#include "rux_x11.h" /* Xlib first: its macros must not meet the C++ headers */

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bench_support.h"
#include "editor.h"
#include "icons/icon_geometry.h"
#include "pointer/icon_moves.h"
#include "icons/icons.h"
#include "private_xvfb.h"
#include "rux_all.h"
#include "wires/wires.h"

namespace {

constexpr int kIcons = 1000, kColumns = 40;
constexpr float kStepX = 62, kStepY = 80, kMove = 40;
constexpr int kW = 2500, kH = 2000; /* world units */
constexpr float kScale = 0.5f;      /* pixels per world unit */
constexpr int kPixW = static_cast<int>(kW * kScale), kPixH = static_cast<int>(kH * kScale);

struct World {
    unitptr container = nullptr, box = nullptr;
    std::vector<unitptr> icons;
    int window = -1;
    Display *xlib = nullptr; /* the loop's own connection */
    Window xlib_window = 0;
    GC gc = nullptr;
    bool ok = false;
};

World &world() {
    static World w = [] {
        World made;
        if (!bench::start_private_xvfb()) return made;
        init_rux();
        if (!rux_init_X11()) return made;
        gfVyrXScale = gfVyrYScale = kScale;
        giPrefSnap = 5;
        made.window = open_window(10, 10, kPixW, kPixH, "edit_redraw");
        if (made.window < 0) return made;
        guIconRoot = void_unit(0, 0, ROOT);
        made.container = void_unit(0, 0, ROOT);
        made.box = icon_unit(0, 0, nullptr, nullptr, nullptr, made.container, guIconRoot);
        const char *in[] = {"s1", "s1"}, *out[] = {"s1", "s1"};
        for (int k = 0; k < kIcons; ++k) {
            unitptr u = primitive_unit3(2, in, 2, out, made.container);
            const int x = static_cast<int>(static_cast<float>(k % kColumns) * kStepX);
            const int y = static_cast<int>(static_cast<float>(k / kColumns) * kStepY);
            made.icons.push_back(icon_unit(x, y, nullptr, nullptr, nullptr, u, made.box));
        }
        for (int k = 0; k < kIcons; ++k) {
            unitptr a = made.icons[static_cast<size_t>(k)];
            unitptr right = made.icons[static_cast<size_t>((k + 1) % kIcons)];
            unitptr below = made.icons[static_cast<size_t>((k + kColumns) % kIcons)];
            wire_unit(a, right, VyrUnitOfIcon(a)->out[0], VyrUnitOfIcon(right)->inp[0], 0, -1, made.box);
            wire_unit(a, below, VyrUnitOfIcon(a)->out[1], VyrUnitOfIcon(below)->inp[1], 0, -1, made.box);
        }
        VyrIconWdw_ &row = gasIconWdw[VYR_CIRCUIT_ROW];
        row.window = made.window, row.visible = 1, row.icon = made.box;
        row.width = kW, row.height = kH, row.background = 13;
        gpsCurrentIconWdw = &row;
        VyrRedrawIconWdw(&row);
        rux_XSync0();

        made.xlib = XOpenDisplay(nullptr);
        if (!made.xlib) return made;
        const int screen = DefaultScreen(made.xlib);
        made.xlib_window = XCreateSimpleWindow(made.xlib, RootWindow(made.xlib, screen), 20, 20, kPixW,
                                               kPixH, 0, BlackPixel(made.xlib, screen),
                                               WhitePixel(made.xlib, screen));
        XMapWindow(made.xlib, made.xlib_window);
        /* lines one pixel wide, as the window layer draws them */
        XGCValues values{};
        values.line_width = 1;
        made.gc = XCreateGC(made.xlib, made.xlib_window, GCLineWidth, &values);
        XSync(made.xlib, False);
        made.ok = true;
        return made;
    }();
    return w;
}

int pixel_x(float x) { return static_cast<int>(x * kScale); }
int pixel_y(float y) { return kPixH - 1 - static_cast<int>(y * kScale); }

/* What the loop draws: the area, its icon boxes and every wire's points. */
struct Scene {
    XRectangle area{};
    std::vector<XRectangle> boxes;
    std::vector<std::vector<XPoint>> wires;
};

Scene scene_of(World &w, unitptr moved, float ox, float oy, float nx, float ny) {
    Scene s;
    const float box[4] = {std::min(ox, nx), std::max(ox, nx), std::min(oy, ny), std::max(oy, ny)};
    const int x0 = pixel_x(box[0] - 20), x1 = pixel_x(box[1] + 100);
    const int top = pixel_y(box[3] + 100), bottom = pixel_y(box[2] - 20);
    s.area = {static_cast<short>(x0), static_cast<short>(top), static_cast<unsigned short>(x1 - x0),
              static_cast<unsigned short>(bottom - top)};
    for (unitptr u : w.icons) {
        const float x = VyrIconX(u), y = VyrIconY(u);
        if (u != moved && (x < box[0] - 100 || x > box[1] + 100 || y < box[2] - 100 || y > box[3] + 100))
            continue;
        s.boxes.push_back({static_cast<short>(pixel_x(x)), static_cast<short>(pixel_y(y + 80)),
                           static_cast<unsigned short>(pixel_x(80)), static_cast<unsigned short>(pixel_x(80))});
    }
    for (unitptr u = w.box->first; u; u = u->succ) {
        float sx, sy, dx, dy;
        VyrWire_ *r = nullptr;
        if (!vyr::wire_ends(u, &sx, &sy, &dx, &dy, &r) || !r->shape) continue;
        vyr::Point p[12];
        vyr::wire_points(sx, sy, dx, dy, r->shape, vyr::wire_corner_cut(kScale), p);
        std::vector<XPoint> line;
        for (const vyr::Point &q : p) line.push_back({static_cast<short>(pixel_x(q.x)), static_cast<short>(pixel_y(q.y))});
        s.wires.push_back(std::move(line));
    }
    return s;
}

void draw_scene(World &w, const Scene &s) {
    const int screen = DefaultScreen(w.xlib);
    const unsigned long black = BlackPixel(w.xlib, screen), white = WhitePixel(w.xlib, screen);
    XSetForeground(w.xlib, w.gc, white);
    XFillRectangle(w.xlib, w.xlib_window, w.gc, s.area.x, s.area.y, s.area.width, s.area.height);
    for (const XRectangle &b : s.boxes) {
        XSetForeground(w.xlib, w.gc, white);
        XFillRectangle(w.xlib, w.xlib_window, w.gc, b.x, b.y, b.width, b.height);
        XSetForeground(w.xlib, w.gc, black);
        XDrawRectangle(w.xlib, w.xlib_window, w.gc, b.x, b.y, b.width, b.height);
    }
    XSetForeground(w.xlib, w.gc, black);
    for (const std::vector<XPoint> &line : s.wires)
        XDrawLines(w.xlib, w.xlib_window, w.gc, const_cast<XPoint *>(line.data()),
                   static_cast<int>(line.size()), CoordModeOrigin);
    XSync(w.xlib, False);
}

void BM_MoveAndRedrawOverXlibLoop(benchmark::State &state) {
    World &w = world();
    if (!w.ok) {
        state.SkipWithError("no Xvfb or no window");
        return;
    }
    unitptr icon = w.icons[kIcons / 2 + kColumns / 2];
    VyrIconWdw_ *row = &gasIconWdw[VYR_CIRCUIT_ROW];
    const float x0 = VyrIconX(icon), y0 = VyrIconY(icon);
    const Scene scene = scene_of(w, icon, x0, y0, x0 + kMove, y0);
    float direction = 1;
    const bench::Turns t = bench::in_turn(
        state,
        [&] {
            const float ox = std::trunc(VyrIconX(icon)), oy = std::trunc(VyrIconY(icon));
            gpsCurrentIconWdw = row;
            VyrRepositionIcons(ox + direction * kMove, oy, row, icon);
            const float nx = std::trunc(VyrIconX(icon)), ny = std::trunc(VyrIconY(icon));
            const float box[4] = {std::min(ox, nx), std::max(ox, nx), std::min(oy, ny), std::max(oy, ny)};
            VyrRedrawAfterIconMove(icon, ox, oy, box, VYR_CIRCUIT_ROW);
            rux_XSync0();
            direction = -direction;
        },
        [&] { draw_scene(w, scene); });
    state.counters["editor_ms"] = t.total_a() / static_cast<double>(state.iterations()) / 1e6;
    state.counters["xlib_ms"] = t.total_b() / static_cast<double>(state.iterations()) / 1e6;
    state.counters["ratio"] = bench::ratio(t.total_a(), t.total_b());
    state.counters["boxes"] = static_cast<double>(scene.boxes.size());
    state.counters["wires"] = static_cast<double>(scene.wires.size());
}
BENCHMARK(BM_MoveAndRedrawOverXlibLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
