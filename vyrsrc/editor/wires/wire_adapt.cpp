/* The user's actions on wires in the circuit window: highlighting the wire
 * under the pointer, selecting it, dragging its segments, and the keys "d"
 * (remove) and "o" (route anew) held while clicking.
 *
 * The container runs its subunits' adapt last first, so in one pass the
 * last wire of the queue comes first and the first wire comes last. */
#include <algorithm>
#include <cstring>

#include "editor.h"
#include "icons/icons.h"
#include "wires/wire_editor.h"
#include "wires/wires.h"

extern "C" {

/* Shows a wire in the wire window (redraw only); the wire editor sets it. */
void (*gpVyrShowWireInWindow)(unitptr wire) = VyrShowWireInWindow;

} // extern "C"

namespace {

// State kept between calls: the wire now drawn highlighted, and the candidate found so far in the
// running pass. Both point at units, so a wire that goes away must be dropped from them through
// VyrForgetWireHighlight.
unitptr highlighted = nullptr, new_highlighted = nullptr;

bool modifiable() { return !(gpVyrCircuitIsNotModifyable && gpVyrCircuitIsNotModifyable()); }

int normal_colour(unitptr wire) { return wire == guSelectedWire ? 7 : 0; }

void show_in_wire_window(unitptr wire) {
    if (gpVyrShowWireInWindow) gpVyrShowWireInWindow(wire);
}

void route(unitptr wire) {
    VyrWire_ *r = VyrWireRecord(wire);
    field *s = nullptr, *d = nullptr;
    getFieldsFromWireVarptr(&s, &d, r);
    float sx, sy, dx, dy;
    if (!r || !gpVyrImproveWireShape || !getFieldPos(r->src_icon, s, &sx, &sy) ||
        !getFieldPos(r->dst_icon, d, &dx, &dy))
        return;
    gpVyrImproveWireShape(r->src_icon, static_cast<int>(sx), static_cast<int>(sy), r->dst_icon,
                          static_cast<int>(dx), static_cast<int>(dy), r->shape);
}

void wait_for_release() {
    // Button 0 starts as pressed so that the mouse is read at least once. Waiting here keeps one
    // press from acting again on the next pass.
    int x, y, buttons[3] = {1, 0, 0};
    while (buttons[0]) getMouseState(&x, &y, buttons);
}

} // namespace

extern "C" {

/* The wires forget a removed wire: adapt's own highlight state. */
void VyrForgetWireHighlight(unitptr wire) {
    if (highlighted == wire) highlighted = nullptr;
    if (new_highlighted == wire) new_highlighted = nullptr;
}

int adapt_wire_unit(unitptr wire) {
    VyrWire_ *r = VyrWireRecord(wire);
    if (!r || !r->shape) return 0;
    field *s = nullptr, *d = nullptr;
    getFieldsFromWireVarptr(&s, &d, r);
    float sx, sy, dx, dy;
    if (!getFieldPos(r->src_icon, s, &sx, &sy) || !getFieldPos(r->dst_icon, d, &dx, &dy)) return 0;
    int x = 0, y = 0, buttons[3] = {0, 0, 0};
    VyrIconWdw_ *row = getIconWdw(&x, &y, buttons);
    if (row != &gasIconWdw[VYR_CIRCUIT_ROW]) return 0;

    const bool first_of_pass = !isWireUnit(wire->succ);
    // A wire with no predecessor does not count as the last one, so the end-of-pass work needs a
    // unit of another kind before the wires.
    const bool last_of_pass = wire->pred && !isWireUnit(wire->pred);
    if (first_of_pass) new_highlighted = nullptr;
    const bool hit = adjustWireShape(sx, sy, dx, dy, r->shape, x, y, 0, 5) != 0;
    // A later hit overwrites an earlier one. With wires A, B, C queued and B and C under the
    // pointer, C is visited first and B ends up highlighted.
    if (hit) new_highlighted = wire;

    if (last_of_pass && new_highlighted != highlighted) {
        // The old wire is repainted before the new one, so the highlight stays on top where the
        // two cross.
        if (isWireUnit(highlighted)) draw_wire_unit(highlighted, normal_colour(highlighted), 0);
        if (new_highlighted) draw_wire_unit(new_highlighted, 3, 0);
        highlighted = new_highlighted;
        show_in_wire_window(guSelectedWire ? guSelectedWire : highlighted);
    }

    const char key = static_cast<char>(rux_XGetKey());
    if (!hit || !buttons[0]) {
        // With "o" held, a click that misses this wire routes the selected wire. Testing this at
        // the last wire makes it happen once a pass.
        if (last_of_pass && buttons[0] && guSelectedWire && modifiable() && key == 'o') {
            // The old course must be painted in colour 13 first, because route() overwrites the
            // shape it is drawn from.
            draw_wire_unit(guSelectedWire, 13, 0);
            route(guSelectedWire);
            draw_wire_unit(guSelectedWire, 7, 0);
        } else {
            // An unused pointer state is handed on; the branches that act on a click return
            // without doing this.
            VyrSetDataForNextQuery(x, y, buttons, row);
        }
        return 0;
    }

    bool redraw = false;
    if (modifiable() && (key == 'd' || key == 'o')) {
        draw_wire_unit(wire, 13, 0);
        if (key == 'd') {
            // Compared before the removal, while the pointer still names a live unit. If another
            // wire is selected, the wire window stays on that one.
            const bool was_selected = wire == guSelectedWire;
            remove_wire_unit(wire);
            if (was_selected) guSelectedWire = nullptr;
            if (!guSelectedWire) show_in_wire_window(nullptr);
        } else {
            route(wire);
        }
        VyrRedrawIconWdw(row);
        wait_for_release();
        return 0;
    }

    if (modifiable()) {
        float outline[3];
        // outline holds the shape drawn last, so that a drag step can draw over it before drawing
        // the new one. It must be updated after each change.
        std::memcpy(outline, r->shape, sizeof outline);
        int mx = x, my = y, moved = 0, b[3] = {buttons[0], buttons[1], buttons[2]};
        draw_wire_unit(wire, 7, 0);
        rux_inverse(1);
        while (b[0] && adjustWireShape(sx, sy, dx, dy, r->shape, mx, my, 1, 50)) {
            if (std::memcmp(outline, r->shape, sizeof outline) != 0) {
                VyrDrawWireShape(sx, sy, dx, dy, outline, row->background);
                VyrDrawWireShape(sx, sy, dx, dy, r->shape, row->background);
                std::memcpy(outline, r->shape, sizeof outline);
                moved = 1;
                redraw = true;
            }
            getMouseState(&mx, &my, b);
        }
        rux_inverse(0);
        // A plain click also enters the loop above but leaves moved at 0, so the shape is not
        // straightened without a real change.
        if (moved) straightenWireShape(sx, sy, dx, dy, r->shape, 0);
        VyrDrawWireShape(sx, sy, dx, dy, r->shape, row->background);
    }

    if (wire == guSelectedWire) {
        guSelectedWire = nullptr;
    } else if (!guSelectedWire || guSelectedWire->host != wire->host) {
        guSelectedWire = wire;
    } else {
        // RmSelectedWireIfVoid may remove the old selection. It is repainted in the normal colour
        // only if guSelectedWire still names it afterwards.
        unitptr previous = guSelectedWire;
        RmSelectedWireIfVoid();
        if (guSelectedWire == previous) draw_wire_unit(previous, 0, 0);
        guSelectedWire = wire;
    }
    exec_wire_unit(wire);
    show_in_wire_window(wire);
    if (redraw) VyrRedrawIconWdw(row);
    wait_for_release();
    return 0;
}

} // extern "C"
