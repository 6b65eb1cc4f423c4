/* Wires drawn by hand: a rubber line from a field of an icon, or from a
 * field at the border of the shown container, to the field released on.
 *
 * Drawing a wire that already joins the two fields removes it; a pair of
 * fields that cannot be joined makes nothing and says nothing. */
#include "editor.h"
#include "pointer/icon_interaction.h"
#include "icons/icons.h"
#include "icon_install/install_icon.h"
#include "program/main_loop.h"
#include "circuit_windows/window_placement.h"
#include "wires/wire_editor.h"
#include "wires/wires.h"

namespace {

/* The colour both fields share, when it is one a wire shows. */
int common_colour(field *a, field *b) {
    const int ca = getFieldColor(a), cb = getFieldColor(b);
    return ca == cb && ca != 3 && ca != -5 ? ca : 0;
}

unitptr wire_window_icon() { return gasIconWdw[VYR_WIRE_ROW].icon; }

enum class Outcome { none, made, removed };

/* Joins or parts the two fields inside container. */
Outcome connect(unitptr icon_a, unitptr icon_b, field *a, field *b, int orientation, unitptr container) {
    if (unitptr existing = WireBetween(a, b, container)) {
        remove_unit(existing);
        return Outcome::removed;
    }
    unitptr wire = wire_unit(icon_a, icon_b, a, b, common_colour(a, b), orientation, container);
    if (!wire) return Outcome::none;
    guSelectedWire = wire;
    VyrEditWire(wire_window_icon(), 1);
    RepositionLastIcon(container);
    return Outcome::made;
}

} // namespace

namespace vyr {

void wire_from_border(IconEvent &e, field *from) {
    stretchWireFrom(e.icon, from, giVyrBut1, &e.mx, &e.my);
    field *to = nullptr;
    unitptr target = selectsAnyField(static_cast<float>(e.mx), static_cast<float>(e.my), &to, e.icon);
    Outcome outcome = Outcome::none;
    if (target && to && isLegalConnection(e.icon, target, is_out_f(from), !is_out_f(to)) &&
        isTypeCompatiblePair(from, to))
        outcome = connect(e.icon, target, from, to, is_out_f(to) ? 1 : 2, e.icon);
    VyrRedrawIconWdw(gpsCurrentIconWdw);
    if (outcome != Outcome::none) VyrEditWire(wire_window_icon(), 1);
}

void wire_from_field(IconEvent &e, field *from) {
    if (!window_allows(e.window, 'w')) return;
    DescribeFieldInTitle(from);
    if (!e.modifiable) return;
    stretchWireFrom(e.icon, from, giVyrBut1, &e.mx, &e.my);
    const float x = static_cast<float>(e.mx), y = static_cast<float>(e.my);
    field *to = nullptr;
    unitptr target = selectsAnyField(x, y, &to, e.host);
    bool legal = false;
    if (target && to) {
        legal = isLegalConnection(e.icon, target, is_out_f(from), is_out_f(to)) != 0;
    } else if (VyrSelectsBoxField(x, y, &to, e.host) && to) {
        target = e.host;
        legal = isLegalConnection(e.icon, target, is_out_f(from), !is_out_f(to)) != 0;
    }
    Outcome outcome = Outcome::none;
    if (legal && isTypeCompatiblePair(from, to))
        outcome = connect(e.icon, target, from, to, is_out_f(from) ? 2 : 1, e.host);
    VyrRedrawIconWdw(gpsCurrentIconWdw);
    if (outcome == Outcome::made) {
        VyrEditWire(wire_window_icon(), 1);
        UndrawVoidWires(guSelectedWire, e.host);
    }
}

} // namespace vyr
