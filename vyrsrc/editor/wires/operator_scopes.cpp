/* Operator scopes: computed from the operand counts of operator icons,
 * drawn as dashed rectangles, and dragged by a side to give the operator a
 * new operand count and offset. */
#include "wires/operator_scopes.h"

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "circuit_windows/diagram_postscript.h"
#include "dialog_variables/dialog_fields.h"
#include "editor.h"
#include "icons/icons.h"
#include "icon_install/install_icon.h"
#include "program/main_loop.h"

extern "C" {
// Keeps each operator icon's operand count and offset in step with a dashed rectangle around its
// operands. VyrSetScope goes from counts to rectangle, VyrQueryScope from rectangle back to
// counts, and VyrUpdateOperator writes that result into the unit and its creation dialog. Both
// directions rest on an icon's index among its host's leading icons, and the way back also expects
// that order to run from left to right. VyrAdjustScope lets the mouse move one side, then updates
// the operator before VyrUpdateScopes recomputes the rectangles. The scope record hangs on the
// icon's record and is freed when no operand is left to enclose.
int giVyrScopePickDist = 5;
}

namespace {

/* The icons of a host in queue order, up to its first subunit that is no icon. */
std::vector<unitptr> icons_of(unitptr host) {
    std::vector<unitptr> icons;
    for (unitptr u = host ? host->first : nullptr; u && isIconUnit(u); u = u->succ) icons.push_back(u);
    return icons;
}

int ix(unitptr icon) { return static_cast<int>(VyrIconX(icon)); }
int iy(unitptr icon) { return static_cast<int>(VyrIconY(icon)); }

bool has_fixed_scope(unitptr u) { return rux_is_switch_op_unit(u) || rux_is_array_unit(u); }

// For these kinds VyrUpdateOperator stores the count in the unit alone and leaves the creation
// dialog as it is.
bool no_operand_slot_in_dialog(unitptr u) {
    return rux_is_use_method(u) || rux_is_use_named_unit(u) || rux_is_prog_unit(u);
}

/* Dialog entry i: its number in pin i of the first output field, its text
 * in output field i + 1. */
void set_dialog_entry(unitptr dialog, int i, int n) {
    // Value and text are set separately, so a dialog without this cell still gets its text.
    if (float *cell = vyr::value_cell(dialog, 0, i)) *cell = static_cast<float>(n);
    char text[16];
    std::snprintf(text, sizeof text, "%d", n);
    vyr::set_text_of_field(dialog, i + 1, text);
}

unitptr creation_dialog_of(unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    return r ? r->creation_dialog : nullptr;
}

void pause_a_moment() {
    const timespec ms = {0, 1000000};
    nanosleep(&ms, nullptr);
}

} // namespace

namespace vyr {

// Four points lead from the middle of the icon's edge, 5 outside it, to the middle of the scope's
// edge, passing 10 beyond both boxes. Icon (100,100) with scope 200..380 by 95..185 takes the
// upper route, as 140 >= 140: (140,185), (140,195), (290,195), (290,185).
void scope_connector(int ix, int iy, const VyrScope_ &s, int out[4][2]) {
    const int mid = (s.left + s.right) / 2;
    const bool above = iy + 40 >= (s.bottom + s.top) / 2;
    const int t = above ? std::max(s.top, iy + 80) + 10 : std::min(iy, s.bottom) - 10;
    out[0][0] = ix + 40, out[0][1] = above ? iy + 85 : iy - 5;
    out[1][0] = ix + 40, out[1][1] = t;
    out[2][0] = mid, out[2][1] = t;
    out[3][0] = mid, out[3][1] = above ? s.top : s.bottom;
}

} // namespace vyr

extern "C" {

VyrScope_ *getScopeFromIcon(unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    return r ? static_cast<VyrScope_ *>(r->scope) : nullptr;
}

void VyrDrawScope(int colour, unitptr icon) {
    const VyrScope_ *s = getScopeFromIcon(icon);
    if (!s || icon == gasIconWdw[VYR_CIRCUIT_ROW].icon) return;
    VyrDrawDashedFrame2i(s->left, s->bottom, s->right, s->top, colour);
    // Offset 0 means the rectangle starts at the operator itself, so no connector is needed.
    if (s->offset == 0) return;
    int p[4][2];
    vyr::scope_connector(static_cast<int>(VyrIconX(icon)), static_cast<int>(VyrIconY(icon)), *s, p);
    rux_color(colour);
    rux_dashed(1);
    // Window drawing takes scaled coordinates, whereas the PostScript copy below gets the unscaled
    // ones.
    rux_move2i(static_cast<int>(p[0][0] * gfVyrXScale), static_cast<int>(p[0][1] * gfVyrYScale));
    for (int i = 1; i < 4; ++i)
        rux_draw2i(static_cast<int>(p[i][0] * gfVyrXScale), static_cast<int>(p[i][1] * gfVyrYScale));
    rux_dashed(0);
    if (!vyr::ps_mirroring()) return;
    vyr::ps_text("newpath\n");
    if (vyr::ps_writing()) rux_ps_dashed(fpPostScript, 1);
    ps_color(colour);
    ps_move2i(p[0][0], p[0][1]);
    for (int i = 1; i < 4; ++i) ps_draw2i(p[i][0], p[i][1]);
    vyr::ps_text("S\n");
    if (vyr::ps_writing()) rux_ps_dashed(fpPostScript, 0);
}

void VyrDrawAllScopes(int colour, unitptr host) {
    const VyrIconWdw_ &circuit = gasIconWdw[VYR_CIRCUIT_ROW];
    if (!host || !circuit.visible || circuit.window < 0) return;
    // Window and colour are global drawing state, so both are put back for the caller after the
    // scopes are drawn.
    const int previous_window = rux_winget();
    const int previous_colour = rux_getcolor();
    rux_winset(circuit.window);
    for (unitptr u = host->first; u; u = u->succ)
        if (isIconUnit(u)) VyrDrawScope(colour, u);
    rux_color(previous_colour);
    if (previous_window >= 0) rux_winset(previous_window);
}

} // extern "C"

extern "C" {

// Looks at direct subunits only and returns the icon of the first virtual operator, not its unit.
unitptr VyrHasVirtualOp(unitptr icon) {
    for (unitptr s = icon ? icon->first : nullptr; s; s = s->succ) {
        if (!isIconUnit(s)) continue;
        unitptr u = VyrUnitOfIcon(s);
        if (u && (rux_is_virtual_for_op(u) || rux_is_virtual_prog_op(u))) return s;
    }
    return nullptr;
}

// A virtual operator inside the icon takes precedence, and its count is kept in nops2. Otherwise
// the icon's own nops counts, where a negative value says that nops2 holds an offset.
int VyrOperandsOf(unitptr icon) {
    if (unitptr v = VyrHasVirtualOp(icon)) {
        unitptr u = VyrUnitOfIcon(v);
        return u ? u->nops2 : 0;
    }
    unitptr u = VyrUnitOfIcon(icon);
    return u ? u->nops : 0;
}

void VyrSetScope(int, int, unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    unitptr unit = r ? r->unit : nullptr;
    if (!unit) return;
    const int c = VyrOperandsOf(icon);
    if (c == 0) {
        std::free(r->scope);
        r->scope = nullptr;
        return;
    }
    // With a negative count the operands start k places from the operator and the operator itself
    // is not added to the run. At index 2, count 3 encloses icons 2 to 5; count -3 with offset 1
    // encloses 3 to 5, and count -2 with offset -2 encloses 0 and 1.
    const int k = c < 0 ? unit->nops2 : 0;
    const int n = std::abs(c);
    const std::vector<unitptr> icons = icons_of(icon->host);
    const int count = static_cast<int>(icons.size());
    const int m = static_cast<int>(std::find(icons.begin(), icons.end(), icon) - icons.begin());
    if (m == count) return;
    /* the collected run [from, to) and its neighbours */
    int from = m, to = m + n + 1;
    if (k > 0) {
        from = m + k;
        to = from + n;
    } else if (k < 0) {
        from = std::max(m + k, 0);
        to = from + n;
    }
    // A count that reaches past the last icon is cut here for the rectangle only; the unit keeps
    // its number.
    to = std::min(to, count);
    if (from >= to) {
        /* no operand where the count and offset point: nothing to enclose */
        std::free(r->scope);
        r->scope = nullptr;
        return;
    }
    auto *s = static_cast<VyrScope_ *>(r->scope);
    if (!s) {
        s = static_cast<VyrScope_ *>(std::calloc(1, sizeof(VyrScope_)));
        if (!s) return;
        r->scope = s;
    }
    s->computed = 1;
    s->offset = k;
    int min_x = 99999, min_y = 99999, max_x = 0, max_y = 0;
    for (int i = from; i < to; ++i) {
        min_x = std::min(min_x, ix(icons[i])), max_x = std::max(max_x, ix(icons[i]));
        min_y = std::min(min_y, iy(icons[i])), max_y = std::max(max_y, iy(icons[i]));
    }
    const int left_x = from > 0 ? ix(icons[from - 1]) : 0;
    const int right_x = to < count ? ix(icons[to]) : 999;
    // Each side margin is at most 2 and at most half the gap to the neighbour, so that
    // VyrQueryScope does not count the neighbour as an operand. With the last operand at 300 and
    // the next icon at 301, dr is 1 and the right side is 380; with the next icon at 400 it is
    // 382.
    const int dl = std::min(min_x - left_x, 5), dr = std::min(right_x - max_x, 5);
    s->left = min_x - dl / 2;
    s->bottom = min_y - 5;
    s->right = max_x + 80 + dr / 2;
    s->top = max_y + 85;
}

// The sign of mode decides which side leads. From 0 up, the present rectangles give the operators
// new counts and are then refitted; below 0, the rectangles are first computed from the counts.
// Mode 0 draws nothing.
void VyrUpdateScopes(int mode, unitptr host) {
    if (!host) return;
    // Must come before the recomputation, which overwrites the old coordinates in place.
    if (mode != 0) VyrDrawAllScopes(13, host);
    if (mode >= 0) VyrUpdateAllOperators(host);
    for (unitptr u = host->first; u; u = u->succ)
        if (isIconUnit(u)) VyrSetScope(0, 0, u);
    if (mode < 0) VyrUpdateAllOperators(host);
    if (mode != 0) VyrDrawAllScopes(giScopeColor, host);
}

void VyrMinimizeScopeChanges(unitptr host) {
    for (unitptr u = host ? host->first : nullptr; u; u = u->succ)
        if (isIconUnit(u) && isSelected(u) && getScopeFromIcon(u)) VyrSetScope(0, 0, u);
}

// Returns 1 for the right side, -1 for the left and 0 for neither. The distance is strict: with 5,
// a point 4 away hits and one 5 away misses. In a very narrow scope the right side wins, being
// tested first.
int VyrSelectsScope(int x, int y, unitptr icon) {
    const VyrScope_ *s = getScopeFromIcon(icon);
    if (!s || !(s->bottom < y && y < s->top)) return 0;
    if (std::abs(x - s->right) < giVyrScopePickDist) return 1;
    if (std::abs(x - s->left) < giVyrScopePickDist) return -1;
    return 0;
}

// Returns 0 and leaves both outputs untouched if the icon has no scope. An offset of 1 also
// results when the rectangle starts at the operator itself: at index 2 with icons 2 to 5 enclosed,
// count is 3 and offset 1.
int VyrQueryScope(int *offset, int *count, unitptr icon) {
    const VyrScope_ *s = getScopeFromIcon(icon);
    if (!s) return 0;
    const std::vector<unitptr> icons = icons_of(icon->host);
    const int m = static_cast<int>(std::find(icons.begin(), icons.end(), icon) - icons.begin());
    int inside = 0, first = -1;
    for (int i = 0; i < static_cast<int>(icons.size()); ++i) {
        const int x = ix(icons[i]);
        // An icon is 80 wide, so it counts only if its full width ends at or before the right
        // side.
        if (x > s->right - 80) continue;
        ++inside;
        if (first < 0 && x >= s->left) first = i;
    }
    const int last = inside - 1;
    int c = 0, o = 0;
    if (first >= 0) {
        c = last - first + 1;
        // The operator is not its own operand.
        if (first <= m && m <= last) --c;
        // Operands at indices 1 and 2 of an operator at index 4 give count 2 and offset -3.
        o = first >= m ? std::max(first - m, 1) : first - m;
    } else {
        o = last - m;
    }
    if (c < 1) {
        unitptr u = VyrUnitOfIcon(icon);
        // A count of 0 makes VyrUpdateOperator leave the operator unchanged; other kinds get at
        // least one operand.
        c = u && rux_is_virtual_for_op(u) ? 0 : 1;
    }
    *count = c;
    *offset = std::max(o, -m);
    return 1;
}

void SetOperandsOfAllVirtualOperatorsInside(unitptr icon, int n) {
    for (unitptr s = icon ? icon->first : nullptr; s; s = s->succ) {
        if (!isIconUnit(s)) continue;
        unitptr u = VyrUnitOfIcon(s);
        if (!u) continue;
        if (rux_is_virtual_for_op(u)) {
            if (unitptr dialog = creation_dialog_of(s)) {
                set_dialog_entry(dialog, 1, n);
                ctrl_unit(T_GET_PINS, dialog);
            }
            VyrIconUsesVariables(s);
            u->nops2 = n;
        } else if (rux_is_virtual_prog_op(u)) {
            u->nops2 = n;
        }
    }
}

// Reads the icon's scope back into its operand count. An icon holding a virtual operator passes
// the count to that operator and keeps its own unit's numbers.
void VyrUpdateOperator(unitptr icon) {
    int offset = 0, count = 0;
    if (VyrHasVirtualOp(icon)) {
        if (VyrQueryScope(&offset, &count, icon) && count != 0)
            SetOperandsOfAllVirtualOperatorsInside(icon, count);
        return;
    }
    unitptr unit = VyrUnitOfIcon(icon);
    unitptr dialog = creation_dialog_of(icon);
    if (!unit || unit->nops == 0 || !dialog || !VyrQueryScope(&offset, &count, icon) || count == 0)
        return;
    const int letter = input_win_itemtype_at(0, dialog);
    if (unit->flags & 0x100u) {
        set_dialog_entry(dialog, 0, offset);
        unit->nops2 = offset;
        set_dialog_entry(dialog, 1, count);
        // The negative sign tells VyrSetScope to read the offset from nops2.
        unit->nops = -std::abs(count);
    } else if (has_fixed_scope(unit)) {
        // Here the unit's count wins over the rectangle, so dragging a side cannot change it; the
        // next VyrSetScope restores the frame.
        if (VyrScope_ *s = getScopeFromIcon(icon)) s->count = unit->nops, s->offset = 0;
    } else if (no_operand_slot_in_dialog(unit) || letter == 0 || !std::strchr("IiJj", letter)) {
        unit->nops = count;
        return;
    } else {
        unit->nops = count;
        const float *now = vyr::value_cell(dialog, 0, 0);
        // The dialog keeps the sign the user had: an entry of -2 becomes -3 for three operands,
        // and 0 is treated as negative. The unit gets the positive count.
        set_dialog_entry(dialog, 0, now && *now <= 0 ? -count : count);
    }
    ctrl_unit(T_GET_PINS, dialog);
    VyrIconUsesVariables(icon);
}

void VyrUpdateAllOperators(unitptr host) {
    for (unitptr u = host ? host->first : nullptr; u; u = u->succ)
        if (isIconUnit(u)) VyrUpdateOperator(u);
}

// Runs its own mouse loop until the button is released, so it returns only after the drag has
// ended and the scopes are refitted.
void VyrAdjustScope(int x, int y, unitptr icon) {
    VyrScope_ *s = getScopeFromIcon(icon);
    if (VyrCircuitIsNotModifyable() || !s) return;
    const int side = VyrSelectsScope(x, y, icon);
    if (!side) return;
    unitptr host = icon->host;
    VyrDrawScope(13, icon);
    // In inverse mode a second identical drawing removes the first, so the scope must not change
    // between the two VyrDrawScope calls of a round.
    rux_inverse(1);
    int px = x, py = y, buttons[3] = {1, 0, 0};
    do {
        const VyrScope_ before = *s;
        (side < 0 ? s->left : s->right) = px;
        if (s->right < s->left) {
            s->left = s->right;
            s->right = px;
        }
        int inside = 0, min_y = 0, max_y = 0;
        for (unitptr u : icons_of(host)) {
            const int ux = ix(u);
            if (ux < s->left) continue;
            // Stopping here relies on the icons being queued from left to right.
            if (ux > s->right - 80) break;
            min_y = inside ? std::min(min_y, iy(u)) : iy(u);
            max_y = inside ? std::max(max_y, iy(u)) : iy(u);
            ++inside;
        }
        // A position that would enclose no icon is undone, so the frame stays at its last filled
        // state.
        if (!inside) {
            *s = before;
        } else {
            s->bottom = min_y - 5;
            s->top = max_y + 85;
        }
        VyrDrawScope(7, icon);
        rux_XSync();
        const int was_down = buttons[giVyrBut1];
        int nx = px, ny = py;
        do {
            pause_a_moment();
            getMouseState(&nx, &ny, buttons);
        } while (nx == px && ny == py && (buttons[0] != 0) == (was_down != 0));
        px = nx, py = ny;
        VyrDrawScope(7, icon);
    } while (buttons[giVyrBut1]);
    rux_inverse(0);
    // The operator must take its count from the dragged rectangle first, since VyrUpdateScopes
    // then replaces that rectangle with one fitted to the icons.
    VyrUpdateOperator(icon);
    markOperatorsAndOperands(host);
    VyrUpdateScopes(1, host);
}

} // extern "C"
