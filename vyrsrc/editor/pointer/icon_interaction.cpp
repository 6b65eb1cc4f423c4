/* The adapt of icons: how each icon of the modules, clipboard and circuit
 * windows answers the mouse and keys, from the highlight under the pointer
 * to the gesture a press starts.
 *
 * The main loop hands an event to every icon of a window, the last first,
 * and then to the shown icon, which stands for the window background. Each
 * call reads the pointer afresh; a gesture that one icon takes over leaves
 * released buttons to the icons after it. */
#include "rux_x11.h" /* Xlib first: its macros must not meet the C++ headers */

#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "circuit_files/circuit_files.h"
#include "editor.h"
#include "folders/folders.h"
#include "icon_forms/icon_info.h"
#include "pointer/icon_interaction.h"
#include "pointer/icon_moves.h"
#include "icons/icons.h"
#include "icon_install/install_icon.h"
#include "program/main_loop.h"
#include "wires/operator_scopes.h"
#include "circuit_windows/popups.h"
#include "wires/wires.h"

extern "C" {

int giDisplayFieldInfo = 0;
int gaiShiftKeys[2] = {XK_Shift_L, XK_Shift_R};

} // extern "C"

namespace vyr {

bool IconEvent::left() const { return buttons[giVyrBut1] != 0; }

bool window_allows(const VyrIconWdw_ *row, char c) {
    return row && row->popup && std::strchr(row->popup, c) != nullptr;
}

bool shift_key_held() { return rux_XQueryKeys(2, gaiShiftKeys) != 0; }

void wait_for_no_button() {
    int x = 0, y = 0, buttons[3] = {1, 1, 1};
    for (;;) {
        getMouseState(&x, &y, buttons);
        if (!buttons[0] && !buttons[1] && !buttons[2]) return;
        pause_a_moment();
    }
}

} // namespace vyr

namespace {

using vyr::IconEvent;

VyrIconWdw_ &row(int index) { return gasIconWdw[index]; }

/* Holds the thread until key is no longer the key held. */
void wait_while_key(unsigned long key) {
    while (rux_XGetKey() == key) vyr::pause_a_moment();
}

/* The bottom menu of the circuit window: opened while the pointer is in
 * its area, held open and without arrows while Shift_R is held; a folder
 * icon dragged out of it is dropped into the circuit. true: the event is
 * used up. */
bool bottom_menu(IconEvent &e) {
    const bool stable = e.shift && !e.left();
    if (stable) wait_while_key(XK_Shift_R);
    if (!VyrIsInBottomMenuArea(static_cast<float>(e.my)) && !stable) {
        if (VyrBottomMenuActive() && !e.shift && giStableMenu == 0) {
            if (giPrepareDisable == 0) PrepareDisableBottomMenu();
            else VyrDisableBottomMenu();
        }
        return false;
    }
    giPrepareDisable = 0;
    VyrSetDelayTime(stable ? 0.01 : 0);
    if (!VyrBottomMenuActive()) {
        giStableMenu = stable ? 1 : 0;
        VyrEnableBottomMenu();
    } else if (stable) {
        if (giStableMenu == 0) {
            giStableMenu = 1;
            EraseArrows();
        } else {
            VyrDisableBottomMenu();
        }
        return true;
    }
    unitptr picked = nullptr;
    int x = e.mx, y = e.my;
    if (VyrIconOp(&x, &y, e.buttons, &picked) != 1 || !isIconUnit(picked)) return true;
    /* the folder icon counts as dragged out of the modules window */
    e.icon = picked;
    e.record = VyrIconRecord(picked);
    e.def = e.record ? e.record->def : nullptr;
    e.host = picked->host;
    e.window = &row(VYR_MODULE_ROW);
    e.mx = x, e.my = y;
    e.x0 = static_cast<float>(x), e.y0 = static_cast<float>(y);
    VyrIconWdw_ &circuit = row(VYR_CIRCUIT_ROW);
    gpsCurrentIconWdw = &circuit;
    if (circuit.window >= 0) rux_winset(circuit.window);
    unitptr fresh = vyr::drop_from_other_window(e, &circuit, e.x0, e.y0);
    const float box[4] = {e.x0, e.x0, e.y0, e.y0};
    vyr::redraw_after_drop(e, &circuit, nullptr, fresh, e.x0, e.y0, box, box);
    return true;
}

/* "s" over an icon of the circuit toggles its selection; "a" switches the
 * circuit's titles between labels and type names. */
void keys(IconEvent &e) {
    VyrIconWdw_ *circuit = &row(VYR_CIRCUIT_ROW);
    if (e.window == circuit && e.key == XK_s &&
        VyrSelectsIcon(static_cast<int>(e.mx - e.x0), static_cast<int>(e.my - e.y0))) {
        if (toggleIconSelectState(e.icon)) exec_icon_unit(e.icon);
        wait_while_key(XK_Alt_L);
    } else if (e.window == circuit && e.key == XK_a) {
        VyrToggleCircuitDisplay();
        VyrRedrawIconWdw(circuit);
        wait_while_key(XK_a);
    }
    if (e.key == XK_Shift_L) e.shift = true;
}

/* A dashed frame from the press point follows the pointer; the region of
 * the last frame drawn is selected, also when the pointer leaves the
 * window. */
void rubber_frame(IconEvent &e) {
    VyrIconWdw_ &circuit = row(VYR_CIRCUIT_ROW);
    if (circuit.window >= 0) rux_winset(circuit.window);
    const int x0 = e.mx, y0 = e.my;
    int x = x0, y = y0, buttons[3] = {1, 0, 0};
    bool drawn = false;
    rux_inverse(1);
    auto frame = [&] { VyrDrawDashedFrame2i(x0, y0, x, y, 13); };
    for (;;) {
        int nx = x, ny = y;
        if (!getMouseState(&nx, &ny, buttons)) break;
        if (nx != x || ny != y) {
            if (drawn) frame();
            x = nx, y = ny;
            frame();
            drawn = true;
        }
        if (!buttons[giVyrBut1]) break;
        vyr::pause_a_moment();
    }
    if (!drawn) {
        rux_inverse(0);
        return;
    }
    frame();
    const float xa = static_cast<float>(std::min(x0, x)), xb = static_cast<float>(std::max(x0, x));
    const float ya = static_cast<float>(std::min(y0, y)), yb = static_cast<float>(std::max(y0, y));
    int changed = VyrSelectIconsInRegion(xa, ya, xb, yb, e.icon);
    if (unitptr notes = VyrAnnotationUnitOf(e.icon)) changed += VyrSelectAnnotationsInRegion(xa, ya, xb, yb, notes);
    rux_inverse(0);
    if (changed) exec_queue(e.icon);
}

/* The shown icon of the circuit or wire window: the window background. */
void background(IconEvent &e) {
    if (VyrIconExportsMethods(e.icon)) return;
    field *from = nullptr;
    if (VyrSelectsBoxField(static_cast<float>(e.mx), static_cast<float>(e.my), &from, e.icon) &&
        !VyrCircuitIsNotModifyable() && e.left()) {
        vyr::wire_from_border(e, from);
        return;
    }
    VyrIconWdw_ *circuit = &row(VYR_CIRCUIT_ROW);
    if (e.icon == circuit->icon && e.left() && e.window == circuit &&
        !VyrSelectsIcon(static_cast<int>(e.mx - e.x0), static_cast<int>(e.my - e.y0)))
        rubber_frame(e);
}

bool is_last_icon(unitptr icon) { return !icon->succ || !isIconUnit(icon->succ); }

/* The pointer resting on a field mark shows the pin information; the
 * middle button steps its mode (off, description, values) and the
 * preferences keep it. */
void field_information(IconEvent &e, field *f) {
    for (;;) {
        if (giDisplayFieldInfo == 1) {
            const char *text = VyrGetInfoFor(id_of_f(f), is_out_f(f), e.icon);
            VyrDisplayFieldInfo(text ? text : "[no info]", e.mx, e.my, -15, f, e.icon);
        } else if (giDisplayFieldInfo == 2) {
            VyrDisplayFieldValues(e.mx, e.my, -15, f, e.icon);
        }
        getMouseState(&e.mx, &e.my, e.buttons);
        if (!e.buttons[giVyrBut3]) return;
        giDisplayFieldInfo = (giDisplayFieldInfo + 1) % 3;
        VyrUpdatePinInfoModeInPrefs(giDisplayFieldInfo);
        if (giDisplayFieldInfo == 0) {
            int x = 0, y = 0;
            do {
                vyr::pause_a_moment();
                getMouseState(&x, &y, e.buttons);
            } while (e.buttons[giVyrBut3]);
            return;
        }
    }
}

/* An ordinary icon: highlight, scope handle, then what the press on the
 * highlighted icon under the pointer asks for. */
void on_icon(IconEvent &e) {
    e.host_is_class = isIconUnit(e.host) && VyrIconExportsMethods(e.host);
    e.modifiable = !e.host_is_class && !VyrCircuitIsNotModifyable();
    const float fx = static_cast<float>(e.mx), fy = static_cast<float>(e.my);
    /* the highlighted icon of another window may stand at the same place */
    const bool on_highlight =
        guHighlightedIcon && guHighlightedIcon->host == e.host && VyrSelectsHighlightedIcon(fx, fy);
    if (e.icon != row(VYR_MODULE_ROW).icon && is_last_icon(e.icon) && !on_highlight)
        VyrHighlightIcon1(fx, fy, e.icon);
    if (VyrSelectsScope(e.mx, e.my, e.icon) && e.left()) {
        UndrawVoidWires(nullptr, e.host);
        VyrAdjustScope(e.mx, e.my, e.icon);
        return;
    }
    const int dx = static_cast<int>(e.mx - e.x0), dy = static_cast<int>(e.my - e.y0);
    if (!VyrSelectsIcon(dx, dy) || e.icon != guHighlightedIcon) {
        VyrSetDataForNextQuery(e.mx, e.my, e.buttons, e.window);
        return;
    }
    field *f = nullptr;
    if (!e.left() && e.window == &row(VYR_CIRCUIT_ROW) &&
        VyrSelectsField(static_cast<float>(dx), static_cast<float>(dy), &f, e.icon))
        field_information(e, f);
    const float px = e.mx - e.x0, py = e.my - e.y0;
    field *bar = nullptr;
    if (selectsMove(static_cast<int>(px), static_cast<int>(py + static_cast<float>(e.q))) && e.left() &&
        e.modifiable)
        vyr::drag_icon(e);
    else if (e.left() && selectsField(px, py, &bar, e.icon) && bar)
        vyr::wire_from_field(e, bar);
    else
        vyr::press_on_icon(e);
}

} // namespace

extern "C" {

void VyrSetPinInfoMode(int mode) { giDisplayFieldInfo = ((mode % 3) + 3) % 3; }

int adapt_icon_unit(unitptr icon) {
    IconEvent e;
    e.icon = icon;
    e.record = VyrIconRecord(icon);
    if (!e.record) return 0;
    e.def = e.record->def;
    e.host = icon->host;
    if (e.host && e.host == row(VYR_MODULE_ROW).icon)
        e.q = static_cast<int>(std::trunc(static_cast<float>(giVyrSqueezeDy) * gfRuxCurrentFontDy + 2));
    e.x0 = std::trunc(VyrIconX(icon)), e.y0 = std::trunc(VyrIconY(icon));
    e.window = getIconWdw(&e.mx, &e.my, e.buttons);
    if (!e.window) return 0;
    e.off_x = e.x0 - static_cast<float>(e.mx), e.off_y = e.y0 - static_cast<float>(e.my);
    e.key = rux_XGetKey();
    e.shift = e.key == XK_Shift_R;

    if (VyrNewGui() && icon == row(VYR_CIRCUIT_ROW).icon && bottom_menu(e)) return 0;
    keys(e);
    if (icon == row(VYR_CIRCUIT_ROW).icon || icon == row(VYR_WIRE_ROW).icon) {
        background(e);
        return 0;
    }
    on_icon(e);
    return 0;
}

} // extern "C"
