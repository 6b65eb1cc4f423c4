/* Dragging icons and wires with the pointer: the rubber line of a new
 * wire, the frames of a dragged icon and of the selected group, the placing
 * of a dropped icon with the selection moved by the same delta, and the
 * removal of an icon together with its wires.
 *
 * Frames and rubber lines are drawn in exclusive-or mode, so drawing one
 * twice erases it; the loops poll the pointer and sleep a millisecond
 * between reads that found nothing new. */
#include <time.h>

#include <cmath>
#include <vector>

#include "circuit_files/circuit_files.h"
#include "editor.h"
#include "pointer/icon_moves.h"
#include "icons/icon_operations.h"
#include "icons/icons.h"
#include "program/main_loop.h"
#include "wires/wire_editor.h"
#include "wires/wires.h"

namespace {

constexpr float kIcon = VYR_ICON_SIZE;

// A negative window number means the window is not open, and it is skipped.
void set_drag_cursors(int shape) {
    for (int r : {VYR_CIRCUIT_ROW, VYR_MODULE_ROW})
        if (gasIconWdw[r].window >= 0) rux_set_cursor(gasIconWdw[r].window, shape);
}

void flush() {
    if (rux_XFlush) rux_XFlush();
}

float on_pixel_grid(float v, float scale) { return static_cast<float>(std::rint(v * scale) / scale); }

// The order is least x, greatest x, least y, greatest y. The box must already hold a point, which
// set_box provides.
void grow_box(float box[4], float x, float y) {
    if (x < box[0]) box[0] = x;
    if (x > box[1]) box[1] = x;
    if (y < box[2]) box[2] = y;
    if (y > box[3]) box[3] = y;
}

void set_box(float box[4], float x, float y) { box[0] = box[1] = x, box[2] = box[3] = y; }

/* Moves an icon and its unit to the end of their queues and lets the host
 * sort the icon into its place. */
void requeue(unitptr icon, unitptr host) {
    // RepositionLastIcon works on the last icon, so the icon has to be moved to the end first. Its
    // unit moves along to keep both queues in the same order.
    VyrQueueAtEnd(icon);
    VyrQueueAtEnd(VyrUnitOfIcon(icon));
    RepositionLastIcon(host);
}

// The lower bound is applied last and wins: in an area smaller than an icon the result is 0. With
// an icon side of 80 and a limit of 500, 450 becomes 420.
float clamp_to(float v, float limit) {
    if (v + kIcon > limit) v = limit - kIcon;
    if (v < 0) v = 0;
    return v;
}

} // namespace

namespace vyr {

// Only icons in the container shown in the modules window are shortened; others give 0.
float icon_squeeze(unitptr icon) {
    if (!icon || !icon->host || icon->host != gasIconWdw[VYR_MODULE_ROW].icon) return 0;
    return std::trunc(static_cast<float>(giVyrSqueezeDy) * gfRuxCurrentFontDy);
}

void pause_a_moment() {
    const timespec ms = {0, 1000000};
    nanosleep(&ms, nullptr);
}

VyrIconWdw_ *read_pointer(int *x, int *y, int buttons[3]) {
    // The -1 marks buttons that getIconWdw did not fill in, which is how a pointer outside the
    // editor windows is told apart from one with no button down.
    buttons[0] = buttons[1] = buttons[2] = -1;
    VyrIconWdw_ *row = getIconWdw(x, y, buttons);
    if (buttons[0] == -1) { /* no editor window under the pointer */
        buttons[0] = buttons[1] = buttons[2] = 0;
        getMouseState(x, y, buttons);
    }
    return row;
}

} // namespace vyr

extern "C" {

// Blocks until the button is released and leaves the last pointer position in *x and *y. When the
// field has no position or the button is out of range, both keep their old values.
void stretchWireFrom(unitptr icon, field *f, int button, int *x, int *y) {
    float fx = 0, fy = 0;
    if (!getFieldPos(icon, f, &fx, &fy) || button < 0 || button > 2) return;
    const float x0 = fx, y0 = fy;
    *x = static_cast<int>(fx), *y = static_cast<int>(fy);
    // The end point is read through x and y at each call. A line must therefore be erased before
    // they change, or the second drawing would miss the first.
    auto line = [&] { VyrDrawLine(x0, y0, static_cast<float>(*x), static_cast<float>(*y), 13); };
    rux_inverse(1);
    line();
    flush();
    int buttons[3] = {0, 0, 0};
    // The button counts as held at the start, so the pointer is read at least once.
    buttons[button] = 1;
    while (buttons[button]) {
        int nx = *x, ny = *y;
        getMouseState(&nx, &ny, buttons);
        if (nx == *x && ny == *y) {
            vyr::pause_a_moment();
            continue;
        }
        line();
        *x = nx, *y = ny;
        line();
        flush();
    }
    // Erases the last line while exclusive-or mode is still on.
    line();
    flush();
    rux_inverse(0);
}

void draw_icon_group(float dx, float dy, float w, float h, int line_width, int colour, unitptr icon) {
    if (!icon || !icon->host) return;
    // The walk ends at the first unit that is not an icon, so it relies on the icons standing at
    // the head of the queue.
    for (unitptr u = icon->host->first; u && isIconUnit(u); u = u->succ) {
        // The dragged icon is left out because the caller draws its frame.
        if (u == icon || !isSelected(u)) continue;
        float x = 0, y = 0;
        VyrGetIconPos(&x, &y, u);
        x = on_pixel_grid(x + dx, gfVyrXScale);
        y = on_pixel_grid(y + dy, gfVyrYScale);
        VyrDrawFrame(x, y, x + w, y + h, line_width, colour);
    }
}

// Runs until the button is released. *x and *y then hold the drop position, the two boxes the
// positions passed in each window, and *old_x and *old_y the icon's former place. The caller takes
// the drop window from gpsCurrentIconWdw.
void VyrDragIcon(int mx, int my, float *x, float *y, float *old_x, float *old_y, float off_x,
                 float off_y, float w, float h, float modules_box[4], float circuit_box[4],
                 VyrIconWdw_ *start_window, unitptr icon) {
    VyrIconWdw_ *const circuit = &gasIconWdw[VYR_CIRCUIT_ROW], *const modules = &gasIconWdw[VYR_MODULE_ROW];
    const float s = vyr::icon_squeeze(icon);
    const int c = 13;
    const float fh = h - s;
    auto frame = [&](float fx, float fy) { VyrDrawFrame(fx, fy, fx + w, fy + fh, 1, c); };

    if (gpsCurrentIconWdw == modules) set_drag_cursors(-5);
    rux_inverse(1);
    frame(*x, *y);
    flush();

    const float ix = std::trunc(VyrIconX(icon)), iy = std::trunc(VyrIconY(icon));
    bool circuit_seen = false, modules_seen = false;
    /* what the last turn drew, to be erased where it was drawn */
    bool drawn = false, group_drawn = false;
    int drawn_window = -1;
    float drawn_x = 0, drawn_y = 0, group_dx = 0, group_dy = 0;
    int px = mx, py = my;
    VyrIconWdw_ *last_row = gpsCurrentIconWdw;
    for (;;) {
        // The first time a window becomes current, its box is restarted at the icon's own
        // position, replacing what the caller put there. Later turns only widen it.
        if (gpsCurrentIconWdw == circuit && !circuit_seen) {
            circuit_seen = true;
            set_box(circuit_box, ix, iy);
            *old_x = ix, *old_y = iy;
        } else if (gpsCurrentIconWdw == modules && !modules_seen) {
            modules_seen = true;
            set_box(modules_box, ix, iy);
        }
        int nx = px, ny = py, buttons[3] = {0, 0, 0};
        VyrIconWdw_ *row = vyr::read_pointer(&nx, &ny, buttons);
        // A change of window counts as movement even when the coordinates happen to be equal.
        if (nx != px || ny != py || row != last_row) {
            if (drawn) {
                // The pointer may have crossed into another window since the last turn. The old
                // frames vanish only if they are drawn again in their own window at the same
                // coordinates.
                vyr::KeepWindow keep(drawn_window);
                frame(drawn_x, drawn_y);
                if (group_drawn) draw_icon_group(group_dx, group_dy, w, fh, 1, c, icon);
            }
            drawn_x = off_x + static_cast<float>(nx), drawn_y = off_y + static_cast<float>(ny);
            drawn_window = rux_winget();
            frame(drawn_x, drawn_y);
            // The selected group follows only while a drag that began in the circuit window is
            // over it.
            group_drawn = row == circuit && start_window == circuit;
            // Measured from the press, not from the last turn: pressed at (100, 100) with the
            // pointer at (130, 90), the group is shifted by (30, -10).
            group_dx = static_cast<float>(nx - mx), group_dy = static_cast<float>(ny - my);
            if (group_drawn) draw_icon_group(group_dx, group_dy, w, fh, 1, c, icon);
            drawn = true;
            flush();
        } else {
            vyr::pause_a_moment();
        }
        px = nx, py = ny, last_row = row;
        *x = off_x + static_cast<float>(nx), *y = off_y + static_cast<float>(ny);
        if (row == circuit) grow_box(circuit_box, *x, *y);
        else if (row == modules) grow_box(modules_box, *x, *y);
        // Tested last, so the position read together with the release still counts for the drop.
        if (!buttons[giVyrBut1]) break;
    }
    rux_inverse(0);
    set_drag_cursors(-1);
    flush();
}

// Returns nonzero when other members of the selection moved too, which tells the caller to redraw
// the whole window.
int VyrRepositionIcons(float x, float y, VyrIconWdw_ *window, unitptr icon) {
    if (!isIconUnit(icon) || !icon->host) return 0;
    unitptr host = icon->host;
    const float ox = std::trunc(VyrIconX(icon)), oy = std::trunc(VyrIconY(icon));
    VyrSetIconXY(icon, x, y);
    snapIcon(icon);
    // The delta is taken after snapping, so the group moves exactly as far as the icon did. An
    // icon at 100 dropped at 137 that snaps to 140 gives 40, not 37.
    const float dx = std::trunc(VyrIconX(icon) - ox), dy = std::trunc(VyrIconY(icon) - oy);
    requeue(icon, host);
    VyrIconWdw_ *circuit = &gasIconWdw[VYR_CIRCUIT_ROW];
    if (gpsCurrentIconWdw != circuit || window != circuit) return 0;
    return VyrTranslateSubcircuit(dx, dy, static_cast<float>(circuit->width),
                                  static_cast<float>(circuit->height), icon, host);
}

int VyrTranslateSubcircuit(float dx, float dy, float width, float height, unitptr except,
                           unitptr container) {
    if ((dx == 0 && dy == 0) || !container) return 0;
    int moved = 0;
    for (unitptr u = container->first; u; u = u->succ) {
        if (isWireUnit(u)) move_wire(u, dx, dy);
        else if (gpVyrIsNoteUnit && gpVyrIsNoteUnit(u))
            moved |= VyrTranslateSelectedAnnotations(dx, dy, width, height, u);
    }
    // Requeuing changes the queue that is being walked, so the selected icons are collected before
    // the first one moves.
    std::vector<unitptr> selected;
    selected.reserve(static_cast<size_t>(getNumIconsInQueue(container)));
    for (unitptr u = container->first; u; u = u->succ)
        if (isIconUnit(u) && isSelected(u)) selected.push_back(u);
    /* from the last: each goes behind the others, so icons that end up on
     * one place stand in the reverse of their former order */
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        unitptr icon = *it;
        // This icon was already placed by the caller and would otherwise move twice.
        if (icon == except) continue;
        // Each icon is held inside the area by itself, so distances can shrink at the border:
        // icons at 10 and 50 moved by -30 go to 0 and 20 before snapping.
        VyrSetIconXY(icon, clamp_to(VyrIconX(icon) + dx, width), clamp_to(VyrIconY(icon) + dy, height));
        snapIcon(icon);
        requeue(icon, container);
        moved |= 1;
    }
    return moved;
}

int VyrRemoveIconWithWires(unitptr icon) {
    if (!icon) return 0;
    unitptr selected_wire = guSelectedWire;
    // The search restarts at the head after each removal, because the removed wire's succ can no
    // longer be followed. It ends with a pass that finds no wire on the icon.
    for (bool found = true; found && icon->host;) {
        found = false;
        for (unitptr w = icon->host->first; w; w = w->succ)
            if (isWireUnit(w) && VyrWireConnectedToIcon(w, icon)) {
                remove_unit(w);
                found = true;
                break;
            }
    }
    RemoveUnit(icon);
    // If the selected wire was among those removed, the wire window is refreshed. The saved
    // pointer is only tested for null, as its unit may be gone.
    if (selected_wire && !guSelectedWire) VyrEditWire(gasIconWdw[VYR_WIRE_ROW].icon, 1);
    return 0;
}

} // extern "C"
