/* The bottom menu: with the modules window off, a strip at the bottom of
 * the circuit window shows the current folder's icons, from which new
 * icons are dragged into the circuit.
 *
 * Closed, the strip is 0.02 of the window's height with two arrows; open,
 * 0.32. While it is shown, drawing in the circuit window is clipped to the
 * part above it, and whatever draws into the strip lifts the clip first
 * and restores it afterwards. */
#include <chrono>
#include <cmath>
#include <cstring>

#include "circuit_files/circuit_files.h"
#include "editor.h"
#include "folders/folders.h"
#include "pointer/icon_interaction.h"
#include "pointer/icon_moves.h"
#include "icons/icons.h"
#include "icon_install/install_icon.h"
#include "program/main_loop.h"
#include "folders/manual_pages.h"

extern "C" {

int giBottomMenuActive = 0, giStableMenu = 0, giPrepareDisable = 0;
// gfMenuHeight is a fraction of the window's height, not a pixel count. It changes together with
// giBottomMenuActive, because the hit test and the clip read the height while the redraw reads
// both.
float gfMenuHeight = 0.02f, gfDelayTime = 0.1f;

} // extern "C"

namespace {

constexpr float kClosedHeight = 0.02f, kOpenHeight = 0.32f;
constexpr int kByReferenceForbidden = 0x100; /* run-time flag: no by-reference instances */

using Clock = std::chrono::steady_clock;
Clock::time_point g_prepared_at{};

VyrIconWdw_ &circuit() { return gasIconWdw[VYR_CIRCUIT_ROW]; }
float W() { return static_cast<float>(circuit().width); }
float H() { return static_cast<float>(circuit().height); }

void flush() {
    if (rux_XFlush) rux_XFlush();
}

/* The icon's own place and the pointer's place relative to it. */
struct Hit {
    int dx, dy;
};

// Truncation is toward zero, so a pointer less than one unit left of the icon still gives dx = 0.
// The squeeze is added to y: pointer 50, icon at 40 and squeeze 5 give dy = 15.
Hit relative(int x, int y, unitptr icon) {
    const float s = vyr::icon_squeeze(icon);
    return {static_cast<int>(std::trunc(static_cast<float>(x) - VyrIconX(icon))),
            static_cast<int>(std::trunc(static_cast<float>(y) - VyrIconY(icon) + s))};
}

bool offers_help() {
    const char *letters = gasIconWdw[VYR_MODULE_ROW].popup;
    return letters && std::strchr(letters, '?');
}

VyrFolderRow_ *current_folder() {
    return giCurrentFolder >= 0 && giCurrentFolder < VYR_MAX_FOLDERS ? &gasFolders[giCurrentFolder] : nullptr;
}

/* The "=" button of a directory folder's icon: by reference or by copy. */
bool toggle_by_reference(unitptr icon) {
    VyrFolderRow_ *row = current_folder();
    VyrIcon_ *r = VyrIconRecord(icon);
    if (!row || !r || !isLoadableFolder(giCurrentFolder)) return false;
    if (r->class_name && is_compiled_unit(r->class_name, row->name)) return false;
    if (r->def && r->def->rt && (r->def->rt->flags & kByReferenceForbidden)) return false;
    // Reached once the refusals above have passed; a refusal returns false with the flag
    // unchanged, and VyrIconOp then goes on with its search.
    r->flags ^= VYR_ICON_BY_REF;
    vyr::KeepWindow keep(circuit().window);
    // The icon lies inside the strip, which the clip normally excludes, so the clip is lifted for
    // this one drawing.
    rux_no_clipping();
    vyr::draw_unit(icon);
    ClipRectangle();
    return true;
}

/* Follows the pointer with a frame of the folder icon until the selecting
 * button is released; 1 with the frame's corner in (x, y) when it ends over
 * the circuit above the menu, else -1. */
int drag_from_menu(int *x, int *y, int buttons[3], unitptr icon) {
    const float s = vyr::icon_squeeze(icon);
    const int colour = circuit().background;
    const float ix = VyrIconX(icon), iy = VyrIconY(icon);
    const int x0 = *x, y0 = *y;
    auto frame = [&](float fx, float fy) { VyrDrawFrame(fx, fy, fx + VYR_ICON_SIZE, fy + VYR_ICON_SIZE - s, 1, colour); };
    // In inverse mode, drawing the same frame a second time erases it. Each frame must therefore
    // be repeated with the same corner and in the same window, which is why drawn_window is
    // remembered while the pointer may move to another window.
    rux_inverse(1);
    rux_no_clipping();
    bool drawn = false;
    int drawn_window = -1;
    float fx = ix, fy = iy;
    int px = x0, py = y0;
    int held[3] = {buttons[0], buttons[1], buttons[2]};
    while (held[giVyrBut1]) {
        int nx = px, ny = py;
        vyr::read_pointer(&nx, &ny, held);
        if (nx == px && ny == py) {
            vyr::pause_a_moment();
            continue;
        }
        if (drawn) {
            vyr::KeepWindow keep(drawn_window);
            frame(fx, fy);
        }
        px = nx, py = ny;
        // The frame keeps the distance between the pointer and the icon at the press: icon at 10,
        // press at 15 and pointer now at 40 put the frame at 35.
        fx = ix + static_cast<float>(nx - x0), fy = iy + static_cast<float>(ny - y0);
        drawn_window = rux_winget();
        frame(fx, fy);
        drawn = true;
        flush();
    }
    /* the last frame goes too: a drop that makes nothing leaves no trace */
    if (drawn) {
        vyr::KeepWindow keep(drawn_window);
        frame(fx, fy);
        flush();
    }
    rux_inverse(0);
    int result = -1;
    // The frame's own y decides, not the pointer's. A press released without movement leaves fy at
    // the icon's place in the menu and so ends as -1, with x and y untouched.
    if (gpsCurrentIconWdw == &circuit() && !VyrIsInBottomMenuArea(fy)) {
        *x = static_cast<int>(std::trunc(fx)), *y = static_cast<int>(std::trunc(fy));
        result = 1;
    }
    ClipRectangle();
    return result;
}

} // namespace

extern "C" {

int VyrBottomMenuActive(void) { return giBottomMenuActive; }

// The strip's upper edge already belongs to the circuit: with H = 500 and the menu closed the edge
// is at 10, so 9 is inside and 11 is not.
int VyrIsInBottomMenuArea(float y) { return y < H() * gfMenuHeight ? 1 : 0; }

void ClipRectangle(void) {
    if (!vyr::row_on_screen(circuit())) return;
    vyr::KeepWindow keep(circuit().window);
    // The clip starts one pixel above the strip. With H = 500, a scale of 1 and the closed height,
    // the strip ends at 10 and drawing is allowed from 11 up to 500.
    rux_clip_rectangle(0, 1 + H() * gfMenuHeight * gfVyrYScale, W() * gfVyrXScale, H() * gfVyrYScale);
}

// x is the arrow's middle and y its lower edge. Size 10 at (10, 0) with scales of 1 gives s = 5
// and a box from (5, 1) to (15, 10).
void Arrow(int kind, float x, float y, float size) {
    const int s = static_cast<int>(size * gfVyrYScale / 2);
    const float px = x * gfVyrXScale;
    const int py = static_cast<int>(y * gfVyrYScale);
    rux_arrow(kind, static_cast<int>(px - static_cast<float>(s)), py + 1, static_cast<int>(px + static_cast<float>(s)),
              py + 2 * s, 10, 17, 16);
}

// Does not touch the clip: the caller must have lifted it, as VyrRedrawBottomMenu does, or arrows
// inside the strip are cut off.
void AddArrows(void) {
    if (!vyr::row_on_screen(circuit())) return;
    vyr::KeepWindow keep(circuit().window);
    const float a = kClosedHeight * H(), top = kOpenHeight * H();
    Arrow(3, a, top - a, a);
    Arrow(3, W() - a, top - a, a);
}

void EraseArrows(void) {
    if (!vyr::row_on_screen(circuit())) return;
    vyr::KeepWindow keep(circuit().window);
    const float a = kClosedHeight * H(), top = kOpenHeight * H();
    rux_no_clipping();
    rux_color(14);
    // Each rectangle reaches half an arrow to either side of its middle, plus one unit on the
    // right, to cover what AddArrows drew there.
    VyrRectf(0.5f * a, top - a, 1 + 1.5f * a, top - 1);
    VyrRectf(W() - 1.5f * a, top - a, W() - 0.5f * a + 1, top - 1);
    ClipRectangle();
}

void VyrRedrawBottomMenu(void) {
    if (!VyrNewGui() || !vyr::row_on_screen(circuit())) return;
    vyr::KeepWindow keep(circuit().window);
    rux_no_clipping();
    const float top = H() * gfMenuHeight;
    if (giBottomMenuActive) {
        // The tile covers the whole strip, so it has to come before the arrows and icons.
        VyrDrawTile(0, 0, W() - 1, top, 14, 16, 17);
        if (!giStableMenu) AddArrows();
        if (unitptr folder = gasIconWdw[VYR_MODULE_ROW].icon)
            for (unitptr u = folder->first; u; u = u->succ)
                if (isIconUnit(u)) vyr::draw_unit(u);
    } else {
        const float a = kClosedHeight * H();
        VyrDrawTile(1, 0, W() - 1, top, 13, 16, 17);
        Arrow(1, a, 0, a);
        Arrow(1, W() - a, 0, a);
    }
    ClipRectangle();
}

void VyrEnableBottomMenu(void) {
    if (giBottomMenuActive) return;
    giBottomMenuActive = 1;
    // Set before the redraw, which takes both the tile's height and the restored clip from it.
    gfMenuHeight = kOpenHeight;
    VyrRedrawBottomMenu();
    // Without a delay the pointer is moved along with the opening strip: H = 500 and a scale of 1
    // give 0.3 * 500 - 10 = 140. The 0.3 is the difference between the open and closed heights.
    if (gpsCurrentIconWdw == &circuit() && gfDelayTime == 0)
        rux_warp_pointer(0, static_cast<int>((0.3f * H() - 10) * gfVyrYScale));
}

void PrepareDisableBottomMenu(void) {
    // Calling this again restarts the delay that VyrDisableBottomMenu measures.
    g_prepared_at = Clock::now();
    giPrepareDisable = 1;
}

void VyrSetDelayTime(double seconds) { gfDelayTime = static_cast<float>(seconds); }

void VyrDisableBottomMenu(void) {
    if (!giBottomMenuActive) return;
    const std::chrono::duration<double> waited = Clock::now() - g_prepared_at;
    // Too early a call does nothing and is not remembered, so the caller has to call again. With a
    // delay of 0.1, a call after 0.05 seconds leaves the menu open and one after 0.12 closes it.
    if (!(waited.count() > static_cast<double>(gfDelayTime))) return;
    giPrepareDisable = giBottomMenuActive = giStableMenu = 0;
    gfMenuHeight = kClosedHeight;
    // The clip is widened to the closed height before the circuit is redrawn, so that the area the
    // open strip covered can be painted again.
    ClipRectangle();
    VyrRedrawIconWdw(&circuit());
    if (gfDelayTime == 0) rux_warp_pointer(0, -static_cast<int>((0.3f * H() - 5) * gfVyrYScale));
}

// Returns 1 for an icon dropped on the circuit, with *icon set and (x, y) at the frame's corner;
// -1 when the press was used up here, including a failed drag; 0 when nothing was done. An icon
// under the pointer is highlighted in all three cases.
int VyrIconOp(int *x, int *y, int buttons[3], unitptr *icon) {
    if (!x || !y || !buttons || !icon) return 0;
    *icon = nullptr;
    unitptr candidate = nullptr;
    int result = 0;
    unitptr folder = gasIconWdw[VYR_MODULE_ROW].icon;
    for (unitptr u = folder ? folder->first : nullptr; u; u = u->succ) {
        if (!isIconUnit(u)) continue;
        const Hit h = relative(*x, *y, u);
        if (!VyrSelectsIcon(h.dx, h.dy)) continue;
        candidate = u;
        if (selectsMove(h.dx, h.dy)) {
            // The drag works on copies, so the caller's position changes only after a successful
            // drop.
            int dx = *x, dy = *y;
            result = drag_from_menu(&dx, &dy, buttons, u);
            if (result == 1) *icon = u, *x = dx, *y = dy;
            break;
        }
        if (selectsMethod(5, h.dx, h.dy, buttons) && offers_help()) {
            ManPageForIcon(nullptr, u, current_folder());
            result = -1;
            break;
        }
        if (selectsMethod(6, h.dx, h.dy, buttons) && offers_help()) {
            VyrLoadExampleFor(u, current_folder());
            vyr::wait_for_no_button(); /* one press loads one example */
            result = -1;
            break;
        }
        if (selectsMethod(3, h.dx, h.dy, buttons) && toggle_by_reference(u)) {
            result = -1;
            break;
        }
    }
    // Highlights are redrawn only when the icon under the pointer changes; leaving all icons makes
    // candidate null and clears the old highlight.
    if (candidate != guHighlightedIcon) {
        if (guHighlightedIcon) VyrHighlightIcon(0, guHighlightedIcon);
        if (candidate) VyrHighlightIcon(1, candidate);
    }
    guHighlightedIcon = candidate;
    return result;
}

} // extern "C"
