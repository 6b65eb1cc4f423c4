/* The wire window: the selected wire pin by pin, its connections as lines
 * from source pins (left column) to destination pins (right column).
 *
 * The wire editor icon stands on a unit of 250 input and 250 output fields
 * of one pin each; while a wire is shown its field counts are the pin
 * counts to show, so that the icon's field layout and hit test give one
 * box per pin. */
#include "rux_x11.h" /* Xlib first: its macros must not meet the C++ headers */

#include "wires/wire_editor.h"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "editor.h"
#include "icons/icons.h"
#include "icon_install/install_icon.h"
#include "program/main_loop.h"
#include "wires/wires.h"

extern "C" {
// Index of the table entry, that is the destination pin, whose line is under the pointer; -1 for
// none. VyrDrawWires draws that line in colour 3.
int giEditedWire = -1;
}

namespace {

constexpr int kTileLimit = 25;   /* sides of more pins are drawn flat */
constexpr int kColours = 251;    /* colour slots a side */
constexpr int kCanvasFields = 250;

struct Side {
    // x is the left edge, w the width and y the centre of box 0. Box i is centred at y - i * step,
    // so higher pin numbers lie further down.
    float x = 0, y = 0, w = 0, step = 0;
};

struct Layout {
    Side source, destination;
};

bool modifiable() { return !VyrCircuitIsNotModifyable(); }

void pause_a_moment() {
    const timespec ms = {0, 1000000};
    nanosleep(&ms, nullptr);
}

/* Shows n_source and n_destination boxes on the edit icon (1 to 250 each). */
void set_counts(unitptr edit_icon, int n_source, int n_destination) {
    unitptr u = VyrUnitOfIcon(edit_icon);
    if (!u) return;
    // At least 1, because layout_of refuses a side without fields; at most 250, because the unit
    // has no more. The counts stay changed on the unit, so VyrEditWire puts them back to 1 before
    // it leaves.
    u->ninp = std::clamp(n_source, 1, kCanvasFields);
    u->nout = std::clamp(n_destination, 1, kCanvasFields);
}

bool side_of(unitptr edit_icon, field *f, Side *s) {
    float x0, y0, x1, y1, step;
    if (!f || !getFieldGeom(edit_icon, f, &x0, &y0, &x1, &y1, &step)) return false;
    // The box is inset by one unit at both sides: a field from 10 to 50 gives x = 11 and w = 38,
    // ending at 49.
    s->x = x0 + 1;
    s->w = x1 - 1 - s->x;
    s->y = y0 + (y1 - y0) / 2;
    s->step = step;
    return true;
}

bool layout_of(unitptr edit_icon, Layout *l) {
    unitptr u = VyrUnitOfIcon(edit_icon);
    // Field 0 of a side is enough, as the other boxes follow from its step. The inputs stand for
    // the wire's source pins and the outputs for its destination pins.
    return u && u->ninp > 0 && u->nout > 0 && side_of(edit_icon, u->inp[0], &l->source) &&
           side_of(edit_icon, u->out[0], &l->destination);
}

void draw_side(int n, const int *colours, const Side &s) {
    // Boxes take four fifths of the step, up to 40: a step of 20 gives 16 and leaves a gap of 4,
    // while a step of 60 would give 48 and is cut to 40.
    const float h = std::min(0.8f * s.step, 40.0f);
    for (int i = 0; i < n && i < kColours; ++i) {
        const float cy = s.y - static_cast<float>(i) * s.step;
        const float y0 = cy - h / 2, y1 = cy + h / 2;
        const int c = colours[i];
        if (n <= kTileLimit) {
            // A colour above 10000 selects the other drawing call and carries its real value as
            // the excess: 10007 is drawn with 7.
            if (c > 10000) VyrTile3(s.x, y0, s.x + s.w, y1, c - 10000, -5, 2);
            else VyrDrawTile(s.x, y0, s.x + s.w, y1, c, 16, 17);
        } else if (c > 10000) {
            VyrRectf3(s.x, y0, s.x + s.w, y1, c - 10000, -5, 2);
        } else {
            rux_color(c);
            VyrRectf(s.x, y0, s.x + s.w, y1);
        }
    }
}

void marker(float xd, float cy, float wd, float stepd, int colour) {
    // The marker covers the middle half of the box width. Its half height is capped at 5, so a
    // step of 10 gives a marker 6 high and a step of 20 one 10 high.
    const float hh = std::min(0.3f * stepd, 5.0f);
    rux_color(colour);
    VyrRectf(xd + wd / 4, cy - hh, xd + 3 * wd / 4, cy + hh);
}

/* The pins the window shows: a field of scalars feeding one vector pin
 * shows as one source pin, a vector feeding a field of scalars as one
 * destination pin. */
void shown_counts(field *src, field *dst, int *n_source, int *n_destination) {
    *n_source = src ? src->np : 0;
    *n_destination = dst ? dst->np : 0;
    if (!src || !dst) return;
    // The collapsed side keeps box 0, which matches the table: AddConnectionFromTo gets source 0
    // or destination 0 for such joins. Three scalars feeding one vector pin thus show as one box
    // on either side.
    if (dst->np == 1 && is_legal_sv(src, dst->p[0]))
        *n_source = 1;
    else if (src->np >= 1 && is_legal_sv(dst, src->p[0]))
        *n_destination = 1;
}

void too_many(const VyrIconWdw_ &row, int n) {
    rux_color(row.background);
    rux_clear();
    char text[80];
    std::snprintf(text, sizeof text, "No editing|too many|(%d)|pins to|display", n);
    VyrDrawTitle(static_cast<float>(row.width) / 2, static_cast<float>(row.height) / 2 + 20, text, 0,
                 -1, nullptr);
}

/* Connects the source pin shown in box s to the destination pin shown in
 * box d when the kernel accepts them; false when it refuses. */
bool connect(unitptr wire, VyrWire_ *r, field *src, field *dst, int s, int d) {
    if (s < 0 || s >= src->np || d < 0 || d >= dst->np) return false;
    pin *writer = src->p[s], *reader = dst->p[d];
    // Checked before AddConnectionFromTo because that function undoes the join already at d before
    // it tries the new one; a refused pair must not cost an existing connection.
    const bool accepted = compatible_pp(writer, reader) || (s == 0 && is_legal_sv(src, reader)) ||
                          (d == 0 && is_legal_sv(dst, writer));
    if (!accepted) return false;
    AddConnectionFromTo(r, s, d, wire);
    return true;
}

void restore_window(int previous) {
    if (previous >= 0) rux_winset(previous);
}

} // namespace

extern "C" {

// Returns how many entries were filled, at most max. Entries beyond that stay unset, so a caller
// must not draw more boxes than this.
int VyrPinColors(field *f, int *colours, int max) {
    const int n = f ? std::min(f->np, max) : 0;
    for (int i = 0; i < n; ++i) colours[i] = VyrPinColor(f->p[i]);
    return n;
}

void VyrDrawPins(int n_source, const int *source_colours, int n_destination,
                 const int *destination_colours, float xs, float ys, float ws, float steps, float xd,
                 float yd, float wd, float stepd) {
    draw_side(n_source, source_colours, Side{xs, ys, ws, steps});
    draw_side(n_destination, destination_colours, Side{xd, yd, wd, stepd});
}

void VyrDrawWires(unitptr wire, int background, float xs, float ys, float ws, float steps, float xd,
                  float yd, float wd, float stepd) {
    VyrWire_ *r = VyrWireRecord(wire);
    if (!r || !r->def) return;
    const VyrWireDef_ *def = r->def;
    unitptr edit = VyrUnitOfIcon(gasIconWdw[VYR_WIRE_ROW].icon);
    // During editing the unit's output count is the number of destination boxes shown, which keeps
    // lines and markers from running past the last box.
    const int shown = edit ? edit->nout : def->n;
    for (int i = 0; i < def->n && i < shown; ++i) {
        const int s = def->src[i];
        if (s < 0) continue;
        const float cy = yd - static_cast<float>(i) * stepd;
        // The table is shared by the wires into this destination field. This wire's entries get a
        // line and a marker; a pin taken by another wire gets just a marker in the background
        // colour.
        if (def->owner[i] == wire) {
            VyrDrawLine(xs + ws, ys - static_cast<float>(s) * steps, xd, cy, i == giEditedWire ? 3 : 0);
            marker(xd, cy, wd, stepd, 0);
        } else if (def->owner[i]) {
            marker(xd, cy, wd, stepd, background);
        }
    }
}

// Returns the destination index of the first line near the pointer, or -1. The end points are
// computed as in VyrDrawWires, and the two must stay in step or clicks would miss the visible
// lines.
int selectsWireOfPin(int px, int py, unitptr wire, float xs, float ys, float ws, float steps,
                     float xd, float yd, float, float stepd) {
    VyrWire_ *r = VyrWireRecord(wire);
    if (!r || !r->def) return -1;
    const VyrWireDef_ *def = r->def;
    for (int i = 0; i < def->n; ++i) {
        const int s = def->src[i];
        if (s < 0 || def->owner[i] != wire) continue;
        const int x0 = static_cast<int>(xs + ws), y0 = static_cast<int>(ys - static_cast<float>(s) * steps);
        const int x1 = static_cast<int>(xd), y1 = static_cast<int>(yd - static_cast<float>(i) * stepd);
        /* only along the line itself, not its extension over the pin boxes */
        if (x1 <= x0 || px < x0 || px > x1) continue;
        // Height of the line at px: from (100, 200) to (200, 100), px = 150 gives 150, so py from
        // 146 to 154 hits. The distance is measured vertically, which makes steep lines harder to
        // hit.
        const double h = y0 + static_cast<double>(y1 - y0) * (px - x0) / (x1 - x0);
        if (std::abs(static_cast<int>(h) - py) < 5) return i;
    }
    return -1;
}

void VyrShowWireInWindow(unitptr wire) {
    /* without a selected wire the given one is shown for the time of the drawing */
    unitptr selected = guSelectedWire;
    // VyrEditWire takes its wire from guSelectedWire, so the given one is put there for the call.
    // If a wire is already selected, that one is shown and the argument is ignored.
    if (!selected) guSelectedWire = wire;
    VyrEditWire(gasIconWdw[VYR_WIRE_ROW].icon, 1);
    guSelectedWire = selected;
}

// Draws the selected wire and, unless redraw_only is set, keeps control in its own loop until the
// pointer leaves the window. It returns 1 when the pointer went to no known window or an enter
// event for another window was put back, else 0. The previous window is made current again on the
// way out.
int VyrEditWire(unitptr edit_icon, int redraw_only) {
    VyrIconWdw_ &row = gasIconWdw[VYR_WIRE_ROW];
    if (!row.visible || row.window < 0 || !edit_icon) return 0;
    const int previous = rux_winget();
    unitptr wire = guSelectedWire;
    VyrWire_ *r = VyrWireRecord(wire);
    field *src = nullptr, *dst = nullptr;
    if (r) getFieldsFromWireVarptr(&src, &dst, r);
    if (!r || !src || !dst) {
        rux_winset(row.window);
        rux_color(13);
        rux_clear();
        restore_window(previous);
        return 0;
    }
    // An index left from an earlier wire would highlight the wrong line.
    giEditedWire = -1;
    int n_source = 0, n_destination = 0;
    shown_counts(src, dst, &n_source, &n_destination);
    // Has to come before layout_of, since the field geometry depends on these counts.
    set_counts(edit_icon, n_source, n_destination);
    rux_winset(row.window);
    if (n_source > VYR_WIRE_EDIT_PINS || n_destination > VYR_WIRE_EDIT_PINS) {
        too_many(row, std::max(n_source, n_destination));
        VyrRedrawIconWdw(&gasIconWdw[VYR_CIRCUIT_ROW]);
        restore_window(previous);
        set_counts(edit_icon, 1, 1);
        return 0;
    }
    int source_colours[kColours], destination_colours[kColours];
    VyrPinColors(src, source_colours, kColours);
    VyrPinColors(dst, destination_colours, kColours);
    Layout l;
    if (!layout_of(edit_icon, &l)) {
        restore_window(previous);
        set_counts(edit_icon, 1, 1);
        return 0;
    }
    const Side &S = l.source, &D = l.destination;
    auto draw_wires = [&] { VyrDrawWires(wire, row.background, S.x, S.y, S.w, S.step, D.x, D.y, D.w, D.step); };
    // first keeps the opening round from being taken for an unchanged one when the pointer really
    // is at (0, 0) with no button down.
    bool redraw = true, first = true;
    int last_x = 0, last_y = 0, last_buttons[3] = {0, 0, 0};
    for (;;) {
        int x = 0, y = 0, buttons[3] = {0, 0, 0};
        bool inside = true;
        if (!redraw_only) {
            VyrIconWdw_ *at = getIconWdw(&x, &y, buttons);
            if (!at || at->window < 0 || !rux_is_in_window(at->window)) {
                restore_window(previous);
                set_counts(edit_icon, 1, 1);
                return 1;
            }
            inside = at == &row;
        }
        if (redraw && inside) {
            rux_winset(row.window);
            rux_color(row.background);
            rux_clear();
            VyrDrawPins(n_source, source_colours, n_destination, destination_colours, S.x, S.y, S.w,
                        S.step, D.x, D.y, D.w, D.step);
            draw_wires();
            redraw = false;
        }
        if (!inside || redraw_only) {
            restore_window(previous);
            set_counts(edit_icon, 1, 1);
            if (redraw_only) return 0;
            // A wire left without connections is removed when the pointer moves to another icon
            // window. The redraw-only return above comes first, so merely showing a wire does not
            // delete it.
            if (getNumConnectionsOfWire(wire, r->def) == 0) {
                remove_unit(wire);
                VyrRedrawIconWdw(&gasIconWdw[VYR_CIRCUIT_ROW]);
            }
            return 0;
        }
        const bool same = !first && x == last_x && y == last_y &&
                          std::equal(buttons, buttons + 3, last_buttons);
        first = false;
        if (same) {
            pause_a_moment();
            continue;
        }
        // Must be worked out before last_buttons is overwritten. It is true just in the round
        // where the button goes down, so holding it does not start another stretch.
        const bool went_down = buttons[giVyrBut1] && !last_buttons[giVyrBut1];
        last_x = x, last_y = y;
        std::copy(buttons, buttons + 3, last_buttons);
        const int line = selectsWireOfPin(x, y, wire, S.x, S.y, S.w, S.step, D.x, D.y, D.w, D.step);
        if (line != giEditedWire) {
            giEditedWire = line;
            draw_wires();
        }
        if (modifiable()) {
            // Tests the held button, not the press, so sweeping over several lines with the button
            // down disconnects them one after another.
            if (line >= 0 && buttons[giVyrBut1]) {
                // The source index is saved first because clearing the entry loses it, and
                // undo_join still needs the pin.
                const int s = r->def->src[line];
                r->def->src[line] = -1;
                r->def->owner[line] = nullptr;
                if (s >= 0 && s < src->np && line < dst->np) vyr::undo_join(dst->p[line], src->p[s]);
                giEditedWire = -1;
                redraw = true;
            } else if (went_down) {
                field *a = nullptr, *b = nullptr;
                if (VyrSelectsBoxField(static_cast<float>(x), static_cast<float>(y), &a, edit_icon)) {
                    int rx = x, ry = y;
                    stretchWireFrom(edit_icon, a, giVyrBut1, &rx, &ry);
                    // The stretch has used up this press; marking the button as up lets the next
                    // press count as new.
                    last_buttons[giVyrBut1] = 0;
                    if (VyrSelectsBoxField(static_cast<float>(rx), static_cast<float>(ry), &b, edit_icon) &&
                        is_out_f(a) != is_out_f(b)) {
                        // The user may drag from either column. Whichever end is the input is the
                        // source pin: input field 2 and output field 5 join source pin 2 to
                        // destination pin 5.
                        field *in = is_out_f(a) == 1 ? b : a, *out = is_out_f(a) == 1 ? a : b;
                        if (!connect(wire, r, src, dst, id_of_f(in), id_of_f(out))) continue;
                        redraw = true;
                    }
                }
            }
        }
        // Goes round to draw the change before blocking on the next event, otherwise it would stay
        // invisible until the user did something.
        if (redraw) continue;
        XEvent event;
        rux_wait_for_event(&event);
        const int entered = rux_window_entered();
        if (entered != RUX_NO_WINDOW && entered != row.window) {
            // The event belongs to the window just entered, so it is returned to the queue for
            // whoever handles that window.
            rux_put_back_event(&event);
            restore_window(previous);
            set_counts(edit_icon, 1, 1);
            return 1;
        }
    }
}

} // extern "C"
